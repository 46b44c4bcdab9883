#pragma once
#include "Ushangpin_add.h"
#include "Ushangpin_tiaoma.h"

namespace sd {

// The article list. Deleting an article leaves its stock and document rows.
// 条码 opens the bar codes of the current article's units; it needs the
// right of the articles window itself.
class TFshangpin_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFshangpin_list(QWidget* parent = nullptr);
    TFshangpin_add* Fshangpin_add;
    TFshangpin_tiaoma* Fshangpin_tiaoma;
    QPushButton* Button5;  // 条码
    QPushButton* Button6;  // 库存流水

    void FormShow() override;
    void Button5Click();
    void Button6Click();
};

}  // namespace sd
