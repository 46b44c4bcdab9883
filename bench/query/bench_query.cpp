// Benchmark of the sales query on a large shop: the time from 查询 to the
// first screen of both views with the footer sums, for a month and for other
// filters, each further page while scrolling, and the export of a day.
//
//   bench_query [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--keep]
//
// The shop is generated afresh for each engine from a fixed seed: a year of
// retail and wholesale sales with 1,000,000 sale lines at --scale 1, about 2.5
// lines per sale, one sale in ten with a guide, one in five with a member
// card, one line in fifty a return. PostgreSQL is the server named by
// SHOPDESK_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD; the benchmark creates and
// drops its own database there (--keep leaves the database and the file).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <Uxiaoshou_chaxun.h>
#include <schema.h>
#include <algorithm>
#include <benchsupport.h>
#include <dates.h>
#include <install.h>
#include <random>

using namespace sd;
using namespace sd::till;
using bench::BulkInsert;
using bench::say;
using bench::Stats;
using bench::timed;

namespace {

QString lit(const QString& s) { return u'\'' + s + u'\''; }

const QStringList Guides = {"小张", "小李", "小王", "小赵", "小陈"};
const QStringList Cashiers = {"admin", "收银一", "收银二"};
const QStringList Categories = {"上衣", "裤装", "裙装", "外套", "配饰"};
constexpr int Articles = 100000;

// The article behind a sale line's name 商品N.
QString articleNumber(int article) { return QStringLiteral("Q%1").arg(article, 6, 10, QChar('0')); }

void generate(Db& db, double scale)
{
    std::mt19937 rnd(20120917);
    const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    const int saleLines = int(1000000 * scale);
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    {
        BulkInsert g(db, "insert into 导购员 (姓名)");
        for (const QString& n : Guides) g.add("(" + lit(n) + ")");
        BulkInsert a(db, "insert into 商品列表 (id,货号,商品名称,商品类别,零售价格,数量)");
        for (int id = 1; id <= Articles; ++id)
            a.add(QStringLiteral("(%1,%2,%3,%4,100,0)")
                      .arg(id)
                      .arg(lit(articleNumber(id)), lit(QStringLiteral("商品%1").arg(id)), lit(Categories[id % Categories.size()])));
    }
    BulkInsert heads(db, "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,会员卡号,折后金额,现金收入,"
                         "账户支付,代金卷,信用卡收取,交班完毕)");
    BulkInsert lines(db, "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,条形码,计量单位,商品类别,尺码,颜色,"
                         "销售价,数量,金额合计,利润,可退数量,打折)");
    const QDate today = QDate::currentDate();
    const QStringList sizes = {"S", "M", "L", "XL"}, colours = {"红", "白", "黑", "蓝"};
    int written = 0;
    for (int dayBack = 364; dayBack >= 0 && written < saleLines; --dayBack) {
        const QDate day = today.addDays(-dayBack);
        const int dayLines = (saleLines - written) / (dayBack + 1);
        int retailSeq = 0, wholesaleSeq = 0, dayWritten = 0;
        while (dayWritten < dayLines) {
            const bool wholesale = pick(50) == 0;
            const int seq = wholesale ? ++wholesaleSeq : ++retailSeq;
            const QString body = Dates::body(day) + QStringLiteral("%1").arg(seq, 4, 10, QChar('0'));
            const QString number = (wholesale ? "PF" : "LS") + body;
            const QString at = Dates::moment(QDateTime(day, QTime(9, 0).addSecs((retailSeq + wholesaleSeq) * 7 % 43200)));
            const int n = std::min(1 + pick(4), dayLines - dayWritten);
            const QString cashier = lit(Cashiers[pick(Cashiers.size())]);
            int sum = 0;
            for (int l = 0; l < n; ++l) {
                const int article = 1 + pick(Articles);
                const int price = 50 + pick(300), qty = pick(50) == 0 ? -1 : 1 + pick(2) * pick(3);
                sum += price * qty;
                lines.add(QStringLiteral("(%1,%2,%3,%4,%5,%6,'套',%7,%8,%9,%10,%11,%12,%13,%11,10)")
                              .arg(lit(wholesale ? number : body), lit(wholesale ? "批发" : "零售"), lit(at), cashier,
                                   lit(QStringLiteral("商品%1").arg(article)),
                                   lit(QStringLiteral("69%1").arg(article, 11, 10, QChar('0'))),
                                   lit(Categories[article % Categories.size()]), lit(sizes[pick(4)]), lit(colours[pick(4)]))
                              .arg(price)
                              .arg(qty)
                              .arg(price * qty)
                              .arg(price * qty / 3));
            }
            const QString guide = pick(10) == 0 ? lit(Guides[pick(Guides.size())]) : "null";
            const QString card = pick(5) == 0 ? lit(QStringLiteral("V%1").arg(pick(20000), 6, 10, QChar('0'))) : "null";
            heads.add(QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8,%8,0,0,0,'否')")
                          .arg(lit(number), lit(body), lit(wholesale ? "批发" : "零售"), lit(at), cashier, guide, card)
                          .arg(sum));
            dayWritten += n;
        }
        written += dayWritten;
    }
    heads.flush();
    lines.flush();
    tx.commit();
    // The lines went in before some of their headers: the daily summary afresh.
    for (const QString& sql : schema::fillDailySummary(db.kind())) db.execRaw(sql);
    // As autovacuum leaves a shop that has run for a while: PostgreSQL reads
    // index-only only where the visibility map says the rows are settled.
    db.execRaw(db.isPostgres() ? "vacuum analyze" : "analyze");
    say(QStringLiteral("  a year of sales: %1 s (%2 sale lines)").arg(t.elapsed() / 1000.0, 0, 'f', 1).arg(written));
}

void benchQuery(Db& db)
{
    using salesquery::Filter;
    using salesquery::View;
    PagedTableModel articles, sales;
    salesquery::Sums sums;
    // What 查询 does: the sums and the first page of both views.
    const auto query = [&](const Filter& f) {
        return timed([&] {
            sums = salesquery::articleSums(db, f);
            articles.load([&db, f](const DataTable& sofar, int limit) { return salesquery::rows(db, View::ByArticle, f, sofar, limit); });
            sales.load([&db, f](const DataTable& sofar, int limit) { return salesquery::rows(db, View::BySale, f, sofar, limit); });
        });
    };
    const QDate today = QDate::currentDate();
    const auto period = [](QDate from, QDate to) {
        Filter f;
        f.from = from;
        f.to = to;
        return f;
    };
    struct Case {
        const char* what;
        Filter f;
    };
    Filter monthGuide = period(today.addDays(-29), today);
    monthGuide.guide = Guides[1];
    Filter monthReturns = period(today.addDays(-29), today);
    monthReturns.returnsOnly = true;
    Filter card;
    card.card = "V001234";
    // Each filter of the lines over the last month, then every filter at once.
    const auto month = [&](auto set) {
        Filter f = period(today.addDays(-29), today);
        set(f);
        return f;
    };
    const Filter monthCashier = month([](Filter& f) { f.cashier = Cashiers[1]; });
    const Filter monthNumber = month([](Filter& f) { f.number = articleNumber(4321); });
    const Filter monthCategory = month([](Filter& f) { f.category = Categories[2]; });
    const Filter monthSize = month([](Filter& f) { f.size = "M"; });
    const Filter monthColour = month([](Filter& f) { f.colour = "黑"; });
    const Filter monthAll = month([](Filter& f) {
        f.returnsOnly = true;
        f.guide = Guides[1];
        f.card = "V001234";
        f.cashier = Cashiers[1];
        f.number = articleNumber(4321);
        f.category = Categories[4321 % Categories.size()];
        f.size = "M";
        f.colour = "黑";
    });
    // The guide and the cashier together, over the last month.
    const Filter monthGuideCashier = month([](Filter& f) {
        f.guide = Guides[1];
        f.cashier = Cashiers[1];
    });
    const QList<Case> cases = {
        {"the last month", period(today.addDays(-29), today)},
        {"a month half a year ago", period(today.addDays(-200), today.addDays(-171))},
        {"one day", period(today.addDays(-3), today.addDays(-3))},
        {"no filter (the whole year)", Filter()},
        {"the last month, one guide", monthGuide},
        {"the last month, returns", monthReturns},
        {"one member card, the whole year", card},
        {"the last month, one cashier", monthCashier},
        {"the last month, one 货号", monthNumber},
        {"the last month, one category", monthCategory},
        {"the last month, one size", monthSize},
        {"the last month, one colour", monthColour},
        {"the last month, a guide and a cashier", monthGuideCashier},
        {"the last month, every filter at once", monthAll},
    };
    for (const Case& c : cases) {
        Stats st;
        for (int i = 0; i < 7; ++i) st.add(query(c.f));
        say(QStringLiteral("  查询, %1 (销售额 %2, %3 lines and %4 sales on the first screen): %5")
                .arg(QString::fromUtf8(c.what), sums.amount.toString())
                .arg(articles.rowCount())
                .arg(sales.rowCount())
                .arg(st.text()));
    }
    query(period(today.addDays(-29), today));
    Stats scroll;
    for (int i = 0; i < 20 && articles.canFetchMore({}); ++i) scroll.add(timed([&] { articles.fetchMore({}); }));
    say(QStringLiteral("  by article, each further page while scrolling: %1").arg(scroll.text()));

    QTemporaryDir out;
    Stats exp;
    const Filter day = period(today.addDays(-3), today.addDays(-3));
    for (int i = 0; i < 3; ++i)
        exp.add(timed([&] { salesquery::exportView(db, View::ByArticle, day, out.filePath("day.xlsx")); }));
    say(QStringLiteral("  export of one day by article (%1 rows): %2")
            .arg(salesquery::rows(db, View::ByArticle, day).size())
            .arg(exp.text()));
}

void run(const QString& engine, double scale, const QString& dir, bool keep)
{
    say(QStringLiteral("== %1, scale %2").arg(engine).arg(scale));
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + "/bench_query-XXXXXX" : dir + "/bench_query-XXXXXX");
    tmp.setAutoRemove(!keep);
    if (keep && engine == "sqlite") say("  kept: " + tmp.filePath("data.db"));
    const bool pg = engine == "pg";
    const QString pgDb = QStringLiteral("bench_query_%1").arg(QCoreApplication::applicationPid());
    Db db;
    if (pg) {
        Db admin;
        admin.openPostgres(bench::pgServer("postgres"));
        admin.execRaw("drop database if exists " + pgDb);
        admin.execRaw("create database " + pgDb + " encoding 'UTF8' template template0");
        db.openPostgres(bench::pgServer(pgDb));
    } else {
        db.openSqlite(tmp.filePath("data.db"));
    }
    install::createMainSchema(db);
    generate(db, scale);
    benchQuery(db);
    db.close();
    if (pg && keep) say("  kept: database " + pgDb);
    if (pg && !keep) {
        Db admin;
        admin.openPostgres(bench::pgServer("postgres"));
        admin.execRaw("drop database if exists " + pgDb + " with (force)");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double scale = 1;
    QString engine = "both", dir;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--engine" && i + 1 < args.size()) engine = args[++i];
        else if (args[i] == "--scale" && i + 1 < args.size()) scale = args[++i].toDouble();
        else if (args[i] == "--dir" && i + 1 < args.size()) dir = args[++i];
        else if (args[i] == "--keep") keep = true;
        else {
            say("usage: bench_query [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--keep]");
            return 2;
        }
    }
    if (scale <= 0) scale = 1;
    try {
        if (engine == "sqlite" || engine == "both") run("sqlite", scale, dir, keep);
        if (engine == "pg" || engine == "both") run("pg", scale, dir, keep);
    } catch (const DbError& e) {
        say("database error: " + e.text);
        return 1;
    }
    return 0;
}
