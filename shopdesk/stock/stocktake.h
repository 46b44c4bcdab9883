#pragma once
// Stocktakes (盘点, numbers PD…) and transfers between warehouses (调拨,
// numbers DB…), and the stock ledger (库存流水) they and every other posting
// write.
//
// A stocktake is one warehouse, optionally limited to categories, brands or
// articles. Starting it numbers it and keeps the book quantity of every unit
// of its scope at that moment (盘点账面). Counting sessions on any workstation
// add their pieces to 盘点明细 in the main database, so they add up. Posting
// applies, per unit, the count minus the book quantity at the start to the
// stock of today: sales made while the count ran stay counted. A unit nobody
// counted is set to zero (adjustment minus its book quantity) or left as it
// is, as chosen at the start.
//
// A transfer is sent (stock leaves the source warehouse and is in transit)
// and received once (each line with the count that arrived enters the
// destination); what did not arrive stays on the document as the difference.
#include "stockposting.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <db.h>
#include <money.h>

namespace sd::stock {

// ---- stocktake ----

struct StocktakeScope {
    QString warehouse;
    QStringList categories, brands, articleNumbers;  // empty: no limit of that kind
    bool zeroUncounted = false;  // uncounted units: true sets them to 0, false leaves them
    bool blind = false;          // counting without seeing the book quantities
    QString remark;
};

struct Stocktake {
    QString number;
    StocktakeScope scope;
    QString state;  // "盘点中" or "已过账"
    QString started, posted, operatorName;
    bool isPosted() const;
};

// One counted unit of a session (or of the stocktake, added up).
struct CountLine {
    qint64 articleId = 0;
    QString size, colour;
    Money quantity;
};

// Numbers the stocktake and keeps the book quantities of its scope; returns the number.
QString startStocktake(Db& main, const StocktakeScope& scope, const QString& operatorName, const QDateTime& now);
// The stocktake, or a DbError naming the number when there is none.
Stocktake readStocktake(Db& main, const QString& number);
// The stocktakes still being counted, newest first.
QStringList openStocktakes(Db& main);
// Adds one session's counts; a count of 0 is stored like any other (the unit
// was counted and found missing), so it posts as 0 whatever happens to
// uncounted units, and a later session's count adds to it. Refused (nothing written) for a posted
// stocktake, a count that is not a whole number of pieces or below zero, and
// an article outside the scope.
void addCounts(Db& main, const QString& number, const QVector<CountLine>& counts, const QString& workstation,
               const QString& operatorName, const QDateTime& now);

struct VarianceLine {
    qint64 articleId = 0;
    QString articleNumber, name, size, colour;
    Money book;           // at the count's start
    bool counted = false;
    Money count;          // summed over the sessions (0 when not counted)
    Money difference;     // the adjustment posting applies
    Money retailPrice;
    Money differenceValue;  // difference x retail price
};
// Per article x size x colour in 货号, size, colour order.
QVector<VarianceLine> variance(Db& main, const QString& number);
// Applies the adjustments and marks the stocktake posted; a stocktake posted
// before is refused with a message and nothing changes.
void postStocktake(Db& main, const QString& number, const QString& operatorName, const QDateTime& now);

// ---- transfers ----

struct TransferLine {
    qint64 articleId = 0;
    QString name, articleNumber, size, colour;
    Money sent, received;
};

// Sends the lines from one warehouse to another; returns the number.
// Refused: the same warehouse on both sides, an unknown warehouse, no line.
QString sendTransfer(Db& main, const QString& from, const QString& to, const QVector<TransferLine>& lines,
                     const QString& operatorName, const QString& remark, const QDateTime& now);
// The lines of a transfer with what was sent and received.
QVector<TransferLine> transferLines(Db& main, const QString& number);
// Receives a transfer with the counts that arrived (`received` in the order
// of transferLines). Refused: received before, a count not a whole number or
// below zero, and a workstation of another branch than the destination's
// unless `anyBranch` (the right 跨店收货).
void receiveTransfer(Db& main, const QString& number, const QVector<Money>& received, const QString& branch,
                     bool anyBranch, const QString& operatorName, const QDateTime& now);

// ---- ledger ----

struct LedgerRow {
    QString number, kind, time, operatorName, size, colour, warehouse;
    Money quantity, balance;  // balance: running, over the rows shown
};
// The movements of an article in time order, optionally of one size x colour
// (both given) and one warehouse, with the running balance.
QVector<LedgerRow> ledger(Db& main, qint64 articleId, const QString& size = {}, const QString& colour = {},
                          const QString& warehouse = {});

}  // namespace sd::stock
