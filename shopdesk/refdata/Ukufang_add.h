#pragma once
#include "refdialogs.h"

namespace sd {

class TFkufang_add : public GroupMemberDialog {
    Q_OBJECT
public:
    explicit TFkufang_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
