#include "Ukucun_liushui.h"

#include "stocktake.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QHeaderView>
#include <QVBoxLayout>
#include <Udm.h>
#include <ui.h>

namespace sd::stock {

namespace {
const QString All = QStringLiteral("全部");
}

TFkucun_liushui::TFkucun_liushui(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFkucun_liushui"));
    setWindowTitle(QStringLiteral("库存流水"));
    resize(900, 560);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Button1 = new QPushButton(QStringLiteral("查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    StringGrid1 = new QTableWidget(0, 9, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("日期时间"), QStringLiteral("单据编号"), QStringLiteral("单据类型"),
                                            QStringLiteral("操作员"), QStringLiteral("库房"), QStringLiteral("尺码"),
                                            QStringLiteral("颜色"), QStringLiteral("数量"), QStringLiteral("结存")});
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("货号"), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("尺码/颜色"), this));
    row->addWidget(ComboBox1);
    row->addWidget(new QLabel(QStringLiteral("库房"), this));
    row->addWidget(ComboBox2);
    row->addWidget(Button1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addWidget(StringGrid1, 1);
    lay->addWidget(Label1);
    connect(Button1, &QPushButton::clicked, this, &TFkucun_liushui::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFkucun_liushui::Button1Click);
    connect(ComboBox1, &QComboBox::activated, this, [this] { ui::guarded([&] { showRows(); }, this); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ui::guarded([&] { showRows(); }, this); });
}

void TFkucun_liushui::showArticle(qint64 articleId, const QString& size, const QString& colour)
{
    ui::guarded([&] {
        article_ = articleId;
        const DataTable a = selectAll(DM->ADOConnection1(), QStringLiteral("select 货号 from 商品列表 where id=:id"),
                                      {{QStringLiteral("id"), articleId}});
        Edit1->setText(a.size() ? a.value(0, QStringLiteral("货号")).toString() : QString());
        fillChoices();
        if (!size.isNull() && !colour.isNull()) {
            const int i = ComboBox1->findData(QStringList{size, colour});
            ComboBox1->setCurrentIndex(std::max(i, 0));
        }
        showRows();
    }, this);
}

void TFkucun_liushui::Button1Click()
{
    ui::guarded([&] {
        const DataTable a = selectAll(DM->ADOConnection1(), QStringLiteral("select id from 商品列表 where 货号=:h"),
                                      {{QStringLiteral("h"), Edit1->text().trimmed()}});
        if (a.size() == 0) {
            ui::showMessage(QStringLiteral("没有货号为“%1”的商品。").arg(Edit1->text().trimmed()), this);
            return;
        }
        showArticle(a.value(0, QStringLiteral("id")).toLongLong());
    }, this);
}

void TFkucun_liushui::fillChoices()
{
    Db& main = DM->ADOConnection1();
    ComboBox1->clear();
    ComboBox1->addItem(All);
    const DataTable units = selectAll(main, QStringLiteral("select distinct 尺码,颜色 from 库存流水 where 商品编码=:id order by 尺码,颜色"),
                                      {{QStringLiteral("id"), article_}});
    for (int r = 0; r < units.size(); ++r) {
        const QString s = units.value(r, QStringLiteral("尺码")).toString(), c = units.value(r, QStringLiteral("颜色")).toString();
        ComboBox1->addItem(s + u'/' + c, QStringList{s, c});
    }
    ComboBox2->clear();
    ComboBox2->addItem(All);
    const DataTable wh = selectAll(main, QStringLiteral("select 库房名称 from 库房名称 order by 库房名称"));
    for (int r = 0; r < wh.size(); ++r) ComboBox2->addItem(wh.value(r, QStringLiteral("库房名称")).toString());
}

void TFkucun_liushui::showRows()
{
    const QStringList unit = ComboBox1->currentData().toStringList();
    const QString warehouse = ComboBox2->currentIndex() > 0 ? ComboBox2->currentText() : QString();
    const QVector<LedgerRow> rows = ledger(DM->ADOConnection1(), article_, unit.size() == 2 ? unit[0] : QString(),
                                           unit.size() == 2 ? unit[1] : QString(), warehouse);
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const LedgerRow& l = rows[r];
        const QStringList cells{l.time, l.number, l.kind, l.operatorName, l.warehouse, l.size, l.colour,
                                l.quantity.toString(), l.balance.toString()};
        for (int c = 0; c < cells.size(); ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!rows.isEmpty()) StringGrid1->scrollToBottom();
    Label1->setText(QStringLiteral("共 %1 笔，结存 %2").arg(rows.size()).arg(rows.isEmpty() ? QStringLiteral("0") : rows.last().balance.toString()));
}

}  // namespace sd::stock
