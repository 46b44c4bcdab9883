#pragma once
#include "refdialogs.h"

namespace sd {

// A supplier; saved without checks.
class TFgonghuoshang_add : public PartyDialog {
    Q_OBJECT
public:
    explicit TFgonghuoshang_add(DataSet& ds, QWidget* parent = nullptr);
};

}  // namespace sd
