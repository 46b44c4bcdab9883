// The stock document forms as a stock clerk uses them: the size x colour
// matrices, the purchase receipt, the purchase return, the wholesale sale and
// their query pages, with the payable and receivable examples, failures that
// must leave no trace and the checks that refuse a save.
#include "stockdocsfixture.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <Uduizhang.h>
#include <Uxiaoshou_tuihuo.h>
#include <dates.h>
#include <deliverynote.h>
#include <install.h>
#include <paths.h>
#include <reportpreview.h>
#include <xlsxreader.h>
#include <unitcodes.h>
#include <winregistry.h>

using namespace sd;
using namespace sd::test;

class TestStockDocs : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void matrixEntry_data();
    void matrixEntry();
    void arrowKeysStayOnTheDataCells();
    void scanningIntoTheReceiptMatrix();
    void scanInTheReturnListPicksOnlyListedArticles();
    void outgoingMatrixShowsOnlyThisArticlesStock();
    void tempCodesDifferWithinOneMillisecond();
    void receiptPayable_data();
    void receiptPayable();
    void receiptRefusals_data();
    void receiptRefusals();
    void twoLinesOfOneArticleAndDeletingOne();
    void receiptIntoTypedWarehouse();
    void headerRefusals_data();
    void headerRefusals();
    void partiesOfOneNameKeepTheirOwnBalance_data();
    void partiesOfOneNameKeepTheirOwnBalance();
    void failedBalanceUpdateLeavesNoTrace_data();
    void failedBalanceUpdateLeavesNoTrace();
    void purchaseReturn();
    void returnWithoutLinesSavesTheHeader();
    void wholesaleSale();
    void wholesaleDeleteAndPriceRefusal();
    void retailAndWholesaleNumbersAreIndependent();
    void customerReturn();
    void customerReturnFailingOnTheSecondLine();
    void queryPages();
    void partiesStatementsAndDeliveryNotes();
    void documentLinesAtTheirPrice_data();
    void documentLinesAtTheirPrice();
    void articleSearchInTheLists();
    void windowsAreRegistered();
};

// Cells typed into the incoming matrix of T恤 and what 确定 writes.
void TestStockDocs::matrixEntry_data()
{
    QTest::addColumn<QStringList>("cells");     // size/colour/text
    QTest::addColumn<QString>("sizeRows");      // the size rows written, "size colour qty" by ";"
    QTest::addColumn<QString>("lineQuantity");  // "" when the dialog refuses and writes nothing

    QTest::newRow("two cells") << QStringList{"M/红/2", "L/黑/3"} << "L 黑 3;M 红 2" << "5";
    QTest::newRow("empty and zero write nothing") << QStringList{"S/红/0", "M/红/", "L/黑/4"} << "L 黑 4" << "4";
    QTest::newRow("zero written otherwise writes nothing") << QStringList{"S/红/00", "M/黑/-0", "L/黑/4"} << "L 黑 4" << "4";
    QTest::newRow("no quantity") << QStringList{} << "" << "0";
    QTest::newRow("a return typed as negative") << QStringList{"S/黑/-1"} << "S 黑 -1" << "-1";
    QTest::newRow("not a number refuses all") << QStringList{"S/红/2", "M/红/x"} << "" << "";
    QTest::newRow("a fraction refuses all") << QStringList{"S/红/2", "M/黑/1.5"} << "" << "";
    QTest::newRow("too large refuses all") << QStringList{"S/红/99999999999999999999"} << "" << "";
}

void TestStockDocs::matrixEntry()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, sizeRows);
    QFETCH(QString, lineQuantity);
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    QStringList headerRow, headerColumn;
    clerk.addLineWith(form.get(), 1, [&](stock::MatrixEntryDialog* m) {
        QCOMPARE(m->windowTitle(), QString("入库编辑"));
        for (int c = 0; c < m->StringGrid1->columnCount(); ++c) headerRow << m->StringGrid1->item(0, c)->text();
        for (int r = 1; r < m->StringGrid1->rowCount(); ++r) headerColumn << m->StringGrid1->item(r, 0)->text();
        for (const QString& c : cells) {
            const QStringList w = c.split('/');
            StockClerk::clickCell(m->StringGrid1, w[0], w[1]);
            QTest::keyClicks(m->StringGrid1->Edit1, w[2]);
        }
        QTest::mouseClick(m->Button1, Qt::LeftButton);
    });
    QCOMPARE(headerRow, (QStringList{"颜色/尺码", "S", "M", "L"}));
    QCOMPARE(headerColumn, (QStringList{"红", "黑"}));
    QStringList rows;
    const DataTable t = selectAll(clerk.shop.temp(), "select * from 入库尺码临时表");
    for (int r = 0; r < t.size(); ++r)
        rows << QString("%1 %2 %3").arg(t.value(r, "尺码").toString(), t.value(r, "颜色").toString(),
                                        Money::fromVariant(t.value(r, "数量")).toString());
    rows.sort();
    QCOMPARE(rows.join(';'), sizeRows);
    const DataTable lines = selectAll(clerk.shop.temp(), "select * from 入库临时表");
    if (lineQuantity.isEmpty()) {
        QCOMPARE(lines.size(), 0);
        QCOMPARE(clerk.script.messages.size(), 1);  // the refusal names the text
        QCOMPARE(form->DBGridEh1->rowCount(), 0);
        return;
    }
    QCOMPARE(lines.size(), 1);
    QCOMPARE(Money::fromVariant(lines.value(0, "数量")).toString(), lineQuantity);
    QCOMPARE(lines.value(0, "货号").toString(), QString("A1001"));
    QCOMPARE(form->DBGridEh1->rowCount(), 1);
    if (!t.size()) return;
    QCOMPARE(t.value(0, "临时码"), lines.value(0, "临时码"));
}

void TestStockDocs::arrowKeysStayOnTheDataCells()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    clerk.addLineWith(form.get(), 1, [](stock::MatrixEntryDialog* m) {
        QLineEdit* e = m->StringGrid1->Edit1;
        StockClerk::clickCell(m->StringGrid1, "S", "红");
        QTest::keyClicks(e, "1");
        QTest::keyClick(e, Qt::Key_Left);  // the first size: stays
        QTest::keyClick(e, Qt::Key_Up);    // the first colour: stays
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "2");
        QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClicks(e, "3");
        QTest::keyClick(e, Qt::Key_Down);
        QTest::keyClicks(e, "4");
        QTest::keyClick(e, Qt::Key_Down);  // the last colour: stays
        QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClick(e, Qt::Key_Right);  // past the last size: stays
        QTest::keyClicks(e, "5");
        QTest::mouseClick(m->Button1, Qt::LeftButton);
    });
    QStringList rows;
    const DataTable t = selectAll(clerk.shop.temp(), "select * from 入库尺码临时表");
    for (int r = 0; r < t.size(); ++r)
        rows << t.value(r, "尺码").toString() + t.value(r, "颜色").toString() +
                    Money::fromVariant(t.value(r, "数量")).toString();
    rows.sort();
    QCOMPARE(rows, (QStringList{"L黑5", "M红3", "M黑4", "S红2"}));
    QCOMPARE(clerk.scratch("select 数量 from 入库临时表").toString(), QString("14"));
}

// Unit bar codes scanned into a receipt: in the matrix each scan adds one
// piece to its cell, a code of another article or an unknown one changes
// nothing; in the article list a scan picks the article and counts the piece.
void TestStockDocs::scanningIntoTheReceiptMatrix()
{
    StockClerk clerk;
    unitcodes::assign(clerk.shop.main(), {2, "M", "红"}, "6901234567892");
    unitcodes::assign(clerk.shop.main(), {2, "L", "黑"}, "PANTS-L-BLACK");
    unitcodes::assign(clerk.shop.main(), {1, "S", "红"}, "TEE-S-RED");
    const auto scan = [](QLineEdit* box, const QString& code) {
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    };
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    QStringList cells;
    clerk.addLineWith(form.get(), 2, [&](stock::MatrixEntryDialog* m) {
        StockClerk::clickCell(m->StringGrid1, "L", "黑");
        QTest::keyClicks(m->StringGrid1->Edit1, "3");  // typed, then scanned on top
        QTest::mouseClick(m->scanBox, Qt::LeftButton);
        scan(m->scanBox, "6901234567892");
        scan(m->scanBox, " 6901234567892 ");
        scan(m->scanBox, "PANTS-L-BLACK");
        QCOMPARE(m->scanBox->text(), QString());
        scan(m->scanBox, "TEE-S-RED");
        scan(m->scanBox, "NO-SUCH-CODE");
        QCOMPARE(m->scanBox->selectedText(), QString("NO-SUCH-CODE"));
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r) cells << m->StringGrid1->cellText(c, r);
        QTest::mouseClick(m->Button1, Qt::LeftButton);
    });
    QCOMPARE(cells, (QStringList{"", "", "2", "", "", "4"}));  // S, M, L x 红, 黑
    QCOMPARE(clerk.script.texts(), (QStringList{"条形码“TEE-S-RED”属于商品 A1001 T恤（S 红），不是本商品",
                                                "没有条形码为“NO-SUCH-CODE”的商品"}));
    clerk.script.clear();

    clerk.script.onDialog([&](QDialog* d) {
        auto* list = static_cast<stock::MatrixListDialog*>(d);
        clerk.script.onDialog([&](QDialog* e) {
            auto* m = static_cast<stock::MatrixEntryDialog*>(e);
            QCOMPARE(m->article.id, qint64(1));
            QCOMPARE(m->StringGrid1->cellText(0, 0), QString("1"));
            scan(m->scanBox, "TEE-S-RED");
            QTest::mouseClick(m->Button1, Qt::LeftButton);
        });
        scan(list->scanBox, "TEE-S-RED");
        QCOMPARE(list->scanBox->text(), QString());
        QCOMPARE(list->DBGridEh2->rowCount(), 2);
        QTest::mouseClick(list->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY2(clerk.script.unexpectedDialogs.isEmpty(), qPrintable(clerk.script.unexpectedDialogs.join(',')));

    StockClerk::choose(form->ComboBox2, "供货商甲");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"入库完毕"});
    QCOMPARE(clerk.size(2, "M", "红", "A"), QString("2"));
    QCOMPARE(clerk.size(2, "L", "黑", "A"), QString("4"));
    QCOMPARE(clerk.size(1, "S", "红", "A"), QString("2"));
    QCOMPARE(clerk.total(2), QString("6"));
}

// A purchase return offers the warehouse's articles only: a scanned unit of
// another article is refused, one of a listed article opens its matrix.
void TestStockDocs::scanInTheReturnListPicksOnlyListedArticles()
{
    StockClerk clerk;
    execSql(clerk.shop.main(), "insert into 商品列表 (id,货号,商品名称,尺码规则,颜色组,零售价格,数量) values "
                               "(3,'C3001','外套','R','G',80,0)");
    unitcodes::assign(clerk.shop.main(), {3, "S", "红"}, "COAT-S-RED");
    unitcodes::assign(clerk.shop.main(), {1, "M", "红"}, "TEE-M-RED");
    auto form = clerk.open<stock::TFcaigou_tuihuo>();
    QString cell;
    clerk.script.onDialog([&](QDialog* d) {
        auto* list = static_cast<stock::MatrixListDialog*>(d);
        QTest::keyClicks(list->scanBox, "COAT-S-RED");
        QTest::keyClick(list->scanBox, Qt::Key_Return);
        QCOMPARE(clerk.script.texts(), QStringList{"商品 C3001 外套 不在仓库清单中"});
        clerk.script.onDialog([&](QDialog* e) {
            cell = static_cast<stock::MatrixEntryDialog*>(e)->StringGrid1->cellText(1, 0);  // M x 红
            QTest::mouseClick(static_cast<stock::MatrixEntryDialog*>(e)->Button1, Qt::LeftButton);
        });
        QTest::keyClicks(list->scanBox, "TEE-M-RED");
        QTest::keyClick(list->scanBox, Qt::Key_Return);
        QTest::mouseClick(list->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(clerk.script.unexpectedDialogs.isEmpty());
    QCOMPARE(cell, QString("1"));
    QCOMPARE(clerk.scratch("select sum(数量) from 出库尺码临时表 where 商品编码=1 and 尺码='M' and 颜色='红'"), Money(1));
}

void TestStockDocs::outgoingMatrixShowsOnlyThisArticlesStock()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFshangpin_pifa>();
    QMap<QString, QString> first, second;
    QString corner, entryCorner, caption;
    const auto read = [](stock::MatrixEntryDialog* m, QMap<QString, QString>& into) {
        MatrixGrid* g = m->StringGrid3;
        for (int c = 0; c < g->columnHeaders().size(); ++c)
            for (int r = 0; r < g->rowHeaders().size(); ++r)
                if (!g->cellText(c, r).isEmpty()) into[g->columnHeaders()[c] + g->rowHeaders()[r]] = g->cellText(c, r);
    };
    clerk.addLineWith(form.get(), 1, [&](stock::MatrixEntryDialog* m) {
        read(m, first);
        corner = m->StringGrid3->item(0, 0)->text();
        entryCorner = m->StringGrid1->item(0, 0)->text();
        caption = m->windowTitle();
        QTest::mouseClick(m->Button2, Qt::LeftButton);
    });
    clerk.addLineWith(form.get(), 2, [&](stock::MatrixEntryDialog* m) {
        read(m, second);
        QTest::mouseClick(m->Button2, Qt::LeftButton);
    });
    // Warehouse A: T恤 M/红 5 and L/黑 3 (its 绿 row has no header); 长裤 has stock only in B.
    QCOMPARE(first, (QMap<QString, QString>{{"M红", "5"}, {"L黑", "3"}}));
    QCOMPARE(second, (QMap<QString, QString>{}));
    QCOMPARE(corner, QString("颜色/尺码"));
    QCOMPARE(entryCorner, QString());
    QCOMPARE(caption, QString("商品批发"));
    QCOMPARE(clerk.scratch("select count(*) from 出库临时表").truncated(), 0);  // 取消 writes nothing
}

void TestStockDocs::tempCodesDifferWithinOneMillisecond()
{
    StockClerk clerk;
    const stock::Article a = stock::articleById(clerk.shop.main(), 1);
    QSet<QString> codes;
    for (int i = 0; i < 50; ++i)
        codes << stock::addLine(clerk.shop.temp(), stock::Direction::Incoming, a, {{"S", "红", Money(1)}});
    QCOMPARE(codes.size(), 50);
    QCOMPARE(clerk.scratch("select count(distinct 临时码) from 入库尺码临时表").truncated(), 50);
}

void TestStockDocs::receiptPayable_data()
{
    QTest::addColumn<QString>("payable");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("balance");  // 供货商甲 owed 1000 before
    QTest::addColumn<QString>("stored");   // 应付货款/实付货款 of the header
    QTest::newRow("part paid") << "1000" << "600" << "1400" << "1000/600";
    QTest::newRow("overpaid") << "1000" << "1200" << "800" << "1000/1200";
    QTest::newRow("both empty") << "" << "" << "1000" << "0/0";
    QTest::newRow("cents") << "99.95" << "0.05" << "1099.9" << "99.95/0.05";
}

void TestStockDocs::receiptPayable()
{
    QFETCH(QString, payable);
    QFETCH(QString, paid);
    QFETCH(QString, balance);
    QFETCH(QString, stored);
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    QCOMPARE(form->ComboBox1->currentText(), QString("A"));
    QCOMPARE(form->ComboBox2->currentIndex(), -1);
    clerk.addLine(form.get(), 2, {{"M", "红", "2"}, {"L", "黑", "3"}});
    StockClerk::choose(form->ComboBox2, "供货商甲");
    StockClerk::type(form->Edit2, payable);
    StockClerk::type(form->Edit3, paid);
    StockClerk::type(form->Edit4, "首批");
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    QCOMPARE(clerk.script.texts(), QStringList{"入库完毕"});
    QVERIFY(!form->isVisible());
    const QString number = "JH" + today() + "01";
    QCOMPARE(clerk.number("select 我方应付金额 from 供货商 where 供货商名称='供货商甲'").toString(), balance);
    QCOMPARE(clerk.number("select 应付货款 from 出库入库总表").toString() + "/" +
                 clerk.number("select 实付货款 from 出库入库总表").toString(),
             stored);
    QCOMPARE(clerk.text("select 单据编号 from 出库入库总表 where 单据类型='采购入库' and 备注='首批'"), number);
    QCOMPARE(clerk.text("select 单据编号 from 出库入库明细表 where 商品编码=2 and 数量=5 and 进价=0 and 金额=0"), number);
    QCOMPARE(clerk.total(2), QString("5"));
    QCOMPARE(clerk.warehouse(2, "A"), QString("5"));
    QCOMPARE(clerk.size(2, "M", "红", "A"), QString("2"));
    QCOMPARE(clerk.size(2, "L", "黑", "A"), QString("3"));
    SD_VERIFY_AGREES(clerk.disagreements());
}

void TestStockDocs::receiptRefusals_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<QString>("payable");
    QTest::addColumn<QString>("message");
    QTest::newRow("no supplier") << "" << true << "1" << "请选择供货商名称";
    QTest::newRow("supplier gone") << "gone" << true << "1" << "供货商不正确";
    QTest::newRow("no line") << "供货商甲" << false << "1" << "请选择批发的商品";
    QTest::newRow("amount not a number") << "供货商甲" << true << "12a" << "应付货款：“12a”不是有效的数字";
    QTest::newRow("amount too large") << "供货商甲" << true << "99999999999999999999" << "";
    QTest::newRow("amount past the money range") << "供货商甲" << true << "1000000000000000" << "";
}

void TestStockDocs::receiptRefusals()
{
    QFETCH(QString, supplier);
    QFETCH(bool, withLine);
    QFETCH(QString, payable);
    QFETCH(QString, message);
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    if (withLine) clerk.addLine(form.get(), 1, {{"S", "红", "1"}});
    if (supplier == "gone") {
        StockClerk::choose(form->ComboBox2, "供货商乙");
        execSql(clerk.shop.main(), "delete from 供货商 where 供货商名称='供货商乙'");
    } else if (!supplier.isEmpty()) {
        StockClerk::choose(form->ComboBox2, supplier);
    }
    StockClerk::type(form->Edit2, payable);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.messages.size(), 1);
    if (!message.isEmpty()) QCOMPARE(clerk.script.lastText(), message);
    QVERIFY(form->isVisible());
    QCOMPARE(clerk.count("select count(*) from 出库入库总表"), 0);
    QCOMPARE(clerk.total(1), QString("10"));
    QCOMPARE(clerk.number("select 我方应付金额 from 供货商 where 供货商名称='供货商甲'").toString(), QString("1000"));
}

void TestStockDocs::twoLinesOfOneArticleAndDeletingOne()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    clerk.addLine(form.get(), 1, {{"S", "红", "1"}});
    clerk.addLine(form.get(), 1, {{"S", "红", "2"}, {"M", "黑", "4"}});
    clerk.addLine(form.get(), 1, {{"L", "红", "8"}});
    QCOMPARE(form->DBGridEh1->rowCount(), 3);
    // Delete the third line: exactly its size row goes.
    form->DBGridEh1->setCurrentCell(2, 0);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(form->DBGridEh1->rowCount(), 2);
    QCOMPARE(clerk.scratch("select count(*) from 入库尺码临时表").truncated(), 3);
    QCOMPARE(clerk.scratch("select count(*) from 入库尺码临时表 where 尺码='L'").truncated(), 0);
    StockClerk::choose(form->ComboBox2, "供货商甲");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"入库完毕"});
    QCOMPARE(clerk.count("select count(*) from 出库入库明细表"), 2);
    QCOMPARE(clerk.number("select sum(数量) from 出库入库明细表").toString(), QString("7"));
    QCOMPARE(clerk.total(1), QString("17"));
    QCOMPARE(clerk.warehouse(1, "A"), QString("15"));
    QCOMPARE(clerk.size(1, "S", "红", "A"), QString("3"));
    QCOMPARE(clerk.size(1, "M", "黑", "A"), QString("4"));
    QCOMPARE(clerk.size(1, "L", "红", "A"), QString("none"));
}

void TestStockDocs::receiptIntoTypedWarehouse()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    StockClerk::choose(form->ComboBox1, "临时仓");
    clerk.addLine(form.get(), 2, {{"S", "黑", "6"}});
    StockClerk::choose(form->ComboBox2, "供货商甲");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"入库完毕"});
    QCOMPARE(clerk.text("select 库房名称 from 出库入库总表"), QString("临时仓"));
    QCOMPARE(clerk.warehouse(2, "临时仓"), QString("6"));
    QCOMPARE(clerk.text("select 货号 from 库存总表 where 库房名称='临时仓'"), QString("B2001"));
    QCOMPARE(clerk.size(2, "S", "黑", "临时仓"), QString("6"));
    QCOMPARE(clerk.size(2, "S", "黑", "B"), QString("9"));
}

// A header that cannot be written is refused before anything is, naming the
// field; the lines stay for another try.
void TestStockDocs::headerRefusals_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("message");
    const QString long256(256, u'长'), long255(255, u'长');
    QTest::newRow("no warehouse") << "" << "" << "" << "请选择库房名称";
    QTest::newRow("blank warehouse") << "  " << "" << "" << "请选择库房名称";
    QTest::newRow("warehouse too long") << long256 << "" << "" << "“库房名称”最多只能输入255个字符，现在是256个字符";
    QTest::newRow("employee too long") << "A" << long256 << "" << "“经手员工”最多只能输入255个字符，现在是256个字符";
    QTest::newRow("employee at the limit") << "A" << long255 << "" << "入库完毕";
    QTest::newRow("long remark") << "A" << "" << QString(2000, u'注') << "入库完毕";
}

void TestStockDocs::headerRefusals()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, employee);
    QFETCH(QString, remark);
    QFETCH(QString, message);
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_jinhuo>();
    clerk.addLine(form.get(), 1, {{"S", "红", "1"}});
    StockClerk::choose(form->ComboBox1, warehouse);
    StockClerk::choose(form->ComboBox2, "供货商甲");
    form->ComboBox3->setEditText(employee);
    form->Edit4->setText(remark);
    StockClerk::type(form->Edit2, "10");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{message});
    const bool saved = message == "入库完毕";
    QCOMPARE(clerk.count("select count(*) from 出库入库总表"), saved ? 1 : 0);
    QCOMPARE(clerk.total(1), QString(saved ? "11" : "10"));
    QCOMPARE(clerk.number("select 我方应付金额 from 供货商 where 供货商名称='供货商甲'").toString(),
             QString(saved ? "1010" : "1000"));
    if (saved) {
        QCOMPARE(clerk.text("select 经手员工 from 出库入库总表"), employee);
        QCOMPARE(clerk.text("select 备注 from 出库入库总表"), remark);
    } else {
        QVERIFY(form->isVisible());
        QCOMPARE(form->DBGridEh1->rowCount(), 1);
    }
}

// An installation from before names were kept apart holds two suppliers (and
// two trade customers) of one name: the document moves the balance of the
// one chosen, never both.
void TestStockDocs::partiesOfOneNameKeepTheirOwnBalance_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("choice");  // of the two, in list order
    QTest::addColumn<int>("sign");  // of the debt in the balance
    QTest::newRow("receipt, first") << "JH" << 0 << 1;
    QTest::newRow("receipt, second") << "JH" << 1 << 1;
    QTest::newRow("return, second") << "TH" << 1 << -1;
    QTest::newRow("wholesale, second") << "PF" << 1 << 1;
}

void TestStockDocs::partiesOfOneNameKeepTheirOwnBalance()
{
    QFETCH(QString, form);
    QFETCH(int, choice);
    QFETCH(int, sign);
    StockClerk clerk;
    const bool customer = form == "PF";
    const QString table = customer ? "批发客户资料" : "供货商";
    const QString name = customer ? "客户名称" : "供货商名称";
    const QString balance = customer ? "我方应收金额" : "我方应付金额";
    for (int i = 0; i < 2; ++i)
        execSql(clerk.shop.main(), QString("insert into %1 (%2,%3) values ('同名',0)").arg(table, name, balance));
    std::unique_ptr<stock::DocumentForm> f;
    if (form == "JH") f = clerk.open<stock::TFcaigou_jinhuo>();
    else if (form == "TH") f = clerk.open<stock::TFcaigou_tuihuo>();
    else f = clerk.open<stock::TFshangpin_pifa>();
    clerk.addLine(f.get(), 1, {{"M", "红", "2"}});
    const int first = f->ComboBox2->findText("同名");
    QCOMPARE(f->ComboBox2->itemText(first + 1), QString("同名"));
    f->ComboBox2->setCurrentIndex(first + choice);
    if (customer) {  // a wholesale sale's payable is the total of its priced lines
        QTableWidgetItem* price = f->DBGridEh1->item(0, 4);
        f->DBGridEh1->setCurrentItem(price);
        f->DBGridEh1->editItem(price);
        auto* editor = f->DBGridEh1->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        StockClerk::type(editor, "250");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    } else {
        StockClerk::type(f->Edit2, "500");
    }
    StockClerk::type(f->Edit3, "0");
    const Money debt = Money::parse(f->Edit2->text());
    QVERIFY(debt > Money());
    QTest::mouseClick(f->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.messages.size(), 1);
    QStringList balances{"0", "0"};
    balances[choice] = (sign > 0 ? debt : Money() - debt).toString();
    QStringList stored;
    for (const auto& r : selectAll(clerk.shop.main(), QString("select %1 from %2 where %3='同名' order by id").arg(balance, table, name)).rows)
        stored << Money::fromVariant(r[0]).toString();
    QCOMPARE(stored, balances);
}

void TestStockDocs::failedBalanceUpdateLeavesNoTrace_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("receipt") << "JH" << "入库失败，错误提示" << false;
    QTest::newRow("return") << "TH" << "出库失败,错误提示" << true;
    QTest::newRow("wholesale") << "PF" << "录入失败：" << true;
}

void TestStockDocs::failedBalanceUpdateLeavesNoTrace()
{
    QFETCH(QString, form);
    QFETCH(QString, prefix);
    QFETCH(bool, staysOpen);
    StockClerk clerk;
    std::unique_ptr<stock::DocumentForm> f;
    if (form == "JH") f = clerk.open<stock::TFcaigou_jinhuo>();
    else if (form == "TH") f = clerk.open<stock::TFcaigou_tuihuo>();
    else f = clerk.open<stock::TFshangpin_pifa>();
    clerk.addLine(f.get(), 1, {{"M", "红", "2"}});
    StockClerk::choose(f->ComboBox2, form == "PF" ? "客户甲" : "供货商甲");
    StockClerk::type(f->Edit2, "500");
    StockClerk::type(f->Edit3, "100");
    clerk.breakWrites(form == "PF" ? "批发客户资料" : "供货商", "update");
    QTest::mouseClick(f->Button3, Qt::LeftButton);

    QCOMPARE(clerk.script.messages.size(), 1);
    QVERIFY2(clerk.script.lastText().startsWith(prefix) && clerk.script.lastText().contains("balance locked"),
             qPrintable(clerk.script.lastText()));
    QCOMPARE(f->isVisible(), staysOpen);
    QCOMPARE(clerk.count("select count(*) from 出库入库总表") + clerk.count("select count(*) from 销售总表"), 0);
    QCOMPARE(clerk.count("select count(*) from 出库入库明细表") + clerk.count("select count(*) from 批发明细表") +
                 clerk.count("select count(*) from 销售明细表"),
             0);
    QCOMPARE(clerk.total(1), QString("10"));
    QCOMPARE(clerk.warehouse(1, "A"), QString("8"));
    QCOMPARE(clerk.size(1, "M", "红", "A"), QString("5"));
    if (staysOpen) QCOMPARE(f->DBGridEh1->rowCount(), 1);
}

void TestStockDocs::purchaseReturn()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_tuihuo>();
    QVERIFY(!form->ComboBox1->isEditable());
    clerk.addLine(form.get(), 1, {{"M", "红", "2"}, {"S", "黑", "2"}});
    StockClerk::choose(form->ComboBox2, "供货商甲");
    StockClerk::type(form->Edit2, "500");
    StockClerk::type(form->Edit3, "0");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"出库完毕"});
    QVERIFY(!form->isVisible());
    QCOMPARE(clerk.size(1, "M", "红", "A"), QString("3"));
    QCOMPARE(clerk.size(1, "S", "黑", "A"), QString("-2"));  // a size the warehouse never held
    QCOMPARE(clerk.warehouse(1, "A"), QString("4"));
    QCOMPARE(clerk.total(1), QString("6"));
    QCOMPARE(clerk.number("select 我方应付金额 from 供货商 where 供货商名称='供货商甲'").toString(), QString("500"));
    QCOMPARE(clerk.text("select 单据编号 from 出库入库总表 where 单据类型='采购退货'"), "TH" + today() + "01");
    QCOMPARE(clerk.text("select 单据类型 from 出库入库明细表"), QString("采购退货"));
    SD_VERIFY_AGREES(clerk.disagreements());
}

void TestStockDocs::returnWithoutLinesSavesTheHeader()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFcaigou_tuihuo>();
    StockClerk::choose(form->ComboBox2, "供货商甲");
    StockClerk::type(form->Edit2, "300");
    StockClerk::type(form->Edit3, "100");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"出库完毕"});
    QCOMPARE(clerk.count("select count(*) from 出库入库总表"), 1);
    QCOMPARE(clerk.count("select count(*) from 出库入库明细表"), 0);
    QCOMPARE(clerk.number("select 我方应付金额 from 供货商 where 供货商名称='供货商甲'").toString(), QString("800"));
}

void TestStockDocs::wholesaleSale()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFshangpin_pifa>();
    QVERIFY(form->Edit2->isReadOnly());
    clerk.addLine(form.get(), 1, {{"M", "红", "2"}, {"L", "红", "3"}});
    // Price the line in the grid: 单价 50 gives 金额 250 and both totals.
    QTableWidgetItem* price = form->DBGridEh1->item(0, 4);
    form->DBGridEh1->setCurrentItem(price);
    form->DBGridEh1->editItem(price);
    auto* editor = form->DBGridEh1->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    StockClerk::type(editor, "50");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid writes the edited cell once its editor closes
    QCOMPARE(form->DBGridEh1->item(0, 5)->text(), QString("250"));
    QCOMPARE(form->Edit2->text(), QString("250"));
    QCOMPARE(form->Edit3->text(), QString("250"));
    StockClerk::choose(form->ComboBox2, "客户甲");
    StockClerk::type(form->Edit3, "100");
    form->ComboBox3->setEditText("小王");
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    QCOMPARE(clerk.script.texts(), QStringList{"录入完毕"});
    QVERIFY(form->isVisible());
    QCOMPARE(form->DBGridEh1->rowCount(), 0);
    QCOMPARE(form->Edit2->text(), QString("0"));
    QCOMPARE(form->Edit3->text(), QString());
    const QString number = "PF" + today() + "0001";
    QCOMPARE(clerk.number("select 我方应收金额 from 批发客户资料 where 客户名称='客户甲'").toString(), QString("150"));
    QCOMPARE(clerk.text("select 销售单号 from 销售总表 where 销售类型='批发' and 折后金额=250 and 现金收入=100 and 导购员='小王'"),
             number);
    QCOMPARE(clerk.text("select 单据编号 from 批发明细表 where 数量=5 and 单据类型='批发'"), number);
    QCOMPARE(clerk.number("select 金额合计 from 销售明细表 where 尺码='M' and 利润=金额合计 and 销售单号=:n", {{"n", number}})
                 .toString(),
             QString("100"));
    QCOMPARE(clerk.number("select 金额合计 from 销售明细表 where 尺码='L'").toString(), QString("150"));
    // All three stock levels drop.
    QCOMPARE(clerk.size(1, "M", "红", "A"), QString("3"));
    QCOMPARE(clerk.size(1, "L", "红", "A"), QString("-3"));
    QCOMPARE(clerk.warehouse(1, "A"), QString("3"));
    QCOMPARE(clerk.total(1), QString("5"));

    // A second 保存 right away has no line.
    clerk.script.clear();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"请选择批发的商品"});
    SD_VERIFY_AGREES(clerk.disagreements());
}

void TestStockDocs::wholesaleDeleteAndPriceRefusal()
{
    StockClerk clerk;
    auto form = clerk.open<stock::TFshangpin_pifa>();
    clerk.addLine(form.get(), 1, {{"M", "红", "2"}});
    clerk.addLine(form.get(), 1, {{"S", "红", "1"}});
    stock::setPrice(clerk.shop.temp(), form->DBGridEh1->item(1, 0)->data(Qt::UserRole).toString(), Money(30));
    form->DBGridEh1->reload(clerk.shop.temp());
    // A price that is not a number is refused; the cell shows the stored one.
    QTableWidgetItem* price = form->DBGridEh1->item(1, 4);
    price->setText("abc");
    QCOMPARE(clerk.script.messages.size(), 1);
    QCOMPARE(form->DBGridEh1->item(1, 4)->text(), QString("30"));
    // 删除产品 takes away the current line and its size rows, and the totals follow.
    form->DBGridEh1->setCurrentCell(0, 0);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(form->DBGridEh1->rowCount(), 1);
    QCOMPARE(clerk.scratch("select count(*) from 出库尺码临时表 where 尺码='M'").truncated(), 0);
    QCOMPARE(clerk.scratch("select count(*) from 出库尺码临时表").truncated(), 1);
    QCOMPARE(form->Edit2->text(), QString("30"));
}

void TestStockDocs::retailAndWholesaleNumbersAreIndependent()
{
    StockClerk clerk;
    execSql(clerk.shop.main(),
            "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间) values (:n,:b,'零售',:t)",
            {{"n", "LS" + today() + "0001"}, {"b", today() + "0001"}, {"t", QDateTime::currentDateTime()}});
    auto form = clerk.open<stock::TFshangpin_pifa>();
    for (int i = 0; i < 2; ++i) {
        clerk.addLine(form.get(), 2, {{"S", "黑", "1"}});
        StockClerk::choose(form->ComboBox2, "客户甲");
        QTest::mouseClick(form->Button3, Qt::LeftButton);
    }
    QCOMPARE(clerk.script.texts(), (QStringList{"录入完毕", "录入完毕"}));
    const DataTable t = selectAll(clerk.shop.main(), "select 销售单号 from 销售总表 where 销售类型='批发' order by 销售单号");
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.value(0, "销售单号").toString(), "PF" + today() + "0001");
    QCOMPARE(t.value(1, "销售单号").toString(), "PF" + today() + "0002");
}

void TestStockDocs::customerReturn()
{
    StockClerk clerk;
    auto form = clerk.open<till::TFxiaoshou_tuihuo>();
    QCOMPARE(form->windowTitle(), QString("销售退货"));
    clerk.addLine(form.get(), 1, {{"M", "红", "2"}});
    StockClerk::choose(form->ComboBox1, "B");
    clerk.addLine(form.get(), 2, {{"S", "黑", "1"}});
    clerk.addLine(form.get(), 2, {{"S", "黑", "4"}});
    form->DBGridEh1->setCurrentCell(2, 0);
    QTest::mouseClick(form->Button2, Qt::LeftButton);  // the last line goes
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.texts(), QStringList{"顾客退货完毕"});
    QVERIFY(!form->isVisible());
    QCOMPARE(clerk.size(1, "M", "红", "B"), QString("2"));
    QCOMPARE(clerk.size(2, "S", "黑", "B"), QString("10"));
    QCOMPARE(clerk.warehouse(1, "B"), QString("2"));
    QCOMPARE(clerk.text("select 商品名称 from 库存总表 where 商品编码=1 and 库房名称='B'"), QString("T恤"));
    QCOMPARE(clerk.total(1), QString("12"));
    QCOMPARE(clerk.total(2), QString("1"));
    QCOMPARE(clerk.count("select count(*) from 销售总表") + clerk.count("select count(*) from 出库入库总表"), 0);

    // 关闭 after picking changes nothing; showing the form again starts empty.
    form->show();
    QCOMPARE(form->DBGridEh1->rowCount(), 0);
    clerk.addLine(form.get(), 1, {{"M", "红", "2"}});
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QCOMPARE(clerk.total(1), QString("12"));
    SD_VERIFY_AGREES(clerk.disagreements());
}

void TestStockDocs::customerReturnFailingOnTheSecondLine()
{
    StockClerk clerk;
    auto form = clerk.open<till::TFxiaoshou_tuihuo>();
    StockClerk::choose(form->ComboBox1, "B");
    clerk.addLine(form.get(), 2, {{"S", "黑", "1"}});
    clerk.addLine(form.get(), 1, {{"M", "红", "2"}});
    clerk.breakWrites("库存总表", "insert");  // T恤 has no row in B yet
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(clerk.script.messages.size(), 1);
    QCOMPARE(clerk.script.messages[0].kind, ui::Kind::Error);
    QVERIFY(clerk.script.lastText().contains("balance locked"));
    QVERIFY(form->isVisible());
    QCOMPARE(form->DBGridEh1->rowCount(), 2);
    QCOMPARE(clerk.size(2, "S", "黑", "B"), QString("9"));
    QCOMPARE(clerk.size(1, "M", "红", "B"), QString("none"));
    QCOMPARE(clerk.total(1), QString("10"));
    QCOMPARE(clerk.total(2), QString("0"));
}

void TestStockDocs::queryPages()
{
    StockClerk clerk;
    auto jh = clerk.open<stock::TFcaigou_jinhuo>();
    for (const QString& payable : {QString("100"), QString("250.5")}) {
        jh->show();
        clerk.addLine(jh.get(), 1, {{"S", "红", "2"}});
        clerk.addLine(jh.get(), 2, {{"M", "黑", "3"}});
        StockClerk::choose(jh->ComboBox2, "供货商甲");
        StockClerk::type(jh->Edit2, payable);
        StockClerk::type(jh->Edit4, "备注" + payable);
        QTest::mouseClick(jh->Button3, Qt::LeftButton);
    }
    auto th = clerk.open<stock::TFcaigou_tuihuo>();
    StockClerk::choose(th->ComboBox2, "供货商甲");
    QTest::mouseClick(th->Button3, Qt::LeftButton);
    jh->show();
    stock::DocumentQueryPage* q = jh->query;
    q->rb1->click();
    QTest::mouseClick(q->Button5, Qt::LeftButton);
    QCOMPARE(q->DBGridEh4->model()->rowCount(), 2);  // receipts only
    QCOMPARE(q->DBGridEh4->footerText("应付货款"), QString("350.5"));
    QVERIFY(q->DBGridEh4->model()->fieldValue(0, "备注").toString().startsWith("备注"));
    QTableView* v = q->DBGridEh4->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
    QCOMPARE(q->DBGridEh5->model()->rowCount(), 2);
    // The detail and summary views filter on the article name.
    q->rb2->click();
    QVERIFY(q->CheckBox1->isVisibleTo(q));
    q->CheckBox1->setChecked(true);
    q->ComboBox4->setEditText("长裤");
    QTest::mouseClick(q->Button5, Qt::LeftButton);
    QCOMPARE(q->DBGridEh3->model()->rowCount(), 2);
    q->rb3->click();
    QTest::mouseClick(q->Button5, Qt::LeftButton);
    QCOMPARE(q->DBGridEh2->model()->rowCount(), 1);
    QCOMPARE(q->DBGridEh2->footerText("数量"), QString("6"));
    q->rb1->click();
    QVERIFY(!q->CheckBox1->isChecked());

    // The wholesale list shows the total and the amount received, whatever the time of day.
    auto pf = clerk.open<stock::TFshangpin_pifa>();
    clerk.addLine(pf.get(), 1, {{"S", "红", "1"}});
    stock::setPrice(clerk.shop.temp(), pf->DBGridEh1->item(0, 0)->data(Qt::UserRole).toString(), Money(40));
    StockClerk::choose(pf->ComboBox2, "客户甲");
    StockClerk::type(pf->Edit2, "40");
    StockClerk::type(pf->Edit3, "15");
    QTest::mouseClick(pf->Button3, Qt::LeftButton);
    pf->query->rb1->click();
    QTest::mouseClick(pf->query->Button5, Qt::LeftButton);
    QCOMPARE(pf->query->DBGridEh4->model()->rowCount(), 1);
    QCOMPARE(pf->query->DBGridEh4->model()->headerData(2, Qt::Horizontal).toString(), QString("应付货款"));
    QCOMPARE(pf->query->DBGridEh4->footerText("现金收入"), QString("15"));
    v = pf->query->DBGridEh4->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 0)).center());
    QCOMPARE(pf->query->DBGridEh5->model()->rowCount(), 1);
}

// The documents keep their party; the query pages filter by it, the
// statement follows its balance and a saved document prints as a delivery note.
void TestStockDocs::partiesStatementsAndDeliveryNotes()
{
    StockClerk clerk;
    install::copyShippedFiles(Paths::programDir());
    const auto save = [&](stock::DocumentForm* form, const QString& party, const QString& payable, const QString& paid) {
        StockClerk::choose(form->ComboBox2, party);
        StockClerk::type(form->Edit2, payable);
        StockClerk::type(form->Edit3, paid);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
    };
    auto jh = clerk.open<stock::TFcaigou_jinhuo>();
    clerk.addLine(jh.get(), 1, {{"S", "红", "2"}});
    save(jh.get(), "供货商甲", "300", "100");
    jh->show();
    clerk.addLine(jh.get(), 2, {{"M", "黑", "1"}});
    save(jh.get(), "供货商乙", "50", "50");
    auto th = clerk.open<stock::TFcaigou_tuihuo>();
    save(th.get(), "供货商甲", "40", "0");
    auto pf = clerk.open<stock::TFshangpin_pifa>();
    clerk.addLine(pf.get(), 1, {{"M", "红", "2"}});
    QTableWidgetItem* price = pf->DBGridEh1->item(0, 4);
    pf->DBGridEh1->setCurrentItem(price);
    pf->DBGridEh1->editItem(price);
    auto* editor = pf->DBGridEh1->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    StockClerk::type(editor, "20");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid writes the edited cell once its editor closes
    QCOMPARE(pf->Edit2->text(), QString("40"));
    StockClerk::type(pf->Edit4, "下午送到");
    save(pf.get(), "客户甲", "40", "15");
    QCOMPARE(clerk.script.texts(), (QStringList{"入库完毕", "入库完毕", "出库完毕", "录入完毕"}));
    QCOMPARE(clerk.text("select count(*) from 出库入库总表 h join 供货商 s on s.id=h.供货商编号 where s.供货商名称='供货商甲'"),
             QString("2"));
    QCOMPARE(clerk.text("select c.客户名称||'/'||h.货单备注 from 销售总表 h join 批发客户资料 c on c.id=h.批发客户编号"),
             QString("客户甲/下午送到"));

    // The document view filters by the party.
    jh->show();
    stock::DocumentQueryPage* q = jh->query;
    QVERIFY(q->CheckBox2 && q->CheckBox2->isVisibleTo(q));
    QTest::mouseClick(q->Button5, Qt::LeftButton);
    QCOMPARE(q->DBGridEh4->model()->rowCount(), 2);
    q->CheckBox2->setChecked(true);
    q->ComboBox5->setEditText("供货商乙");
    QTest::mouseClick(q->Button5, Qt::LeftButton);
    QCOMPARE(q->DBGridEh4->model()->rowCount(), 1);
    QCOMPARE(q->DBGridEh4->model()->fieldValue(0, "供货商").toString(), QString("供货商乙"));
    pf->query->CheckBox2->setChecked(true);
    pf->query->ComboBox5->setEditText("客户甲");
    QTest::mouseClick(pf->query->Button5, Qt::LeftButton);
    QCOMPARE(pf->query->DBGridEh4->model()->fieldValue(0, "货单备注").toString(), QString("下午送到"));

    // Statements: 1000 owed before today, +200 received on credit, -40 returned.
    const QDate today = QDate::currentDate();
    Db& main = clerk.shop.main();
    stock::Statement s = stock::statement(main, stock::StatementParty::Supplier, "供货商甲", today, today);
    QVERIFY(s.found);
    QCOMPARE(s.opening.toString() + "/" + s.closing.toString(), QString("1000/1160"));
    QCOMPARE(s.rows.size(), 2);
    QStringList cells;
    for (const QVariant& v : s.rows.rows.value(1)) cells << v.toString();
    QCOMPARE(cells.mid(2), (QStringList{"采购退货", "40", "0", "-40", "1160"}));
    QCOMPARE(s.rows.value(0, "本期增减").toString(), QString("200"));
    s = stock::statement(main, stock::StatementParty::Supplier, "供货商甲", today.addDays(-30), today.addDays(-1));
    QCOMPARE(s.opening.toString() + "/" + s.closing.toString() + "/" + QString::number(s.rows.size()), QString("1000/1000/0"));
    s = stock::statement(main, stock::StatementParty::Customer, "客户甲", today, today.addDays(1));
    QCOMPARE(s.opening.toString() + "/" + s.closing.toString(), QString("0/25"));
    QVERIFY(!stock::statement(main, stock::StatementParty::Customer, "没有", today, today).found);

    // The statement window prints and exports what it shows.
    stock::TFduizhang w(nullptr, stock::StatementParty::Supplier);
    w.show();
    w.ComboBox1->setEditText("供货商甲");
    w.dp1->setDate(today);
    w.dp2->setDate(today);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(w.Label1->text(), QString("期初余额：1000    期末余额：1160"));
    QTemporaryDir dir;
    const QString xlsxPath = dir.filePath("s.xlsx");
    clerk.script.onDialog([&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        QVERIFY(f);
        f->selectFile(xlsxPath);
        static_cast<QDialog*>(f)->accept();
    });
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    const QList<QStringList> sheet = xlsx::readSheet(xlsxPath).toList();
    QCOMPARE(sheet.value(1), (QStringList{"期初余额", "1000"}));
    QCOMPARE(sheet.value(sheet.size() - 1), (QStringList{"期末余额", "1160"}));
    bool previewed = false;
    clerk.script.onDialog([&](QDialog* d) { previewed = qobject_cast<report::PreviewDialog*>(d) != nullptr; });
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QVERIFY(previewed);

    // Delivery notes from the shipped template.
    const report::Template t = report::Template::load(stock::deliveryNoteFile());
    const QString receipt = clerk.text("select 单据编号 from 出库入库总表 where 应付货款=300");
    stock::DeliveryNote note = stock::deliveryNote(main, q->spec(), receipt);
    QVERIFY(note.found);
    QStringList texts = report::prepare(t, stock::deliveryNoteData(note)).texts();
    QVERIFY2(texts.contains("单号：" + receipt) && texts.contains("往来单位：供货商甲") && texts.contains("T恤")
                 && texts.contains("合计数量：2"),
             qPrintable(texts.join('|')));
    note = stock::deliveryNote(main, pf->query->spec(), "PF" + today.toString("yyyyMMdd") + "0001");
    texts = report::prepare(t, stock::deliveryNoteData(note)).texts();
    QVERIFY2(texts.contains("往来单位：客户甲") && texts.contains("20") && texts.contains("40") && texts.contains("备注：下午送到"),
             qPrintable(texts.join('|')));
    QVERIFY(!stock::deliveryNote(main, q->spec(), "JH0").found);
    // 打印送货单 on the chosen document opens the preview.
    q->CheckBox2->setChecked(false);
    QTest::mouseClick(q->Button5, Qt::LeftButton);
    q->DBGridEh4->setCurrentRow(0);
    previewed = false;
    clerk.script.onDialog([&](QDialog* d) { previewed = qobject_cast<report::PreviewDialog*>(d) != nullptr; });
    QTest::mouseClick(q->Button6, Qt::LeftButton);
    QVERIFY(previewed);
}

// A saved document prints each line at its price, the lines adding up to the
// header's total: the purchase documents at the unit cost they keep (6 × 45.5
// and 2 × 38 = 349), the wholesale at its sale price per size and colour. The
// query pages list each line at its unit cost (a wholesale line's cost at the
// sale).
void TestStockDocs::documentLinesAtTheirPrice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("printed");  // 商品名称|货号|尺码|颜色|数量|单价|金额 of each printed line
    QTest::addColumn<QStringList>("listed");   // 进价|数量|金额 of each line on the query page
    QTest::addColumn<QString>("summed");       // the summary view's 总金额
    const QStringList purchase{"T恤|A1001|||6|45.5|273", "长裤|B2001|||2|38|76"};
    QTest::newRow("purchase receipt") << int(stock::Document::PurchaseReceipt) << purchase
                                      << QStringList{"38|2|76", "45.5|6|273"} << "349";
    QTest::newRow("purchase return") << int(stock::Document::PurchaseReturn) << purchase
                                     << QStringList{"38|2|76", "45.5|6|273"} << "349";
    QTest::newRow("wholesale") << int(stock::Document::Wholesale)
                               << QStringList{"T恤||M|红|4|45.5|182", "T恤||L|黑|2|45.5|91", "长裤||S|黑|2|38|76"}
                               << QStringList{"30|2|60", "40|6|240"} << "300";
}

void TestStockDocs::documentLinesAtTheirPrice()
{
    QFETCH(int, kind);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, listed);
    QFETCH(QString, summed);
    StockClerk clerk;
    install::copyShippedFiles(Paths::programDir());
    Db& main = clerk.shop.main();
    main.execRaw("update 商品列表 set 成本价=40 where id=1");
    main.execRaw("update 商品列表 set 成本价=30 where id=2");
    const auto line = [](qint64 id, const QString& name, const QString& number, Money price, QVector<stock::SizeQuantity> sizes) {
        stock::Line l;
        l.articleId = id;
        l.name = name;
        l.number = number;
        l.price = price;
        l.sizes = sizes;
        for (const stock::SizeQuantity& s : sizes) l.quantity += s.quantity;
        return l;
    };
    stock::DocumentHeader h;
    h.kind = stock::Document(kind);
    h.date = QDate::currentDate();
    h.warehouse = "A";
    h.party = h.kind == stock::Document::Wholesale ? "客户甲" : "供货商甲";
    h.payable = h.paid = Money(349);
    h.operatorName = "admin";
    const QString number = stock::saveDocument(
        main, h,
        {line(1, "T恤", "A1001", Money::parse("45.5"), {{"M", "红", Money(4)}, {"L", "黑", Money(2)}}),
         line(2, "长裤", "B2001", Money(38), {{"S", "黑", Money(2)}})},
        QDateTime::currentDateTime());
    const stock::QuerySpec query = *(h.kind == stock::Document::Wholesale        ? stock::wholesaleForm()
                                     : h.kind == stock::Document::PurchaseReturn ? stock::purchaseReturnForm()
                                                                                 : stock::purchaseReceiptForm())
                                        .query;

    const stock::DeliveryNote note = stock::deliveryNote(main, query, number);
    QVERIFY(note.found);
    const report::Template t = report::Template::load(stock::deliveryNoteFile()).grownFor(int(note.lines.size()));
    const QStringList texts = report::prepare(t, stock::deliveryNoteData(note)).texts();
    const QString all = texts.join('|');
    for (int i = 0; i < printed.size(); ++i)
        QVERIFY2(all.contains(QString("|%1|%2|").arg(i + 1).arg(printed[i])), qPrintable(printed[i] + " in " + all));
    QVERIFY2(texts.contains("合计金额：349") && texts.contains("应付货款：349"), qPrintable(all));

    QStringList rows;
    const DataTable lines = selectAll(main, query.linesSql, {{"单据编号", number}});
    for (int r = 0; r < lines.size(); ++r)
        rows << QStringList{Money::fromVariant(lines.value(r, "进价")).toString(), Money::fromVariant(lines.value(r, "数量")).toString(),
                            Money::fromVariant(lines.value(r, "金额")).toString()}
                    .join('|');
    rows.sort();
    QCOMPARE(rows, listed);
    QVariantMap period{{"sj1", Dates::day(QDate::currentDate())}, {"sj2", Dates::day(QDate::currentDate())}};
    if (!query.typeName.isEmpty()) period["单据类型"] = query.typeName;
    QCOMPARE(selectAll(main, query.detailSql, period).size(), lines.size());
    const DataTable summary = selectAll(main, query.summarySql + " group by 商品名称", period);
    Money total;
    for (int r = 0; r < summary.size(); ++r) total += Money::fromVariant(summary.value(r, "总金额"));
    QCOMPARE(total.toString(), summed);
}

// The article lists of the size x colour dialogs find an article by 货号
// (as the till does) or by name; the outgoing list shows the name.
void TestStockDocs::articleSearchInTheLists()
{
    StockClerk clerk;
    auto jh = clerk.open<stock::TFcaigou_jinhuo>();
    stock::MatrixListDialog* picker = jh->picker;
    clerk.script.onDialog([&](QDialog*) {
        QCOMPARE(picker->DBGridEh1->model()->rowCount(), 2);
        const QList<std::pair<QString, QString>> cases = {
            {"2001", "长裤"}, {"a10", "T恤"}, {"长", "长裤"}, {"", "T恤|长裤"}, {"没有", ""}};
        for (const auto& [typed, found] : cases) {
            picker->searchBox->setText(typed);
            QStringList names;
            for (int r = 0; r < picker->DBGridEh1->model()->rowCount(); ++r)
                names << picker->DBGridEh1->model()->fieldValue(r, "商品名称").toString();
            QCOMPARE(names.join('|'), found);
        }
        picker->reject();
    });
    QTest::mouseClick(jh->Button1, Qt::LeftButton);

    auto pf = clerk.open<stock::TFshangpin_pifa>();
    picker = pf->picker;
    clerk.script.onDialog([&](QDialog*) {
        QCOMPARE(picker->DBGridEh1->model()->fieldAt(1), QString("商品名称"));
        picker->searchBox->setText("恤");
        QCOMPARE(picker->DBGridEh1->model()->rowCount(), 1);
        picker->searchBox->setText("B2001");
        QCOMPARE(picker->DBGridEh1->model()->fieldValue(0, "商品名称").toString(), QString("长裤"));
        picker->reject();
    });
    QTest::mouseClick(pf->Button1, Qt::LeftButton);
}

void TestStockDocs::windowsAreRegistered()
{
    registerAllWindows();
    for (const char* w : {"TFcaigou_jinhuo", "TFcaigou_tuihuo", "TFshangpin_pifa", "TFxiaoshou_tuihuo", "TFgonghuo_duizhang",
                          "TFpifa_duizhang", "TFjifen_shangpin", "TFduihuan_jilu"})
        QVERIFY2(windows::has(QString::fromUtf8(w)), w);
}

QTEST_MAIN(TestStockDocs)
#include "test_stockdocs.moc"
