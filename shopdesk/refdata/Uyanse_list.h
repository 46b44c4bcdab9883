#pragma once
#include "Uyanse_add.h"
#include "Uyanse_fenlei_add.h"

namespace sd {

// Colour groups and their colours, on two pages.
class TFyanse_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFyanse_list(QWidget* parent = nullptr);
    ListPage* groups() const { return page(0); }
    ListPage* colours() const { return page(1); }
    TFyanse_fenlei_add* Fyanse_fenlei_add;
    TFyanse_add* Fyanse_add;

    // Reloads both pages and selects the first.
    void FormShow() override;
};

}  // namespace sd
