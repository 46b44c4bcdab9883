#pragma once
// An editable result of "select * from <table>": the rows in the order the
// database returned them, a current row, and the browse / edit / insert states
// of a data-aware form.
//
// Every row remembers where it lives in its table through a hidden row
// locator (SQLite's rowid, PostgreSQL's ctid), so that updating or deleting
// the current row touches exactly that row, also in tables without a key
// column and when two rows hold the same values. PostgreSQL gives an updated
// row a new ctid; every write reads it back with "returning". A row that was
// changed or deleted by another workstation since it was read is not found by
// its old locator: the write is refused with a message and nothing is touched.
//
// Field values typed by the user are kept as typed; number fields are
// converted when the row is posted, so a mistyped number is refused then with
// a clear message and the row stays unposted.
#include "db.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace sd {

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject* parent = nullptr);

    // Loads "select * from <table>" (no other form is editable). Unsaved
    // changes of the previous rows are dropped. Throws DbError.
    void open(Db& db, const QString& sql);
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    Db& db() const;
    QString table() const { return table_; }
    QString sql() const { return sql_; }

    // Columns of the table in select-* order (the row locator is not one).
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
        QString key;  // the row locator as text; empty for an unsaved row
        QVector<QVariant> values;
    };
    QString locatorSelect() const;
    QString locatorWhere() const;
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

    Db* db_ = nullptr;
    QString sql_, table_;
    QStringList fields_;
    QSet<int> numberFields_;
    QVector<Row> rows_;
    int current_ = -1;
    State state_ = State::Inactive;
    Row saved_;          // the current row as it was before edit
    QSet<int> changed_;  // fields set since edit or insert began
};

}  // namespace sd
