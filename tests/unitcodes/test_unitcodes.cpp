// Bar codes of sizes x colours: generation, typed codes, lookup; both engines.
#include <QtTest>
#include <atomic>
#include <reportcodes.h>
#include <settings.h>
#include <testsupport.h>
#include <unitcodes.h>

using namespace sd;
using namespace sd::unitcodes;

namespace {

// A1001 男式衬衫 and B2001 长裤 in sizes S, M, L x colours 白, 黑; C3001 围巾
// has a size rule without sizes.
struct Fixture {
    test::Shop shop;
    Db& db = shop.main();
    qint64 shirt = 0, trousers = 0, scarf = 0;

    Fixture()
    {
        const char* sql[] = {
            "insert into 商品尺码 (尺码规则,尺码) values ('R','S')",
            "insert into 商品尺码 (尺码规则,尺码) values ('R','M')",
            "insert into 商品尺码 (尺码规则,尺码) values ('R','L')",
            "insert into 颜色列表 (颜色组,颜色) values ('G','白')",
            "insert into 颜色列表 (颜色组,颜色) values ('G','黑')",
            "insert into 商品列表 (货号,商品名称,尺码规则,颜色组,零售价格,数量) values ('A1001','男式衬衫','R','G',120,0)",
            "insert into 商品列表 (货号,商品名称,尺码规则,颜色组,零售价格,数量) values ('B2001','长裤','R','G',90,0)",
            "insert into 商品列表 (货号,商品名称,尺码规则,颜色组,零售价格,数量) values ('C3001','围巾','无','G',20,0)",
        };
        for (const char* s : sql) execSql(db, QString::fromUtf8(s));
        shirt = id("A1001");
        trousers = id("B2001");
        scarf = id("C3001");
    }
    qint64 id(const QString& number)
    {
        return shop.scalar("select id from 商品列表 where 货号=:h", {{"h", number}}).toLongLong();
    }
    QStringList allCodes()
    {
        QStringList out;
        for (const auto& r : selectAll(db, "select 条形码 from 商品条码 order by 条形码").rows) out << r[0].toString();
        return out;
    }
};

// The running number of an internal code.
qint64 running(const QString& code) { return code.mid(2, 10).toLongLong(); }

QString internal(int prefix, qint64 number)
{
    return report::codes::ean13Complete(QStringLiteral("%1%2").arg(prefix).arg(number, 10, 10, QLatin1Char('0')));
}

}  // namespace

class TestUnitCodes : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void generatedCodesAreValidUniqueAndFollowOn_data()
    {
        QTest::addColumn<int>("prefix");
        QTest::newRow("default range") << 20;
        QTest::newRow("last prefix") << 29;
    }
    void generatedCodesAreValidUniqueAndFollowOn()
    {
        QFETCH(int, prefix);
        Fixture f;
        QCOMPARE(generate(f.db, f.shirt, prefix), 6);
        const QVector<UnitCode> shirt = forArticle(f.db, f.shirt);
        QCOMPARE(shirt.size(), 6);
        QStringList units;
        for (const UnitCode& c : shirt) {
            QVERIFY2(report::codes::isEan13(c.code), qPrintable(c.code));
            QVERIFY(c.code.startsWith(QString::number(prefix)));
            units << c.unit.size + c.unit.colour;
        }
        units.sort();
        QCOMPARE(units, (QStringList{"L白", "L黑", "M白", "M黑", "S白", "S黑"}));
        QCOMPARE(generate(f.db, f.shirt, prefix), 0);  // nothing missing

        QCOMPARE(generate(f.db, f.trousers, prefix), 6);
        QStringList all = f.allCodes();
        QCOMPARE(all.size(), 12);
        all.removeDuplicates();
        QCOMPARE(all.size(), 12);
        QVector<qint64> numbers;
        for (const QString& c : all) numbers << running(c);
        std::sort(numbers.begin(), numbers.end());
        for (int i = 0; i < numbers.size(); ++i) QCOMPARE(numbers[i], qint64(i + 1));  // the second continues
        for (const UnitCode& c : forArticle(f.db, f.trousers)) QVERIFY(running(c.code) > 6);

        QCOMPARE(generate(f.db, f.scarf, prefix), 0);  // no sizes, no units
    }

    // Only units without a code get one, numbered after the highest code of
    // the prefix; codes of other prefixes and other forms do not count.
    void numbersFollowTheHighestCodeOfThePrefix_data()
    {
        QTest::addColumn<QStringList>("existing");  // given to trousers' units in turn
        QTest::addColumn<qint64>("first");
        QTest::newRow("empty table") << QStringList{} << qint64(1);
        QTest::newRow("after the highest") << QStringList{internal(20, 41), internal(20, 7)} << qint64(42);
        QTest::newRow("other prefix ignored") << QStringList{internal(21, 900), internal(20, 5)} << qint64(6);
        QTest::newRow("maker's codes ignored")
            << QStringList{"20ABCDEFGHIJK", "6901234567892", "2000000000099X"} << qint64(1);
        QTest::newRow("beyond nine digits") << QStringList{internal(20, 1234567890)} << qint64(1234567891);
    }
    void numbersFollowTheHighestCodeOfThePrefix()
    {
        QFETCH(QStringList, existing);
        QFETCH(qint64, first);
        Fixture f;
        const QStringList sizes{"S", "M", "L"};
        for (int i = 0; i < existing.size(); ++i) assign(f.db, {f.trousers, sizes[i], "白"}, existing[i]);
        assign(f.db, {f.shirt, "M", "黑"}, "MAKER-1");
        QCOMPARE(generate(f.db, f.shirt, 20), 5);
        QVector<qint64> numbers;
        for (const UnitCode& c : forArticle(f.db, f.shirt)) {
            if (c.unit == Unit{f.shirt, "M", "黑"}) QCOMPARE(c.code, QString("MAKER-1"));
            else numbers << running(c.code);
        }
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers.first(), first);
        QCOMPARE(numbers.last(), first + 4);
    }

    void generateRefuses_data()
    {
        QTest::addColumn<int>("prefix");
        QTest::addColumn<bool>("knownArticle");
        QTest::addColumn<bool>("numbersUsedUp");
        QTest::addColumn<QString>("message");
        QTest::newRow("prefix below") << 19 << true << false << "条码前缀应在20到29之间";
        QTest::newRow("prefix above") << 30 << true << false << "条码前缀应在20到29之间";
        QTest::newRow("unknown article") << 20 << false << false << "没有这个商品";
        QTest::newRow("numbers used up") << 20 << true << true << "前缀20的条形码已经用完";
    }
    void generateRefuses()
    {
        QFETCH(int, prefix);
        QFETCH(bool, knownArticle);
        QFETCH(bool, numbersUsedUp);
        QFETCH(QString, message);
        Fixture f;
        // Room for five more numbers, one short of the shirt's six units.
        if (numbersUsedUp) assign(f.db, {f.trousers, "S", "白"}, internal(20, 9999999994LL));
        const QStringList before = f.allCodes();
        try {
            generate(f.db, knownArticle ? f.shirt : 999999, prefix);
            QFAIL("generated");
        } catch (const UnitCodeError& e) {
            QVERIFY2(e.text.contains(message), qPrintable(e.text));
        }
        QCOMPARE(f.allCodes(), before);  // nothing half done
    }

    void assignRefuses_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("another unit's code")
            << " 6901234567892 " << "条形码“6901234567892”已经用于商品 A1001 男式衬衫（L 白）";
        QTest::newRow("wrong check digit") << "6901234567893" << "条形码“6901234567893”的校验位不对";
        QTest::newRow("not ASCII") << "条码6901" << "条形码“条码6901”只能由英文字母、数字和符号组成";
        QTest::newRow("control character") << "AB\tC" << "条形码“AB\tC”只能由英文字母、数字和符号组成";
        QTest::newRow("too long") << QString(49, 'A') << "条形码“" + QString(49, 'A') + "”太长，最多48个字符";
    }
    void assignRefuses()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        Fixture f;
        assign(f.db, {f.shirt, "L", "白"}, "6901234567892");
        assign(f.db, {f.trousers, "S", "黑"}, "OLD-1");
        try {
            assign(f.db, {f.trousers, "S", "黑"}, code);
            QFAIL("assigned");
        } catch (const UnitCodeError& e) {
            QCOMPARE(e.text, message);
        }
        QCOMPARE(f.allCodes(), (QStringList{"6901234567892", "OLD-1"}));
    }

    void assignSetsReplacesAndRemoves()
    {
        Fixture f;
        const Unit unit{f.shirt, "S", "黑"};
        assign(f.db, unit, " 6901234567892 ");
        QCOMPARE(find(f.db, "6901234567892")->unit, unit);
        assign(f.db, unit, "6901234567892");  // its own code again
        assign(f.db, unit, "Hm-42/x y");      // any printable ASCII replaces it
        QCOMPARE(f.allCodes(), QStringList{"Hm-42/x y"});
        QVERIFY(!find(f.db, "6901234567892"));
        assign(f.db, {f.trousers, "S", "黑"}, "6901234567892");  // free again for another unit
        assign(f.db, unit, "  ");
        QCOMPARE(f.allCodes(), QStringList{"6901234567892"});
        QVERIFY_THROWS_EXCEPTION(UnitCodeError, assign(f.db, {999999, "S", "黑"}, "X1"));
        // A deleted article's code is found no more and may be given again.
        assign(f.db, {f.scarf, "均码", "白"}, "SCARF-1");
        execSql(f.db, "delete from 商品列表 where id=:id", {{"id", f.scarf}});
        QVERIFY(!find(f.db, "SCARF-1"));
        assign(f.db, unit, "SCARF-1");
        QCOMPARE(find(f.db, "SCARF-1")->unit, unit);
    }

    void findTakesTheTrimmedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << "ABC-1" << true;
        QTest::newRow("scanner's spaces") << " ABC-1\r\n" << true;
        QTest::newRow("part") << "ABC" << false;
        QTest::newRow("other case") << "abc-1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void findTakesTheTrimmedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        Fixture f;
        assign(f.db, {f.trousers, "M", "白"}, "ABC-1");
        const auto hit = find(f.db, text);
        QCOMPARE(bool(hit), found);
        if (found) QCOMPARE(hit->unit, (Unit{f.trousers, "M", "白"}));
    }

    // Workstations generating at the same time for different articles: every
    // unit ends with a code of its own.
    void workstationsGeneratingAtOnceGetDistinctCodes()
    {
        Fixture f;
        constexpr int Workstations = 3, Rounds = 4;
        QVector<qint64> articles;
        for (int i = 0; i < Workstations * Rounds; ++i) {
            execSql(f.db, "insert into 商品列表 (货号,商品名称,尺码规则,颜色组,零售价格,数量) values (:h,'并发','R','G',1,0)",
                    {{"h", QString("P%1").arg(i)}});
            articles << f.id(QString("P%1").arg(i));
        }
        const QStringList failures = f.shop.runWorkstations(Workstations, Rounds, [&](Db& db, int round, int w) {
            if (generate(db, articles[round * Workstations + w], 20) != 6) throw std::runtime_error("not six codes");
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QStringList all = f.allCodes();
        QCOMPARE(all.size(), Workstations * Rounds * 6);
        all.removeDuplicates();
        QCOMPARE(all.size(), Workstations * Rounds * 6);
        for (const QString& c : all) QVERIFY(report::codes::isEan13(c));
    }

    // Workstations typing the same maker's code into different units at the
    // same moment: one unit gets it, every other is refused naming the owner,
    // and none sees a database error.
    void workstationsAssigningOneCodeAtOnce()
    {
        Fixture f;
        constexpr int Workstations = 3, Rounds = 4;
        const QStringList sizes = {"S", "M", "L"};
        std::atomic<int> refused = 0;
        const QStringList failures = f.shop.runWorkstations(Workstations, Rounds, [&](Db& db, int round, int w) {
            try {
                assign(db, {f.shirt, sizes[w], "白"}, QString("MAKER-%1").arg(round));
            } catch (const UnitCodeError& e) {
                if (!e.text.contains("A1001 男式衬衫")) throw std::runtime_error(e.what());
                ++refused;
            }
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        // Each round's code ends on exactly one unit (a later round may take
        // that unit over with its own code, so count the refusals too).
        QCOMPARE(refused.load(), Rounds * (Workstations - 1));
        QStringList codes = f.allCodes();
        const int n = int(codes.size());
        codes.removeDuplicates();
        QCOMPARE(int(codes.size()), n);
        QVERIFY(n >= 1 && n <= Workstations);
    }

    void prefixSetting_data()
    {
        QTest::addColumn<QString>("stored");  // null: no sz.ini entry
        QTest::addColumn<int>("prefix");
        QTest::newRow("not set") << QString() << 20;
        QTest::newRow("in range") << "27" << 27;
        QTest::newRow("spaces") << " 25 " << 25;
        QTest::newRow("below range") << "19" << 20;
        QTest::newRow("above range") << "30" << 20;
        QTest::newRow("not a number") << "二十" << 20;
    }
    void prefixSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, prefix);
        test::Shop shop;
        if (!stored.isNull()) settings::write(settings::UnitCodePrefix, stored);
        QCOMPARE(unitcodes::prefixSetting(), prefix);
    }
};

QTEST_GUILESS_MAIN(TestUnitCodes)
#include "test_unitcodes.moc"
