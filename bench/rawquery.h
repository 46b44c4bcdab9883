#pragma once
// One query through the engine's own C interface (sqlite3, libpq), prepared
// once and run with text parameters, every row and column fetched: the raw
// counterpart of a search measured through shopdesk.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <benchsupport.h>
#include <db.h>
#include <libpq-fe.h>
#include <memory>
#include <sched.h>
#include <sqlite3.h>
#include <vector>

namespace sd::bench {

// libpq's error of `c` as a DbError (the result `r`, if any, cleared).
[[noreturn]] inline void pqFail(PGconn* c, PGresult* r)
{
    const QString msg = QString::fromUtf8(PQerrorMessage(c));
    if (r) PQclear(r);
    throw DbError(msg, {}, QStringLiteral("raw libpq"));
}

// A command's result `r` cleared, or its error thrown.
inline void pqCheck(PGconn* c, PGresult* r)
{
    if (PQresultStatus(r) != PGRES_COMMAND_OK) pqFail(c, r);
    PQclear(r);
}

class RawQuery {
public:
    virtual ~RawQuery() = default;
    // Runs the statement with `params` ($1, $2… / ?1, ?2…); gives the number of rows.
    virtual int run(const QStringList& params) = 0;
};

class RawSqliteQuery : public RawQuery {
public:
    RawSqliteQuery(const QString& file, const QString& sql)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) fail();
        if (sqlite3_prepare_v3(db_, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) fail();
    }
    ~RawSqliteQuery() override
    {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    int run(const QStringList& params) override
    {
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray t = params[i].toUtf8();
            sqlite3_bind_text(st_, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        int rows = 0, rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st_); ++c) sqlite3_column_text(st_, c);
            ++rows;
        }
        sqlite3_reset(st_);
        if (rc != SQLITE_DONE) fail();
        return rows;
    }

private:
    [[noreturn]] void fail() { throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), {}, QStringLiteral("raw sqlite3")); }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

class RawPgQuery : public RawQuery {
public:
    RawPgQuery(const PgParams& p, const QString& sql)
    {
        const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                        .arg(p.host).arg(p.port).arg(p.user, p.password, p.database).toUtf8();
        c_ = PQconnectdb(conninfo.constData());
        if (PQstatus(c_) != CONNECTION_OK) fail(nullptr);
        // A plan for each pattern, as the trigram index needs: a generic plan
        // of "ilike $1" cannot know whether the index pays.
        check(PQexec(c_, "set plan_cache_mode = force_custom_plan"));
        check(PQprepare(c_, "q", sql.toUtf8().constData(), 0, nullptr));
    }
    ~RawPgQuery() override { PQfinish(c_); }
    // The server process that serves this connection.
    qint64 serverPid() const { return PQbackendPID(c_); }
    int run(const QStringList& params) override
    {
        std::vector<QByteArray> bytes;
        std::vector<const char*> values;
        for (const QString& s : params) bytes.push_back(s.toUtf8());
        for (const QByteArray& b : bytes) values.push_back(b.constData());
        PGresult* r = PQexecPrepared(c_, "q", int(values.size()), values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) fail(r);
        const int rows = PQntuples(r);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < PQnfields(r); ++c) PQgetvalue(r, i, c);
        PQclear(r);
        return rows;
    }

private:
    void check(PGresult* r) { pqCheck(c_, r); }
    [[noreturn]] void fail(PGresult* r) { pqFail(c_, r); }
    PGconn* c_ = nullptr;
};

// Where the machine has two processors or more: this thread (and the threads
// it starts from now on) on the first, the server processes `serverPids` (of
// shopdesk's connection and raw's) on the second, for the rest of the run.
// Left to the scheduler, one server process may sit a whole run on a processor
// that the host slows down while the other does not: the same search then
// came out at 0.6× in one run and 1.9× in the next.
inline void pinApart(const QList<qint64>& serverPids)
{
    cpu_set_t mine, theirs;
    CPU_ZERO(&mine);
    CPU_ZERO(&theirs);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < 2) return;
    int first = -1, second = -1;
    for (int c = 0; c < CPU_SETSIZE && second < 0; ++c)
        if (CPU_ISSET(c, &mine)) (first < 0 ? first : second) = c;
    CPU_ZERO(&mine);
    CPU_SET(first, &mine);
    CPU_SET(second, &theirs);
    sched_setaffinity(0, sizeof mine, &mine);
    for (qint64 pid : serverPids)
        if (sched_setaffinity(pid_t(pid), sizeof theirs, &theirs) != 0)
            say(QStringLiteral("  (server process %1 could not be pinned; ratios may swing from run to run)").arg(pid));
}

// The server process of a shopdesk connection (PostgreSQL).
inline qint64 serverPid(Db& db)
{
    return selectAll(db, QStringLiteral("select pg_backend_pid() as pid")).value(0, QStringLiteral("pid")).toLongLong();
}

// Median and 95th percentile of shopdesk's times beside the raw ones, and their ratio.
inline QString versusRaw(const QVector<double>& ours, const QVector<double>& raw)
{
    const auto at = [](QVector<double> v, int percent) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v[std::min<qsizetype>(v.size() - 1, v.size() * percent / 100)];
    };
    const double om = at(ours, 50), rm = at(raw, 50), o95 = at(ours, 95), r95 = at(raw, 95);
    return QStringLiteral("shopdesk median %1 ms, p95 %2 ms; raw median %3 ms, p95 %4 ms; ratio median %5×, p95 %6×")
        .arg(om, 0, 'f', 2).arg(o95, 0, 'f', 2).arg(rm, 0, 'f', 2).arg(r95, 0, 'f', 2)
        .arg(rm > 0 ? om / rm : 0, 0, 'f', 2).arg(r95 > 0 ? o95 / r95 : 0, 0, 'f', 2);
}

}  // namespace sd::bench
