#pragma once
// The shift of one operator at one workstation: cash in and out, the X report
// (figures of the sales not yet closed) and the Z report (the close, which
// marks exactly the rows it summed and keeps a 交班记录 row).
//
// A shift owns the rows that carry no 交班编号 yet: sales of 销售总表 with
// 交班完毕 "否" of its operator at its workstation (sales from before
// workstations were recorded, at any workstation), cash entries of 钱箱记录
// and top-ups of 充值记录 of the operator at the workstation. The close
// stamps them with its number in one transaction, then sums the stamped rows:
// a row committed meanwhile is either stamped and summed or left for the
// next shift. Tender sums add 销售支付 rows, so a refund posted as negative
// rows against a sale header of the shift lowers its tender by itself.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>
#include <db.h>
#include <money.h>
#include <optional>

namespace sd::till::shift {

struct Who {
    QString workstation;
    QString operatorName;
};

// Kinds of 钱箱记录.类型.
inline const QString Float = QStringLiteral("备用金");
inline const QString PaidIn = QStringLiteral("存入");
inline const QString PaidOut = QStringLiteral("取出");

struct TenderSum {
    QString tender;
    qint64 count = 0;
    Money amount;
};

// A sale sold offline (it carries its 临时单号) that reached the server only
// after a close of its operator at its workstation had counted the drawer
// its cash went into: a close that ended when or after the sale was made
// (both times from that workstation's clock). The next close stamps and sums
// it like any sale, lists it as late with its provisional number, and leaves
// its cash out of the cash the drawer should hold.
struct LateSale {
    QString provisional;  // 临时单号
    QString number;       // 销售单号
    QDateTime time;       // when it was sold
    Money amount, cash;   // 折后金额; its 现金 row of 销售支付
};

struct Figures {
    QString number;  // 交班编号; empty for an X report
    Who who;
    QDateTime start, end;
    qint64 retailCount = 0, returnCount = 0, wholesaleCount = 0, topUpCount = 0;
    Money retailAmount, returnAmount, wholesaleAmount, wholesaleCash, topUpAmount;
    QVector<TenderSum> retail;  // by tender, returns included (negative rows)
    QVector<TenderSum> topUps;  // by tender
    QVector<TenderSum> refunds; // by tender, the refunds of returns alone (negative)
    Money floatAmount, paidIn, paidOut;
    std::optional<Money> counted;
    QVector<LateSale> late;  // included in the retail figures above
    // This workstation's outbox when the report was made (the window fills
    // it): sales sold here offline that no close has seen yet.
    int outboxWaiting = 0, outboxRefused = 0;

    Money tender(const QVector<TenderSum>& sums, const QString& name) const;
    Money lateCash() const;
    // Cash the drawer should hold: the float, retail cash, wholesale cash
    // received, cash top-ups and paid-in, less paid-out and the cash of late
    // sales (it went into an earlier shift's drawer).
    Money expectedCash() const;
    // Counted less expected: above 0 长款, below 0 短款.
    Money difference() const { return counted ? *counted - expectedCash() : Money(); }
};

// The bank notes and coins the counted cash may be typed in.
QVector<Money> denominations();  // 100, 50, 20, 10, 5, 1, 0.5, 0.1
// The counted cash typed as a total; throws MoneyError with a plain message
// for no number, a negative one or one beyond what a drawer holds.
Money parseCounted(const QString& text);
// The counted cash from counts per denomination (empty counts as 0); each
// count must be a whole number of pieces.
Money countedFromPieces(const QVector<QString>& counts);

// X: the figures of the rows not yet closed; writes nothing.
Figures xReport(Db& main, const Who& who, const QDateTime& at);
// Z: closes the shift in one transaction and returns what it closed (a
// shift without rows closes with zeros).
Figures zReport(Db& main, const Who& who, Money counted, const QDateTime& at);
// A closed shift as its 交班记录 and 交班明细 rows hold it; throws when unknown.
Figures closedShift(Db& main, const QString& number);

// Cash in and out. Amounts are above 0; throws MoneyError for others.
qint64 addCashEntry(Db& main, const Who& who, const QString& kind, Money amount, const QString& reason,
                    const QDateTime& at);
// Corrects an entry with its opposite (a correction, once; never of a
// correction). Throws DbError with a plain message when refused.
qint64 correctCashEntry(Db& main, const Who& who, qint64 id, const QDateTime& at);
// The shift's open cash entries, newest last.
DataTable openCashEntries(Db& main, const Who& who);

// The report template's variables and detail lines (项目, 方式, 笔数, 金额;
// a late sale is a line 迟到 with its provisional number as 方式).
QMap<QString, QString> reportVariables(const Figures& f, const QDateTime& printedAt);
DataTable reportLines(const Figures& f);
// What the report says of this workstation's unsent offline sales.
QString outboxNote(int waiting, int refused);
// The template file beside the program.
QString reportTemplateFile();

struct HistoryFilter {
    std::optional<QDate> from, to;
    QString workstation;   // empty: all
    QString operatorName;  // empty: all
};
// Closed shifts, newest first.
DataTable history(Db& main, const HistoryFilter& f);

}  // namespace sd::till::shift
