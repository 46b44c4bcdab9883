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

    // The chosen payment, as the posting and the receipt read it.
    Payment payment() const;

    void Button1Click();
    void Edit13Change();
    void SplitChange();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<QLineEdit*> splitBoxes() const { return {Edit16, Edit17, Edit18, Editxyk}; }
    Money splitChange_;
};

}  // namespace sd::till
