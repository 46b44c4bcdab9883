// Benchmark of the owner's reports (经营分析) on the generated shop.
//
//   bench_analysis [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--days N] [--keep NAME] [--view CAPTION]
//                   [--ago N]
//
// The shop of bench_stock (100,000 articles, 1,000,000 sale lines over the
// past year at --scale 1) with a purchase receipt of every article on a day
// of that year and a moving-average cost. Each view runs over the last
// --days days (default 30; the takings also with the previous period beside
// them) five times through shopdesk, and its statements, as shopdesk sent
// them, five times through sqlite3's or libpq's own interface: medians side
// by side (target: each view under 300 ms).
//
// Generating the full-size shop takes minutes. With --keep NAME it stays
// after the run (SQLite: NAME.db in --dir or the temporary folder;
// PostgreSQL: the database bench_analysis_NAME) and a later run with the same
// name measures that shop again, at the scale it was made with, after giving
// it the later indexes and the stock rows' day of their last receipt as an
// installation's start does. --explain yes prints each statement and the
// engine's plan of it; --view runs only the view of that caption (e.g.
// 库龄与库存金额); --ago N ends the period N days ago (default 0, today).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <analysis.h>
#include <install.h>
#include <rawquery.h>
#include <schema.h>
#include <shopgen.h>
#include <ctime>
#include <unistd.h>

using namespace sd;
using namespace sd::till;

namespace {

struct Config {
    double scale = 1.0;
    QString dir;
    int days = 30;
    QString keep;
    bool explain = false;
    QString view;
    int ago = 0;
};

// A receipt line for every article on a day of the past year, a tenth of them
// received twice; the article's cost is its 预设进价.
void addReceipts(Db& db, const bench::Shop& s)
{
    std::mt19937 rnd(26);
    const QDate today = QDate::currentDate();
    Transaction tx(db);
    {
        bench::BulkInsert ins(db, "insert into 出库入库明细表 (单据编号,单据类型,填表日期,库房名称,经手员工,商品编码,商品名称,货号,数量,进价,金额,成本价)");
        for (int id = 1; id <= s.articles; ++id) {
            const int receipts = id % 10 == 0 ? 2 : 1;
            for (int r = 0; r < receipts; ++r) {
                const QDate day = today.addDays(-int(rnd() % 365));
                ins.add(QStringLiteral("('RK%1-%2','采购入库',%3,%4,'admin',%1,%5,%6,%7,0,0,%8)")
                            .arg(id)
                            .arg(r)
                            .arg(bench::lit(Dates::day(day)), bench::lit(s.warehouses[id % 20]),
                                 bench::lit(QStringLiteral("商品%1").arg(id)), bench::lit(s.numbers[id - 1]))
                            .arg(20 + int(rnd() % 40))
                            .arg(20 + int(rnd() % 200)));
            }
        }
    }
    db.execRaw("update 商品列表 set 成本价=预设进价");
    tx.commit();
    db.execRaw("analyze");
}

// The engine's plan of a traced statement, its parameters written in.
void explain(Db& db, const analysis::Statement& st)
{
    QString sql = st.sql;
    qsizetype at = 0;
    for (const QString& v : st.params) {
        at = sql.indexOf(u'?', at);
        const QString literal = u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
        sql.replace(at, 1, literal);
        at += literal.size();
    }
    bench::say(QStringLiteral("    ") + sql);
    const DataTable plan = db.selectRaw((db.isPostgres() ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + sql);
    for (int r = 0; r < plan.size(); ++r) {
        QStringList cells;
        for (const QVariant& v : plan.rows[r]) cells << v.toString();
        bench::say(QStringLiteral("      ") + cells.join(u' '));
    }
}

// Processor time in ms of this thread and, with `serverPid`, of that server
// process (PostgreSQL; its parallel workers not counted). On a machine shared
// with other work a view's processor time is close to what it takes on an
// idle one, where the wall clock also counts the waits for a processor.
double processorMs(qint64 serverPid)
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    double ms = t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    if (serverPid > 0) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(serverPid));
        if (stat.open(QIODevice::ReadOnly)) {
            // utime and stime: fields 14 and 15, counted after the command name's ")".
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 12) ms += (f[11].toLongLong() + f[12].toLongLong()) * 1e3 / double(sysconf(_SC_CLK_TCK));
        }
    }
    return ms;
}

QString positional(QString sql, bool pg)
{
    if (!pg) return sql;
    int n = 0;
    for (qsizetype i = sql.indexOf(u'?'); i >= 0; i = sql.indexOf(u'?', i)) sql.replace(i, 1, QStringLiteral("$%1").arg(++n));
    return sql;
}

// A kept shop on the test server: the database is made when missing and
// never dropped.
PgParams keptPgDatabase(const QString& name)
{
    Db admin;
    admin.openPostgres(bench::pgServer(QStringLiteral("postgres")));
    if (admin.selectRaw(QStringLiteral("select 1 from pg_database where datname='%1'").arg(name)).size() == 0)
        admin.execRaw(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
    return bench::pgServer(name);
}

// A kept shop made before the stock rows kept the day of their last receipt
// gets the column, its triggers and its fill, once.
void addLastReceipt(Db& db)
{
    try {
        db.selectRaw(QStringLiteral("select 最后入库 from 库存总表 where 1=0"));
        return;
    } catch (const DbError&) {
    }
    bench::say(QStringLiteral("  adding 库存总表.最后入库"));
    Transaction tx(db);
    for (const QString& sql : schema::upgradeTables(db.kind(), schema::LastReceiptUpgradeVersion)) db.execRaw(sql);
    tx.commit();
    db.execRaw(QStringLiteral("analyze"));
}

// Whether the shop was generated whole before (the receipts come last).
bool generated(Db& db)
{
    return db.hasTable(QStringLiteral("出库入库明细表"))
           && db.selectRaw(QStringLiteral("select 1 from 出库入库明细表 limit 1")).size() > 0;
}

void run(const QString& engine, const Config& c)
{
    bench::say(QStringLiteral("== %1, scale %2, last %3 days%4")
                   .arg(engine)
                   .arg(c.scale)
                   .arg(c.days)
                   .arg(c.ago ? QStringLiteral(", ending %1 days ago").arg(c.ago) : QString()));
    const QString base = c.dir.isEmpty() ? QDir::tempPath() : c.dir;
    QTemporaryDir tmp(base + "/bench_analysis-XXXXXX");
    const bool pg = engine == "pg";
    std::unique_ptr<bench::PgBenchDatabase> pgDb;
    PgParams pgParams;
    Db db;
    if (pg && !c.keep.isEmpty()) {
        pgParams = keptPgDatabase(QStringLiteral("bench_analysis_") + c.keep);
    } else if (pg) {
        pgDb = std::make_unique<bench::PgBenchDatabase>("bench_analysis");
        pgParams = pgDb->params();
    }
    if (pg) db.openPostgres(pgParams);
    else db.openSqlite(c.keep.isEmpty() ? tmp.filePath("data.db") : base + u'/' + c.keep + QStringLiteral(".db"));
    if (!c.keep.isEmpty() && generated(db)) {
        bench::say(QStringLiteral("  the kept shop %1").arg(pg ? pgParams.database : db.fileName()));
        for (const QString& sql : schema::upgradeTables(db.kind(), schema::AnalysisUpgradeVersion)) db.execRaw(sql);
        addLastReceipt(db);
    } else {
        if (db.hasTable(QStringLiteral("出库入库明细表"))) {
            bench::say(QStringLiteral("  %1 holds a shop not generated whole: remove it first").arg(pg ? pgParams.database : db.fileName()));
            return;
        }
        install::createMainSchema(db);
        const bench::Shop s = bench::generateShop(db, c.scale);
        addReceipts(db, s);
        if (!c.keep.isEmpty()) bench::say(QStringLiteral("  kept: %1").arg(pg ? pgParams.database : db.fileName()));
    }

    // shopdesk runs a view's statements with jit off (analysis::run); the raw
    // connections, opened from here on, do the same.
    if (pg) qputenv("PGOPTIONS", "-c jit=off");
    analysis::Filter f;
    f.to = QDate::currentDate().addDays(-c.ago);
    f.from = f.to.addDays(1 - c.days);
    struct Case {
        analysis::View view;
        analysis::Compare compare;
    };
    QVector<Case> cases{{analysis::View::Takings, analysis::Compare::Previous}};
    for (analysis::View v : analysis::allViews()) cases.append({v, analysis::Compare::None});
    if (!c.view.isEmpty())
        cases.removeIf([&](const Case& k) { return analysis::caption(k.view) != c.view || k.compare != analysis::Compare::None; });
    for (const Case& k : cases) {
        f.compare = k.compare;
        QVector<analysis::Statement> statements;
        analysis::setTrace(&statements);
        analysis::Report r = analysis::run(db, k.view, f);
        analysis::setTrace(nullptr);
        if (c.explain) {
            for (const auto& st : statements) explain(db, st);
        }
        bench::Stats ours, raw, processor;
        const qint64 server = pg ? bench::serverPid(db) : 0;
        std::vector<std::unique_ptr<bench::RawQuery>> queries;
        for (const auto& st : statements) {
            if (pg) queries.push_back(std::make_unique<bench::RawPgQuery>(pgParams, positional(st.sql, true)));
            else queries.push_back(std::make_unique<bench::RawSqliteQuery>(db.fileName(), st.sql));
        }
        for (int i = 0; i < 5; ++i) {
            const double before = processorMs(server);
            ours.add(bench::timed([&] { r = analysis::run(db, k.view, f); }));
            processor.add(processorMs(server) - before);
            raw.add(bench::timed([&] {
                for (size_t q = 0; q < queries.size(); ++q) queries[q]->run(statements[int(q)].params);
            }));
        }
        bench::say(QStringLiteral("  %1%2: %3 rows, shopdesk %4, processor median %8 ms | raw %5 (%6 statements)%7")
                       .arg(analysis::caption(k.view),
                            k.compare == analysis::Compare::None ? QString() : QStringLiteral("（对比上一期间）"))
                       .arg(r.rows.size())
                       .arg(ours.text(), raw.text())
                       .arg(statements.size())
                       .arg(ours.median() > 300 ? QStringLiteral("  OVER 300 ms") : QString())
                       .arg(processor.median(), 0, 'f', 1));
    }
    db.close();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Config c;
    const auto o = bench::options(app.arguments(), {"engine", "scale", "dir", "days", "keep", "explain", "view", "ago"},
                                  "usage: bench_analysis [--engine sqlite|pg|both] [--scale F] [--dir DIR] [--days N] [--keep NAME] "
                                  "[--explain yes] [--view CAPTION] [--ago N]");
    if (!o) return 2;
    const QString engine = o->value("engine", "both");
    c.scale = o->value("scale", "1").toDouble();
    c.dir = o->value("dir");
    c.keep = o->value("keep");
    c.explain = o->value("explain") == QLatin1String("yes");
    c.view = o->value("view");
    c.ago = std::max(0, o->value("ago", "0").toInt());
    if (!c.keep.isEmpty() && !QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_]+"))).match(c.keep).hasMatch()) {
        bench::say(QStringLiteral("--keep: a name of small letters, digits and _"));
        return 2;
    }
    c.days = std::max(1, o->value("days", "30").toInt());
    if (c.scale <= 0) c.scale = 1;
    return bench::runEngines(engine, [&](const QString& e) { run(e, c); });
}
