#pragma once
// The stock of one warehouse, and the outgoing lines picked so far.
#include "Uchuku_add.h"

namespace sd::stock {
class TFchuku : public MatrixListDialog {
public:
    explicit TFchuku(QWidget* parent = nullptr) : MatrixListDialog(parent, Direction::Outgoing, [](QWidget* p) { return new TFchuku_add(p); }) {}
};
}  // namespace sd::stock
