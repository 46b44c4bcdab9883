// The schema upgrade from buding.db, on both engines.
#include <QtTest>
#include <QFile>
#include <Udm.h>
#include <applog.h>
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
                // An older installation has no triggers of the daily summary either.
                for (const QString& name : schema::dailySummaryTriggers(main.kind()))
                    execSql(main, main.isPostgres() ? "drop function " + name + "() cascade" : "drop trigger " + name);
                for (const schema::Upgrade& u : schema::upgrades(main.kind())) {
                    for (const QString& sql : u.statements) {
                        if (!sql.startsWith("create table if not exists ")) continue;
                        execSql(main, "drop table " + sql.section(' ', 5, 5));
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
