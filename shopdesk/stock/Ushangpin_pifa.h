#pragma once
// Wholesale sale ("商品批发销售"): goods to a trade customer on account.
#include <docform.h>

namespace sd::stock {
class TFshangpin_pifa : public DocumentForm {
public:
    explicit TFshangpin_pifa(QWidget* parent = nullptr) : DocumentForm(parent, wholesaleForm()) {}
};
}  // namespace sd::stock
