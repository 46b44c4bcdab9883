#pragma once
#include "Upifa_kehu_add.h"

namespace sd {

// Trade customers; the opening balance is entered once, when the party is created.
class TFpifa_kehu_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFpifa_kehu_list(QWidget* parent = nullptr);
    TFpifa_kehu_add* Fpifa_kehu_add;
};

}  // namespace sd
