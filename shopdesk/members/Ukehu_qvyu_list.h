#pragma once
#include "Ukehu_qvyu_add.h"

namespace sd {

// Member regions.
class TFkehu_qvyu_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFkehu_qvyu_list(QWidget* parent = nullptr);
    TFkehu_qvyu_add* Fkehu_qvyu_add;
};

}  // namespace sd
