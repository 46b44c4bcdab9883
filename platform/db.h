#pragma once
// The query layer: connections, statements with named parameters, transactions.
//
// Statements are written as the business code reads them, with named
// parameters such as ":商品编码". Qt 6.4 accepts only ASCII placeholder names,
// so Query rewrites every ":name" outside quoted text into a positional "?"
// and binds by position; a name used twice is bound twice. Values typed by a
// user are always bound, never spliced into the text.
//
// Every failure becomes a DbError with text: the database's own message, or a
// clear one of ours where the driver gives none. A PostgreSQL connection found
// dead is opened again before the next statement outside a transaction; a
// select that found it dead outside a transaction is run once more on the new
// connection. A transaction that finds it dead at its "begin" starts on a new
// connection: nothing of it was sent. Inside a transaction a statement that
// finds it dead fails, and so does the rest of the transaction; the next one
// starts on a new connection.
//
// A statement waits at most waitLimit() seconds for locks or the server
// (PostgreSQL statement_timeout and lock_timeout, the SQLite busy timeout) and
// then fails with a message that says so.
#include "money.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>

namespace sd {

enum class DbKind { Access, Sql };  // "access": SQLite file; "sql": PostgreSQL server

class DbError : public std::runtime_error {
public:
    enum class Cause { Other, ConnectionLost, Timeout };
    DbError(const QString& message, QString nativeCode = {}, QString statement = {}, Cause cause = Cause::Other);
    QString text;        // the database's message
    QString nativeCode;  // SQLSTATE on PostgreSQL, the extended result code on SQLite
    QString statement;
    Cause cause = Cause::Other;
    bool isUniqueViolation() const;
    bool isConnectionLost() const { return cause == Cause::ConnectionLost; }
    bool isTimeout() const { return cause == Cause::Timeout; }
};

// The texts of the two failures that the database itself does not explain.
QString connectionLostText();
QString timeoutText(int seconds);

struct PgParams {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database, user, password;
    // "host" or "host:port" as kf.ini stores the server
    static PgParams fromServer(const QString& server, const QString& database, const QString& user,
                               const QString& password);
};

struct DataTable;

// One open database. Owns a uniquely named QSqlDatabase connection.
class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating if missing) a SQLite file in WAL mode with a busy timeout.
    void openSqlite(const QString& file);
    // Opens a SQLite file only if it exists and is a database holding every
    // table named; throws otherwise (nothing is written to the file then).
    void openExistingSqlite(const QString& file, const QStringList& requiredTables = {});
    // The same, read-only: nothing is ever written to the file, not even a
    // journal mode (buding.db, which the program only reads).
    void openSqliteReadOnly(const QString& file, const QStringList& requiredTables = {});
    void openPostgres(const PgParams& p);
    // Sets the server up without connecting: the first statement connects
    // (and fails as on a lost connection while the server is away).
    void openPostgresLater(const PgParams& p);
    void close();

    bool isOpen() const;
    DbKind kind() const { return kind_; }
    QString kindName() const { return kind_ == DbKind::Sql ? QStringLiteral("sql") : QStringLiteral("access"); }
    bool isPostgres() const { return kind_ == DbKind::Sql; }
    QSqlDatabase& handle() { return db_; }
    QString fileName() const { return file_; }

    // Seconds a statement may wait before it fails. The default applies to
    // connections opened later; setWaitLimit to this one at once.
    static void setDefaultWaitLimit(int seconds);
    static int defaultWaitLimit();
    void setWaitLimit(int seconds);
    int waitLimit() const { return waitLimit_ > 0 ? waitLimit_ : defaultWaitLimit(); }
    bool connectionBroken() const { return broken_; }

    // Runs one statement without parameters (DDL, pragmas); throws DbError.
    void execRaw(const QString& sql);
    // Holds a statement without parameters back, to travel to the server in
    // one round trip with the next execRaw (a savepoint, a commit). Any other
    // statement sends it first, on its own; a rollback drops it. On SQLite,
    // where nothing travels, it runs at once.
    void execRawLater(const QString& sql);
    // Sends what execRawLater holds back.
    void sendHeldBack();
    // Runs one query without parameters, with what is held back in the same
    // round trip, and reads its rows (on PostgreSQL every value as text).
    DataTable selectRaw(const QString& sql);
    // Runs a script of statements separated by ";" at line ends.
    void execScript(const QString& script);

    // Transactions. Prefer the Transaction guard below.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return txDepth_ > 0; }
    // Savepoints inside a transaction, so that one failed statement (a
    // unique-key conflict on PostgreSQL) can be undone without losing the rest.
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);

    // For Query: called before every statement (opens a dead connection
    // again outside a transaction), and to turn a failure into a DbError
    // (noting a dead connection).
    void beforeStatement();
    DbError failure(const QSqlError& e, const QString& statement);
    // A prepared query for a statement with positional parameters. Each
    // connection keeps the ones it prepared and hands one out again when no
    // other Query is using it; a reconnect drops them all.
    std::shared_ptr<QSqlQuery> prepared(const QString& text, const QString& statement);

    // Whether a table (a view, a virtual table) of this name exists. A table
    // found is remembered for the connection, so that a check on every
    // keystroke costs nothing; one not found is looked for again next time.
    bool hasTable(const QString& name);

private:
    void openSqliteFile(const QString& file, bool readOnly = false);
    void configurePostgres(const PgParams& p);
    void openCheckedSqlite(const QString& file, const QStringList& requiredTables, bool readOnly);
    void applySessionSettings();
    void reconnect();
    void beginOutermost();
    bool probeAlive();
    DataTable pgSelectRaw(const QString& text);
    QSqlDatabase db_;
    QString name_, file_;
    DbKind kind_ = DbKind::Access;
    bool readOnly_ = false;
    int txDepth_ = 0;
    int waitLimit_ = 0;  // 0: the default
    bool broken_ = false;  // the connection was found dead
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared_;
    QSet<QString> tables_;  // found by hasTable
    QStringList heldBack_;  // by execRawLater
};

// Commits on commit(), rolls back when it goes out of scope without one.
class Transaction {
public:
    explicit Transaction(Db& db) : db_(db) { db_.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Db& db_;
    bool done_ = false;
};

// A fully read result: column names and rows. Used by grid models and by code
// that wants random access to a small result.
struct DataTable {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    int column(const QString& name) const;  // -1 when absent; case-insensitive
    QVariant value(int row, const QString& name) const;
    int size() const { return int(rows.size()); }
};

class Query {
public:
    explicit Query(Db& db);
    ~Query();

    // Closes the query and replaces its text.
    void setSql(const QString& sql);
    QString sql() const { return sql_; }
    // Binds every occurrence of ":name". Strings, numbers, Money and dates are
    // converted to what the engine expects (Money as exact decimal text on
    // PostgreSQL and as a real on SQLite; QDate/QDateTime as date text).
    Query& bind(const QString& name, const QVariant& value);
    Query& bind(const QString& name, Money value);
    Query& bind(const QString& name, const QString& value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, const char* value) { return bind(name, QVariant(QString::fromUtf8(value))); }
    Query& bind(const QString& name, int value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, qint64 value) { return bind(name, QVariant(value)); }
    Query& bindNull(const QString& name);

    // A select: positions on the first row (eof() when there is none).
    void open();
    // Anything else: returns the number of rows affected.
    int exec();
    void close();

    bool eof() const { return eof_; }
    void next();
    // Current row, by field name (case-insensitive, as the database layer of
    // the shop always read them). Throws DbError for an unknown field.
    QVariant value(const QString& field) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    QString str(const QString& field) const;     // null reads as ""
    Money money(const QString& field) const;     // null reads as 0
    qint64 integer(const QString& field) const;  // null reads as 0
    QDateTime dateTime(const QString& field) const;
    bool hasField(const QString& field) const;
    QStringList fieldNames() const;

    // Reads the remaining rows (from the current one on) into a table.
    DataTable fetchAll();
    // Open, then count / read every row; convenience for small results.
    int rowsAffected() const { return affected_; }

    Db& db() { return db_; }
    // The statement after placeholder rewriting, with parameter names in order.
    static QString rewrite(const QString& sql, QStringList* names);

private:
    void prepareAndRun();
    int fieldIndex(const QString& field) const;
    Db& db_;
    QString sql_;
    QMap<QString, QVariant> params_;
    std::shared_ptr<QSqlQuery> q_;
    QStringList fields_;
    bool eof_ = true;
    int affected_ = 0;
};

// Shorthands for one-statement work.
DataTable selectAll(Db& db, const QString& sql, const QVariantMap& params = {});
int execSql(Db& db, const QString& sql, const QVariantMap& params = {});

}  // namespace sd
