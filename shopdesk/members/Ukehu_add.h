#pragma once
// The member editor: its controls edit the member list's current row, and
// saving writes that row.
#include <QDialog>
#include <dbcontrols.h>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace sd {

class Tkehu_add : public QDialog {
    Q_OBJECT
public:
    Tkehu_add(DataSet& ds, QWidget* parent = nullptr);

    // New mode ("新建"), otherwise edit mode; set by the list before showing.
    bool newMode = false;

    QTabWidget* PageControl1;
    DBComboBox* DBComboBox1;  // 客户类型
    DBEdit* DBEdit3;          // 客户姓名
    DBEdit* DBEdit1;          // 手工编码
    DBEdit* DBEdit8;          // 联系电话
    DBEdit* DBEdit7;          // 联系地址
    DBEdit* DBEdit5;          // 身份证号
    DBComboBox* DBComboBox2;  // 信用等级
    DBEdit* DBEdit4;          // 客户单位
    DBEdit* DBEdit10;         // QQ
    DBEdit* DBEdit2;          // 积分
    QLineEdit* DBDateTimeEditEh1;          // 生日, "yyyy-MM-dd"
    DBComboBox *DBComboBox3, *DBComboBox4;  // 生日月, 生日日 (hidden)
    QCheckBox* CheckBox1;     // 加入黑名单
    DBEdit* DBEdit9;          // id (hidden)
    QPushButton *Button1, *Button2;

    void FormShow();
    void DBDateTimeEditEh1Change();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool cardTaken(const QString& sql);
    DataSet& ds_;
};

}  // namespace sd
