#include "docwidgets.h"

#include "deliverynote.h"
#include <reportdesigner.h>
#include <reportpreview.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QRadioButton>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <dates.h>
#include <grid.h>
#include <ui.h>

namespace sd::stock {

QStringList names(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* n : l) out << QString::fromUtf8(n);
    return out;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    return c;
}

QDateEdit* makeDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

void fillCombo(QComboBox* box, const DataTable& rows, const QString& field, const QString& dataField)
{
    box->clear();
    for (int r = 0; r < rows.size(); ++r)
        box->addItem(rows.value(r, field).toString(), dataField.isEmpty() ? QVariant() : rows.value(r, dataField));
    box->setCurrentIndex(-1);
    if (box->isEditable()) box->setEditText(QString());
}

void fillWarehouses(QComboBox* box, Db& main)
{
    fillCombo(box,
              selectAll(main, QStringLiteral("select * from 库房名称 where 所属分店=:所属分店"),
                        {{QStringLiteral("所属分店"), AppContext.OperatorBranch}}),
              QStringLiteral("库房名称"));
    if (box->count() > 0) box->setCurrentIndex(0);
}

Money readAmount(const QString& caption, const QString& text)
{
    if (text.trimmed().isEmpty()) return Money();
    try {
        return Money::parse(text);
    } catch (const MoneyError& e) {
        throw MoneyError(caption + QStringLiteral("：") + e.text);
    }
}

// ---- lines grid ----------------------------------------------------------

LinesGrid::LinesGrid(QWidget* parent, const char* name, Direction d, const QStringList& fields)
    : QTableWidget(parent), d_(d), fields_(fields)
{
    setObjectName(QString::fromLatin1(name));
    setColumnCount(int(fields.size()));
    setHorizontalHeaderLabels(fields);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
}

void LinesGrid::reload(Db& temp)
{
    const QString keep = currentTempCode();
    const DataTable t = sd::selectAll(temp, QStringLiteral("select * from ") + linesTable(d_));
    loading_ = true;
    setRowCount(t.size());
    const QSet<QString> numbers = {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
    int current = t.size() > 0 ? 0 : -1;
    for (int r = 0; r < t.size(); ++r) {
        const QString code = t.value(r, QStringLiteral("临时码")).toString();
        if (code == keep) current = r;
        for (int c = 0; c < fields_.size(); ++c) {
            const QVariant v = t.value(r, fields_[c]);
            auto* item = new QTableWidgetItem(numbers.contains(fields_[c]) ? Money::fromVariant(v).toString() : v.toString());
            item->setData(Qt::UserRole, code);
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (priceChanged_ && fields_[c] == QStringLiteral("单价")) f |= Qt::ItemIsEditable;
            item->setFlags(f);
            setItem(r, c, item);
        }
    }
    if (current >= 0) setCurrentCell(current, 0);
    loading_ = false;
}

QString LinesGrid::currentTempCode() const
{
    const QTableWidgetItem* i = item(currentRow(), 0);
    return i ? i->data(Qt::UserRole).toString() : QString();
}

void LinesGrid::setPriceEditable(std::function<std::pair<QString, QString>(const QString&, const QString&)> changed)
{
    priceChanged_ = std::move(changed);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (loading_ || fields_.value(item->column()) != QStringLiteral("单价")) return;
        const auto [price, amount] = priceChanged_(item->data(Qt::UserRole).toString(), item->text());
        loading_ = true;
        item->setText(price);
        const int amountColumn = int(fields_.indexOf(QStringLiteral("金额")));
        if (QTableWidgetItem* a = this->item(item->row(), amountColumn)) a->setText(amount);
        loading_ = false;
    });
}

// ---- query page ---------------------------------------------------------

namespace {
DataGrid* makeGrid(QWidget* parent, const char* name, const QStringList& fields, const QStringList& titles,
                   const QStringList& sums)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->model()->setVisibleColumns(fields, titles);
    g->model()->setNumberFields({QStringLiteral("应付货款"), QStringLiteral("实付货款"), QStringLiteral("折后金额"),
                                 QStringLiteral("现金收入"), QStringLiteral("进价"), QStringLiteral("数量"),
                                 QStringLiteral("金额"), QStringLiteral("总金额")});
    g->setFooterSums(sums);
    g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

QGroupBox* panel(QWidget* parent, const QString& title, std::initializer_list<QWidget*> widgets)
{
    auto* g = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(g);
    for (QWidget* w : widgets) l->addWidget(w);
    return g;
}
}  // namespace

DocumentQueryPage::DocumentQueryPage(QWidget* parent, QuerySpec spec) : QWidget(parent), spec_(std::move(spec))
{
    setObjectName(QStringLiteral("TabSheet2"));
    setWindowTitle(spec_.title);
    dp2 = makeDate(this, "dp2");
    dp3 = makeDate(this, "dp3");
    rb1 = new QRadioButton(QStringLiteral("单据表"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("明细表"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb3 = new QRadioButton(QStringLiteral("汇总表"), this);
    rb3->setObjectName(QStringLiteral("rb3"));
    CheckBox1 = new QCheckBox(QStringLiteral("商品名称"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ComboBox4 = makeCombo(this, "ComboBox4", true);
    Button5 = makeButton(this, "Button5", QStringLiteral("查询"));

    const QStringList none;
    DBGridEh4 = makeGrid(this, "DBGridEh4", spec_.documentFields, spec_.documentTitles, spec_.documentSums);
    DBGridEh5 = makeGrid(this, "DBGridEh5", spec_.lineFields, spec_.lineTitles, {QStringLiteral("金额")});
    DBGridEh3 = makeGrid(this, "DBGridEh3", spec_.detailFields, spec_.detailTitles, {QStringLiteral("金额")});
    DBGridEh2 = makeGrid(this, "DBGridEh2", {QStringLiteral("商品名称"), QStringLiteral("数量")}, none,
                         {QStringLiteral("数量")});
    auto* docs = panel(this, QStringLiteral("单据列表"), {DBGridEh4});
    auto* lines = panel(this, QStringLiteral("单据明细内容"), {DBGridEh5});
    documents_ = panel(this, QStringLiteral("单据表"), {docs, lines});
    details_ = panel(this, QStringLiteral("明细表"), {DBGridEh3});
    summary_ = panel(this, QStringLiteral("汇总表"), {DBGridEh2});

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{rb1, rb2, rb3}) top->addWidget(w);
    top->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    top->addWidget(dp2);
    top->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    top->addWidget(dp3);
    top->addWidget(CheckBox1);
    top->addWidget(ComboBox4, 1);
    if (!spec_.partyCondition.isEmpty()) {
        CheckBox2 = new QCheckBox(spec_.partyCaption, this);
        CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
        ComboBox5 = makeCombo(this, "ComboBox5", true);
        top->addWidget(CheckBox2);
        top->addWidget(ComboBox5, 1);
    }
    top->addWidget(Button5);
    if (!spec_.deliveryHeaderSql.isEmpty()) {
        Button6 = makeButton(this, "Button6", QStringLiteral("打印送货单"));
        Button7 = makeButton(this, "Button7", QStringLiteral("设计送货单"));
        top->addWidget(Button6);
        top->addWidget(Button7);
        connect(Button6, &QPushButton::clicked, this, &DocumentQueryPage::Button6Click);
        connect(Button7, &QPushButton::clicked, this, &DocumentQueryPage::Button7Click);
    }
    lay->addLayout(top);
    for (QWidget* w : std::initializer_list<QWidget*>{documents_, details_, summary_}) lay->addWidget(w, 1);

    connect(Button5, &QPushButton::clicked, this, &DocumentQueryPage::Button5Click);
    connect(rb1, &QRadioButton::clicked, this, &DocumentQueryPage::rb1Click);
    connect(rb2, &QRadioButton::clicked, this, &DocumentQueryPage::rb2Click);
    connect(rb3, &QRadioButton::clicked, this, &DocumentQueryPage::rb3Click);
    connect(DBGridEh4->view(), &QAbstractItemView::clicked, this, &DocumentQueryPage::DBGridEh4CellClick);
    reset();
}

void DocumentQueryPage::reset()
{
    dp2->setDate(QDate::currentDate());
    dp3->setDate(QDate::currentDate());
    if (ComboBox5)
        ui::guarded([&] {
            const QString typed = ComboBox5->currentText();
            fillCombo(ComboBox5, selectAll(DM->ADOConnection1(), spec_.partyNamesSql), QStringLiteral("名称"));
            ComboBox5->setCurrentText(typed);
        }, this);
    rb1->setChecked(true);
    rb1Click();
}

void DocumentQueryPage::showPanel(QWidget* shown, bool articleFilter)
{
    for (QWidget* w : std::initializer_list<QWidget*>{documents_, details_, summary_}) w->setVisible(w == shown);
    if (!articleFilter) CheckBox1->setChecked(false);
    CheckBox1->setVisible(articleFilter);
    ComboBox4->setVisible(articleFilter);
    // The party and the delivery note belong to the document view.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox2, ComboBox5, Button6, Button7})
        if (w) w->setVisible(shown == documents_);
}

void DocumentQueryPage::rb1Click() { showPanel(documents_, false); }
void DocumentQueryPage::rb2Click() { showPanel(details_, true); }
void DocumentQueryPage::rb3Click() { showPanel(summary_, true); }

void DocumentQueryPage::Button5Click()
{
    ui::guarded([&] {
        Db& main = DM->ADOConnection1();
        QVariantMap p{{QStringLiteral("sj1"), Dates::day(dp2->date())}, {QStringLiteral("sj2"), Dates::day(dp3->date())}};
        if (!spec_.typeName.isEmpty()) p[QStringLiteral("单据类型")] = spec_.typeName;
        if (rb1->isChecked()) {
            QVariantMap dp = p;
            dp.insert(spec_.documentParams);
            if (spec_.documentUntilNextDay) dp[QStringLiteral("sj2")] = Dates::day(dp3->date().addDays(1));
            QString sql = spec_.documentSql;
            if (CheckBox2 && CheckBox2->isChecked()) {
                sql += spec_.partyCondition;
                dp[QStringLiteral("往来单位")] = ComboBox5->currentText();
            }
            DBGridEh4->setTable(selectAll(main, sql, dp));
            DBGridEh5->setTable({});
            return;
        }
        QString condition;
        if (CheckBox1->isChecked()) {
            condition = QStringLiteral(" and 商品名称=:商品名称");
            p[QStringLiteral("商品名称")] = ComboBox4->currentText();
        }
        if (rb2->isChecked()) DBGridEh3->setTable(selectAll(main, spec_.detailSql + condition, p));
        else DBGridEh2->setTable(selectAll(main, spec_.summarySql + condition + QStringLiteral(" group by 商品名称"), p));
    }, this);
}

void DocumentQueryPage::DBGridEh4CellClick()
{
    const int row = DBGridEh4->currentRow();
    if (row < 0) return;
    const QString number = DBGridEh4->model()->fieldValue(row, spec_.documentKey).toString();
    ui::guarded([&] {
        DBGridEh5->setTable(selectAll(DM->ADOConnection1(), spec_.linesSql, {{QStringLiteral("单据编号"), number}}));
    }, this);
}

void DocumentQueryPage::Button6Click()
{
    const int row = DBGridEh4->currentRow();
    if (row < 0) {
        ui::showMessage(QStringLiteral("请先选择要打印的单据"), this);
        return;
    }
    const QString number = DBGridEh4->model()->fieldValue(row, spec_.documentKey).toString();
    report::Prepared prepared;
    const bool ok = ui::guarded([&] {
        const DeliveryNote note = deliveryNote(DM->ADOConnection1(), spec_, number);
        if (!note.found) throw DbError(QStringLiteral("单据%1已不存在").arg(number));
        const report::Template t = report::Template::load(deliveryNoteFile()).grownFor(int(note.lines.size()));
        prepared = report::prepare(t, deliveryNoteData(note));
    }, this);
    if (!ok) return;
    report::PreviewDialog preview(prepared, [&prepared] {
        report::print(prepared, {report::PrinterTarget::System, {}, 384, QStringLiteral("送货单")});
    }, this);
    ui::execModal(&preview);
}

void DocumentQueryPage::Button7Click()
{
    report::DesignerDialog designer(this);
    designer.setGrowsWithLines(true);
    designer.setPrinter([](const report::Prepared& p) {
        report::print(p, {report::PrinterTarget::System, {}, 384, QStringLiteral("送货单")});
    });
    if (!ui::guarded([&] {
            designer.openFile(deliveryNoteFile());
            // The chosen document is the sample, when there is one.
            const int row = DBGridEh4->currentRow();
            if (row >= 0)
                designer.setSampleData(deliveryNoteData(deliveryNote(
                    DM->ADOConnection1(), spec_, DBGridEh4->model()->fieldValue(row, spec_.documentKey).toString())));
        }, this))
        return;
    ui::execModal(&designer);
}

}  // namespace sd::stock
