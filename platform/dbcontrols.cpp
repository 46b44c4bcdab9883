#include "dbcontrols.h"

#include "grid.h"
#include "ui.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace sd {

// ---------------------------------------------------------------- DataSetModel

DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent), ds_(ds)
{
    connect(ds, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(ds, &DataSet::wasReset, this, [this] { endResetModel(); });
    connect(ds, &DataSet::rowAboutToBeAdded, this, [this](int r) { beginInsertRows({}, r, r); });
    connect(ds, &DataSet::rowAdded, this, [this] { endInsertRows(); });
    connect(ds, &DataSet::rowAboutToBeRemoved, this, [this](int r) { beginRemoveRows({}, r, r); });
    connect(ds, &DataSet::rowRemoved, this, [this] { endRemoveRows(); });
    connect(ds, &DataSet::rowChanged, this, [this](int r) {
        if (columnCount() > 0) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
}

void DataSetModel::setColumns(const QStringList& fields, const QStringList& titles)
{
    beginResetModel();
    fields_ = fields;
    titles_.clear();
    for (int i = 0; i < fields.size(); ++i) titles_ << (i < titles.size() ? titles[i] : fields[i]);
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ds_->rowCount(); }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return int(fields_.isEmpty() ? ds_->fields().size() : fields_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const QString f = fields_.isEmpty() ? ds_->fields().value(index.column()) : fields_.value(index.column());
    const QVariant v = ds_->value(index.row(), f);
    return DataTableModel::displayText(v, ds_->isNumberField(f));
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    if (fields_.isEmpty()) return ds_->fields().value(section);
    return titles_.value(section);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editable_) return false;
    const QString text = value.toString();
    if (text == data(index, Qt::EditRole).toString()) return true;
    const QString f = fields_.isEmpty() ? ds_->fields().value(index.column()) : fields_.value(index.column());
    return ui::guarded([&] {
        ds_->moveTo(index.row());
        if (ds_->currentRow() == index.row()) ds_->setField(f, text);
    });
}

// ---------------------------------------------------------------- DBGrid

namespace {
// Tells the grid which cell editor is open.
class TrackingDelegate : public QStyledItemDelegate {
public:
    TrackingDelegate(QPointer<QWidget>* slot, QObject* parent) : QStyledItemDelegate(parent), slot_(slot) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        *slot_ = w;
        return w;
    }

private:
    QPointer<QWidget>* slot_;
};
}  // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    setItemDelegate(new TrackingDelegate(&editor_, this));
}

void DBGrid::setDataSet(DataSet* ds)
{
    model_ = new DataSetModel(ds, this);
    setModel(model_);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { rowChosen(cur.isValid() ? cur.row() : -1); });
    connect(ds, &DataSet::currentChanged, this, [this] { followDataSet(); });
    // While rows come and go the view moves its current row by itself; the
    // data set says afterwards which row is current.
    const auto hold = [this] { changing_ = true; };
    const auto release = [this] {
        changing_ = false;
        followDataSet();
    };
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(model_, &QAbstractItemModel::modelReset, this, release);
    connect(model_, &QAbstractItemModel::rowsInserted, this, release);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, release);
    followDataSet();
}

void DBGrid::setColumns(const QStringList& fields, const QStringList& titles)
{
    model_->setColumns(fields, titles);
}

void DBGrid::setEditable(bool on)
{
    model_->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void DBGrid::commitEditor()
{
    if (!editor_) return;
    QWidget* e = editor_;
    commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == editor_) editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    DataSet* ds = dataSet();
    if (e->key() == Qt::Key_Escape && state() != EditingState && ds && ds->isModified()) {
        ds->cancel();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DBGrid::followDataSet()
{
    DataSet* ds = dataSet();
    if (!ds || syncing_ || changing_) return;
    syncing_ = true;
    const int row = ds->currentRow();
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (currentIndex().row() != row) {
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(model_->index(row, col));
    }
    syncing_ = false;
}

void DBGrid::rowChosen(int row)
{
    DataSet* ds = dataSet();
    if (syncing_ || changing_ || !ds || row < 0 || row == ds->currentRow()) return;
    ui::guarded([&] { ds->moveTo(row); }, this);
    if (ds->currentRow() != row) followDataSet();  // the row left could not be written
}

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QObject*, std::function<void(const QString&)> show) : show_(std::move(show)) {}

void FieldLink::bind(DataSet* ds, const QString& field)
{
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    field_ = field;
    connect(ds, &DataSet::currentChanged, this, [this] { load(); });
    connect(ds, &DataSet::wasReset, this, [this] { load(); });
    connect(ds, &DataSet::stateChanged, this, [this] { load(); });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (ds_ && row == ds_->currentRow()) load();
    });
    load();
}

QString FieldLink::text() const
{
    if (!ds_ || ds_->currentRow() < 0) return {};
    const QVariant v = ds_->field(field_);
    return v.isNull() ? QString() : DataTableModel::displayText(v, false);
}

void FieldLink::write(const QString& text)
{
    if (loading_ || !ds_ || ds_->currentRow() < 0 || text == this->text()) return;
    ui::guarded([&] { ds_->setField(field_, text); });
}

void FieldLink::load()
{
    loading_ = true;
    show_(text());
    loading_ = false;
}

// ---------------------------------------------------------------- edit controls

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), link_(this, [this](const QString& t) {
          if (text() != t) setText(t);
      })
{
    connect(this, &QLineEdit::textEdited, &link_, &FieldLink::write);
}

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent), link_(this, [this](const QString& t) {
          if (currentText() != t) setEditText(t);
      })
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, &link_, &FieldLink::write);
}

void DBComboBox::fill(Db& db, const QString& sql, const QString& column, const QStringList& leading)
{
    const DataTable t = selectAll(db, sql);
    {
        const QSignalBlocker block(this);
        clear();
        addItems(leading);
        const int c = t.column(column);
        for (const auto& r : t.rows) addItem(c < 0 ? QString() : DataTableModel::displayText(r[c], false));
    }
    link_.load();
}

QStringList DBComboBox::items() const
{
    QStringList l;
    for (int i = 0; i < count(); ++i) l << itemText(i);
    return l;
}

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), link_(this, [this](const QString& t) {
          if (toPlainText() != t) setPlainText(t);
      })
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { link_.write(toPlainText()); });
}

}  // namespace sd
