#include "docform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <ui.h>

namespace sd::stock {

DocumentForm::DocumentForm(QWidget* parent, FormSpec spec) : QDialog(parent), spec_(std::move(spec))
{
    setObjectName(spec_.className);
    setWindowTitle(spec_.caption);
    resize(900, 600);
    const Direction d = directionOf(spec_.kind);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* entry = new QWidget(PageControl1);
    entry->setObjectName(QStringLiteral("TabSheet1"));

    dp1 = makeDate(entry, "dp1");
    ComboBox1 = makeCombo(entry, "ComboBox1", spec_.warehouseEditable);
    ComboBox2 = makeCombo(entry, "ComboBox2", false);
    Button1 = makeButton(entry, "Button1", QStringLiteral("添加产品"));
    Button2 = makeButton(entry, "Button2", QStringLiteral("删除产品"));
    DBGridEh1 = new LinesGrid(entry, "DBGridEh1", d, spec_.lineFields);
    Edit2 = makeEdit(entry, "Edit2");
    Edit3 = makeEdit(entry, "Edit3");
    ComboBox3 = makeCombo(entry, "ComboBox3", true);
    Edit4 = makeEdit(entry, "Edit4");
    Button3 = makeButton(entry, "Button3", QStringLiteral("保存"));
    Button4 = makeButton(entry, "Button4", QStringLiteral("关闭"));
    if (spec_.priced || spec_.costed) {
        Edit2->setReadOnly(spec_.priced);
        DBGridEh1->setPriceEditable([this](const QString& code, const QString& text) { return priceChanged(code, text); });
    }

    auto* title = new QLabel(spec_.title, entry);
    title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("填表日期"), dp1);
    head->addRow(spec_.kind == Document::CustomerReturn ? QStringLiteral("收货库房") : QStringLiteral("库房名称"),
                 ComboBox1);
    if (spec_.party != Party::None)
        head->addRow(spec_.party == Party::Supplier ? QStringLiteral("供货商") : QStringLiteral("批发客户名称"), ComboBox2);
    else
        ComboBox2->hide();
    auto* foot = new QFormLayout;
    foot->addRow(QStringLiteral("应付货款"), Edit2);
    foot->addRow(QStringLiteral("实付货款"), Edit3);
    foot->addRow(QStringLiteral("经手员工"), ComboBox3);
    foot->addRow(QStringLiteral("货单备注"), Edit4);
    auto* lay = new QVBoxLayout(entry);
    lay->addWidget(title);
    lay->addLayout(head);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(Button1);
    lineButtons->addWidget(Button2);
    lineButtons->addStretch();
    lay->addLayout(lineButtons);
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(foot);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    if (spec_.hangTags) {
        Button5 = makeButton(entry, "Button5", QStringLiteral("打印吊牌"));
        Button5->setEnabled(false);
        buttons->addWidget(Button5);
        Fdiaopai_dayin = new TFdiaopai_dayin(this);
        connect(Button5, &QPushButton::clicked, this, &DocumentForm::Button5Click);
    }
    buttons->addWidget(Button4);
    lay->addLayout(buttons);
    PageControl1->addTab(entry, spec_.pageTitle);
    if (spec_.query) {
        query = new DocumentQueryPage(PageControl1, *spec_.query);
        PageControl1->addTab(query, spec_.query->title);
    } else {
        PageControl1->tabBar()->hide();
    }
    (new QVBoxLayout(this))->addWidget(PageControl1);

    if (d == Direction::Incoming) picker = new MatrixListDialog(this, d, [](QWidget* p) { return new MatrixEntryDialog(p, Direction::Incoming); });
    else picker = new MatrixListDialog(this, d, [](QWidget* p) { return new MatrixEntryDialog(p, Direction::Outgoing); });

    connect(Button1, &QPushButton::clicked, this, &DocumentForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &DocumentForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &DocumentForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void DocumentForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    dp1->setDate(QDate::currentDate());
    PageControl1->setCurrentIndex(0);
    if (query) query->reset();
    ui::guarded([&] {
        if (spec_.costed) addScratchCostColumns(DM->ADOtemp());
        clearLines(DM->ADOtemp(), directionOf(spec_.kind));
        DBGridEh1->reload(DM->ADOtemp());
        Db& main = DM->ADOConnection1();
        fillWarehouses(ComboBox1, main);
        if (spec_.party == Party::Supplier)
            fillCombo(ComboBox2, selectAll(main, QStringLiteral("select * from 供货商")), QStringLiteral("供货商名称"));
        else if (spec_.party == Party::Customer)
            fillCombo(ComboBox2, selectAll(main, QStringLiteral("select * from 批发客户资料")), QStringLiteral("客户名称"));
        if (spec_.priced || spec_.costed) recomputeTotals();
    }, this);
}

void DocumentForm::Button1Click()
{
    picker->warehouse = ComboBox1->currentText();
    if (directionOf(spec_.kind) == Direction::Outgoing)
        picker->setWindowTitle(spec_.kind == Document::Wholesale ? QStringLiteral("商品批发") : QStringLiteral("采购退货"));
    QSet<QString> before;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (const QTableWidgetItem* i = DBGridEh1->item(r, 0)) before << i->data(Qt::UserRole).toString();
    ui::execModal(picker);
    ui::guarded([&] {
        if (spec_.costed) costNewLines(before);
        DBGridEh1->reload(DM->ADOtemp());
        if (spec_.priced || spec_.costed) recomputeTotals();
    }, this);
}

void DocumentForm::costNewLines(const QSet<QString>& before)
{
    const Direction d = directionOf(spec_.kind);
    Db& temp = DM->ADOtemp();
    Query q(DM->ADOConnection1());
    q.setSql(QStringLiteral("select 预设进价 from 商品列表 where id=:id"));
    for (const Line& l : readLines(temp, d)) {
        if (before.contains(l.tempCode)) continue;
        q.bind(QStringLiteral("id"), l.articleId);
        q.open();
        setPrice(temp, l.tempCode, q.eof() ? Money() : q.money(QStringLiteral("预设进价")), d);
    }
}

void DocumentForm::Button2Click()
{
    ui::guarded([&] {
        const QString code = DBGridEh1->currentTempCode();
        if (!code.isEmpty()) deleteLine(DM->ADOtemp(), directionOf(spec_.kind), code);
        DBGridEh1->reload(DM->ADOtemp());
        if (spec_.priced || spec_.costed) recomputeTotals();
    }, this);
}

void DocumentForm::recomputeTotals()
{
    const QString total = amountTotal(DM->ADOtemp(), directionOf(spec_.kind));
    Edit2->setText(total);
    if (spec_.priced) Edit3->setText(total);
}

std::pair<QString, QString> DocumentForm::priceChanged(const QString& tempCode, const QString& text)
{
    Db& temp = DM->ADOtemp();
    const Direction d = directionOf(spec_.kind);
    const bool ok = ui::guarded([&] {
        const Money price = readAmount(QStringLiteral("单价"), text);
        if (spec_.costed && price < Money()) throw MoneyError(QStringLiteral("单价不能为负数"));
        setPrice(temp, tempCode, price, d);
    }, this);
    Q_UNUSED(ok);  // a refused price was shown; the cell shows the stored one again
    std::pair<QString, QString> shown;
    ui::guarded([&] {
        const DataTable t = selectAll(temp, QStringLiteral("select * from %1 where 临时码=:临时码").arg(linesTable(d)),
                                      {{QStringLiteral("临时码"), tempCode}});
        if (t.size() == 1)
            shown = {Money::fromVariant(t.value(0, QStringLiteral("单价"))).toString(),
                     Money::fromVariant(t.value(0, QStringLiteral("金额"))).toString()};
        recomputeTotals();
    }, this);
    return shown;
}

QString DocumentForm::refusal()
{
    Db& main = DM->ADOConnection1();
    const QString party = ComboBox2->currentText().trimmed();
    if (spec_.party == Party::Supplier) {
        if (party.isEmpty()) return QStringLiteral("请选择供货商名称");
        if (selectAll(main, QStringLiteral("select id from 供货商 where 供货商名称=:供货商名称"),
                      {{QStringLiteral("供货商名称"), ComboBox2->currentText()}})
                .size() == 0)
            return QStringLiteral("供货商不正确");
    } else if (spec_.party == Party::Customer) {
        if (party.isEmpty()) return QStringLiteral("请选择客户名称");
        if (selectAll(main, QStringLiteral("select id from 批发客户资料 where 客户名称=:客户名称"),
                      {{QStringLiteral("客户名称"), ComboBox2->currentText()}})
                .size() == 0)
            return QStringLiteral("客户名称不正确");
    }
    if (spec_.needsLines && DBGridEh1->rowCount() == 0) return QStringLiteral("请选择批发的商品");
    return {};
}

void DocumentForm::Button3Click()
{
    const Direction d = directionOf(spec_.kind);
    DocumentHeader h;
    QVector<Line> lines;
    bool refused = false;
    // The checks and the amounts come first: a refusal writes nothing.
    const bool read = ui::guarded([&] {
        QString why = refusal();
        if (why.isEmpty() && spec_.kind != Document::CustomerReturn) {
            try {
                h.payable = readAmount(QStringLiteral("应付货款"), Edit2->text());
                h.paid = readAmount(QStringLiteral("实付货款"), Edit3->text());
            } catch (const MoneyError& e) {
                why = e.text;
            }
        }
        if (!why.isEmpty()) {
            ui::showMessage(why, this);
            refused = true;
            return;
        }
        for (QLineEdit* box : {Edit2, Edit3})
            if (spec_.kind != Document::CustomerReturn && box->text().trimmed().isEmpty()) box->setText(QStringLiteral("0"));
        h.kind = spec_.kind;
        h.date = dp1->date();
        h.warehouse = ComboBox1->currentText();
        h.party = ComboBox2->currentText();
        h.employee = ComboBox3->currentText();
        h.remark = Edit4->text();
        h.operatorName = AppContext.OperatorName;
        lines = readLines(DM->ADOtemp(), d);
    }, this);
    if (!read || refused) return;

    try {
        saveDocument(DM->ADOConnection1(), h, lines, QDateTime::currentDateTime());
    } catch (...) {
        const QString error = ui::errorText(std::current_exception());
        if (spec_.failed.isEmpty()) ui::showError(error, this);
        else ui::showMessage(spec_.failed + error, this);
        if (spec_.closeAfterFailure) reject();
        return;
    }
    if (Button5) {
        saved_.clear();
        for (const Line& l : lines)
            for (const SizeQuantity& s : l.sizes)
                if (s.quantity > Money())
                    saved_.append({{l.articleId, s.size, s.colour}, int(std::min<int64_t>(s.quantity.truncated(), 1000000))});
        Button5->setEnabled(true);
    }
    if (spec_.priced) {
        // The form stays open for the next document.
        ui::guarded([&] {
            clearLines(DM->ADOtemp(), d);
            DBGridEh1->reload(DM->ADOtemp());
        }, this);
        Edit2->setText(QStringLiteral("0"));
        Edit3->clear();
        Edit4->clear();
    }
    ui::showMessage(spec_.done, this);
    if (spec_.closeAfterSave) accept();
}

void DocumentForm::Button5Click()
{
    if (!ui::guarded([&] { Fdiaopai_dayin->units = hangTags(DM->ADOConnection1(), saved_); }, this)) return;
    ui::execModal(Fdiaopai_dayin);
}

}  // namespace sd::stock
