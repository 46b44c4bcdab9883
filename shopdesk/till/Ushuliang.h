#pragma once
// Quantity of the current ticket line ("修改数量").
#include <QDialog>
#include <functional>
#include <money.h>

class QLineEdit;
class QPushButton;

namespace sd::till {

class TFshuliang : public QDialog {
    Q_OBJECT
public:
    explicit TFshuliang(QWidget* parent = nullptr);

    // Handed in by the till: the line's quantity. After the dialog: the new
    // quantity, 0 after 取消, the quantity handed in after Esc.
    Money quantity;
    // Set by the till: tries a quantity on the line and throws MoneyError
    // when the amount cannot be held, so that the box refuses it.
    std::function<void(Money)> check;

    QLineEdit* Edit2;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace sd::till
