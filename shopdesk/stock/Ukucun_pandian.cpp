#include "Ukucun_pandian.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <report.h>
#include <settings.h>
#include <ui.h>
#include <xlsx.h>

namespace sd::stock {

namespace {

const QStringList VarianceHeadings = {QStringLiteral("货号"),     QStringLiteral("商品名称"), QStringLiteral("尺码"),
                                      QStringLiteral("颜色"),     QStringLiteral("账面数量"), QStringLiteral("实盘数量"),
                                      QStringLiteral("差异"),     QStringLiteral("零售价"),   QStringLiteral("差异金额")};
enum { BookColumn = 4, DifferenceColumn = 6, ValueColumn = 8 };

QStringList listOf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("，"), QStringLiteral(","));
    QStringList out;
    for (const QString& s : t.split(u',', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty()) out << s.trimmed();
    return out;
}

QList<QVariant> cellsOf(const VarianceLine& l)
{
    return {l.articleNumber, l.name, l.size, l.colour, QVariant::fromValue(l.book),
            l.counted ? QVariant::fromValue(l.count) : QVariant(), QVariant::fromValue(l.difference),
            QVariant::fromValue(l.retailPrice), QVariant::fromValue(l.differenceValue)};
}

QString cellText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toString();
    return v.toString();
}

// The variance list on A4 pages.
const char* const PrintTemplate = R"(page width=595 height=842 margin=28,28,28,28
font family="Noto Sans CJK SC" size=9

band title height=48
text x=0 y=0 w=539 h=18 size=13 bold align=center "盘点差异表 [单据编号]"
text x=0 y=20 w=539 "库房：[库房]    开始：[开始时间]    状态：[状态]"
line x=0 y=34 w=539
text x=0 y=36 w=70 "货号"
text x=70 y=36 w=120 "商品名称"
text x=190 y=36 w=60 "尺码/颜色"
text x=250 y=36 w=55 align=right "账面"
text x=305 y=36 w=55 align=right "实盘"
text x=360 y=36 w=55 align=right "差异"
text x=415 y=36 w=55 align=right "零售价"
text x=470 y=36 w=69 align=right "差异金额"

band detail height=13
text x=0 y=0 w=70 "[货号]"
text x=70 y=0 w=120 "[商品名称]"
text x=190 y=0 w=60 "[尺码]/[颜色]"
text x=250 y=0 w=55 align=right "[账面数量]"
text x=305 y=0 w=55 align=right "[实盘数量]"
text x=360 y=0 w=55 align=right "[差异]"
text x=415 y=0 w=55 align=right "[零售价]"
text x=470 y=0 w=69 align=right "[差异金额]"

band summary height=24
line x=0 y=2 w=539
text x=0 y=6 w=539 align=right "差异数量合计：[差异合计]    差异金额合计：[金额合计]"
)";

}  // namespace

TFkucun_pandian::TFkucun_pandian(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFkucun_pandian"));
    setWindowTitle(QStringLiteral("库存盘点"));
    resize(960, 680);
    exportDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    ComboBox1 = makeCombo(this, "ComboBox1", false);
    Edit1 = makeEdit(this, "Edit1");
    Edit2 = makeEdit(this, "Edit2");
    Edit3 = makeEdit(this, "Edit3");
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setPlaceholderText(QStringLiteral("不填为全部，多个用逗号分开"));
    CheckBox1 = new QCheckBox(QStringLiteral("未盘到的商品库存清零（不选则保持不变）"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("盲盘（盘点时不显示账面数量）"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = makeButton(this, "Button1", QStringLiteral("开始盘点"));
    ComboBox2 = makeCombo(this, "ComboBox2", true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button2 = makeButton(this, "Button2", QStringLiteral("录入盘点"));
    Button3 = makeButton(this, "Button3", QStringLiteral("提交本次盘点"));
    DBGridEh1 = new LinesGrid(this, "DBGridEh1", Direction::Incoming,
                              {QStringLiteral("商品名称"), QStringLiteral("货号"), QStringLiteral("数量")});
    StringGrid1 = new QTableWidget(0, int(VarianceHeadings.size()), this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(VarianceHeadings);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    Button4 = makeButton(this, "Button4", QStringLiteral("刷新"));
    Button5 = makeButton(this, "Button5", QStringLiteral("导出"));
    Button6 = makeButton(this, "Button6", QStringLiteral("打印"));
    Button7 = makeButton(this, "Button7", QStringLiteral("过账"));
    Label2 = new QLabel(QStringLiteral("过账规则：每个尺码颜色的调整数 = 实盘数量 − 开始盘点时的账面数量，加到过账时的库存上；"
                                       "盘点期间的销售、进货照常计入。"),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    auto* scope = new QFormLayout;
    scope->addRow(QStringLiteral("盘点库房"), ComboBox1);
    scope->addRow(QStringLiteral("商品类别"), Edit1);
    scope->addRow(QStringLiteral("品牌"), Edit2);
    scope->addRow(QStringLiteral("货号"), Edit3);
    scope->addRow(CheckBox1);
    scope->addRow(CheckBox2);
    scope->addRow(Button1);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("盘点单"), this));
    pick->addWidget(ComboBox2, 1);
    pick->addWidget(Button2);
    pick->addWidget(Button3);
    auto* left = new QVBoxLayout;
    left->addLayout(scope);
    left->addWidget(new QLabel(QStringLiteral("本次录入（未提交）"), this));
    left->addWidget(DBGridEh1, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(pick);
    right->addWidget(Label1);
    right->addWidget(StringGrid1, 1);
    right->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button4, Button5, Button6, Button7}) buttons->addWidget(b);
    right->addLayout(buttons);
    auto* lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addLayout(right, 2);

    // A cell typed as 0 is a count of zero (the missing goods); an empty one is not counted.
    picker = new MatrixListDialog(this, Direction::Incoming, [](QWidget* p) {
        auto* m = new MatrixEntryDialog(p, Direction::Incoming);
        m->zeroCells = ZeroCell::Counted;
        return m;
    });
    picker->setWindowTitle(QStringLiteral("录入盘点数量"));
    connect(Button1, &QPushButton::clicked, this, &TFkucun_pandian::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFkucun_pandian::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFkucun_pandian::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFkucun_pandian::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFkucun_pandian::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFkucun_pandian::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TFkucun_pandian::Button7Click);
    connect(ComboBox2, &QComboBox::textActivated, this, [this] { showStocktake(); });
}

void TFkucun_pandian::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::guarded([&] {
        clearLines(DM->ADOtemp(), Direction::Incoming);
        DBGridEh1->reload(DM->ADOtemp());
        Db& main = DM->ADOConnection1();
        fillWarehouses(ComboBox1, main);
        ComboBox2->clear();
        ComboBox2->addItems(openStocktakes(main));
        showStocktake();
    }, this);
}

QString TFkucun_pandian::current() const { return ComboBox2->currentText().trimmed(); }

void TFkucun_pandian::Button1Click()
{
    ui::guarded([&] {
        StocktakeScope s;
        s.warehouse = ComboBox1->currentText();
        s.categories = listOf(Edit1->text());
        s.brands = listOf(Edit2->text());
        s.articleNumbers = listOf(Edit3->text());
        s.zeroUncounted = CheckBox1->isChecked();
        s.blind = CheckBox2->isChecked();
        const QString number = startStocktake(DM->ADOConnection1(), s, AppContext.OperatorName, QDateTime::currentDateTime());
        ComboBox2->insertItem(0, number);
        ComboBox2->setCurrentIndex(0);
        showStocktake();
        ui::showMessage(QStringLiteral("盘点单 %1 已开始，请录入盘点数量。").arg(number), this);
    }, this);
}

void TFkucun_pandian::Button2Click()
{
    if (current().isEmpty() || posted_) {
        ui::showMessage(posted_ ? QStringLiteral("此盘点单已经过账，不能再录入。") : QStringLiteral("请先选择或开始一张盘点单。"), this);
        return;
    }
    ui::execModal(picker);
    ui::guarded([&] { DBGridEh1->reload(DM->ADOtemp()); }, this);
}

void TFkucun_pandian::Button3Click()
{
    ui::guarded([&] {
        const QVector<Line> lines = readLines(DM->ADOtemp(), Direction::Incoming);
        if (lines.isEmpty()) {
            ui::showMessage(QStringLiteral("本次没有录入盘点数量。"), this);
            return;
        }
        QVector<CountLine> counts;
        for (const Line& l : lines)
            for (const SizeQuantity& s : l.sizes) counts.append({l.articleId, s.size, s.colour, s.quantity});
        addCounts(DM->ADOConnection1(), current(), counts, settings::workstationName(), AppContext.OperatorName,
                  QDateTime::currentDateTime());
        clearLines(DM->ADOtemp(), Direction::Incoming);
        DBGridEh1->reload(DM->ADOtemp());
        showStocktake();
        ui::showMessage(QStringLiteral("本次盘点已提交。"), this);
    }, this);
}

void TFkucun_pandian::Button4Click() { ui::guarded([&] { showStocktake(); }, this); }

void TFkucun_pandian::showStocktake()
{
    StringGrid1->setRowCount(0);
    shown_.clear();
    Label1->clear();
    blind_ = posted_ = false;
    if (current().isEmpty()) return;
    ui::guarded([&] {
        Db& main = DM->ADOConnection1();
        const Stocktake st = readStocktake(main, current());
        posted_ = st.isPosted();
        blind_ = st.scope.blind && !posted_;
        const auto all = [](const QStringList& l) { return l.isEmpty() ? QStringLiteral("全部") : l.join(u','); };
        Label1->setText(QStringLiteral("库房：%1  类别：%2  品牌：%3  货号：%4  未盘：%5%6  开始：%7  状态：%8")
                            .arg(st.scope.warehouse, all(st.scope.categories), all(st.scope.brands),
                                 all(st.scope.articleNumbers),
                                 st.scope.zeroUncounted ? QStringLiteral("清零") : QStringLiteral("不变"),
                                 st.scope.blind ? QStringLiteral("  盲盘") : QString(), st.started, st.state));
        shown_ = variance(main, st.number);
        StringGrid1->setRowCount(int(shown_.size()));
        for (int r = 0; r < shown_.size(); ++r) {
            const QList<QVariant> cells = cellsOf(shown_[r]);
            for (int c = 0; c < cells.size(); ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(cellText(cells[c])));
        }
        for (int c : {int(BookColumn), int(DifferenceColumn), int(ValueColumn)}) StringGrid1->setColumnHidden(c, blind_);
        Button7->setEnabled(!posted_);
        Button2->setEnabled(!posted_);
        Button3->setEnabled(!posted_);
    }, this);
}

void TFkucun_pandian::Button5Click()
{
    if (blind_) {
        ui::showMessage(QStringLiteral("盲盘进行中，过账前不能导出差异表。"), this);
        return;
    }
    const QString path = QDir(exportDir).filePath(QStringLiteral("盘点差异表_%1.xlsx").arg(current()));
    const bool ok = ui::guarded([&] {
        QList<QList<QVariant>> rows;
        for (const VarianceLine& l : shown_) rows.append(cellsOf(l));
        xlsx::writeSheet(path, VarianceHeadings, rows, QStringLiteral("盘点差异"));
    }, this);
    if (ok) ui::openWithDesktop(path);
}

void TFkucun_pandian::Button6Click()
{
    if (blind_) {
        ui::showMessage(QStringLiteral("盲盘进行中，过账前不能打印差异表。"), this);
        return;
    }
    ui::guarded([&] {
        const Stocktake st = readStocktake(DM->ADOConnection1(), current());
        report::Data data;
        data.lines.columns = VarianceHeadings;
        Money quantity, value;
        for (const VarianceLine& l : shown_) {
            QVector<QVariant> row;
            for (const QVariant& v : cellsOf(l)) row << cellText(v);
            data.lines.rows.append(row);
            quantity += l.difference;
            value += l.differenceValue;
        }
        const QMap<QString, QString> vars{{QStringLiteral("单据编号"), st.number},
                                          {QStringLiteral("库房"), st.scope.warehouse},
                                          {QStringLiteral("开始时间"), st.started},
                                          {QStringLiteral("状态"), st.state},
                                          {QStringLiteral("差异合计"), quantity.toString()},
                                          {QStringLiteral("金额合计"), value.toString()}};
        data.variable = [vars](const QString& n) { return vars.value(n); };
        const report::Prepared p = report::prepare(report::Template::parse(QString::fromUtf8(PrintTemplate)), data);
        report::print(p, {report::PrinterTarget::System, QString(), 384, QStringLiteral("盘点差异表")});
    }, this);
}

void TFkucun_pandian::Button7Click()
{
    if (current().isEmpty()) return;
    if (!ui::confirm(QStringLiteral("过账后盘点单 %1 不能再修改。\n调整数 = 实盘数量 − 开始盘点时的账面数量，加到当前库存上。\n确定过账吗？")
                         .arg(current()),
                     QStringLiteral("库存盘点"), this))
        return;
    ui::guarded([&] {
        postStocktake(DM->ADOConnection1(), current(), AppContext.OperatorName, QDateTime::currentDateTime());
        showStocktake();
        ui::showMessage(QStringLiteral("盘点单已过账。"), this);
    }, this);
}

}  // namespace sd::stock
