#include "db.h"

#include "dates.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>

namespace sd {

namespace {

QAtomicInt connectionCounter;

QString nextConnectionName() { return QStringLiteral("sd_conn_%1").arg(connectionCounter.fetchAndAddRelaxed(1)); }

DbError errorOf(const QSqlError& e, const QString& statement)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    return DbError(text, e.nativeErrorCode(), statement);
}

bool isParamChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80; }

}  // namespace

DbError::DbError(const QString& message, QString code, QString stmt)
    : std::runtime_error(message.toStdString()), text(message), nativeCode(std::move(code)),
      statement(std::move(stmt))
{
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

void Db::throwLast(const QString& what) { throw errorOf(db_.lastError(), what); }

void Db::openSqlite(const QString& file)
{
    close();
    name_ = nextConnectionName();
    file_ = file;
    kind_ = DbKind::Access;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(file);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db_.open()) throwLast(file);
    execRaw(QStringLiteral("pragma journal_mode=WAL"));
    execRaw(QStringLiteral("pragma synchronous=FULL"));
}

void Db::openExistingSqlite(const QString& file)
{
    if (!QFile::exists(file)) throw DbError(QStringLiteral("找不到数据库文件“%1”。").arg(file));
    openSqlite(file);
    // A file that is no database fails at its first read.
    execRaw(QStringLiteral("select count(*) from sqlite_master"));
}

void Db::openPostgres(const PgParams& p)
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
    db_.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db_.open()) {
        const DbError e = errorOf(db_.lastError(), QString());
        close();
        throw e;
    }
}

void Db::close()
{
    if (name_.isEmpty()) return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    txDepth_ = 0;
}

bool Db::isOpen() const { return !name_.isEmpty() && db_.isOpen(); }

void Db::execRaw(const QString& sql)
{
    QSqlQuery q(db_);
    if (!q.exec(sql)) throw errorOf(q.lastError(), sql);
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
        execRaw(kind_ == DbKind::Sql ? QStringLiteral("begin") : QStringLiteral("begin immediate"));
    else
        savepoint(QStringLiteral("sd_nest_%1").arg(txDepth_));
    ++txDepth_;
}

void Db::commit()
{
    if (txDepth_ <= 0) return;
    --txDepth_;
    if (txDepth_ == 0)
        execRaw(QStringLiteral("commit"));
    else
        releaseSavepoint(QStringLiteral("sd_nest_%1").arg(txDepth_));
}

void Db::rollback()
{
    if (txDepth_ <= 0) return;
    --txDepth_;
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
Query::~Query() = default;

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
    QStringList names;
    const QString text = rewrite(sql_, &names);
    q_ = std::make_unique<QSqlQuery>(db_.handle());
    q_->setForwardOnly(true);
    q_->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (names.isEmpty()) {
        // Nothing to bind: run the text as it is (PostgreSQL cannot prepare DDL).
        if (!q_->exec(text)) throw errorOf(q_->lastError(), sql_);
        return;
    }
    if (!q_->prepare(text)) throw errorOf(q_->lastError(), sql_);
    for (const QString& n : names) {
        const auto it = params_.constFind(n.toLower());
        if (it == params_.cend()) throw DbError(QStringLiteral("参数 %1 没有值").arg(n), QString(), sql_);
        q_->addBindValue(*it);
    }
    if (!q_->exec()) throw errorOf(q_->lastError(), sql_);
}

void Query::open()
{
    prepareAndRun();
    const QSqlRecord rec = q_->record();
    fields_.clear();
    for (int i = 0; i < rec.count(); ++i) fields_ << rec.fieldName(i);
    eof_ = !q_->next();
    if (eof_ && q_->lastError().isValid()) throw errorOf(q_->lastError(), sql_);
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
