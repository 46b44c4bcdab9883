#pragma once
#include "refdialogs.h"

namespace sd {

class TFyanse_add : public GroupMemberDialog {
    Q_OBJECT
public:
    explicit TFyanse_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
