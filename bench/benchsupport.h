#pragma once
// Helpers shared by the benchmarks: the PostgreSQL server of the test
// environment, printing, and multi-row inserts for generating large shops.
#include <QCoreApplication>
#include <QString>
#include <QElapsedTimer>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <db.h>
#include <QMap>
#include <functional>
#include <random>
#include <dates.h>
#include <optional>

namespace sd::bench {

inline QString env(const char* name, const QString& def)
{
    return qEnvironmentVariableIsEmpty(name) ? def : qEnvironmentVariable(name);
}

// The server named by SHOPDESK_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD.
inline PgParams pgServer(const QString& database)
{
    PgParams p;
    p.host = env("SHOPDESK_TEST_PGHOST", "127.0.0.1");
    p.port = env("SHOPDESK_TEST_PGPORT", "5432").toInt();
    p.user = env("SHOPDESK_TEST_PGUSER", "postgres");
    p.password = env("SHOPDESK_TEST_PGPASSWORD", "");
    p.database = database;
    return p;
}

// libpq's connection string for `p`, each value quoted.
inline QByteArray pgConnInfo(const PgParams& p)
{
    const auto quoted = [](QString v) { return u'\'' + v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\''; };
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
        .arg(quoted(p.host))
        .arg(p.port)
        .arg(quoted(p.database), quoted(p.user), quoted(p.password))
        .toUtf8();
}

inline void say(const QString& s)
{
    std::fputs(qPrintable(s + '\n'), stdout);
    std::fflush(stdout);
}

// A database of its own on the test server for one run, dropped when it goes.
class PgBenchDatabase {
public:
    explicit PgBenchDatabase(const QString& prefix)
        : name_(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
    {
        Db admin;
        admin.openPostgres(pgServer(QStringLiteral("postgres")));
        admin.execRaw(QStringLiteral("drop database if exists ") + name_);
        admin.execRaw(QStringLiteral("create database ") + name_ + QStringLiteral(" encoding 'UTF8' template template0"));
    }
    ~PgBenchDatabase()
    {
        try {
            Db admin;
            admin.openPostgres(pgServer(QStringLiteral("postgres")));
            admin.execRaw(QStringLiteral("drop database if exists ") + name_ + QStringLiteral(" with (force)"));
        } catch (const DbError& e) {
            say(QStringLiteral("could not drop ") + name_ + QStringLiteral(": ") + e.text);
        }
    }
    PgBenchDatabase(const PgBenchDatabase&) = delete;
    PgBenchDatabase& operator=(const PgBenchDatabase&) = delete;
    PgParams params() const { return pgServer(name_); }

private:
    QString name_;
};

// The "--name value" pairs of the command line, for the names given; anything
// else prints `usage` and gives nothing.
inline std::optional<QMap<QString, QString>> options(const QStringList& args, const QStringList& names, const QString& usage)
{
    QMap<QString, QString> out;
    for (int i = 1; i < args.size(); ++i) {
        const QString name = args[i].mid(2);
        if (!args[i].startsWith(QLatin1String("--")) || !names.contains(name) || i + 1 >= args.size()) {
            say(usage);
            return std::nullopt;
        }
        out[name] = args[++i];
    }
    return out;
}

// Runs `run` for the engines that --engine named ("sqlite", "pg" or "both");
// a database error ends the benchmark with its message.
inline int runEngines(const QString& engine, const std::function<void(const QString&)>& run)
{
    try {
        if (engine == QLatin1String("sqlite") || engine == QLatin1String("both")) run(QStringLiteral("sqlite"));
        if (engine == QLatin1String("pg") || engine == QLatin1String("both")) run(QStringLiteral("pg"));
    } catch (const DbError& e) {
        say(QStringLiteral("database error: ") + e.text);
        return 1;
    }
    return 0;
}

// Rows collected into multi-row inserts of 500 rows each.
class BulkInsert {
public:
    BulkInsert(Db& db, const QString& head) : db_(db), head_(head) {}
    ~BulkInsert() { flush(); }
    void add(const QString& values)
    {
        rows_ << values;
        if (rows_.size() >= 500) flush();
    }
    void flush()
    {
        if (rows_.isEmpty()) return;
        db_.execRaw(head_ + QStringLiteral(" values ") + rows_.join(u','));
        rows_.clear();
    }

private:
    Db& db_;
    QString head_;
    QStringList rows_;
};

// A year of past retail sales of three lines each, numbered per day, over
// articles named 商品1 … 商品<articles>.
inline void addPastSales(Db& db, int sales, int articles, std::mt19937& rnd)
{
    BulkInsert head(db, "insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,折后金额,现金收入,销售类型,交班完毕,会员卡号,获取积分)");
    BulkInsert detail(db, "insert into 销售明细表 (品名,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,打折,利润,销售类型,尺码,颜色)");
    const QDate today = QDate::currentDate();
    const int perDay = std::max(1, sales / 365);
    for (int i = 0; i < sales; ++i) {
        const QDate d = today.addDays(-1 - i / perDay);
        const QString body = Dates::body(d) + QStringLiteral("%1").arg(i % perDay + 1, 4, 10, QChar('0'));
        const QString when = Dates::day(d) + QStringLiteral(" 10:%1:00").arg(i % 60, 2, 10, QChar('0'));
        head.add(QStringLiteral("('%1','LS%1','admin','%2',300,300,'零售','否','',0)").arg(body, when));
        for (int l = 0; l < 3; ++l)
            detail.add(QStringLiteral("('商品%1',100,'%2',1,1,100,'admin','%3',100,100,'零售','M','黑')")
                           .arg(1 + int(rnd() % unsigned(articles)))
                           .arg(body, when));
    }
}

// Times of repeated runs of one measurement, in milliseconds.
struct Stats {
    QVector<double> ms;
    void add(double v) { ms << v; }
    double median() const
    {
        QVector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v[v.size() / 2];
    }
    double max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double p95() const
    {
        QVector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v[std::min<qsizetype>(v.size() - 1, v.size() * 95 / 100)];
    }
    QString text() const
    {
        return QStringLiteral("median %1 ms, p95 %2 ms, max %3 ms (%4 runs)")
            .arg(median(), 0, 'f', 2)
            .arg(p95(), 0, 'f', 2)
            .arg(max(), 0, 'f', 2)
            .arg(ms.size());
    }
};

template <typename F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace sd::bench
