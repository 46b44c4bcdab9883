// Stocktakes, transfers, the stock ledger every posting writes, and the
// below-zero setting, on a small shop (stockdocsfixture.h): T恤 (1) and 长裤 (2)
// in warehouses A and B of 总部 and C of 分店.
#include "stockdocsfixture.h"

#include <agreement.h>

#include <QtTest>
#include <Ukucun_pandian.h>
#include <docsaver.h>
#include <returns.h>
#include <sale.h>
#include <schema.h>
#include <settings.h>
#include <stocktake.h>

using namespace sd;
using namespace sd::stock;

namespace {

const QDateTime Now = QDateTime::currentDateTime();

// The fixture's stock opens the ledger, as the upgrade does.
void openLedger(Db& db) { db.execRaw(schema::openingLedger(db.kind())); }

QString q(test::Shop& shop, const QString& sql) { return Money::fromVariant(shop.scalar(sql)).toString(); }

QString sizeStock(test::Shop& shop, qint64 article, const QString& size, const QString& colour, const QString& wh)
{
    return Money::fromVariant(shop.scalar("select 数量 from 库存尺码表 where 商品编码=:a and 商品尺码=:s and 颜色=:c and 库房名称=:w",
                                          {{"a", article}, {"s", size}, {"c", colour}, {"w", wh}}))
        .toString();
}

DocumentHeader header(Document kind, const QString& warehouse, const QString& party)
{
    DocumentHeader h;
    h.kind = kind;
    h.date = QDate::currentDate();
    h.warehouse = warehouse;
    h.party = party;
    h.operatorName = "admin";
    return h;
}

Line line(qint64 article, const QString& name, const QString& number, QVector<SizeQuantity> sizes)
{
    Line l;
    l.articleId = article;
    l.name = name;
    l.number = number;
    for (const SizeQuantity& s : sizes) l.quantity += s.quantity;
    l.sizes = sizes;
    return l;
}

till::TicketLine ticket(qint64 article, const QString& size, const QString& colour, int qty)
{
    till::TicketLine l;
    l.articleId = article;
    l.name = article == 1 ? "T恤" : "长裤";
    l.size = size;
    l.colour = colour;
    l.listPrice = l.price = Money(article == 1 ? 50 : 30);
    l.rate = Money(100);
    l.setQuantity(Money(qty));
    return l;
}

QString sell(Db& db, qint64 article, const QString& size, const QString& colour, int qty, const QString& wh = "A")
{
    const till::TicketLine l = ticket(article, size, colour, qty);
    till::Sale s;
    s.warehouse = wh;
    s.operatorName = "收银员";
    s.payment.due = l.amount;
    s.payment.received = l.amount;
    return till::postSale(db, {l}, s, QDateTime::currentDateTime());
}

StocktakeScope scopeA() { return StocktakeScope{"A", {}, {}, {}, false, false, {}}; }

QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.text;
    }
    return {};
}

}  // namespace

class TestStocktake : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // Every kind of posting writes the ledger; its balances end equal to the stock tables.
    void ledgerOfMixedHistoryEqualsStock()
    {
        test::StockClerk c;
        Db& db = c.shop.main();
        openLedger(db);
        openLedger(db);  // the upgrade run again adds nothing
        QCOMPARE(q(c.shop, "select count(*) from 库存流水"), QString("4"));
        QVERIFY(test::stockDisagreements(db).size() > 0);  // the fixture's article totals are not its units
        db.execRaw("update 商品列表 set 数量=15 where id=1");
        db.execRaw("update 商品列表 set 数量=9 where id=2");
        db.execRaw("update 库存总表 set 数量=15 where 商品编码=1");
        db.execRaw("insert into 库存总表 (商品编码,库房名称,数量) values (2,'B',9)");
        db.execRaw("delete from 库存总表 where 商品编码=2 and 库房名称='A'");
        QCOMPARE(test::stockDisagreements(db), QStringList());

        saveDocument(db, header(Document::PurchaseReceipt, "A", "供货商甲"),
                     {line(1, "T恤", "A1001", {{"S", "红", Money(4)}, {"M", "红", Money(2)}})}, Now);
        saveDocument(db, header(Document::PurchaseReturn, "A", "供货商甲"),
                     {line(1, "T恤", "A1001", {{"S", "红", Money(1)}})}, Now);
        saveDocument(db, header(Document::Wholesale, "A", "客户甲"),
                     {line(1, "T恤", "A1001", {{"M", "红", Money(3)}, {"L", "黑", Money(5)}})}, Now);  // L/黑 goes below 0
        saveDocument(db, header(Document::CustomerReturn, "B", ""), {line(2, "长裤", "B2001", {{"S", "黑", Money(1)}})},
                     Now);
        sell(db, 1, "M", "红", 2);
        const QString pd = startStocktake(db, scopeA(), "admin", Now);
        addCounts(db, pd, {{1, "S", "红", Money(2)}}, "ws1", "admin", Now);
        postStocktake(db, pd, "admin", Now);
        const QString dbn = sendTransfer(db, "A", "C", {{1, "T恤", "A1001", "M", "绿", Money(4), {}}}, "admin", "", Now);
        receiveTransfer(db, dbn, {Money(3)}, "分店", false, "admin", Now);

        QCOMPARE(test::stockDisagreements(db), QStringList());
        const DataTable kinds = selectAll(db, "select distinct 单据类型 from 库存流水 order by 单据类型");
        QStringList names;
        for (const auto& r : kinds.rows) names << r[0].toString();
        QCOMPARE(names.size(), 9);  // 期初 and the eight kinds of posting
        // Each movement carries its document's number and operator.
        QCOMPARE(q(c.shop, "select count(*) from 库存流水 where 单据类型='零售' and 单据编号 like 'LS%' and 操作员='收银员'"),
                 QString("1"));
        QCOMPARE(q(c.shop, "select sum(数量) from 库存流水 where 单据类型='批发' and 单据编号 like 'PF%'"), QString("-8"));

        // A return at the till and an exchange (T恤 M/红 for 长裤 S/黑, 20 back)
        // move the ledger under their own numbers.
        till::ReturnableSale sold;
        QCOMPARE(till::findSaleForReturn(db, "LS" + sell(db, 1, "M", "红", 2), 0, QDate::currentDate(), sold), QString());
        till::Sale back;
        back.warehouse = "A";
        back.operatorName = "店长";
        back.originalSale = sold.number;
        const QString returned = till::postReturn(db, {till::returnedLine(sold.lines[0], Money(1))}, back, Now).body;
        const QString exchanged =
            till::postReturn(db, {till::returnedLine(sold.lines[0], Money(1)), ticket(2, "S", "黑", 1)}, back, Now).body;
        QCOMPARE(test::stockDisagreements(db), QStringList());
        const auto moves = [&](const QString& what, const QString& body) {
            return q(c.shop, "select " + what + " from 库存流水 where 单据类型='零售' and 操作员='店长' and 单据编号='LS" + body + "'");
        };
        QCOMPARE(moves("count(*)", returned) + " " + moves("sum(数量)", returned), QString("1 1"));
        QCOMPARE(moves("count(*)", exchanged) + " " + moves("sum(数量)", exchanged), QString("2 0"));
    }

    // An older installation with stock: its upgrade (run twice) opens the ledger once.
    void upgradeOpensTheLedgerFromTheStock()
    {
        test::StockClerk c;
        Db& db = c.shop.main();
        db.execRaw("drop table 库存流水");
        for (int round = 0; round < 2; ++round)
            for (const schema::Upgrade& u : schema::upgrades(db.kind()))
                if (u.version == schema::StockLedgerUpgradeVersion)
                    for (const QString& sql : u.statements) db.execRaw(sql);
        QCOMPARE(q(c.shop, "select count(*) from 库存流水 where 单据类型='期初'"), QString("4"));
        QCOMPARE(q(c.shop, "select sum(数量) from 库存流水"), QString("24"));
        QCOMPARE(test::stockDisagreements(db).filter("unit"), QStringList());
    }

    void ledgerWindowRowsHaveRunningBalance()
    {
        test::StockClerk c;
        Db& db = c.shop.main();
        openLedger(db);
        sell(db, 1, "M", "红", 2);
        saveDocument(db, header(Document::PurchaseReceipt, "B", "供货商甲"),
                     {line(1, "T恤", "A1001", {{"M", "红", Money(6)}})}, Now.addSecs(1));
        const QVector<LedgerRow> all = ledger(db, 1);
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.last().balance.toString(), QString("19"));  // 15 at the opening, -2, +6
        const QVector<LedgerRow> unit = ledger(db, 1, "M", "红", "A");
        QCOMPARE(unit.size(), 2);
        QCOMPARE(unit[0].kind, QString("期初"));
        QCOMPARE(unit[1].kind, QString("零售"));
        QCOMPARE(unit[1].balance.toString(), QString("3"));
        QCOMPARE(unit[1].quantity.toString(), QString("-2"));
    }

    // Two sessions add up; a sale during the count stays counted; uncounted
    // units are zeroed or left; the variance is valued at retail price.
    void stocktakeAdjustsByCountMinusBookAtStart_data()
    {
        QTest::addColumn<bool>("zeroUncounted");
        QTest::addColumn<QString>("lAfter");  // L/黑: nobody counted it
        QTest::newRow("uncounted left") << false << "3";
        QTest::newRow("uncounted zeroed") << true << "0";
    }
    void stocktakeAdjustsByCountMinusBookAtStart()
    {
        QFETCH(bool, zeroUncounted);
        QFETCH(QString, lAfter);
        test::StockClerk c;
        Db& db = c.shop.main();
        openLedger(db);
        const test::StockBooks books = test::stockBooks(db);
        StocktakeScope s = scopeA();
        s.zeroUncounted = zeroUncounted;
        const QString pd = startStocktake(db, s, "admin", Now);
        QVERIFY(pd.startsWith("PD" + QDate::currentDate().toString("yyyyMMdd")));
        addCounts(db, pd, {{1, "M", "红", Money(2)}, {1, "S", "黑", Money(1)}}, "ws1", "甲", Now);
        sell(db, 1, "M", "红", 1);  // while the count runs
        addCounts(db, pd, {{1, "M", "红", Money(1)}, {1, "M", "绿", Money(7)}}, "ws2", "乙", Now);

        const QVector<VarianceLine> v = variance(db, pd);
        QStringList rows;
        for (const VarianceLine& l : v)
            rows << QString("%1 %2/%3 %4 %5 %6 %7")
                        .arg(l.articleNumber, l.size, l.colour, l.book.toString(),
                             l.counted ? l.count.toString() : QString("-"), l.difference.toString(),
                             l.differenceValue.toString());
        QCOMPARE(rows, QStringList({"A1001 L/黑 3 - " + QString(zeroUncounted ? "-3 -150" : "0 0"), "A1001 M/红 5 3 -2 -100",
                                    "A1001 M/绿 7 7 0 0", "A1001 S/黑 0 1 1 50"}));

        postStocktake(db, pd, "admin", Now);
        QCOMPARE(sizeStock(c.shop, 1, "M", "红", "A"), QString("2"));  // 5 - 1 sold - 2 adjusted
        QCOMPARE(sizeStock(c.shop, 1, "S", "黑", "A"), QString("1"));
        QCOMPARE(sizeStock(c.shop, 1, "L", "黑", "A"), lAfter);
        QCOMPARE(readStocktake(db, pd).state, QString("已过账"));
        QCOMPARE(q(c.shop, "select count(*) from 库存流水 where 单据类型='盘点'"), QString(zeroUncounted ? "3" : "2"));
        SD_VERIFY_AGREES(test::stockDisagreements(db, books) + test::tenderDisagreements(db));
    }

    // A unit typed as 0 is counted (as missing) and posts as 0 whichever way
    // uncounted units go; an empty cell is not counted; sessions add up.
    // Through the window and its matrix, on 长裤 S/黑 with 9 on the books in B.
    void zeroCountIsACount_data()
    {
        QTest::addColumn<bool>("zeroUncounted");
        QTest::addColumn<QStringList>("sessions");  // the S/黑 cell as typed in each session
        QTest::addColumn<QString>("shown");         // 实盘数量 in the variance list
        QTest::addColumn<QString>("after");         // the unit's stock once posted
        QTest::newRow("left unchanged: counted 0") << false << QStringList{"0"} << "0" << "0";
        QTest::newRow("left unchanged: empty") << false << QStringList{""} << "" << "9";
        QTest::newRow("left unchanged: counted 4") << false << QStringList{"4"} << "4" << "4";
        QTest::newRow("adjusted to zero: counted 0") << true << QStringList{"0"} << "0" << "0";
        QTest::newRow("adjusted to zero: empty") << true << QStringList{""} << "" << "0";
        QTest::newRow("adjusted to zero: counted 4") << true << QStringList{"4"} << "4" << "4";
        QTest::newRow("0, then 5 in another session") << false << QStringList{"0", "5"} << "5" << "5";
        QTest::newRow("5, then 0 in another session") << false << QStringList{"5", "0"} << "5" << "5";
        QTest::newRow("empty, then 0 in another session") << false << QStringList{"", "0"} << "0" << "0";
    }
    void zeroCountIsACount()
    {
        QFETCH(bool, zeroUncounted);
        QFETCH(QStringList, sessions);
        QFETCH(QString, shown);
        QFETCH(QString, after);
        test::StockClerk c;
        Db& db = c.shop.main();
        openLedger(db);
        auto f = c.open<TFkucun_pandian>();
        test::StockClerk::choose(f->ComboBox1, "B");
        f->CheckBox1->setChecked(zeroUncounted);
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        for (const QString& typed : sessions) {
            c.addLine(f->Button2, 2, {{"S", "黑", typed}});
            QTest::mouseClick(f->Button3, Qt::LeftButton);
            QCOMPARE(c.script.lastText(), QString("本次盘点已提交。"));
        }
        QCOMPARE(f->StringGrid1->rowCount(), 1);
        QCOMPARE(f->StringGrid1->item(0, 2)->text() + "/" + f->StringGrid1->item(0, 3)->text(), QString("S/黑"));
        QCOMPARE(f->StringGrid1->item(0, 5)->text(), shown);
        c.script.answer(ui::Answer::Ok);
        QTest::mouseClick(f->Button7, Qt::LeftButton);
        QCOMPARE(c.script.lastText(), QString("盘点单已过账。"));
        QCOMPARE(sizeStock(c.shop, 2, "S", "黑", "B"), after);
        QCOMPARE(test::stockDisagreements(db).filter("unit"), QStringList());
    }

    // Bad input changes nothing and says why.
    void stocktakeRefusals()
    {
        test::StockClerk c;
        Db& db = c.shop.main();
        StocktakeScope s = scopeA();
        s.categories = QStringList{"上衣"};
        const QString pd = startStocktake(db, s, "admin", Now);
        QCOMPARE(q(c.shop, "select count(*) from 盘点账面"), QString("3"));  // 长裤 is not of the scope
        QVERIFY(messageOf([&] { addCounts(db, pd, {{1, "M", "红", Money::parse("0.5")}}, "ws", "x", Now); })
                    .contains("不是有效的件数"));
        QVERIFY(messageOf([&] { addCounts(db, pd, {{1, "M", "红", Money(-1)}}, "ws", "x", Now); }).contains("不是有效的件数"));
        QVERIFY(messageOf([&] { addCounts(db, pd, {{2, "S", "黑", Money(1)}}, "ws", "x", Now); }).contains("不在"));
        QCOMPARE(q(c.shop, "select count(*) from 盘点明细"), QString("0"));
        QVERIFY(messageOf([&] { startStocktake(db, StocktakeScope{"无此库房"}, "admin", Now); }).contains("库房"));
        QVERIFY(messageOf([&] { postStocktake(db, "PD2000010101", "admin", Now); }).contains("没有盘点单"));

        addCounts(db, pd, {{1, "M", "红", Money(5)}}, "ws", "x", Now);
        postStocktake(db, pd, "admin", Now);
        const QString before = q(c.shop, "select sum(数量) from 库存尺码表");
        QVERIFY(messageOf([&] { postStocktake(db, pd, "admin", Now); }).contains("已经过账"));
        QVERIFY(messageOf([&] { addCounts(db, pd, {{1, "M", "红", Money(1)}}, "ws", "x", Now); }).contains("已经过账"));
        QCOMPARE(q(c.shop, "select sum(数量) from 库存尺码表"), before);
        QCOMPARE(q(c.shop, "select count(*) from 盘点明细"), QString("1"));
    }

    void transfersSendReceiveAndRefusals()
    {
        test::StockClerk c;
        Db& db = c.shop.main();
        openLedger(db);
        const test::StockBooks books = test::stockBooks(db);
        const QVector<TransferLine> lines{{1, "T恤", "A1001", "M", "红", Money(4), {}},
                                          {1, "T恤", "A1001", "L", "黑", Money(2), {}}};
        QVERIFY(messageOf([&] { sendTransfer(db, "A", "A", lines, "admin", "", Now); }).contains("同一个库房"));
        QVERIFY(messageOf([&] { sendTransfer(db, "A", "C", {}, "admin", "", Now); }).contains("添加"));
        QCOMPARE(q(c.shop, "select count(*) from 调拨总表"), QString("0"));

        const QString nr = sendTransfer(db, "A", "C", lines, "admin", "换季", Now);
        QVERIFY(nr.startsWith("DB"));
        QCOMPARE(sizeStock(c.shop, 1, "M", "红", "A"), QString("1"));
        QCOMPARE(c.shop.scalar("select 状态 from 调拨总表").toString(), QString("在途"));

        // Received counts in the order of the transfer's lines: L/黑, then M/红.
        QCOMPARE(transferLines(db, nr).first().size, QString("L"));
        QVERIFY(messageOf([&] { receiveTransfer(db, nr, {Money(1), Money(4)}, "总部", false, "x", Now); })
                    .contains("不能收货"));
        QVERIFY(messageOf([&] { receiveTransfer(db, nr, {Money::parse("1.5"), Money(4)}, "分店", false, "x", Now); })
                    .contains("不是有效的件数"));
        QCOMPARE(c.shop.scalar("select 状态 from 调拨总表").toString(), QString("在途"));
        receiveTransfer(db, nr, {Money(1), Money(4)}, "总部", true, "x", Now);  // with 跨店收货
        QCOMPARE(sizeStock(c.shop, 1, "M", "红", "C"), QString("4"));
        QCOMPARE(sizeStock(c.shop, 1, "L", "黑", "C"), QString("1"));
        QCOMPARE(q(c.shop, "select sum(发出数量-收到数量) from 调拨明细"), QString("1"));
        QVERIFY(messageOf([&] { receiveTransfer(db, nr, {Money(1), Money(4)}, "分店", false, "x", Now); })
                    .contains("重复收货"));
        QCOMPARE(sizeStock(c.shop, 1, "M", "红", "C"), QString("4"));
        QCOMPARE(test::stockDisagreements(db).filter("/C:").size(), 0);
        SD_VERIFY_AGREES(test::stockDisagreements(db, books));
    }

    void belowZeroSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("refused");
        QTest::newRow("allow") << "允许" << false;
        QTest::newRow("warn") << "提示" << false;  // the window asks; the posting goes through
        QTest::newRow("refuse") << "禁止" << true;
    }
    void belowZeroSetting()
    {
        QFETCH(QString, setting);
        QFETCH(bool, refused);
        test::StockClerk c;
        Db& db = c.shop.main();
        settings::write(BelowZeroStock, setting);
        PostingBatch b(Kind::Wholesale);
        b.addSize(1, "L", "黑", "A", Money(5));
        QCOMPARE(b.belowZero(db), QStringList{"T恤（A1001）L/黑 在库房“A”的库存为 3，本单减少 5"});
        const QString msg = messageOf([&] {
            saveDocument(db, header(Document::Wholesale, "A", "客户甲"), {line(1, "T恤", "A1001", {{"L", "黑", Money(5)}})},
                         Now);
        });
        const QString tillMsg = messageOf([&] { sell(db, 1, "L", "黑", 9); });
        if (refused) {
            QVERIFY2(msg.contains("L/黑 在库房“A”的库存为 3"), qPrintable(msg));
            QVERIFY2(tillMsg.contains("L/黑 在库房“A”的库存为 3"), qPrintable(tillMsg));
            QCOMPARE(sizeStock(c.shop, 1, "L", "黑", "A"), QString("3"));
            QCOMPARE(q(c.shop, "select count(*) from 销售总表"), QString("0"));
        } else {
            QCOMPARE(msg, QString());
            QCOMPARE(sizeStock(c.shop, 1, "L", "黑", "A"), QString("-11"));
        }
        // Within the stock, always allowed.
        sell(db, 1, "M", "红", 1);
        SD_VERIFY_AGREES(c.disagreements());
    }

    // PostgreSQL: a stocktake posts while two tills sell the counted units;
    // every sale stays counted and the ledger ends equal to the stock.
    void stocktakePostsWhileTwoTillsSell()
    {
        if (!test::usePostgres()) QSKIP("the concurrent run is on PostgreSQL");
        test::StockClerk c;
        Db& db = c.shop.main();
        openLedger(db);
        db.execRaw("update 库存尺码表 set 数量=100 where 商品编码=1 and 商品尺码='M' and 颜色='红'");
        db.execRaw("delete from 库存流水");
        openLedger(db);
        const QString pd = startStocktake(db, scopeA(), "admin", Now);
        addCounts(db, pd, {{1, "M", "红", Money(90)}, {1, "L", "黑", Money(3)}, {1, "M", "绿", Money(7)}}, "ws", "x", Now);
        constexpr int Rounds = 20;
        const QStringList failures = c.shop.runWorkstations(3, Rounds, [&](Db& conn, int round, int w) {
            if (w == 2) {
                if (round == Rounds / 2) postStocktake(conn, pd, "admin", QDateTime::currentDateTime());
                return;
            }
            sell(conn, 1, w == 0 ? "M" : "L", w == 0 ? "红" : "黑", 1);
        });
        QCOMPARE(failures, QStringList());
        // M/红: 100 at the start, counted 90 (-10), 20 sold: 70. L/黑: 3, counted 3, 20 sold: -17.
        QCOMPARE(sizeStock(c.shop, 1, "M", "红", "A"), QString("70"));
        QCOMPARE(sizeStock(c.shop, 1, "L", "黑", "A"), QString("-17"));
        QCOMPARE(test::stockDisagreements(db).filter("unit").size(), 0);
    }

    // PostgreSQL: documents of every kind from several workstations at once;
    // the ledger still ends equal to the stock.
    void concurrentMixedPostingsKeepLedger()
    {
        if (!test::usePostgres()) QSKIP("the concurrent run is on PostgreSQL");
        test::StockClerk c;
        Db& db = c.shop.main();
        db.execRaw("update 商品列表 set 数量=15 where id=1");
        db.execRaw("update 商品列表 set 数量=9 where id=2");
        db.execRaw("update 库存总表 set 数量=15 where 商品编码=1");
        db.execRaw("insert into 库存总表 (商品编码,库房名称,数量) values (2,'B',9)");
        db.execRaw("delete from 库存总表 where 商品编码=2 and 库房名称='A'");
        openLedger(db);
        const QStringList failures = c.shop.runWorkstations(4, 10, [&](Db& conn, int round, int w) {
            const QDateTime t = QDateTime::currentDateTime();
            switch ((round + w) % 4) {
            case 0: sell(conn, 1, "M", "红", 1); break;
            case 1:
                saveDocument(conn, header(Document::PurchaseReceipt, "A", "供货商甲"),
                             {line(1, "T恤", "A1001", {{"M", "红", Money(2)}, {"S", "红", Money(1)}})}, t);
                break;
            case 2:
                saveDocument(conn, header(Document::Wholesale, "A", "客户甲"),
                             {line(1, "T恤", "A1001", {{"S", "红", Money(1)}, {"M", "红", Money(1)}})}, t);
                break;
            default: sendTransfer(conn, "A", "B", {{1, "T恤", "A1001", "M", "红", Money(1), {}}}, "admin", "", t); break;
            }
        });
        QCOMPARE(failures, QStringList());
        QCOMPARE(test::stockDisagreements(db), QStringList());
    }
};

QTEST_MAIN(TestStocktake)
#include "test_stocktake.moc"
