#pragma once
#include "refdialogs.h"

namespace sd {

class TFyanse_fenlei_add : public NameDialog {
    Q_OBJECT
public:
    explicit TFyanse_fenlei_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
