// Selling while the server is away: the local copy, the outbox and sending
// it, against a PostgreSQL cluster of the test's own that it stops and
// starts. Workstation processes killed mid-way are children of this test
// (the test executable run again on one of the child* functions).
#include "tillfixture.h"

#include <QComboBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <Ulogin.h>
#include <Umain.h>
#include <Uxiaoshou_chaxun.h>
#include <kfini.h>
#include <offline.h>
#include <offlinestate.h>
#include <offlinetill.h>
#include <settings.h>
#include <stockposting.h>
#include <winregistry.h>
#include <cstdio>
#include <signal.h>

using namespace sd;
using namespace sd::test;
namespace off = sd::till::offline;

namespace {

const char* ChildVariable = "SHOPDESK_OFFLINE_CHILD";  // the child's outbox file
bool isChild() { return qEnvironmentVariableIsSet(ChildVariable); }

Money money(Db& db, const QString& sql) { return Money::fromVariant(selectAll(db, sql).rows.value(0).value(0)); }
int count(Db& db, const QString& sql) { return selectAll(db, sql).rows.value(0).value(0).toInt(); }

// A two-line sale of A1001 S/黑 and B2001 M/白, made without the till.
QVector<till::TicketLine> twoLines(Db& db)
{
    QVector<till::TicketLine> lines;
    for (const auto& [number, size, colour] : {std::tuple{"A1001", "S", "黑"}, std::tuple{"B2001", "M", "白"}}) {
        const till::Article a = till::articleByNumber(db, QString::fromUtf8(number));
        till::TicketLine l;
        l.articleId = a.id;
        l.name = a.name;
        l.category = a.category;
        l.size = QString::fromUtf8(size);
        l.colour = QString::fromUtf8(colour);
        l.listPrice = a.retailPrice;
        l.rate = Money(100);
        l.setQuantity(Money(1));
        l.setPrice(a.retailPrice);
        lines << l;
    }
    return lines;
}

till::Sale saleOf(const QVector<till::TicketLine>& lines, const QString& card = {})
{
    till::Sale s;
    s.warehouse = QStringLiteral("一号店仓");
    s.operatorName = QStringLiteral("admin");
    s.memberCard = card;
    s.saleId = off::newSaleId();
    for (const till::TicketLine& l : lines) s.payment.due += l.amount;
    s.payment.received = s.payment.due;
    return s;
}

// The size stock of the copy: "货号 尺码/颜色 库房=数量" of every row, sorted.
QStringList localStock(Db& local)
{
    QStringList out;
    const DataTable t = selectAll(local, QStringLiteral("select a.货号,s.商品尺码,s.颜色,s.库房名称,s.数量 from 库存尺码表 s "
                                                        "join 商品列表 a on a.id=s.商品编码"));
    for (int r = 0; r < t.size(); ++r)
        out << QStringLiteral("%1 %2/%3 %4=%5")
                   .arg(t.value(r, QStringLiteral("货号")).toString(), t.value(r, QStringLiteral("商品尺码")).toString(),
                        t.value(r, QStringLiteral("颜色")).toString(), t.value(r, QStringLiteral("库房名称")).toString(),
                        Money::fromVariant(t.value(r, QStringLiteral("数量"))).toString());
    out.sort();
    return out;
}

// One line of `quantity` pieces of an article, as the till makes it.
QVector<till::TicketLine> lineOf(Db& db, const QString& number, const QString& size, const QString& colour, int quantity)
{
    const till::Article a = till::articleByNumber(db, number);
    till::TicketLine l;
    l.articleId = a.id;
    l.name = a.name;
    l.size = size;
    l.colour = colour;
    l.listPrice = a.retailPrice;
    l.rate = Money(100);
    l.setQuantity(Money(quantity));
    l.setPrice(a.retailPrice);
    return {l};
}

}  // namespace

class TestOffline : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster;

    // The server of the fixture's shop, on a connection of its own.
    std::unique_ptr<Db> server(TillFixture& f)
    {
        auto db = std::make_unique<Db>();
        db->openPostgres(pgServer(f.shop.pgDatabase()));
        return db;
    }
    // Runs this executable on `function` with the child's variables.
    void startChild(QProcess& p, const QString& function, const QString& outbox, TillFixture& f)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), outbox);
        env.insert(QStringLiteral("SHOPDESK_OFFLINE_DB"), f.shop.pgDatabase());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QCoreApplication::applicationFilePath(), {function});
        QVERIFY(p.waitForStarted());
    }
    // Reads the child's lines until one starts with `prefix` `times` times.
    static void waitFor(QProcess& p, const QString& prefix, int times)
    {
        int seen = 0;
        while (seen < times) {
            if (!p.canReadLine() && !p.waitForReadyRead(60000)) QFAIL("the child stopped answering");
            while (p.canReadLine())
                if (QString::fromUtf8(p.readLine()).startsWith(prefix)) ++seen;
        }
    }
    // kf.ini of the fixture's installation names its server in the network
    // mode; starting linkconf is counted.
    int linkconfStarts = 0;
    void networkInstallation(TillFixture& f)
    {
        const PgParams pg = pgServer(f.shop.pgDatabase());
        KfIni kf(settings::kfIniPath());
        kf.setRunMode(KfIni::Network);
        kf.setConnection({pg.host + u':' + QString::number(pg.port), pg.database, pg.user, pg.password});
        linkconfStarts = 0;
        TDM::launchLinkconf = [this] { ++linkconfStarts; };
    }
    static void kill9(QProcess& p)
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
    }

private slots:
    void initTestCase()
    {
        if (isChild()) return;
        cluster = std::make_unique<PgCluster>();
        if (!cluster->ok()) QSKIP("no PostgreSQL server could be started (scripts/pg-test-server.sh)");
    }
    void cleanup()
    {
        if (!isChild()) off::Controller::instance().stop();
    }

    void localCopyCarriesOnlyTheChanges()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        Db local;
        off::openLocalCopy(local, f.shop.file(QStringLiteral("local.db")));
        QCOMPARE(QFile::permissions(f.shop.file(QStringLiteral("local.db"))) & 0x0077, QFileDevice::Permissions());
        const off::RefreshResult first = off::refreshLocalCopy(f.shop.main(), local);
        QVERIFY(first.written > 0);
        for (const off::CopiedTable& t : off::copiedTables())
            QCOMPARE(count(local, QStringLiteral("select count(*) from ") + t.name),
                     count(f.shop.main(), QStringLiteral("select count(*) from ") + t.name));
        const off::RefreshResult again = off::refreshLocalCopy(f.shop.main(), local);
        QCOMPARE(again.written, 0);
        QCOMPARE(again.removed, 0);

        execSql(f.shop.main(), QStringLiteral("update 商品列表 set 零售价格=55 where 货号='A1001'"));
        execSql(f.shop.main(), QStringLiteral("delete from 零售会员 where 手工编码='A12'"));
        execSql(f.shop.main(), QStringLiteral("insert into 导购员 (姓名) values ('小王')"));
        const off::RefreshResult changes = off::refreshLocalCopy(f.shop.main(), local);
        QCOMPARE(changes.written, 1 + 2);  // the article; the guides again, a small table without a key
        QCOMPARE(changes.removed, 1 + 1);  // the member; the guides' old row
        QCOMPARE(money(local, QStringLiteral("select 零售价格 from 商品列表 where 货号='A1001'")), Money(55));
        QCOMPARE(count(local, QStringLiteral("select count(*) from 零售会员 where 手工编码='A12'")), 0);
        // The till's own lookups answer from the copy.
        QCOMPARE(till::membersForCard(local, QStringLiteral("8001")).size(), 1);
        QCOMPARE(till::articleByNumber(local, QStringLiteral("B2001")).name, QStringLiteral("长裤"));
    }

    // The till loses the server while selling: one message, lookups from the
    // copy, three sales in the outbox; the server back, each posts once.
    void offlineSalesPostOnceWhenTheServerIsBack()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        off::Controller& c = off::Controller::instance();
        c.start(pgServer(f.shop.pgDatabase()), f.shop.dir(), false);
        off::refreshLocalCopy(f.shop.main(), c.localCopy());
        cluster->halt();

        f.scan(QStringLiteral("A1001"));
        QVERIFY(c.isOffline());
        QCOMPARE(f.script.texts(), QStringList{off::Controller::offlineMessage()});
        QCOMPARE(f.lines(), 1);
        f.payCash();
        const QString ws = settings::workstationName();
        QCOMPARE(f.till->lastNumber(), ws + QStringLiteral("-1"));

        f.chooseMember(QStringLiteral("8001"), QStringLiteral("8001"));
        QCOMPARE(f.till->Edit3->text(), QStringLiteral("8001"));
        f.scan(QStringLiteral("B2001"), QStringLiteral("M"), QStringLiteral("白"));
        f.payCash();
        QCOMPARE(f.till->lastNumber(), ws + QStringLiteral("-2"));

        f.scan(QStringLiteral("A1001"));
        // Stored value cannot be spent offline: nothing is stored for it.
        f.pay([](till::TFshoukuan_tishi* d) {
            d->PageControl2->setCurrentIndex(int(till::WayOfPayment::Split));
            typeInto(d->Edit18, QStringLiteral("50"));
            d->Button1Click();
        });
        QVERIFY2(f.script.lastText().contains(QStringLiteral("储值")), qPrintable(f.script.lastText()));
        QCOMPARE(off::waitingCount(c.outbox()), 2);
        f.payCash();
        QCOMPARE(f.till->lastNumber(), ws + QStringLiteral("-3"));
        QCOMPARE(f.script.texts().count(off::Controller::offlineMessage()), 1);
        QCOMPARE(off::waitingCount(c.outbox()), 3);

        cluster->resume();
        auto db = server(f);
        const off::SendResult sent = off::sendOutbox(*db, c.outbox());
        QCOMPARE(sent.sent, 3);
        QCOMPARE(sent.refused, 0);
        QCOMPARE(off::waitingCount(c.outbox()), 0);
        QCOMPARE(off::sendOutbox(*db, c.outbox()).sent, 0);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售总表")), 3);
        QCOMPARE(count(*db, QStringLiteral("select count(distinct 销售标识) from 销售总表")), 3);
        const DataTable posted =
            selectAll(*db, QStringLiteral("select 销售辅助单号,临时单号 from 销售总表 order by 销售辅助单号"));
        QCOMPARE(posted.value(0, QStringLiteral("销售辅助单号")).toString(), todayFirst());
        for (int r = 0; r < 3; ++r)
            QCOMPARE(posted.value(r, QStringLiteral("临时单号")).toString(), ws + u'-' + QString::number(r + 1));
        // Stock of each unit sold, and the member's points, moved once.
        QCOMPARE(money(*db, QStringLiteral("select s.数量 from 库存尺码表 s join 商品列表 a on a.id=s.商品编码 "
                                           "where 货号='A1001' and 商品尺码='S' and 颜色='黑'")), Money(3));
        QCOMPARE(money(*db, QStringLiteral("select s.数量 from 库存尺码表 s join 商品列表 a on a.id=s.商品编码 "
                                           "where 货号='B2001' and 商品尺码='M' and 颜色='白'")), Money(3));
        QCOMPARE(money(*db, QStringLiteral("select 数量 from 商品列表 where 货号='A1001'")), Money(8));
        QCOMPARE(money(*db, QStringLiteral("select 积分 from 零售会员 where 手工编码='8001'")), Money(30));
        QCOMPARE(money(*db, QStringLiteral("select 帐户余额 from 零售会员 where 手工编码='8001'")), Money(50));
        SD_VERIFY_AGREES(disagreements(*db, f.books));  // on the connection opened since the server came back
    }

    // Stored value never goes offline: whether the till was offline already,
    // lost the server at the balance check or while posting, the tender is
    // refused before anything is stored or posted, the cashier is told at once
    // and the payment dialog stays (or comes back) with its amounts; the sale
    // then goes to the outbox by another tender and posts without stored value.
    void storedValueNeverGoesOffline_data()
    {
        QTest::addColumn<int>("lost");  // 0: offline already, 1: at the balance check, 2: while posting
        QTest::newRow("offline already") << 0;
        QTest::newRow("server lost at the balance check") << 1;
        QTest::newRow("server lost while posting") << 2;
    }
    void storedValueNeverGoesOffline()
    {
        if (isChild()) QSKIP("child");
        QFETCH(int, lost);
        TillFixture f;
        off::Controller& c = off::Controller::instance();
        c.start(pgServer(f.shop.pgDatabase()), f.shop.dir(), false);
        off::refreshLocalCopy(f.shop.main(), c.localCopy());
        f.chooseMember(QStringLiteral("8001"), QStringLiteral("8001"));  // 50 stored
        f.scan(QStringLiteral("A1001"));
        f.script.clear();
        if (lost == 0) c.setOffline(true, f.till.get());
        bool halted = false;
        const auto back = qScopeGuard([&] {
            if (halted) cluster->resume();
        });
        const auto payStored = [](till::TFshoukuan_tishi* d) {
            d->PageControl2->setCurrentIndex(int(till::WayOfPayment::Split));
            typeInto(d->Edit18, QStringLiteral("20"));
            typeInto(d->Edit16, (d->amountDue - Money(20)).toString());
        };
        const auto payCashInstead = [&](till::TFshoukuan_tishi* d) {
            // The amounts are still there for the cashier to change.
            QCOMPARE(d->PageControl2->currentIndex(), int(till::WayOfPayment::Split));
            QCOMPARE(d->Edit18->text(), QStringLiteral("20"));
            QCOMPARE(off::waitingCount(c.outbox()), 0);
            typeInto(d->Edit18, QStringLiteral("0"));
            typeInto(d->Edit16, d->amountDue.toString());
            d->Button1Click();
        };
        f.script.onDialog([&](QDialog* dialog) {
            auto* d = static_cast<till::TFshoukuan_tishi*>(dialog);
            payStored(d);
            if (lost == 1) cluster->halt(), halted = true;
            d->Button1Click();
            if (lost == 2) {
                QVERIFY(!d->isVisible());  // accepted: the posting finds the server gone
                cluster->halt(), halted = true;
                return;
            }
            QVERIFY(d->isVisible());
            payCashInstead(d);
        });
        if (lost == 2)
            f.script.onDialog([&](QDialog* d) { payCashInstead(static_cast<till::TFshoukuan_tishi*>(d)); });
        QTest::keyClick(f.till->Edit1, Qt::Key_F5);

        QCOMPARE(f.script.texts(), (QStringList{off::Controller::offlineMessage(), off::Controller::storedValueRefusal()}));
        QVERIFY(f.script.unexpectedDialogs.isEmpty());
        QCOMPARE(f.till->lastNumber(), settings::workstationName() + QStringLiteral("-1"));
        QCOMPARE(f.lines(), 0);
        const QVector<off::StoredSale> stored = off::waitingSales(c.outbox());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].sale.payment.stored, Money());

        if (halted) cluster->resume(), halted = false;
        auto db = server(f);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售总表")), 0);
        QCOMPARE(off::sendOutbox(*db, c.outbox()).sent, 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售支付 where 方式='储值支付'")), 0);
        QCOMPARE(money(*db, QStringLiteral("select 帐户余额 from 零售会员 where 手工编码='8001'")), Money(50));
        QCOMPARE(money(*db, QStringLiteral("select sum(金额) from 销售支付")), money(*db, QStringLiteral("select 折后金额 from 销售总表")));
    }

    // The background thread finds the server gone and back by itself, and
    // sends what waits.
    void theWorkerTakesTheTillOfflineAndBack()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        off::Controller& c = off::Controller::instance();
        c.start(pgServer(f.shop.pgDatabase()), f.shop.dir(), true);
        // The first refresh is through when its last table is there.
        QTRY_VERIFY_WITH_TIMEOUT(count(c.localCopy(), QStringLiteral("select count(*) from 库房名称")) > 0, 60000);
        cluster->halt();
        c.wake();
        QTRY_VERIFY_WITH_TIMEOUT(c.isOffline(), 60000);
        QCOMPARE(f.script.texts(), QStringList{off::Controller::offlineMessage()});
        f.scan(QStringLiteral("A1001"));  // the copy was refreshed at start
        f.payCash();
        QCOMPARE(off::waitingCount(c.outbox()), 1);
        cluster->resume();
        c.wake();
        QTRY_VERIFY_WITH_TIMEOUT(!c.isOffline() && off::waitingCount(c.outbox()) == 0, 60000);
        auto db = server(f);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售总表 where 临时单号 is not null")), 1);
    }

    // The server took the commit but the answer never came: sending again
    // finds the sale by its id and only takes its number.
    void aCommitWhoseAnswerWasLostIsNotPostedTwice()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        Db box;
        off::openOutbox(box, f.shop.file(QStringLiteral("outbox.db")));
        const auto lines = twoLines(f.shop.main());
        off::storeSale(box, lines, saleOf(lines, QStringLiteral("9001")), QDateTime::currentDateTime(), QStringLiteral("收银1"));
        auto db = server(f);
        const off::SendResult lost = off::sendOutbox(*db, box, [&](const off::StoredSale&) {
            // The connection drops before the outbox is told.
            execSql(f.shop.main(), QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                  "where pid<>pg_backend_pid() and datname=current_database()"));
            throw DbError(connectionLostText(), {}, {}, DbError::Cause::ConnectionLost);
        });
        QVERIFY(lost.serverAway);
        QCOMPARE(off::waitingCount(box), 1);
        QCOMPARE(off::sendOutbox(*db, box).sent, 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售总表")), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售明细表")), 2);
        QCOMPARE(money(*db, QStringLiteral("select 积分 from 零售会员 where 手工编码='9001'")), Money(10 + 80));
        QCOMPARE(selectAll(box, QStringLiteral("select 正式单号 from 待发销售")).rows.value(0).value(0).toString(), todayFirst());
        SD_VERIFY_AGREES(f.disagreements());
    }

    // A price changed on the server after the copy was taken: the sale posts
    // at the price the customer paid; the sales query shows that price.
    void aStaleCopyPostsThePricePaid()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        off::Controller& c = off::Controller::instance();
        c.start(pgServer(f.shop.pgDatabase()), f.shop.dir(), false);
        off::refreshLocalCopy(f.shop.main(), c.localCopy());
        execSql(f.shop.main(), QStringLiteral("update 商品列表 set 零售价格=60 where 货号='A1001'"));
        c.setOffline(true, f.till.get());
        f.scan(QStringLiteral("A1001"));
        f.payCash();
        QCOMPARE(off::sendOutbox(f.shop.main(), c.outbox()).sent, 1);
        QCOMPARE(money(f.shop.main(), QStringLiteral("select 销售价 from 销售明细表")), Money(50));
        QCOMPARE(money(f.shop.main(), QStringLiteral("select 折后金额 from 销售总表")), Money(50));
        QCOMPARE(money(f.shop.main(), QStringLiteral("select 零售价格 from 商品列表 where 货号='A1001'")), Money(60));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // A refused sale stays listed with its reason; nothing is dropped.
    void aRefusedSaleStaysWithItsReason()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        Db box;
        off::openOutbox(box, f.shop.file(QStringLiteral("outbox.db")));
        auto lines = twoLines(f.shop.main());
        till::Sale s = saleOf(lines, QStringLiteral("B20"));
        // Posted after the balance was spent elsewhere: the guard refuses it.
        s.payment.way = till::WayOfPayment::Split;
        s.payment.stored = Money(21);
        s.payment.cash = s.payment.due - Money(21);
        off::storeSale(box, lines, s, QDateTime::currentDateTime(), QStringLiteral("收银1"));
        const off::SendResult r = off::sendOutbox(f.shop.main(), box);
        QCOMPARE(r.refused, 1);
        const DataTable unsent = off::unsentSales(box);
        QCOMPARE(unsent.size(), 1);
        QCOMPARE(unsent.value(0, QStringLiteral("状态")).toString(), QStringLiteral("拒绝"));
        QVERIFY(unsent.value(0, QStringLiteral("原因")).toString().contains(QStringLiteral("储值")));
        QCOMPARE(count(f.shop.main(), QStringLiteral("select count(*) from 销售总表")), 0);
        execSql(f.shop.main(), QStringLiteral("update 零售会员 set 帐户余额=21 where 手工编码='B20'"));
        off::retry(box, unsent.value(0, QStringLiteral("序号")).toLongLong());
        QCOMPARE(off::sendOutbox(f.shop.main(), box).sent, 1);
        QCOMPARE(off::unsentSales(box).size(), 0);
    }

    // kill -9 while selling offline and while sending: every sale the
    // outbox holds is whole, and each posts exactly once.
    void killedWorkstationsLoseAndDoubleNothing()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        const QString outbox = f.shop.file(QStringLiteral("outbox.db"));
        {
            QProcess child;
            startChild(child, QStringLiteral("childSells"), outbox, f);
            waitFor(child, QStringLiteral("stored"), 5);
            kill9(child);
        }
        Db box;
        off::openOutbox(box, outbox);
        const QVector<off::StoredSale> stored = off::waitingSales(box);
        QVERIFY(stored.size() >= 5);
        for (const off::StoredSale& w : stored) QCOMPARE(w.lines.size(), 2);
        {
            QProcess child;
            startChild(child, QStringLiteral("childSends"), outbox, f);
            waitFor(child, QStringLiteral("committed"), 2);  // killed between commit and mark
            kill9(child);
        }
        // The first was marked; the second's commit went through unmarked.
        QCOMPARE(off::sendOutbox(f.shop.main(), box).sent, int(stored.size()) - 1);
        QCOMPARE(off::waitingCount(box), 0);
        QCOMPARE(count(f.shop.main(), QStringLiteral("select count(*) from 销售总表")), int(stored.size()));
        QCOMPARE(count(f.shop.main(), QStringLiteral("select count(*) from 销售明细表")), 2 * int(stored.size()));
        QCOMPARE(money(f.shop.main(), QStringLiteral("select 数量 from 商品列表 where 货号='A1001'")),
                 Money(10) - Money(int(stored.size())));
    }

    // The copy keeps the size stock of the branch's warehouses only; an
    // offline sale lowers it at once; a refresh carries only the articles
    // whose rows changed and brings back the server's truth.
    void localStockFollowsTheBranchAndTheServer()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        Db& server = f.shop.main();
        execSql(server, QStringLiteral("insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) "
                                       "select id,'M','黑','分店仓',7 from 商品列表 where 货号='A1001'"));
        Db local;
        off::openLocalCopy(local, f.shop.file(QStringLiteral("local.db")));
        off::refreshLocalCopy(server, local, QStringLiteral("总部"));
        const QStringList truth = {QStringLiteral("A1001 S/黑 一号店仓=5"), QStringLiteral("B2001 M/白 一号店仓=4")};
        QCOMPARE(localStock(local), truth);
        off::RefreshResult again = off::refreshLocalCopy(server, local, QStringLiteral("总部"));
        QCOMPARE(again.written, 0);
        QCOMPARE(again.removed, 0);

        // Sold offline: a unit in stock, and one with no row (below zero).
        off::lowerLocalStock(local, lineOf(local, QStringLiteral("A1001"), QStringLiteral("S"), QStringLiteral("黑"), 2),
                             QStringLiteral("一号店仓"));
        off::lowerLocalStock(local, lineOf(local, QStringLiteral("C3001"), QStringLiteral("M"), QStringLiteral("白"), 1),
                             QStringLiteral("一号店仓"));
        QCOMPARE(localStock(local), (QStringList{QStringLiteral("A1001 S/黑 一号店仓=3"), QStringLiteral("B2001 M/白 一号店仓=4"),
                                                 QStringLiteral("C3001 M/白 一号店仓=-1")}));
        // The next refresh takes the server's rows of those two articles again.
        again = off::refreshLocalCopy(server, local, QStringLiteral("总部"));
        QCOMPARE(localStock(local), truth);
        QCOMPARE(again.written, 1);
        QCOMPARE(again.removed, 2);

        // On the server: one article's stock changes, another's goes; a
        // warehouse of another branch changes (not copied).
        execSql(server, QStringLiteral("update 库存尺码表 set 数量=9 where 库房名称='一号店仓' and 商品尺码='M'"));
        execSql(server, QStringLiteral("delete from 库存尺码表 where 库房名称='一号店仓' and 商品尺码='S'"));
        execSql(server, QStringLiteral("update 库存尺码表 set 数量=1 where 库房名称='分店仓'"));
        again = off::refreshLocalCopy(server, local, QStringLiteral("总部"));
        QCOMPARE(localStock(local), QStringList{QStringLiteral("B2001 M/白 一号店仓=9")});
        QCOMPARE(again.written, 1);
        QCOMPARE(again.removed, 2);  // B2001's old row, A1001's row

        // Another branch's operator: that branch's warehouses.
        off::refreshLocalCopy(server, local, QStringLiteral("一号店"));
        QCOMPARE(localStock(local), QStringList{QStringLiteral("A1001 M/黑 分店仓=1")});
    }

    // Offline, the size pick shows the copy's stock, a sale lowers it, and
    // stock below zero follows sz.ini [负库存] as on the server.
    void offlineStockFollowsTheBelowZeroSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("confirm");   // the answer to the warning, for 提示
        QTest::addColumn<bool>("stored");
        QTest::newRow("allowed by default") << QString() << false << true;
        QTest::newRow("warned, sold") << QStringLiteral("提示") << true << true;
        QTest::newRow("warned, not sold") << QStringLiteral("提示") << false << false;
        QTest::newRow("refused") << QStringLiteral("禁止") << false << false;
    }
    void offlineStockFollowsTheBelowZeroSetting()
    {
        if (isChild()) QSKIP("child");
        QFETCH(QString, setting);
        QFETCH(bool, confirm);
        QFETCH(bool, stored);
        TillFixture f;
        if (!setting.isEmpty()) settings::write(stock::BelowZeroStock, setting);
        off::Controller& c = off::Controller::instance();
        c.start(pgServer(f.shop.pgDatabase()), f.shop.dir(), false);
        off::refreshLocalCopy(f.shop.main(), c.localCopy(), QStringLiteral("总部"));
        c.setOffline(true, f.till.get());
        f.script.clear();

        // Five of A1001 S/黑 in stock: the pick shows them, and 4 after a sale.
        for (const QString shown : {QStringLiteral("5"), QStringLiteral("4")}) {
            QString seen;
            f.script.onDialog([&seen](QDialog* d) {
                auto* g = d->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
                int row = -1, col = -1;
                for (int c = 1; c < g->columnCount(); ++c)
                    if (g->item(0, c)->text() == QStringLiteral("S")) col = c;
                for (int r = 1; r < g->rowCount(); ++r)
                    if (g->item(r, 0)->text() == QStringLiteral("黑")) row = r;
                seen = g->item(row, col)->text();
                g->setCurrentCell(row, col);
                QTest::keyClick(g, Qt::Key_Return);
            });
            QTest::keyClicks(f.till->Edit1, QStringLiteral("A1001"));
            QTest::keyClick(f.till->Edit1, Qt::Key_Return);
            QCOMPARE(seen, shown);
            f.payCash();
        }
        QCOMPARE(off::waitingCount(c.outbox()), 2);

        // Two more of A1001 S/黑 than the copy holds (3).
        for (int i = 0; i < 5; ++i) f.scan(QStringLiteral("A1001"));
        f.script.clear();
        const bool warned = setting == QStringLiteral("提示");
        if (warned) f.script.answer(confirm ? ui::Answer::Ok : ui::Answer::Cancel);
        if (warned && !confirm) QTest::keyClick(f.till->Edit1, Qt::Key_F5);  // no payment dialog
        else f.payCash();
        QCOMPARE(off::waitingCount(c.outbox()), stored ? 3 : 2);
        QCOMPARE(money(c.localCopy(), QStringLiteral("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'")),
                 Money(stored ? -2 : 3));
        if (setting == QStringLiteral("禁止")) {
            QVERIFY2(f.script.lastText().startsWith(QStringLiteral("销售失败，错误提示：库存不足")), qPrintable(f.script.lastText()));
            QCOMPARE(f.lines(), 1);  // the ticket stays
        }
        if (setting == QStringLiteral("提示")) QVERIFY(f.script.texts().value(0).contains(QStringLiteral("库存不足")));
    }

    // The server is down when the program starts: a workstation with a local
    // copy logs in from it and sells offline; the server back, the sale posts
    // once with a real number, is found by its provisional number, and the
    // program works on as a normal network session.
    void startingWithTheServerDownSellsOffline()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        Db& shopMain = f.shop.main();
        execSql(shopMain, QStringLiteral("update 登陆 set 部门='总部' where 用户='admin'"));
        // From before hashing: never copied, so it cannot log in offline.
        execSql(shopMain, QStringLiteral("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5) "
                                       "values ('老王','123','总部','1','1','1','1','1')"));
        // An earlier session on this workstation left its copy.
        const QString localFile = sd::offline::localCopyFile(f.shop.dir());
        {
            Db local;
            off::openLocalCopy(local, localFile);
            off::refreshLocalCopy(shopMain, local, QStringLiteral("总部"));
            QCOMPARE(selectAll(local, QStringLiteral("select count(*) from 登陆 where 密码 not like '$argon2id$%'")).rows.value(0).value(0).toInt(), 0);
        }
        QCOMPARE(QFile::permissions(localFile) & 0x0077, QFileDevice::Permissions());
        networkInstallation(f);
        cluster->halt();

        TDM dm;
        const auto restore = qScopeGuard([&] { DM = &f.shop.dm(); });
        QVERIFY(dm.create());
        QCOMPARE(linkconfStarts, 0);
        QVERIFY(dm.startedOffline());
        DM = &dm;
        registerAllWindows();
        TFmain mainWindow;
        mainWindow.confirmClose = false;
        FMain = &mainWindow;
        const auto noMain = qScopeGuard([&] { FMain = nullptr; });
        TFlogin login(&mainWindow);
        QVERIFY(login.ComboBox1->findText(QStringLiteral("老王")) >= 0);
        struct Attempt {
            const char *name, *password;
            QString refusal;
        };
        for (const Attempt& a : {Attempt{"ADMIN", "admin", QStringLiteral("无此用户名！！")},  // names compare exactly, as on the server
                                 Attempt{"admin", "Admin", QStringLiteral("密码错误！！")},
                                 Attempt{"老王", "123", plainTextOfflineMessage()}}) {
            f.script.clear();
            login.ComboBox1->setEditText(QString::fromUtf8(a.name));
            login.Edit2->setText(QString::fromUtf8(a.password));
            login.BitBtn1Click();
            QCOMPARE(f.script.texts(), QStringList{a.refusal});
            QCOMPARE(login.result(), int(QDialog::Rejected));
        }
        f.script.clear();
        login.ComboBox1->setEditText(QStringLiteral("admin"));
        login.Edit2->setText(QStringLiteral("admin"));
        login.BitBtn1Click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        off::Controller& c = off::Controller::instance();
        QVERIFY(c.isOffline());
        QCOMPARE(f.script.texts(), QStringList{off::Controller::offlineMessage()});
        mainWindow.show();
        mainWindow.FormShow();
        QVERIFY(mainWindow.findChild<QLabel*>(QStringLiteral("sb1_offline"))->isVisible());

        // Back office needs the server: said at once, nothing waits.
        f.script.clear();
        QCOMPARE(windows::open(QStringLiteral("TFxiaoshou_chaxun"), &mainWindow), int(QDialog::Rejected));
        QCOMPARE(f.script.texts(), QStringList{windows::offlineRefusal()});

        f.script.clear();
        f.scan(QStringLiteral("A1001"));
        f.payCash();
        const QString provisional = settings::workstationName() + QStringLiteral("-1");
        QCOMPARE(f.till->lastNumber(), provisional);
        QCOMPARE(f.script.texts(), QStringList());

        cluster->resume();
        c.wake();
        QTRY_VERIFY_WITH_TIMEOUT(!c.isOffline() && off::waitingCount(c.outbox()) == 0, 60000);
        QVERIFY(!dm.upgradePending());
        QVERIFY(!mainWindow.findChild<QLabel*>(QStringLiteral("sb1_offline"))->isVisible());
        auto db = server(f);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售总表")), 1);
        QCOMPARE(selectAll(*db, QStringLiteral("select 销售辅助单号 from 销售总表 where 临时单号='%1'").arg(provisional))
                     .rows.value(0).value(0).toString(), todayFirst());

        // The sales query finds the receipt by its provisional number, in both views.
        till::salesquery::Filter byProvisional;
        byProvisional.provisional = provisional;
        for (const auto view : {till::salesquery::View::BySale, till::salesquery::View::ByArticle}) {
            const DataTable found = till::salesquery::rows(dm.ADOConnection1(), view, byProvisional);
            QCOMPARE(found.size(), 1);
            // The header shows the whole number, the lines its body.
            QCOMPARE(found.value(0, QStringLiteral("销售单号")).toString(),
                     (view == till::salesquery::View::BySale ? QStringLiteral("LS") : QString()) + todayFirst());
        }
        byProvisional.provisional = provisional + u'0';
        QCOMPARE(till::salesquery::rows(dm.ADOConnection1(), till::salesquery::View::BySale, byProvisional).size(), 0);

        // From now on a network session: the next sale posts on the server at once.
        f.script.clear();
        f.scan(QStringLiteral("A1001"));
        f.payCash();
        QCOMPARE(f.till->lastNumber(), todayFirst().chopped(1) + u'2');
        QCOMPARE(count(*db, QStringLiteral("select count(*) from 销售总表")), 2);
        QCOMPARE(f.script.texts(), QStringList());
        off::Controller::instance().stop();
        windows::reset();
    }

    // Without a local copy the start goes to linkconf as before.
    void startingWithTheServerDownWithoutACopyGoesToLinkconf()
    {
        if (isChild()) QSKIP("child");
        TillFixture f;
        networkInstallation(f);
        cluster->halt();
        const auto back = qScopeGuard([&] { cluster->resume(); });
        TDM dm;
        QVERIFY(!dm.create());
        QCOMPARE(linkconfStarts, 1);
        QCOMPARE(f.script.texts(), QStringList{QStringLiteral("连接失败，请您先进行数据库设置！！")});
    }

    // ---- the children: run only by the test above ----
    void childSells()
    {
        if (!isChild()) QSKIP("run by killedWorkstationsLoseAndDoubleNothing");
        Db db, box;
        db.openPostgres(pgServer(qEnvironmentVariable("SHOPDESK_OFFLINE_DB")));
        const auto lines = twoLines(db);
        off::openOutbox(box, qEnvironmentVariable(ChildVariable));
        QTextStream out(stdout);
        for (int i = 1;; ++i) {
            off::storeSale(box, lines, saleOf(lines), QDateTime::currentDateTime(), QStringLiteral("收银1"));
            out << "stored " << i << Qt::endl;
        }
    }
    void childSends()
    {
        if (!isChild()) QSKIP("run by killedWorkstationsLoseAndDoubleNothing");
        Db db, box;
        db.openPostgres(pgServer(qEnvironmentVariable("SHOPDESK_OFFLINE_DB")));
        off::openOutbox(box, qEnvironmentVariable(ChildVariable));
        QTextStream out(stdout);
        off::sendOutbox(db, box, [&](const off::StoredSale& w) {
            out << "committed " << w.seq << Qt::endl;
            // The second one waits here for the kill.
            static int n = 0;
            if (++n == 2) std::fgetc(stdin);
        });
    }
};

QTEST_MAIN(TestOffline)
#include "test_offline.moc"
