#pragma once
// Members at the till, the payment checks and posting a retail sale.
#include "ticket.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <db.h>
#include <money.h>
#include <optional>

namespace sd::till {

// ---- members ------------------------------------------------------------

// Members whose card number contains `card` ("like" with "%" on both sides).
DataTable membersWithCardLike(Db& main, const QString& card);
// The member a typed card names: the one whose card equals it, even when
// other cards contain it; otherwise the members whose cards contain it.
DataTable membersForCard(Db& main, const QString& card);
// The refusal for a card matching `count` members; empty when exactly one does.
QString cardCountMessage(int count);
// The search of the member dialog: card, phone or name containing `text`.
DataTable searchMembers(Db& main, const QString& text);
// The member type's discount as a percentage (95 for 9.5 折); none when the
// type is unknown or has no rate (or 0, which would sell for nothing), so
// that the lines stay as they are.
std::optional<Money> typeDiscount(Db& main, const QString& memberType);
// 帐户余额 of the member holding exactly this card; 0 when there is none.
Money memberBalance(Db& main, const QString& card);

// ---- payment ----------------------------------------------------------------

// The tabs of the payment dialog; Mobile pays the whole sale by one mobile tender.
enum class WayOfPayment { Cash = 0, SignedBill = 1, Split = 2, Mobile = 3 };

// A mobile tender's share of a payment: its name, amount and the payment
// code scanned for it (the wallet's reference), if any.
struct MobileAmount {
    QString tender;
    Money amount;
    QString reference;
};

// One row of 销售支付.
struct TenderRow {
    QString tender;
    Money amount;
    QString reference;
};

// The payment as the cashier confirmed it, read once from the payment
// dialog's boxes. The posting, the receipt and the display use it as it is.
struct Payment {
    WayOfPayment way = WayOfPayment::Cash;
    Money due;         // the amount due (the till total)
    Money received;    // cash tab: the cash handed over
    QString signer;    // signed bill: who signs
    Money cash, voucher, stored, creditCard;  // split amounts
    // Mobile tab: the one tender with the amount due; split: every offered
    // mobile tender's box.
    QVector<MobileAmount> mobile;

    // Cash kept by the shop: all of the amount due on the cash tab; the split
    // cash less the change; nothing on a signed bill.
    Money cashKept() const;
    // The change handed back: received − due on the cash tab (negative when
    // too little was given), the split total − due on a split, 0 otherwise.
    Money change() const;
    // Everything offered on a split.
    Money splitTotal() const;
    Money mobileTotal() const;
    // The amount of one tender by name (0 when it was not used).
    Money amountOf(const QString& tender) const;
    // The rows of 销售支付: every tender with an amount other than 0, cash as
    // kept (less the change), fixed tenders first.
    QVector<TenderRow> tenderRows() const;
};

// Why a split payment cannot be accepted, or empty: it does not cover the
// amount due, or the stored value exceeds the member's balance.
QString splitRefusal(Db& main, const QString& card, const Payment& p);

// ---- posting ----------------------------------------------------------------

struct Sale {
    QString guide;       // ComboBox1
    QString warehouse;   // ComboBox2
    QString memberCard;  // Edit3, empty without a member
    QString operatorName;
    QString receiptTitle;
    Money pointsDivisor = Money(1);
    bool fractionalPoints = false;
    QString workstation;  // settings::workstationName()
    Payment payment;     // its amount due is the till total (Label27)
    // Network mode: the id that posts the sale exactly once (销售标识, unique
    // on the server) and, for a sale made offline, its provisional number
    // (临时单号). Both empty in the standalone mode.
    QString saleId;
    QString provisionalNumber;
    // A return or exchange: the LS number of the original sale, and whether
    // the refund goes out in cash rather than by the original tenders.
    QString originalSale;
    bool cashRefund = false;
    Money total() const { return payment.due; }
};

// Points a member sale earns: total ÷ PointsDivisor; 0 without a member.
Money pointsEarned(const Sale& s);
// Points credited to the member: the earned points, cut to a whole number
// unless fractional points are kept.
Money pointsCredited(const Sale& s);

// Writes the sale in one transaction on the main database: header, for every
// line its size, warehouse and article stock and its detail row, and the
// member's stored value and points. Returns the number body N. On any error
// nothing is kept and the error is thrown.
QString postSale(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time);

// The units the lines would take below zero in the warehouse (the below-zero
// setting "提示" asks before the sale), as messages naming unit and stock.
QStringList belowZero(Db& main, const QVector<TicketLine>& lines, const QString& warehouse);
// What a return or exchange posted: its number body, the refund by tender
// (negative amounts; none when the customer paid a difference), and the
// member's points taken back and those the member no longer had.
struct ReturnResult {
    QString body;
    QVector<TenderRow> refund;
    Money storedBack, pointsBack, pointsShort;
};

// Posts a return or exchange against s.originalSale in one transaction: the
// lines (returned ones negative, naming their original line by returnOf) as
// postSale does, every original line's 可退数量 down by a guarded update (a
// line another till returned meanwhile refuses the whole return), and, when
// the ticket pays money back, the refund by the original sale's tenders in
// proportion (or in cash), stored value back to the member and the points
// the returned part earned taken back, never below zero. When the customer
// pays a difference, s.payment takes it as in a sale.
ReturnResult postReturn(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time);

// ---- provisional numbers --------------------------------------------------

// The bar code printed for a provisional number. Code 128 holds printable
// ASCII only, and a workstation is often named in Chinese: a number of
// letters, digits and "-" is its own code; any other is "T" followed by
// the number with every other character written as "." and its four hex
// digits ("收银A-1" -> "T.6536.94F6A-1"), so that the code gives the
// number back exactly.
QString provisionalCode(const QString& provisional);
// The provisional numbers a typed or scanned text may stand for: the text
// itself, without the "LS" that receipts printed before it (the text the
// till once printed for an offline sale), and the number a printed code
// gives back. Empty for an empty text.
QStringList provisionalCandidates(const QString& typed);
// ---- receipt ----------------------------------------------------------------

// The receipt's variables for a sale just posted, or stored offline under
// s.provisionalNumber (then `body` is that number).
QMap<QString, QString> receiptVariables(Db& main, const Sale& s, const QString& body, Money quantity,
                                        const QString& memberName, const QDateTime& printedAt);

}  // namespace sd::till
