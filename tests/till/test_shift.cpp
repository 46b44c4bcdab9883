// The shift close: cash in and out, X and Z reports checked against the
// stored rows, closes racing postings, the report template, the window.
#include "tillfixture.h"

#include <QFile>
#include <QComboBox>
#include <QPlainTextEdit>
#include <grid.h>
#include <Ujiaoban.h>
#include <Ujiaoban_jilu.h>
#include <memberservice.h>
#include <offlinetill.h>
#include <report.h>
#include <schema.h>
#include <shift.h>
#include <tenders.h>

using namespace sd;
using namespace sd::test;
using till::Payment;
using till::WayOfPayment;
namespace shift = sd::till::shift;

namespace {

const shift::Who Till1{"收银1", "admin"};

Payment cash(Money due)
{
    Payment p;
    p.due = due;
    p.received = due;
    return p;
}

Payment split(Money due, Money cashPart, Money voucher, Money stored, Money card, QVector<till::MobileAmount> mobile = {})
{
    Payment p;
    p.way = WayOfPayment::Split;
    p.due = due;
    p.cash = cashPart;
    p.voucher = voucher;
    p.stored = stored;
    p.creditCard = card;
    p.mobile = mobile;
    return p;
}

Payment mobile(Money due, const QString& tender, const QString& ref = {})
{
    Payment p;
    p.way = WayOfPayment::Mobile;
    p.due = due;
    p.mobile = {{tender, due, ref}};
    return p;
}

// Posts `pieces` of A1001 S/黑 at 50 through the till's posting; a sale sold
// offline at `at` carries its provisional number.
QString post(Db& db, int pieces, Payment p, const shift::Who& who, const QString& card = {}, const QDateTime& at = {},
             const QString& provisional = {})
{
    till::TicketLine l;
    l.articleId = selectAll(db, "select id from 商品列表 where 货号='A1001'").value(0, "id").toLongLong();
    l.name = "T恤";
    l.category = "上衣";
    l.size = "S";
    l.colour = "黑";
    l.listPrice = l.price = Money(50);
    l.rate = Money(100);
    l.setQuantity(Money(pieces));
    till::Sale s;
    s.warehouse = "一号店仓";
    s.operatorName = who.operatorName;
    s.workstation = who.workstation;
    s.memberCard = card;
    p.due = l.amount;
    s.payment = p;
    if (!provisional.isEmpty()) {
        s.saleId = till::offline::newSaleId();
        s.provisionalNumber = provisional;
    }
    return till::postSale(db, {l}, s, at.isValid() ? at : QDateTime::currentDateTime());
}

void copyTemplate(Shop& shop)
{
    const QString from = QDir(qEnvironmentVariable("SHOPDESK_SOURCE_DIR")).filePath("setup/files/交班报表.sdr");
    QFile::remove(shop.file("交班报表.sdr"));
    QVERIFY2(QFile::copy(from, shop.file("交班报表.sdr")), qPrintable(from));
}

Money sumOf(Shop& shop, const QString& sql, const QVariantMap& p = {}) { return Money::fromVariant(shop.scalar(sql, p)); }

}  // namespace

class TestShift : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // Cash, mobile, split, stored-value and voucher sales, a return, a cash
    // top-up, a paid-out and a float: X and Z equal the stored rows' sums, Z
    // marks exactly those sales and keeps the shift record.
    void figuresEqualTheStoredRows()
    {
        Shop shop;
        Db& db = shop.main();
        seedShop(db);
        post(db, 2, cash(Money(100)), Till1);                                                      // 现金 100
        post(db, 1, mobile(Money(50), "微信", "134567890123456789"), Till1);                       // 微信 50
        post(db, 3, split(Money(150), Money(60), {}, {}, Money(40), {{"支付宝", Money(50), {}}}), Till1);  // 现金 60 支付宝 50 信用卡 40
        post(db, 1, split(Money(50), {}, {}, Money(50), {}), Till1, "8001");                        // 储值支付 50
        post(db, 1, split(Money(50), {}, Money(50), {}, {}), Till1);                                // 代金卷 50
        post(db, -1, cash(Money(-50)), Till1);                                                      // a return: 现金 -50
        // Not this shift: another operator here, this operator elsewhere.
        post(db, 1, cash(Money(50)), {"收银1", "小周"});
        post(db, 1, cash(Money(50)), {"收银2", "admin"});
        members::TopUp t;
        t.id = shop.scalar("select id from 零售会员 where 手工编码='9001'").toLongLong();
        t.amount = Money(200);
        t.at = QDateTime::currentDateTime();
        t.workstation = Till1.workstation;
        t.operatorName = Till1.operatorName;
        members::topUp(db, t);
        shift::addCashEntry(db, Till1, shift::Float, Money(500), "开班", QDateTime::currentDateTime());
        shift::addCashEntry(db, Till1, shift::PaidOut, Money(30), "买水", QDateTime::currentDateTime());

        const QString ofShift = "select sum(金额) from 销售支付 join 销售总表 on 销售总表.销售单号=销售支付.销售单号 "
                                "where 工作站='收银1' and 操作员='admin' and 方式=:方式";
        const auto check = [&](const shift::Figures& f) {
            QCOMPARE(f.retailCount, qint64(6));
            QCOMPARE(f.retailAmount, Money(350));
            QCOMPARE(f.returnCount, qint64(1));
            QCOMPARE(f.returnAmount, Money(-50));
            const QMap<QString, Money> literal{{"现金", Money(110)}, {"微信", Money(50)}, {"支付宝", Money(50)},
                                               {"信用卡", Money(40)}, {"储值支付", Money(50)}, {"代金卷", Money(50)}};
            QCOMPARE(f.retail.size(), literal.size());
            for (auto it = literal.cbegin(); it != literal.cend(); ++it) {
                QCOMPARE(f.tender(f.retail, it.key()), it.value());
                QCOMPARE(f.tender(f.retail, it.key()), sumOf(shop, ofShift, {{"方式", it.key()}}));
            }
            QCOMPARE(f.topUpCount, qint64(1));
            QCOMPARE(f.tender(f.topUps, "现金"), Money(200));
            QCOMPARE(f.floatAmount, Money(500));
            QCOMPARE(f.paidOut, Money(30));
            QCOMPARE(f.expectedCash(), Money(780));  // 500 + 110 + 200 - 30
        };
        const shift::Figures x = shift::xReport(db, Till1, QDateTime::currentDateTime());
        check(x);
        QCOMPARE(sumOf(shop, "select count(*) from 销售总表 where 交班完毕='是'"), Money(0));

        const shift::Figures z = shift::zReport(db, Till1, Money(775), QDateTime::currentDateTime());
        check(z);
        QCOMPARE(z.difference(), Money(-5));
        QCOMPARE(sumOf(shop, "select count(*) from 销售总表 where 交班完毕='是'"), Money(6));
        QCOMPARE(sumOf(shop, "select count(*) from 销售总表 where 交班编号=:n", {{"n", z.number}}), Money(6));
        QCOMPARE(sumOf(shop, "select count(*) from 销售总表 where 交班完毕='否'"), Money(2));
        QCOMPARE(sumOf(shop, "select count(*) from 钱箱记录 where 交班编号=:n", {{"n", z.number}}), Money(2));
        QCOMPARE(sumOf(shop, "select count(*) from 充值记录 where 交班编号=:n", {{"n", z.number}}), Money(1));
        QCOMPARE(sumOf(shop, "select 应有现金 from 交班记录"), Money(780));
        QCOMPARE(sumOf(shop, "select 差额 from 交班记录"), Money(-5));
        // The record reads back as it was closed.
        const shift::Figures again = shift::closedShift(db, z.number);
        check(again);
        QVERIFY(again.counted);
        QCOMPARE(*again.counted, Money(775));
        QCOMPARE(again.who.workstation, QString("收银1"));

        // The next shift starts empty; a later sale lands in it.
        const shift::Figures next = shift::xReport(db, Till1, QDateTime::currentDateTime());
        QCOMPARE(next.retailCount, qint64(0));
        QCOMPARE(next.expectedCash(), Money(0));
        post(db, 1, cash(Money(50)), Till1);
        QCOMPARE(shift::xReport(db, Till1, QDateTime::currentDateTime()).retailCount, qint64(1));
    }

    // Sales from before workstations were recorded belong to their
    // operator's first close, wherever it is.
    void salesWithoutWorkstationGoToTheFirstClose()
    {
        Shop shop;
        Db& db = shop.main();
        seedShop(db);
        post(db, 1, cash(Money(50)), Till1);
        execSql(db, "update 销售总表 set 工作站=null");
        const shift::Figures z = shift::zReport(db, {"收银9", "admin"}, Money(50), QDateTime::currentDateTime());
        QCOMPARE(z.retailCount, qint64(1));
        QCOMPARE(shift::zReport(db, Till1, Money(0), QDateTime::currentDateTime()).retailCount, qint64(0));
    }

    // Sales posted before 销售支付 existed get their tenders from the header
    // columns by the upgrade, once however often it runs.
    void upgradeFillsTendersOfOlderSales()
    {
        Shop shop;
        Db& db = shop.main();
        execSql(db, "insert into 销售总表 (销售单号,销售辅助单号,销售类型,操作员,折后金额,现金收入,代金卷,信用卡收取,账户支付,收款方式,交班完毕) values "
                    "('LS1','1','零售','admin',100,40,20,30,10,null,'否'),('LS2','2','零售','admin',50,0,0,0,0,'签单','否'),"
                    "('PF3','PF3','批发','admin',80,80,0,0,0,null,'否')");
        for (int run = 0; run < 2; ++run)
            for (const QString& sql : schema::dataUpgrades(db.kind(), schema::TenderUpgradeVersion)) execSql(db, sql);
        const DataTable rows = selectAll(db, "select 销售单号,方式,金额 from 销售支付 order by 销售单号,方式");
        QStringList got;
        for (int r = 0; r < rows.size(); ++r)
            got << rows.value(r, "销售单号").toString() + ' ' + rows.value(r, "方式").toString() + ' '
                       + Money::fromVariant(rows.value(r, "金额")).toString();
        QStringList want{"LS1 代金卷 20", "LS1 信用卡 30", "LS1 储值支付 10", "LS1 现金 40", "LS2 签单 50"};
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        QCOMPARE(got, want);
        // Wholesale is summed from its header, apart from the retail tenders.
        const shift::Figures x = shift::xReport(db, {"收银1", "admin"}, QDateTime::currentDateTime());
        QCOMPARE(x.tender(x.retail, "现金"), Money(40));
        QCOMPARE(x.wholesaleCash, Money(80));
        QCOMPARE(x.expectedCash(), Money(120));
    }

    // A close with nothing to close is a zero report.
    void emptyCloseIsAZeroReport()
    {
        Shop shop;
        const shift::Figures z = shift::zReport(shop.main(), Till1, Money(0), QDateTime::currentDateTime());
        QCOMPARE(z.retailCount, qint64(0));
        QCOMPARE(z.expectedCash(), Money(0));
        QCOMPARE(z.difference(), Money(0));
        QCOMPARE(sumOf(shop, "select count(*) from 交班记录"), Money(1));
    }

    // Entries are corrected once, by their opposite, never edited.
    void cashEntriesCorrectedByOpposites()
    {
        Shop shop;
        Db& db = shop.main();
        const qint64 in = shift::addCashEntry(db, Till1, shift::PaidIn, Money(80), "找零备用", QDateTime::currentDateTime());
        const qint64 fix = shift::correctCashEntry(db, Till1, in, QDateTime::currentDateTime());
        QCOMPARE(sumOf(shop, "select 金额 from 钱箱记录 where id=:id", {{"id", fix}}), Money(-80));
        QCOMPARE(shift::xReport(db, Till1, QDateTime::currentDateTime()).paidIn, Money(0));
        QVERIFY_THROWS_EXCEPTION(DbError, shift::correctCashEntry(db, Till1, in, QDateTime::currentDateTime()));
        QVERIFY_THROWS_EXCEPTION(DbError, shift::correctCashEntry(db, Till1, fix, QDateTime::currentDateTime()));
        QVERIFY_THROWS_EXCEPTION(DbError, shift::correctCashEntry(db, Till1, 999999, QDateTime::currentDateTime()));
        QVERIFY_THROWS_EXCEPTION(MoneyError, shift::addCashEntry(db, Till1, shift::PaidOut, Money(0), "", QDateTime::currentDateTime()));
        QVERIFY_THROWS_EXCEPTION(MoneyError, shift::addCashEntry(db, Till1, shift::PaidOut, Money(-5), "", QDateTime::currentDateTime()));
        QCOMPARE(sumOf(shop, "select count(*) from 钱箱记录"), Money(2));
    }

    // Counted cash: a total or pieces per denomination.
    void countedCash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");  // the amount, or the message
        QTest::newRow("whole") << "780" << "780";
        QTest::newRow("cents") << " 12.5 " << "12.5";
        QTest::newRow("no number") << "七百" << "实点现金必须是数字";
        QTest::newRow("empty") << "" << "实点现金必须是数字";
        QTest::newRow("negative") << "-1" << "实点现金不能是负数";
        QTest::newRow("beyond a drawer") << "100000001" << "实点现金“100000001”太大";
        QTest::newRow("beyond money") << "99999999999999999999" << "实点现金“99999999999999999999”太大";
    }
    void countedCash()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        try {
            QCOMPARE(shift::parseCounted(text).toString(), result);
        } catch (const MoneyError& e) {
            QCOMPARE(e.text, result);
        }
    }
    void countedFromPieces()
    {
        QCOMPARE(shift::countedFromPieces({"2", "", "1", "", "", "3", "1", "4"}), Money::parse("223.9"));
        QVERIFY_THROWS_EXCEPTION(MoneyError, shift::countedFromPieces({"1.5"}));
        QVERIFY_THROWS_EXCEPTION(MoneyError, shift::countedFromPieces({"-1"}));
        QVERIFY_THROWS_EXCEPTION(MoneyError, shift::countedFromPieces({"99999999999"}));
    }

    // Two workstations close again and again while a third posts sales into
    // both shifts: every sale lands in exactly one close, and the closes add
    // up to the sales and their tenders.
    void closesWhileAnotherPosts()
    {
        Shop shop;
        seedShop(shop.main());
        const shift::Who a{"A", "甲"}, b{"B", "乙"};
        const QStringList failed = shop.runWorkstations(3, 8, [&](Db& db, int, int w) {
            if (w == 2) {
                post(db, 1, cash(Money(50)), a);
                post(db, 2, mobile(Money(100), "微信"), b);
                post(db, 1, cash(Money(50)), a);
            } else {
                shift::zReport(db, w == 0 ? a : b, Money(0), QDateTime::currentDateTime());
            }
        });
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join('\n')));
        for (const shift::Who& who : {a, b}) shift::zReport(shop.main(), who, Money(0), QDateTime::currentDateTime());
        QCOMPARE(sumOf(shop, "select count(*) from 销售总表 where 交班完毕<>'是' or 交班编号 is null"), Money(0));
        // Every stamp names a close of the sale's own workstation.
        QCOMPARE(sumOf(shop, "select count(*) from 销售总表 where not exists (select 1 from 交班记录 where "
                             "交班记录.交班编号=销售总表.交班编号 and 交班记录.工作站=销售总表.工作站)"),
                 Money(0));
        for (const QString& ws : {QString("A"), QString("B")}) {
            const QVariantMap p{{"ws", ws}};
            QCOMPARE(sumOf(shop, "select sum(零售笔数) from 交班记录 where 工作站=:ws", p), ws == "A" ? Money(16) : Money(8));
            QCOMPARE(sumOf(shop, "select sum(零售金额) from 交班记录 where 工作站=:ws", p),
                     sumOf(shop, "select sum(折后金额) from 销售总表 where 工作站=:ws", p));
            QCOMPARE(sumOf(shop, "select sum(交班明细.金额) from 交班明细 join 交班记录 on 交班记录.交班编号=交班明细.交班编号 "
                                 "where 工作站=:ws",
                           p),
                     sumOf(shop, "select sum(金额) from 销售支付 join 销售总表 on 销售总表.销售单号=销售支付.销售单号 "
                                 "where 工作站=:ws",
                           p));
        }
    }

    // The Z report laid out with the shipped template, its text read back.
    void zReportRendered()
    {
        Shop shop;
        Db& db = shop.main();
        seedShop(db);
        copyTemplate(shop);
        post(db, 1, mobile(Money(50), "微信"), Till1);
        post(db, 1, cash(Money(50)), Till1);
        shift::addCashEntry(db, Till1, shift::Float, Money(200), "", QDateTime::currentDateTime());
        const shift::Figures z = shift::zReport(db, Till1, Money(245), QDateTime::currentDateTime());
        const QString text = till::prepareShiftReport(z, QDateTime::currentDateTime()).texts().join('\n');
        for (const QString& part : {QString("Z 报表（交班）"), "交班编号：" + z.number, QString("工作站：收银1"),
                                    QString("零售 2 笔"), QString("应有现金：250"), QString("实点现金：245"),
                                    QString("差额：-5 短款"), QString("备用金：200")})
            QVERIFY2(text.contains(part), qPrintable(part + " not in:\n" + text));
        QVERIFY(text.contains("微信\n1\n50"));
        QVERIFY(text.contains("现金\n1\n50"));
    }

    // A sale sold offline that reaches the server after a close of its
    // operator at its workstation had counted the drawer (the close ended
    // when or after the sale was made) is late: the next shift sums it, lists
    // it with its provisional number and leaves its cash out of the drawer.
    void lateOfflineSaleMarkedInTheNextShift_data()
    {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<int>("soldAt");  // minutes after 10:00 yesterday; the shift closed at 60
        QTest::addColumn<bool>("sentBeforeTheClose");
        QTest::addColumn<QString>("provisional");
        QTest::addColumn<bool>("late");
        QTest::newRow("sent after its shift closed") << "收银1" << 10 << false << "收银1-1" << true;
        QTest::newRow("sold in the second of the close") << "收银1" << 60 << false << "收银1-1" << true;
        QTest::newRow("sent before its shift closed") << "收银1" << 10 << true << "收银1-1" << false;
        QTest::newRow("sold offline after the close") << "收银1" << 70 << false << "收银1-1" << false;
        QTest::newRow("no close at its own workstation") << "收银2" << 10 << false << "收银2-1" << false;
        QTest::newRow("not sold offline") << "收银1" << 10 << false << "" << false;
    }
    void lateOfflineSaleMarkedInTheNextShift()
    {
        QFETCH(QString, workstation);
        QFETCH(int, soldAt);
        QFETCH(bool, sentBeforeTheClose);
        QFETCH(QString, provisional);
        QFETCH(bool, late);
        Shop shop;
        Db& db = shop.main();
        seedShop(db);
        copyTemplate(shop);
        const QDateTime t0(QDate::currentDate().addDays(-1), QTime(10, 0));
        const shift::Who who{workstation, "admin"};
        const auto sell = [&] { post(db, 1, cash(Money(50)), who, {}, t0.addSecs(soldAt * 60), provisional); };
        if (sentBeforeTheClose) sell();
        shift::zReport(db, Till1, Money(sentBeforeTheClose ? 50 : 0), t0.addSecs(60 * 60));
        if (!sentBeforeTheClose) sell();

        const Money cashHere = !sentBeforeTheClose && !late ? Money(50) : Money();
        const auto check = [&](const shift::Figures& f) {
            QCOMPARE(f.late.size(), qsizetype(late ? 1 : 0));
            QCOMPARE(f.retailCount, qint64(sentBeforeTheClose ? 0 : 1));
            QCOMPARE(f.expectedCash(), cashHere);
            const DataTable lines = shift::reportLines(f);
            QCOMPARE(qsizetype(lines.size()), f.retail.size() + f.late.size());
            if (!late) return;
            QCOMPARE(f.late[0].provisional, provisional);
            QCOMPARE(f.late[0].time, t0.addSecs(soldAt * 60));
            QCOMPARE(f.late[0].amount, Money(50));
            QCOMPARE(f.late[0].cash, Money(50));
            QCOMPARE(f.lateCash(), Money(50));
            QCOMPARE(f.tender(f.retail, "现金"), Money(50));  // summed, never silently
            QCOMPARE(lines.rows.last(), (QVector<QVariant>{"迟到", provisional, "1", "50"}));
            // Its time is not when the next shift began.
            QVERIFY(f.start > t0.addSecs(soldAt * 60));
        };
        const QDateTime end = t0.addSecs(120 * 60);
        check(shift::xReport(db, who, end));
        const shift::Figures z = shift::zReport(db, who, Money(0), end);
        check(z);
        check(shift::closedShift(db, z.number));
        QCOMPARE(sumOf(shop, "select 应有现金 from 交班记录 where 交班编号=:n", {{"n", z.number}}), cashHere);
        const QString text = till::prepareShiftReport(z, end).texts().join('\n');
        QCOMPARE(text.contains("迟到销售"), late);
        if (late) QVERIFY2(text.contains("迟到\n" + provisional + "\n1\n50"), qPrintable(text));
        // The shift the sale was sold in stays as it was closed.
        QCOMPARE(shift::closedShift(db, shift::history(db, {}).value(1, "交班编号").toString()).late.size(), qsizetype(0));
    }

    // This workstation's outbox holds sales no close has seen: the window says
    // how many wait and how many were refused, and asks before closing.
    void closeAsksWhileTheOutboxHoldsSales()
    {
        TillFixture f;
        copyTemplate(f.shop);
        QTemporaryDir printed;
        report::setPrintRedirect(printed.path());
        const auto noPrinting = qScopeGuard([] { report::setPrintRedirect({}); });
        till::offline::Controller& c = till::offline::Controller::instance();
        c.start(PgParams(), f.shop.dir(), false);  // the outbox only: nothing reaches a server here
        const auto stop = qScopeGuard([&] { c.stop(); });
        till::TFjiaoban w;
        w.show();
        QVERIFY(!w.Memo1->toPlainText().contains("离线销售"));
        for (int i = 0; i < 3; ++i) {
            till::Sale s;
            s.saleId = till::offline::newSaleId();
            s.payment = cash(Money(50));
            till::offline::storeSale(c.outbox(), {}, s, QDateTime::currentDateTime(), "收银1");
        }
        execSql(c.outbox(), "update 待发销售 set 状态='拒绝' where 序号=3");
        const QString note = shift::outboxNote(2, 1);
        QVERIFY(note.contains("2 笔等待上传") && note.contains("1 笔被拒绝"));
        w.Refresh();
        QVERIFY2(w.Memo1->toPlainText().contains(note), qPrintable(w.Memo1->toPlainText()));

        f.type(w.Edit1, "0");
        f.script.clear();
        f.script.answer(ui::Answer::Cancel);
        w.Button3->click();
        QCOMPARE(f.script.texts(), QStringList{note + "\n确实要交班吗？交班后本班的销售不能再交班。"});
        QCOMPARE(f.number("select count(*) from 交班记录"), Money(0));
        w.Button3->click();  // answered OK
        QCOMPARE(f.number("select count(*) from 交班记录"), Money(1));
        QVERIFY(f.script.lastText().startsWith("交班完毕"));
        QCOMPARE(QDir(printed.path()).entryList(QDir::Files).size(), 1);
        shift::Figures z = shift::closedShift(f.shop.main(), shift::history(f.shop.main(), {}).value(0, "交班编号").toString());
        z.outboxWaiting = 2;
        z.outboxRefused = 1;
        QVERIFY(till::prepareShiftReport(z, QDateTime::currentDateTime()).texts().join("").contains("2 笔等待上传"));
    }

    // The window: bad counts change nothing; a close with nothing to close
    // prints a zero report and opens the history.
    void windowRefusesBadCountsAndCloses()
    {
        TillFixture f;
        copyTemplate(f.shop);
        QTemporaryDir printed;
        report::setPrintRedirect(printed.path());
        AppContext.ProgramTitle = "店铺";
        till::TFjiaoban w;
        w.show();
        for (const QString& bad : {QString("abc"), QString("99999999999999999999")}) {
            f.script.clear();
            f.type(w.Edit1, bad);
            w.Button3->click();
            QCOMPARE(f.script.messages.size(), 1);
            QVERIFY(f.script.lastText().startsWith("实点现金"));
        }
        QCOMPARE(f.number("select count(*) from 交班记录"), Money(0));

        f.type(w.EditMianzhi[0], "1");  // one 100
        QCOMPARE(w.Edit1->text(), QString("100"));
        QCOMPARE(w.Label2->text(), QString("长款 100 元"));
        f.script.clear();
        w.Button3->click();  // the confirmation is answered OK
        QCOMPARE(f.script.texts().size(), 2);
        QVERIFY(f.script.lastText().startsWith("交班完毕，交班编号：JB"));
        QCOMPARE(f.number("select count(*) from 交班记录"), Money(1));
        QCOMPARE(f.number("select 差额 from 交班记录"), Money(100));
        QCOMPARE(QDir(printed.path()).entryList(QDir::Files).size(), 1);

        AppContext.Rights[4] = "11110";  // may close, may not see others
        till::TFjiaoban_jilu h;
        h.exportDir = printed.path();
        h.show();
        QCOMPARE(h.DBGridEh1->model()->rowCount(), 1);
        QVERIFY(!h.ComboBox2->isEnabled());
        h.Button3->click();
        QVERIFY(QFile::exists(h.lastExport));
        h.DBGridEh1->setCurrentRow(0);
        h.Button2->click();
        QCOMPARE(QDir(printed.path()).entryList({"*.pdf"}, QDir::Files).size(), 2);
        report::setPrintRedirect({});
    }
};

QTEST_MAIN(TestShift)
#include "test_shift.moc"
