#pragma once
// 库存调拨: send goods from one warehouse to another (they are in transit),
// receive them at the destination line by line with the counts that arrived,
// and query the transfers by state with their differences.
#include "docwidgets.h"
#include "matrixdialogs.h"
#include "stocktake.h"

#include <QDialog>
#include <QTabWidget>

namespace sd::stock {

class TFkucun_diaobo : public QDialog {
    Q_OBJECT
public:
    explicit TFkucun_diaobo(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    // 调拨发货
    QComboBox* ComboBox1;  // 调出库房 (the operator's branch)
    QComboBox* ComboBox2;  // 调入库房 (any)
    QPushButton* Button1;  // 添加产品
    QPushButton* Button2;  // 删除产品
    LinesGrid* DBGridEh1;
    QLineEdit* Edit1;      // 备注
    QPushButton* Button3;  // 发出
    // 调拨收货
    QComboBox* ComboBox3;  // transfers in transit
    QTableWidget* StringGrid1;  // lines; the 收到数量 column is typed
    QPushButton* Button4;  // 确认收货
    // 调拨查询
    DocumentQueryPage* query;
    MatrixListDialog* picker;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void showTransfer();  // the lines of ComboBox3's transfer

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillInTransit();
};

}  // namespace sd::stock
