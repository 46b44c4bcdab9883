#pragma once
// The payment dialog: cash, signed bill, a split over cash, voucher, stored
// value, credit card and the offered mobile tenders, or the whole sale by one
// mobile tender (WeChat Pay, Alipay, UnionPay QuickPass, the shop's own).
// A payment code scanned into any box (18-19 digits and Enter) becomes the
// reference of its mobile tender and is never read as an amount.
#include "sale.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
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
    // Set by the till to show the dialog once more with the boxes as the
    // cashier left them (a tender refused after 确定).
    bool keepBoxes = false;

    QTabWidget* PageControl2;
    QLineEdit* Edit13;  // cash received
    QLineEdit* Edit14;  // change (read-only)
    QLineEdit* Edit15;  // signer
    QLineEdit* Edit16;  // split: cash
    QLineEdit* Edit17;  // split: voucher
    QLineEdit* Edit18;  // split: stored value
    QLineEdit* Editxyk; // split: credit card
    QLabel* Label1;     // split change line
    // Split: one box per offered mobile tender, named EditYidong1…, and the
    // references scanned for them.
    QVector<QLineEdit*> EditYidong;
    QLabel* LabelCankao;
    // Mobile tab (F4 or the button 移动支付F4): the tender and its reference.
    QComboBox* cbYidong;
    QLineEdit* EditCankao;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* ButtonYidong;  // selects the mobile tab; F4 again the next tender

    // The payment confirmed with 确定, read once from the boxes of the
    // active tab; the posting, the receipt and the display take it as it is.
    const Payment& payment() const { return payment_; }

    void Button1Click();
    void Edit13Change();
    void SplitChange();
    void ButtonYidongClick();
    // A payment code arrived in `box`: keep it as a reference, put back the
    // amount the box held. True when the text was a code.
    bool takePaymentCode(QLineEdit* box);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<QLineEdit*> splitBoxes() const;
    // The mobile boxes of the split tab for the tenders offered now.
    void buildMobileBoxes();
    void showReferences();
    // The payment the boxes of the active tab hold; throws MoneyError saying
    // which box holds no usable number.
    Payment readBoxes() const;
    Payment payment_;
    QStringList offered_;              // mobile tenders, as the boxes were built
    QFormLayout* splitForm_ = nullptr;
    QMap<QString, QString> references_;  // split: tender -> scanned code
    QString lastCode_;                 // the code last taken on the mobile tab
};

}  // namespace sd::till
