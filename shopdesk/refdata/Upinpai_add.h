#pragma once
#include "refdialogs.h"

namespace sd {

class TFpinpai_add : public NameDialog {
    Q_OBJECT
public:
    explicit TFpinpai_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
