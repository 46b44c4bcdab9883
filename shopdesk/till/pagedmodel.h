#pragma once
// A read-only table model that reads its rows a page at a time as the view
// scrolls, so that a long result shows its first screen without reading
// every row into memory.
#include <QAbstractTableModel>
#include <QSet>
#include <db.h>
#include <functional>

namespace sd::till {

class PagedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 200;
    // Reads the rows that follow the last row of `sofar` (all rows from the
    // start when it is empty), at most `limit` of them.
    using Fetch = std::function<DataTable(const DataTable& sofar, int limit)>;

    using QAbstractTableModel::QAbstractTableModel;
    // Shown fields with their titles; number fields show as plain decimals.
    void setColumns(const QStringList& fields, const QStringList& titles, const QStringList& numberFields);
    // Reads the first page of `pageSize` rows; throws (keeping the old rows)
    // on a database error.
    void load(Fetch fetch, int pageSize = PageSize);
    // Forgets every row.
    void clear();
    const DataTable& table() const { return table_; }
    const QStringList& fields() const { return fields_; }
    QVariant field(int row, const QString& name) const { return table_.value(row, name); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QStringList fields_, titles_;
    QSet<QString> numbers_;
    Fetch fetch_;
    DataTable table_;
    bool more_ = false;
    int pageSize_ = PageSize;
};

}  // namespace sd::till
