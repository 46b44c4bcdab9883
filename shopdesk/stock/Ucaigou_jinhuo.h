#pragma once
// Purchase receipt ("采购进货"): goods from a supplier into a warehouse.
#include <docform.h>

namespace sd::stock {
class TFcaigou_jinhuo : public DocumentForm {
public:
    explicit TFcaigou_jinhuo(QWidget* parent = nullptr) : DocumentForm(parent, purchaseReceiptForm()) {}
};
}  // namespace sd::stock
