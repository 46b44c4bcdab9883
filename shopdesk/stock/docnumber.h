#pragma once
// Document numbers: prefix + number body (date "yyyymmdd" + daily sequence).
#include <QDate>
#include <functional>
#include <QString>
#include <db.h>

namespace sd::docnumber {

enum class Kind { Retail, Wholesale, PurchaseReceipt, PurchaseReturn, Stocktake, Transfer };

QString prefix(Kind k);  // "LS", "PF", "JH", "TH", "PD", "DB"

// Derives the next number body of a kind from the stored headers. The
// purchase kinds search by the form's document date; the others ignore it.
// Throws DbError with a clear message when the day's last sequence value is used up.
QString next(Db& main, Kind k, const QDate& documentDate = QDate());

// Runs `save(body)` inside the caller's transaction; when the header insert
// hits the unique key on the document number (another workstation took the
// same number), derives the number again and retries, a bounded number of times.
// `save` must write everything of the document for that body; it runs in a
// savepoint of the caller's transaction (or a transaction of its own).
// On PostgreSQL, inside a transaction, saves of the same kind from several
// workstations take turns from the derivation to their commit.
void saveWithNumber(Db& main, Kind k, const QDate& documentDate, const std::function<void(const QString& body)>& save);

}  // namespace sd::docnumber
