#pragma once
// "入库编辑": the incoming size x colour matrix.
#include "matrixdialogs.h"

namespace sd::stock {
class TFruku_add : public MatrixEntryDialog {
public:
    explicit TFruku_add(QWidget* parent = nullptr) : MatrixEntryDialog(parent, Direction::Incoming) {}
};
}  // namespace sd::stock
