#pragma once
// An editable result of "select * from <table>": the rows in the order the
// database returned them, a current row, and the browse / edit / insert states
// of a data-aware form.
//
// Every row remembers the values it was read with. An update or delete finds
// its row by the table's key (where the table has one) and by the original
// values of the columns it writes, compared null-safe; a table without a key
// is matched on all its original values, and of two identical rows exactly
// one is touched. So a change made elsewhere to other columns of the row does
// not stand in the way, while a change to a column being written, or a row
// deleted meanwhile, refuses the write with a message and touches nothing.
// Every write reads the row back with "returning".
//
// Field values typed by the user are kept as typed; number fields are
// converted when the row is posted, so a mistyped or too large number, or a
// text longer than its column holds, is refused then with a clear message
// and the row stays unposted.
#include "db.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace sd {

// What the application's description of a table tells a data set.
struct TableInfo {
    // Columns whose values find one row: the id column or a unique key;
    // empty for a table without a key.
    QStringList key;
    // The most characters a text column holds, by column name; a column not
    // listed holds any length.
    QHash<QString, int> textLengths;
};

// The refusal of a text longer than `most` characters (none when `most` is
// negative), naming the field; "" when it fits.
QString lengthRefusal(const QString& field, const QString& text, int most);

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject* parent = nullptr);

    // Loads "select * from <table>" (no other form is editable). Unsaved
    // changes of the previous rows are dropped. Throws DbError.
    void open(Db& db, const QString& sql, const TableInfo& info = {});
    // The table of such a statement; empty for any other statement.
    static QString tableOf(const QString& sql);
    // The message of a write refused because the row changed or went away.
    static QString staleRowText();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    Db& db() const;
    QString table() const { return table_; }
    QString sql() const { return sql_; }

    // Columns of the table in select-* order.
    const QStringList& fields() const { return fields_; }
    int fieldIndex(const QString& field) const;  // case-insensitive; -1 when absent
    bool isNumberField(const QString& field) const;

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; }
    // Makes another row current; unsaved changes of the current row are posted
    // first (throws when that fails, and the current row stays).
    void moveTo(int row);

    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // True when the current row holds changes not yet written.
    bool isModified() const { return isEditing() && (state_ == State::Insert || !changed_.isEmpty()); }

    // Number fields read as their plain decimal text ("1500", "8.5") or as
    // what was typed into them; null stays null.
    QVariant value(int row, const QString& field) const;
    QVariant field(const QString& field) const { return value(current_, field); }
    // Sets a field of the current row; a row in browse state is put into edit
    // state first. Throws DbError for an unknown field or when there is no row.
    void setField(const QString& field, const QVariant& value);

    // A new, empty row at the end, made current, in insert state (unsaved
    // changes of the current row are posted first).
    void append();
    // Puts the current row into edit state; does nothing on an empty set.
    void edit();
    // Writes the current row's changes; the row becomes the database's row
    // (assigned id, stored number format). On failure throws and the row stays
    // in its state with everything typed.
    void post();
    // Drops the current row's unsaved changes; an unsaved new row disappears.
    void cancel();
    // Posts pending changes, or leaves an unchanged row's edit state.
    void checkBrowseMode();
    // Deletes the current row from the table at once (unsaved changes of it
    // are dropped first). Throws DbError, and the row stays, when the database
    // refuses.
    void remove();

signals:
    void aboutToReset();
    void wasReset();
    void rowAboutToBeAdded(int row);
    void rowAdded(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    struct Row {
        QVector<QVariant> values;
    };
    QString rowMatch(const QList<int>& written, QList<std::pair<QString, QVariant>>& params) const;
    struct Bound {
        QString column;
        bool null = false, number = false;
        Money money;
        QString text;
    };
    Bound bindable(int field) const;
    void readBack(Query& q, int row);
    QVariant normalized(int field, const QVariant& v) const;
    void setState(State s);
    void removeRow(int row);
    void requireField(int index, const QString& name) const;
    void checkLength(const Bound& b) const;

    Db* db_ = nullptr;
    QString sql_, table_;
    QStringList fields_;
    QSet<int> numberFields_;
    QSet<int> wholeFields_;  // integer columns among them
    TableInfo info_;
    QVector<Row> rows_;
    int current_ = -1;
    State state_ = State::Inactive;
    Row saved_;          // the current row as it was read, while it is edited
    QSet<int> changed_;  // fields set since edit or insert began
};

}  // namespace sd
