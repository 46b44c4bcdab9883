// The lunar date of the main window's calendar: year names, month names
// (leap months, 冬月, 腊月) and day names across new year and month ends.
#include <QtTest>
#include <lunarcalendar.h>

using namespace sd;

class TestLunarCalendar : public QObject {
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("new year 2024") << QDate(2024, 2, 10) << "甲辰年(龙) 正月初一";
        QTest::newRow("eve of 2024, a thirtieth") << QDate(2024, 2, 9) << "癸卯年(兔) 腊月三十";
        QTest::newRow("eve of 2025, a 29-day 腊月") << QDate(2025, 1, 28) << "甲辰年(龙) 腊月廿九";
        QTest::newRow("腊月廿六") << QDate(2025, 1, 25) << "甲辰年(龙) 腊月廿六";
        QTest::newRow("new year 2025") << QDate(2025, 1, 29) << "乙巳年(蛇) 正月初一";
        QTest::newRow("leap second month") << QDate(2023, 3, 22) << "癸卯年(兔) 闰二月初一";
        QTest::newRow("leap fourth month") << QDate(2020, 5, 23) << "庚子年(鼠) 闰四月初一";
        QTest::newRow("冬月") << QDate(2024, 12, 1) << "甲辰年(龙) 冬月初一";
        QTest::newRow("mid-autumn") << QDate(2024, 9, 17) << "甲辰年(龙) 八月十五";
        QTest::newRow("a twentieth") << QDate(2024, 3, 29) << "甲辰年(龙) 二月二十";
        QTest::newRow("year 2000") << QDate(2000, 2, 5) << "庚辰年(龙) 正月初一";
        QTest::newRow("start of a cycle") << QDate(1984, 2, 2) << "甲子年(鼠) 正月初一";
    }
    void dates()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(lunar::fromGregorian(day).text(), text);
    }

    void invalidDay() { QCOMPARE(lunar::fromGregorian(QDate()).text(), QString()); }
};

QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "test_lunarcalendar.moc"
