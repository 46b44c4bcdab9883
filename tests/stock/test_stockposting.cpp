// Stock postings to the article total, the warehouse stock and the size
// stock: new rows and their columns per kind, growing rows, negative stock,
// transactions that fail part-way, and a posting racing another workstation.
#include <QtTest>
#include <atomic>
#include <barrier>
#include <mutex>
#include <stockposting.h>
#include <thread>
#include <testsupport.h>

using namespace sd;
using namespace sd::stock;

namespace {

Kind kindOf(const QString& name)
{
    static const QMap<QString, Kind> kinds = {{"receipt", Kind::PurchaseReceipt},
                                              {"preturn", Kind::PurchaseReturn},
                                              {"wholesale", Kind::Wholesale},
                                              {"retail", Kind::RetailSale},
                                              {"creturn", Kind::CustomerReturn}};
    if (!kinds.contains(name)) qFatal("unknown kind %s", qPrintable(name));
    return kinds.value(name);
}

// "-" stands for an empty text.
QString arg(const QStringList& w, int i) { return w.value(i) == "-" ? QString("") : w.value(i); }

// One step of a scenario:
//   size KIND ARTICLE SIZE COLOUR WAREHOUSE QTY
//   wh KIND ARTICLE WAREHOUSE QTY NAME NUMBER
//   total KIND ARTICLE QTY
//   sql STATEMENT (fixture rows)
// With `batch`, the movement steps are collected in it instead of posted.
void run(Db& db, const QString& step, PostingBatch* batch = nullptr)
{
    if (step.startsWith("sql ")) {
        db.execRaw(step.mid(4));
        return;
    }
    const QStringList w = step.split(' ');
    const QString op = w.value(0);
    const Kind k = kindOf(w.value(1));
    const qint64 article = w.value(2).toLongLong();
    if (batch) {
        if (batch->kind() != k) qFatal("step %s is not of the batch's kind", qPrintable(step));
        if (op == "size") batch->addSize(article, arg(w, 3), arg(w, 4), arg(w, 5), Money::parse(w.value(6)));
        else if (op == "wh") batch->addWarehouse(ArticleLine{article, arg(w, 5), arg(w, 6)}, arg(w, 3), Money::parse(w.value(4)));
        else if (op == "total") batch->addArticleTotal(article, Money::parse(w.value(3)));
        else qFatal("unknown step %s", qPrintable(step));
        return;
    }
    if (op == "size")
        postSize(db, k, article, arg(w, 3), arg(w, 4), arg(w, 5), Money::parse(w.value(6)));
    else if (op == "wh")
        postWarehouse(db, k, ArticleLine{article, arg(w, 5), arg(w, 6)}, arg(w, 3), Money::parse(w.value(4)));
    else if (op == "total")
        postArticleTotal(db, k, article, Money::parse(w.value(3)));
    else
        qFatal("unknown step %s", qPrintable(step));
}

QString cell(const QVariant& v, bool number)
{
    if (v.isNull()) return "<null>";
    return number ? Money::fromVariant(v).toString() : v.toString();
}

// Every row of a table as "a|b|c", sorted.
QStringList rowsOf(Db& db, const QString& sql, int numberColumn)
{
    const DataTable t = selectAll(db, sql);
    QStringList out;
    for (const auto& r : t.rows) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i) cells << cell(r[i], i == numberColumn || i == 0);
        out << cells.join('|');
    }
    out.sort();
    return out;
}

QStringList sizes(Db& db)
{
    return rowsOf(db, "select 商品编码,商品尺码,颜色,库房名称,数量 from 库存尺码表", 4);
}
QStringList warehouses(Db& db)
{
    return rowsOf(db, "select 商品编码,库房名称,商品名称,货号,数量 from 库存总表", 4);
}
QStringList totals(Db& db) { return rowsOf(db, "select id,数量 from 商品列表", 1); }

void addArticles(Db& db)
{
    db.execRaw("insert into 商品列表 (id,货号,商品名称,数量) values (1,'A01','衬衫',0)");
    db.execRaw("insert into 商品列表 (id,货号,商品名称,数量) values (2,'B02','长裤',0)");
}

}  // namespace

class TestStockPosting : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void signs()
    {
        QCOMPARE(sign(Kind::PurchaseReceipt), 1);
        QCOMPARE(sign(Kind::CustomerReturn), 1);
        QCOMPARE(sign(Kind::PurchaseReturn), -1);
        QCOMPARE(sign(Kind::Wholesale), -1);
        QCOMPARE(sign(Kind::RetailSale), -1);
    }

    void postings_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("sizeRows");       // 商品编码|商品尺码|颜色|库房名称|数量
        QTest::addColumn<QStringList>("warehouseRows");  // 商品编码|库房名称|商品名称|货号|数量
        QTest::addColumn<QStringList>("articleTotals");  // id|数量

        const QStringList untouched{"1|0", "2|0"};
        QTest::newRow("first receipt into a warehouse")
            << QStringList{"total receipt 1 5", "wh receipt 1 总仓 5 衬衫 A01", "size receipt 1 M 红 总仓 2",
                           "size receipt 1 L 红 总仓 3"}
            << QStringList{"1|L|红|总仓|3", "1|M|红|总仓|2"} << QStringList{"1|总仓|衬衫|A01|5"}
            << QStringList{"1|5", "2|0"};
        QTest::newRow("second receipt of a size grows its row")
            << QStringList{"size receipt 1 M 红 总仓 2", "size receipt 1 M 红 总仓 4"}
            << QStringList{"1|M|红|总仓|6"} << QStringList{} << untouched;
        QTest::newRow("same size and colour in two warehouses")
            << QStringList{"size receipt 1 M 红 总仓 2", "size receipt 1 M 红 一号店仓 3"}
            << QStringList{"1|M|红|一号店仓|3", "1|M|红|总仓|2"} << QStringList{} << untouched;
        QTest::newRow("colours and articles are keys of their own")
            << QStringList{"size receipt 1 M 红 总仓 2", "size receipt 1 M 白 总仓 1", "size receipt 2 M 红 总仓 4"}
            << QStringList{"1|M|白|总仓|1", "1|M|红|总仓|2", "2|M|红|总仓|4"} << QStringList{} << untouched;
        QTest::newRow("purchase return of stock never held")
            << QStringList{"total preturn 2 2", "wh preturn 2 总仓 2 长裤 B02", "size preturn 2 S 黑 总仓 2"}
            << QStringList{"2|S|黑|总仓|-2"} << QStringList{"2|总仓|<null>|<null>|-2"} << QStringList{"1|0", "2|-2"};
        QTest::newRow("wholesale of 3 pieces")
            << QStringList{"size receipt 1 M 红 总仓 5", "size wholesale 1 M 红 总仓 3"} << QStringList{"1|M|红|总仓|2"}
            << QStringList{} << untouched;
        QTest::newRow("stock 2, sale of 5")
            << QStringList{"total receipt 1 2", "wh receipt 1 总仓 2 衬衫 A01", "size receipt 1 M 红 总仓 2",
                           "size retail 1 M 红 总仓 5", "wh retail 1 总仓 5 衬衫 A01", "total retail 1 5"}
            << QStringList{"1|M|红|总仓|-3"} << QStringList{"1|总仓|衬衫|A01|-3"} << QStringList{"1|-3", "2|0"};
        QTest::newRow("retail sale of stock never held writes the key only")
            << QStringList{"wh retail 1 一号店仓 1 衬衫 A01"} << QStringList{} << QStringList{"1|一号店仓|<null>|<null>|-1"}
            << untouched;
        QTest::newRow("customer return writes the name on a new row")
            << QStringList{"wh creturn 1 总仓 1 衬衫 A01", "total creturn 1 1"} << QStringList{}
            << QStringList{"1|总仓|衬衫|<null>|1"} << QStringList{"1|1", "2|0"};
        QTest::newRow("receipt refreshes name and number of an existing row")
            << QStringList{"wh retail 1 总仓 1 衬衫 A01", "wh receipt 1 总仓 4 新衬衫 A01X"} << QStringList{}
            << QStringList{"1|总仓|新衬衫|A01X|3"} << untouched;
        QTest::newRow("customer return refreshes the name only")
            << QStringList{"wh receipt 1 总仓 4 衬衫 A01", "wh creturn 1 总仓 1 新衬衫 A01X"} << QStringList{}
            << QStringList{"1|总仓|新衬衫|A01|5"} << untouched;
        QTest::newRow("sales and returns leave name and number alone")
            << QStringList{"wh receipt 1 总仓 4 衬衫 A01", "wh retail 1 总仓 1 别的 X", "wh preturn 1 总仓 1 别的 X"}
            << QStringList{} << QStringList{"1|总仓|衬衫|A01|2"} << untouched;
        QTest::newRow("null quantities count as 0")
            << QStringList{"sql insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称) values (1,'M','红','总仓')",
                           "sql insert into 库存总表 (商品编码,库房名称,商品名称,货号) values (1,'总仓','衬衫','A01')",
                           "sql update 商品列表 set 数量=null where id=1", "size receipt 1 M 红 总仓 2",
                           "wh receipt 1 总仓 2 衬衫 A01", "total receipt 1 2"}
            << QStringList{"1|M|红|总仓|2"} << QStringList{"1|总仓|衬衫|A01|2"} << QStringList{"1|2", "2|0"};
        QTest::newRow("empty size and colour are one key")
            << QStringList{"size receipt 1 - - 总仓 2", "size receipt 1 - - 总仓 1"} << QStringList{"1|||总仓|3"}
            << QStringList{} << untouched;
        QTest::newRow("article total of an unknown article changes nothing")
            << QStringList{"total receipt 99 5"} << QStringList{} << QStringList{} << untouched;
    }
    void postings()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, sizeRows);
        QFETCH(QStringList, warehouseRows);
        QFETCH(QStringList, articleTotals);
        test::Shop shop;
        addArticles(shop.main());
        for (const QString& s : steps) run(shop.main(), s);
        QCOMPARE(sizes(shop.main()), sizeRows);
        QCOMPARE(warehouses(shop.main()), warehouseRows);
        QCOMPARE(totals(shop.main()), articleTotals);
    }

    void oneDocument_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("before");  // posted one by one first
        QTest::addColumn<QStringList>("steps");   // one document
        QTest::addColumn<QStringList>("sizeRows");
        QTest::addColumn<QStringList>("warehouseRows");
        QTest::addColumn<QStringList>("articleTotals");

        QTest::newRow("receipt lines of the same rows add up")
            << "receipt" << QStringList{}
            << QStringList{"total receipt 1 3", "wh receipt 1 总仓 3 衬衫 A01", "total receipt 1 2",
                           "wh receipt 1 总仓 2 衬衫 A01", "size receipt 1 M 红 总仓 2", "size receipt 1 L 红 总仓 1",
                           "size receipt 1 M 红 总仓 2"}
            << QStringList{"1|L|红|总仓|1", "1|M|红|总仓|4"} << QStringList{"1|总仓|衬衫|A01|5"}
            << QStringList{"1|5", "2|0"};
        QTest::newRow("new rows and existing rows in one document")
            << "retail" << QStringList{"size receipt 2 S 黑 总仓 5", "wh receipt 2 总仓 5 长裤 B02", "total receipt 2 5"}
            << QStringList{"size retail 2 S 黑 总仓 1", "wh retail 2 总仓 1 长裤 B02", "total retail 2 1",
                           "size retail 1 M 红 总仓 2", "wh retail 1 总仓 2 衬衫 A01", "total retail 1 2"}
            << QStringList{"1|M|红|总仓|-2", "2|S|黑|总仓|4"}
            << QStringList{"1|总仓|<null>|<null>|-2", "2|总仓|长裤|B02|4"} << QStringList{"1|-2", "2|4"};
        QTest::newRow("the last line's name and number refresh the row")
            << "receipt" << QStringList{"wh receipt 1 总仓 1 衬衫 A01"}
            << QStringList{"wh receipt 1 总仓 1 旧名 A01", "wh receipt 1 总仓 1 新名 A01N"} << QStringList{}
            << QStringList{"1|总仓|新名|A01N|3"} << QStringList{"1|0", "2|0"};
        QTest::newRow("movements cancelling out still create the row")
            << "creturn" << QStringList{} << QStringList{"size creturn 1 M 红 总仓 1", "size creturn 1 M 红 总仓 -1"}
            << QStringList{"1|M|红|总仓|0"} << QStringList{} << QStringList{"1|0", "2|0"};
    }
    // Movements collected in a PostingBatch and applied together end where
    // the same movements posted one by one would.
    void oneDocument()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, before);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, sizeRows);
        QFETCH(QStringList, warehouseRows);
        QFETCH(QStringList, articleTotals);
        test::Shop shop;
        Db& db = shop.main();
        addArticles(db);
        for (const QString& s : before) run(db, s);
        PostingBatch batch(kindOf(kind));
        for (const QString& s : steps) run(db, s, &batch);
        runDocument(db, [&] { batch.apply(db); });
        QCOMPARE(sizes(db), sizeRows);
        QCOMPARE(warehouses(db), warehouseRows);
        QCOMPARE(totals(db), articleTotals);
    }

    void decimalsStayExact_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1 ten times") << "0.1" << 10 << "1";
        QTest::newRow("0.7 three times") << "0.7" << 3 << "2.1";
        QTest::newRow("0.0001 a thousand times") << "0.0001" << 1000 << "0.1";
    }
    // Stored quantities are exact to four decimals on every level, so that
    // comparing them in a statement ("数量=1") finds them.
    void decimalsStayExact()
    {
        QFETCH(QString, step);
        QFETCH(int, times);
        QFETCH(QString, expected);
        test::Shop shop;
        Db& db = shop.main();
        addArticles(db);
        const Money q = Money::parse(step);
        for (int i = 0; i < times; ++i) {
            PostingBatch b(Kind::PurchaseReceipt);
            b.addSize(1, "M", "红", "总仓", q);
            b.addWarehouse({1, "衬衫", "A01"}, "总仓", q);
            b.addArticleTotal(1, q);
            b.apply(db);
        }
        const QVariantMap v{{"q", QVariant::fromValue(Money::parse(expected))}};
        for (const char* sql : {"select count(*) from 库存尺码表 where 数量=:q", "select count(*) from 库存总表 where 数量=:q",
                                "select count(*) from 商品列表 where id=1 and 数量=:q"})
            QCOMPARE(selectAll(db, sql, v).rows[0][0].toInt(), 1);
    }

    // A document that fails on anything but a deadlock runs once and its error
    // comes through; inside a transaction already open it simply runs in it.
    void runDocumentErrorsAndNesting()
    {
        test::Shop shop;
        Db& db = shop.main();
        addArticles(db);
        int runs = 0;
        try {
            runDocument(db, [&] {
                ++runs;
                postArticleTotal(db, Kind::PurchaseReceipt, 1, 5);
                db.execRaw("insert into 销售明细表 (没有这一列) values (1)");
            });
            QFAIL("the broken statement went through");
        } catch (const DbError& e) {
            QVERIFY(!isRetryable(e));
        }
        QCOMPARE(runs, 1);
        QCOMPARE(totals(db), (QStringList{"1|0", "2|0"}));
        QVERIFY(!db.inTransaction());

        {
            Transaction outer(db);
            runDocument(db, [&] { postArticleTotal(db, Kind::PurchaseReceipt, 1, 5); });
            QVERIFY(db.inTransaction());
        }  // rolled back with the outer transaction
        QCOMPARE(totals(db), (QStringList{"1|0", "2|0"}));
    }

    // Two workstations lock two articles in opposite orders: the server breaks
    // the deadlock by aborting one of them, and runDocument runs that document
    // again, so both land.
    void deadlockedDocumentRunsAgain()
    {
        if (!test::usePostgres()) QSKIP("SQLite lets one writer at a time: no deadlock can happen there");
        test::Shop shop;
        addArticles(shop.main());
        std::barrier bothHoldOne(2);
        std::atomic<int> runs{0};
        QStringList failures;
        std::mutex failuresLock;
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w) {
            threads.emplace_back([&, w] {
                try {
                    auto db = shop.openAnotherMain();
                    bool first = true;
                    runDocument(*db, [&] {
                        ++runs;
                        postArticleTotal(*db, Kind::PurchaseReceipt, w == 0 ? 1 : 2, 1);
                        if (first) {
                            first = false;
                            bothHoldOne.arrive_and_wait();
                        }
                        postArticleTotal(*db, Kind::PurchaseReceipt, w == 0 ? 2 : 1, 1);
                    });
                } catch (const std::exception& e) {
                    const auto* dbe = dynamic_cast<const DbError*>(&e);
                    std::lock_guard<std::mutex> g(failuresLock);
                    failures << (dbe ? dbe->text : QString(e.what()));
                }
            });
        }
        for (auto& t : threads) t.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY2(runs.load() > 2, "no document ran again");  // a rerun may meet the other one again
        QCOMPARE(totals(shop.main()), (QStringList{"1|2", "2|2"}));
    }

    // A document that fails after some postings (new rows and existing rows)
    // leaves every level as it was.
    void failedDocumentLeavesNoTrace()
    {
        test::Shop shop;
        Db& db = shop.main();
        addArticles(db);
        for (const QString& s : QStringList{"total receipt 1 5", "wh receipt 1 总仓 5 衬衫 A01", "size receipt 1 M 红 总仓 5"})
            run(db, s);
        const QStringList s0 = sizes(db), w0 = warehouses(db), t0 = totals(db);
        try {
            Transaction tx(db);
            for (const QString& s : QStringList{"size retail 1 M 红 总仓 1", "size retail 1 L 红 总仓 1", "wh retail 1 总仓 2 衬衫 A01",
                                     "wh retail 1 一号店仓 1 衬衫 A01", "total retail 1 2", "size retail 2 M 红 总仓 1"})
                run(db, s);
            db.execRaw("insert into 销售明细表 (没有这一列) values (1)");
            tx.commit();
            QFAIL("the broken statement went through");
        } catch (const DbError&) {
        }
        QCOMPARE(sizes(db), s0);
        QCOMPARE(warehouses(db), w0);
        QCOMPARE(totals(db), t0);
        QVERIFY(!db.inTransaction());
    }

    // Another workstation inserts the same size row between our update (which
    // found nothing) and our insert. The insert fails on the unique key inside
    // our transaction; the posting must still land, on top of the other one,
    // and the transaction must stay usable. The fixture makes the other
    // workstation's insert happen at exactly that moment: a trigger that, on
    // our insert, commits the same row through a separate connection.
    void insertRaceInsideTransaction()
    {
        if (!test::usePostgres()) QSKIP("SQLite lets one writer at a time: the race cannot happen there");
        test::Shop shop;
        Db& db = shop.main();
        addArticles(db);
        const PgParams p = test::pgServer(shop.pgDatabase());
        db.execRaw("create extension if not exists dblink");
        db.execRaw(QString("create function racer() returns trigger as $$ begin "
                           "if current_setting('application_name') <> 'racer' then "
                           "perform dblink_exec('host=%1 port=%2 user=%3 password=%4 dbname=%5 application_name=racer', "
                           "format('insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (%s,%L,%L,%L,7)', "
                           "new.商品编码, new.商品尺码, new.颜色, new.库房名称)); "
                           "end if; return new; end $$ language plpgsql")
                       .arg(p.host)
                       .arg(p.port)
                       .arg(p.user, p.password, p.database));
        db.execRaw("create trigger racer before insert on 库存尺码表 for each row execute function racer()");

        Transaction tx(db);
        postSize(db, Kind::PurchaseReceipt, 1, "M", "红", "总仓", 2);
        postArticleTotal(db, Kind::PurchaseReceipt, 1, 2);  // the transaction goes on
        tx.commit();
        QCOMPARE(sizes(db), QStringList{"1|M|红|总仓|9"});
        QCOMPARE(totals(db), (QStringList{"1|2", "2|0"}));
    }
};

QTEST_GUILESS_MAIN(TestStockPosting)
#include "test_stockposting.moc"
