// Benchmark of the stock side on a large shop: stock postings per second, the
// main window's stock list, size grid and day's takings.
//
//   bench_stock [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--keep yes]
//
// The shop is generated for each engine from a fixed seed (or taken from an
// earlier run with --keep yes, which leaves it for the next one): 100,000
// articles, 20 warehouses, 1,000,000 size-stock rows and 1,000,000 sale lines
// over the past year at --scale 1. PostgreSQL is the server named by
// SHOPDESK_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as for the tests); the
// benchmark creates its own database there, and drops it unless kept.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchsupport.h>
#include <rawquery.h>
#include <shopgen.h>
#include <Umain.h>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <dates.h>
#include <db.h>
#include <docnumber.h>
#include <install.h>
#include <random>
#include <stockposting.h>
#include <thread>

using namespace sd;

namespace {

struct Config {
    double scale = 1.0;
    QString dir;
    bool keep = false;
};

using bench::BulkInsert;
using bench::pgServer;
using bench::say;
using bench::Stats;
using bench::timed;

using bench::lit;
using bench::Shop;

// One retail document: the three postings of each of three lines, then the
// number and the header, run whole again should the server abort it.
void postDocument(Db& db, const Shop& s, std::mt19937& rnd, bool fresh)
{
    stock::PostingBatch postings(stock::Kind::RetailSale);
    for (int l = 0; l < 3; ++l) {
        const int id = 1 + int(rnd() % unsigned(s.articles));
        const QString w = s.warehouses[int(rnd() % 20u)];
        const QStringList& sz = s.sizesOfRule[s.ruleOf[id - 1]];
        const QStringList& co = s.coloursOfGroup[s.groupOf[id - 1]];
        const QString size = fresh ? QStringLiteral("新%1").arg(rnd()) : sz[int(rnd() % unsigned(sz.size()))];
        postings.addSize(id, size, co[int(rnd() % unsigned(co.size()))], w, 1);
        postings.addWarehouse({id, QString(), QString()}, w, 1);
        postings.addArticleTotal(id, 1);
    }
    stock::runDocument(db, [&] {
        postings.apply(db);
        docnumber::saveWithNumber(db, docnumber::Kind::Retail, QDate(), [&](const QString& body) {
            Query q(db);
            q.setSql("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间) values (:nr,:b,'零售',:t)");
            q.bind("nr", "LS" + body).bind("b", body).bind("t", QDateTime::currentDateTime());
            q.exec();
        });
    });
}

constexpr int PostingsPerDocument = 9;

void benchPostings(const std::function<std::unique_ptr<Db>()>& connect, const Shop& s, bool pg)
{
    {
        auto db = connect();
        std::mt19937 rnd(7);
        const int docs = 400;
        const double ms = timed([&] {
            for (int i = 0; i < docs; ++i) postDocument(*db, s, rnd, i % 4 == 0);
        });
        say(QStringLiteral("  stock postings, 1 workstation: %1 postings/s (%2 sale documents/s)")
                .arg(docs * PostingsPerDocument * 1000.0 / ms, 0, 'f', 0)
                .arg(docs * 1000.0 / ms, 0, 'f', 0));
    }
    if (!pg) return;
    const int workstations = 4, docs = 200;
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    std::barrier start(workstations);
    std::atomic<int> failed = 0;
    for (int w = 0; w < workstations; ++w)
        threads.emplace_back([&, w] {
            auto db = connect();
            std::mt19937 rnd(100 + w);
            start.arrive_and_wait();
            for (int i = 0; i < docs; ++i) {
                try {
                    postDocument(*db, s, rnd, i % 4 == 0);
                } catch (const DbError& e) {
                    if (failed++ == 0) say("    first failure: " + e.text);
                }
            }
        });
    for (auto& th : threads) th.join();
    const double ms = t.nsecsElapsed() / 1e6;
    say(QStringLiteral("  stock postings, %1 concurrent workstations: %2 postings/s in all (%3 sale documents/s)")
            .arg(workstations)
            .arg(workstations * docs * PostingsPerDocument * 1000.0 / ms, 0, 'f', 0)
            .arg(workstations * docs * 1000.0 / ms, 0, 'f', 0));
    if (failed) say(QStringLiteral("    (%1 documents failed)").arg(failed.load()));
}

void benchMainWindow(Db& db, const Shop& s, const std::optional<PgParams>& pgParams)
{
    StockListModel model;
    const auto refresh = [&](const QString& w, const QString& n) {
        return timed([&] { model.load(db, {w, n}); });
    };
    struct Case {
        const char* what;
        QString warehouse, number;
    };
    const QString someNumber = s.numbers[s.articles / 2];
    const QList<Case> cases = {{"all warehouses, no search", mainwin::AllWarehouses, ""},
                               {"one warehouse, no search", s.warehouses[3], ""},
                               {"search of 1 character", mainwin::AllWarehouses, someNumber.mid(4, 1)},
                               {"search of 2 characters (rare)", mainwin::AllWarehouses, someNumber.left(2)},
                               {"search of 2 characters (in every 货号)", mainwin::AllWarehouses, someNumber.mid(2, 2)},
                               {"one warehouse and 2 characters (rare)", s.warehouses[3], someNumber.left(2)},
                               {"search of 3 characters", mainwin::AllWarehouses, someNumber.mid(3, 3)},
                               {"search of a whole 货号 (one article)", mainwin::AllWarehouses, someNumber},
                               {"search that finds nothing", mainwin::AllWarehouses, "QQQ"},
                               {"one warehouse and a search", s.warehouses[3], someNumber.mid(5, 3)}};
    // The same first-page query through the engine's own interface: "ilike"
    // on PostgreSQL; "like" on SQLite, through the trigram index from three
    // characters on where the library has it.
    const QString head = QStringLiteral("select 商品编码,商品名称,sum(数量) as 数量,货号 from 库存总表 where 1=1");
    const QString tail = QStringLiteral(" group by 商品编码,商品名称,货号 order by 商品编码,商品名称,货号 limit %1").arg(StockListModel::PageSize + 1);
    const bool fts = !db.isPostgres() && db.hasTable("商品列表_货号");
    const auto rawFor = [&](bool warehouse, const QString& number) -> std::unique_ptr<bench::RawQuery> {
        QString sql = head;
        int n = 0;
        const auto param = [&] { return (db.isPostgres() ? QStringLiteral("$%1") : QStringLiteral("?%1")).arg(++n); };
        if (!number.isEmpty()) {
            const QString p = param();
            sql += (db.isPostgres() ? QStringLiteral(" and 货号 ilike ") : QStringLiteral(" and 货号 like ")) + p;
            if (fts && number.size() >= 3) sql += " and 商品编码 in (select rowid from 商品列表_货号 where 货号 like " + p + ")";
        }
        if (warehouse) sql += " and 库房名称=" + param();
        if (db.isPostgres()) return std::make_unique<bench::RawPgQuery>(*pgParams, sql + tail);
        return std::make_unique<bench::RawSqliteQuery>(db.fileName(), sql + tail);
    };
    const auto rawParams = [](const Case& c) {
        QStringList p;
        if (!c.number.isEmpty()) p << u'%' + c.number + u'%';
        if (c.warehouse != mainwin::AllWarehouses) p << c.warehouse;
        return p;
    };
    // Raw and shopdesk take turns at going first.
    const auto interleaved = [](QVector<double>& ours, QVector<double>& raw, const std::function<double()>& shopdesk,
                                const std::function<double()>& engine) {
        const bool rawFirst = ours.size() % 2;
        if (rawFirst) raw << engine();
        ours << shopdesk();
        if (!rawFirst) raw << engine();
    };
    for (const Case& c : cases) {
        std::unique_ptr<bench::RawQuery> rq = rawFor(c.warehouse != mainwin::AllWarehouses, c.number);
        if (db.isPostgres())
            bench::pinApart({bench::serverPid(db), static_cast<bench::RawPgQuery&>(*rq).serverPid()});
        QVector<double> ours, raw;
        for (int i = 0; i < 20; ++i)
            interleaved(ours, raw, [&] { return refresh(c.warehouse, c.number); }, [&] { return timed([&] { rq->run(rawParams(c)); }); });
        say(QStringLiteral("  stock list first screen, %1 (%2 rows): %3").arg(QString::fromUtf8(c.what)).arg(model.rowCount()).arg(bench::versusRaw(ours, raw)));
    }
    // Typing whole 货号, one keystroke after the other, each keystroke also
    // through the engine's own interface: the same first-page query.
    std::unique_ptr<bench::RawQuery> rawShort = rawFor(false, "ab"), rawLong = fts ? rawFor(false, "abc") : nullptr;
    if (db.isPostgres())
        bench::pinApart({bench::serverPid(db), static_cast<bench::RawPgQuery&>(*rawShort).serverPid()});
    else
        bench::pinApart({});
    QVector<double> ours, raw;
    for (int n = 0; n < 10; ++n) {
        const QString number = s.numbers[(s.articles / 10 * n + 17) % s.articles];
        for (int k = 1; k <= number.size(); ++k) {
            const QString text = number.left(k);
            bench::RawQuery& q = rawLong && k >= 3 ? *rawLong : *rawShort;
            interleaved(ours, raw, [&] { return refresh(mainwin::AllWarehouses, text); },
                        [&] { return timed([&] { q.run({u'%' + text + u'%'}); }); });
        }
    }
    say(QStringLiteral("  stock list, each keystroke typing 10 货号 (e.g. \"%1\"): %2").arg(someNumber, bench::versusRaw(ours, raw)));
    // Scrolling: the next page.
    model.load(db, {mainwin::AllWarehouses, QString()});
    Stats scroll;
    for (int i = 0; i < 20 && model.canFetchMore({}); ++i) scroll.add(timed([&] { model.fetchMore({}); }));
    say(QStringLiteral("  stock list, each further page while scrolling: %1").arg(scroll.text()));

    std::mt19937 rnd(3);
    Stats grid;
    for (int i = 0; i < 50; ++i) {
        const qint64 id = 1 + rnd() % unsigned(s.articles);
        const QString w = i % 2 ? mainwin::AllWarehouses : s.warehouses[int(rnd() % 20u)];
        grid.add(timed([&] { mainwin::sizeGrid(db, id, w); }));
    }
    say(QStringLiteral("  size grid of one article: %1").arg(grid.text()));
    Stats takings;
    mainwin::Takings result;
    for (int i = 0; i < 20; ++i) takings.add(timed([&] { result = mainwin::daysTakings(db); }));
    say(QStringLiteral("  day's takings (%1 pieces, %2 yuan): %3").arg(result.pieces.toString(), result.total.toString(), takings.text()));
}

void run(const QString& engine, const Config& c)
{
    say(QStringLiteral("== %1, scale %2").arg(engine).arg(c.scale));
    const bool pg = engine == "pg";
    bench::KeptShop kept(pg, c.scale, c.dir, c.keep);
    Db db;
    const Shop s = kept.open(db);
    const auto connect = [&]() {
        auto d = std::make_unique<Db>();
        if (pg) d->openPostgres(kept.params());
        else d->openExistingSqlite(kept.file());
        return d;
    };
    benchMainWindow(db, s, pg ? std::optional<PgParams>(kept.params()) : std::nullopt);
    benchPostings(connect, s, pg);
    db.close();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Config c;
    const auto o = bench::options(app.arguments(), {"engine", "scale", "dir", "keep"},
                                  "usage: bench_stock [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--keep yes]");
    if (!o) return 2;
    const QString engine = o->value("engine", "both");
    c.scale = o->value("scale", "1").toDouble();
    c.dir = o->value("dir");
    c.keep = o->value("keep") == QLatin1String("yes");
    if (c.scale <= 0) c.scale = 1;
    return bench::runEngines(engine, [&](const QString& e) { run(e, c); });
}
