#pragma once
// Saving a stock document: number, header, detail rows, stock postings and
// the party's balance, in one transaction on the main database. The lines
// come from the workstation's scratch tables.
#include "scratchlines.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <db.h>
#include <money.h>

namespace sd::stock {

enum class Document { PurchaseReceipt, PurchaseReturn, Wholesale, CustomerReturn };

Direction directionOf(Document d);

// The header as the form's boxes give it, already read into typed values.
struct DocumentHeader {
    Document kind = Document::PurchaseReceipt;
    QDate date;          // dp1
    QString warehouse;   // ComboBox1
    QString party;       // ComboBox2: supplier or trade customer
    Money payable;       // Edit2, 应付货款
    Money paid;          // Edit3, 实付货款
    QString employee;    // ComboBox3
    QString remark;      // Edit4
    QString operatorName;
};

// The unit cost of the article bound as :商品编码 at this moment, as an
// expression a sale line's insert writes into its 成本价: the moving
// average, or 预设进价 for an article that has none yet.
QString costAtSale();

// Saves the document with the given lines; returns the document number
// ("" for a customer return, which stores no document). On any error nothing
// of it remains in the main database and the error is thrown.
QString saveDocument(Db& main, const DocumentHeader& h, const QVector<Line>& lines, const QDateTime& now);

}  // namespace sd::stock
