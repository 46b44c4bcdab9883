#include "Ushoukuan.h"

#include "offlinetill.h"
#include "tillwidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <Udm.h>
#include <tenders.h>
#include <ui.h>

namespace sd::till {

namespace {
QString changeLine(const QString& amount) { return QStringLiteral("找 零 ：") + amount + QStringLiteral("元"); }
// An amount box keeps its recent texts, so that a payment code typed into it
// by a scanner (over the selected amount or after it) can be taken out again.
const char* Current = "currentText";
const char* Earlier = "earlierTexts";

void rememberTexts(QLineEdit* e)
{
    e->setProperty(Current, e->text());
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        QStringList earlier = e->property(Earlier).toStringList();
        earlier.append(e->property(Current).toString());
        if (earlier.size() > 40) earlier.removeFirst();
        e->setProperty(Earlier, earlier);
        e->setProperty(Current, t);
    });
}

void resetTexts(QLineEdit* e)
{
    e->setProperty(Current, e->text());
    e->setProperty(Earlier, QStringList());
}

// The payment code at the end of the box's text, and the text the box held
// before the scanner started; nullopt when the text ends in no code.
struct ScannedCode {
    QString code, before;
};
std::optional<ScannedCode> scannedCode(const QLineEdit* e)
{
    const QString text = e->text().trimmed();
    const QStringList earlier = e->property(Earlier).toStringList();
    // Typed after the text the box held: that text, then the code. Where
    // the split is in doubt ("50" and 18 digits, or "5" and 19), a code that
    // looks like a wallet's wins, then the longest.
    for (const bool known : {true, false})
        for (qsizetype i = 0; i < earlier.size(); ++i) {
            const QString code = text.mid(earlier[i].size());
            if (text.startsWith(earlier[i]) && tenders::isPaymentCode(code)
                && (!known || !tenders::walletOfCode(code).isEmpty()))
                return ScannedCode{code, earlier[i]};
        }
    if (!tenders::isPaymentCode(text)) return std::nullopt;
    // Typed over the selected text: the last text that was no start of the code.
    for (qsizetype i = earlier.size() - 1; i >= 0; --i)
        if (!text.startsWith(earlier[i])) return ScannedCode{text, earlier[i]};
    return ScannedCode{text, QString()};
}

const QString NoMobile = QStringLiteral("没有启用的移动支付方式，请在系统设置中启用");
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
    LabelCankao = makeLabel(split, QString(), "LabelCankao");
    splitForm_ = new QFormLayout(split);
    addLabelledRow(splitForm_, QStringLiteral("现    金"), Edit16);
    addLabelledRow(splitForm_, QStringLiteral("代 金 卷"), Edit17);
    addLabelledRow(splitForm_, QStringLiteral("储值支付"), Edit18);
    addLabelledRow(splitForm_, QStringLiteral("信 用 卡"), Editxyk);
    splitForm_->addRow(Label1);
    splitForm_->addRow(LabelCankao);
    PageControl2->addTab(split, QStringLiteral("联合结账F3"));

    auto* mobile = new QWidget;
    cbYidong = new QComboBox(mobile);
    cbYidong->setObjectName(QStringLiteral("cbYidong"));
    EditCankao = makeEdit(mobile, "EditCankao");
    EditCankao->setPlaceholderText(QStringLiteral("扫描顾客的付款码，或留空"));
    auto* f3 = new QFormLayout(mobile);
    addLabelledRow(f3, QStringLiteral("支付方式"), cbYidong);
    addLabelledRow(f3, QStringLiteral("付款码"), EditCankao);
    f3->addRow(makeLabel(mobile, QStringLiteral("收款终端确认到账后按回车")));
    PageControl2->addTab(mobile, QStringLiteral("移动支付F4"));

    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    ButtonYidong = makeButton(this, "ButtonYidong", QStringLiteral("移动支付F4"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl2);
    auto* mobileRow = new QHBoxLayout;
    mobileRow->addWidget(ButtonYidong);
    mobileRow->addStretch();
    lay->addLayout(mobileRow);
    addButtonRow(lay, Button1, Button2);

    // The split boxes take digits and the decimal point only.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    for (QLineEdit* e : {Edit16, Edit17, Edit18, Editxyk}) {
        e->setValidator(digits);
        connect(e, &QLineEdit::textChanged, this, &TFshoukuan_tishi::SplitChange);
    }
    for (QLineEdit* e : {Edit13, Edit16, Edit17, Edit18, Editxyk}) rememberTexts(e);
    connect(Edit13, &QLineEdit::textChanged, this, &TFshoukuan_tishi::Edit13Change);
    connect(Button1, &QPushButton::clicked, this, &TFshoukuan_tishi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonYidong, &QPushButton::clicked, this, &TFshoukuan_tishi::ButtonYidongClick);
    watchKeys(this, this);  // the dialog sees every key first
    buildMobileBoxes();
}

QList<QLineEdit*> TFshoukuan_tishi::splitBoxes() const
{
    QList<QLineEdit*> boxes{Edit16, Edit17, Edit18, Editxyk};
    for (QLineEdit* e : EditYidong) boxes << e;
    return boxes;
}

void TFshoukuan_tishi::buildMobileBoxes()
{
    const QStringList offered = tenders::offeredMobile();
    if (offered == offered_ && EditYidong.size() == offered.size()) return;
    for (QLineEdit* e : EditYidong) splitForm_->removeRow(e);
    EditYidong.clear();
    offered_ = offered;
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    QWidget* split = Edit16->parentWidget();
    for (int i = 0; i < offered.size(); ++i) {
        QLineEdit* e = makeEdit(split, QStringLiteral("EditYidong%1").arg(i + 1).toUtf8().constData(), QStringLiteral("0"));
        e->setValidator(digits);
        e->setProperty("tender", offered[i]);
        connect(e, &QLineEdit::textChanged, this, &TFshoukuan_tishi::SplitChange);
        rememberTexts(e);
        e->installEventFilter(this);
        splitForm_->insertRow(4 + i, labelFor(split, offered[i], e), e);
        EditYidong.append(e);
    }
    cbYidong->clear();
    cbYidong->addItems(offered);
}

void TFshoukuan_tishi::showReferences()
{
    QStringList parts;
    for (auto it = references_.cbegin(); it != references_.cend(); ++it) parts << it.key() + QStringLiteral("：") + it.value();
    LabelCankao->setText(parts.isEmpty() ? QString() : QStringLiteral("付款码 ") + parts.join(QStringLiteral("，")));
}

void TFshoukuan_tishi::ButtonYidongClick()
{
    if (offered_.isEmpty()) {
        ui::showMessage(NoMobile, this);
        return;
    }
    // Pressed again on the mobile tab: the next offered tender.
    if (PageControl2->currentIndex() == int(WayOfPayment::Mobile))
        cbYidong->setCurrentIndex((cbYidong->currentIndex() + 1) % cbYidong->count());
    PageControl2->setCurrentIndex(int(WayOfPayment::Mobile));
    EditCankao->setFocus();
    EditCankao->selectAll();
}

bool TFshoukuan_tishi::takePaymentCode(QLineEdit* box)
{
    QString code;
    if (box == EditCankao) {
        code = box->text().trimmed();
        if (!tenders::isPaymentCode(code) || code == lastCode_) return false;  // taken already: Enter confirms
    } else {
        const std::optional<ScannedCode> scanned = scannedCode(box);
        if (!scanned || !box->property(Earlier).isValid()) return false;
        code = scanned->code;
        box->setText(scanned->before);
        resetTexts(box);
    }
    if (box == Edit13) Edit13Change();
    SplitChange();
    if (offered_.isEmpty()) {
        ui::showMessage(NoMobile, this);
        return true;
    }
    const QString byPrefix = tenders::tenderOfCode(code, offered_);
    if (PageControl2->currentIndex() == int(WayOfPayment::Split)) {
        QString tender = box->property("tender").toString();
        if (tender.isEmpty()) tender = byPrefix;
        if (tender.isEmpty())
            for (QLineEdit* e : EditYidong)
                if (e->text() != QLatin1String("0") && !e->text().isEmpty()) { tender = e->property("tender").toString(); break; }
        if (tender.isEmpty()) tender = offered_.first();
        references_[tender] = code;
        showReferences();
        return true;
    }
    // Any other tab: the sale is paid by the wallet that showed this code.
    PageControl2->setCurrentIndex(int(WayOfPayment::Mobile));
    if (!byPrefix.isEmpty()) cbYidong->setCurrentText(byPrefix);
    EditCankao->setText(code);
    lastCode_ = code;
    EditCankao->setFocus();
    return true;
}

void TFshoukuan_tishi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    confirmed = false;
    payment_ = Payment();
    if (keepBoxes) {
        // Shown again after a refused tender: the amounts stay for the cashier to change.
        keepBoxes = false;
        return;
    }
    PageControl2->setCurrentIndex(0);
    Edit13->setText(amountDue.toString());
    Edit14->setText(QStringLiteral("0"));
    // Label1 keeps the line the till set until the cashier changes a box.
    buildMobileBoxes();
    for (QLineEdit* b : splitBoxes()) {
        const QSignalBlocker quiet(b);
        b->setText(QStringLiteral("0"));
        resetTexts(b);
    }
    resetTexts(Edit13);
    references_.clear();
    showReferences();
    EditCankao->clear();
    lastCode_.clear();
    if (cbYidong->count() > 0) cbYidong->setCurrentIndex(0);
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
        for (QLineEdit* e : EditYidong) {
            const QString tender = e->property("tender").toString();
            const Money amount = readNumber(e, tender);
            p.mobile.append({tender, amount, amount.isZero() ? QString() : references_.value(tender)});
        }
        break;
    case WayOfPayment::Mobile:
        if (cbYidong->currentText().isEmpty()) throw MoneyError(NoMobile);
        p.mobile.append({cbYidong->currentText(), amountDue, EditCankao->text().trimmed()});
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
            const auto check = [&](Db& db) { return splitRefusal(db, cardNumber, p); };
            // The balance is guarded on the server alone: stored value is
            // checked there or refused, never read from the local copy.
            const QString refusal = p.stored.isZero()
                                        ? offline::tillRead(this, check)
                                        : offline::onServerOnly(this, check).value_or(offline::Controller::storedValueRefusal());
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
    case Qt::Key_Enter:
        // The Enter that ends a scanned payment code only takes the code.
        if (auto* box = qobject_cast<QLineEdit*>(o); box && takePaymentCode(box)) return true;
        Button1Click();
        return true;
    case Qt::Key_F4: ButtonYidongClick(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_F1: PageControl2->setCurrentIndex(0); return true;
    case Qt::Key_F2: PageControl2->setCurrentIndex(1); return true;
    case Qt::Key_F3: PageControl2->setCurrentIndex(2); return true;
    default: return false;
    }
}

}  // namespace sd::till
