#include "Udazhe.h"

#include "tillwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <ui.h>

namespace sd::till {

TFdazhe::TFdazhe(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdazhe"));
    setWindowTitle(QStringLiteral("单品打折"));
    auto* discount = new QGroupBox(QStringLiteral("打折"), this);
    auto* due = new QGroupBox(QStringLiteral("应收金额"), this);
    Edit1 = makeEdit(discount, "Edit1");
    Edit2 = makeEdit(discount, "Edit2");
    Edit3 = makeEdit(due, "Edit3");
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));

    auto* g1 = new QGridLayout(discount);
    g1->addWidget(labelFor(discount, QStringLiteral("折扣率："), Edit1), 0, 0);
    g1->addWidget(Edit1, 0, 1);
    g1->addWidget(makeLabel(discount, QStringLiteral("%")), 0, 2);
    g1->addWidget(labelFor(discount, QStringLiteral("折扣金额："), Edit2), 1, 0);
    g1->addWidget(Edit2, 1, 1);
    g1->addWidget(makeLabel(discount, QStringLiteral("元")), 1, 2);
    auto* g2 = new QGridLayout(due);
    g2->addWidget(labelFor(due, QStringLiteral("应收金额："), Edit3), 0, 0);
    g2->addWidget(Edit3, 0, 1);
    g2->addWidget(makeLabel(due, QStringLiteral("元")), 0, 2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(discount);
    lay->addWidget(due);
    addButtonRow(lay, Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TFdazhe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFdazhe::Button2Click);
    watchKeys(this, this);  // the dialog sees every key first
}

void TFdazhe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    rate = Money(100);
    receivable.reset();
    shown_.reset();
    rateShown_.clear();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

// Both computations fill the boxes only once every value is known, so a
// failure (no number, a zero amount) leaves them as they were.
void TFdazhe::fromRate()
{
    const Money r = readNumber(Edit1, QStringLiteral("折扣率："));
    const Money d = amount * (Money(100) - r) / Money(100);
    Edit2->setText(d.toString());
    showReceivable(amount - d);
}

// The rate as one quotient, (A − D) × 100 / A, so that it is exact wherever
// the amounts divide evenly (50 off 400 is 87.5 %); where they do not, the
// till charges the 应收金额 shown here rather than the rounded rate.
void TFdazhe::fromDiscount()
{
    const Money d = readNumber(Edit2, QStringLiteral("折扣金额："));
    const Money r = (amount - d) * Money(100) / amount;
    Edit1->setText(r.toString());
    showReceivable(amount - d);
}

void TFdazhe::showReceivable(Money receivable)
{
    Edit3->setText(receivable.toString());
    shown_ = receivable;
    rateShown_ = Edit1->text();
}

void TFdazhe::Edit1Enter()
{
    if (!Edit1->text().isEmpty()) ui::guarded([&] { fromRate(); }, this);
    Edit2->setFocus();
}

void TFdazhe::Edit2Enter()
{
    if (!Edit2->text().isEmpty()) ui::guarded([&] { fromDiscount(); }, this);
    Edit3->setFocus();
}

void TFdazhe::Button1Click()
{
    ui::guarded([&] {
        // A discount typed as money without Enter is taken as money: the
        // line is charged the amount less that discount.
        if (Edit1->text().isEmpty() && !Edit2->text().isEmpty()) fromDiscount();
        rate = readNumber(Edit1, QStringLiteral("折扣率："));
        // The 应收金额 shown goes with the rate only while the rate box still
        // holds the rate it was computed with.
        if (shown_ && Edit1->text() == rateShown_) receivable = shown_;
        accept();
    }, this);
}

void TFdazhe::Button2Click()
{
    rate = Money(100);
    reject();
}

bool TFdazhe::eventFilter(QObject* o, QEvent* e)
{
    QKeyEvent* k = keyPress(e);
    if (!k) return QDialog::eventFilter(o, e);
    if (k->key() == Qt::Key_Escape) {
        rate = Money(100);
        reject();
        return true;
    }
    if (!isEnter(k)) return false;
    if (o == Edit1) Edit1Enter();
    else if (o == Edit2) Edit2Enter();
    else if (o == Edit3) Button1Click();
    else return false;
    return true;
}

}  // namespace sd::till
