#pragma once
#include "Ushangpin_leibie_add.h"

namespace sd {

// Article categories; the grid can be edited in place.
class TFshangpin_leibie : public ListWindow {
    Q_OBJECT
public:
    explicit TFshangpin_leibie(QWidget* parent = nullptr);
    TFshangpin_leibie_add* Fshangpin_leibie_add;
};

}  // namespace sd
