#pragma once
// "商品入库": every article, and the incoming lines picked so far.
#include "Uruku_add.h"

namespace sd::stock {
class TFruku : public MatrixListDialog {
public:
    explicit TFruku(QWidget* parent = nullptr) : MatrixListDialog(parent, Direction::Incoming, [](QWidget* p) { return new TFruku_add(p); }) {}
};
}  // namespace sd::stock
