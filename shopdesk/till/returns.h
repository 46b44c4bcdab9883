#pragma once
// Returns and exchanges at the till against a receipt: finding the sale, the
// lines still returnable, and the split of a refund over the sale's tenders.
// The posting itself is postReturn (sale.h).
#include "sale.h"

#include <QDate>
#include <QDateTime>
#include <QVector>

namespace sd::till {

// A line of the original sale as a return sees it.
struct ReturnableLine {
    qint64 id = 0;  // 销售明细表.编号
    qint64 articleId = 0;
    QString name, category, size, colour, warehouse;
    Money quantity;    // 数量 sold
    Money returnable;  // 可退数量 left
    Money price, rate, amount;
};

struct ReturnableSale {
    QString number;  // LS + body, as 销售总表.销售单号 holds it
    QString body;    // the number the receipt prints
    QDateTime time;
    QString memberCard;
    Money total;
    QVector<ReturnableLine> lines;  // the sale's lines, with what is left of each
};

// Finds the retail sale a typed or scanned number names: the receipt's number
// (the body) or the LS number, or for a sale sold offline its provisional
// number as its receipt printed it (provisionalCandidates). Returns the
// refusal (unknown number, a wholesale number or a return's, a sale older
// than `days` days before `today` when `days` > 0; a number still unsent in
// `outbox` says so), or empty with `out` filled.
QString findSaleForReturn(Db& main, const QString& typed, int days, const QDate& today, ReturnableSale& out,
                          Db* outbox = nullptr);
// The 销售总表 rows a typed or scanned number names (see findSaleForReturn):
// by 销售单号 as typed, with "LS" before it, then by 临时单号.
DataTable saleByEitherNumber(Db& main, const QString& typed);
// sz.ini [退货天数], 0 (no limit) when unset or not a number ≥ 0.
int returnDays();

// Why `n` pieces of the line cannot be returned (not above 0, more than its
// 可退数量), or empty.
QString quantityRefusal(const ReturnableLine& l, Money n);
// The ticket line taking `n` pieces back: negative quantity and amount, the
// original price, and the original line and warehouse named.
TicketLine returnedLine(const ReturnableLine& l, Money n);

// A refund of `refund` (> 0) split over the original sale's tender rows in
// proportion to their amounts, rounded to the cent, the last tender taking
// what rounding leaves; negative amounts. All in cash when `inCash`.
QVector<TenderRow> refundRows(const QVector<TenderRow>& original, Money refund, bool inCash);

}  // namespace sd::till
