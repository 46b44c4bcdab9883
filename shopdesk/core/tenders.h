#pragma once
// Tenders: the ways money comes in at the till and at the top-up. The fixed
// ones keep their names; the mobile ones (WeChat Pay, Alipay, UnionPay
// QuickPass and one of the shop's own) are named and offered in sz.ini.
//
//   [移动支付1名称] [移动支付1启用] … [移动支付4名称] [移动支付4启用]
//   defaults 微信/是, 支付宝/是, 云闪付/是, empty/否 (the shop's own)
#include <QString>
#include <QStringList>
#include <QVector>

namespace sd::tenders {

// Names of the fixed tenders as 销售支付.方式 and 充值记录.付款方式 hold them.
inline const QString Cash = QStringLiteral("现金");
inline const QString Voucher = QStringLiteral("代金卷");
inline const QString Stored = QStringLiteral("储值支付");
inline const QString Card = QStringLiteral("信用卡");
inline const QString SignedBill = QStringLiteral("签单");

// The fixed tenders, in the order reports list them.
QStringList fixedTenders();

struct MobileSlot {
    QString name;
    bool offered = false;
};
constexpr int MobileSlots = 4;
// The four slotList as sz.ini holds them (the defaults where it holds nothing).
QVector<MobileSlot> mobileSlots();
// Why these slotList cannot be saved (an empty name offered, a name used twice
// or taken by a fixed tender), or empty.
QString checkMobileSlots(const QVector<MobileSlot>& slotList);
void saveMobileSlots(const QVector<MobileSlot>& slotList);  // throws IniError
// The names of the offered mobile tenders, in slot order.
QStringList offeredMobile();

// True for a payment code as a scanner types it: 18 or 19 digits.
bool isPaymentCode(const QString& text);
// The wallet whose payment codes look like this one (prefix and length):
// WeChat 10-15 and 18 digits, Alipay 25-30, UnionPay 62 and 19 digits; else empty.
QString walletOfCode(const QString& code);
// The offered tender a payment code belongs to, by the wallets' code
// prefixes (WeChat 10-15, Alipay 25-30, UnionPay 62), when the slot still
// carries the wallet's default name; else empty.
QString tenderOfCode(const QString& code, const QStringList& offered);

// Tenders a top-up can come in by: cash, card and the offered mobile ones.
QStringList topUpTenders();

}  // namespace sd::tenders
