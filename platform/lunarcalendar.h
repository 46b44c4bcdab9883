#pragma once
// The Chinese lunar date of a day, from ICU's Chinese calendar.
#include <QDate>
#include <QString>

namespace sd::lunar {

struct LunarDate {
    int cycleYear = 0;  // 1 … 60 within the sexagenary cycle (1 = 甲子)
    int month = 0;      // 1 … 12
    bool leapMonth = false;
    int day = 0;        // 1 … 30
    QString stemBranch; // 甲辰
    QString animal;     // 龙
    QString monthName;  // 腊月, 闰四月
    QString dayName;    // 廿六
    // "甲辰年(龙) 腊月廿六"
    QString text() const;
};

// The lunar date of a Gregorian day as reckoned in China (UTC+8).
// Returns a date with day 0 when ICU cannot compute it.
LunarDate fromGregorian(const QDate& d);

}  // namespace sd::lunar
