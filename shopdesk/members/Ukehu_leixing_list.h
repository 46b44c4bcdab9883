#pragma once
#include "Ukehu_leixing_add.h"

namespace sd {

// Member types; a new type starts without discount (折扣率 10).
class TFkehu_leixing_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFkehu_leixing_list(QWidget* parent = nullptr);
    TFkehu_leixing_add* Fkehu_leixing_add;
};

}  // namespace sd
