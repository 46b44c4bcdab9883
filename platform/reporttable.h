#pragma once
// A list printed as a table (the query windows' 打印): a title, the column
// headings, one line per row and a line of sums, on A4 pages, laid out by the
// receipt template engine so that the preview, printers and PDF serve it.
#include "report.h"

namespace sd::report {

struct TableColumn {
    QString field;       // the column of the rows
    QString title;       // heading; the field when empty
    double weight = 1;   // share of the page's width
    bool number = false; // right-aligned
};

struct TableReport {
    QString title;
    QString subtitle;                // the period and the filters, say
    QVector<TableColumn> columns;
    QMap<QString, QString> sums;     // field -> text of the sums line
    bool landscape = false;
};

// The template of such a table (its detail band reads the fields).
Template tableTemplate(const TableReport& r);
// The table laid out on pages.
Prepared prepareTable(const TableReport& r, const DataTable& rows);

}  // namespace sd::report
