#pragma once
// Selling price of the current ticket line ("修改单价").
#include <QDialog>
#include <functional>
#include <money.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sd::till {

class Tfdanjia : public QDialog {
    Q_OBJECT
public:
    explicit Tfdanjia(QWidget* parent = nullptr);

    // Handed in: the line's selling price; after the dialog the new price,
    // or still the price handed in after 取消.
    Money price;
    // Set by the till: tries a price on the line and throws MoneyError when
    // the amount cannot be held, so that the box refuses it.
    std::function<void(Money)> check;

    QLabel* Label2;  // the article name, set by the till
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace sd::till
