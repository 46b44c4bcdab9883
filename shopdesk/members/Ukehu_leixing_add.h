#pragma once
#include <listwindow.h>

namespace sd {

// A member type and its rate in tenths of the full price (10 = no discount).
// A rate of 0 or below would sell at no price at all and is refused; an
// empty rate means the type gives no discount.
class TFkehu_leixing_add : public RecordDialog {
    Q_OBJECT
public:
    explicit TFkehu_leixing_add(DataSet& ds, QWidget* parent = nullptr);
    DBEdit* DBEdit1;  // 客户类型
    DBEdit* DBEdit2;  // 折扣率

protected:
    bool checkRecord() override;
};

}  // namespace sd
