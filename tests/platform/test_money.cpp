// Fixed-point money: parsing, rounding half to even, text form.
#include <QtTest>
#include <money.h>

using sd::Money;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "100" << "100";
        QTest::newRow("trailing zeros") << "12.5000" << "12.5";
        QTest::newRow("negative") << "-38" << "-38";
        QTest::newRow("blanks and plus") << "  +7.25 " << "7.25";
        QTest::newRow("fifth decimal half to even, down") << "0.00005" << "0";
        QTest::newRow("fifth decimal half to even, up") << "0.00015" << "0.0002";
        QTest::newRow("above half") << "1.234451" << "1.2345";
        QTest::newRow("leading point") << ".5" << "0.5";
        QTest::newRow("negative fraction") << "-0.5" << "-0.5";
    }
    void text()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QCOMPARE(Money::parse(input).toString(), shown);
    }

    void refusesNonNumbers_data()
    {
        QTest::addColumn<QString>("input");
        for (const char* s : {"", " ", "abc", "1.2.3", "12a", "-", "1,5", "1e5"}) QTest::newRow(s) << QString(s);
    }
    void refusesNonNumbers()
    {
        QFETCH(QString, input);
        QVERIFY(!Money::tryParse(input));
        QVERIFY_THROWS_EXCEPTION(sd::MoneyError, Money::parse(input));
    }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        QTest::newRow("discount 80 %") << "400" << "*" << "0.8" << "320";
        QTest::newRow("rate from amounts") << "350" << "/" << "400" << "0.875";
        QTest::newRow("product rounds half even down") << "0.0001" << "*" << "0.5" << "0";
        QTest::newRow("product rounds half even up") << "0.0003" << "*" << "0.5" << "0.0002";
        QTest::newRow("third") << "100" << "/" << "3" << "33.3333";
        QTest::newRow("negative quotient") << "-2" << "/" << "3" << "-0.6667";
        QTest::newRow("sum exact") << "0.1" << "+" << "0.2" << "0.3";
    }
    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Money x = Money::parse(a), y = Money::parse(b);
        const Money r = op == "*" ? x * y : op == "/" ? x / y : x + y;
        QCOMPARE(r.toString(), result);
    }

    void divisionByZero() { QVERIFY_THROWS_EXCEPTION(sd::MoneyError, Money(1) / Money(0)); }

    void fromEngines()
    {
        QCOMPARE(Money::fromVariant(QVariant(0.1 + 0.2)).toString(), QString("0.3"));
        QCOMPARE(Money::fromVariant(QVariant(QString("12.5000"))).toString(), QString("12.5"));
        QCOMPARE(Money::fromVariant(QVariant(QString("1e-05"))).toString(), QString("0"));
        QCOMPARE(Money::fromVariant(QVariant()).toString(), QString("0"));
        QCOMPARE(Money::fromVariant(QVariant(qlonglong(42))).toString(), QString("42"));
    }

    void rounding()
    {
        QCOMPARE(Money::parse("99.5").rounded(0).toString(), QString("100"));
        QCOMPARE(Money::parse("98.5").rounded(0).toString(), QString("98"));
        QCOMPARE(Money::parse("-2.5").rounded(0).toString(), QString("-2"));
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "test_money.moc"
