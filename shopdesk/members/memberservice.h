#pragma once
// The statements of the member windows, without widgets: searches, the
// balance and points postings and the spreadsheet import.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVector>
#include <db.h>
#include <xlsxreader.h>
#include <functional>
#include <optional>

namespace sd::members {

// The conditions of the member list's search; an empty optional is an
// unticked box.
struct MemberFilter {
    std::optional<QString> region, phone, qq, name;
    std::optional<QDate> birthday;  // members born on this month and day
};

// Ids of the members a search finds, in the order the database returns them.
QVector<qint64> searchIds(Db& db, const MemberFilter& f);
// Ids of the members of a region (all members without one), ordered by id.
QVector<qint64> regionIds(Db& db, const std::optional<QString>& region);

// No member keeps an empty balance.
void fillEmptyBalances(Db& db);
// Every member's points to a whole number, with the database's ROUND.
void roundPoints(Db& db);

struct TopUp {
    qint64 id = 0;
    QString name, type, region, phone;
    Money before, amount;  // the balance shown and the amount typed
    QDateTime at;
};
// Adds the amount to the member's balance and writes the record, in one
// transaction.
void topUp(Db& db, const TopUp& t);

struct Redemption {
    qint64 id = 0;
    QString name, gift, remark;
    QDate date;
    Money points;             // what the gift costs
    bool fractional = false;  // fractions of points are kept (as at the till)
};
// Writes the redemption record and takes the points off the member, in one
// transaction.
void redeem(Db& db, const Redemption& r);
// The points a gift takes off the member.
Money pointsTaken(Money giftPoints, bool fractional);

struct RecordFilter {
    std::optional<QDate> from, to;  // both or neither
    std::optional<QString> memberId;
};
DataTable topUpRecords(Db& db, const RecordFilter& f);

// ---- spreadsheet import -------------------------------------------------

// The columns A to S of an import sheet, in order.
const QStringList& importColumns();

struct ImportOutcome {
    int inserted = 0;
    int failedRow = 0;  // sheet row (1-based) the database or a check refused; 0 when none
    QString error;
    bool cancelled = false;
};
// Inserts one member per sheet row from the second row on, each on its own,
// and stops at the first row whose column H is blank. `progress` gets the
// rows done and the rows to do and returns false to stop.
ImportOutcome importRows(Db& db, const xlsx::Sheet& sheet,
                         const std::function<bool(int done, int total)>& progress = {});
// Rows to insert: from the second row up to the first blank column H.
int importRowCount(const xlsx::Sheet& sheet);

}  // namespace sd::members

namespace sd::members {

// An amount or points typed by the user, parsed at the dialog's edge: a plain
// decimal number that the balance columns can hold. Throws MoneyError with a
// message naming the box otherwise.
Money parseAmount(const QString& text, const QString& what);

}  // namespace sd::members
