// Benchmark of the stock side on a large shop: stock postings per second, the
// main window's stock list, size grid and day's takings.
//
//   bench_stock [--engine sqlite|pg|both] [--scale F] [--dir DIR]
//
// The shop is generated afresh for each engine from a fixed seed: 100,000
// articles, 20 warehouses, 1,000,000 size-stock rows and 1,000,000 sale lines
// over the past year at --scale 1. PostgreSQL is the server named by
// SHOPDESK_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD (as for the tests); the
// benchmark creates and drops its own database there.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchsupport.h>
#include <rawquery.h>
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
};

using bench::BulkInsert;
using bench::pgServer;
using bench::say;
using bench::Stats;
using bench::timed;

QString lit(const QString& s) { return u'\'' + s + u'\''; }

struct Shop {
    int articles = 0;
    QStringList warehouses;
    QVector<QStringList> sizesOfRule, coloursOfGroup;
    QVector<int> ruleOf, groupOf;
    QStringList numbers;  // 货号 by article id - 1
};

// The generated shop: reference data, stock on all three levels, a year of sales.
Shop generate(Db& db, const Config& c)
{
    std::mt19937 rnd(20120917);
    const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    Shop s;
    s.articles = std::max(1000, int(100000 * c.scale));
    const int sizeRows = int(1000000 * c.scale), saleLines = int(1000000 * c.scale);
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    for (int w = 1; w <= 20; ++w) s.warehouses << QStringLiteral("仓库%1").arg(w, 2, 10, QChar('0'));
    {
        BulkInsert ins(db, "insert into 库房名称 (库房名称,所属分店)");
        for (const QString& w : s.warehouses) ins.add(QStringLiteral("(%1,'总店')").arg(lit(w)));
    }
    const QStringList sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL", "均码", "28", "29", "30", "31", "32", "33", "34"};
    const QStringList colours = {"红", "白", "黑", "灰", "蓝", "藏青", "米色", "卡其", "粉", "绿", "黄", "紫"};
    for (int r = 0; r < 6; ++r) {
        const int from = r * 2, n = 4 + r % 4;
        s.sizesOfRule << sizes.mid(from, n);
        s.coloursOfGroup << colours.mid(r, 3 + r);
    }
    {
        BulkInsert ins(db, "insert into 商品尺码 (尺码规则,尺码)");
        for (int r = 0; r < s.sizesOfRule.size(); ++r)
            for (const QString& z : s.sizesOfRule[r]) ins.add(QStringLiteral("('规则%1',%2)").arg(r).arg(lit(z)));
        BulkInsert col(db, "insert into 颜色列表 (颜色组,颜色)");
        for (int g = 0; g < s.coloursOfGroup.size(); ++g)
            for (const QString& z : s.coloursOfGroup[g]) col.add(QStringLiteral("('颜色组%1',%2)").arg(g).arg(lit(z)));
    }
    // Articles; each holds about ten size rows in two or three warehouses.
    const int perArticle = std::max(1, sizeRows / s.articles);
    BulkInsert articles(db, "insert into 商品列表 (id,货号,商品名称,商品类别,品牌,尺码规则,颜色组,零售价格,预设进价,数量)");
    BulkInsert stock(db, "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量)");
    BulkInsert sized(db, "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量)");
    const char* letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    for (int id = 1; id <= s.articles; ++id) {
        const int rule = pick(s.sizesOfRule.size()), group = pick(s.coloursOfGroup.size());
        s.ruleOf << rule;
        s.groupOf << group;
        const QString number = QStringLiteral("%1%2-%3").arg(QChar(letters[pick(24)])).arg(QChar(letters[pick(24)])).arg(id, 6, 10, QChar('0'));
        s.numbers << number;
        const QString name = QStringLiteral("商品%1").arg(id);
        // Combinations of warehouse, size and colour, without repeats.
        QSet<QString> keys;
        QMap<QString, int> perWarehouse;
        const int nw = 2 + pick(2);
        QStringList ws;
        while (ws.size() < nw) {
            const QString w = s.warehouses[pick(20)];
            if (!ws.contains(w)) ws << w;
        }
        const QStringList& sz = s.sizesOfRule[rule];
        const QStringList& co = s.coloursOfGroup[group];
        const int capacity = int(ws.size() * sz.size() * co.size());
        int total = 0;
        for (int k = 0; k < std::min(perArticle, capacity); ++k) {
            QString w, z, cl, key;
            do {
                w = ws[pick(ws.size())];
                z = sz[pick(sz.size())];
                cl = co[pick(co.size())];
                key = w + '|' + z + '|' + cl;
            } while (keys.contains(key));
            keys.insert(key);
            const int q = 1 + pick(12);
            perWarehouse[w] += q;
            total += q;
            sized.add(QStringLiteral("(%1,%2,%3,%4,%5)").arg(id).arg(lit(z), lit(cl), lit(w)).arg(q));
        }
        for (auto it = perWarehouse.cbegin(); it != perWarehouse.cend(); ++it)
            stock.add(QStringLiteral("(%1,%2,%3,%4,%5)").arg(id).arg(lit(it.key()), lit(name), lit(number)).arg(it.value()));
        articles.add(QStringLiteral("(%1,%2,%3,'上衣','青禾','规则%4','颜色组%5',%6,%7,%8)")
                         .arg(id)
                         .arg(lit(number), lit(name))
                         .arg(rule)
                         .arg(group)
                         .arg(50 + pick(500))
                         .arg(20 + pick(200))
                         .arg(total));
    }
    articles.flush();
    stock.flush();
    sized.flush();
    say(QStringLiteral("  articles and stock: %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));

    // A year of retail sales, about 2.5 lines per ticket, the newest today.
    BulkInsert heads(db, "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,折后金额,现金收入,账户支付,代金卷,信用卡收取,交班完毕)");
    BulkInsert lines(db, "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,条形码,计量单位,商品类别,尺码,颜色,销售价,数量,金额合计,利润,可退数量,打折)");
    const QDate today = QDate::currentDate();
    int written = 0;
    for (int dayBack = 364; dayBack >= 0 && written < saleLines; --dayBack) {
        const QDate day = today.addDays(-dayBack);
        const int dayLines = (saleLines - written) / (dayBack + 1);
        int seq = 0, dayWritten = 0;
        while (dayWritten < dayLines) {
            const QString body = Dates::body(day) + QStringLiteral("%1").arg(++seq, 4, 10, QChar('0'));
            const QString at = Dates::moment(QDateTime(day, QTime(9, 0).addSecs(seq * 10 % 43200)));
            const int n = std::min(1 + pick(4), dayLines - dayWritten);
            int sum = 0;
            for (int l = 0; l < n; ++l) {
                const int id = 1 + pick(s.articles);
                const int price = 50 + pick(300), qty = 1 + pick(2) * pick(3);
                sum += price * qty;
                lines.add(QStringLiteral("(%1,'零售',%2,'admin',%3,'','套','上衣',%4,%5,%6,%7,%8,%8,%7,1)")
                              .arg(lit(body), lit(at), lit(QStringLiteral("商品%1").arg(id)),
                                   lit(s.sizesOfRule[s.ruleOf[id - 1]].first()), lit(s.coloursOfGroup[s.groupOf[id - 1]].first()))
                              .arg(price)
                              .arg(qty)
                              .arg(price * qty));
            }
            heads.add(QStringLiteral("(%1,%2,'零售',%3,'admin',%4,%4,0,0,0,'否')").arg(lit("LS" + body), lit(body), lit(at)).arg(sum));
            dayWritten += n;
        }
        written += dayWritten;
    }
    heads.flush();
    lines.flush();
    tx.commit();
    db.execRaw("analyze");
    say(QStringLiteral("  with a year of sales: %1 s (%2 sale lines)").arg(t.elapsed() / 1000.0, 0, 'f', 1).arg(written));
    return s;
}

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
                               {"search of 3 characters", mainwin::AllWarehouses, someNumber.mid(3, 3)},
                               {"search of a whole 货号 (one article)", mainwin::AllWarehouses, someNumber},
                               {"search that finds nothing", mainwin::AllWarehouses, "QQQ"},
                               {"one warehouse and a search", s.warehouses[3], someNumber.mid(5, 3)}};
    for (const Case& c : cases) {
        Stats st;
        for (int i = 0; i < 7; ++i) st.add(refresh(c.warehouse, c.number));
        say(QStringLiteral("  stock list first screen, %1 (%2 rows): %3").arg(QString::fromUtf8(c.what)).arg(model.rowCount()).arg(st.text()));
    }
    // Typing whole 货号, one keystroke after the other, each keystroke also
    // through the engine's own interface: the same indexed first-page query.
    const QString head = QStringLiteral("select 商品编码,商品名称,sum(数量) as 数量,货号 from 库存总表 where 货号 ");
    const QString tail = QStringLiteral(" group by 商品编码,商品名称,货号 order by 商品编码,商品名称,货号 limit %1").arg(StockListModel::PageSize + 1);
    std::unique_ptr<bench::RawQuery> rawShort, rawLong;
    if (db.isPostgres()) {
        rawShort = std::make_unique<bench::RawPgQuery>(*pgParams, head + QStringLiteral("ilike $1") + tail);
    } else {
        rawShort = std::make_unique<bench::RawSqliteQuery>(db.fileName(), head + QStringLiteral("like ?1") + tail);
        rawLong = std::make_unique<bench::RawSqliteQuery>(
            db.fileName(), head + QStringLiteral("like ?1 and 商品编码 in (select rowid from 商品列表_货号 where 货号 like ?1)") + tail);
    }
    if (db.isPostgres())
        bench::pinApart({bench::serverPid(db), static_cast<bench::RawPgQuery&>(*rawShort).serverPid()});
    else
        bench::pinApart({});
    QVector<double> ours, raw;
    for (int n = 0; n < 10; ++n) {
        const QString number = s.numbers[(s.articles / 10 * n + 17) % s.articles];
        for (int k = 1; k <= number.size(); ++k) {
            // Raw and shopdesk take turns at going first.
            const QString text = number.left(k);
            bench::RawQuery& q = rawLong && k >= 3 ? *rawLong : *rawShort;
            const auto rawRun = [&] { raw << timed([&] { q.run({u'%' + text + u'%'}); }); };
            const bool rawFirst = ours.size() % 2;
            if (rawFirst) rawRun();
            ours << refresh(mainwin::AllWarehouses, text);
            if (!rawFirst) rawRun();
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
    QTemporaryDir tmp(c.dir.isEmpty() ? QDir::tempPath() + "/bench_stock-XXXXXX" : c.dir + "/bench_stock-XXXXXX");
    const bool pg = engine == "pg";
    std::unique_ptr<bench::PgBenchDatabase> pgDb;
    Db db;
    if (pg) {
        pgDb = std::make_unique<bench::PgBenchDatabase>("bench_stock");
        db.openPostgres(pgDb->params());
    } else {
        db.openSqlite(tmp.filePath("data.db"));
    }
    install::createMainSchema(db);
    const Shop s = generate(db, c);
    const auto connect = [&]() {
        auto d = std::make_unique<Db>();
        if (pg) d->openPostgres(pgDb->params());
        else d->openExistingSqlite(tmp.filePath("data.db"));
        return d;
    };
    benchMainWindow(db, s, pg ? std::optional<PgParams>(pgDb->params()) : std::nullopt);
    benchPostings(connect, s, pg);
    db.close();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Config c;
    const auto o = bench::options(app.arguments(), {"engine", "scale", "dir"}, "usage: bench_stock [--engine sqlite|pg|both] [--scale F] [--dir DIR]");
    if (!o) return 2;
    const QString engine = o->value("engine", "both");
    c.scale = o->value("scale", "1").toDouble();
    c.dir = o->value("dir");
    if (c.scale <= 0) c.scale = 1;
    return bench::runEngines(engine, [&](const QString& e) { run(e, c); });
}
