#pragma once
// The generated shop of the benchmarks (see README.md): 100,000 articles, 20
// warehouses, 1,000,000 size-stock rows and 1,000,000 sale lines over the
// past year at scale 1 (about 2.5 a ticket; longer tickets from scale 4 on),
// from a fixed seed. Sale lines carry their article,
// unit cost and warehouse as the till writes them; every tenth sale names a
// guide and every fifth a member card.
//
// The rows go to the engine through its own bulk path (loader below): COPY on
// PostgreSQL, one transaction of prepared inserts on SQLite, with the
// secondary indexes (and the triggers of the character pairs and triples, on
// SQLite also those of the trigram index) dropped or off for the load and
// built again afterwards.
// `KeptShop` keeps a generated database between runs, so that a large shop
// is generated once.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchsupport.h>
#include <cmath>
#include <cstring>
#include <dates.h>
#include <db.h>
#include <initializer_list>
#include <install.h>
#include <Udm.h>
#include <libpq-fe.h>
#include <memory>
#include <random>
#include <schema.h>
#include <sqlite3.h>
#include <string>

namespace sd::bench {

inline QString lit(const QString& s) { return u'\'' + s + u'\''; }

inline const QStringList ShopGuides = {"小张", "小李", "小王", "小赵", "小陈"};

struct Shop {
    int articles = 0;
    QStringList warehouses;
    QVector<QStringList> sizesOfRule, coloursOfGroup;
    QVector<int> ruleOf, groupOf;
    QStringList numbers;  // 货号 by article id - 1
};

// The connection parameters of an open PostgreSQL database.
inline PgParams pgParamsOf(Db& db)
{
    const QSqlDatabase& h = db.handle();
    PgParams p;
    p.host = h.hostName();
    p.port = h.port() > 0 ? h.port() : 5432;
    p.database = h.databaseName();
    p.user = h.userName();
    p.password = h.password();
    return p;
}

// One value of a generated row: a whole number, UTF-8 text (which must
// outlive the call that takes it) or null.
struct Value {
    Value(std::nullptr_t) : isNull(true) {}
    Value(qint64 n) : number(n) {}
    Value(int n) : number(n) {}
    Value(const QByteArray& t) : text(t.constData()), size(int(t.size())) {}
    Value(const char* t) : text(t), size(int(std::strlen(t))) {}
    const char* text = nullptr;  // null: a number
    int size = 0;
    qint64 number = 0;
    bool isNull = false;
};

// Rows written into a database's tables through the engine's own interface.
class Loader {
public:
    virtual ~Loader() = default;
    // A table and its columns ("a,b,c"); the number to add its rows by.
    virtual int table(const char* name, const char* columns) = 0;
    virtual void add(int table, std::initializer_list<Value> row) = 0;
    // Writes what is pending, commits, builds the indexes again and updates the statistics.
    virtual void finish() = 0;
};

// SQLite: the file to itself (no other connection open), no journal while it
// loads, one transaction of prepared inserts.
class SqliteLoader : public Loader {
public:
    explicit SqliteLoader(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail("open");
        exec("pragma journal_mode=off");
        exec("pragma synchronous=off");
        exec("pragma cache_size=-262144");
        exec("pragma locking_mode=exclusive");
        // Indexes and triggers go for the load and come back after it.
        for (const auto& [name, sql] : rows("select type || ' \"' || name || '\"', sql from sqlite_master "
                                            "where type in ('index','trigger') and sql is not null order by type desc")) {
            rebuild_.push_back(sql);
            exec(("drop " + name).c_str());
        }
        for (const auto& [name, sql] : rows("select name, sql from sqlite_master where type='table' and sql like '%using fts5%'"))
            fts_.push_back(name);
        exec("begin");
    }
    ~SqliteLoader() override
    {
        for (sqlite3_stmt* s : inserts_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    int table(const char* name, const char* columns) override
    {
        std::string sql = std::string("insert into ") + name + " (" + columns + ") values (?";
        for (const char* c = columns; *c; ++c)
            if (*c == ',') sql += ",?";
        sql += ')';
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) fail(sql);
        inserts_.push_back(st);
        return int(inserts_.size()) - 1;
    }
    void add(int table, std::initializer_list<Value> row) override
    {
        sqlite3_stmt* st = inserts_[size_t(table)];
        int i = 0;
        for (const Value& v : row) {
            ++i;
            if (v.isNull) sqlite3_bind_null(st, i);
            else if (v.text) sqlite3_bind_text(st, i, v.text, v.size, SQLITE_STATIC);
            else sqlite3_bind_int64(st, i, v.number);
        }
        if (sqlite3_step(st) != SQLITE_DONE) fail("insert");
        sqlite3_reset(st);
    }
    void finish() override
    {
        exec("commit");
        for (const std::string& sql : rebuild_) exec(sql.c_str());
        for (const std::string& t : fts_) exec(("insert into \"" + t + "\"(\"" + t + "\") values('rebuild')").c_str());
        // The character pairs and triples of 货号, written as an older installation's upgrade writes them.
        for (const QString& version : {schema::PairSearchUpgradeVersion, schema::TripleSearchUpgradeVersion})
            for (const QString& sql : schema::upgradeTables(DbKind::Access, version)) exec(sql.toUtf8().constData());
        exec("analyze");
        exec("pragma locking_mode=normal");
        exec("pragma journal_mode=wal");
    }

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    std::vector<std::pair<std::string, std::string>> rows(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) fail(sql);
        std::vector<std::pair<std::string, std::string>> out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return out;
    }
    [[noreturn]] void fail(const std::string& what)
    {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), {}, QString::fromStdString(what));
    }
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> inserts_;
    std::vector<std::string> rebuild_, fts_;
};

// PostgreSQL: COPY FROM STDIN in text format, a few megabytes a statement,
// all in one transaction; the indexes that no constraint owns are dropped for
// the load and built again after it.
class PgLoader : public Loader {
    const QStringList summarised = {QStringLiteral("销售明细表"), QStringLiteral("销售总表"), QStringLiteral("销售支付")};

public:
    explicit PgLoader(const PgParams& p)
    {
        conn_ = PQconnectdb(pgConnInfo(p).constData());
        if (PQstatus(conn_) != CONNECTION_OK) fail("connect");
        exec("set maintenance_work_mem='256MB'");
        exec("begin");
        PGresult* r = PQexec(conn_, "select indexname, indexdef from pg_indexes i where schemaname=current_schema() and not exists "
                                    "(select 1 from pg_constraint c where c.conindid=(quote_ident(i.schemaname)||'.'||quote_ident(i.indexname))::regclass)");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) fail("indexes");
        for (int i = 0; i < PQntuples(r); ++i) {
            rebuild_.emplace_back(PQgetvalue(r, i, 1));
            exec(("drop index \"" + std::string(PQgetvalue(r, i, 0)) + '"').c_str());
        }
        PQclear(r);
        // The character pairs are written once after the load, not article by article.
        exec("alter table 商品列表 disable trigger user");
        // The daily summary is computed once after the load (generateShop), not line by line.
        for (const QString& t : summarised) exec(("alter table " + t.toStdString() + " disable trigger user").c_str());
    }
    ~PgLoader() override { PQfinish(conn_); }
    int table(const char* name, const char* columns) override
    {
        tables_.push_back({std::string("copy ") + name + " (" + columns + ") from stdin", {}});
        return int(tables_.size()) - 1;
    }
    void add(int table, std::initializer_list<Value> row) override
    {
        std::string& b = tables_[size_t(table)].buffer;
        bool first = true;
        for (const Value& v : row) {
            if (!first) b += '\t';
            first = false;
            if (v.isNull) {
                b += "\\N";
                continue;
            }
            if (!v.text) {
                b += std::to_string(v.number);
                continue;
            }
            for (int i = 0; i < v.size; ++i) {
                const char c = v.text[i];
                if (c == '\\' || c == '\t' || c == '\n' || c == '\r') b += '\\';
                b += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
            }
        }
        b += '\n';
        if (b.size() >= 8u << 20) send(tables_[size_t(table)]);
    }
    void finish() override
    {
        for (Table& t : tables_) send(t);
        exec("alter table 商品列表 enable trigger user");
        for (const QString& t : summarised) exec(("alter table " + t.toStdString() + " enable trigger user").c_str());
        exec("commit");
        for (const std::string& sql : rebuild_) exec(sql.c_str());
        // The character pairs and triples of 货号, written as an older installation's upgrade writes them.
        for (const QString& version : {schema::PairSearchUpgradeVersion, schema::TripleSearchUpgradeVersion})
            for (const QString& sql : schema::upgradeTables(DbKind::Sql, version)) exec(sql.toUtf8().constData());
        // As autovacuum leaves a shop that has run for a while: index-only
        // reads where the visibility map says the rows are settled.
        exec("vacuum analyze");
    }

private:
    struct Table {
        std::string copy, buffer;
    };
    void send(Table& t)
    {
        if (t.buffer.empty()) return;
        PGresult* r = PQexec(conn_, t.copy.c_str());
        const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!copying) fail(t.copy);
        if (PQputCopyData(conn_, t.buffer.data(), int(t.buffer.size())) != 1 || PQputCopyEnd(conn_, nullptr) != 1) fail(t.copy);
        bool ok = true;
        while ((r = PQgetResult(conn_))) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok) fail(t.copy);
        t.buffer.clear();
    }
    void exec(const char* sql)
    {
        PGresult* r = PQexec(conn_, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) fail(sql);
    }
    [[noreturn]] void fail(const std::string& what)
    {
        throw DbError(QString::fromUtf8(PQerrorMessage(conn_)), {}, QString::fromStdString(what));
    }
    PGconn* conn_ = nullptr;
    std::vector<Table> tables_;
    std::vector<std::string> rebuild_;
};

namespace detail {

// The shop from the fixed seed. Without a loader nothing is written and only
// the articles are drawn: the Shop of a database generated before.
inline Shop drawShop(Loader* out, double scale)
{
    std::mt19937 rnd(20120917);
    const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    Shop s;
    s.articles = std::max(1000, int(100000 * scale));
    const int sizeRows = int(1000000 * scale), saleLines = int(1000000 * scale);
    QElapsedTimer t;
    t.start();
    const auto u8 = [](const QStringList& l) {
        QVector<QByteArray> out;
        for (const QString& s : l) out << s.toUtf8();
        return out;
    };
    for (int w = 1; w <= 20; ++w) s.warehouses << QStringLiteral("仓库%1").arg(w, 2, 10, QChar('0'));
    const QVector<QByteArray> warehouses = u8(s.warehouses);
    const QStringList sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL", "均码", "28", "29", "30", "31", "32", "33", "34"};
    const QStringList colours = {"红", "白", "黑", "灰", "蓝", "藏青", "米色", "卡其", "粉", "绿", "黄", "紫"};
    for (int r = 0; r < 6; ++r) {
        const int from = r * 2, n = 4 + r % 4;
        s.sizesOfRule << sizes.mid(from, n);
        s.coloursOfGroup << colours.mid(r, 3 + r);
    }
    QVector<QVector<QByteArray>> sizesOfRule, coloursOfGroup;
    for (const QStringList& l : s.sizesOfRule) sizesOfRule << u8(l);
    for (const QStringList& l : s.coloursOfGroup) coloursOfGroup << u8(l);
    int articleRows = -1, stockRows = -1, sizeStockRows = -1;
    if (out) {
        const int wt = out->table("库房名称", "库房名称,所属分店");
        for (const QByteArray& w : warehouses) out->add(wt, {w, "总店"});
        const int st = out->table("商品尺码", "尺码规则,尺码");
        for (int r = 0; r < sizesOfRule.size(); ++r)
            for (const QByteArray& z : sizesOfRule[r]) out->add(st, {QStringLiteral("规则%1").arg(r).toUtf8(), z});
        const int ct = out->table("颜色列表", "颜色组,颜色");
        for (int g = 0; g < coloursOfGroup.size(); ++g)
            for (const QByteArray& c : coloursOfGroup[g]) out->add(ct, {QStringLiteral("颜色组%1").arg(g).toUtf8(), c});
        articleRows = out->table("商品列表", "id,货号,商品名称,商品类别,品牌,尺码规则,颜色组,零售价格,预设进价,数量");
        stockRows = out->table("库存总表", "商品编码,库房名称,商品名称,货号,数量");
        sizeStockRows = out->table("库存尺码表", "商品编码,商品尺码,颜色,库房名称,数量");
    }
    QVector<QByteArray> ruleNames, groupNames;
    for (int r = 0; r < sizesOfRule.size(); ++r) ruleNames << QStringLiteral("规则%1").arg(r).toUtf8();
    for (int g = 0; g < coloursOfGroup.size(); ++g) groupNames << QStringLiteral("颜色组%1").arg(g).toUtf8();
    // Articles; each holds about ten size rows in two or three warehouses.
    const int perArticle = std::max(1, sizeRows / s.articles);
    const char* letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    s.numbers.reserve(s.articles);
    s.ruleOf.reserve(s.articles);
    s.groupOf.reserve(s.articles);
    for (int id = 1; id <= s.articles; ++id) {
        const int rule = pick(s.sizesOfRule.size()), group = pick(s.coloursOfGroup.size());
        s.ruleOf << rule;
        s.groupOf << group;
        const QChar a(letters[pick(24)]);
        const QChar b(letters[pick(24)]);
        const QString number = QStringLiteral("%1%2-%3").arg(a).arg(b).arg(id, 6, 10, QChar('0'));
        s.numbers << number;
        // Combinations of warehouse, size and colour, without repeats.
        QSet<int> keys;
        int perWarehouse[20] = {};
        const int nw = 2 + pick(2);
        QVector<int> ws;
        while (ws.size() < nw) {
            const int w = pick(20);
            if (!ws.contains(w)) ws << w;
        }
        const int nz = int(s.sizesOfRule[rule].size()), nc = int(s.coloursOfGroup[group].size());
        const int capacity = int(ws.size()) * nz * nc;
        int total = 0;
        for (int k = 0; k < std::min(perArticle, capacity); ++k) {
            int w, z, cl, key;
            do {
                w = ws[pick(int(ws.size()))];
                z = pick(nz);
                cl = pick(nc);
                key = (w * 16 + z) * 16 + cl;
            } while (keys.contains(key));
            keys.insert(key);
            const int q = 1 + pick(12);
            perWarehouse[w] += q;
            total += q;
            if (out) out->add(sizeStockRows, {id, sizesOfRule[rule][z], coloursOfGroup[group][cl], warehouses[w], q});
        }
        const int price = 50 + pick(500);
        const int cost = 20 + pick(200);
        if (!out) continue;
        const QByteArray number8 = number.toUtf8(), name = QStringLiteral("商品%1").arg(id).toUtf8();
        // In the order of the warehouses' names, as they sort.
        for (int w = 0; w < 20; ++w)
            if (perWarehouse[w]) out->add(stockRows, {id, warehouses[w], name, number8, perWarehouse[w]});
        out->add(articleRows, {id, number8, name, "上衣", "青禾", ruleNames[rule], groupNames[group], price, cost, total});
    }
    if (!out) return s;
    say(QStringLiteral("  articles and stock: %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));

    // A year of retail sales, about 2.5 lines per ticket, the newest today.
    // Larger shops get longer tickets: the till numbers at most 9,999 retail
    // sales a day, and a day keeps room for the benchmarks' own sales.
    const int ticketSpan = std::max(4, int(std::ceil(2.0 * saleLines / 365 / 5000)));
    const int heads = out->table("销售总表", "销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,会员卡号,折后金额,现金收入,账户支付,代金卷,信用卡收取,交班完毕");
    const int lines = out->table("销售明细表", "销售单号,销售类型,日期时间,操作员,品名,条形码,计量单位,商品类别,尺码,颜色,销售价,数量,"
                                               "金额合计,利润,可退数量,打折,商品编码,成本价,库房名称");
    // Each sale's tender as the till writes it: every third by 微信, the others in cash.
    const int tenders = out->table("销售支付", "销售单号,方式,金额");
    const QVector<QByteArray> guides = u8(ShopGuides);
    const QDate today = QDate::currentDate();
    int written = 0;
    for (int dayBack = 364; dayBack >= 0 && written < saleLines; --dayBack) {
        const QDate day = today.addDays(-dayBack);
        const QString dayBody = Dates::body(day);
        const int dayLines = (saleLines - written) / (dayBack + 1);
        int seq = 0, dayWritten = 0;
        while (dayWritten < dayLines) {
            ++seq;
            const QByteArray body = (dayBody + QStringLiteral("%1").arg(seq, 4, 10, QChar('0'))).toUtf8();
            const QByteArray at = Dates::moment(QDateTime(day, QTime(9, 0).addSecs(seq * 10 % 43200))).toUtf8();
            const int n = std::min(1 + pick(ticketSpan), dayLines - dayWritten);
            int sum = 0;
            for (int l = 0; l < n; ++l) {
                const int id = 1 + pick(s.articles);
                const int price = 50 + pick(300), qty = 1 + pick(2) * pick(3);
                sum += price * qty;
                const QByteArray name = QStringLiteral("商品%1").arg(id).toUtf8();
                out->add(lines, {body, "零售", at, "admin", name, "", "套", "上衣", sizesOfRule[s.ruleOf[id - 1]].first(),
                                 coloursOfGroup[s.groupOf[id - 1]].first(), price, qty, price * qty, price * qty, qty, 1, id,
                                 price * 45 / 100, warehouses[id % 20]});
            }
            // Guides and member cards by the ticket's number, not drawn: the
            // rest of the shop is the same as without them.
            const QByteArray card = QStringLiteral("V%1").arg(seq % 20000, 6, 10, QChar('0')).toUtf8();
            out->add(heads, {"LS" + body, body, "零售", at, "admin", seq % 10 == 0 ? Value(guides[seq / 10 % 5]) : Value(nullptr),
                             seq % 5 == 0 ? Value(card) : Value(nullptr), sum, seq % 3 == 0 ? 0 : sum, 0, 0, 0, "否"});
            out->add(tenders, {"LS" + body, seq % 3 == 0 ? "微信" : "现金", sum});
            dayWritten += n;
        }
        written += dayWritten;
    }
    out->finish();
    say(QStringLiteral("  with a year of sales: %1 s (%2 sale lines)").arg(t.elapsed() / 1000.0, 0, 'f', 1).arg(written));
    return s;
}

}  // namespace detail

// The shop generated into `db` (its schema created, its tables empty). On
// SQLite the generator takes the file over while it loads: `db` is closed
// and opened again.
inline Shop generateShop(Db& db, double scale)
{
    std::unique_ptr<Loader> out;
    QString file;
    if (db.isPostgres()) {
        out = std::make_unique<PgLoader>(pgParamsOf(db));
    } else {
        file = db.fileName();
        db.close();
        out = std::make_unique<SqliteLoader>(file);
    }
    QElapsedTimer t;
    t.start();
    Shop s = detail::drawShop(out.get(), scale);
    out.reset();
    if (!file.isEmpty()) db.openExistingSqlite(file);
    for (const QString& sql : schema::fillDailySummary(db.kind())) db.execRaw(sql);
    for (const QString& sql : schema::fillLineGuides(db.kind())) db.execRaw(sql);
    say(QStringLiteral("  generation at scale %1: %2 s in all").arg(scale).arg(t.elapsed() / 1000.0, 0, 'f', 1));
    return s;
}

// A generated shop that can outlive the run: on SQLite data.db in
// <dir>/shop-<scale> (a temporary folder without --dir), on PostgreSQL the
// database shopgen_<scale> of the test server. A shop finished by an earlier
// run is used again as it is (with what that run posted); without `keep` it
// is removed at the end and generated afresh.
class KeptShop {
public:
    KeptShop(bool postgres, double scale, const QString& dir, bool keep)
        : postgres_(postgres), scale_(scale), keep_(keep)
    {
        const QString tag = QString::number(scale).replace(u'.', u'_');
        if (postgres_) {
            name_ = QStringLiteral("shopgen_") + tag + (keep ? QString() : QStringLiteral("_%1").arg(QCoreApplication::applicationPid()));
        } else if (keep) {
            folder_ = QDir(dir.isEmpty() ? QDir::tempPath() : dir).filePath(QStringLiteral("shop-") + tag);
            QDir().mkpath(folder_);
        } else {
            tmp_ = std::make_unique<QTemporaryDir>((dir.isEmpty() ? QDir::tempPath() : dir) + QStringLiteral("/shop-XXXXXX"));
            folder_ = tmp_->path();
        }
    }
    ~KeptShop()
    {
        if (!keep_) discard();
    }
    // Removes the shop (its database, or its folder).
    void discard()
    {
        if (!postgres_) {
            if (!tmp_) QDir(folder_).removeRecursively();
            return;
        }
        try {
            admin(QStringLiteral("drop database if exists ") + name_ + QStringLiteral(" with (force)"));
        } catch (const DbError& e) {
            say(QStringLiteral("could not drop ") + name_ + QStringLiteral(": ") + e.text);
        }
    }
    KeptShop(const KeptShop&) = delete;
    KeptShop& operator=(const KeptShop&) = delete;

    QString file() const { return QDir(folder_).filePath(QStringLiteral("data.db")); }
    PgParams params() const { return pgServer(name_); }
    // Opens `db` on the shop; generates it first unless an earlier run finished it.
    Shop open(Db& db)
    {
        if (finished()) {
            postgres_ ? db.openPostgres(params()) : db.openExistingSqlite(file());
            say(QStringLiteral("  the shop of scale %1 generated before: %2").arg(scale_).arg(postgres_ ? name_ : file()));
            upgrade(db);
            return detail::drawShop(nullptr, scale_);
        }
        if (postgres_) {
            admin(QStringLiteral("drop database if exists ") + name_ + QStringLiteral(" with (force)"));
            admin(QStringLiteral("create database ") + name_ + QStringLiteral(" encoding 'UTF8' template template0"));
            db.openPostgres(params());
        } else {
            for (const QString& f : {file(), file() + QStringLiteral("-wal"), file() + QStringLiteral("-shm"), marker()}) QFile::remove(f);
            db.openSqlite(file());
        }
        install::createMainSchema(db);
        Shop s = generateShop(db, scale_);
        // Generated with this build's whole schema: no version is pending.
        Query v(db);
        v.setSql(QStringLiteral("update 版本号 set 版本号=:v"));
        v.bind(QStringLiteral("v"), schema::upgrades(db.kind()).last().version);
        v.exec();
        if (postgres_) admin(QStringLiteral("comment on database ") + name_ + QStringLiteral(" is 'shopgen finished'"));
        else if (QFile m(marker()); !m.open(QIODevice::WriteOnly)) say(QStringLiteral("could not write ") + marker());
        return s;
    }

private:
    // A shop kept from an earlier build gets what later versions added, the
    // way an installation's start brings them: through buding.db's statements
    // (here a fresh one of this build) and the version row. Shops kept before
    // the version row was kept up to date hold everything up to the daily
    // summary's version.
    void upgrade(Db& db)
    {
        Query v(db);
        v.setSql(QStringLiteral("update 版本号 set 版本号=:v where 版本号=:first"));
        v.bind(QStringLiteral("v"), schema::DailySummaryUpgradeVersion);
        v.bind(QStringLiteral("first"), schema::CurrentVersion);
        v.exec();
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("buding.db"));
        install::createPatchDatabase(file);
        Db patch;
        patch.openSqlite(file);
        QElapsedTimer clock;
        clock.start();
        const QStringList notes = upgradeSchema(db, patch, db.isPostgres() ? QStringLiteral("sql") : QStringLiteral("access"));
        for (const QString& n : notes)
            if (n.startsWith(QStringLiteral("失败："))) say(QStringLiteral("  upgrade: ") + n);
        if (notes.isEmpty()) return;
        // What the upgrade wrote, settled and counted as autovacuum leaves it
        // a minute later (index-only reads of a new table need the former).
        if (db.isPostgres()) db.execRaw(QStringLiteral("vacuum analyze"));
        say(QStringLiteral("  upgraded the kept shop: %1 statements, %2 s").arg(notes.size()).arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    }
    QString marker() const { return QDir(folder_).filePath(QStringLiteral("generated")); }
    // Statements on the server's maintenance database.
    static DataTable admin(const QString& sql)
    {
        Db a;
        a.openPostgres(pgServer(QStringLiteral("postgres")));
        return a.selectRaw(sql);
    }
    bool finished()
    {
        if (!postgres_) return QFile::exists(marker()) && QFile::exists(file());
        const DataTable t = admin(QStringLiteral("select shobj_description(oid,'pg_database') from pg_database where datname='") + name_ + u'\'');
        return !t.rows.isEmpty() && t.rows[0][0].toString() == QStringLiteral("shopgen finished");
    }
    bool postgres_;
    double scale_;
    bool keep_;
    QString folder_, name_;
    std::unique_ptr<QTemporaryDir> tmp_;
};

}  // namespace sd::bench
