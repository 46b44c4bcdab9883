// Posting retail sales at the till, driven by keys, checked in the database.
#include "tillfixture.h"

#include <unitcodes.h>

using namespace sd;
using namespace sd::test;

class TestSale : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // Two scans of the same article, size and colour and one other article,
    // paid in cash: header, details, stock on all three levels, empty till.
    void twoLineCashSale()
    {
        TillFixture f;
        f.scan("A1001", "S", "黑");
        f.scan("A1001", "S", "黑");
        f.scan("B2001", "M", "白");
        QCOMPARE(f.lines(), 2);
        QCOMPARE(f.till->Label27->text(), QString("130"));
        f.payCash();
        QVERIFY2(f.script.unexpectedDialogs.isEmpty(), qPrintable(f.script.unexpectedDialogs.join(',')));
        QCOMPARE(f.script.texts(), QStringList());

        const QString n = todayFirst();
        QCOMPARE(f.till->lastNumber(), n);
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(1));
        QCOMPARE(f.text("select 销售辅助单号 from 销售总表"), n);
        QCOMPARE(f.text("select 销售单号 from 销售总表"), "LS" + n);
        QCOMPARE(f.number("select 折后金额 from 销售总表"), Money(130));
        QCOMPARE(f.number("select 现金收入 from 销售总表"), Money(130));
        QCOMPARE(f.number("select 代金卷+信用卡收取+账户支付 from 销售总表"), Money(0));
        QVERIFY(f.shop.scalar("select 收款方式 from 销售总表").isNull());
        QVERIFY(f.shop.scalar("select 签单人 from 销售总表").isNull());
        QCOMPARE(f.text("select 交班完毕 from 销售总表"), QString("否"));
        QCOMPARE(f.text("select 销售类型 from 销售总表"), QString("零售"));
        QCOMPARE(f.text("select 操作员 from 销售总表"), QString("admin"));
        QCOMPARE(f.number("select 获取积分 from 销售总表"), Money(0));

        QCOMPARE(f.number("select count(*) from 销售明细表 where 销售单号='" + n + "'"), Money(2));
        QCOMPARE(f.number("select 数量 from 销售明细表 where 品名='T恤'"), Money(2));
        QCOMPARE(f.number("select 金额合计 from 销售明细表 where 品名='T恤'"), Money(100));
        QCOMPARE(f.number("select 利润 from 销售明细表 where 品名='T恤'"), Money(100));
        QCOMPARE(f.number("select 可退数量 from 销售明细表 where 品名='T恤'"), Money(2));
        QCOMPARE(f.number("select 打折 from 销售明细表 where 品名='长裤'"), Money(100));
        QCOMPARE(f.text("select 计量单位 from 销售明细表 where 品名='长裤'"), QString("套"));
        QCOMPARE(f.text("select 尺码 || 颜色 from 销售明细表 where 品名='长裤'"), QString("M白"));

        // size stock, warehouse stock and article total, each down by the line quantity
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(3));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='M' and 颜色='白'"), Money(3));
        QCOMPARE(f.number("select 数量 from 库存总表 where 货号='A1001'"), Money(6));
        QCOMPARE(f.number("select 数量 from 库存总表 where 货号='B2001'"), Money(5));
        QCOMPARE(f.number("select 数量 from 商品列表 where 货号='A1001'"), Money(8));
        QCOMPARE(f.number("select 数量 from 商品列表 where 货号='B2001'"), Money(9));

        QCOMPARE(f.lines(), 0);
        QCOMPARE(f.till->Label27->text(), QString("0"));
        QCOMPARE(f.till->DBGridEh1->model()->rowCount(), 0);

        // the next sale of the day takes the next number
        f.scan("C3001");
        f.payCash();
        QCOMPARE(f.text("select max(销售辅助单号) from 销售总表"),
                 QDate::currentDate().toString("yyyyMMdd") + "0002");
        SD_VERIFY_AGREES(f.disagreements());
    }

    // A unit bar code adds its article in its size and colour without the
    // pick, as the same line the pick would give; an article number still
    // opens the pick. The sale takes the pieces from the scanned size rows.
    void unitBarCodeSkipsThePick()
    {
        TillFixture f;
        const qint64 shirt = f.shop.scalar("select id from 商品列表 where 货号='A1001'").toLongLong();
        const qint64 trousers = f.shop.scalar("select id from 商品列表 where 货号='B2001'").toLongLong();
        QCOMPARE(unitcodes::generate(f.shop.main(), shirt, 20), 4);
        const QString shirtSBlack = f.text("select 条形码 from 商品条码 where 尺码='S' and 颜色='黑'");
        unitcodes::assign(f.shop.main(), {trousers, "M", "白"}, "6901234567892");

        const auto scanCode = [&](const QString& code) {
            QTest::keyClicks(f.till->Edit1, code);
            QTest::keyClick(f.till->Edit1, Qt::Key_Return);
            QCOMPARE(f.till->Edit1->text(), QString());
            QVERIFY(!f.till->DBGridEh2->isVisible());
        };
        scanCode(shirtSBlack);
        scanCode("6901234567892");
        QVERIFY2(f.script.unexpectedDialogs.isEmpty(), qPrintable(f.script.unexpectedDialogs.join(',')));
        QCOMPARE(f.currentLine(), (QStringList{"1", "30", "100", "30"}));
        f.scan("B2001", "M", "白");  // through the pick: one more on the scanned line
        QCOMPARE(f.lines(), 2);
        QCOMPARE(f.currentLine(), (QStringList{"2", "30", "100", "60"}));
        const DataTable t = selectAll(f.shop.temp(), "select * from 销售临时表 order by rowid");
        QCOMPARE(t.value(0, "商品名称").toString() + t.value(0, "尺码").toString() + t.value(0, "颜色").toString(),
                 QString("T恤S黑"));
        QCOMPARE(t.value(0, "商品类别").toString(), QString("上衣"));
        QCOMPARE(Money::fromVariant(t.value(0, "销售价")), Money(50));

        f.payCash();
        QCOMPARE(f.script.texts(), QStringList());
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(4));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='M' and 颜色='白'"), Money(2));
        QCOMPARE(f.text("select 尺码 || 颜色 from 销售明细表 where 品名='T恤'"), QString("S黑"));
        QCOMPARE(f.number("select 折后金额 from 销售总表"), Money(110));
    }

    // Due 100: cash 60, voucher 20, stored value 30 from a balance of 50.
    void splitSaleWithStoredValue()
    {
        TillFixture f;
        f.chooseMember("9001", "9001");
        f.scan("C3001");
        QCOMPARE(f.till->Label27->text(), QString("100"));
        QString changeShown;
        f.pay([&](till::TFshoukuan_tishi* d) {
            QTest::keyClick(d->Edit13, Qt::Key_F3);
            TillFixture::type(d->Edit16, "60");
            TillFixture::type(d->Edit17, "20");
            TillFixture::type(d->Edit18, "30");
            changeShown = d->Label1->text();
            QTest::keyClick(d->Edit18, Qt::Key_Return);
        });
        QCOMPARE(f.script.texts(), QStringList());
        QCOMPARE(changeShown, QString("找 零 ：10元"));
        QCOMPARE(f.number("select 现金收入 from 销售总表"), Money(50));
        QCOMPARE(f.number("select 代金卷 from 销售总表"), Money(20));
        QCOMPARE(f.number("select 账户支付 from 销售总表"), Money(30));
        QCOMPARE(f.number("select 信用卡收取 from 销售总表"), Money(0));
        QCOMPARE(f.text("select 会员卡号 from 销售总表"), QString("9001"));
        QCOMPARE(f.number("select 帐户余额 from 零售会员 where 手工编码='9001'"), Money(20));
        QCOMPARE(f.number("select 积分 from 零售会员 where 手工编码='9001'"), Money(110));
        // the member fields are emptied with the ticket
        QCOMPARE(f.till->Edit3->text(), QString());
        QCOMPARE(f.till->Edit7->text(), QString());
        SD_VERIFY_AGREES(f.disagreements());
    }

    // A stored value typed on the split tab, then the sale paid in cash.
    void storedValueIgnoredForCash()
    {
        TillFixture f;
        f.chooseMember("9001", "9001");
        f.scan("C3001");
        f.pay([](till::TFshoukuan_tishi* d) {
            QTest::keyClick(d->Edit13, Qt::Key_F3);
            TillFixture::type(d->Edit18, "30");
            QTest::keyClick(d->Edit18, Qt::Key_F1);
            QTest::keyClick(d->Edit13, Qt::Key_Return);
        });
        QCOMPARE(f.number("select 账户支付 from 销售总表"), Money(0));
        QCOMPARE(f.number("select 现金收入 from 销售总表"), Money(100));
        QCOMPARE(f.number("select 帐户余额 from 零售会员 where 手工编码='9001'"), Money(50));
        SD_VERIFY_AGREES(f.disagreements());
    }

    void signedBill()
    {
        TillFixture f;
        f.scan("C3001");
        f.pay([](till::TFshoukuan_tishi* d) {
            QTest::keyClick(d->Edit13, Qt::Key_F2);
            TillFixture::type(d->Edit15, "王经理");
            QTest::keyClick(d->Edit15, Qt::Key_Return);
        });
        QCOMPARE(f.text("select 收款方式 from 销售总表"), QString("签单"));
        QCOMPARE(f.text("select 签单人 from 销售总表"), QString("王经理"));
        QCOMPARE(f.number("select 现金收入 from 销售总表"), Money(0));
        QCOMPARE(f.number("select 折后金额 from 销售总表"), Money(100));
        SD_VERIFY_AGREES(f.disagreements());
    }

    void points_data()
    {
        QTest::addColumn<bool>("fractional");
        QTest::addColumn<QString>("points");
        QTest::newRow("whole points") << false << "109";
        QTest::newRow("fractional points") << true << "109.5";
    }
    // A member sale of 99.5 with one yuan per point.
    void points()
    {
        QFETCH(bool, fractional);
        QFETCH(QString, points);
        TillFixture f;
        AppContext.FractionalPoints = fractional;
        f.chooseMember("赵六", "9001");
        f.scan("D4001");
        QCOMPARE(f.till->Label27->text(), QString("99.5"));
        f.payCash();
        QCOMPARE(f.number("select 获取积分 from 销售总表").toString(), QString("99.5"));
        QCOMPARE(f.number("select 积分 from 零售会员 where 手工编码='9001'").toString(), points);
    }

    void pointsCredited_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("divisor");
        QTest::addColumn<bool>("fractional");
        QTest::addColumn<QString>("credited");
        QTest::newRow("just below a whole point") << "699.9998" << "7" << false << "99";
        QTest::newRow("exact whole points") << "700" << "7" << false << "100";
        QTest::newRow("divisor below one") << "100" << "0.3" << false << "333";
        QTest::newRow("less than a point") << "0.0001" << "7" << false << "0";
        QTest::newRow("negative total cuts toward zero") << "-99.5" << "1" << false << "-99";
        QTest::newRow("fractional points keep four decimals") << "699.9998" << "7" << true << "100";
        QTest::newRow("fractional points of a third") << "100" << "3" << true << "33.3333";
    }
    // Whole points are cut from the exact quotient of the money values.
    void pointsCredited()
    {
        QFETCH(QString, total);
        QFETCH(QString, divisor);
        QFETCH(bool, fractional);
        QFETCH(QString, credited);
        till::Sale s;
        s.payment.due = Money::parse(total);
        s.memberCard = "9001";
        s.pointsDivisor = Money::parse(divisor);
        s.fractionalPoints = fractional;
        QCOMPARE(till::pointsCredited(s).toString(), credited);
    }

    // Two tills accepted 30 of the same balance of 50 in their payment
    // dialogs; the second sale to post finds 20 left and fails with the
    // balance message, writing nothing.
    void storedValueSpentOnlyOnce()
    {
        Shop shop;
        Db& db = shop.main();
        seedShop(db);
        const StockBooks books = stockBooks(db);
        till::TicketLine line;
        line.articleId = shop.scalar("select id from 商品列表 where 货号='C3001'").toLongLong();
        line.name = "连衣裙";
        line.size = "S";
        line.colour = "黑";
        line.listPrice = line.price = Money(100);
        line.rate = Money(100);
        line.setQuantity(Money(1));
        till::Sale s;
        s.warehouse = "一号店仓";
        s.memberCard = "9001";
        s.operatorName = "admin";
        s.payment.due = Money(100);
        s.payment.way = till::WayOfPayment::Split;
        s.payment.cash = Money(70);
        s.payment.stored = Money(30);
        QCOMPARE(till::splitRefusal(db, "9001", s.payment), QString());

        till::postSale(db, {line}, s, QDateTime::currentDateTime());
        try {
            till::postSale(db, {line}, s, QDateTime::currentDateTime());
            QFAIL("the balance was spent twice");
        } catch (const DbError& e) {
            QCOMPARE(e.text, QString("该会员卡账户余额为：20，不能使用储值消费"));
        }
        QVERIFY(!db.inTransaction());
        const auto number = [&](const char* sql) { return Money::fromVariant(shop.scalar(sql)); };
        QCOMPARE(number("select 帐户余额 from 零售会员 where 手工编码='9001'"), Money(20));
        QCOMPARE(number("select 积分 from 零售会员 where 手工编码='9001'"), Money(110));
        QCOMPARE(number("select count(*) from 销售总表"), Money(1));
        QCOMPARE(number("select count(*) from 销售明细表"), Money(1));
        QCOMPARE(number("select 数量 from 库存尺码表 where 商品编码=(select id from 商品列表 where 货号='C3001')"), Money(-1));
        QCOMPARE(number("select 数量 from 商品列表 where 货号='C3001'"), Money(-1));
        SD_VERIFY_AGREES(disagreements(db, books));
    }

    // A ticket longer than one statement's worth of detail rows: every line
    // gets its row and its stock.
    void longTicket()
    {
        Shop shop;
        Db& db = shop.main();
        seedShop(db);
        const StockBooks books = stockBooks(db);
        const qint64 article = shop.scalar("select id from 商品列表 where 货号='A1001'").toLongLong();
        QVector<till::TicketLine> lines;
        for (int i = 0; i < 205; ++i) {
            till::TicketLine l;
            l.articleId = article;
            l.name = QString("T恤%1").arg(i);
            l.size = i % 2 ? "S" : "M";
            l.colour = "黑";
            l.listPrice = l.price = Money(1);
            l.rate = Money(100);
            l.setQuantity(Money(1));
            lines << l;
        }
        till::Sale s;
        s.payment.due = Money(205);
        s.payment.received = Money(205);
        s.warehouse = "一号店仓";
        s.operatorName = "admin";
        const QString body = till::postSale(db, lines, s, QDateTime::currentDateTime());
        const auto number = [&](const QString& sql) { return Money::fromVariant(shop.scalar(sql)); };
        QCOMPARE(number("select count(*) from 销售明细表 where 销售单号='" + body + "'"), Money(205));
        QCOMPARE(number("select count(distinct 品名) from 销售明细表"), Money(205));
        QCOMPARE(number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(5 - 102));
        QCOMPARE(number("select 数量 from 库存尺码表 where 商品尺码='M' and 颜色='黑'"), Money(-103));
        QCOMPARE(number("select 数量 from 库存总表 where 货号='A1001'"), Money(8 - 205));
        QCOMPARE(number("select 数量 from 商品列表 where 货号='A1001'"), Money(10 - 205));
        SD_VERIFY_AGREES(disagreements(db, books));
    }

    // A card text that is part of two cards (A1 and A12) and equals neither
    // is refused with the count; card A1 itself is taken (see test_till).
    void partialCardRefused()
    {
        TillFixture f;
        f.chooseMember("A1", "A1");
        QCOMPARE(f.till->Edit3->text(), QString("A1"));
        f.till->Edit3->setText("A");
        f.scan("A1001");
        QTest::keyClick(f.till->Edit1, Qt::Key_F5);
        QCOMPARE(f.script.texts(), QStringList{"没有相似的会员卡号数为：2个"});
        QVERIFY(f.script.unexpectedDialogs.isEmpty());  // no payment dialog
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(0));
        QCOMPARE(f.lines(), 1);
    }

    void emptyTicketRefused()
    {
        TillFixture f;
        QTest::keyClick(f.till->Edit1, Qt::Key_F5);
        QCOMPARE(f.script.texts(), QStringList{"无购买商品记录！！"});
        QVERIFY(f.script.unexpectedDialogs.isEmpty());
    }

    void paymentCancelledKeepsTicket()
    {
        TillFixture f;
        f.scan("A1001");
        f.pay([](till::TFshoukuan_tishi* d) { QTest::keyClick(d->Edit13, Qt::Key_Escape); });
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(0));
        QCOMPARE(f.lines(), 1);
        QCOMPARE(f.till->Label27->text(), QString("50"));
    }

    // The third detail row cannot be written: nothing is kept, and once the
    // fault is gone the sale posts with the same number.
    void failureOnThirdDetailRowKeepsNothing()
    {
        TillFixture f;
        Db& db = f.shop.main();
        if (db.isPostgres()) {
            db.execRaw("create function refuse_bad() returns trigger language plpgsql as $$ begin "
                       "if new.品名 = '坏品' then raise exception '明细写入失败'; end if; return new; end $$");
            db.execRaw("create trigger refuse_bad before insert on 销售明细表 for each row execute function refuse_bad()");
        } else {
            db.execRaw("create trigger refuse_bad before insert on 销售明细表 when new.品名 = '坏品' "
                       "begin select raise(abort, '明细写入失败'); end");
        }
        f.chooseMember("9001", "9001");
        f.scan("A1001");
        f.scan("B2001", "M", "白");
        f.scan("F6001");
        f.payCash();
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.lastText().startsWith("销售失败，错误提示："), qPrintable(f.script.lastText()));
        QVERIFY2(f.script.lastText().contains("明细写入失败"), qPrintable(f.script.lastText()));
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(0));
        QCOMPARE(f.number("select count(*) from 销售明细表"), Money(0));
        QCOMPARE(f.number("select count(*) from 库存尺码表"), Money(2));
        QCOMPARE(f.number("select count(*) from 库存总表"), Money(2));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(5));
        QCOMPARE(f.number("select 数量 from 库存总表 where 货号='A1001'"), Money(8));
        QCOMPARE(f.number("select 数量 from 商品列表 where 货号='A1001'"), Money(10));
        QCOMPARE(f.number("select 积分 from 零售会员 where 手工编码='9001'"), Money(10));
        QCOMPARE(f.lines(), 3);
        QCOMPARE(f.till->Label27->text(), QString("90"));
        QCOMPARE(f.till->Edit3->text(), QString("9001"));

        db.execRaw("drop trigger refuse_bad" + QString(db.isPostgres() ? " on 销售明细表" : ""));
        f.script.clear();
        f.payCash();
        QCOMPARE(f.script.texts(), QStringList());
        QCOMPARE(f.text("select 销售辅助单号 from 销售总表"), todayFirst());
        QCOMPARE(f.number("select count(*) from 销售明细表"), Money(3));
        QCOMPARE(f.lines(), 0);
        SD_VERIFY_AGREES(f.disagreements());
    }

    // Printing fails after the commit: the sale stays posted, the till is emptied.
    void printingFailureEmptiesTill()
    {
        TillFixture f;
        AppContext.PrintCopies = "两份";
        f.till->cb1->click();
        f.scan("A1001");
        f.payCash();
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.lastText().contains("两份"), qPrintable(f.script.lastText()));
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(1));
        QCOMPARE(f.lines(), 0);
        QCOMPARE(f.till->Label27->text(), QString("0"));
        // pressing F5 again cannot post it twice
        f.script.clear();
        QTest::keyClick(f.till->Edit1, Qt::Key_F5);
        QCOMPARE(f.script.texts(), QStringList{"无购买商品记录！！"});
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(1));
    }

    // The receipt's variables of a split member sale: the change printed is
    // the change handed back (due 229.5, paid 200 + 20 + 30).
    void receiptVariables()
    {
        Shop shop;
        seedShop(shop.main());
        till::Sale s;
        s.memberCard = "9001";
        s.operatorName = "admin";
        s.payment.due = Money::parse("229.5");
        s.payment.way = till::WayOfPayment::Split;
        s.payment.cash = Money(200);
        s.payment.voucher = Money(20);
        s.payment.creditCard = Money(30);
        const auto v = till::receiptVariables(shop.main(), s, "202601010001", Money(3), "赵六", QDateTime::currentDateTime());
        QCOMPARE(v.value("合计金额"), QString("229.5"));
        QCOMPARE(v.value("付款"), QString("200"));
        QCOMPARE(v.value("找零"), QString("20.5"));
        QCOMPARE(v.value("代金卷支付"), QString("20"));
        QCOMPARE(v.value("信用卡支付"), QString("30"));
        QCOMPARE(v.value("会员姓名"), QString("[赵六]"));
        QCOMPARE(v.value("本次积分"), QString("229.5"));
        QCOMPARE(v.value("累计积分"), QString("10"));
        QCOMPARE(v.value("合计数量"), QString("3"));
        QCOMPARE(v.value("小票编号"), QString("202601010001"));
        s.memberCard.clear();
        s.payment.way = till::WayOfPayment::SignedBill;
        const auto w = till::receiptVariables(shop.main(), s, "202601010001", Money(3), "", QDateTime::currentDateTime());
        QCOMPARE(w.value("付款"), QString("0"));
        QCOMPARE(w.value("找零"), QString("0"));
        QVERIFY(!w.contains("本次积分"));
        QCOMPARE(w.value("累计积分"), QString());
    }
};

QTEST_MAIN(TestSale)
#include "test_sale.moc"
