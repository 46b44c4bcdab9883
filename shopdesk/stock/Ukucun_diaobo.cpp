#include "Ukucun_diaobo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <rights.h>
#include <ui.h>

namespace sd::stock {

namespace {

QuerySpec transferQuery()
{
    QuerySpec q;
    q.title = QStringLiteral("调拨查询");
    q.documentSql = QStringLiteral(
        "select d.*,(select sum(m.发出数量) from 调拨明细 m where m.单据编号=d.单据编号) as 发出数量,"
        "(select sum(m.收到数量) from 调拨明细 m where m.单据编号=d.单据编号) as 收到数量,"
        "(select sum(m.发出数量-m.收到数量) from 调拨明细 m where m.单据编号=d.单据编号) as 差异 "
        "from 调拨总表 d where d.填表日期 between :sj1 and :sj2");
    q.documentUntilNextDay = false;
    q.documentFields = names({"单据编号", "填表日期", "调出库房", "调入库房", "状态", "发出数量", "收到数量", "差异", "发出人", "收货人", "备注"});
    q.documentSums = names({"发出数量", "收到数量", "差异"});
    q.documentKey = QStringLiteral("单据编号");
    q.linesSql = QStringLiteral("select m.*,m.发出数量-m.收到数量 as 差异 from 调拨明细 m where m.单据编号=:单据编号");
    q.lineFields = names({"货号", "商品名称", "尺码", "颜色", "发出数量", "收到数量", "差异"});
    q.detailSql = QStringLiteral("select m.*,d.状态,d.调出库房,d.调入库房,m.发出数量-m.收到数量 as 差异 from 调拨明细 m join 调拨总表 d "
                                 "on d.单据编号=m.单据编号 where d.填表日期 between :sj1 and :sj2");
    q.detailFields = names({"单据编号", "调出库房", "调入库房", "状态", "商品名称", "尺码", "颜色", "发出数量", "收到数量", "差异"});
    q.summarySql = QStringLiteral("select m.商品名称,sum(m.发出数量) as 发出数量,sum(m.收到数量) as 收到数量,"
                                  "sum(m.发出数量-m.收到数量) as 差异 from 调拨明细 m join 调拨总表 d on d.单据编号=m.单据编号 "
                                  "where d.填表日期 between :sj1 and :sj2");
    return q;
}

enum { ReceivedColumn = 5 };

}  // namespace

TFkucun_diaobo::TFkucun_diaobo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFkucun_diaobo"));
    setWindowTitle(QStringLiteral("库存调拨"));
    resize(900, 600);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* send = new QWidget(PageControl1);
    ComboBox1 = makeCombo(send, "ComboBox1", false);
    ComboBox2 = makeCombo(send, "ComboBox2", false);
    Button1 = makeButton(send, "Button1", QStringLiteral("添加产品"));
    Button2 = makeButton(send, "Button2", QStringLiteral("删除产品"));
    DBGridEh1 = new LinesGrid(send, "DBGridEh1", Direction::Outgoing,
                              {QStringLiteral("商品名称"), QStringLiteral("货号"), QStringLiteral("数量")});
    Edit1 = makeEdit(send, "Edit1");
    Button3 = makeButton(send, "Button3", QStringLiteral("发出"));
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("调出库房"), ComboBox1);
    head->addRow(QStringLiteral("调入库房"), ComboBox2);
    auto* sendLay = new QVBoxLayout(send);
    sendLay->addLayout(head);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(Button1);
    lineButtons->addWidget(Button2);
    lineButtons->addStretch();
    sendLay->addLayout(lineButtons);
    sendLay->addWidget(DBGridEh1, 1);
    auto* foot = new QFormLayout;
    foot->addRow(QStringLiteral("备注"), Edit1);
    sendLay->addLayout(foot);
    sendLay->addWidget(Button3, 0, Qt::AlignRight);
    PageControl1->addTab(send, QStringLiteral("调拨发货"));

    auto* receive = new QWidget(PageControl1);
    ComboBox3 = makeCombo(receive, "ComboBox3", false);
    StringGrid1 = new QTableWidget(0, 7, receive);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(names({"货号", "商品名称", "尺码", "颜色", "发出数量", "收到数量", "差异"}));
    StringGrid1->verticalHeader()->hide();
    Button4 = makeButton(receive, "Button4", QStringLiteral("确认收货"));
    auto* recvLay = new QVBoxLayout(receive);
    auto* pick = new QFormLayout;
    pick->addRow(QStringLiteral("在途调拨单"), ComboBox3);
    recvLay->addLayout(pick);
    recvLay->addWidget(new QLabel(QStringLiteral("请按实际收到的数量修改“收到数量”，差异保留在调拨单上。"), receive));
    recvLay->addWidget(StringGrid1, 1);
    recvLay->addWidget(Button4, 0, Qt::AlignRight);
    PageControl1->addTab(receive, QStringLiteral("调拨收货"));

    query = new DocumentQueryPage(PageControl1, transferQuery());
    PageControl1->addTab(query, QStringLiteral("调拨查询"));
    (new QVBoxLayout(this))->addWidget(PageControl1);

    picker = new MatrixListDialog(this, Direction::Outgoing,
                                  [](QWidget* p) { return new MatrixEntryDialog(p, Direction::Outgoing); });
    picker->setWindowTitle(QStringLiteral("库存调拨"));
    connect(Button1, &QPushButton::clicked, this, &TFkucun_diaobo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFkucun_diaobo::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFkucun_diaobo::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFkucun_diaobo::Button4Click);
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { showTransfer(); });
}

void TFkucun_diaobo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    PageControl1->setCurrentIndex(0);
    query->reset();
    ui::guarded([&] {
        clearLines(DM->ADOtemp(), Direction::Outgoing);
        DBGridEh1->reload(DM->ADOtemp());
        Db& main = DM->ADOConnection1();
        fillWarehouses(ComboBox1, main);
        fillCombo(ComboBox2, selectAll(main, QStringLiteral("select 库房名称 from 库房名称 order by 库房名称")),
                  QStringLiteral("库房名称"));
        fillInTransit();
    }, this);
}

void TFkucun_diaobo::fillInTransit()
{
    // Transfers to this branch's warehouses; with 跨店收货 every transfer in transit.
    const bool anyBranch = rights::allows(AppContext.Rights[3], 5);
    const DataTable t = selectAll(DM->ADOConnection1(),
                                  QStringLiteral("select d.单据编号 from 调拨总表 d left join 库房名称 k on k.库房名称=d.调入库房 "
                                                 "where d.状态='在途' and (k.所属分店=:branch or :any=1) order by d.单据编号"),
                                  {{QStringLiteral("branch"), AppContext.OperatorBranch}, {QStringLiteral("any"), anyBranch ? 1 : 0}});
    fillCombo(ComboBox3, t, QStringLiteral("单据编号"));
    if (ComboBox3->count() > 0) ComboBox3->setCurrentIndex(0);
    showTransfer();
}

void TFkucun_diaobo::showTransfer()
{
    StringGrid1->setRowCount(0);
    const QString number = ComboBox3->currentText();
    if (number.isEmpty()) return;
    ui::guarded([&] {
        const QVector<TransferLine> lines = transferLines(DM->ADOConnection1(), number);
        StringGrid1->setRowCount(int(lines.size()));
        for (int r = 0; r < lines.size(); ++r) {
            const TransferLine& l = lines[r];
            const QStringList cells{l.articleNumber, l.name, l.size, l.colour, l.sent.toString(), l.sent.toString(), QString()};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                if (c != ReceivedColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                StringGrid1->setItem(r, c, item);
            }
        }
    }, this);
}

void TFkucun_diaobo::Button1Click()
{
    picker->warehouse = ComboBox1->currentText();
    ui::execModal(picker);
    ui::guarded([&] { DBGridEh1->reload(DM->ADOtemp()); }, this);
}

void TFkucun_diaobo::Button2Click()
{
    ui::guarded([&] {
        const QString code = DBGridEh1->currentTempCode();
        if (!code.isEmpty()) deleteLine(DM->ADOtemp(), Direction::Outgoing, code);
        DBGridEh1->reload(DM->ADOtemp());
    }, this);
}

void TFkucun_diaobo::Button3Click()
{
    ui::guarded([&] {
        QVector<TransferLine> lines;
        for (const Line& l : readLines(DM->ADOtemp(), Direction::Outgoing))
            for (const SizeQuantity& s : l.sizes) lines.append({l.articleId, l.name, l.number, s.size, s.colour, s.quantity, {}});
        Db& main = DM->ADOConnection1();
        if (belowZeroSetting() == BelowZero::Warn) {
            PostingBatch check(Kind::TransferOut);
            for (const TransferLine& l : lines) check.addSize(l.articleId, l.size, l.colour, ComboBox1->currentText(), l.sent);
            const QStringList below = check.belowZero(main);
            if (!below.isEmpty()
                && !ui::confirm(QStringLiteral("以下商品调出后库存将小于零：\n") + below.join(u'\n') + QStringLiteral("\n仍然发出吗？"),
                                QStringLiteral("库存调拨"), this))
                return;
        }
        const QString number = sendTransfer(main, ComboBox1->currentText(), ComboBox2->currentText(), lines,
                                            AppContext.OperatorName, Edit1->text(), QDateTime::currentDateTime());
        clearLines(DM->ADOtemp(), Direction::Outgoing);
        DBGridEh1->reload(DM->ADOtemp());
        Edit1->clear();
        fillInTransit();
        ui::showMessage(QStringLiteral("调拨单 %1 已发出，货品在途。").arg(number), this);
    }, this);
}

void TFkucun_diaobo::Button4Click()
{
    const QString number = ComboBox3->currentText();
    if (number.isEmpty()) {
        ui::showMessage(QStringLiteral("没有在途的调拨单。"), this);
        return;
    }
    QVector<Money> received;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString text = StringGrid1->item(r, ReceivedColumn)->text().trimmed();
        const std::optional<Money> q = text.isEmpty() ? Money() : Money::tryParse(text);
        if (!q) {
            ui::showMessage(QStringLiteral("第 %1 行的收到数量“%2”不是数字。").arg(r + 1).arg(text), this);
            return;
        }
        received << *q;
    }
    ui::guarded([&] {
        receiveTransfer(DM->ADOConnection1(), number, received, AppContext.OperatorBranch,
                        rights::allows(AppContext.Rights[3], 5), AppContext.OperatorName, QDateTime::currentDateTime());
        fillInTransit();
        ui::showMessage(QStringLiteral("调拨单 %1 已收货。").arg(number), this);
    }, this);
}

}  // namespace sd::stock
