// Selling while the server is away: the local copy, the outbox and sending
// it, against a PostgreSQL cluster of the test's own that it stops and
// starts. Workstation processes killed mid-way are children of this test
// (the test executable run again on one of the child* functions).
#include "tillfixture.h"

#include <QProcess>
#include <offline.h>
#include <offlinetill.h>
#include <settings.h>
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
