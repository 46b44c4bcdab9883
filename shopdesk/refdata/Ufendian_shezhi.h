#pragma once
#include "Ufendian_add.h"

namespace sd {

// Branches. The head office "总部" is not stored; it is offered in front of them.
class TFfendian_shezhi : public ListWindow {
    Q_OBJECT
public:
    explicit TFfendian_shezhi(QWidget* parent = nullptr);
    TFfendian_add* Ffendian_add;
};

}  // namespace sd
