#include "tenders.h"

#include "settings.h"

#include <QRegularExpression>
#include <QSet>

namespace sd::tenders {

namespace {
struct SlotSettings {
    settings::SzSetting name, offered;
};
constexpr SlotSettings Slots[MobileSlots] = {
    {{"移动支付1名称", "微信"}, {"移动支付1启用", "是"}},
    {{"移动支付2名称", "支付宝"}, {"移动支付2启用", "是"}},
    {{"移动支付3名称", "云闪付"}, {"移动支付3启用", "是"}},
    {{"移动支付4名称", ""}, {"移动支付4启用", "否"}},
};
}  // namespace

QStringList fixedTenders() { return {Cash, Voucher, Stored, Card, SignedBill}; }

QVector<MobileSlot> mobileSlots()
{
    QVector<MobileSlot> out;
    for (const SlotSettings& s : Slots)
        out.append({settings::read(s.name).trimmed(), settings::read(s.offered) == QStringLiteral("是")});
    return out;
}

QString checkMobileSlots(const QVector<MobileSlot>& slotList)
{
    QSet<QString> seen;
    for (const MobileSlot& s : slotList) {
        const QString n = s.name.trimmed();
        if (n.isEmpty()) {
            if (s.offered) return QStringLiteral("启用的移动支付方式必须有名称");
            continue;
        }
        if (fixedTenders().contains(n)) return QStringLiteral("移动支付名称“%1”与固定的付款方式重名").arg(n);
        if (seen.contains(n)) return QStringLiteral("移动支付名称“%1”重复").arg(n);
        if (n.size() > 20) return QStringLiteral("移动支付名称“%1”太长（最多20个字）").arg(n);
        seen.insert(n);
    }
    return {};
}

void saveMobileSlots(const QVector<MobileSlot>& slotList)
{
    for (int i = 0; i < MobileSlots && i < slotList.size(); ++i) {
        settings::write(Slots[i].name, slotList[i].name.trimmed());
        settings::write(Slots[i].offered, slotList[i].offered ? QStringLiteral("是") : QStringLiteral("否"));
    }
}

QStringList offeredMobile()
{
    QStringList out;
    for (const MobileSlot& s : mobileSlots())
        if (s.offered && !s.name.isEmpty() && !out.contains(s.name) && !fixedTenders().contains(s.name)) out << s.name;
    return out;
}

bool isPaymentCode(const QString& text)
{
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{18,19}")));
    return code.match(text).hasMatch();
}

QString walletOfCode(const QString& code)
{
    if (!isPaymentCode(code)) return {};
    const int two = code.left(2).toInt();
    if (two >= 10 && two <= 15 && code.size() == 18) return QStringLiteral("微信");
    if (two >= 25 && two <= 30) return QStringLiteral("支付宝");
    if (two == 62 && code.size() == 19) return QStringLiteral("云闪付");
    return {};
}

QString tenderOfCode(const QString& code, const QStringList& offered)
{
    const QString wallet = walletOfCode(code);
    return offered.contains(wallet) ? wallet : QString();
}

QStringList topUpTenders() { return QStringList{Cash, Card} + offeredMobile(); }

}  // namespace sd::tenders
