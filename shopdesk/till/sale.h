#pragma once
// Members at the till, the payment checks and posting a retail sale.
#include "ticket.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <db.h>
#include <money.h>

namespace sd::till {

// ---- members ------------------------------------------------------------

// Members whose card number contains `card` ("like" with "%" on both sides).
DataTable membersWithCardLike(Db& main, const QString& card);
// The refusal for a card matching `count` members; empty when exactly one does.
QString cardCountMessage(int count);
// The search of the member dialog: card, phone or name containing `text`.
DataTable searchMembers(Db& main, const QString& text);
// The member type's discount as a percentage in money text ("95" for 9.5 折).
QString typeDiscount(Db& main, const QString& memberType);
// 帐户余额 of the member holding exactly this card; 0 when there is none.
Money memberBalance(Db& main, const QString& card);

// ---- payment ----------------------------------------------------------------

enum class Tender { Cash = 0, SignedBill = 1, Split = 2 };

// The payment as the payment dialog hands it over: its box texts.
struct Payment {
    Tender tab = Tender::Cash;
    QString received = QStringLiteral("0");  // Edit13, cash received (cash tab)
    QString change = QStringLiteral("0");    // Edit14, change (cash tab)
    QString signer;                          // Edit15 (signed bill)
    QString cash = QStringLiteral("0");      // Edit16 (split)
    QString voucher = QStringLiteral("0");   // Edit17 (split)
    QString stored = QStringLiteral("0");    // Edit18, stored value (split)
    QString creditCard = QStringLiteral("0");  // Editxyk (split)
    Money splitChange;                       // split total − amount due
};

// cash + voucher + stored value + credit card − amount due. Throws MoneyError
// for a box that holds no number.
Money splitChange(Money due, const Payment& p);
// Why a split payment cannot be accepted, or empty: it does not cover the
// amount due, or the stored value exceeds the member's balance.
QString splitRefusal(Db& main, Money due, const QString& card, const Payment& p);

// ---- posting ----------------------------------------------------------------

struct Sale {
    QString totalText;   // the till total (Label27)
    QString guide;       // ComboBox1
    QString warehouse;   // ComboBox2
    QString memberCard;  // Edit3, empty without a member
    QString operatorName;
    QString receiptTitle;
    Money pointsDivisor = Money(1);
    bool fractionalPoints = false;
    Payment payment;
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

// The receipt's variables for a sale just posted.
QMap<QString, QString> receiptVariables(Db& main, const Sale& s, const QString& body, Money quantity,
                                        const QString& memberName, const QDateTime& printedAt);

}  // namespace sd::till
