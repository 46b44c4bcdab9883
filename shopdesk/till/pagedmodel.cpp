#include "pagedmodel.h"

#include <grid.h>
#include <ui.h>

namespace sd::till {

void PagedTableModel::setColumns(const QStringList& fields, const QStringList& titles, const QStringList& numberFields)
{
    beginResetModel();
    fields_ = fields;
    titles_ = titles;
    numbers_ = QSet<QString>(numberFields.begin(), numberFields.end());
    endResetModel();
}

void PagedTableModel::load(Fetch fetch, int pageSize)
{
    DataTable first = fetch(DataTable(), pageSize);
    beginResetModel();
    fetch_ = std::move(fetch);
    pageSize_ = pageSize;
    more_ = first.size() >= pageSize;
    table_ = std::move(first);
    endResetModel();
}

void PagedTableModel::clear()
{
    beginResetModel();
    fetch_ = nullptr;
    more_ = false;
    table_ = DataTable();
    endResetModel();
}

int PagedTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.size(); }
int PagedTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant PagedTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= fields_.size()) return {};
    const QString& f = fields_[index.column()];
    return DataTableModel::displayText(table_.value(index.row(), f), numbers_.contains(f));
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return titles_.value(section, fields_.value(section));
}

bool PagedTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_ && fetch_; }

void PagedTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const bool ok = ui::guarded([&] {
        DataTable page = fetch_(table_, pageSize_);
        more_ = page.size() >= pageSize_;
        if (page.size() == 0) return;
        beginInsertRows({}, table_.size(), table_.size() + page.size() - 1);
        table_.rows += page.rows;
        endInsertRows();
    });
    if (!ok) more_ = false;  // shown once; the next query starts afresh
}

}  // namespace sd::till
