#include "db.h"

#include "dates.h"

#include <libpq-fe.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace sd {

namespace {

QAtomicInt connectionCounter;

QString nextConnectionName() { return QStringLiteral("sd_conn_%1").arg(connectionCounter.fetchAndAddRelaxed(1)); }

QString detailOf(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    return text;
}

// SQLSTATEs of a connection the server has ended or that is broken.
bool isLostState(const QString& code)
{
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
           || code == QLatin1String("57P03");
}

int g_defaultWaitLimit = 30;

QString withDetail(const QString& text, const QString& detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral("\n（") + detail + QStringLiteral("）");
}

bool isSelect(const QString& sql)
{
    const QString t = sql.trimmed();
    return t.startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

bool isParamChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80; }

}  // namespace

DbError::DbError(const QString& message, QString code, QString stmt, Cause c)
    : std::runtime_error(message.toStdString()), text(message), nativeCode(std::move(code)),
      statement(std::move(stmt)), cause(c)
{
}

QString connectionLostText() { return QStringLiteral("与数据库的连接已断开，请检查网络或数据库服务器后重试。"); }

QString timeoutText(int seconds)
{
    return QStringLiteral("数据库在 %1 秒内没有完成这个操作（可能别的电脑正在修改同样的数据，或者数据库服务器太忙），"
                          "操作已取消，请稍后重试。")
        .arg(seconds);
}

bool DbError::isUniqueViolation() const
{
    return nativeCode == QLatin1String("23505") || nativeCode == QLatin1String("2067")
           || nativeCode == QLatin1String("1555") || text.contains(QLatin1String("UNIQUE constraint failed"))
           || text.contains(QLatin1String("duplicate key value"));
}

PgParams PgParams::fromServer(const QString& server, const QString& database, const QString& user,
                              const QString& password)
{
    PgParams p;
    p.host = server.trimmed();
    const qsizetype colon = p.host.lastIndexOf(u':');
    if (colon > 0 && !p.host.contains(u']')) {
        bool ok = false;
        const int port = p.host.mid(colon + 1).toInt(&ok);
        if (ok) {
            p.port = port;
            p.host = p.host.left(colon);
        }
    }
    p.database = database;
    p.user = user;
    p.password = password;
    return p;
}

// ---------------------------------------------------------------- Db

Db::~Db() { close(); }

void Db::setDefaultWaitLimit(int seconds) { g_defaultWaitLimit = seconds > 0 ? seconds : 30; }
int Db::defaultWaitLimit() { return g_defaultWaitLimit; }

void Db::setWaitLimit(int seconds)
{
    waitLimit_ = seconds;
    if (isOpen()) applySessionSettings();
}

void Db::applySessionSettings()
{
    const int ms = waitLimit() * 1000;
    if (kind_ == DbKind::Sql) {
        execRaw(QStringLiteral("set statement_timeout = %1").arg(ms));
        execRaw(QStringLiteral("set lock_timeout = %1").arg(ms));
        // A plan for each execution, made with the values bound: a plan made
        // once for any value cannot tell a search that the trigram index
        // answers at once from one that needs a scan, and after a few
        // executions the server may keep such a plan and scan the whole
        // table at every keystroke. (Servers before 12 keep their own way.)
        execRaw(QStringLiteral("select set_config('plan_cache_mode','force_custom_plan',false) "
                               "where current_setting('server_version_num')::int >= 120000"));
    } else {
        execRaw(QStringLiteral("pragma busy_timeout = %1").arg(ms));
        if (readOnly_) return;
        execRaw(QStringLiteral("pragma journal_mode=WAL"));
        execRaw(QStringLiteral("pragma synchronous=FULL"));
        execRaw(QStringLiteral("pragma cache_size=-65536"));
    }
}

void Db::openSqliteFile(const QString& file, bool readOnly)
{
    close();
    name_ = nextConnectionName();
    file_ = file;
    kind_ = DbKind::Access;
    readOnly_ = readOnly;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(file);
    if (readOnly) db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db_.open()) {
        const DbError e = failure(db_.lastError(), file);
        close();
        throw e;
    }
}

void Db::openSqlite(const QString& file)
{
    openSqliteFile(file);
    applySessionSettings();
}

void Db::openExistingSqlite(const QString& file, const QStringList& requiredTables)
{
    openCheckedSqlite(file, requiredTables, false);
}

void Db::openSqliteReadOnly(const QString& file, const QStringList& requiredTables)
{
    openCheckedSqlite(file, requiredTables, true);
}

void Db::openCheckedSqlite(const QString& file, const QStringList& requiredTables, bool readOnly)
{
    const QString shown = QFileInfo(file).absoluteFilePath();
    if (!QFile::exists(file)) throw DbError(QStringLiteral("找不到数据库文件“%1”。").arg(shown));
    // Look before writing anything: a file that is no database, or another
    // program's, must not be turned into one of ours.
    try {
        openSqliteFile(file, readOnly);
        QSet<QString> tables;
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='table'")))
            throw failure(q.lastError(), file);
        while (q.next()) tables.insert(q.value(0).toString().toLower());
        for (const QString& t : requiredTables)
            if (!tables.contains(t.toLower()))
                throw DbError(QStringLiteral("其中没有本系统的表“%1”：它是空文件或别的程序的数据库。请检查这个文件，"
                                             "或用安装程序 shopdesk-setup 建立新的安装").arg(t));
        applySessionSettings();
    } catch (const DbError& e) {
        close();
        throw DbError(QStringLiteral("无法使用数据库文件“%1”：%2。").arg(shown, e.text), e.nativeCode);
    }
}

void Db::openPostgres(const PgParams& p)
{
    configurePostgres(p);
    if (!db_.open()) {
        const DbError e(detailOf(db_.lastError()), db_.lastError().nativeErrorCode());
        close();
        throw e;
    }
    applySessionSettings();
}

void Db::openPostgresLater(const PgParams& p)
{
    configurePostgres(p);
    broken_ = true;  // the first statement connects, as after a lost connection
}

void Db::configurePostgres(const PgParams& p)
{
    close();
    name_ = nextConnectionName();
    kind_ = DbKind::Sql;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db_.setHostName(p.host);
    db_.setPort(p.port);
    db_.setDatabaseName(p.database);
    db_.setUserName(p.user);
    db_.setPassword(p.password);
    // Keepalives notice a server that has gone away while a statement waits.
    db_.setConnectOptions(
        QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3"));
}

void Db::close()
{
    if (name_.isEmpty()) return;
    prepared_.clear();
    heldBack_.clear();
    tables_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    txDepth_ = 0;
    broken_ = false;
}

bool Db::isOpen() const { return !name_.isEmpty() && db_.isOpen(); }

bool Db::probeAlive()
{
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("select 1"))) return true;
    // Inside a failed transaction the server still answers, with a state.
    const QString code = q.lastError().nativeErrorCode();
    return !code.isEmpty() && !isLostState(code);
}

DbError Db::failure(const QSqlError& e, const QString& statement)
{
    const QString detail = detailOf(e);
    const QString code = e.nativeErrorCode();
    if (kind_ == DbKind::Sql) {
        if (code == QLatin1String("57014") || code == QLatin1String("55P03"))
            return DbError(withDetail(timeoutText(waitLimit()), detail), code, statement, DbError::Cause::Timeout);
        if (broken_ || isLostState(code) || (code.isEmpty() && !probeAlive())) {
            broken_ = true;
            return DbError(withDetail(connectionLostText(), detail), code, statement, DbError::Cause::ConnectionLost);
        }
    } else if ((code.toInt() & 0xFF) == 5) {  // SQLITE_BUSY: another connection holds the lock
        return DbError(withDetail(timeoutText(waitLimit()), detail), code, statement, DbError::Cause::Timeout);
    }
    if (detail.isEmpty())
        return DbError(QStringLiteral("数据库操作失败，数据库没有说明原因（代码 %1）。").arg(code.isEmpty() ? QStringLiteral("无") : code),
                       code, statement);
    return DbError(detail, code, statement);
}

void Db::reconnect()
{
    prepared_.clear();
    heldBack_.clear();
    tables_.clear();
    db_.close();
    if (!db_.open())
        throw DbError(withDetail(connectionLostText() + QStringLiteral("重新连接也没有成功。"), detailOf(db_.lastError())),
                      db_.lastError().nativeErrorCode(), QString(), DbError::Cause::ConnectionLost);
    broken_ = false;
    txDepth_ = 0;
    applySessionSettings();
}

void Db::beforeStatement()
{
    if (!broken_) return;
    // A transaction on a dead connection is lost: the server has rolled it
    // back. Its remaining statements fail; the next transaction reconnects.
    if (txDepth_ > 0)
        throw DbError(connectionLostText() + QStringLiteral("这一笔没有保存。"), QString(), QString(),
                      DbError::Cause::ConnectionLost);
    reconnect();
}

namespace {
std::shared_ptr<QSqlQuery> newQuery(QSqlDatabase& db, DbKind kind)
{
    auto q = std::make_shared<QSqlQuery>(db);
    // PostgreSQL hands a forward-only result over row by row, and the next
    // statement on the connection would throw the unread rows away: a loop
    // running statements while it reads would end early without a word.
    // Results there are read whole; SQLite steps each statement on its own.
    q->setForwardOnly(kind != DbKind::Sql);
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}
}  // namespace

std::shared_ptr<QSqlQuery> Db::prepared(const QString& text, const QString& statement)
{
    // Enough for every statement the program has; text built at run time
    // beyond it is prepared each time.
    constexpr qsizetype MaxPrepared = 500;
    const auto it = prepared_.constFind(text);
    if (it != prepared_.cend() && it->use_count() == 1) return *it;
    auto q = newQuery(db_, kind_);
    if (!q->prepare(text)) throw failure(q->lastError(), statement);
    if (it == prepared_.cend() && prepared_.size() < MaxPrepared) prepared_.insert(text, q);
    return q;
}

bool Db::hasTable(const QString& name)
{
    if (tables_.contains(name)) return true;
    Query q(*this);
    q.setSql(kind_ == DbKind::Sql
                 ? QStringLiteral("select 1 from pg_catalog.pg_class where relname=:name and pg_catalog.pg_table_is_visible(oid)")
                 : QStringLiteral("select 1 from sqlite_master where name=:name"));
    q.bind(QStringLiteral("name"), name);
    q.open();
    if (q.eof()) return false;
    tables_.insert(name);
    return true;
}

void Db::execRaw(const QString& sql) { selectRaw(sql); }

DataTable Db::selectRaw(const QString& sql)
{
    beforeStatement();
    const QString text = heldBack_.isEmpty() ? sql : heldBack_.join(QStringLiteral("; ")) + QStringLiteral("; ") + sql;
    heldBack_.clear();
    if (kind_ == DbKind::Sql) return pgSelectRaw(text);
    QSqlQuery q(db_);
    if (!q.exec(text)) throw failure(q.lastError(), text);
    DataTable t;
    if (!q.isSelect()) return t;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) t.columns << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> row(t.columns.size());
        for (int i = 0; i < t.columns.size(); ++i) row[i] = q.value(i);
        t.rows.append(std::move(row));
    }
    return t;
}

DataTable Db::pgSelectRaw(const QString& text)
{
    // Through libpq itself: for several statements in one round trip Qt's
    // driver hands back the first result only, and would take a failed
    // commit behind a savepoint release for success. The server runs the
    // statements in order, each with a fresh view of the data, and stops at
    // the first that fails; every result is looked at, the last one's rows kept.
    const QVariant h = db_.driver()->handle();
    const bool pq = h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0);
    PGconn* c = pq ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
    const auto error = [&](const QString& message, const QString& code) {
        return failure(QSqlError(QString(), message.trimmed(), QSqlError::StatementError, code), text);
    };
    if (!c) throw error(QStringLiteral("没有数据库连接。"), QString());
    if (!PQsendQuery(c, text.toUtf8().constData())) throw error(QString::fromUtf8(PQerrorMessage(c)), QString());
    DataTable t;
    QString message, code;
    bool failed = false;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        if ((st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE) && !failed) {
            failed = true;
            message = QString::fromUtf8(PQresultErrorMessage(r));
            code = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        } else if (st == PGRES_TUPLES_OK) {
            t = DataTable();
            for (int i = 0; i < PQnfields(r); ++i) t.columns << QString::fromUtf8(PQfname(r, i));
            for (int row = 0; row < PQntuples(r); ++row) {
                QVector<QVariant> values(t.columns.size());
                for (int i = 0; i < t.columns.size(); ++i)
                    if (!PQgetisnull(r, row, i)) values[i] = QString::fromUtf8(PQgetvalue(r, row, i));
                t.rows.append(std::move(values));
            }
        }
        PQclear(r);
    }
    if (failed) throw error(message, code);
    if (PQstatus(c) != CONNECTION_OK) throw error(QString::fromUtf8(PQerrorMessage(c)), QString());
    return t;
}

void Db::execRawLater(const QString& sql)
{
    if (kind_ == DbKind::Sql) heldBack_ << sql;
    else execRaw(sql);
}

void Db::sendHeldBack()
{
    if (heldBack_.isEmpty()) return;
    const QString text = heldBack_.join(QStringLiteral("; "));
    heldBack_.clear();
    execRaw(text);
}

void Db::execScript(const QString& script)
{
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--"))) continue;
        current += line + u'\n';
        if (t.endsWith(u';')) {
            execRaw(current.trimmed().chopped(1));
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) execRaw(current.trimmed());
}

void Db::begin()
{
    if (txDepth_ == 0)
        beginOutermost();
    else if (!heldBack_.isEmpty())  // joins them: all go with the next statement
        execRawLater(QStringLiteral("savepoint sd_nest_%1").arg(txDepth_));
    else
        savepoint(QStringLiteral("sd_nest_%1").arg(txDepth_));
    ++txDepth_;
}

void Db::beginOutermost()
{
    if (kind_ != DbKind::Sql) {
        execRaw(QStringLiteral("begin immediate"));
        return;
    }
    // A server restarted while this workstation was idle has closed the
    // connection; the "begin" is the first to find out. Nothing of the
    // transaction has reached the server then, so it starts again on a new
    // connection and the cashier sees no failure. Costs no round trip of its
    // own: the "begin" itself is the probe.
    const bool nothingHeld = heldBack_.isEmpty();  // held-back statements would be lost with it
    try {
        execRaw(QStringLiteral("begin"));
    } catch (const DbError& e) {
        if (!e.isConnectionLost() || !nothingHeld) throw;
        reconnect();
        execRaw(QStringLiteral("begin"));
    }
}

void Db::commit()
{
    if (txDepth_ <= 0) return;
    beforeStatement();  // never "commits" on a new connection what the old one lost
    --txDepth_;
    if (txDepth_ == 0)
        execRaw(QStringLiteral("commit"));
    else  // with the next savepoint or the commit: it changes nothing until then
        execRawLater(QStringLiteral("release savepoint sd_nest_%1").arg(txDepth_));
}

void Db::rollback()
{
    if (txDepth_ <= 0) return;
    --txDepth_;
    if (txDepth_ > 0) {
        // A savepoint still held back never reached the server, nor did any
        // statement after it: drop it and what follows, keep what came before.
        const qsizetype at = heldBack_.indexOf(QStringLiteral("savepoint sd_nest_%1").arg(txDepth_));
        if (at >= 0) {
            heldBack_.resize(at);
            return;
        }
    }
    heldBack_.clear();  // savepoint releases and locks that the rollback undoes anyway
    if (broken_) return;  // the server has rolled back already
    if (txDepth_ == 0) {
        execRaw(QStringLiteral("rollback"));
    } else {
        rollbackToSavepoint(QStringLiteral("sd_nest_%1").arg(txDepth_));
        releaseSavepoint(QStringLiteral("sd_nest_%1").arg(txDepth_));
    }
}

void Db::savepoint(const QString& name) { execRaw(QStringLiteral("savepoint ") + name); }
void Db::releaseSavepoint(const QString& name) { execRaw(QStringLiteral("release savepoint ") + name); }
void Db::rollbackToSavepoint(const QString& name) { execRaw(QStringLiteral("rollback to savepoint ") + name); }

Transaction::~Transaction()
{
    if (done_) return;
    try {
        db_.rollback();
    } catch (...) {
        // The connection is gone; the server has rolled back on its own.
    }
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

// ---------------------------------------------------------------- DataTable

int DataTable::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DataTable::value(int row, const QString& name) const
{
    const int c = column(name);
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row][c];
}

// ---------------------------------------------------------------- Query

Query::Query(Db& db) : db_(db) {}
Query::~Query() { close(); }

QString Query::rewrite(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        const bool castBefore = i > 0 && sql[i - 1] == u':';
        const bool castAfter = i + 1 < sql.size() && sql[i + 1] == u':';
        if (c == u':' && !castBefore && !castAfter && i + 1 < sql.size() && isParamChar(sql[i + 1])
            && !sql[i + 1].isDigit()) {
            qsizetype j = i + 1;
            while (j < sql.size() && isParamChar(sql[j])) ++j;
            if (names) names->append(sql.mid(i + 1, j - i - 1));
            out += u'?';
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

void Query::setSql(const QString& sql)
{
    close();
    sql_ = sql;
    params_.clear();
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    QVariant v = value;
    switch (value.typeId()) {
    case QMetaType::QString:
        // An empty text is a text, not a null: only bindNull binds NULL.
        if (value.toString().isNull()) v = QVariant(QStringLiteral(""));
        break;
    case QMetaType::QDate:
        v = value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Dates::day(value.toDate()));
        break;
    case QMetaType::QDateTime:
        v = value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Dates::moment(value.toDateTime()));
        break;
    default:
        if (value.typeId() == QMetaType::fromType<Money>().id()) return bind(name, value.value<Money>());
        break;
    }
    if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
        throw DbError(QStringLiteral("输入的文字中有不可见的空字符（NUL），不能保存。请删去这个字符后重试。"), QString(), sql_);
    params_[name.toLower()] = v;
    return *this;
}

Query& Query::bind(const QString& name, Money value)
{
    params_[name.toLower()] = db_.isPostgres() ? QVariant(value.toString()) : QVariant(value.toDouble());
    return *this;
}

Query& Query::bindNull(const QString& name)
{
    params_[name.toLower()] = QVariant(QMetaType(QMetaType::QString));
    return *this;
}

void Query::prepareAndRun()
{
    close();
    db_.beforeStatement();
    db_.sendHeldBack();
    QStringList names;
    const QString text = rewrite(sql_, &names);
    if (names.isEmpty()) {
        // Nothing to bind: run the text as it is (PostgreSQL cannot prepare DDL).
        q_ = newQuery(db_.handle(), db_.kind());
        if (!q_->exec(text)) throw db_.failure(q_->lastError(), sql_);
        return;
    }
    QVariantList values;
    for (const QString& n : names) {
        const auto it = params_.constFind(n.toLower());
        if (it == params_.cend()) throw DbError(QStringLiteral("参数 %1 没有值").arg(n), QString(), sql_);
        values << *it;
    }
    q_ = db_.prepared(text, sql_);
    for (int i = 0; i < values.size(); ++i) q_->bindValue(i, values[i]);
    if (!q_->exec()) throw db_.failure(q_->lastError(), sql_);
}

void Query::open()
{
    const bool wasBroken = db_.connectionBroken();
    try {
        prepareAndRun();
    } catch (const DbError& e) {
        // A select outside a transaction that found the connection dead is
        // harmless to run again, on the new connection.
        if (!e.isConnectionLost() || wasBroken || db_.inTransaction() || !isSelect(sql_)) throw;
        prepareAndRun();
    }
    const QSqlRecord rec = q_->record();
    fields_.clear();
    for (int i = 0; i < rec.count(); ++i) fields_ << rec.fieldName(i);
    eof_ = !q_->next();
    if (eof_ && q_->lastError().isValid()) throw db_.failure(q_->lastError(), sql_);
}

int Query::exec()
{
    prepareAndRun();
    affected_ = q_->numRowsAffected();
    eof_ = true;
    return affected_;
}

void Query::close()
{
    if (q_) q_->finish();  // frees the result, keeps the prepared statement
    q_.reset();
    fields_.clear();
    eof_ = true;
}

void Query::next()
{
    if (!q_ || eof_) return;
    eof_ = !q_->next();
}

int Query::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Query::hasField(const QString& field) const { return fieldIndex(field) >= 0; }

QStringList Query::fieldNames() const { return fields_; }

QVariant Query::value(const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0) throw DbError(QStringLiteral("找不到字段“%1”").arg(field), QString(), sql_);
    if (!q_ || eof_) return {};
    return q_->value(i);
}

QString Query::str(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return Dates::moment(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return Dates::day(v.toDate());
    if (v.typeId() == QMetaType::Double) return Money::fromDouble(v.toDouble()).toString();
    return v.toString();
}

Money Query::money(const QString& field) const { return Money::fromVariant(value(field)); }

qint64 Query::integer(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return Money::fromVariant(v).truncated();
    return v.toLongLong();
}

QDateTime Query::dateTime(const QString& field) const { return Dates::toDateTime(value(field)); }

DataTable Query::fetchAll()
{
    DataTable t;
    t.columns = fields_;
    while (q_ && !eof_) {
        QVector<QVariant> row(fields_.size());
        for (int i = 0; i < fields_.size(); ++i) row[i] = q_->value(i);
        t.rows.append(std::move(row));
        eof_ = !q_->next();
    }
    return t;
}

DataTable selectAll(Db& db, const QString& sql, const QVariantMap& params)
{
    Query q(db);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.bind(it.key(), it.value());
    q.open();
    return q.fetchAll();
}

int execSql(Db& db, const QString& sql, const QVariantMap& params)
{
    Query q(db);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.bind(it.key(), it.value());
    return q.exec();
}

}  // namespace sd
