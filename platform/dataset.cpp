#include "dataset.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace sd {

namespace {

// A refused edit can always be dropped: the dialog's 取消 and Esc, and Esc
// in a grid, discard the row's changes.
QString staleEditText()
{
    return DataSet::staleRowText() + QStringLiteral("。按Esc或“取消”放弃这次修改后即可关闭窗口");
}

// A statement's parameters; an invalid value binds null.
using Params = QList<std::pair<QString, QVariant>>;

void bindAll(Query& q, const Params& params)
{
    for (const auto& [name, v] : params) {
        if (!v.isValid()) q.bindNull(name);
        else q.bind(name, v);
    }
}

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

QString DataSet::staleRowText() { return QStringLiteral("该记录已被删除或已被其他用户修改，请重新打开窗口后再试"); }

QString DataSet::tableOf(const QString& sql)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*select\s+\*\s+from\s+([^\s;]+)\s*;?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(sql).captured(1);
}

void DataSet::open(Db& db, const QString& sql, const TableInfo& info)
{
    const QString table = tableOf(sql);
    if (table.isEmpty()) throw DbError(QStringLiteral("只能编辑单表的全部字段"), QString(), sql);

    Db* previous = db_;
    db_ = &db;
    DataTable t;
    try {
        Query q(db);
        q.setSql(QStringLiteral("select * from %1").arg(table));
        q.open();
        t = q.fetchAll();
    } catch (...) {
        db_ = previous;
        throw;
    }

    emit aboutToReset();
    sql_ = sql;
    table_ = table;
    info_ = {info.key, {}};
    for (auto it = info.textLengths.cbegin(); it != info.textLengths.cend(); ++it)
        info_.textLengths.insert(it.key().toLower(), it.value());
    fields_ = t.columns;
    numberFields_.clear();
    wholeFields_.clear();
    const QSqlRecord rec = db.handle().record(table);
    for (int i = 0; i < rec.count(); ++i) {
        const int f = fieldIndex(rec.fieldName(i));
        const int type = rec.field(i).metaType().id();
        if (f >= 0 && isNumberType(type)) numberFields_.insert(f);
        if (f >= 0 && isNumberType(type) && type != QMetaType::Double && type != QMetaType::Float) wholeFields_.insert(f);
    }
    rows_.clear();
    rows_.reserve(t.size());
    for (auto& r : t.rows) {
        Row row{r};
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
    try {
        return Money::fromVariant(v).toString();
    } catch (const MoneyError&) {  // beyond what a number box takes: shown as stored
        return v.toString();
    }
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
    rows_.append({QVector<QVariant>(fields_.size())});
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

QString lengthRefusal(const QString& field, const QString& text, int most)
{
    const auto length = text.toUcs4().size();
    if (most < 0 || length <= most) return {};
    return QStringLiteral("“%1”最多只能输入%2个字符，现在是%3个字符").arg(field).arg(most).arg(length);
}

void DataSet::checkLength(const Bound& b) const
{
    if (b.null || b.number) return;
    const QString why = lengthRefusal(b.column, b.text, info_.textLengths.value(b.column.toLower(), -1));
    if (!why.isEmpty()) throw DbError(why);
}

// The condition that finds the current row as it was read: its key and the
// original values of the columns written, or, in a table without a key (or
// a row whose key is empty), all its original values and only one of rows
// that hold them all. Numbers compare at four decimals on SQLite, where REAL
// arithmetic elsewhere may have left a drift.
QString DataSet::rowMatch(const QList<int>& written, Params& params) const
{
    const Row& original = state_ == State::Edit ? saved_ : rows_[current_];
    QList<int> columns;
    bool keyed = !info_.key.isEmpty();
    for (const QString& k : info_.key) {
        const int f = fieldIndex(k);
        keyed = keyed && f >= 0 && !original.values[f].isNull();
        columns << f;
    }
    if (keyed) {
        for (int f : written)
            if (!columns.contains(f)) columns << f;
    } else {
        columns.clear();
        for (int f = 0; f < fields_.size(); ++f) columns << f;
    }
    const bool pg = db_->isPostgres();
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i) {
        const int f = columns[i];
        const QString name = QStringLiteral("o%1").arg(f);
        const QVariant& v = original.values[f];
        const bool number = numberFields_.contains(f);
        // Key values are never null and compare with "=", which finds the
        // row through the key's index.
        const bool key = keyed && i < info_.key.size();
        const bool drifts = number && !pg && !key && !wholeFields_.contains(f);
        const QString column = drifts ? QStringLiteral("round(%1, 4)").arg(fields_[f]) : fields_[f];
        const QString op = key ? QStringLiteral(" = :") : pg ? QStringLiteral(" is not distinct from :") : QStringLiteral(" is :");
        terms << column + op + name;
        const auto money = number && !v.isNull() ? Money::tryParse(v.toString()) : std::nullopt;
        params.append({name, v.isNull() ? QVariant() : money ? QVariant::fromValue(*money) : v});
    }
    const QString match = terms.join(QStringLiteral(" and "));
    if (keyed) return match;
    return QStringLiteral("%1 = (select %1 from %2 where %3 limit 1%4)")
        .arg(pg ? QStringLiteral("ctid") : QStringLiteral("rowid"), table_, match,
             pg ? QStringLiteral(" for update") : QString());
}

void DataSet::readBack(Query& q, int row)
{
    if (q.eof()) throw DbError(staleEditText(), QString(), q.sql());
    Row& r = rows_[row];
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
    for (int f : fields) {
        bound.append(bindable(f));
        checkLength(bound.last());
    }

    QStringList assignments, columns, params;
    for (int i = 0; i < bound.size(); ++i) {
        const QString p = QStringLiteral(":p%1").arg(i);
        assignments << bound[i].column + QStringLiteral(" = ") + p;
        columns << bound[i].column;
        params << p;
    }
    const QString returning = QStringLiteral(" returning *");
    Params match;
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
                  .arg(table_, assignments.join(QStringLiteral(", ")), rowMatch(fields, match));
    }

    Query q(*db_);
    q.setSql(sql + returning);
    for (int i = 0; i < bound.size(); ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        if (bound[i].null) q.bindNull(name);
        else if (bound[i].number) q.bind(name, bound[i].money);
        else q.bind(name, bound[i].text);
    }
    bindAll(q, match);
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
    Params match;
    Query q(*db_);
    q.setSql(QStringLiteral("delete from %1 where %2").arg(table_, rowMatch({}, match)));
    bindAll(q, match);
    if (q.exec() != 1) throw DbError(staleRowText(), QString(), q.sql());
    const int row = current_;
    current_ = row + 1 < rows_.size() ? row + 1 : row - 1;  // the next row, or the one before
    removeRow(row);
}

}  // namespace sd
