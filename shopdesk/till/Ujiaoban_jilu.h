#pragma once
// The shift history ("交班记录"): closed shifts filtered by period,
// workstation and operator; a Z report printed again; an .xlsx export.
// Without the right 查看他人交班 an operator sees only their own shifts.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace sd {
class DataGrid;
}

namespace sd::till {

class TFjiaoban_jilu : public QDialog {
    Q_OBJECT
public:
    explicit TFjiaoban_jilu(QWidget* parent = nullptr);

    QCheckBox* CheckBox1;  // 结束时间 从 dp1 到 dp2
    QDateEdit *dp1, *dp2;
    QComboBox* ComboBox1;  // 工作站 (empty: all)
    QComboBox* ComboBox2;  // 操作员 (empty: all; fixed to oneself without the right)
    DataGrid* DBGridEh1;
    QPushButton *Button1, *Button2, *Button3, *Button4;  // 查询, 重印, 导出到excel, 退出
    QString exportDir;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The last export written (tests read it).
    QString lastExport;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool seesOthers() const;
};

}  // namespace sd::till
