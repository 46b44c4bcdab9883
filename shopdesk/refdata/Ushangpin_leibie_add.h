#pragma once
#include "refdialogs.h"

namespace sd {

class TFshangpin_leibie_add : public NameDialog {
    Q_OBJECT
public:
    explicit TFshangpin_leibie_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
