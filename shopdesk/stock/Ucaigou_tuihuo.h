#pragma once
// Purchase return ("采购退货"): goods from a warehouse back to a supplier.
#include <docform.h>

namespace sd::stock {
class TFcaigou_tuihuo : public DocumentForm {
public:
    explicit TFcaigou_tuihuo(QWidget* parent = nullptr) : DocumentForm(parent, purchaseReturnForm()) {}
};
}  // namespace sd::stock
