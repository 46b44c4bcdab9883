// Document numbers: the daily sequence of each kind, the restart per day,
// the purchase kinds searching by the document date, the end of a day's
// sequence, and saving when the derived number is already taken.
#include <QtTest>
#include <dates.h>
#include <docnumber.h>
#include <testsupport.h>

using namespace sd;
using docnumber::Kind;

Q_DECLARE_METATYPE(docnumber::Kind)

namespace {

const QDate Today = QDate::currentDate();
const QDate Yesterday = Today.addDays(-1);

// "T0003" -> today's body with sequence 0003; "Y01" -> yesterday's.
QString body(const QString& code)
{
    if (code.startsWith('T')) return Dates::body(Today) + code.mid(1);
    if (code.startsWith('Y')) return Dates::body(Yesterday) + code.mid(1);
    return code;
}

QDate dayOf(const QString& code) { return code.startsWith('Y') ? Yesterday : Today; }

// Stored headers as "KIND:BODY@DAY", e.g. "LS:T0003@T" (DAY = date of the row).
void store(Db& db, const QString& header)
{
    const QString kind = header.section(':', 0, 0);
    const QString b = body(header.section(':', 1).section('@', 0, 0));
    const QDate day = dayOf(header.section('@', 1));
    Query q(db);
    if (kind == "LS" || kind == "PF") {
        q.setSql("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间) values (:nr,:body,:kind,:t)");
        q.bind("kind", kind == "LS" ? "零售" : "批发");
        q.bind("t", QDateTime(day, QTime(10, 30)));
    } else {
        q.setSql("insert into 出库入库总表 (单据编号,货单辅助编号,单据类型,填表日期) values (:nr,:body,:kind,:t)");
        q.bind("kind", kind == "JH" ? "采购入库" : "采购退货");
        q.bind("t", day);
    }
    q.bind("nr", kind + b);
    q.bind("body", b);
    q.exec();
}

Kind kindOf(const QString& prefix)
{
    for (Kind k : {Kind::Retail, Kind::Wholesale, Kind::PurchaseReceipt, Kind::PurchaseReturn})
        if (docnumber::prefix(k) == prefix) return k;
    qFatal("unknown prefix");
    return Kind::Retail;
}

// Saves one header of a kind the way the document windows do.
QString saveHeader(Db& db, Kind k, const QDate& date)
{
    QString saved;
    docnumber::saveWithNumber(db, k, date, [&](const QString& b) {
        store(db, QString("%1:%2@%3").arg(docnumber::prefix(k), b, date == Yesterday ? "Y" : "T"));
        saved = b;
    });
    return saved;
}

}  // namespace

class TestDocNumber : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void prefixes()
    {
        QCOMPARE(docnumber::prefix(Kind::Retail), QString("LS"));
        QCOMPARE(docnumber::prefix(Kind::Wholesale), QString("PF"));
        QCOMPARE(docnumber::prefix(Kind::PurchaseReceipt), QString("JH"));
        QCOMPARE(docnumber::prefix(Kind::PurchaseReturn), QString("TH"));
    }

    void derive_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("documentDate");  // T or Y
        QTest::addColumn<QString>("expected");

        QTest::newRow("first retail sale ever") << QStringList{} << "LS" << "T" << "T0001";
        QTest::newRow("first wholesale ever") << QStringList{} << "PF" << "T" << "T0001";
        QTest::newRow("first purchase receipt ever") << QStringList{} << "JH" << "T" << "T01";
        QTest::newRow("first purchase return ever") << QStringList{} << "TH" << "T" << "T01";
        QTest::newRow("next retail sale of the day") << QStringList{"LS:T0001@T", "LS:T0002@T"} << "LS" << "T"
                                                     << "T0003";
        QTest::newRow("retail and wholesale count apart") << QStringList{"LS:T0007@T"} << "PF" << "T" << "T0001";
        QTest::newRow("yesterday's sales do not count") << QStringList{"LS:Y0042@Y"} << "LS" << "T" << "T0001";
        QTest::newRow("today's sale numbered on an earlier day")
            << QStringList{"LS:Y0042@T"} << "LS" << "T" << "T0001";
        QTest::newRow("third purchase receipt of the day") << QStringList{"JH:T01@T", "JH:T02@T"} << "JH" << "T"
                                                           << "T03";
        QTest::newRow("receipts and returns count apart") << QStringList{"JH:T01@T", "JH:T02@T"} << "TH" << "T"
                                                          << "T01";
        QTest::newRow("receipt dated yesterday is numbered today")
            << QStringList{"JH:Y01@Y", "JH:Y02@Y"} << "JH" << "Y" << "T01";
        QTest::newRow("receipt dated yesterday searches yesterday only")
            << QStringList{"JH:T01@T", "JH:T02@T"} << "JH" << "Y" << "T01";
        QTest::newRow("last retail number of a day") << QStringList{"LS:T9998@T"} << "LS" << "T" << "T9999";
        QTest::newRow("last return number of a day") << QStringList{"TH:T98@T"} << "TH" << "T" << "T99";
    }
    void derive()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, kind);
        QFETCH(QString, documentDate);
        QFETCH(QString, expected);
        test::Shop shop;
        for (const QString& h : stored) store(shop.main(), h);
        QCOMPARE(docnumber::next(shop.main(), kindOf(kind), dayOf(documentDate)), body(expected));
    }

    void dayUsedUp_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("retail") << "LS:T9999@T" << "LS" << "今天的零售单号已经用完（每天最多9999张），无法保存。";
        QTest::newRow("wholesale") << "PF:T9999@T" << "PF" << "今天的批发单号已经用完（每天最多9999张），无法保存。";
        QTest::newRow("purchase receipt") << "JH:T99@T" << "JH" << "今天的采购入库单号已经用完（每天最多99张），无法保存。";
        QTest::newRow("purchase return") << "TH:T99@T" << "TH" << "今天的采购退货单号已经用完（每天最多99张），无法保存。";
    }
    // Past the last sequence value the number would run into the date digits;
    // the save is refused instead, and nothing is written.
    void dayUsedUp()
    {
        QFETCH(QString, stored);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        test::Shop shop;
        store(shop.main(), stored);
        bool saved = false;
        try {
            docnumber::saveWithNumber(shop.main(), kindOf(kind), Today, [&](const QString&) { saved = true; });
            QFAIL("a number past the end of the day was given out");
        } catch (const DbError& e) {
            QCOMPARE(e.text, message);
        }
        QVERIFY(!saved);
    }

    // A receipt dated yesterday derives today's first number although today's
    // first receipt already has it: the save takes the next free number.
    void takenNumberIsSkipped_data()
    {
        QTest::addColumn<bool>("inCallersTransaction");
        QTest::newRow("own transaction") << false;
        QTest::newRow("caller's transaction") << true;
    }
    void takenNumberIsSkipped()
    {
        QFETCH(bool, inCallersTransaction);
        test::Shop shop;
        Db& db = shop.main();
        store(db, "JH:T01@T");
        store(db, "JH:T02@T");
        std::optional<Transaction> tx;
        if (inCallersTransaction) tx.emplace(db);
        QCOMPARE(saveHeader(db, Kind::PurchaseReceipt, Yesterday), body("T03"));
        store(db, "LS:T0001@T");  // the transaction is still usable
        if (tx) tx->commit();
        QCOMPARE(shop.scalar("select count(*) from 出库入库总表").toInt(), 3);
        QCOMPARE(shop.scalar("select count(*) from 销售总表").toInt(), 1);
    }

    // Two workstations derive the same number; the other one commits its
    // header first. Our save derives again and gets the next number.
    void otherWorkstationTookTheNumber()
    {
        if (!test::usePostgres()) QSKIP("SQLite lets one writer at a time: the race cannot happen there");
        test::Shop shop;
        Db& db = shop.main();
        auto other = shop.openAnotherMain();
        store(db, "LS:T0001@T");
        QStringList tried;
        Transaction tx(db);
        docnumber::saveWithNumber(db, Kind::Retail, QDate(), [&](const QString& b) {
            if (tried.isEmpty()) store(*other, "LS:" + b + "@T");  // committed at once
            tried << b;
            store(db, "LS:" + b + "@T");
        });
        tx.commit();
        QCOMPARE(tried, (QStringList{body("T0002"), body("T0003")}));
        QCOMPARE(shop.scalar("select count(distinct 销售单号) from 销售总表").toInt(), 3);
    }

    // A unique-key failure that has nothing to do with the number is the
    // save's own error: it is not retried under another number.
    void otherFailuresAreNotRetried()
    {
        test::Shop shop;
        int attempts = 0;
        try {
            docnumber::saveWithNumber(shop.main(), Kind::Wholesale, QDate(), [&](const QString&) {
                ++attempts;
                shop.main().execRaw("insert into 登陆 (用户,密码) values ('admin','x')");
            });
            QFAIL("the duplicate operator went through");
        } catch (const DbError& e) {
            QVERIFY(e.isUniqueViolation());
        }
        QCOMPARE(attempts, 1);
        QCOMPARE(shop.scalar("select count(*) from 销售总表").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDocNumber)
#include "test_docnumber.moc"
