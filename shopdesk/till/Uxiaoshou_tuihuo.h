#pragma once
// Customer return ("销售退货"): goods brought back into a warehouse's stock.
#include <docform.h>

namespace sd::till {
class TFxiaoshou_tuihuo : public stock::DocumentForm {
public:
    explicit TFxiaoshou_tuihuo(QWidget* parent = nullptr) : DocumentForm(parent, stock::customerReturnForm()) {}

protected:
    // The sales to return against are on the server: no return offline.
    void showEvent(QShowEvent* e) override;
};
}  // namespace sd::till
