#pragma once
// Discount of the current ticket line ("单品打折"), as a rate or as money.
#include <QDialog>
#include <money.h>
#include <optional>

class QLineEdit;
class QPushButton;

namespace sd::till {

class TFdazhe : public QDialog {
    Q_OBJECT
public:
    explicit TFdazhe(QWidget* parent = nullptr);

    Money amount;  // handed in: the line's 数量 × 单价
    Money rate;    // result: the discount rate in percent; 100 when backed out
    // Result: the 应收金额 shown at 确定, which the line is charged exactly;
    // none when the dialog was backed out.
    std::optional<Money> receivable;

    QLineEdit* Edit1;  // 折扣率 %
    QLineEdit* Edit2;  // 折扣金额 元
    QLineEdit* Edit3;  // 应收金额 元
    QPushButton* Button1;
    QPushButton* Button2;

    void Edit1Enter();  // discount and amount receivable from the rate
    void Edit2Enter();  // rate and amount receivable from the discount money
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fromRate();
    void fromDiscount();
    void showReceivable(Money receivable);
    // The 应收金额 last computed and the rate text it goes with.
    std::optional<Money> shown_;
    QString rateShown_;
};

}  // namespace sd::till
