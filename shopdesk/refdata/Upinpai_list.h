#pragma once
#include "Upinpai_add.h"

namespace sd {

// Brands; the grid can be edited in place.
class TFpinpai_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFpinpai_list(QWidget* parent = nullptr);
    TFpinpai_add* Fpinpai_add;
};

}  // namespace sd
