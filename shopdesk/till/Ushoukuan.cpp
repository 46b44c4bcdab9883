#include "Ushoukuan.h"

#include "offlinetill.h"
#include "tillwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <Udm.h>
#include <offlinestate.h>
#include <ui.h>

namespace sd::till {

namespace {
QString changeLine(const QString& amount) { return QStringLiteral("找 零 ：") + amount + QStringLiteral("元"); }
}  // namespace

TFshoukuan_tishi::TFshoukuan_tishi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshoukuan_tishi"));
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));

    auto* cash = new QWidget;
    Edit13 = makeEdit(cash, "Edit13");
    Edit14 = makeEdit(cash, "Edit14");
    Edit14->setReadOnly(true);
    auto* f0 = new QFormLayout(cash);
    addLabelledRow(f0, QStringLiteral("收取："), Edit13);
    addLabelledRow(f0, QStringLiteral("找零："), Edit14);
    PageControl2->addTab(cash, QStringLiteral("收现金F1"));

    auto* signedBill = new QWidget;
    Edit15 = makeEdit(signedBill, "Edit15");
    auto* f1 = new QFormLayout(signedBill);
    addLabelledRow(f1, QStringLiteral("签单人签字"), Edit15);
    PageControl2->addTab(signedBill, QStringLiteral("签单F2"));

    auto* split = new QWidget;
    Edit16 = makeEdit(split, "Edit16", QStringLiteral("0"));
    Edit17 = makeEdit(split, "Edit17", QStringLiteral("0"));
    Edit18 = makeEdit(split, "Edit18", QStringLiteral("0"));
    Editxyk = makeEdit(split, "Editxyk", QStringLiteral("0"));
    Label1 = makeLabel(split, QString(), "Label1");
    auto* f2 = new QFormLayout(split);
    addLabelledRow(f2, QStringLiteral("现    金"), Edit16);
    addLabelledRow(f2, QStringLiteral("代 金 卷"), Edit17);
    addLabelledRow(f2, QStringLiteral("储值支付"), Edit18);
    addLabelledRow(f2, QStringLiteral("信 用 卡"), Editxyk);
    f2->addRow(Label1);
    PageControl2->addTab(split, QStringLiteral("联合结账F3"));

    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl2);
    addButtonRow(lay, Button1, Button2);

    // The split boxes take digits and the decimal point only.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    for (QLineEdit* e : splitBoxes()) {
        e->setValidator(digits);
        connect(e, &QLineEdit::textChanged, this, &TFshoukuan_tishi::SplitChange);
    }
    connect(Edit13, &QLineEdit::textChanged, this, &TFshoukuan_tishi::Edit13Change);
    connect(Button1, &QPushButton::clicked, this, &TFshoukuan_tishi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    watchKeys(this, this);  // the dialog sees every key first
}

void TFshoukuan_tishi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    confirmed = false;
    payment_ = Payment();
    PageControl2->setCurrentIndex(0);
    Edit13->setText(amountDue.toString());
    Edit14->setText(QStringLiteral("0"));
    // Label1 keeps the line the till set until the cashier changes a box.
    for (QLineEdit* b : splitBoxes()) {
        const QSignalBlocker quiet(b);
        b->setText(QStringLiteral("0"));
    }
    Edit13->setFocus();
    Edit13->selectAll();
}

// The live figures follow texts that are numbers; 确定 refuses the others
// with a clear message.
void TFshoukuan_tishi::Edit13Change()
{
    if (Edit13->text().isEmpty()) return;
    // The live change shows only for a number it can hold; 确定 says what is wrong.
    try {
        if (auto received = Money::tryParse(Edit13->text())) Edit14->setText((*received - amountDue).toString());
    } catch (const MoneyError&) {
    }
}

void TFshoukuan_tishi::SplitChange()
{
    try {
        Money sum;
        for (QLineEdit* b : splitBoxes()) {
            auto v = Money::tryParse(b->text());
            if (!v) return;
            sum += *v;
        }
        Label1->setText(changeLine((sum - amountDue).toString()));
    } catch (const MoneyError&) {
        // Beyond what money can hold: the line stays as it was; 确定 refuses it.
    }
}

Payment TFshoukuan_tishi::readBoxes() const
{
    Payment p;
    p.due = amountDue;
    p.way = WayOfPayment(PageControl2->currentIndex());
    switch (p.way) {
    case WayOfPayment::Cash: p.received = readNumber(Edit13, QStringLiteral("收取：")); break;
    case WayOfPayment::SignedBill: p.signer = Edit15->text(); break;
    case WayOfPayment::Split:
        p.cash = readNumber(Edit16, QStringLiteral("现金"));
        p.voucher = readNumber(Edit17, QStringLiteral("代金卷"));
        p.stored = readNumber(Edit18, QStringLiteral("储值支付"));
        p.creditCard = readNumber(Editxyk, QStringLiteral("信用卡"));
        break;
    }
    return p;
}

void TFshoukuan_tishi::Button1Click()
{
    confirmed = false;
    ui::guarded([&] {
        if (PageControl2->currentIndex() == int(WayOfPayment::Split))
            for (QLineEdit* b : splitBoxes())
                if (b->text().isEmpty()) b->setText(QStringLiteral("0"));
        const Payment p = readBoxes();
        if (p.way == WayOfPayment::Split) {
            const Money change = p.change();  // refuses a total too large to hold
            // Offline the balance cannot be guarded: no stored value then.
            const QString refusal =
                offline::Controller::instance().isOffline() && !p.stored.isZero()
                    ? sd::offline::serverNeeded(QStringLiteral("使用储值消费（余额无法核对）"))
                    : offline::tillRead(this, [&](Db& db) { return splitRefusal(db, cardNumber, p); });
            if (!refusal.isEmpty()) {
                ui::showMessage(refusal, this);
                return;
            }
            Label1->setText(changeLine(change.toString()));
        }
        if (p.way != WayOfPayment::Cash) {
            const QSignalBlocker a(Edit13), b(Edit14);
            Edit13->setText(QStringLiteral("0"));
            Edit14->setText(QStringLiteral("0"));
        }
        payment_ = p;
        confirmed = true;
        accept();
    }, this);
}

bool TFshoukuan_tishi::eventFilter(QObject* o, QEvent* e)
{
    QKeyEvent* k = keyPress(e);
    if (!k) return QDialog::eventFilter(o, e);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Button1Click(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_F1: PageControl2->setCurrentIndex(0); return true;
    case Qt::Key_F2: PageControl2->setCurrentIndex(1); return true;
    case Qt::Key_F3: PageControl2->setCurrentIndex(2); return true;
    default: return false;
    }
}

}  // namespace sd::till
