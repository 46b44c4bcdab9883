// The query layer on both engines: placeholder rewriting, binding, money and
// dates read back exactly, transactions, errors.
#include <QtTest>
#include <dates.h>
#include <db.h>
#include <testsupport.h>

using namespace sd;

class TestQuery : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("chinese names") << "select * from t where 商品编码=:商品编码 and 库房名称=:库房名称"
                                       << "select * from t where 商品编码=? and 库房名称=?"
                                       << QStringList{"商品编码", "库房名称"};
        QTest::newRow("name used twice") << "update t set a=:x where b=:x" << "update t set a=? where b=?"
                                         << QStringList{"x", "x"};
        QTest::newRow("colon in literal") << "select ':x' as a, \":y\" from t where c=:z"
                                          << "select ':x' as a, \":y\" from t where c=?" << QStringList{"z"};
        QTest::newRow("quote escaped in literal") << "select 'it''s :x' where a=:a" << "select 'it''s :x' where a=?"
                                                  << QStringList{"a"};
        QTest::newRow("cast is no parameter") << "select a::text from t where b=:b" << "select a::text from t where b=?"
                                              << QStringList{"b"};
        QTest::newRow("time literal") << "select '10:30' , :sj1" << "select '10:30' , ?" << QStringList{"sj1"};
    }
    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        QStringList got;
        QCOMPARE(Query::rewrite(sql, &got), expected);
        QCOMPARE(got, names);
    }

    void bindsAndReadsBack()
    {
        test::Shop shop;
        Query q(shop.main());
        q.setSql("insert into 商品列表 (货号,商品名称,零售价格,预设进价,数量) values (:h,:n,:p,:p2,:q)");
        q.bind("h", QString("A'1; drop table 商品列表; --"));
        q.bind("n", QString("纯棉T恤"));
        q.bind("p", Money::parse("12.3456"));
        q.bind("p2", Money::parse("0.1"));
        q.bind("q", Money(0));
        QCOMPARE(q.exec(), 1);
        q.setSql("select * from 商品列表 where 货号=:h");
        q.bind("h", QString("A'1; drop table 商品列表; --"));
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.str("商品名称"), QString("纯棉T恤"));
        QCOMPARE(q.money("零售价格"), Money::parse("12.3456"));
        QCOMPARE(q.money("预设进价").toString(), QString("0.1"));
        QCOMPARE(q.str("备注"), QString());
        // sums of many tenths stay exact once read back
        for (int i = 0; i < 9; ++i) {
            q.setSql("update 商品列表 set 预设进价=预设进价+:d");
            q.bind("d", Money::parse("0.1"));
            q.exec();
        }
        QCOMPARE(shop.scalar("select 预设进价 from 商品列表").toString().isEmpty(), false);
        q.setSql("select sum(预设进价) as cc from 商品列表");
        q.open();
        QCOMPARE(q.money("cc").toString(), QString("1"));
    }

    void refusesTextInNumberColumn()
    {
        test::Shop shop;
        Query q(shop.main());
        q.setSql("insert into 商品列表 (货号,数量) values ('x', :q)");
        q.bind("q", QString("abc"));
        QVERIFY_THROWS_EXCEPTION(DbError, q.exec());
    }

    void unknownParameterAndField()
    {
        test::Shop shop;
        Query q(shop.main());
        q.setSql("select * from 商品列表 where id=:id");
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        q.setSql("select * from 登陆");
        q.open();
        QVERIFY_THROWS_EXCEPTION(DbError, q.value("nope"));
        // field names match without regard to case on both engines
        QCOMPARE(q.str("Right1"), QString("11111111111111111111"));
    }

    void dayRangeIncludesBothMidnights()
    {
        test::Shop shop;
        Query q(shop.main());
        const QDate d(2026, 12, 16);
        const QList<QDateTime> moments = {QDateTime(d, QTime(0, 0)), QDateTime(d, QTime(13, 5, 7)),
                                          QDateTime(d.addDays(1), QTime(0, 0)),
                                          QDateTime(d.addDays(1), QTime(0, 0, 1)),
                                          QDateTime(d.addDays(-1), QTime(23, 59, 59))};
        for (const QDateTime& m : moments) {
            q.setSql("insert into 销售总表 (销售单号,日期时间,折后金额) values (:n,:t,1)");
            q.bind("n", Dates::moment(m));
            q.bind("t", m);
            q.exec();
        }
        q.setSql("select count(*) as cc from 销售总表 where 日期时间 between :sj1 and :sj2");
        q.bind("sj1", Dates::day(d));
        q.bind("sj2", Dates::day(d.addDays(1)));
        q.open();
        QCOMPARE(q.integer("cc"), 3);
        q.setSql("select 日期时间 from 销售总表 where 销售单号=:n");
        q.bind("n", Dates::moment(moments[1]));
        q.open();
        QCOMPARE(q.dateTime("日期时间"), moments[1]);
        QCOMPARE(q.str("日期时间"), QString("2026-12-16 13:05:07"));

        // a date column compared for equality with a day
        q.setSql("insert into 出库入库总表 (单据编号,填表日期,货单辅助编号) values ('JH1',:d,'2026121601')");
        q.bind("d", d);
        q.exec();
        q.setSql("select max(货单辅助编号) as cc from 出库入库总表 where 填表日期=:填表日期");
        q.bind("填表日期", Dates::day(d));
        q.open();
        QCOMPARE(q.str("cc"), QString("2026121601"));
    }

    void transactionRollsBackAndNests()
    {
        test::Shop shop;
        Db& db = shop.main();
        {
            Transaction tx(db);
            execSql(db, "insert into 品牌 (品牌) values ('甲')");
        }  // no commit
        QCOMPARE(shop.scalar("select count(*) from 品牌").toInt(), 0);
        {
            Transaction tx(db);
            execSql(db, "insert into 品牌 (品牌) values ('乙')");
            try {
                Transaction inner(db);
                execSql(db, "insert into 登陆 (用户) values ('admin')");  // unique key
                inner.commit();
                QFAIL("duplicate operator accepted");
            } catch (const DbError& e) {
                QVERIFY2(e.isUniqueViolation(), qPrintable(e.text));
            }
            tx.commit();
        }
        QCOMPARE(shop.scalar("select count(*) from 品牌").toInt(), 1);
    }

    // On PostgreSQL the release of a committed savepoint waits for the next
    // savepoint or commit, to save a round trip; what survives must not change.
    // Steps: "(" begins, ")" commits, "x" drops the innermost transaction,
    // "!" runs a statement that fails in a nested transaction of its own,
    // any other word inserts a brand.
    void nestedCommitsAndRollbacks_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("inner committed, outer commits") << "( 甲 ( 乙 ) )" << QStringList{"乙", "甲"};
        QTest::newRow("inner committed, outer dropped") << "( 甲 ( 乙 ) x" << QStringList{};
        QTest::newRow("second inner dropped") << "( ( 甲 ) ( 乙 x 丙 )" << QStringList{"丙", "甲"};
        QTest::newRow("a failure after a committed inner") << "( ( 甲 ) ! 乙 )" << QStringList{"乙", "甲"};
        QTest::newRow("three deep") << "( ( ( 甲 ) 乙 ) 丙 )" << QStringList{"丙", "乙", "甲"};
        QTest::newRow("three deep, middle dropped") << "( ( ( 甲 ) 乙 x 丙 )" << QStringList{"丙"};
    }
    void nestedCommitsAndRollbacks()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, kept);
        test::Shop shop;
        Db& db = shop.main();
        std::vector<std::unique_ptr<Transaction>> open;
        for (const QString& s : steps.split(u' ')) {
            if (s == "(") {
                open.push_back(std::make_unique<Transaction>(db));
            } else if (s == ")") {
                open.back()->commit();
                open.pop_back();
            } else if (s == "x") {
                open.pop_back();
            } else if (s == "!") {
                Transaction t(db);
                QVERIFY_THROWS_EXCEPTION(DbError, execSql(db, "insert into 登陆 (用户) values ('admin')"));
            } else {
                execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", s}});
            }
        }
        QVERIFY(!db.inTransaction());
        QStringList got;
        for (const auto& row : selectAll(db, "select 品牌 from 品牌").rows) got << row[0].toString();
        got.sort();
        kept.sort();
        QCOMPARE(got, kept);
    }

    // A lock held back, and the savepoint that joins it, reach the server
    // before the next statement runs, whichever way that statement goes.
    void heldBackLockComesFirst_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("statement without parameters") << true;
        QTest::newRow("prepared statement") << false;
    }
    void heldBackLockComesFirst()
    {
        if (!test::usePostgres()) QSKIP("PostgreSQL only: SQLite runs held-back statements at once");
        QFETCH(bool, raw);
        test::Shop shop;
        Db& db = shop.main();
        const QString mine = "select count(*) as cc from pg_locks where locktype='advisory' and granted and pid=pg_backend_pid()";
        Transaction tx(db);
        db.execRawLater("select pg_advisory_xact_lock(1, 2)");
        {
            Transaction inner(db);
            const DataTable t = raw ? db.selectRaw(mine) : selectAll(db, mine + " and :one=1", {{"one", 1}});
            QCOMPARE(t.value(0, "cc").toInt(), 1);
            execSql(db, "insert into 品牌 (品牌) values ('甲')");
        }  // the savepoint rolls back, the lock stays with the transaction
        QCOMPARE(selectAll(db, "select count(*) as cc from 品牌").value(0, "cc").toInt(), 0);
        QCOMPARE(db.selectRaw(mine).value(0, "cc").toInt(), 1);
        tx.commit();
        QCOMPARE(db.selectRaw(mine).value(0, "cc").toInt(), 0);
    }

    // A nested transaction dropped before its first statement: its savepoint
    // never left, and what was held back before it still goes.
    void droppedBeforeItsFirstStatement()
    {
        if (!test::usePostgres()) QSKIP("PostgreSQL only: SQLite runs held-back statements at once");
        test::Shop shop;
        Db& db = shop.main();
        const QString mine = "select count(*) as cc from pg_locks where locktype='advisory' and granted and pid=pg_backend_pid()";
        Transaction tx(db);
        db.execRawLater("select pg_advisory_xact_lock(1, 2)");
        { Transaction inner(db); }
        QCOMPARE(db.selectRaw(mine).value(0, "cc").toInt(), 1);
        execSql(db, "insert into 品牌 (品牌) values ('甲')");
        tx.commit();
        QCOMPARE(selectAll(db, "select count(*) as cc from 品牌").value(0, "cc").toInt(), 1);
    }

    // What a connection sets for itself when it opens is in force on it.
    void sessionSettingsInForce()
    {
        if (!test::usePostgres()) QSKIP("PostgreSQL session settings");
        test::Shop shop;
        Db& db = shop.main();
        db.setWaitLimit(7);
        QCOMPARE(db.selectRaw("show statement_timeout").value(0, "statement_timeout").toString(), QString("7s"));
        QCOMPARE(selectAll(db, "select current_setting('plan_cache_mode') as m").value(0, "m").toString(),
                 QString("force_custom_plan"));
    }

    // Statements sharing a round trip: a failure of the last one is the
    // caller's failure, with its own code, however the first ones went.
    void failureBehindHeldBackStatements()
    {
        test::Shop shop;
        Db& db = shop.main();
        db.execRawLater("select 1");
        try {
            db.execRaw("insert into 登陆 (用户) values ('admin')");
            QFAIL("duplicate operator accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.text));
        }
        QCOMPARE(db.selectRaw("select count(*) as cc from 登陆").value(0, "cc").toInt(), 1);
    }

    void nulInBoundTextNeverReachesAStatement()
    {
        test::Shop shop;
        Query q(shop.main());
        q.setSql("insert into 品牌 (品牌) values (:品牌)");
        try {
            q.bind("品牌", QString("云") + QChar(0) + QString("裳"));
            q.exec();
            QFAIL("text with NUL accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.text.contains("空字符"), qPrintable(e.text));
        }
        QCOMPARE(shop.scalar("select count(*) from 品牌").toInt(), 0);
    }

    // A statement that waits for a lock held elsewhere gives up after the
    // wait limit with a message saying so, and the connection goes on.
    void waitingForALockEnds()
    {
        test::Shop shop;
        execSql(shop.main(), "insert into 品牌 (品牌) values ('甲')");
        auto other = shop.openAnotherMain();
        Transaction holder(*other);
        execSql(*other, "update 品牌 set 品牌='乙'");
        Db& db = shop.main();
        db.setWaitLimit(1);
        try {
            Transaction tx(db);
            execSql(db, "update 品牌 set 品牌='丙'");
            tx.commit();
            QFAIL("the lock did not hold");
        } catch (const DbError& e) {
            QVERIFY2(e.isTimeout(), qPrintable(e.text));
            QVERIFY2(e.text.contains("1 秒"), qPrintable(e.text));
        }
        holder.commit();
        db.setWaitLimit(0);
        execSql(db, "update 品牌 set 品牌='丁'");
        QCOMPARE(shop.scalar("select 品牌 from 品牌").toString(), QString("丁"));
    }

    // The same statement text is prepared once per connection; two queries
    // running it at the same time still each get their own rows.
    void sameStatementNested()
    {
        test::Shop shop;
        for (const char* b : {"甲", "乙", "丙"}) execSql(shop.main(), "insert into 品牌 (品牌) values (:b)", {{"b", b}});
        const QString sql = "select 品牌 from 品牌 where 品牌<>:x order by 品牌";
        Query outer(shop.main());
        outer.setSql(sql);
        outer.bind("x", QString("乙"));
        outer.open();
        QStringList pairs;
        for (; !outer.eof(); outer.next()) {
            Query inner(shop.main());
            inner.setSql(sql);
            inner.bind("x", outer.str("品牌"));
            inner.open();
            pairs << outer.str("品牌") + ":" + QString::number(inner.fetchAll().rows.size());
        }
        QCOMPARE(pairs.size(), 2);
        for (int i = 0; i < 3; ++i) {  // reused after close, with new values
            Query q(shop.main());
            q.setSql(sql);
            q.bind("x", QString("甲"));
            q.open();
            QCOMPARE(q.str("品牌"), QString("丙"));
        }
    }

    // The server ends the connection (as after a restart): the next statement
    // outside a transaction works on a new connection, a select without the
    // user seeing anything; a change reports the loss with text and is not
    // written; a transaction that loses its connection fails whole; one that
    // finds it lost at its start runs on a new connection.
    void lostConnection_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("select") << "select";
        QTest::newRow("insert") << "insert";
        QTest::newRow("before a transaction") << "begin";
        QTest::newRow("in a transaction") << "transaction";
    }
    void lostConnection()
    {
        if (!test::usePostgres()) QSKIP("a SQLite file has no connection to lose");
        QFETCH(QString, when);
        test::Shop shop;
        Db& db = shop.main();
        auto other = shop.openAnotherMain();
        const auto killMain = [&] {
            const QVariant pid = shop.scalar("select pg_backend_pid()");
            execSql(*other, "select pg_terminate_backend(:pid)", {{"pid", pid}});
            // until the server has really ended it
            for (int i = 0; i < 100000; ++i)
                if (selectAll(*other, "select count(*) as n from pg_stat_activity where pid=:pid", {{"pid", pid}})
                        .value(0, "n").toInt() == 0)
                    return;
            QFAIL("backend still there");
        };
        execSql(db, "insert into 品牌 (品牌) values ('甲')");
        if (when == "select") {
            killMain();
            QCOMPARE(selectAll(db, "select 品牌 from 品牌 where 品牌=:b", {{"b", "甲"}}).size(), 1);
        } else if (when == "insert") {
            killMain();
            try {
                execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", "乙"}});
                QFAIL("insert on a dead connection succeeded");
            } catch (const DbError& e) {
                QVERIFY(e.isConnectionLost());
                QVERIFY2(e.text.startsWith(connectionLostText()), qPrintable(e.text));
            }
            execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", "丙"}});
        } else if (when == "begin") {
            killMain();
            Transaction tx(db);
            execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", "乙"}});
            tx.commit();
        } else {
            try {
                Transaction tx(db);
                execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", "乙"}});
                killMain();
                execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", "丙"}});
                tx.commit();
                QFAIL("transaction on a dead connection committed");
            } catch (const DbError& e) {
                QVERIFY(e.isConnectionLost());
                QVERIFY(!e.text.isEmpty());
            }
            Transaction tx(db);
            execSql(db, "insert into 品牌 (品牌) values (:b)", {{"b", "丁"}});
            tx.commit();
        }
        QStringList brands;
        for (const auto& r : selectAll(*other, "select 品牌 from 品牌 order by 品牌").rows) brands << r[0].toString();
        const QStringList expected = when == "select" ? QStringList{"甲"}
                                     : when == "insert" ? QStringList{"丙", "甲"}
                                     : when == "begin"  ? QStringList{"乙", "甲"}
                                                        : QStringList{"丁", "甲"};
        QCOMPARE(brands, expected);
        QVERIFY(!db.connectionBroken());
    }

    void hasTableSeesTablesMadeLater()
    {
        test::Shop shop;
        Db& db = shop.main();
        QVERIFY(db.hasTable("品牌"));
        QVERIFY(!db.hasTable("后来的表"));
        db.execRaw("create table 后来的表 (名称 varchar(20))");
        QVERIFY(db.hasTable("后来的表"));  // a table not found is looked for again
        QVERIFY(!db.hasTable("品牌 where 1=1"));  // a name, never text of a statement
    }

    void errorCarriesDatabaseMessage()
    {
        test::Shop shop;
        try {
            execSql(shop.main(), "select * from 没有这个表");
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.text.contains("没有这个表"));
        }
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
