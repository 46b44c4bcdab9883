#include "Uxiaoshou_tuihuan.h"

#include "Ushangpin_xuanze.h"
#include "offlinetill.h"
#include "tillwidgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <rights.h>
#include <settings.h>
#include <ui.h>

namespace sd::till {

namespace {
constexpr int QuantityColumn = 6;  // 退货数量
}

TFxiaoshou_tuihuan::TFxiaoshou_tuihuan(TFshangpin_xuanze* sizePick, QWidget* parent)
    : QDialog(parent), sizePick_(sizePick)
{
    setObjectName(QStringLiteral("TFxiaoshou_tuihuan"));
    setWindowTitle(QStringLiteral("退换货"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    addLabelledRow(top, QStringLiteral("销售单号"), Edit1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    addLabelledRow(top, QStringLiteral("换购货号"), Edit2);
    layout->addLayout(top);
    Label1 = new QLabel(this);
    layout->addWidget(Label1);
    StringGrid1 = new QTableWidget(0, 7, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("品名"), QStringLiteral("尺码"), QStringLiteral("颜色"), QStringLiteral("售价"),
         QStringLiteral("数量"), QStringLiteral("可退数量"), QStringLiteral("退货数量")});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(StringGrid1);
    auto* bottom = new QHBoxLayout;
    cb1 = new QCheckBox(QStringLiteral("现金退款"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    bottom->addWidget(cb1);
    bottom->addStretch();
    Button2 = makeButton(this, "Button2", QStringLiteral("换尺码F3"));
    Button1 = makeButton(this, "Button1", QStringLiteral("确定退货"));
    bottom->addWidget(Button2);
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
    resize(720, 420);

    connect(Button1, &QPushButton::clicked, this, &TFxiaoshou_tuihuan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFxiaoshou_tuihuan::SizeSwap);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    StringGrid1->installEventFilter(this);
}

void TFxiaoshou_tuihuan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    sale_ = {};
    newLines_.clear();
    Edit1->clear();
    Edit2->clear();
    Label1->clear();
    StringGrid1->setRowCount(0);
    cb1->setChecked(false);
    cb1->setEnabled(rights::allows(AppContext.Rights[4], rights::CashRefundPosition));
    Edit1->setFocus();
}

bool TFxiaoshou_tuihuan::eventFilter(QObject* o, QEvent* e)
{
    if (QKeyEvent* k = keyPress(e)) {
        if (o == Edit1 && isEnter(k)) {
            Edit1Enter();
            return true;
        }
        if (o == Edit2 && isEnter(k)) {
            Edit2Enter();
            return true;
        }
        if (k->key() == Qt::Key_F3) {
            SizeSwap();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFxiaoshou_tuihuan::Edit1Enter()
{
    ui::guarded([&] {
        ReturnableSale found;
        offline::Controller& link = offline::Controller::instance();
        const QString refusal = findSaleForReturn(DM->ADOConnection1(), Edit1->text(), returnDays(), QDate::currentDate(), found,
                                                  link.active() ? &link.outbox() : nullptr);
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, this);
            Edit1->selectAll();
            return;
        }
        sale_ = found;
        showSale();
    }, this);
}

void TFxiaoshou_tuihuan::Edit2Enter()
{
    if (sale_.number.isEmpty()) {
        ui::showMessage(QStringLiteral("请先输入或扫描销售单号"), this);
        return;
    }
    const Article a = articleByNumber(DM->ADOConnection1(), Edit2->text().trimmed());
    if (a.id == 0) {
        ui::showMessage(QStringLiteral("没有找到货号：") + Edit2->text().trimmed(), this);
        return;
    }
    sizePick_->sizeRule = a.sizeRule;
    sizePick_->colourGroup = a.colourGroup;
    sizePick_->articleId = a.id;
    sizePick_->warehouse = warehouse;
    ui::execModal(sizePick_);
    if (sizePick_->chosenSize.isEmpty() && sizePick_->chosenColour.isEmpty()) return;
    TicketLine l;
    l.articleId = a.id;
    l.name = a.name;
    l.category = a.category;
    l.size = sizePick_->chosenSize;
    l.colour = sizePick_->chosenColour;
    l.listPrice = l.price = a.retailPrice;
    l.rate = Money(100);
    l.quantity = Money(1);
    l.amount = a.retailPrice;
    newLines_.append(l);
    const int row = StringGrid1->rowCount();
    StringGrid1->setRowCount(row + 1);
    const QStringList cells{l.name, l.size, l.colour, l.price.toString(), QStringLiteral("1"), QString(), QStringLiteral("换购")};
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        StringGrid1->setItem(row, c, item);
    }
    Edit2->clear();
}

void TFxiaoshou_tuihuan::showSale()
{
    newLines_.clear();
    Label1->setText(QStringLiteral("%1  %2  合计：%3  会员：%4")
                        .arg(sale_.number, sale_.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")), sale_.total.toString(),
                             sale_.memberCard.isEmpty() ? QStringLiteral("无") : sale_.memberCard));
    StringGrid1->setRowCount(int(sale_.lines.size()));
    for (int r = 0; r < sale_.lines.size(); ++r) {
        const ReturnableLine& l = sale_.lines[r];
        const QStringList cells{l.name, l.size, l.colour, l.price.toString(), l.quantity.toString(), l.returnable.toString(), QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != QuantityColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            StringGrid1->setItem(r, c, item);
        }
    }
    if (!sale_.lines.isEmpty()) StringGrid1->setCurrentCell(0, QuantityColumn);
    StringGrid1->setFocus();
}

Sale TFxiaoshou_tuihuan::saleTemplate() const
{
    Sale s;
    s.guide = guide;
    s.warehouse = warehouse;
    s.memberCard = sale_.memberCard;
    s.operatorName = AppContext.OperatorName;
    s.receiptTitle = AppContext.ReceiptTitle;
    s.pointsDivisor = AppContext.PointsDivisor;
    s.fractionalPoints = AppContext.FractionalPoints;
    s.workstation = settings::workstationName();
    s.originalSale = sale_.number;
    s.cashRefund = cb1->isEnabled() && cb1->isChecked();
    return s;
}

void TFxiaoshou_tuihuan::Button1Click()
{
    if (sale_.number.isEmpty()) {
        ui::showMessage(QStringLiteral("请先输入或扫描销售单号"), this);
        return;
    }
    QVector<TicketLine> lines;
    for (int r = 0; r < sale_.lines.size(); ++r) {
        const QTableWidgetItem* item = StringGrid1->item(r, QuantityColumn);
        const QString typed = item ? item->text().trimmed() : QString();
        if (typed.isEmpty()) continue;
        const std::optional<Money> n = Money::tryParse(typed);
        const QString refusal = n ? quantityRefusal(sale_.lines[r], *n) : QStringLiteral("退货数量不是数字：") + typed;
        if (!refusal.isEmpty()) {
            ui::showMessage(refusal, this);
            StringGrid1->setCurrentCell(r, QuantityColumn);
            return;
        }
        lines.append(returnedLine(sale_.lines[r], *n));
    }
    if (lines.isEmpty()) {
        ui::showMessage(QStringLiteral("请在退货数量一栏填写要退的数量"), this);
        return;
    }
    lines += newLines_;
    post(lines);
}

void TFxiaoshou_tuihuan::SizeSwap()
{
    const int r = StringGrid1->currentRow();
    if (sale_.number.isEmpty() || r < 0 || r >= sale_.lines.size()) return;
    const ReturnableLine& l = sale_.lines[r];
    const QString refusal = quantityRefusal(l, Money(1));
    if (!refusal.isEmpty()) {
        ui::showMessage(refusal, this);
        return;
    }
    const Article a = articleById(DM->ADOConnection1(), l.articleId);
    if (a.id == 0) {
        ui::showMessage(QStringLiteral("该商品已不存在，不能换尺码"), this);
        return;
    }
    sizePick_->sizeRule = a.sizeRule;
    sizePick_->colourGroup = a.colourGroup;
    sizePick_->articleId = a.id;
    sizePick_->warehouse = l.warehouse.isEmpty() ? warehouse : l.warehouse;
    ui::execModal(sizePick_);
    if (sizePick_->chosenSize.isEmpty() && sizePick_->chosenColour.isEmpty()) return;
    if (sizePick_->chosenSize == l.size && sizePick_->chosenColour == l.colour) {
        ui::showMessage(QStringLiteral("尺码和颜色都没有变化"), this);
        return;
    }
    // The same piece at the same price in another size or colour: nothing to pay.
    const TicketLine back = returnedLine(l, Money(1));
    TicketLine swap = back;
    swap.returnOf = 0;
    swap.size = sizePick_->chosenSize;
    swap.colour = sizePick_->chosenColour;
    swap.quantity = Money(1);
    swap.amount = -back.amount;
    post({back, swap});
}

bool TFxiaoshou_tuihuan::post(const QVector<TicketLine>& lines)
{
    Sale s = saleTemplate();
    Money net;
    for (const TicketLine& l : lines) net += l.amount;
    if (net > Money()) {  // an exchange for more: the customer pays the difference
        const std::optional<Payment> paid = payDifference ? payDifference(net) : std::nullopt;
        if (!paid) return false;
        s.payment = *paid;
    }
    s.payment.due = net;
    ReturnResult result;
    try {
        result = postReturn(DM->ADOConnection1(), lines, s, QDateTime::currentDateTime());
    } catch (...) {
        ui::showMessage(QStringLiteral("退货失败，错误提示：") + ui::errorText(std::current_exception()), this);
        Edit1Enter();  // what is left to return now
        return false;
    }
    QStringList text{QStringLiteral("退换货已保存，单号：") + result.body};
    for (const TenderRow& t : result.refund) text << QStringLiteral("退%1：%2元").arg(t.tender, (-t.amount).toString());
    if (!result.pointsBack.isZero()) text << QStringLiteral("扣回积分：") + result.pointsBack.toString();
    if (!result.pointsShort.isZero())
        text << QStringLiteral("会员积分不足，少扣积分：") + result.pointsShort.toString();
    posted = result;
    if (afterPosting) afterPosting(result, s, lines);
    ui::showMessage(text.join(u'\n'), this);
    accept();
    return true;
}

}  // namespace sd::till
