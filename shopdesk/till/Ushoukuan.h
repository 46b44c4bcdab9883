#pragma once
// The payment dialog: cash, signed bill or a split over cash, voucher,
// stored value and credit card.
#include "sale.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace sd::till {

class TFshoukuan_tishi : public QDialog {
    Q_OBJECT
public:
    explicit TFshoukuan_tishi(QWidget* parent = nullptr);

    // Handed in by the till before showing (it also sets the caption and Label1).
    Money amountDue;
    QString cardNumber;

    // True only when 确定 ended the dialog.
    bool confirmed = false;

    QTabWidget* PageControl2;
    QLineEdit* Edit13;  // cash received
    QLineEdit* Edit14;  // change (read-only)
    QLineEdit* Edit15;  // signer
    QLineEdit* Edit16;  // split: cash
    QLineEdit* Edit17;  // split: voucher
    QLineEdit* Edit18;  // split: stored value
    QLineEdit* Editxyk; // split: credit card
    QLabel* Label1;     // split change line
    QPushButton* Button1;
    QPushButton* Button2;

    // The payment confirmed with 确定, read once from the boxes of the
    // active tab; the posting, the receipt and the display take it as it is.
    const Payment& payment() const { return payment_; }

    void Button1Click();
    void Edit13Change();
    void SplitChange();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<QLineEdit*> splitBoxes() const { return {Edit16, Edit17, Edit18, Editxyk}; }
    // The payment the boxes of the active tab hold; throws MoneyError saying
    // which box holds no usable number.
    Payment readBoxes() const;
    Payment payment_;
};

}  // namespace sd::till
