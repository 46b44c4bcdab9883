#pragma once
// Data-aware controls over a DataSet: a grid, an edit box, a drop-down and a
// memo. Each shows a field of the data set's current row and writes what the
// user types back into that row at once (a row in browse state goes into edit
// state); posting and cancelling belong to the data set.
#include "dataset.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace sd {

// The columns of a data set that a grid shows, with their titles.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(DataSet* ds, QObject* parent = nullptr);
    DataSet* dataSet() const { return ds_; }
    // Fields shown, left to right; titles default to the field names.
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }
    QString fieldAt(int column) const { return fields_.value(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited cell: makes its row current (posting the row left) and sets
    // the field; errors are shown by the default error display.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    DataSet* ds_;
    QStringList fields_, titles_;
    bool editable_ = false;
};

// A grid on a data set. Its current row is the data set's current row; in an
// editable grid a changed row is written when another row is chosen, and Esc
// drops its changes.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return model_ ? model_->dataSet() : nullptr; }
    DataSetModel* dataModel() const { return model_; }
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    void setEditable(bool on);
    // Hands the text of an open cell editor to the row (before a command
    // that writes or closes).
    void commitEditor();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Esc with no cell editor open drops the current row's unsaved changes.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void followDataSet();
    void rowChosen(int row);
    DataSetModel* model_ = nullptr;
    QPointer<QWidget> editor_;
    bool syncing_ = false;   // the grid follows the data set
    bool changing_ = false;  // rows are being added or removed
};

// Links one control to one field of a data set.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // show: puts a text into the control.
    FieldLink(QObject* owner, std::function<void(const QString&)> show);
    void bind(DataSet* ds, const QString& field);
    DataSet* dataSet() const { return ds_; }
    QString field() const { return field_; }
    // The field of the current row as a control shows it.
    QString text() const;
    // What the user typed; ignored while the control is being filled.
    void write(const QString& text);
    // Shows the field again.
    void load();
    bool isLoading() const { return loading_; }

private:
    std::function<void(const QString&)> show_;
    QPointer<DataSet> ds_;
    QString field_;
    bool loading_ = false;
};

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void bind(DataSet* ds, const QString& field) { link_.bind(ds, field); }
    QString field() const { return link_.field(); }

private:
    FieldLink link_;
};

// An editable drop-down: the user picks an item or types any text.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(DataSet* ds, const QString& field) { link_.bind(ds, field); }
    QString field() const { return link_.field(); }
    // Clears the items, adds the leading ones, then one per row of the
    // statement's column, in the order returned. The field is not changed.
    void fill(Db& db, const QString& sql, const QString& column, const QStringList& leading = {});
    QStringList items() const;

private:
    FieldLink link_;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(DataSet* ds, const QString& field) { link_.bind(ds, field); }
    QString field() const { return link_.field(); }

private:
    FieldLink link_;
};

}  // namespace sd
