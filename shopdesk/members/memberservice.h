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
    Money amount;  // as typed
    QDateTime at;
    // How the money came in (a tender, default 现金), and where: cash top-ups
    // count in that workstation's drawer at the shift close; who took it.
    QString tender = QStringLiteral("现金");
    QString workstation, operatorName;
};
// Adds the amount to the member's balance and writes the record, in one
// transaction; the record's balances before and after are the stored ones
// of that transaction, whatever the window showed. Returns the new balance.
Money topUp(Db& db, const TopUp& t);

struct Redemption {
    qint64 id = 0;
    QString name, gift, remark;
    QDate date;
    Money points;             // what the gift costs
    bool fractional = false;  // fractions of points are kept (as at the till)
};
// Takes the points off the member, only when the stored points cover them,
// and writes the redemption record, in one transaction. Returns the refusal
// (notEnoughPointsText()) when they do not cover them; nothing is written then.
std::optional<QString> redeem(Db& db, const Redemption& r);
QString notEnoughPointsText();
// The points a gift takes off the member.
Money pointsTaken(Money giftPoints, bool fractional);

struct RecordFilter {
    std::optional<QDate> from, to;  // both or neither
    std::optional<QString> memberId;
    std::optional<QString> gift;    // redemptions only
};
DataTable topUpRecords(Db& db, const RecordFilter& f);
// The points redemptions (积分兑换记录), newest first.
DataTable redemptionRecords(Db& db, const RecordFilter& f);
// The names of the gifts on offer, in name order.
QStringList giftNames(Db& db);

// ---- spreadsheet import -------------------------------------------------

// The columns A to S of an import sheet, in order. A sheet whose first row
// names these columns (as the member list's export writes them, in the
// table's order) is read by those headings instead.
const QStringList& importColumns();

struct ImportOutcome {
    int inserted = 0;
    int failedRow = 0;  // sheet row (1-based) the database or a check refused; 0 when none
    QString error;
    bool cancelled = false;
    QStringList refused;  // "第N行：…" for rows left out: a card already taken or twice in the sheet
};
// Inserts one member per sheet row from the second row on, each on its own,
// and stops at the first row whose 联系地址 is blank. A row whose card
// (手工编码) a member already has, or an earlier row of the sheet, is left
// out and reported; the rows after it go on. `progress` gets the rows done
// and the rows to do and returns false to stop.
ImportOutcome importRows(Db& db, const xlsx::Sheet& sheet,
                         const std::function<bool(int done, int total)>& progress = {});
// The member credit grades, the only values 信用等级 takes.
const QStringList& creditGrades();
// Rows to insert: from the second row up to the first blank 联系地址.
int importRowCount(const xlsx::Sheet& sheet);

}  // namespace sd::members

namespace sd::members {

// An amount or points typed by the user, parsed at the dialog's edge: a plain
// decimal number that the balance columns can hold. Throws MoneyError with a
// message naming the box otherwise.
Money parseAmount(const QString& text, const QString& what);

}  // namespace sd::members
