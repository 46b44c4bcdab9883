#include "Ushangpin_xuanze.h"

#include "offlinetill.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QTableWidget>
#include <QVBoxLayout>
#include <Udm.h>
#include <db.h>
#include <scratchlines.h>
#include <ui.h>

namespace sd::till {

namespace {
QTableWidgetItem* cell(const QString& text, bool fixed)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (fixed) item->setBackground(QColor(0xF0, 0xF0, 0xF0));
    return item;
}
}  // namespace

TFshangpin_xuanze::TFshangpin_xuanze(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshangpin_xuanze"));
    setWindowTitle(QStringLiteral("商品选择"));
    resize(640, 320);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(StringGrid1);
    StringGrid1->setAccessibleName(QStringLiteral("尺码颜色"));
    StringGrid1->setTabKeyNavigation(false);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TFshangpin_xuanze::StringGrid1DblClick);
    // The arrow keys move through the cells; Enter chooses the current one.
    StringGrid1->installEventFilter(this);
}

void TFshangpin_xuanze::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    chosenColour.clear();
    chosenSize.clear();
    StringGrid1->clear();
    ui::guarded([&] {
        QStringList sizes, colours;
        // The stock of the article in the warehouse, by size and colour.
        QMap<QPair<QString, QString>, QString> stock;
        offline::tillRead(this, [&](Db& db) {
            sizes = stock::sizesOf(db, sizeRule);
            colours = stock::coloursOf(db, colourGroup);
            stock.clear();
            Query q(db);
            q.setSql(QStringLiteral("select * from 库存尺码表 where 商品编码=:商品编码 and 库房名称=:库房名称"));
            q.bind(QStringLiteral("商品编码"), articleId);
            q.bind(QStringLiteral("库房名称"), warehouse);
            q.open();
            for (; !q.eof(); q.next())
                stock.insert({q.str(QStringLiteral("商品尺码")), q.str(QStringLiteral("颜色"))},
                             q.money(QStringLiteral("数量")).toString());
        });

        StringGrid1->setColumnCount(int(sizes.size()) + 1);
        StringGrid1->setRowCount(int(colours.size()) + 1);
        StringGrid1->setItem(0, 0, cell(QString(), true));
        for (int c = 0; c < sizes.size(); ++c) StringGrid1->setItem(0, c + 1, cell(sizes[c], true));
        for (int r = 0; r < colours.size(); ++r) {
            StringGrid1->setItem(r + 1, 0, cell(colours[r], true));
            for (int c = 0; c < sizes.size(); ++c)
                StringGrid1->setItem(r + 1, c + 1, cell(stock.value({sizes[c], colours[r]}), false));
        }
        if (!sizes.isEmpty() && !colours.isEmpty()) StringGrid1->setCurrentCell(1, 1);
    }, this);
    StringGrid1->setFocus();
}

bool TFshangpin_xuanze::eventFilter(QObject* o, QEvent* e)
{
    if (o == StringGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StringGrid1DblClick(StringGrid1->currentRow(), StringGrid1->currentColumn());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFshangpin_xuanze::StringGrid1DblClick(int row, int column)
{
    // The header row and column hold the sizes and colours; they are not choices.
    if (row < 1 || column < 1) return;
    chosenColour = StringGrid1->item(row, 0)->text();
    chosenSize = StringGrid1->item(0, column)->text();
    accept();
}

}  // namespace sd::till
