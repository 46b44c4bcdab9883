#pragma once
#include "Ugonghuoshang_add.h"

namespace sd {

// Suppliers; the opening balance is entered once, when the party is created.
class TFgonghuoshang_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFgonghuoshang_list(QWidget* parent = nullptr);
    TFgonghuoshang_add* Fgonghuoshang_add;
};

}  // namespace sd
