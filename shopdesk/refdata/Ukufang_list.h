#pragma once
#include "Ukufang_add.h"

namespace sd {

// Warehouses and their owners; the grid can be edited in place.
class TFkufang_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFkufang_list(QWidget* parent = nullptr);
    TFkufang_add* Fkufang_add;
};

}  // namespace sd
