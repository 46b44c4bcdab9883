#pragma once
// 库存盘点: start a stocktake of a warehouse (optionally some categories,
// brands or articles), count it in sessions by scan or matrix on any
// workstation, see the variance list, export or print it, and post it.
#include "matrixdialogs.h"
#include "stocktake.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTableWidget>

namespace sd::stock {

class TFkucun_pandian : public QDialog {
    Q_OBJECT
public:
    explicit TFkucun_pandian(QWidget* parent = nullptr);

    // New stocktake
    QComboBox* ComboBox1;  // warehouse
    QLineEdit* Edit1;      // categories, separated by commas
    QLineEdit* Edit2;      // brands
    QLineEdit* Edit3;      // 货号
    QCheckBox* CheckBox1;  // uncounted units set to zero
    QCheckBox* CheckBox2;  // blind count
    QPushButton* Button1;  // 开始盘点
    // The stocktake worked on
    QComboBox* ComboBox2;  // open stocktakes (or a number typed)
    QLabel* Label1;        // its scope and state
    QPushButton* Button2;  // 录入盘点 (matrix and scan box)
    QPushButton* Button3;  // 提交本次盘点
    LinesGrid* DBGridEh1;  // this session's lines, not yet handed in
    QTableWidget* StringGrid1;  // variance list
    QPushButton* Button4;  // 刷新
    QPushButton* Button5;  // 导出
    QPushButton* Button6;  // 打印
    QPushButton* Button7;  // 过账
    QLabel* Label2;        // the posting rule
    MatrixListDialog* picker;
    QString exportDir;     // where 导出 writes (default: the temporary folder)

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    QString current() const;  // the stocktake's number

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showStocktake();
    QVector<VarianceLine> shown_;
    bool blind_ = false, posted_ = false;
};

}  // namespace sd::stock
