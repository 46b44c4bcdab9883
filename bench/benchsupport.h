#pragma once
// Helpers shared by the benchmarks: the PostgreSQL server of the test
// environment, printing, and multi-row inserts for generating large shops.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <db.h>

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

inline void say(const QString& s)
{
    std::fputs(qPrintable(s + '\n'), stdout);
    std::fflush(stdout);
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

}  // namespace sd::bench
