#include "Ushoukuan.h"

#include "tillwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <Udm.h>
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
    f0->addRow(QStringLiteral("收取："), Edit13);
    f0->addRow(QStringLiteral("找零："), Edit14);
    PageControl2->addTab(cash, QStringLiteral("收现金F1"));

    auto* signedBill = new QWidget;
    Edit15 = makeEdit(signedBill, "Edit15");
    auto* f1 = new QFormLayout(signedBill);
    f1->addRow(QStringLiteral("签单人签字"), Edit15);
    PageControl2->addTab(signedBill, QStringLiteral("签单F2"));

    auto* split = new QWidget;
    Edit16 = makeEdit(split, "Edit16", QStringLiteral("0"));
    Edit17 = makeEdit(split, "Edit17", QStringLiteral("0"));
    Edit18 = makeEdit(split, "Edit18", QStringLiteral("0"));
    Editxyk = makeEdit(split, "Editxyk", QStringLiteral("0"));
    Label1 = makeLabel(split, QString(), "Label1");
    auto* f2 = new QFormLayout(split);
    f2->addRow(QStringLiteral("现    金"), Edit16);
    f2->addRow(QStringLiteral("代 金 卷"), Edit17);
    f2->addRow(QStringLiteral("储值支付"), Edit18);
    f2->addRow(QStringLiteral("信 用 卡"), Editxyk);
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
    PageControl2->setCurrentIndex(0);
    Edit13->setText(amountDue.toString());
    Edit14->setText(QStringLiteral("0"));
    // Label1 keeps the line the till set until the cashier changes a box.
    for (QLineEdit* b : splitBoxes()) {
        const QSignalBlocker quiet(b);
        b->setText(QStringLiteral("0"));
    }
    splitChange_ = Money() - amountDue;
    Edit13->setFocus();
    Edit13->selectAll();
}

// The live figures are shown only for texts that are numbers; 确定 refuses
// the others with a clear message.
void TFshoukuan_tishi::Edit13Change()
{
    if (Edit13->text().isEmpty()) return;
    if (auto received = Money::tryParse(Edit13->text())) Edit14->setText((*received - amountDue).toString());
}

void TFshoukuan_tishi::SplitChange()
{
    Money sum;
    for (QLineEdit* b : splitBoxes()) {
        auto v = Money::tryParse(b->text());
        if (!v) return;
        sum += *v;
    }
    splitChange_ = sum - amountDue;
    Label1->setText(changeLine(splitChange_.toString()));
}

Payment TFshoukuan_tishi::payment() const
{
    Payment p;
    p.tab = Tender(PageControl2->currentIndex());
    p.received = Edit13->text();
    p.change = Edit14->text();
    p.signer = Edit15->text();
    p.cash = Edit16->text();
    p.voucher = Edit17->text();
    p.stored = Edit18->text();
    p.creditCard = Editxyk->text();
    p.splitChange = splitChange_;
    return p;
}

void TFshoukuan_tishi::Button1Click()
{
    confirmed = false;
    ui::guarded([&] {
        switch (Tender(PageControl2->currentIndex())) {
        case Tender::Cash:
            Money::parse(Edit13->text());  // the cash received must be a number
            break;
        case Tender::SignedBill:
            Edit13->setText(QStringLiteral("0"));
            Edit14->setText(QStringLiteral("0"));
            break;
        case Tender::Split: {
            for (QLineEdit* b : splitBoxes())
                if (b->text().isEmpty()) b->setText(QStringLiteral("0"));
            const Payment p = payment();
            const Money change = till::splitChange(amountDue, p);  // refuses a box without a number
            const QString refusal = splitRefusal(DM->ADOConnection1(), amountDue, cardNumber, p);
            if (!refusal.isEmpty()) {
                ui::showMessage(refusal, this);
                return;
            }
            splitChange_ = change;
            Label1->setText(changeLine(change.toString()));
            {
                QSignalBlocker a(Edit13), b(Edit14);
                Edit13->setText(QStringLiteral("0"));
                Edit14->setText(QStringLiteral("0"));
            }
            break;
        }
        }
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
