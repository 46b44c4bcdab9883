#pragma once
// Returns and exchanges against a receipt ("退换货"), opened from the till:
// the sale's number scanned or typed, its lines with their 可退数量, the
// quantities to take back, and the refund by the original tenders (or in
// cash, with the right). F3 on a line swaps one piece for another size or
// colour of the same article; 换购货号 adds new pieces for an exchange.
#include "returns.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sd::till {

class TFshangpin_xuanze;

class TFxiaoshou_tuihuan : public QDialog {
    Q_OBJECT
public:
    TFxiaoshou_tuihuan(TFshangpin_xuanze* sizePick, QWidget* parent = nullptr);

    QLineEdit* Edit1;         // 销售单号 (the receipt's bar code)
    QLineEdit* Edit2;         // 换购货号: a new piece for an exchange
    QLabel* Label1;           // the sale found: date, member, total
    QTableWidget* StringGrid1;  // its lines; the last column is 退货数量
    QCheckBox* cb1;           // 现金退款
    QPushButton* Button1;     // 确定退货
    QPushButton* Button2;     // 换尺码F3

    QString warehouse;  // the till's, for lines that name none
    QString guide;
    // Set after each posting: the return's number and what it paid back.
    ReturnResult posted;

    void Edit1Enter();    // find the sale
    void Edit2Enter();    // add a new piece (size pick) to the exchange
    void Button1Click();  // post the return of the chosen quantities
    void SizeSwap();      // F3: one piece of the current line for another size or colour

    // Takes the difference an exchange leaves to pay (the till's payment
    // dialog); none when the cashier cancels.
    std::function<std::optional<Payment>(Money due)> payDifference;
    // Runs after a posting (the till prints the receipt).
    std::function<void(const ReturnResult&, const Sale&, const QVector<TicketLine>&)> afterPosting;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showSale();
    bool post(const QVector<TicketLine>& lines);
    Sale saleTemplate() const;

    TFshangpin_xuanze* sizePick_;
    ReturnableSale sale_;
    QVector<TicketLine> newLines_;  // the exchange's new pieces, below the sale's lines
};

}  // namespace sd::till
