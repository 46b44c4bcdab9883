#include "matrixdialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <Udm.h>
#include <Umain.h>
#include <articlesearchsql.h>
#include <grid.h>
#include <ui.h>
#include <utility>

namespace sd::stock {

namespace {
MatrixGrid* makeMatrix(QWidget* parent, const char* name)
{
    auto* g = new MatrixGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QGroupBox* group(QWidget* parent, const QString& title, QWidget* content)
{
    auto* g = new QGroupBox(title, parent);
    (new QVBoxLayout(g))->addWidget(content);
    return g;
}

// The scan box with its label "条码", put at the top of the dialog's layout.
QLineEdit* scanRow(QWidget* parent, QBoxLayout* lay)
{
    auto* box = makeEdit(parent, "scanBox");
    box->setAccessibleName(QStringLiteral("条码"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("条码"), parent));
    row->addWidget(box, 1);
    lay->insertLayout(0, row);
    return box;
}

// The unit bar code typed or scanned into a box; a message when no unit has it.
std::optional<unitcodes::UnitCode> scannedUnit(QWidget* parent, const QString& text)
{
    auto code = unitcodes::find(DM->ADOConnection1(), text);
    if (!code) ui::showMessage(QStringLiteral("没有条形码为“%1”的商品").arg(text), parent);
    return code;
}

// After a scan: an empty box for the next one, or the refused code selected
// so that the next scan replaces it.
void scanDone(QLineEdit* box, bool taken)
{
    if (taken) box->clear();
    else box->selectAll();
}
}  // namespace

// ---- matrix dialog ----------------------------------------------------------

MatrixEntryDialog::MatrixEntryDialog(QWidget* parent, Direction d) : QDialog(parent), d_(d)
{
    resize(640, 420);
    StringGrid1 = makeMatrix(this, "StringGrid1");
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    auto* lay = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    if (d == Direction::Incoming) {
        setObjectName(QStringLiteral("TFruku_add"));
        setWindowTitle(QStringLiteral("入库编辑"));
        StringGrid1->setArrowKeys(true);
        lay->addWidget(StringGrid1, 1);
        lay->addLayout(buttons);
    } else {
        setObjectName(QStringLiteral("TFchuku_add"));
        StringGrid3 = makeMatrix(this, "StringGrid3");
        StringGrid3->setEditable(false);
        lay->addWidget(group(this, QStringLiteral("库存信息"), StringGrid3), 1);
        lay->addWidget(group(this, QStringLiteral("退货信息"), StringGrid1), 1);
        auto* ops = new QGroupBox(QStringLiteral("操作"), this);
        ops->setLayout(buttons);
        lay->addWidget(ops);
    }
    // Made last, so that the grid keeps the first place in the tab order.
    scanBox = scanRow(this, lay);
    connect(Button1, &QPushButton::clicked, this, &MatrixEntryDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(scanBox, &QLineEdit::returnPressed, this, &MatrixEntryDialog::scanBoxEnter);
}

void MatrixEntryDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::guarded([&] {
        Db& main = DM->ADOConnection1();
        const QStringList sizes = sizesOf(main, article.sizeRule);
        const QStringList colours = coloursOf(main, article.colourGroup);
        if (d_ == Direction::Incoming) {
            StringGrid1->setHeaders(sizes, colours, QStringLiteral("颜色/尺码"));
            return;
        }
        StringGrid1->setHeaders(sizes, colours);
        StringGrid3->setHeaders(sizes, colours, QStringLiteral("颜色/尺码"));
        Query q(main);
        q.setSql(QStringLiteral("select * from 库存尺码表 where 库房名称=:库房名称 and 商品编码=:商品编码"));
        q.bind(QStringLiteral("库房名称"), warehouse);
        q.bind(QStringLiteral("商品编码"), article.id);
        q.open();
        for (; !q.eof(); q.next()) {
            const int c = int(sizes.indexOf(q.str(QStringLiteral("商品尺码"))));
            const int r = int(colours.indexOf(q.str(QStringLiteral("颜色"))));
            if (c >= 0 && r >= 0) StringGrid3->setCellText(c, r, q.money(QStringLiteral("数量")).toString());
        }
    }, this);
    scanBox->clear();
    if (const auto code = std::exchange(scanned, std::nullopt)) {
        ui::guarded([&] { addScanned(*code); }, this);
        scanBox->setFocus();
    }
}

void MatrixEntryDialog::scanBoxEnter()
{
    const QString text = scanBox->text().trimmed();
    if (text.isEmpty()) return;
    bool taken = false;
    ui::guarded([&] {
        if (const auto code = scannedUnit(this, text)) taken = addScanned(*code);
    }, this);
    scanDone(scanBox, taken);
}

bool MatrixEntryDialog::addScanned(const unitcodes::UnitCode& code)
{
    const unitcodes::Unit& u = code.unit;
    if (u.article != article.id) {
        const Article other = articleById(DM->ADOConnection1(), u.article);
        ui::showMessage(QStringLiteral("条形码“%1”属于商品 %2 %3（%4 %5），不是本商品")
                            .arg(code.code, other.number, other.name, u.size, u.colour),
                        this);
        return false;
    }
    const int c = int(StringGrid1->columnHeaders().indexOf(u.size));
    const int r = int(StringGrid1->rowHeaders().indexOf(u.colour));
    if (c < 0 || r < 0) {
        ui::showMessage(QStringLiteral("本商品的尺码和颜色中没有 %1 %2").arg(u.size, u.colour), this);
        return false;
    }
    StringGrid1->storeEditor();
    const QString now = StringGrid1->cellText(c, r).trimmed();
    const std::optional<Money> n = now.isEmpty() ? std::optional<Money>(Money(0)) : Money::tryParse(now);
    if (!n || !n->isWhole()) {
        ui::showMessage(QStringLiteral("“%1”不是整数").arg(now), this);
        return false;
    }
    StringGrid1->setCellText(c, r, (*n + Money(1)).toString());
    return true;
}

void MatrixEntryDialog::Button1Click()
{
    StringGrid1->storeEditor();
    const bool ok = ui::guarded([&] {
        QVector<Cell> cells;
        const QStringList sizes = StringGrid1->columnHeaders();
        const QStringList colours = StringGrid1->rowHeaders();
        for (int c = 0; c < sizes.size(); ++c)
            for (int r = 0; r < colours.size(); ++r) cells.append({sizes[c], colours[r], StringGrid1->cellText(c, r)});
        // Every cell is checked before anything is written.
        addLine(DM->ADOtemp(), d_, article, readCells(cells, zeroCells));
    }, this);
    if (ok) accept();
}

// ---- list dialog ---------------------------------------------------------------

MatrixListDialog::MatrixListDialog(QWidget* parent, Direction d,
                                   const std::function<MatrixEntryDialog*(QWidget*)>& makeEntry)
    : QDialog(parent), d_(d), entry_(makeEntry(this))
{
    resize(900, 500);
    const bool in = d == Direction::Incoming;
    setObjectName(in ? QStringLiteral("TFruku") : QStringLiteral("TFchuku"));
    if (in) setWindowTitle(QStringLiteral("商品入库"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (in)
        DBGridEh1->model()->setVisibleColumns({QStringLiteral("id"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                               QStringLiteral("货号"), QStringLiteral("预设进价"),
                                               QStringLiteral("零售价格"), QStringLiteral("备注")},
                                              {QStringLiteral("ID"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                               QStringLiteral("货号"), QStringLiteral("预设进价"),
                                               QStringLiteral("零售价格"), QStringLiteral("备注")});
    else
        DBGridEh1->model()->setVisibleColumns({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                               QStringLiteral("库房名称"), QStringLiteral("货号")});
    DBGridEh1->model()->setNumberFields({QStringLiteral("预设进价"), QStringLiteral("零售价格"), QStringLiteral("数量")});
    DBGridEh2 = new LinesGrid(this, "DBGridEh2", d,
                              in ? QStringList{QStringLiteral("商品编码"), QStringLiteral("货号"), QStringLiteral("商品名称"),
                                               QStringLiteral("数量")}
                                 : QStringList{QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("商品编码"),
                                               QStringLiteral("货号")});
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("删除"));
    auto* lay = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;
    grids->addWidget(group(this, in ? QStringLiteral("商品清单") : QStringLiteral("仓库清单"), DBGridEh1), 3);
    grids->addWidget(group(this, in ? QStringLiteral("所选商品") : QStringLiteral("已选商品"), DBGridEh2), 2);
    lay->addLayout(grids, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    lay->addLayout(buttons);
    scanBox = scanRow(this, lay);
    searchBox = makeEdit(this, "searchBox");
    searchBox->setAccessibleName(QStringLiteral("查找"));
    searchBox->setPlaceholderText(QStringLiteral("货号或商品名称"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("查找"), this));
    searchRow->addWidget(searchBox, 1);
    lay->insertLayout(1, searchRow);
    connect(scanBox, &QLineEdit::returnPressed, this, &MatrixListDialog::scanBoxEnter);
    connect(searchBox, &QLineEdit::textChanged, this, &MatrixListDialog::searchBoxChange);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &MatrixListDialog::DBGridEh1DblClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &MatrixListDialog::Button2Click);
}

void MatrixListDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    {
        const QSignalBlocker quiet(searchBox);
        searchBox->clear();
    }
    ui::guarded([&] {
        loadArticles();
        DBGridEh2->reload(DM->ADOtemp());
    }, this);
}

void MatrixListDialog::searchBoxChange()
{
    ui::guarded([&] { loadArticles(); }, this);
}

void MatrixListDialog::loadArticles()
{
    Db& main = DM->ADOConnection1();
    const QString text = searchBox->text().trimmed();
    const QString like = QStringLiteral("%") + text + QStringLiteral("%");
    if (d_ == Direction::Incoming) {
        if (text.isEmpty()) {
            DBGridEh1->setTable(selectAll(main, QStringLiteral("select * from 商品列表")));
            return;
        }
        // 货号 as the till finds it; a name when no 货号 has the text.
        DataTable found = mainwin::searchArticles(main, false, text, 0, SearchLimit);
        if (found.size() == 0)
            found = selectAll(main, QStringLiteral("select * from 商品列表 where 商品名称 %1 :名称 order by id limit %2")
                                        .arg(mainwin::likeAnyCase(main))
                                        .arg(SearchLimit),
                              {{QStringLiteral("名称"), like}});
        DBGridEh1->setTable(found);
        return;
    }
    QString sql = QStringLiteral("select * from 库存总表 where 库房名称=:库房名称");
    QVariantMap params{{QStringLiteral("库房名称"), warehouse}};
    if (!text.isEmpty()) {
        sql += QStringLiteral(" and (货号 %1 :文字 or 商品名称 %1 :文字) order by 商品编码 limit %2")
                   .arg(mainwin::likeAnyCase(main))
                   .arg(SearchLimit);
        params.insert(QStringLiteral("文字"), like);
    }
    DBGridEh1->setTable(selectAll(main, sql, params));
}

void MatrixListDialog::DBGridEh1DblClick() { openEntry(DBGridEh1->currentRow()); }

void MatrixListDialog::scanBoxEnter()
{
    const QString text = scanBox->text().trimmed();
    if (text.isEmpty()) return;
    std::optional<unitcodes::UnitCode> code;
    int row = -1;
    ui::guarded([&] {
        code = scannedUnit(this, text);
        if (!code) return;
        // Only an article the list offers can be picked.
        const QString key = d_ == Direction::Incoming ? QStringLiteral("id") : QStringLiteral("商品编码");
        for (int r = 0; r < DBGridEh1->model()->rowCount() && row < 0; ++r)
            if (DBGridEh1->model()->fieldValue(r, key).toLongLong() == code->unit.article) row = r;
        if (row >= 0) return;
        const Article a = articleById(DM->ADOConnection1(), code->unit.article);
        const QString list = d_ == Direction::Incoming ? QStringLiteral("商品清单") : QStringLiteral("仓库清单");
        ui::showMessage(QStringLiteral("商品 %1 %2 不在%3中").arg(a.number, a.name, list), this);
    }, this);
    scanDone(scanBox, row >= 0);
    if (row < 0) return;
    DBGridEh1->setCurrentRow(row);
    openEntry(row, code);
}

void MatrixListDialog::openEntry(int row, const std::optional<unitcodes::UnitCode>& scanned)
{
    if (row < 0) return;
    const bool in = d_ == Direction::Incoming;
    const qint64 id = DBGridEh1->model()->fieldValue(row, in ? QStringLiteral("id") : QStringLiteral("商品编码")).toLongLong();
    if (!ui::guarded([&] { entry_->article = articleById(DM->ADOConnection1(), id); }, this)) return;
    entry_->scanned = scanned;
    entry_->warehouse = warehouse;
    if (!in) entry_->setWindowTitle(windowTitle());
    ui::execModal(entry_);
    ui::guarded([&] { DBGridEh2->reload(DM->ADOtemp()); }, this);
}

void MatrixListDialog::Button2Click()
{
    const QString code = DBGridEh2->currentTempCode();
    if (code.isEmpty()) return;
    ui::guarded([&] {
        deleteLine(DM->ADOtemp(), d_, code);
        DBGridEh2->reload(DM->ADOtemp());
    }, this);
}

}  // namespace sd::stock
