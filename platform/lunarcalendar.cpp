#include "lunarcalendar.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace sd::lunar {

namespace {

const char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t Animals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const char16_t Digits[] = u"一二三四五六七八九十";

QString ch(const char16_t* table, int i) { return QString(QChar(table[i])); }

QString monthNameOf(int month, bool leap)
{
    QString name;
    if (month == 1) name = QStringLiteral("正");
    else if (month == 11) name = QStringLiteral("冬");
    else if (month == 12) name = QStringLiteral("腊");
    else name = ch(Digits, month - 1);
    return (leap ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString dayNameOf(int day)
{
    if (day <= 10) return QStringLiteral("初") + ch(Digits, day - 1);
    if (day < 20) return QStringLiteral("十") + ch(Digits, day - 11);
    if (day == 20) return QStringLiteral("二十");
    if (day < 30) return QStringLiteral("廿") + ch(Digits, day - 21);
    return QStringLiteral("三十");
}

}  // namespace

QString LunarDate::text() const
{
    if (day == 0) return {};
    return stemBranch + QStringLiteral("年(") + animal + QStringLiteral(") ") + monthName + dayName;
}

LunarDate fromGregorian(const QDate& d)
{
    LunarDate out;
    if (!d.isValid()) return out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("Asia/Shanghai"));
    // Noon of the day in China, so that no zone offset moves it to a neighbour.
    icu::GregorianCalendar gregorian(*zone, status);
    gregorian.clear();
    gregorian.set(d.year(), d.month() - 1, d.day(), 12, 0, 0);
    const UDate moment = gregorian.getTime(status);
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(zone->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !chinese) return out;
    chinese->setTime(moment, status);
    const int32_t extendedYear = chinese->get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = chinese->get(UCAL_MONTH, status);
    const int32_t day = chinese->get(UCAL_DATE, status);
    const int32_t leap = chinese->get(UCAL_IS_LEAP_MONTH, status);
    if (U_FAILURE(status)) return out;
    // The extended year counts from the first year of a cycle (甲子).
    const int index = int(((extendedYear - 1) % 60 + 60) % 60);
    out.cycleYear = index + 1;
    out.month = month + 1;
    out.leapMonth = leap != 0;
    out.day = day;
    out.stemBranch = ch(Stems, index % 10) + ch(Branches, index % 12);
    out.animal = ch(Animals, index % 12);
    out.monthName = monthNameOf(out.month, out.leapMonth);
    out.dayName = dayNameOf(day);
    return out;
}

}  // namespace sd::lunar
