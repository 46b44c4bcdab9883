#pragma once
#include "refdialogs.h"

namespace sd {

class TFshangpin_chima_add : public GroupMemberDialog {
    Q_OBJECT
public:
    explicit TFshangpin_chima_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
