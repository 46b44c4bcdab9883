// Posting a 5-line member sale: shopdesk's posting beside the engine's own limit.
//
//   bench_posting [--engine sqlite|pg|both] [--scale F] [--sales N] [--docs N] [--lan-delay US] [--dir DIR]
//                 [--summary no]
//
// --summary no drops the triggers that keep the daily summary of the sales
// (销售日汇总) in step, for the posting's cost without them.
//
// "raw" runs the statements of the same sale (number, header, the size,
// warehouse and article stock and the detail row of each line, the member's
// points: 23 statements, on PostgreSQL one more for the number lock) prepared
// once per connection through sqlite3's and libpq's own C interfaces, in one
// transaction, in the same process on the same database. Every shopdesk
// figure is printed beside its raw counterpart as a ratio.
//
// On PostgreSQL the sales are also posted from 1, 4 and 8 workstations at
// once (threads with their own connections), three times, interleaved
// (shopdesk 1, raw 1, shopdesk 4, raw 4, …), and the throughput of 4 and 8
// workstations over that of one is printed as the median of the three rounds.
//
// --lan-delay US puts a relay between every workstation and the PostgreSQL
// server (on loopback) that holds each message US microseconds on its way,
// each direction: the round trip of a shop's network, under which the
// throughput of several workstations shows whether their sales take turns.
//
// The shop: 100,000 articles, size and warehouse stock of the first 10,000 in
// 4 sizes and 3 colours, 1,000 members and 20,000 past sales (--scale
// multiplies them). PostgreSQL is the server named by
// SHOPDESK_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <barrier>
#include <benchsupport.h>
#include <dates.h>
#include <install.h>
#include <lanrelay.h>
#include <libpq-fe.h>
#include <mutex>
#include <random>
#include <sale.h>
#include <schema.h>
#include <sqlite3.h>
#include <thread>

using namespace sd;
using namespace sd::bench;

namespace {

struct Config {
    double scale = 1.0;
    int sales = 200;  // single-workstation sales per engine and side
    int docs = 40;    // sales per workstation in the concurrent runs
    int lanDelay = 0; // microseconds each way between workstation and server
    QString dir;
    bool summary = true;  // false: the daily summary's triggers dropped
};

const QStringList Sizes = {"S", "M", "L", "XL"};
const QStringList Colours = {"黑", "白", "灰"};
const QString Warehouse = QStringLiteral("一号店仓");

struct Shop {
    int stocked = 0;  // articles 1..stocked have size and warehouse stock
    int members = 0;
};

Shop generate(Db& db, double scale)
{
    std::mt19937 rnd(20120917);
    Shop s;
    const int articles = std::max(2000, int(100000 * scale));
    s.stocked = std::max(1000, int(10000 * scale));
    s.members = 1000;
    const int pastSales = int(20000 * scale);
    Transaction tx(db);
    {
        BulkInsert ins(db, "insert into 商品列表 (id,货号,商品名称,商品类别,尺码规则,颜色组,零售价格,预设进价,数量)");
        for (int id = 1; id <= articles; ++id)
            ins.add(QStringLiteral("(%1,'A%2','商品%1','上衣','常规','常用色',%3,%4,100)")
                        .arg(id)
                        .arg(id, 6, 10, QChar('0'))
                        .arg(50 + int(rnd() % 500))
                        .arg(20 + int(rnd() % 200)));
    }
    {
        BulkInsert sized(db, "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量)");
        BulkInsert stock(db, "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量)");
        for (int id = 1; id <= s.stocked; ++id) {
            for (const QString& z : Sizes)
                for (const QString& c : Colours) sized.add(QStringLiteral("(%1,'%2','%3','%4',20)").arg(id).arg(z, c, Warehouse));
            stock.add(QStringLiteral("(%1,'%2','商品%1','A%3',240)").arg(id).arg(Warehouse).arg(id, 6, 10, QChar('0')));
        }
        BulkInsert members(db, "insert into 零售会员 (手工编码,客户姓名,客户类型,积分,帐户余额)");
        for (int m = 1; m <= s.members; ++m) members.add(QStringLiteral("('M%1','会员%1','金卡',0,1000)").arg(m, 6, 10, QChar('0')));
    }
    addPastSales(db, pastSales, articles, rnd);
    tx.commit();
    db.execRaw("analyze");
    return s;
}

// ---- one sale ---------------------------------------------------------------

struct SaleData {
    QVector<till::TicketLine> lines;  // sorted by article, size, colour
    QString card;
    Money total;
};

SaleData randomSale(const Shop& s, std::mt19937& rnd)
{
    SaleData d;
    QSet<int> articles;
    while (articles.size() < 5) articles.insert(1 + int(rnd() % unsigned(s.stocked)));
    for (int a : articles) {
        till::TicketLine l;
        l.articleId = a;
        l.name = QStringLiteral("商品%1").arg(a);
        l.category = QStringLiteral("上衣");
        l.size = Sizes[int(rnd() % 4u)];
        l.colour = Colours[int(rnd() % 3u)];
        l.listPrice = l.price = Money(50 + int(rnd() % 300));
        l.rate = Money(100);
        l.setQuantity(Money(1));
        d.total += l.amount;
        d.lines.append(l);
    }
    std::sort(d.lines.begin(), d.lines.end(), [](const auto& a, const auto& b) { return a.articleId < b.articleId; });
    d.card = QStringLiteral("M%1").arg(1 + int(rnd() % 1000u), 6, 10, QChar('0'));
    return d;
}

void postShopdesk(Db& db, const SaleData& d)
{
    till::Sale s;
    s.payment.due = d.total;
    s.guide = QStringLiteral("小周");
    s.warehouse = Warehouse;
    s.memberCard = d.card;
    s.operatorName = QStringLiteral("admin");
    s.payment.received = d.total;
    till::postSale(db, d.lines, s, QDateTime::currentDateTime());
}

// ---- the same sale through the engines' own interfaces ----------------------

enum Statement { Number, Header, Size, Stock, Article, Detail, Points, Lock, StatementCount };

// Written with "?" placeholders; PostgreSQL gets "$1", "$2", … instead.
const char* const StatementText[StatementCount] = {
    "select max(销售辅助单号) from 销售总表 where 日期时间 between ? and ? and 销售类型='零售'",
    "insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,账户支付,现金收入,代金卷,信用卡收取,收款方式,折后金额,"
    "签单人,交班完毕,会员卡号,获取积分,销售类型,导购员) values (?,?,?,?,0,?,0,0,null,?,null,'否',?,?,'零售',?)",
    "update 库存尺码表 set 数量=数量-? where 商品编码=? and 商品尺码=? and 颜色=? and 库房名称=?",
    "update 库存总表 set 数量=数量-? where 商品编码=? and 库房名称=?",
    "update 商品列表 set 数量=数量-? where id=?",
    "insert into 销售明细表 (品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,打折,利润,销售类型,"
    "商品类别,尺码,颜色) values (?,'','套',?,?,?,?,?,?,?,?,?,'零售',?,?,?)",
    "update 零售会员 set 积分=积分+? where 手工编码=?",
    "select pg_advisory_xact_lock(21317, 0)",  // raw numbering takes turns as shopdesk's does
};

class Raw {
public:
    virtual ~Raw() = default;
    virtual void run(const char* sql) = 0;                                   // begin, commit
    virtual QString exec(Statement s, const QVariantList& params) = 0;       // first column of the first row
    virtual bool hasLock() const = 0;
};

class RawSqlite : public Raw {
public:
    explicit RawSqlite(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail("open");
        sqlite3_busy_timeout(db_, 15000);
        run("pragma synchronous=FULL");
        for (int i = 0; i < Lock; ++i)
            if (sqlite3_prepare_v3(db_, StatementText[i], -1, SQLITE_PREPARE_PERSISTENT, &st_[i], nullptr) != SQLITE_OK) fail("prepare");
    }
    ~RawSqlite() override
    {
        for (sqlite3_stmt* s : st_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void run(const char* sql) override
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    QString exec(Statement s, const QVariantList& params) override
    {
        sqlite3_stmt* st = st_[s];
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        QString first;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            if (t) first = QString::fromUtf8(reinterpret_cast<const char*>(t));
            rc = sqlite3_step(st);
        }
        if (rc != SQLITE_DONE) fail(StatementText[s]);
        sqlite3_reset(st);
        return first;
    }
    bool hasLock() const override { return false; }

private:
    [[noreturn]] void fail(const char* what) { throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), {}, QString::fromUtf8(what)); }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_[StatementCount] = {};
};

class RawPg : public Raw {
public:
    explicit RawPg(const PgParams& p)
    {
        c_ = PQconnectdb(pgConnInfo(p).constData());
        if (PQstatus(c_) != CONNECTION_OK) fail(nullptr, "connect");
        for (int i = 0; i < StatementCount; ++i) {
            QString text = QString::fromUtf8(StatementText[i]);
            for (int n = 1; text.contains(u'?'); ++n) text.replace(text.indexOf(u'?'), 1, QStringLiteral("$%1").arg(n));
            PGresult* r = PQprepare(c_, QByteArray::number(i).constData(), text.toUtf8().constData(), 0, nullptr);
            check(r, StatementText[i]);
        }
    }
    ~RawPg() override { PQfinish(c_); }
    void run(const char* sql) override { check(PQexec(c_, sql), sql); }
    QString exec(Statement s, const QVariantList& params) override
    {
        QVector<QByteArray> texts;
        QVector<const char*> values;
        for (const QVariant& v : params) texts << v.toString().toUtf8();
        for (const QByteArray& t : texts) values << t.constData();
        PGresult* r = PQexecPrepared(c_, QByteArray::number(int(s)).constData(), int(values.size()), values.constData(),
                                     nullptr, nullptr, 0);
        const QString first = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)
                                  ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                  : QString();
        check(r, StatementText[s]);
        return first;
    }
    bool hasLock() const override { return true; }

private:
    void check(PGresult* r, const char* what)
    {
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(r, what);
        PQclear(r);
    }
    [[noreturn]] void fail(PGresult* r, const char* what)
    {
        const QString msg = QString::fromUtf8(PQerrorMessage(c_));
        if (r) PQclear(r);
        throw DbError(msg, {}, QString::fromUtf8(what));
    }
    PGconn* c_ = nullptr;
};

QVariant num(Money m, bool pg) { return pg ? QVariant(m.toString()) : QVariant(m.toDouble()); }

// The retail sale as plain statements: the stock of every line (in the
// order of the keys, as shopdesk locks them), the member's points, then the
// number, the header and the detail rows.
void postRaw(Raw& raw, const SaleData& d)
{
    const bool pg = raw.hasLock();
    const QString t = Dates::moment(QDateTime::currentDateTime());
    raw.run(pg ? "begin" : "begin immediate");
    try {
        for (const auto& l : d.lines)
            raw.exec(Size, {num(l.quantity, pg), l.articleId, l.size, l.colour, Warehouse});
        for (const auto& l : d.lines) raw.exec(Stock, {num(l.quantity, pg), l.articleId, Warehouse});
        for (const auto& l : d.lines) raw.exec(Article, {num(l.quantity, pg), l.articleId});
        raw.exec(Points, {num(Money::fromRaw(d.total.truncated() * Money::Scale), pg), d.card});
        if (pg) raw.exec(Lock, {});
        const QString today = Dates::body(QDate::currentDate());
        const QString last = raw.exec(Number, {Dates::today(), Dates::tomorrow()});
        const QString body = last.left(8) == today ? QString::number(last.toLongLong() + 1) : today + QStringLiteral("0001");
        raw.exec(Header, {body, "LS" + body, QStringLiteral("admin"), t, num(d.total, pg), num(d.total, pg), d.card,
                          num(d.total, pg), QStringLiteral("小周")});
        for (const auto& l : d.lines)
            raw.exec(Detail, {l.name, num(l.price, pg), body, num(l.quantity, pg), num(l.quantity, pg), num(l.amount, pg),
                              QStringLiteral("admin"), t, num(l.rate, pg), num(l.quantity * l.price, pg), l.category, l.size,
                              l.colour});
        raw.run("commit");
    } catch (...) {
        raw.run("rollback");
        throw;
    }
}

// ---- figures ----------------------------------------------------------------

double percentile(QVector<double> v, int p)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    if (p == 50) return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return v[std::min<qsizetype>(v.size() - 1, v.size() * p / 100)];
}

QString figures(const QVector<double>& ms)
{
    return QStringLiteral("median %1 ms, p95 %2 ms").arg(percentile(ms, 50), 0, 'f', 2).arg(percentile(ms, 95), 0, 'f', 2);
}

QString ratio(double ours, double raw) { return QStringLiteral("%1×").arg(raw > 0 ? ours / raw : 0, 0, 'f', 2); }

struct Engine {
    bool pg = false;
    QString file;  // SQLite
    PgParams server;
    std::unique_ptr<Db> connect() const
    {
        auto d = std::make_unique<Db>();
        if (pg) d->openPostgres(server);
        else d->openExistingSqlite(file);
        return d;
    }
    std::unique_ptr<Raw> connectRaw() const
    {
        if (pg) return std::make_unique<RawPg>(server);
        return std::make_unique<RawSqlite>(file);
    }
};

// One side's run of `workstations` at once, `docs` sales each: sales per
// second in all, and every sale's time.
struct Run {
    double perSecond = 0;
    QVector<double> ms;
};

Run concurrent(const Engine& e, const Shop& s, bool raw, int workstations, int docs, unsigned seed)
{
    Run result;
    std::mutex lock;
    std::barrier start(workstations + 1);
    QStringList failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < workstations; ++w)
        threads.emplace_back([&, w] {
            QVector<double> mine;
            try {
                std::unique_ptr<Db> db;
                std::unique_ptr<Raw> r;
                if (raw) r = e.connectRaw();
                else db = e.connect();
                std::mt19937 rnd(seed + unsigned(w));
                QVector<SaleData> sales;
                for (int i = 0; i < docs; ++i) sales << randomSale(s, rnd);
                start.arrive_and_wait();
                for (const SaleData& d : sales) {
                    QElapsedTimer t;
                    t.start();
                    raw ? postRaw(*r, d) : postShopdesk(*db, d);
                    mine << t.nsecsElapsed() / 1e6;
                }
            } catch (const std::exception& x) {
                const auto* dbe = dynamic_cast<const DbError*>(&x);
                std::lock_guard<std::mutex> g(lock);
                failures << (dbe ? dbe->text : QString::fromUtf8(x.what()));
                if (mine.isEmpty()) start.arrive_and_drop();
            }
            std::lock_guard<std::mutex> g(lock);
            result.ms << mine;
        });
    QElapsedTimer t;
    start.arrive_and_wait();
    t.start();
    for (auto& th : threads) th.join();
    result.perSecond = result.ms.size() * 1000.0 / (t.nsecsElapsed() / 1e6);
    if (!failures.isEmpty()) say(QStringLiteral("    %1 failed: %2").arg(failures.size()).arg(failures.first()));
    return result;
}

void run(const QString& engineName, const Config& c)
{
    say(QStringLiteral("== %1, scale %2").arg(engineName).arg(c.scale));
    QTemporaryDir tmp(c.dir.isEmpty() ? QDir::tempPath() + "/bench_posting-XXXXXX" : c.dir + "/bench_posting-XXXXXX");
    Engine e;
    e.pg = engineName == "pg";
    std::unique_ptr<PgBenchDatabase> pgDb;
    if (e.pg) {
        pgDb = std::make_unique<PgBenchDatabase>("bench_posting");
        e.server = pgDb->params();
    } else {
        e.file = tmp.filePath("data.db");
        Db create;
        create.openSqlite(e.file);
    }
    Shop s;
    {
        auto db = e.connect();
        install::createMainSchema(*db);
        if (!c.summary) {
            for (const QString& name : schema::dailySummaryTriggers(db->kind()))
                db->execRaw(e.pg ? QStringLiteral("drop function if exists %1() cascade").arg(name)
                                 : QStringLiteral("drop trigger if exists ") + name);
            say(QStringLiteral("  without the daily summary's triggers"));
        }
        QElapsedTimer t;
        t.start();
        s = generate(*db, c.scale);
        say(QStringLiteral("  shop generated in %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));
    }
    std::unique_ptr<LanRelay> relay;
    if (e.pg && c.lanDelay > 0) {
        relay = std::make_unique<LanRelay>(e.server.port, c.lanDelay);
        e.server.host = QStringLiteral("127.0.0.1");
        e.server.port = relay->port();
        say(QStringLiteral("  every workstation reaches the server through a relay holding each message %1 µs each way")
                .arg(c.lanDelay));
    }

    // One workstation: shopdesk and raw sale by sale, alternating.
    {
        auto db = e.connect();
        auto raw = e.connectRaw();
        std::mt19937 rnd(11);
        QVector<double> ours, theirs;
        for (int i = 0; i < 5; ++i) {  // warm both up
            postShopdesk(*db, randomSale(s, rnd));
            postRaw(*raw, randomSale(s, rnd));
        }
        for (int i = 0; i < c.sales; ++i) {
            const SaleData a = randomSale(s, rnd), b = randomSale(s, rnd);
            QElapsedTimer t;
            t.start();
            postShopdesk(*db, a);
            ours << t.nsecsElapsed() / 1e6;
            t.start();
            postRaw(*raw, b);
            theirs << t.nsecsElapsed() / 1e6;
        }
        say(QStringLiteral("  5-line member sale, database work: shopdesk %1 | raw %2 | ratio %3 (median), %4 (p95)")
                .arg(figures(ours), figures(theirs), ratio(percentile(ours, 50), percentile(theirs, 50)),
                     ratio(percentile(ours, 95), percentile(theirs, 95))));
    }
    if (!e.pg) return;

    // 1, 4 and 8 workstations at once, three rounds, interleaved.
    const QList<int> counts{1, 4, 8};
    QMap<int, QVector<double>> oursRate, rawRate, oursScale, rawScale, oursMs, rawMs;
    for (int round = 0; round < 3; ++round) {
        double oursOne = 0, rawOne = 0;
        for (int n : counts) {
            const Run a = concurrent(e, s, false, n, c.docs, 1000u * unsigned(round + 1) + unsigned(n));
            const Run b = concurrent(e, s, true, n, c.docs, 2000u * unsigned(round + 1) + unsigned(n));
            if (n == 1) {
                oursOne = a.perSecond;
                rawOne = b.perSecond;
            }
            oursRate[n] << a.perSecond;
            rawRate[n] << b.perSecond;
            oursScale[n] << a.perSecond / oursOne;
            rawScale[n] << b.perSecond / rawOne;
            oursMs[n] << a.ms;
            rawMs[n] << b.ms;
            say(QStringLiteral("    round %1, %2 workstation(s): shopdesk %3 sales/s, raw %4 sales/s")
                    .arg(round + 1)
                    .arg(n)
                    .arg(a.perSecond, 0, 'f', 0)
                    .arg(b.perSecond, 0, 'f', 0));
        }
    }
    for (int n : counts) {
        QString line = QStringLiteral("  %1 workstation(s): shopdesk %2 sales/s (%3), raw %4 sales/s (%5); throughput ratio %6")
                           .arg(n)
                           .arg(percentile(oursRate[n], 50), 0, 'f', 0)
                           .arg(figures(oursMs[n]))
                           .arg(percentile(rawRate[n], 50), 0, 'f', 0)
                           .arg(figures(rawMs[n]))
                           .arg(ratio(percentile(oursRate[n], 50), percentile(rawRate[n], 50)));
        if (n > 1)
            line += QStringLiteral("; vs one workstation: shopdesk %1, raw %2 (median of 3 rounds)")
                        .arg(ratio(percentile(oursScale[n], 50), 1), ratio(percentile(rawScale[n], 50), 1));
        say(line);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Config c;
    const auto o = options(app.arguments(), {"engine", "scale", "sales", "docs", "lan-delay", "dir", "summary"},
                           "usage: bench_posting [--engine sqlite|pg|both] [--scale F] [--sales N] [--docs N] [--lan-delay US] [--dir DIR] "
                           "[--summary no]");
    if (!o) return 2;
    const QString engine = o->value("engine", "both");
    c.scale = o->value("scale", "1").toDouble();
    c.sales = o->value("sales", "200").toInt();
    c.docs = o->value("docs", "40").toInt();
    c.lanDelay = std::max(0, o->value("lan-delay", "0").toInt());
    c.dir = o->value("dir");
    c.summary = o->value("summary", "yes") != QLatin1String("no");
    if (c.scale <= 0) c.scale = 1;
    if (c.sales <= 0) c.sales = 200;
    if (c.docs <= 0) c.docs = 40;
    return runEngines(engine, [&](const QString& e) { run(e, c); });
}
