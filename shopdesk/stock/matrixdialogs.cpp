#include "matrixdialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <Udm.h>
#include <grid.h>
#include <ui.h>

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
    connect(Button1, &QPushButton::clicked, this, &MatrixEntryDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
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
        addLine(DM->ADOtemp(), d_, article, readCells(cells));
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
        DBGridEh1->model()->setVisibleColumns({QStringLiteral("商品编码"), QStringLiteral("数量"),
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
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &MatrixListDialog::DBGridEh1DblClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &MatrixListDialog::Button2Click);
}

void MatrixListDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::guarded([&] {
        if (d_ == Direction::Incoming)
            DBGridEh1->setTable(selectAll(DM->ADOConnection1(), QStringLiteral("select * from 商品列表")));
        else
            DBGridEh1->setTable(selectAll(DM->ADOConnection1(),
                                          QStringLiteral("select * from 库存总表 where 库房名称=:库房名称"),
                                          {{QStringLiteral("库房名称"), warehouse}}));
        DBGridEh2->reload(DM->ADOtemp());
    }, this);
}

void MatrixListDialog::DBGridEh1DblClick()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0) return;
    const bool in = d_ == Direction::Incoming;
    const qint64 id = DBGridEh1->model()->fieldValue(row, in ? QStringLiteral("id") : QStringLiteral("商品编码")).toLongLong();
    if (!ui::guarded([&] { entry_->article = articleById(DM->ADOConnection1(), id); }, this)) return;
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
