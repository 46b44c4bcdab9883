#pragma once
// Data grids: a table model over a DataTable, and a grid widget with a footer
// row of sums and sorting by a click on a column title.
#include "db.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace sd {

class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataTableModel(QObject* parent = nullptr);

    void setTable(DataTable table);
    const DataTable& table() const { return table_; }
    // Columns shown, by field name, with their titles; empty shows every field.
    void setVisibleColumns(const QStringList& fields, const QStringList& titles = {});
    QString fieldAt(int column) const;
    QVariant fieldValue(int row, const QString& field) const { return table_.value(row, field); }
    // Number columns are shown as plain decimals without trailing zeros.
    void setNumberFields(const QStringList& fields);
    Money sum(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString displayText(const QVariant& v, bool number);

private:
    void resolveColumns();
    DataTable table_;
    QStringList visibleFields_;
    QVector<int> visible_;  // indexes into table_.columns
    QStringList titles_;
    QSet<QString> numberFields_;
};

// QTableView with an optional footer of sums under chosen columns.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    QTableView* view() const { return view_; }
    DataTableModel* model() const { return model_; }
    void setTable(DataTable table);
    void setFooterSums(const QStringList& fields);  // footer shows these sums
    QString footerText(const QString& field) const;
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void currentRowChanged(int row);

private:
    void updateFooter();
    QTableView* view_;
    DataTableModel* model_;
    QWidget* footer_;
    QHBoxLayout* footerLayout_;
    QStringList footerFields_;
    QMap<QString, QLabel*> footerLabels_;
};

}  // namespace sd
