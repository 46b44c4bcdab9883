#pragma once
#include "refdialogs.h"

namespace sd {

class TFfendian_add : public NameDialog {
    Q_OBJECT
public:
    explicit TFfendian_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
