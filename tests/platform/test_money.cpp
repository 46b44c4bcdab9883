// Fixed-point money: parsing, rounding half to even, text form.
#include <QtTest>
#include <limits>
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


    // Beyond the range every way in and through refuses with the same words
    // instead of wrapping; right at the edge the value is exact.
    void parseAtTheEdges_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");  // empty: refused as too large
        QTest::newRow("largest") << "922337203685477.5807" << "922337203685477.5807";
        QTest::newRow("most negative typed") << "-922337203685477.5807" << "-922337203685477.5807";
        QTest::newRow("one step beyond") << "922337203685477.5808" << "";
        QTest::newRow("rounding goes beyond") << "922337203685477.58075" << "";
        QTest::newRow("rounding stays inside") << "922337203685477.58074" << "922337203685477.5807";
        QTest::newRow("wraps to 1.01 when unchecked") << "1844674407370956.1716" << "";
        QTest::newRow("fifteen nines") << "999999999999999" << "";
        QTest::newRow("negative fifteen nines") << "-999999999999999" << "";
        QTest::newRow("forty digits") << QString(40, u'9') << "";
        QTest::newRow("13-digit bar code") << "6901234567892" << "6901234567892";
    }
    void parseAtTheEdges()
    {
        QFETCH(QString, input);
        QFETCH(QString, result);
        if (!result.isEmpty()) {
            QCOMPARE(Money::parse(input).toString(), result);
            return;
        }
        QVERIFY(!Money::tryParse(input));
        try {
            Money::parse(input);
            QFAIL("accepted");
        } catch (const sd::MoneyError& e) {
            QCOMPARE(e.text, QString("“%1”数值太大，超出了可以处理的范围").arg(input));
        }
    }

    void longGarbageIsNoNumber() { QVERIFY_THROWS_EXCEPTION(sd::MoneyError, Money::parse(QString(40, u'9') + "x")); }

    void arithmeticAtTheEdges_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");  // empty: refused as too large
        const QString max = "922337203685477.5807", min = "-922337203685477.5807";
        QTest::newRow("bar code as quantity times 200") << "6901234567892" << "*" << "200" << "";
        QTest::newRow("bar code as quantity times 1") << "6901234567892" << "*" << "1" << "6901234567892";
        QTest::newRow("large product") << "999999999999" << "*" << "999" << "";
        QTest::newRow("largest times -1") << max << "*" << "-1" << min;
        QTest::newRow("quotient beyond") << max << "/" << "0.5" << "";
        QTest::newRow("tiny divisor") << "100000000000" << "/" << "0.0001" << "";
        QTest::newRow("sum beyond") << max << "+" << "0.0001" << "";
        QTest::newRow("sum of negatives beyond") << min << "+" << "-0.0002" << "";
        QTest::newRow("difference beyond") << max << "-" << "-1" << "";
        QTest::newRow("difference at the edge") << "0" << "-" << max << min;
        QTest::newRow("+= beyond") << max << "+=" << "1" << "";
        QTest::newRow("-= beyond") << min << "-=" << "1" << "";
        QTest::newRow("-= inside") << max << "-=" << max << "0";
    }
    void arithmeticAtTheEdges()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Money x = Money::parse(a), y = Money::parse(b);
        const auto run = [&] {
            Money r = x;
            if (op == "*") return x * y;
            if (op == "/") return x / y;
            if (op == "+") return x + y;
            if (op == "-") return x - y;
            if (op == "+=") return r += y;
            return r -= y;
        };
        if (!result.isEmpty()) {
            QCOMPARE(run().toString(), result);
            return;
        }
        try {
            run();
            QFAIL("wrapped");
        } catch (const sd::MoneyError& e) {
            QCOMPARE(e.text, Money::tooLargeText());
        }
    }

    void signAndRoundingAtTheEdges()
    {
        const Money lowest = Money::fromRaw(INT64_MIN);
        QCOMPARE(lowest.toString(), QString("-922337203685477.5808"));
        QVERIFY_THROWS_EXCEPTION(sd::MoneyError, -lowest);
        QCOMPARE((-Money::fromRaw(INT64_MAX)).raw(), -INT64_MAX);
        QVERIFY_THROWS_EXCEPTION(sd::MoneyError, Money::fromRaw(INT64_MAX).rounded(0));
        QVERIFY_THROWS_EXCEPTION(sd::MoneyError, Money::fromRaw(INT64_MAX).rounded(3));
        QCOMPARE(Money::fromRaw(INT64_MAX).rounded(2).toString(), QString("922337203685477.58"));
        QCOMPARE(Money::parse("922337203685477.4999").rounded(0).toString(), QString("922337203685477"));
    }

    // Doubles and database values: exact, or refused as too large; NaN is no number.
    void fromVariantAtTheEdges_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("result");  // empty: too large; "?" no number
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("double inside") << QVariant(920000000000000.0) << "920000000000000";
        QTest::newRow("double 0.1") << QVariant(0.1) << "0.1";
        QTest::newRow("double just beyond") << QVariant(9.3e14) << "";
        QTest::newRow("double 1e15") << QVariant(1e15) << "";
        QTest::newRow("double -1e20") << QVariant(-1e20) << "";
        QTest::newRow("double max") << QVariant(std::numeric_limits<double>::max()) << "";
        QTest::newRow("infinity") << QVariant(inf) << "";
        QTest::newRow("minus infinity") << QVariant(-inf) << "";
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "?";
        QTest::newRow("text inside") << QVariant(QString("922337203685477.5807")) << "922337203685477.5807";
        QTest::newRow("text beyond") << QVariant(QString("1844674407370956.1716")) << "";
        QTest::newRow("text exponent beyond") << QVariant(QString("1e300")) << "";
        QTest::newRow("text no number") << QVariant(QString("abc")) << "?";
        QTest::newRow("integer inside") << QVariant(qlonglong(922337203685477)) << "922337203685477";
        QTest::newRow("integer beyond") << QVariant(qlonglong(922337203685478)) << "";
        QTest::newRow("largest integer") << QVariant(qlonglong(INT64_MAX)) << "";
        QTest::newRow("unsigned beyond") << QVariant(qulonglong(UINT64_MAX)) << "";
    }
    void fromVariantAtTheEdges()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, result);
        if (!result.isEmpty() && result != "?") {
            QCOMPARE(Money::fromVariant(value).toString(), result);
            return;
        }
        try {
            Money::fromVariant(value);
            QFAIL("accepted");
        } catch (const sd::MoneyError& e) {
            QCOMPARE(e.text.contains("数值太大"), result.isEmpty());
        }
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
