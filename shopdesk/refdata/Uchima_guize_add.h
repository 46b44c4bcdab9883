#pragma once
#include "refdialogs.h"

namespace sd {

class TFchima_guize_add : public NameDialog {
    Q_OBJECT
public:
    explicit TFchima_guize_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
