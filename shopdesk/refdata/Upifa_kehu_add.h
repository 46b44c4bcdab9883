#pragma once
#include "refdialogs.h"

namespace sd {

// A trade customer; the name must not be blank.
class TFpifa_kehu_add : public PartyDialog {
    Q_OBJECT
public:
    explicit TFpifa_kehu_add(DataSet& ds, QWidget* parent = nullptr);

protected:
    // Trims the name; refuses a blank one with "客户姓名不能为空".
    bool checkRecord() override;
};

}  // namespace sd
