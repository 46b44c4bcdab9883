#pragma once
#include "Ushangpin_add.h"

namespace sd {

// The article list. Deleting an article leaves its stock and document rows.
class TFshangpin_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFshangpin_list(QWidget* parent = nullptr);
    TFshangpin_add* Fshangpin_add;
};

}  // namespace sd
