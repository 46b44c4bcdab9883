// The schema upgrade from buding.db, on both engines.
#include <QtTest>
#include <QFile>
#include <Udm.h>
#include <Ushujv_chushihua.h>
#include <applog.h>
#include <money.h>
#include <schema.h>
#include <testsupport.h>

using namespace sd;

namespace {

struct Fixture {
    test::Shop shop;
    QString kind = shop.main().kindName();
    QString other = kind == "sql" ? "access" : "sql";
    Db patchWriter;  // the program only reads buding.db

    Fixture()
    {
        patchWriter.openExistingSqlite(shop.file("buding.db"));
        execSql(patchWriter, "delete from 命令表");
        execSql(shop.main(), "create table 升级记录 (说明 varchar(50))");
    }
    void command(const QString& version, const QString& db, const QString& sql)
    {
        execSql(patchWriter, "insert into 命令表 (版本号,数据库,sql语句) values (:v,:d,:s)",
                {{"v", version}, {"d", db}, {"s", sql}});
    }
    void recordStep(const QString& version, const QString& db, const QString& text)
    {
        command(version, db, QString("insert into 升级记录 (说明) values ('%1')").arg(text));
    }
    void setCurrent(const QString& v)
    {
        execSql(shop.main(), "delete from 版本号");
        if (!v.isNull()) execSql(shop.main(), "insert into 版本号 (版本号) values (:v)", {{"v", v}});
    }
    QStringList steps()
    {
        QStringList out;
        for (const auto& r : selectAll(shop.main(), "select 说明 from 升级记录 order by 说明").rows) out << r[0].toString();
        return out;
    }
    QStringList versionRows()
    {
        QStringList out;
        for (const auto& r : selectAll(shop.main(), "select 版本号 from 版本号").rows) out << r[0].toString();
        return out;
    }
    QStringList run() { return upgradeSchema(shop.main(), shop.patch(), kind); }
};

// Tables with their columns and types, and indexes with their columns, as
// the engine's catalogue describes them.
QStringList catalogue(Db& db)
{
    const QStringList queries =
        db.isPostgres()
            ? QStringList{"select table_name, column_name, data_type, character_maximum_length, numeric_precision, "
                          "numeric_scale, is_nullable, is_identity, column_default from information_schema.columns "
                          "where table_schema='public' order by table_name, ordinal_position",
                          "select tablename, indexname, indexdef from pg_indexes where schemaname='public' order by 2"}
            : QStringList{"select name, strict from pragma_table_list where schema='main' order by 1",
                          "select m.name, p.cid, p.name, p.type, p.\"notnull\", p.pk, p.dflt_value from sqlite_master m, "
                          "pragma_table_info(m.name) p where m.type='table' order by 1, 2",
                          "select m.name, l.name, l.\"unique\", l.origin, i.seqno, i.name from sqlite_master m, "
                          "pragma_index_list(m.name) l, pragma_index_info(l.name) i where m.type='table' "
                          "order by 1, 2, 5",
                          "select type, name, tbl_name from sqlite_master where type in ('trigger','view') order by 2"};
    QStringList out;
    for (const QString& sql : queries) {
        for (const auto& r : selectAll(db, sql).rows) {
            QStringList cells;
            for (const QVariant& v : r) cells << v.toString();
            out << cells.join('|');
        }
    }
    return out;
}

}  // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void pendingRange_data()
    {
        QTest::addColumn<QString>("current");  // null: empty version table
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("older runs the newer steps") << "201201010000" << QStringList{"b", "c"} << "201209170000";
        QTest::newRow("equal runs nothing") << "201209170000" << QStringList{} << "201209170000";
        QTest::newRow("newer database is set back") << "201301010000" << QStringList{} << "201209170000";
        QTest::newRow("empty table runs everything") << QString() << QStringList{"a", "b", "c"} << "201209170000";
        QTest::newRow("dots are removed") << "2012.01.01.00.00" << QStringList{"b", "c"} << "201209170000";
    }
    void pendingRange()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, ran);
        QFETCH(QString, recorded);
        Fixture f;
        f.recordStep("201101010000", f.kind, "a");
        f.recordStep("201205010000", f.kind, "b");
        f.recordStep("201209170000", f.kind, "c");
        f.recordStep("201205010000", f.other, "other kind");
        f.setCurrent(current);
        f.run();
        QCOMPARE(f.steps(), ran);
        QCOMPARE(f.versionRows(), QStringList{recorded});
    }

    // Filling a later table from a large shop's rows outlasts a till's wait
    // limit: the upgrade's statements run under their own, and the
    // connection gets its limit back afterwards.
    void statementsRunWithoutTheTillsWaitLimit()
    {
        Fixture f;
        if (!f.shop.main().isPostgres()) QSKIP("SQLite has no limit on a statement's time");
        f.shop.main().setWaitLimit(7);
        f.command("201205010000", f.kind, "insert into 升级记录 (说明) select current_setting('statement_timeout')");
        f.setCurrent("201201010000");
        f.run();
        QCOMPARE(f.steps(), QStringList{"1h"});
        QCOMPARE(f.shop.scalar("select current_setting('statement_timeout')").toString(), QString("7s"));
    }

    void noRowsOfTheKindRecordsEmpty()
    {
        Fixture f;
        f.recordStep("201205010000", f.other, "other kind");
        f.setCurrent("201101010000");
        QVERIFY(f.run().isEmpty());
        QCOMPARE(f.steps(), QStringList{});
        QCOMPARE(f.versionRows(), QStringList{""});
    }

    void failingStatementIsSkipped()
    {
        Fixture f;
        f.recordStep("201201010001", f.kind, "x");
        f.command("201201010002", f.kind, "alter table 没有这个表 add 列 int");
        f.recordStep("201201010003", f.kind, "z");
        f.setCurrent("201101010000");
        QFile::remove(AppLog::fileName());
        const QStringList notes = f.run();
        QCOMPARE(f.steps(), (QStringList{"x", "z"}));
        QCOMPARE(f.versionRows(), QStringList{"201201010003"});
        QCOMPARE(notes.size(), 3);
        QVERIFY(notes[0].startsWith("成功执行："));
        QVERIFY(notes[1].startsWith("失败：alter table 没有这个表"));
        QFile log(AppLog::fileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains("失败：alter table 没有这个表"));
    }

    // An installation made before the indexes of later versions gets them
    // from the shipped buding.db at start, and running them again changes nothing.
    void missingIndexesAreAddedAtStart()
    {
        test::Shop shop;
        Db& main = shop.main();
        const QString names = main.isPostgres()
                                  ? "select indexname from pg_indexes where schemaname='public' and indexname like 'ix%' order by 1"
                                  : "select name from sqlite_master where type='index' and name like 'ix%' order by 1";
        const auto indexes = [&] {
            QStringList out;
            for (const auto& r : selectAll(main, names).rows) out << r[0].toString();
            return out;
        };
        const QStringList created = indexes();
        QVERIFY(created.contains("ix_stocklist"));
        for (const QString& i : created) execSql(main, "drop index " + i);
        QCOMPARE(indexes(), QStringList{});
        for (int round = 0; round < 2; ++round) {
            execSql(main, "update 版本号 set 版本号=:v", {{"v", schema::CurrentVersion}});
            const QStringList notes = upgradeSchema(main, shop.patch(), main.kindName());
            QVERIFY2(!notes.join('\n').contains("失败："), qPrintable(notes.join('\n')));
            QCOMPARE(indexes(), created);
            QCOMPARE(selectAll(main, "select 版本号 from 版本号").value(0, "版本号").toString(),
                     schema::upgrades(main.kind()).last().version);
        }
    }

    // An installation of the first version (without the tables, columns and
    // indexes later versions added) ends, after the upgrade at start, with
    // the schema of a new installation; a new installation starting runs the
    // same statements harmlessly.
    void upgradedInstallationMatchesANewOne()
    {
        test::Shop shop;
        Db& main = shop.main();
        const QStringList fresh = catalogue(main);
        QVERIFY(fresh.join('\n').contains("商品条码"));
        for (bool previous : {false, true}) {
            if (previous) {
                // Its tables and their triggers (on SQLite a trigger naming a
                // missing table would stop "drop column" below); an older
                // installation has no triggers of the daily summary either.
                for (const QString& name : schema::dailySummaryTriggers(main.kind()))
                    execSql(main, main.isPostgres() ? "drop function if exists " + name + "() cascade" : "drop trigger if exists " + name);
                for (const schema::Upgrade& u : schema::upgrades(main.kind())) {
                    for (const QString& sql : u.statements) {
                        if (!sql.startsWith("create table if not exists ") && !sql.startsWith("create trigger if not exists "))
                            continue;
                        execSql(main, "drop " + sql.section(' ', 1, 1) + " if exists " + sql.section(' ', 5, 5));
                    }
                }
                for (const schema::Table& t : schema::tables(schema::Database::Main)) {
                    for (const schema::LaterIndex& i : t.laterIndexes) execSql(main, "drop index if exists " + i.name);
                    for (const schema::Column& c : t.columns) {
                        if (!c.since.isEmpty()) execSql(main, QString("alter table %1 drop column %2").arg(t.name, c.name));
                    }
                }
                QVERIFY(!catalogue(main).join('\n').contains("商品条码"));
            }
            execSql(main, "update 版本号 set 版本号=:v", {{"v", schema::CurrentVersion}});
            const QStringList notes = upgradeSchema(main, shop.patch(), main.kindName());
            QVERIFY2(!notes.join('\n').contains("失败："), qPrintable(notes.join('\n')));
            QVERIFY(notes.join('\n').contains("商品条码"));
            QCOMPARE(catalogue(main), fresh);
        }
    }

    // The character pairs and triples of 货号 follow the articles through
    // every change, to the data initialisation's emptying; the upgrade that
    // fills each table for an older installation (or a restored older
    // backup) writes the same rows, run once or twice.
    void articlePairsFollowTheArticles_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("version");
        QTest::newRow("pairs") << 2 << schema::PairSearchUpgradeVersion;
        QTest::newRow("triples") << 3 << schema::TripleSearchUpgradeVersion;
    }
    void articlePairsFollowTheArticles()
    {
        QFETCH(int, length);
        QFETCH(QString, version);
        const schema::ArticleGrams grams = schema::articleGrams(length);
        test::Shop shop;
        Db& main = shop.main();
        const QStringList numbers = {"AB-1", "红蓝ab", "x", "", "ABAB", "aB-1", QString("Xy").repeated(main.isPostgres() ? 127 : 150) + "Z" /* the column's length, beyond on SQLite */, "Q9-DEL"};
        {
            Transaction tx(main);
            for (int id = 1; id <= numbers.size(); ++id)
                execSql(main, "insert into 商品列表 (id,货号) values (:id,:h)", {{"id", id}, {"h", numbers[id - 1]}});
            execSql(main, "insert into 商品列表 (id,货号) values (100,null)");
            execSql(main, "update 商品列表 set 货号='OLD-蓝' where id=1");
            execSql(main, "update 商品列表 set 货号='Q9' where id=1");
            execSql(main, "delete from 商品列表 where id=8");
            execSql(main, "update 商品列表 set id=50 where id=5");
            execSql(main, "update 商品列表 set 数量=3, 商品名称='改名'");
            execSql(main, "update 商品列表 set 货号=null where id=3");
            tx.commit();
        }
        // Every `length` neighbouring characters, ASCII letters in lower case
        // (the only letters with a case here, so both engines fold them alike).
        QStringList expected;
        for (const auto& r : selectAll(main, "select id, 货号 from 商品列表").rows) {
            QString n = r[1].toString();
            for (QChar& c : n)
                if (c.unicode() < 128) c = c.toLower();
            QSet<QString> pairs;
            for (int i = 0; i + length <= n.size(); ++i) pairs.insert(n.mid(i, length));
            for (const QString& p : pairs) expected << p + '|' + r[0].toString();
        }
        expected.sort();
        const auto table = [&] {
            QStringList out;
            for (const auto& r : selectAll(main, "select " + grams.column + ", 商品编码 from " + grams.table).rows)
                out << r[0].toString() + '|' + r[1].toString();
            out.sort();
            return out;
        };
        QCOMPARE(table(), expected);
        execSql(main, "delete from " + grams.table);
        for (int round = 0; round < 2; ++round) {
            for (const QString& sql : schema::upgradeTables(main.kind(), version)) main.execRaw(sql);
            QCOMPARE(table(), expected);
        }
        initialise(main, {.articles = true});  // the data initialisation empties 商品列表
        QCOMPARE(table(), QStringList{});
    }

    // An installation with sales from before the daily summary gets it at
    // start, filled from its rows as the triggers would have kept it; run
    // again, the upgrade gives the same.
    void dailySummaryIsFilledFromTheSales()
    {
        test::Shop shop;
        Db& main = shop.main();
        const char* sales[] = {
            "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,现金收入,账户支付,代金卷,信用卡收取,折后金额) "
            "values ('LS1','1','零售','2012-09-01 10:00:00','甲','小周',70,0,0,30,100)",
            "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,现金收入,账户支付,代金卷,信用卡收取,折后金额) "
            "values ('LS2','2','零售','2012-09-02','乙',null,-20.5,0,0,0,-20.5)",
            "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,现金收入,折后金额) "
            "values ('PF3','3','批发','2012-09-02 00:00:01','甲','小周',400,400)",
            "insert into 销售支付 (销售单号,方式,金额) values ('LS1','现金',70),('LS1','支付宝',30),('LS2','现金',-20.5),('LS9','微信',5)",
            "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,商品类别,尺码,颜色,数量,金额合计,利润) values "
            "('1','零售','2012-09-01 10:00:00','甲','T恤','上衣','S','黑',2,100,40),"
            "('2','零售','2012-09-02','乙','T恤','上衣','M',null,-1,-20.5,-8.25),"
            "('PF3','批发','2012-09-02 00:00:01','甲','长裤',null,'M','白',10,400,150),"
            "('0','零售',null,'甲','长裤','裤子','L','白',1,1,1)",
        };
        for (const char* sql : sales) execSql(main, QString::fromUtf8(sql));
        const auto summary = [&] {
            QStringList out;
            for (const auto& r : selectAll(main, "select * from 销售日汇总 order by 日期,维度,值").rows) {
                QStringList cells{r[0].toString(), r[1].toString(), r[2].toString()};
                for (int c = 3; c < r.size(); ++c) cells << Money::fromVariant(r[c]).toString();
                out << cells.join('|');
            }
            return out;
        };
        const QStringList kept = summary();
        QVERIFY(kept.contains("2012-09-02|退货||-1|-20.5|-8.25|0|0|0|0|0|0"));
        QVERIFY(kept.contains("2012-09-01|支付方式|支付宝|0|0|0|0|0|0|0|0|30"));
        QVERIFY(kept.contains("|全部||1|1|1|0|0|0|0|0|0"));  // a line without a date
        // The installation as it was before the summary.
        for (const QString& name : schema::dailySummaryTriggers(main.kind()))
            execSql(main, main.isPostgres() ? "drop function if exists " + name + "() cascade" : "drop trigger if exists " + name);
        execSql(main, "drop table 销售日汇总");
        for (int round = 0; round < 2; ++round) {
            execSql(main, "update 版本号 set 版本号=:v", {{"v", schema::CurrentVersion}});
            const QStringList notes = upgradeSchema(main, shop.patch(), main.kindName());
            QVERIFY2(!notes.join('\n').contains("失败："), qPrintable(notes.join('\n')));
            QCOMPARE(summary(), kept);
        }
        // And the triggers are back.
        execSql(main, "delete from 销售明细表 where 销售单号='PF3'");
        QVERIFY(!summary().contains("2012-09-02|颜色|白|10|400|150|0|0|0|0|0|0"));
        QVERIFY(kept.contains("2012-09-02|颜色|白|10|400|150|0|0|0|0|0|0"));
    }

    void startupShowsErrorsOutsideTheProtectionAndGoesOn()
    {
        Fixture f;
        execSql(f.shop.main(), "drop table 版本号");
        ui::Script s;
        QVERIFY_THROWS_EXCEPTION(DbError, f.run());
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
