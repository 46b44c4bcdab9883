#include "Uxiaoshou_fukuan.h"

#include "Uchengpi_dazhe.h"
#include "Udanjia.h"
#include "Udazhe.h"
#include "Udevices.h"
#include "Uhuiyuan.h"
#include "Ureceipt.h"
#include "Ushangpin_xuanze.h"
#include "Ushoukuan.h"
#include "Ushuliang.h"
#include "Uxiaoshou_tuihuan.h"
#include "articlesearch.h"
#include "offlinetill.h"
#include "tillwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <Udm.h>
#include <Umain.h>
#include <appcontext.h>
#include <grid.h>
#include <inifile.h>
#include <rights.h>
#include <settings.h>
#include <winregistry.h>
#include <stockposting.h>
#include <unitcodes.h>
#include <ui.h>

namespace sd::till {

namespace {

const QStringList TicketFields = {QStringLiteral("序号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                  QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("销售价"),
                                  QStringLiteral("折扣率"), QStringLiteral("金额合计"), QStringLiteral("尺码"),
                                  QStringLiteral("颜色")};
const QStringList TicketTitles = {QStringLiteral("序号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                  QStringLiteral("原价"), QStringLiteral("数量"), QStringLiteral("售价"),
                                  QStringLiteral("打折%"), QStringLiteral("金额合计"), QStringLiteral("尺码"),
                                  QStringLiteral("颜色")};
// Column widths in percent of the grid's own width, so that every column
// shows whatever the screen.
constexpr int TicketWidths[] = {5, 12, 22, 7, 7, 7, 7, 10, 11, 10};

// The ticket as the grid shows it, with its row numbers.
DataTable ticketTable(const QVector<TicketLine>& lines)
{
    DataTable t;
    t.columns = TicketFields;
    int n = 0;
    for (const TicketLine& l : lines)
        t.rows.append({++n, l.articleId, l.name, l.listPrice.toString(), l.quantity.toString(), l.price.toString(),
                       l.rate.toString(), l.amount.toString(), l.size, l.colour});
    return t;
}

QTableView* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

QLineEdit* memberBox(QWidget* parent, const char* name)
{
    QLineEdit* e = makeEdit(parent, name);
    e->setReadOnly(true);
    return e;
}

const QString PrintSection = QStringLiteral("销售打印");
const QString PreviewSection = QStringLiteral("打印预览");
const QString Key = QStringLiteral("类型");

}  // namespace

TFxiaoshou_fukuan::TFxiaoshou_fukuan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiaoshou_fukuan"));
    setWindowTitle(QStringLiteral("销售付款"));
    setWindowState(Qt::WindowMaximized);

    Label2 = makeLabel(this, QString(), "Label2");
    Label2->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    Label27 = makeLabel(this, QStringLiteral("0"), "Label27");
    Label27->setStyleSheet(QStringLiteral("color: red; font-size: 36pt; font-weight: bold;"));
    Label27->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));

    auto* member = new QGroupBox(QStringLiteral("会员资料"), this);
    Edit3 = memberBox(member, "Edit3");
    Edit4 = memberBox(member, "Edit4");
    Edit5 = memberBox(member, "Edit5");
    Edit6 = memberBox(member, "Edit6");
    Edit7 = memberBox(member, "Edit7");
    auto* mf = new QFormLayout(member);
    addLabelledRow(mf, QStringLiteral("会员卡："), Edit3);
    addLabelledRow(mf, QStringLiteral("姓名："), Edit4);
    addLabelledRow(mf, QStringLiteral("积分："), Edit5);
    addLabelledRow(mf, QStringLiteral("会员级别："), Edit6);
    addLabelledRow(mf, QStringLiteral("账户余额："), Edit7);

    Edit1 = makeEdit(this, "Edit1");
    DBGridEh2 = makeGrid(this, "DBGridEh2");
    DBGridEh2->setAccessibleName(QStringLiteral("商品查询结果"));
    searchModel_ = new ArticleSearchModel(this);
    DBGridEh2->setModel(searchModel_);
    DBGridEh2->hide();

    cb1 = new QCheckBox(QStringLiteral("打印功能"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb2 = new QCheckBox(QStringLiteral("打印预览"), this);
    cb2->setObjectName(QStringLiteral("cb2"));

    DBGridEh1 = makeGrid(this, "DBGridEh1");
    DBGridEh1->setAccessibleName(QStringLiteral("销售清单"));
    DBGridEh1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ticketModel_ = new DataTableModel(this);
    ticketModel_->setVisibleColumns(TicketFields, TicketTitles);
    DBGridEh1->setModel(ticketModel_);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("单品折扣"));
    N2->setObjectName(QStringLiteral("N2"));

    Button3 = makeButton(this, "Button3", QStringLiteral("付款/结账"));
    Button3->setMinimumHeight(40);

    auto* help = new QGroupBox(QStringLiteral("快捷键"), this);
    help->setObjectName(QStringLiteral("Panel2"));
    auto* hl = new QVBoxLayout(help);
    hl->addWidget(makeLabel(help, QStringLiteral("付款/结账:F5或小键盘-  会员:Insert/小键盘+/F10  导购员:F4  "
                                                 "单品折扣:F6或小键盘/  修改单价:F2  成批打折:F7  修改数量:F8或小键盘*")));
    hl->addWidget(makeLabel(help, QStringLiteral("上一行:↑  下一行:↓  清空:End  删除:Delete  "
                                                 "添加商品:回车  返回货号:退格  打开钱箱:空格  交班:F9  退换货:F11")));

    // Layout: title and total on top; the entry column left of the ticket; help below.
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Label2, 1);
    top->addWidget(makeLabel(this, QStringLiteral("合计：")));
    top->addWidget(Label27);
    lay->addLayout(top);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* choices = new QFormLayout;
    addLabelledRow(choices, QStringLiteral("导购员"), ComboBox1);
    addLabelledRow(choices, QStringLiteral("库房名称"), ComboBox2);
    left->addLayout(choices);
    left->addWidget(member);
    auto* number = new QFormLayout;
    addLabelledRow(number, QStringLiteral("商品货号"), Edit1);
    left->addLayout(number);
    left->addWidget(DBGridEh2, 1);
    left->addWidget(cb1);
    left->addWidget(cb2);
    left->addStretch();
    left->addWidget(Button3);
    ButtonJiaoban = makeButton(this, "ButtonJiaoban", QStringLiteral("交班F9"));
    left->addWidget(ButtonJiaoban);
    ButtonTuihuan = makeButton(this, "ButtonTuihuan", QStringLiteral("退换货F11"));
    left->addWidget(ButtonTuihuan);
    body->addLayout(left, 1);
    body->addWidget(DBGridEh1, 2);
    lay->addLayout(body, 1);
    lay->addWidget(help);

    FShangpin_xuanze = new TFshangpin_xuanze(this);
    FShuliang = new TFshuliang(this);
    Fdanjia = new Tfdanjia(this);
    FDazhe = new TFdazhe(this);
    FChengpi_dazhe = new TFchengpi_dazhe(this);
    FHuiyuan = new TFhuiyuan(this);
    FShoukuan_tishi = new TFshoukuan_tishi(this);
    FTuihuan = new TFxiaoshou_tuihuan(FShangpin_xuanze, this);
    FTuihuan->afterPosting = [this](const ReturnResult& r, const Sale& s, const QVector<TicketLine>& lines) {
        printReturn(r, s, lines);
    };
    FTuihuan->payDifference = [this](Money due) -> std::optional<Payment> {
        FShoukuan_tishi->amountDue = due;
        FShoukuan_tishi->cardNumber = QString();
        FShoukuan_tishi->setWindowTitle(QStringLiteral("换货补差价：") + due.toString() + QStringLiteral("元"));
        FShoukuan_tishi->Label1->setText(QStringLiteral("找 零 ：") + due.toString() + QStringLiteral("元"));
        ui::execModal(FShoukuan_tishi);
        if (!FShoukuan_tishi->confirmed) return std::nullopt;
        return FShoukuan_tishi->payment();
    };

    connect(Edit1, &QLineEdit::textChanged, this, &TFxiaoshou_fukuan::Edit1Change);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TFxiaoshou_fukuan::DBGridEh2Choose);
    connect(Button3, &QPushButton::clicked, this, &TFxiaoshou_fukuan::Button3Click);
    connect(ButtonJiaoban, &QPushButton::clicked, this, &TFxiaoshou_fukuan::ShiftClose);
    connect(ButtonTuihuan, &QPushButton::clicked, this, &TFxiaoshou_fukuan::ReturnAgainstReceipt);
    connect(cb1, &QCheckBox::clicked, this, &TFxiaoshou_fukuan::cb1Click);
    connect(cb2, &QCheckBox::clicked, this, &TFxiaoshou_fukuan::cb2Click);
    connect(N1, &QAction::triggered, this, &TFxiaoshou_fukuan::DeleteLine);
    connect(N2, &QAction::triggered, this, &TFxiaoshou_fukuan::DiscountDialog);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
}

Ticket TFxiaoshou_fukuan::ticket() { return Ticket(DM->ADOtemp()); }

// ---- showing and closing ----------------------------------------------------

void TFxiaoshou_fukuan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // While the till is open it sees the keys of all its controls first,
    // those added later included (the form's key preview).
    qApp->installEventFilter(this);
    if (!e->spontaneous()) FormShow();
}

void TFxiaoshou_fukuan::hideEvent(QHideEvent* e)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(e);
}

void TFxiaoshou_fukuan::setColumnWidths()
{
    const int width = DBGridEh1->viewport()->width();
    for (int c = 0; c < int(std::size(TicketWidths)); ++c) DBGridEh1->setColumnWidth(c, width * TicketWidths[c] / 100);
    // The search list: every column in view too, the price among them.
    const int search = DBGridEh2->viewport()->width();
    for (int c = 0; c < searchModel_->columnCount(); ++c)
        DBGridEh2->setColumnWidth(c, search * ArticleSearchModel::Widths[c] / 100);
}

void TFxiaoshou_fukuan::FormShow()
{
    Label2->setText(AppContext.ReceiptTitle);
    DBGridEh2->hide();
    setColumnWidths();
    searchFailed_ = false;
    ui::guarded([&] {
        ticket().clear();
        reloadTicket(-1);
        showTotal();
    }, this);
    ui::guarded([&] {
        IniFile ini(settings::tsyqIniPath());
        cb1->setChecked(ini.readString(PrintSection, Key, QStringLiteral("default")) == QStringLiteral("打印"));
        cb2->setChecked(ini.readString(PreviewSection, Key, QStringLiteral("default")) == QStringLiteral("是"));
        cb1Click();
        cb2Click();
    }, this);
    Edit1->setFocus();
    ui::guarded([&] {
        const DataTable guides =
            offline::tillRead(this, [](Db& db) { return selectAll(db, QStringLiteral("select * from 导购员")); });
        const DataTable w = offline::tillRead(this, [](Db& db) {
            return selectAll(db, QStringLiteral("select * from 库房名称 where 所属分店=:所属分店"),
                             {{QStringLiteral("所属分店"), AppContext.OperatorBranch}});
        });
        ComboBox1->clear();
        for (int r = 0; r < guides.size(); ++r) ComboBox1->addItem(guides.value(r, QStringLiteral("姓名")).toString());
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
        ComboBox2->clear();
        for (int r = 0; r < w.size(); ++r) ComboBox2->addItem(w.value(r, QStringLiteral("库房名称")).toString());
        if (ComboBox2->count() > 0) ComboBox2->setCurrentIndex(0);
    }, this);
}

void TFxiaoshou_fukuan::done(int r)
{
    ui::guarded([&] { ticket().clear(); }, this);
    QDialog::done(r);
}

void TFxiaoshou_fukuan::cb1Click()
{
    ui::guarded([&] {
        IniFile(settings::tsyqIniPath()).writeString(PrintSection, Key, cb1->isChecked() ? QStringLiteral("打印") : QStringLiteral("不打印"));
    }, this);
}

void TFxiaoshou_fukuan::cb2Click()
{
    ui::guarded([&] {
        IniFile(settings::tsyqIniPath()).writeString(PreviewSection, Key, cb2->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
    }, this);
}

// ---- the ticket -------------------------------------------------------------

void TFxiaoshou_fukuan::reloadTicket(int current) { showLines(ticket().lines(), current); }

void TFxiaoshou_fukuan::showLines(QVector<TicketLine> lines, int current)
{
    lines_ = std::move(lines);
    ticketModel_->setTable(ticketTable(lines_));
    if (lines_.isEmpty()) return;
    if (current < 0 || current >= lines_.size()) current = current < 0 ? 0 : int(lines_.size()) - 1;
    DBGridEh1->setCurrentIndex(ticketModel_->index(current, 0));
}

int TFxiaoshou_fukuan::currentLine() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() && i.row() < lines_.size() ? i.row() : (lines_.isEmpty() ? -1 : 0);
}

bool TFxiaoshou_fukuan::currentTicketLine(TicketLine& line)
{
    const int row = currentLine();
    if (row < 0) return false;
    line = lines_[row];
    return true;
}

void TFxiaoshou_fukuan::showTotal()
{
    total_ = ticket().total();
    Label27->setText(total_.toString());
}

void TFxiaoshou_fukuan::lineWritten(int current)
{
    reloadTicket(current);
    showTotal();
    display(Label27->text());
}

// A discount for every line (batch or member): the display follows each line
// written, as it does for a single line.
void TFxiaoshou_fukuan::applyRateToAll(Money rate, int current)
{
    Ticket t = ticket();
    t.applyRateToAll(rate, [&] { display(t.total().toString()); });
    reloadTicket(current);
    showTotal();
}

void TFxiaoshou_fukuan::moveLine(int delta)
{
    if (lines_.isEmpty()) return;
    const int row = std::clamp(currentLine() + delta, 0, int(lines_.size()) - 1);
    DBGridEh1->setCurrentIndex(ticketModel_->index(row, DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().column() : 0));
}

void TFxiaoshou_fukuan::DeleteLine()
{
    ui::guarded([&] {
        const int row = currentLine();
        if (row < 0) return;
        ticket().remove(lines_[row].rowId);
        reloadTicket(row);
        showTotal();
    }, this);
}

void TFxiaoshou_fukuan::ClearTicket()
{
    ui::guarded([&] {
        ticket().clear();
        showLines({}, -1);
        total_ = Money();
        Label27->setText(QStringLiteral("0"));
    }, this);
}

void TFxiaoshou_fukuan::OpenDrawer()
{
    if (const auto error = openDrawer(AppContext.DrawerPort)) ui::showError(*error, this);
}

// ---- finding and adding articles --------------------------------------------

void TFxiaoshou_fukuan::Edit1Change()
{
    if (Edit1->text().isEmpty()) {
        DBGridEh2->hide();
        return;
    }
    // A failing search (a lost connection) is shown once, not at every
    // keystroke; the next search that works shows it again if it recurs.
    try {
        const QString text = Edit1->text().trimmed();
        offline::tillRead(this, [&](Db& db) { searchModel_->search(db, text); });
        searchFailed_ = false;
        if (searchModel_->rowCount() > 0) DBGridEh2->show();
    } catch (...) {
        if (!std::exchange(searchFailed_, true)) ui::showError(ui::errorText(std::current_exception()), this);
    }
}

void TFxiaoshou_fukuan::Edit1Enter()
{
    ui::guarded([&] {
        const QString text = Edit1->text().trimmed();
        if (text.isEmpty()) {
            offline::tillRead(this, [&](Db& db) { searchModel_->listAll(db); });
            DBGridEh2->show();
            return;
        }
        // A unit bar code names article, size and colour: no pick.
        const auto scanned = offline::tillRead(this, [&](Db& db) {
            std::optional<std::pair<Article, unitcodes::UnitCode>> found;
            if (const auto unit = unitcodes::find(db, text)) found.emplace(articleById(db, unit->unit.article), *unit);
            return found;
        });
        if (scanned) {
            if (const auto& [a, unit] = *scanned; a.id != 0) {
                addArticle(a, unit.unit.size, unit.unit.colour);
                return;
            }
        }
        if (searchModel_->rowCount() == 0) return;
        // The row the cashier moved to in the list; otherwise the article with
        // exactly this number (a scanned number can be part of a longer one),
        // otherwise the first match.
        const QModelIndex current = DBGridEh2->currentIndex();
        Article a;
        if (current.isValid()) a = searchModel_->articleAt(current.row());
        else if (a = offline::tillRead(this, [&](Db& db) { return articleByNumber(db, text); }); a.id == 0)
            a = searchModel_->articleAt(0);
        addArticle(a);
    }, this);
}

void TFxiaoshou_fukuan::DBGridEh2Choose()
{
    if (searchModel_->rowCount() == 0) return;
    const QModelIndex current = DBGridEh2->currentIndex();
    ui::guarded([&] { addArticle(searchModel_->articleAt(current.isValid() ? current.row() : 0)); }, this);
}

void TFxiaoshou_fukuan::addArticle(const Article& a, const QString& scannedSize, const QString& scannedColour)
{
    if (ComboBox2->currentText().isEmpty()) {
        ui::showMessage(QStringLiteral("请选择库房名称"), this);
        ComboBox2->setFocus();
        return;
    }
    QString size = scannedSize, colour = scannedColour;
    if (size.isEmpty() && colour.isEmpty()) {
        FShangpin_xuanze->sizeRule = a.sizeRule;
        FShangpin_xuanze->colourGroup = a.colourGroup;
        FShangpin_xuanze->articleId = a.id;
        FShangpin_xuanze->warehouse = ComboBox2->currentText();
        ui::execModal(FShangpin_xuanze);
        size = FShangpin_xuanze->chosenSize;
        colour = FShangpin_xuanze->chosenColour;
    }
    DBGridEh2->hide();
    if (size.isEmpty()) return;
    ticket().add(a, size, colour);
    int row = -1;
    const QVector<TicketLine> now = ticket().lines();
    for (int i = 0; i < now.size(); ++i)
        if (now[i].articleId == a.id && now[i].size == size && now[i].colour == colour) row = i;
    lineWritten(row);
    Edit1->clear();
    Edit1->setFocus();
}

// ---- line dialogs -----------------------------------------------------------

void TFxiaoshou_fukuan::QuantityDialog()
{
    TicketLine line;
    if (!currentTicketLine(line)) return;
    const int row = currentLine();
    FShuliang->quantity = line.quantity;
    FShuliang->check = [line](Money q) { TicketLine(line).setQuantity(q); };
    ui::execModal(FShuliang);
    if (FShuliang->quantity.isZero()) return;
    ui::guarded([&] {
        line.setQuantity(FShuliang->quantity);
        ticket().write(line);
        lineWritten(row);
    }, this);
}

void TFxiaoshou_fukuan::PriceDialog()
{
    TicketLine line;
    if (!currentTicketLine(line)) return;
    const int row = currentLine();
    Fdanjia->price = line.price;
    Fdanjia->check = [line](Money p) { TicketLine(line).setPrice(p); };
    Fdanjia->Label2->setText(line.name);
    ui::execModal(Fdanjia);
    ui::guarded([&] {
        line.setPrice(Fdanjia->price);
        ticket().write(line);
        lineWritten(row);
    }, this);
}

void TFxiaoshou_fukuan::DiscountDialog()
{
    TicketLine line;
    if (!currentTicketLine(line)) return;
    const int row = currentLine();
    ui::guarded([&] {
        FDazhe->amount = line.quantity * line.listPrice;
        ui::execModal(FDazhe);
        line.applyRate(FDazhe->rate);
        // The line is charged exactly the 应收金额 the dialog showed.
        if (FDazhe->receivable) line.setAmount(*FDazhe->receivable);
        ticket().write(line);
        lineWritten(row);
    }, this);
}

void TFxiaoshou_fukuan::BatchDiscount()
{
    if (lines_.isEmpty()) return;
    FChengpi_dazhe->rate.reset();
    ui::execModal(FChengpi_dazhe);
    if (!FChengpi_dazhe->rate) return;
    ui::guarded([&] { applyRateToAll(*FChengpi_dazhe->rate, int(lines_.size()) - 1); }, this);
}

// ---- members ----------------------------------------------------------------

void TFxiaoshou_fukuan::MemberSearch()
{
    ui::execModal(FHuiyuan);
    Edit3->setText(FHuiyuan->cardNumber);
    Edit4->setText(FHuiyuan->memberName);
    Edit5->setText(FHuiyuan->points);
    Edit6->setText(FHuiyuan->memberType);
    Edit7->setText(FHuiyuan->balance);
    Edit1->clear();
    if (!FHuiyuan->typeDiscount || lines_.isEmpty()) return;
    ui::guarded([&] { applyRateToAll(*FHuiyuan->typeDiscount, currentLine()); }, this);
}

void TFxiaoshou_fukuan::Edit3Enter()
{
    ui::guarded([&] {
        const QString card = Edit3->text();
        const DataTable found = offline::tillRead(this, [&](Db& db) { return membersForCard(db, card); });
        if (found.size() == 1) {
            Edit4->setText(found.value(0, QStringLiteral("客户姓名")).toString());
            Edit5->setText(Money::fromVariant(found.value(0, QStringLiteral("积分"))).toString());
            Edit3->setText(found.value(0, QStringLiteral("手工编码")).toString());
        } else {
            ui::showMessage(cardCountMessage(found.size()), this);
        }
    }, this);
}

// ---- payment and posting ----------------------------------------------------

void TFxiaoshou_fukuan::Button3Click()
{
    ui::guarded([&] {
        const QString card = Edit3->text();
        if (!card.isEmpty()) {
            const QString refusal =
                cardCountMessage(offline::tillRead(this, [&](Db& db) { return membersForCard(db, card); }).size());
            if (!refusal.isEmpty()) {
                ui::showMessage(refusal, this);
                return;
            }
        }
        // The lines as they are now: nothing changes them while the payment
        // dialog is open, and the posting needs no second read after it.
        const QVector<TicketLine> lines = ticket().lines();
        if (lines.isEmpty()) {
            ui::showMessage(QStringLiteral("无购买商品记录！！"), this);
            return;
        }
        // Offline the stock is the local copy's.
        if (stock::belowZeroSetting() == stock::BelowZero::Warn) {
            const QString warehouse = ComboBox2->currentText();
            const QStringList below =
                offline::tillRead(this, [&](Db& db) { return belowZero(db, lines, warehouse); });
            if (!below.isEmpty()
                && !ui::confirm(QStringLiteral("以下商品库存不足：\n") + below.join(u'\n') + QStringLiteral("\n仍然销售吗？"),
                                QStringLiteral("库存不足"), this))
                return;
        }
        Money quantity;
        for (const TicketLine& l : lines) quantity += l.quantity;
        const QString total = Label27->text();
        FShoukuan_tishi->amountDue = total_;
        FShoukuan_tishi->cardNumber = card;
        FShoukuan_tishi->setWindowTitle(QStringLiteral("收款提示：合计：") + total + QStringLiteral("元"));
        FShoukuan_tishi->Label1->setText(QStringLiteral("找 零 ：") + total + QStringLiteral("元"));
        offline::Controller& link = offline::Controller::instance();
        // Network mode: the id that lets a sale whose answer never came be
        // sent again from the outbox without posting it twice. It stays the
        // sale's when a refused tender is changed.
        const QString saleId = link.active() ? offline::newSaleId() : QString();
        for (bool again = false;; again = true) {
            FShoukuan_tishi->keepBoxes = again;
            ui::execModal(FShoukuan_tishi);
            if (!FShoukuan_tishi->confirmed) return;

            Sale s;
            s.guide = ComboBox1->currentText();
            s.warehouse = ComboBox2->currentText();
            s.memberCard = card;
            s.operatorName = AppContext.OperatorName;
            s.receiptTitle = AppContext.ReceiptTitle;
            s.pointsDivisor = AppContext.PointsDivisor;
            s.fractionalPoints = AppContext.FractionalPoints;
            s.payment = FShoukuan_tishi->payment();
            s.workstation = settings::workstationName();
            s.saleId = saleId;
            const QDateTime now = QDateTime::currentDateTime();
            QString number;
            if (!link.isOffline()) {
                try {
                    number = postSale(DM->ADOConnection1(), lines, s, now);
                } catch (...) {
                    if (!link.goOfflineOn(std::current_exception(), this)) {
                        ui::showMessage(QStringLiteral("销售失败，错误提示：") + ui::errorText(std::current_exception()), this);
                        return;
                    }
                }
            }
            if (link.isOffline() && number.isEmpty()) {
                // Stored value never goes to the outbox: nothing is kept, and
                // the payment dialog comes back with its amounts for another tender.
                if (!s.payment.stored.isZero()) {
                    ui::showMessage(offline::Controller::storedValueRefusal(), this);
                    continue;
                }
                // A sale whose posting lost the server goes to the outbox as it
                // is: its id finds it on the server if the commit got through.
                try {
                    number = link.storeSale(lines, s, now);
                } catch (...) {
                    ui::showMessage(QStringLiteral("销售失败，错误提示：") + ui::errorText(std::current_exception()), this);
                    return;
                }
                s.provisionalNumber = number;
            }
            finishSale(s, number, quantity);
            return;
        }
    }, this);
}

// The shift close window, under the same right as its menu command.
void TFxiaoshou_fukuan::ShiftClose()
{
    if (!rights::allows(AppContext.Rights[4], rights::ShiftClosePosition)) {
        ui::showMessage(QStringLiteral("您没有交班的权限"), this);
        return;
    }
    windows::open(QStringLiteral("TFjiaoban"), this);
}

// Returns and exchanges against a receipt: part of selling, under the till's
// own right; the refund in cash needs its own.
void TFxiaoshou_fukuan::ReturnAgainstReceipt()
{
    FTuihuan->warehouse = ComboBox2->currentText();
    FTuihuan->guide = ComboBox1->currentText();
    ui::execModal(FTuihuan);
    Edit1->setFocus();
}

void TFxiaoshou_fukuan::printReturn(const ReturnResult& r, const Sale& s, const QVector<TicketLine>& lines)
{
    lastNumber_ = r.body;
    if (!cb1->isChecked()) return;
    try {
        Money quantity;
        DataTable table;
        table.columns = QStringLiteral("商品编码,商品名称,尺码,颜色,商品类别,单价,销售价,数量,折扣率,金额合计").split(u',');
        for (const TicketLine& l : lines) {
            quantity += l.quantity;
            table.rows.append({l.articleId, l.name, l.size, l.colour, l.category, QVariant::fromValue(l.listPrice),
                               QVariant::fromValue(l.price), QVariant::fromValue(l.quantity), QVariant::fromValue(l.rate),
                               QVariant::fromValue(l.amount)});
        }
        QMap<QString, QString> v = receiptVariables(DM->ADOConnection1(), s, r.body, quantity, QString(),
                                                    QDateTime::currentDateTime());
        QStringList refund;
        for (const TenderRow& t : r.refund) refund << t.tender + u':' + (-t.amount).toString();
        v[QStringLiteral("退款")] = refund.join(u' ');
        receipt_.print(this, {v, table}, cb2->isChecked());
    } catch (...) {
        ui::showError(QStringLiteral("退货已保存，但小票打印失败：") + ui::errorText(std::current_exception()), this);
    }
}

void TFxiaoshou_fukuan::finishSale(const Sale& s, const QString& number, Money quantity)
{
    lastNumber_ = number;
    if (cb1->isChecked()) {
        // The sale is stored: whatever happens while printing, the ticket is
        // emptied below so that it cannot be posted a second time.
        try {
            ReceiptData data{offline::tillRead(this, [&](Db& db) {
                                 return receiptVariables(db, s, number, quantity, Edit4->text(), QDateTime::currentDateTime());
                             }),
                             ticket().table()};
            receipt_.print(this, data, cb2->isChecked());
        } catch (...) {
            ui::showError(QStringLiteral("销售已保存，但小票打印失败：") + ui::errorText(std::current_exception()), this);
        }
    }
    for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit6, Edit7}) e->clear();
    Edit1->setFocus();
    ClearTicket();
    if (FMain && !offline::Controller::instance().isOffline()) FMain->shuaxinmain();
}

// ---- keys -------------------------------------------------------------------

void TFxiaoshou_fukuan::keyPressEvent(QKeyEvent* e)
{
    // The till has no close key, and Enter presses no button by itself.
    if (e->key() == Qt::Key_Escape || isEnter(e)) return;
    QDialog::keyPressEvent(e);
}

bool TFxiaoshou_fukuan::eventFilter(QObject* o, QEvent* e)
{
    if ((o == DBGridEh1->viewport() || o == DBGridEh2->viewport()) && e->type() == QEvent::Resize) setColumnWidths();
    QKeyEvent* k = keyPress(e);
    // Only the keys of this window's own controls: the dialogs it opens are
    // windows of their own with their own keys.
    if (!k || !o->isWidgetType() || static_cast<QWidget*>(o)->window() != this) return QDialog::eventFilter(o, e);
    return handleKey(static_cast<QWidget*>(o), k);
}

// The keyboard map. Returns true when the key is used up here.
bool TFxiaoshou_fukuan::handleKey(QWidget* w, QKeyEvent* k)
{
    const int key = k->key();
    const bool inEdit1 = w == Edit1, inTicket = w == DBGridEh1, inSearch = w == DBGridEh2;

    // Keys of the whole window.
    if (key == Qt::Key_Insert || key == Qt::Key_F10 || isKeypad(k, Qt::Key_Plus)) {
        MemberSearch();
        return true;
    }
    if (key == Qt::Key_F4) {
        ComboBox1->setFocus();
        return true;
    }
    if (key == Qt::Key_F6 || isKeypad(k, Qt::Key_Slash)) {
        DiscountDialog();
        return true;
    }
    if (key == Qt::Key_F2) {
        PriceDialog();
        return true;
    }
    if (key == Qt::Key_F7) {
        BatchDiscount();
        return true;
    }
    if (key == Qt::Key_F8 || isKeypad(k, Qt::Key_Asterisk)) {
        QuantityDialog();
        return true;
    }
    if (key == Qt::Key_End) {
        ClearTicket();
        return true;
    }
    if (key == Qt::Key_F9) {
        ShiftClose();
        return true;
    }
    if (key == Qt::Key_F11) {
        ReturnAgainstReceipt();
        return true;
    }
    if (key == Qt::Key_Space) {
        OpenDrawer();
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        moveLine(key == Qt::Key_Up ? -1 : 1);
        if (inEdit1 && key == Qt::Key_Down && DBGridEh2->isVisible()) DBGridEh2->setFocus();
        // The search list and the boxes with lists still move through them.
        return !(inSearch || w == ComboBox1 || w == ComboBox2);
    }

    // Keys of single controls.
    if ((inEdit1 || inTicket) && (key == Qt::Key_F5 || isKeypad(k, Qt::Key_Minus))) {
        Button3Click();
        return true;
    }
    if ((inEdit1 || inTicket) && key == Qt::Key_Delete) {
        DeleteLine();
        return true;
    }
    if (isEnter(k)) {
        if (inEdit1) Edit1Enter();
        else if (inSearch) DBGridEh2Choose();
        else if (w == ComboBox1 || w == ComboBox2) Edit1->setFocus();
        else if (w == Edit3) Edit3Enter();
        return true;
    }
    if (inSearch && key == Qt::Key_Backspace) {
        Edit1->setFocus();
        return true;
    }
    return false;
}

}  // namespace sd::till
