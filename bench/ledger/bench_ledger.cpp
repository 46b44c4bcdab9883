// The stock ledger and stocktakes on a large shop, beside the engine's own interface.
//
//   bench_ledger [--engine sqlite|pg|both] [--scale F] [--dir DIR]
//
// The shop: 1,000 articles of 4 sizes x 5 colours in one warehouse (20,000
// units in stock) and a year of 1,000,000 retail sale movements in the ledger
// (--scale multiplies the movements).
//
// Stocktake: a count of every one of the 20,000 units (a quarter of them off
// by one), posted (adjustments at the three stock levels and 20,000 ledger
// rows). Raw: the same adjustments through sqlite3's / libpq's own interface,
// one prepared upsert per unit, one update per article and warehouse, one
// prepared ledger insert per unit, in one transaction.
//
// Ledger: one article's movements in time order with the running balance
// (TFkucun_liushui's query), 30 articles; raw runs the same select prepared.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchsupport.h>
#include <dates.h>
#include <install.h>
#include <libpq-fe.h>
#include <random>
#include <rawquery.h>
#include <schema.h>
#include <sqlite3.h>
#include <stocktake.h>

using namespace sd;
using namespace sd::bench;

namespace {

constexpr int Articles = 1000;
const QStringList Sizes = {"S", "M", "L", "XL"};
const QStringList Colours = {"黑", "白", "灰", "蓝", "红"};
const QString Warehouse = QStringLiteral("总仓");

void generate(Db& db, double scale)
{
    std::mt19937 rnd(20120917);
    Transaction tx(db);
    db.execRaw("insert into 库房名称 (库房名称,所属分店) values ('总仓','总店')");
    BulkInsert articles(db, "insert into 商品列表 (id,货号,商品名称,商品类别,零售价格,数量)");
    BulkInsert stock(db, "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量)");
    BulkInsert sized(db, "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量)");
    for (int id = 1; id <= Articles; ++id) {
        articles.add(QStringLiteral("(%1,'A%2','商品%1','上衣',%3,200)").arg(id).arg(id, 5, 10, QChar('0')).arg(50 + int(rnd() % 300)));
        stock.add(QStringLiteral("(%1,'总仓','商品%1','A%2',200)").arg(id).arg(id, 5, 10, QChar('0')));
        for (const QString& s : Sizes)
            for (const QString& c : Colours) sized.add(QStringLiteral("(%1,'%2','%3','总仓',10)").arg(id).arg(s, c));
    }
    articles.flush();
    stock.flush();
    sized.flush();
    db.execRaw(schema::openingLedger(db.kind()));
    const int movements = int(1000000 * scale);
    BulkInsert ledger(db, "insert into 库存流水 (单据编号,单据类型,日期时间,操作员,商品编码,尺码,颜色,库房名称,数量)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    for (int i = 0; i < movements; ++i) {
        const QString at = Dates::moment(start.addSecs(qint64(i) * 365 * 86400 / movements));
        ledger.add(QStringLiteral("('LS%1','零售','%2','admin',%3,'%4','%5','总仓',-1)")
                       .arg(i)
                       .arg(at)
                       .arg(1 + int(rnd() % Articles))
                       .arg(Sizes[int(rnd() % 4)], Colours[int(rnd() % 5)]));
    }
    ledger.flush();
    tx.commit();
    db.execRaw("analyze");
}

// The raw side of a stocktake posting: prepared statements, one transaction.
class RawPosting {
public:
    virtual ~RawPosting() = default;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void prepare(const char* name, const QString& sql) = 0;
    virtual void run(const char* name, const QStringList& params) = 0;
};

class RawSqlitePosting : public RawPosting {
public:
    explicit RawSqlitePosting(const QString& file)
    {
        sqlite3_open(file.toUtf8().constData(), &db_);
        sqlite3_busy_timeout(db_, 30000);
    }
    ~RawSqlitePosting() override
    {
        for (auto& [n, st] : st_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    void begin() override { sqlite3_exec(db_, "begin immediate", nullptr, nullptr, nullptr); }
    void commit() override { check(sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr)); }
    void prepare(const char* name, const QString& sql) override
    {
        QString s = sql;
        for (int i = 9; i >= 1; --i) s.replace(QStringLiteral("$%1").arg(i), QStringLiteral("?%1").arg(i));
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v3(db_, s.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr));
        st_[name] = st;
    }
    void run(const char* name, const QStringList& params) override
    {
        sqlite3_stmt* st = st_[name];
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray t = params[i].toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) check(rc);
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), {}, QStringLiteral("raw sqlite3"));
    }
    sqlite3* db_ = nullptr;
    std::map<QByteArray, sqlite3_stmt*> st_;
};

class RawPgPosting : public RawPosting {
public:
    explicit RawPgPosting(const PgParams& p)
    {
        const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                        .arg(p.host).arg(p.port).arg(p.user, p.password, p.database).toUtf8();
        c_ = PQconnectdb(conninfo.constData());
        if (PQstatus(c_) != CONNECTION_OK) fail(nullptr);
    }
    ~RawPgPosting() override { PQfinish(c_); }
    void begin() override { check(PQexec(c_, "begin")); }
    void commit() override { check(PQexec(c_, "commit")); }
    void prepare(const char* name, const QString& sql) override { check(PQprepare(c_, name, sql.toUtf8().constData(), 0, nullptr)); }
    void run(const char* name, const QStringList& params) override
    {
        std::vector<QByteArray> bytes;
        std::vector<const char*> values;
        for (const QString& s : params) bytes.push_back(s.toUtf8());
        for (const QByteArray& b : bytes) values.push_back(b.constData());
        check(PQexecPrepared(c_, name, int(values.size()), values.data(), nullptr, nullptr, 0));
    }

private:
    void check(PGresult* r) { pqCheck(c_, r); }
    [[noreturn]] void fail(PGresult* r) { pqFail(c_, r); }
    PGconn* c_ = nullptr;
};

// The counts: every unit, a quarter of them one piece short.
QVector<stock::CountLine> counts(int round)
{
    QVector<stock::CountLine> out;
    int i = 0;
    for (int id = 1; id <= Articles; ++id)
        for (const QString& s : Sizes)
            for (const QString& c : Colours) out.append({id, s, c, Money((++i + round) % 4 == 0 ? 9 : 10)});
    return out;
}

void benchStocktake(Db& db, RawPosting& raw, bool pg)
{
    say("stocktake of 20,000 units:");
    const QDateTime now = QDateTime::currentDateTime();
    QString number;
    const double started = timed([&] { number = stock::startStocktake(db, {Warehouse}, "admin", now); });
    const double counted = timed([&] { stock::addCounts(db, number, counts(0), "bench", "admin", now); });
    const double posted = timed([&] { stock::postStocktake(db, number, "admin", now); });
    say(QStringLiteral("  shopdesk: start (book snapshot) %1 ms, hand in the counts %2 ms, post %3 ms")
            .arg(started, 0, 'f', 1).arg(counted, 0, 'f', 1).arg(posted, 0, 'f', 1));

    const QString cast = pg ? QStringLiteral("::numeric") : QString();
    raw.prepare("size", QStringLiteral("insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values ($1,$2,$3,$4,$5%1) "
                                       "on conflict (商品编码,商品尺码,颜色,库房名称) do update set 数量=round(coalesce(库存尺码表.数量,0)+excluded.数量,4)")
                            .arg(cast));
    raw.prepare("wh", QStringLiteral("update 库存总表 set 数量=round(coalesce(数量,0)+$1%1,4) where 商品编码=$2 and 库房名称=$3").arg(cast));
    raw.prepare("art", QStringLiteral("update 商品列表 set 数量=round(coalesce(数量,0)+$1%1,4) where id=$2").arg(cast));
    raw.prepare("ledger", QStringLiteral("insert into 库存流水 (单据编号,单据类型,日期时间,操作员,商品编码,尺码,颜色,库房名称,数量) "
                                         "values ($1,'盘点',$2%1,'admin',$3,$4,$5,$6,$7%2)")
                              .arg(pg ? QStringLiteral("::timestamp") : QString(), cast));
    const QVector<stock::CountLine> c = counts(1);
    const double rawPosted = timed([&] {
        raw.begin();
        std::map<qint64, int> perArticle;
        const QString at = Dates::moment(now);
        for (const stock::CountLine& l : c) {
            const QString d = QString::number(l.quantity.truncated() - 10);
            if (d == "0") continue;
            raw.run("size", {QString::number(l.articleId), l.size, l.colour, Warehouse, d});
            raw.run("ledger", {"PDRAW", at, QString::number(l.articleId), l.size, l.colour, Warehouse, d});
            perArticle[l.articleId] += int(l.quantity.truncated() - 10);
        }
        for (const auto& [id, d] : perArticle) {
            raw.run("wh", {QString::number(d), QString::number(id), Warehouse});
            raw.run("art", {QString::number(d), QString::number(id)});
        }
        raw.commit();
    });
    say(QStringLiteral("  raw post: %1 ms; shopdesk / raw %2×").arg(rawPosted, 0, 'f', 1).arg(posted / rawPosted, 0, 'f', 2));
}

void benchLedger(Db& db, RawQuery& raw)
{
    say("one article's ledger (about 1,000 movements of a year of 1,000,000):");
    std::mt19937 rnd(7);
    QVector<double> ours, theirs;
    for (int i = 0; i < 30; ++i) {
        const qint64 id = 1 + rnd() % Articles;
        int rows = 0;
        ours << timed([&] { rows = int(stock::ledger(db, id).size()); });
        theirs << timed([&] { raw.run({QString::number(id)}); });
        if (i == 0) say(QStringLiteral("  article %1: %2 movements").arg(id).arg(rows));
    }
    say("  " + versusRaw(ours, theirs));
}

void run(const QString& engine, double scale, const QString& dir)
{
    say(QStringLiteral("== %1, scale %2").arg(engine).arg(scale));
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + "/bench_ledger-XXXXXX" : dir + "/bench_ledger-XXXXXX");
    const bool pg = engine == "pg";
    std::unique_ptr<PgBenchDatabase> pgDb;
    Db db;
    if (pg) {
        pgDb = std::make_unique<PgBenchDatabase>("bench_ledger");
        db.openPostgres(pgDb->params());
    } else {
        db.openSqlite(tmp.filePath("data.db"));
    }
    install::createMainSchema(db);
    const double made = timed([&] { generate(db, scale); });
    say(QStringLiteral("  shop generated in %1 s").arg(made / 1000, 0, 'f', 1));
    const QString ledgerSql = QStringLiteral("select 单据编号,单据类型,日期时间,操作员,尺码,颜色,库房名称,数量 from 库存流水 "
                                             "where 商品编码=%1 order by 日期时间,id")
                                  .arg(pg ? QStringLiteral("$1::bigint") : QStringLiteral("?1"));
    std::unique_ptr<RawQuery> rawQuery;
    std::unique_ptr<RawPosting> rawPosting;
    if (pg) {
        rawQuery = std::make_unique<RawPgQuery>(pgDb->params(), ledgerSql);
        rawPosting = std::make_unique<RawPgPosting>(pgDb->params());
    } else {
        rawQuery = std::make_unique<RawSqliteQuery>(tmp.filePath("data.db"), ledgerSql);
        rawPosting = std::make_unique<RawSqlitePosting>(tmp.filePath("data.db"));
    }
    benchLedger(db, *rawQuery);
    benchStocktake(db, *rawPosting, pg);
    rawQuery.reset();
    rawPosting.reset();
    db.close();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto o = options(app.arguments(), {"engine", "scale", "dir"}, "usage: bench_ledger [--engine sqlite|pg|both] [--scale F] [--dir DIR]");
    if (!o) return 2;
    double scale = o->value("scale", "1").toDouble();
    if (scale <= 0) scale = 1;
    const QString dir = o->value("dir");
    return runEngines(o->value("engine", "both"), [&](const QString& e) { run(e, scale, dir); });
}
