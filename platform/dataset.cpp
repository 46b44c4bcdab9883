#include "dataset.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace sd {

namespace {

const QString kLocator = QStringLiteral("sd_rowkey");

QString staleRowText() { return QStringLiteral("该记录已被删除或已被其他用户修改，请重新打开窗口后再试"); }

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

}  // namespace

DataSet::DataSet(QObject* parent) : QObject(parent) {}

Db& DataSet::db() const
{
    if (!db_) throw DbError(QStringLiteral("数据集没有打开"));
    return *db_;
}

QString DataSet::locatorSelect() const
{
    return (db_->isPostgres() ? QStringLiteral("ctid::text as ") : QStringLiteral("rowid as ")) + kLocator;
}

QString DataSet::locatorWhere() const
{
    return db_->isPostgres() ? QStringLiteral("ctid = cast(:%1 as tid)").arg(kLocator)
                             : QStringLiteral("rowid = :%1").arg(kLocator);
}

void DataSet::open(Db& db, const QString& sql)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*select\s+\*\s+from\s+([^\s;]+)\s*;?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(sql);
    if (!m.hasMatch()) throw DbError(QStringLiteral("只能编辑单表的全部字段"), QString(), sql);
    const QString table = m.captured(1);

    Db* previous = db_;
    db_ = &db;
    DataTable t;
    try {
        Query q(db);
        q.setSql(QStringLiteral("select %1, * from %2").arg(locatorSelect(), table));
        q.open();
        t = q.fetchAll();
    } catch (...) {
        db_ = previous;
        throw;
    }

    emit aboutToReset();
    sql_ = sql;
    table_ = table;
    fields_ = t.columns.mid(1);
    numberFields_.clear();
    const QSqlRecord rec = db.handle().record(table);
    for (int i = 0; i < rec.count(); ++i) {
        const int f = fieldIndex(rec.fieldName(i));
        if (f >= 0 && isNumberType(rec.field(i).metaType().id())) numberFields_.insert(f);
    }
    rows_.clear();
    rows_.reserve(t.size());
    for (auto& r : t.rows) {
        Row row{r.first().toString(), r.mid(1)};
        for (int f : std::as_const(numberFields_)) row.values[f] = normalized(f, row.values[f]);
        rows_.append(std::move(row));
    }
    current_ = rows_.isEmpty() ? -1 : 0;
    changed_.clear();
    state_ = State::Browse;
    emit wasReset();
    emit currentChanged(current_);
    emit stateChanged();
}

void DataSet::close()
{
    emit aboutToReset();
    rows_.clear();
    current_ = -1;
    changed_.clear();
    state_ = State::Inactive;
    emit wasReset();
    emit currentChanged(-1);
    emit stateChanged();
}

int DataSet::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool DataSet::isNumberField(const QString& field) const { return numberFields_.contains(fieldIndex(field)); }

void DataSet::requireField(int index, const QString& name) const
{
    if (index < 0) throw DbError(QStringLiteral("找不到字段“%1”").arg(name), QString(), sql_);
}

QVariant DataSet::value(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= rows_.size() || f < 0) return {};
    return rows_[row].values[f];
}

// Numbers are held as their plain decimal text ("1500", "8.5"), the same on
// both engines, until a user types something else into them.
QVariant DataSet::normalized(int field, const QVariant& v) const
{
    if (v.isNull() || !numberFields_.contains(field)) return v;
    return Money::fromVariant(v).toString();
}

void DataSet::setState(State s)
{
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

void DataSet::moveTo(int row)
{
    if (row == current_ || row < 0 || row >= rows_.size()) return;
    checkBrowseMode();
    current_ = row;
    emit currentChanged(current_);
}

void DataSet::setField(const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    requireField(f, field);
    if (current_ < 0) throw DbError(QStringLiteral("没有可以编辑的记录"));
    if (!isEditing()) edit();
    rows_[current_].values[f] = value;
    changed_.insert(f);
    emit rowChanged(current_);
}

void DataSet::append()
{
    if (state_ == State::Inactive) throw DbError(QStringLiteral("数据集没有打开"));
    checkBrowseMode();
    const int row = int(rows_.size());
    emit rowAboutToBeAdded(row);
    rows_.append({QString(), QVector<QVariant>(fields_.size())});
    emit rowAdded(row);
    current_ = row;
    changed_.clear();
    setState(State::Insert);
    emit currentChanged(current_);
}

void DataSet::edit()
{
    if (current_ < 0 || isEditing()) return;
    saved_ = rows_[current_];
    changed_.clear();
    setState(State::Edit);
}

void DataSet::checkBrowseMode()
{
    if (!isEditing()) return;
    if (changed_.isEmpty()) cancel();
    else post();
}

// The value to write for a field: numbers typed as text are converted here
// (a mistyped number is refused with MoneyError), empty number boxes store null.
DataSet::Bound DataSet::bindable(int field) const
{
    Bound b;
    b.column = fields_[field];
    const QVariant& v = rows_[current_].values[field];
    b.number = numberFields_.contains(field);
    b.null = v.isNull() || (b.number && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    if (b.null) return b;
    if (!b.number) b.text = v.toString();
    else if (v.typeId() == QMetaType::QString) b.money = Money::parse(v.toString().trimmed());
    else b.money = Money::fromVariant(v);
    return b;
}

void DataSet::readBack(Query& q, int row)
{
    if (q.eof()) throw DbError(staleRowText(), QString(), q.sql());
    Row& r = rows_[row];
    r.key = q.str(kLocator);
    for (int i = 0; i < fields_.size(); ++i) r.values[i] = normalized(i, q.value(fields_[i]));
}

void DataSet::post()
{
    if (!isEditing() || current_ < 0) return;
    const bool inserting = state_ == State::Insert;
    QList<int> fields(changed_.begin(), changed_.end());
    std::sort(fields.begin(), fields.end());

    // Convert first, so that a refused value leaves nothing half written.
    QVector<Bound> bound;
    for (int f : fields) bound.append(bindable(f));

    QStringList assignments, columns, params;
    for (int i = 0; i < bound.size(); ++i) {
        const QString p = QStringLiteral(":p%1").arg(i);
        assignments << bound[i].column + QStringLiteral(" = ") + p;
        columns << bound[i].column;
        params << p;
    }
    const QString returning = QStringLiteral(" returning %1, *").arg(locatorSelect());
    QString sql;
    if (inserting) {
        sql = bound.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table_)
                              : QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(table_, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    } else {
        if (bound.isEmpty()) {
            changed_.clear();
            setState(State::Browse);
            return;
        }
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(table_, assignments.join(QStringLiteral(", ")), locatorWhere());
    }

    Query q(*db_);
    q.setSql(sql + returning);
    for (int i = 0; i < bound.size(); ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        if (bound[i].null) q.bindNull(name);
        else if (bound[i].number) q.bind(name, bound[i].money);
        else q.bind(name, bound[i].text);
    }
    if (!inserting) q.bind(kLocator, rows_[current_].key);
    q.open();
    readBack(q, current_);
    q.close();

    changed_.clear();
    setState(State::Browse);
    emit rowChanged(current_);
}

void DataSet::cancel()
{
    if (!isEditing()) return;
    const int row = current_;
    changed_.clear();
    if (state_ == State::Insert) {
        state_ = State::Browse;
        current_ = row > 0 ? row - 1 : (rows_.size() > 1 ? 0 : -1);
        removeRow(row);
        emit stateChanged();
        return;
    }
    rows_[row] = saved_;
    setState(State::Browse);
    emit rowChanged(row);
}

// Drops a row from the list; the current row is already where it goes next.
void DataSet::removeRow(int row)
{
    emit rowAboutToBeRemoved(row);
    rows_.removeAt(row);
    if (current_ > row) --current_;
    emit rowRemoved(row);
    emit currentChanged(current_);
}

void DataSet::remove()
{
    if (current_ < 0) return;
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    Query q(*db_);
    q.setSql(QStringLiteral("delete from %1 where %2").arg(table_, locatorWhere()));
    q.bind(kLocator, rows_[current_].key);
    if (q.exec() != 1) throw DbError(staleRowText(), QString(), q.sql());
    const int row = current_;
    current_ = row + 1 < rows_.size() ? row + 1 : row - 1;  // the next row, or the one before
    removeRow(row);
}

}  // namespace sd
