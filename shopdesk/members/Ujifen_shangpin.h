#pragma once
// The gifts members redeem their points for (积分兑换商品), as the
// redemption window offers them.
#include <listwindow.h>

namespace sd {

// A gift: its name and the points it costs, more than 0.
class TFjifen_shangpin_add : public RecordDialog {
    Q_OBJECT
public:
    explicit TFjifen_shangpin_add(DataSet& ds, QWidget* parent = nullptr);
    DBEdit* DBEdit1;  // 商品名称
    DBEdit* DBEdit2;  // 兑换积分

protected:
    bool checkRecord() override;
};

class TFjifen_shangpin : public ListWindow {
    Q_OBJECT
public:
    explicit TFjifen_shangpin(QWidget* parent = nullptr);
    TFjifen_shangpin_add* Fjifen_shangpin_add;
};

}  // namespace sd
