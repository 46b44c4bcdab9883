#pragma once
// The outgoing size x colour matrix beside the warehouse's stock.
#include "matrixdialogs.h"

namespace sd::stock {
class TFchuku_add : public MatrixEntryDialog {
public:
    explicit TFchuku_add(QWidget* parent = nullptr) : MatrixEntryDialog(parent, Direction::Outgoing) {}
};
}  // namespace sd::stock
