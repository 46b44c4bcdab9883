#pragma once
#include "Uchima_guize_add.h"
#include "Ushangpin_chima_add.h"

namespace sd {

// Size rules and their sizes, on two pages; closed with the close box.
class TFshangpin_chima : public ListWindow {
    Q_OBJECT
public:
    explicit TFshangpin_chima(QWidget* parent = nullptr);
    ListPage* rules() const { return page(0); }
    ListPage* sizes() const { return page(1); }
    TFchima_guize_add* Fchima_guize_add;
    TFshangpin_chima_add* Fshangpin_chima_add;
};

}  // namespace sd
