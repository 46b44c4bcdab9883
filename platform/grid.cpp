#include "grid.h"

#include "dates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace sd {

DataTableModel::DataTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataTableModel::setTable(DataTable table)
{
    beginResetModel();
    table_ = std::move(table);
    resolveColumns();
    endResetModel();
}

void DataTableModel::resolveColumns()
{
    visible_.clear();
    if (visibleFields_.isEmpty()) {
        for (int i = 0; i < table_.columns.size(); ++i) visible_ << i;
        return;
    }
    for (const QString& f : std::as_const(visibleFields_)) {
        int c = table_.column(f);
        if (c < 0) {  // a field the result lacks shows empty
            table_.columns << f;
            for (auto& r : table_.rows) r.append(QVariant());
            c = int(table_.columns.size()) - 1;
        }
        visible_ << c;
    }
}

void DataTableModel::setVisibleColumns(const QStringList& fields, const QStringList& titles)
{
    beginResetModel();
    visibleFields_ = fields;
    titles_.clear();
    for (int i = 0; i < fields.size(); ++i) titles_ << (i < titles.size() ? titles[i] : fields[i]);
    resolveColumns();
    endResetModel();
}

QString DataTableModel::fieldAt(int column) const
{
    if (column < 0 || column >= visible_.size()) return {};
    return table_.columns.value(visible_[column]);
}

void DataTableModel::setNumberFields(const QStringList& fields)
{
    numberFields_.clear();
    for (const QString& f : fields) numberFields_.insert(f.toLower());
}

Money DataTableModel::sum(const QString& field) const
{
    const int c = table_.column(field);
    Money s;
    if (c < 0) return s;
    for (const auto& r : table_.rows) s += Money::fromVariant(r[c]);
    return s;
}

int DataTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.size(); }
int DataTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(visible_.size()); }

QString DataTableModel::displayText(const QVariant& v, bool number)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return Dates::moment(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return Dates::day(v.toDate());
    if (number || v.typeId() == QMetaType::Double) {
        if (auto m = Money::tryParse(v.toString())) return m->toString();
        if (v.typeId() == QMetaType::Double) {
            try {
                return Money::fromVariant(v).toString();
            } catch (const MoneyError&) {  // beyond the range: shown as stored
            }
        }
    }
    return v.toString();
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= table_.size() || index.column() >= visible_.size()) return {};
    const int c = visible_[index.column()];
    const QVariant& v = table_.rows[index.row()][c];
    if (role == Qt::DisplayRole) return displayText(v, numberFields_.contains(table_.columns[c].toLower()));
    if (role == Qt::EditRole) return v;
    return {};
}

QVariant DataTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    if (section < 0 || section >= visible_.size()) return {};
    if (section < titles_.size()) return titles_[section];
    return table_.columns.value(visible_[section]);
}

void DataTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= visible_.size()) return;
    const int c = visible_[column];
    const bool number = numberFields_.contains(table_.columns[c].toLower());
    beginResetModel();
    std::stable_sort(table_.rows.begin(), table_.rows.end(), [&](const auto& a, const auto& b) {
        const QVariant &x = a[c], &y = b[c];
        bool less;
        const auto mx = Money::tryParse(x.toString()), my = Money::tryParse(y.toString());
        if ((number || (mx && my)) && !x.isNull() && !y.isNull() && mx && my)
            less = *mx < *my;
        else
            less = QString::localeAwareCompare(x.toString(), y.toString()) < 0;
        return order == Qt::AscendingOrder ? less : (!less && x != y && x.toString() != y.toString());
    });
    endResetModel();
}

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    view_ = new QTableView(this);
    model_ = new DataTableModel(this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    view_->horizontalHeader()->setSortIndicatorShown(true);
    view_->verticalHeader()->setDefaultSectionSize(22);
    lay->addWidget(view_);
    footer_ = new QWidget(this);
    footerLayout_ = new QHBoxLayout(footer_);
    footerLayout_->setContentsMargins(4, 2, 4, 2);
    footer_->hide();
    lay->addWidget(footer_);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateFooter(); });
}

void DataGrid::setTable(DataTable table)
{
    model_->setTable(std::move(table));
    if (model_->rowCount() > 0) setCurrentRow(0);
    else emit currentRowChanged(-1);
}

void DataGrid::setFooterSums(const QStringList& fields)
{
    footerFields_ = fields;
    qDeleteAll(footerLabels_);
    footerLabels_.clear();
    for (const QString& f : fields) {
        auto* l = new QLabel(footer_);
        l->setObjectName(QStringLiteral("footer_") + f);
        footerLayout_->addWidget(l);
        footerLabels_.insert(f, l);
    }
    footerLayout_->addStretch();
    footer_->setVisible(!fields.isEmpty());
    updateFooter();
}

QString DataGrid::footerText(const QString& field) const
{
    try {
        return model_->sum(field).toString();
    } catch (const MoneyError&) {
        return QStringLiteral("数值太大");
    }
}

void DataGrid::updateFooter()
{
    for (auto it = footerLabels_.begin(); it != footerLabels_.end(); ++it)
        it.value()->setText(it.key() + QStringLiteral("合计：") + footerText(it.key()));
}

int DataGrid::currentRow() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= model_->rowCount()) return;
    view_->setCurrentIndex(model_->index(row, 0));
}

}  // namespace sd
