// shopdesk-setup --restore: the restored shop is the shop of the backup's
// moment, the data it replaces is kept, and files that are no backup of this
// system are refused without touching anything.
#include "backupfixture.h"

#include <QProcess>
#include <QtTest>
#include <backup.h>
#include <inifile.h>
#include <install.h>
#include <restore.h>
#include <schema.h>
#include <Udm.h>

using namespace sd;
using namespace sd::test;

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run setup(const QStringList& args)
{
    QProcess p;
    p.start(QDir(qEnvironmentVariable("SHOPDESK_BIN_DIR")).filePath("shopdesk-setup"), args);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

QStringList keptCopies(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("data-恢复前-*.db")}, QDir::Files);
}

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestRestore : public QObject {
    Q_OBJECT
private slots:
    // Sell, back up, sell more, restore: stock and balances are those of the backup.
    void restoreTheBackupsMoment()
    {
        Shop shop;
        seedSellingShop(shop.main());
        sell(shop.main(), 1, 30);
        const QString file = backup::run(backup::Source::of(shop.main()), shop.file("backup"), QDate::currentDate());
        const QStringList atBackup = shopFigures(shop.main());
        sell(shop.main(), 2, 20);
        const QStringList later = shopFigures(shop.main());
        QVERIFY(later != atBackup);

        const Run r = setup({"--restore", file, "--dir", shop.dir()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList kept = keptCopies(shop.dir());
        QCOMPARE(kept.size(), 1);
        QVERIFY(r.out.contains(kept[0]));

        Db restored;
        restored.openExistingSqlite(shop.file("data.db"));
        QCOMPARE(shopFigures(restored), atBackup);
        QCOMPARE(shopFigures(shop.main()), atBackup);  // a connection open meanwhile sees it too
        QVERIFY(ownerOnly(shop.file("data.db")));
        Db before;
        before.openExistingSqlite(shop.file(kept[0]));
        QCOMPARE(shopFigures(before), later);  // nothing of the replaced data is lost

        // the restored shop sells on
        sell(restored, 1, 0);
        QVERIFY(shopFigures(restored).contains(QStringLiteral("销售单 2")));
        QCOMPARE(backup::integrityProblem(shop.file("data.db")), QString());
    }

    // The usual reason to restore: data.db is damaged. It is kept as it was and replaced.
    void restoreOverDamagedData()
    {
        Shop shop;
        QTemporaryDir elsewhere;
        seedSellingShop(shop.main());
        sell(shop.main(), 1, 30);
        const QString file = backup::run(backup::Source::of(shop.main()), elsewhere.path(), QDate::currentDate());
        const QStringList atBackup = shopFigures(shop.main());
        const QString dir = shop.dir();
        shop.main().close();
        QByteArray damaged;
        {
            QFile f(shop.file("data.db"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            damaged = f.readAll();
            for (int page = 1; page < 8; ++page) damaged.replace(page * 4096, 16, QByteArray(16, '\xA5'));
            f.seek(0);
            f.write(damaged);
        }
        QVERIFY(!backup::integrityProblem(shop.file("data.db")).isEmpty());

        const Run r = setup({"--restore", file, "--dir", dir});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList kept = keptCopies(dir);
        QCOMPARE(kept.size(), 1);
        QFile k(QDir(dir).filePath(kept[0]));
        QVERIFY(k.open(QIODevice::ReadOnly));
        QVERIFY(k.readAll().startsWith(damaged.left(8 * 4096)));
        Db restored;
        restored.openExistingSqlite(shop.file("data.db"));
        QCOMPARE(shopFigures(restored), atBackup);
        QCOMPARE(backup::integrityProblem(shop.file("data.db")), QString());
    }

    // Restores one after the other (three in one second, as a hurried user
    // does): each keeps what it replaces beside the others, and a backup of
    // a version before the unit bar codes is accepted.
    void keptCopiesNeverReplaceEachOther()
    {
        Shop shop;
        seedSellingShop(shop.main());
        QTemporaryDir elsewhere;
        QStringList backups, figures;
        for (int i = 0; i < 3; ++i) {
            sell(shop.main(), 1, 0);
            backups << backup::runKept(backup::Source::of(shop.main()), elsewhere.path(), QString("b%1-").arg(i));
            figures << shopFigures(shop.main()).join('|');
        }
        {
            Db old;
            old.openExistingSqlite(backups[0]);
            old.execRaw("drop table 商品条码");
        }
        sell(shop.main(), 2, 0);
        const QString current = shopFigures(shop.main()).join('|');
        for (const QString& b : backups) install::restore(b, shop.dir());
        const QStringList kept = keptCopies(shop.dir());
        QCOMPARE(kept.size(), 3);
        QStringList keptFigures;
        for (const QString& k : kept) {
            Db db;
            db.openExistingSqlite(shop.file(k));
            keptFigures << shopFigures(db).join('|');
            QVERIFY(ownerOnly(shop.file(k)));
        }
        keptFigures.sort();
        QStringList expected{current, figures[0], figures[1]};
        expected.sort();
        QCOMPARE(keptFigures, expected);
        QCOMPARE(shopFigures(shop.main()).join('|'), figures[2]);
    }

    // A kept name already taken (by a copy or by the -wal file of one) is
    // never reused: the next free suffix is taken.
    void reservedNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << "k.db";
        QTest::newRow("taken") << QStringList{"k.db"} << "k-2.db";
        QTest::newRow("taken twice") << QStringList{"k.db", "k-2.db"} << "k-3.db";
        QTest::newRow("only a -wal left") << QStringList{"k.db-wal"} << "k-2.db";
        QTest::newRow("another name taken") << QStringList{"k-2.db"} << "k.db";
    }
    void reservedNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& p : present) writeFile(dir.filePath(p), "kept");
        const QString got = backup::reserveFile(dir.path(), "k", ".db");
        QCOMPARE(QFileInfo(got).fileName(), expected);
        QCOMPARE(QFileInfo(got).size(), 0);
        QVERIFY(ownerOnly(got));
        for (const QString& p : present) {
            QFile f(dir.filePath(p));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("kept"));
        }
    }

    // A backup of an older version, without the tables and columns later
    // versions added, is restored; the next start adds what it lacks.
    void olderBackupIsRestored()
    {
        Shop shop;
        seedSellingShop(shop.main());
        sell(shop.main(), 1, 30);
        const QStringList figures = shopFigures(shop.main());
        const QString good = backup::run(backup::Source::of(shop.main()), shop.file("backup"), QDate::currentDate());
        const QString older = shop.file("older.db");
        QVERIFY(QFile::copy(good, older));
        {
            Db other;
            other.openExistingSqlite(older);
            for (const schema::Upgrade& u : schema::upgrades(DbKind::Access))
                for (const QString& sql : u.statements)
                    if (sql.startsWith("create trigger if not exists ")) other.execRaw("drop trigger if exists " + sql.section(' ', 5, 5));
            for (const schema::Table& t : schema::tables(schema::Database::Main)) {
                if (schema::addedLater(t.name)) {
                    other.execRaw("drop table " + t.name);
                    continue;
                }
                for (const schema::LaterIndex& i : t.laterIndexes) other.execRaw("drop index if exists " + i.name);
                for (const schema::Column& c : t.columns)
                    if (!c.since.isEmpty()) other.execRaw(QString("alter table %1 drop column %2").arg(t.name, c.name));
            }
            other.execRaw("update 版本号 set 版本号='" + schema::CurrentVersion + "'");
            other.close();
        }
        sell(shop.main(), 1, 0);
        install::restore(older, shop.dir());
        Db restored;
        restored.openExistingSqlite(shop.file("data.db"));
        QCOMPARE(shopFigures(restored), figures);
        const QStringList notes = upgradeSchema(restored, shop.patch(), restored.kindName());
        QVERIFY2(!notes.join('\n').contains("失败："), qPrintable(notes.join('\n')));
        for (const schema::Table& t : schema::tables(schema::Database::Main)) {
            QVERIFY2(restored.hasTable(t.name), qPrintable(t.name));
            for (const schema::Column& c : t.columns) {
                if (c.since.isEmpty()) continue;
                QVERIFY2(!selectAll(restored, QString("select * from pragma_table_info('%1') where name='%2'")
                                                  .arg(t.name, c.name))
                              .rows.isEmpty(),
                         qPrintable(t.name + "." + c.name));
            }
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text file") << "text" << "不是 SQLite 数据库文件";
        QTest::newRow("empty file") << "empty" << "不是 SQLite 数据库文件";
        QTest::newRow("missing file") << "missing" << "无法读取";
        QTest::newRow("another program's database") << "foreign" << "不是本系统的数据备份（缺少表：版本号、登陆";
        QTest::newRow("a column missing") << "column" << "不是本系统的数据备份（缺少列：登陆.部门）";
        QTest::newRow("symbolic link to a backup") << "link" << "符号链接";
        QTest::newRow("data.db a symbolic link") << "data link" << "符号链接";
        QTest::newRow("damaged pages") << "damaged" << "已损坏";
        QTest::newRow("cut short") << "truncated" << "已损坏";
        QTest::newRow("network-mode installation") << "network" << "网络版";
        QTest::newRow("not an installation") << "elsewhere" << "不是 shopdesk 的安装文件夹";
    }
    void refusals()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expected);
        Shop shop;
        seedSellingShop(shop.main());
        sell(shop.main(), 1, 30);
        const QString good = backup::run(backup::Source::of(shop.main()), shop.file("backup"), QDate::currentDate());
        sell(shop.main(), 1, 0);
        const QStringList figures = shopFigures(shop.main());

        QString file = shop.file("fixture.db");
        QString dir = shop.dir();
        QByteArray bytes;
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        QVERIFY(bytes.size() > 8 * 4096);
        if (fixture == "text") {
            writeFile(file, "货号,数量\nA1001,3\n");
        } else if (fixture == "empty") {
            writeFile(file, {});
        } else if (fixture == "missing") {
            file = shop.file("nothing-here.db");
        } else if (fixture == "foreign") {
            Db other;
            other.openSqlite(file);
            other.execRaw("create table notes (text text)");
            other.close();
        } else if (fixture == "column") {
            writeFile(file, bytes);
            Db other;
            other.openExistingSqlite(file);
            other.execRaw("alter table 登陆 drop column 部门");
            other.close();
        } else if (fixture == "link") {
            QVERIFY(QFile::link(good, file));
        } else if (fixture == "data link") {
            file = good;
            QVERIFY(QFile::rename(shop.file("data.db"), shop.file("elsewhere.db")));
            QVERIFY(QFile::link(shop.file("elsewhere.db"), shop.file("data.db")));
        } else if (fixture == "damaged") {
            for (int page = 1; page < 8; ++page) bytes.replace(page * 4096, 16, QByteArray(16, '\xA5'));
            writeFile(file, bytes);
        } else if (fixture == "truncated") {
            writeFile(file, bytes.left(3 * 4096));
        } else if (fixture == "network") {
            file = good;
            IniFile(shop.file("kf.ini")).writeString("运行模式", "值", "网络版");
        } else if (fixture == "elsewhere") {
            file = good;
            dir = shop.file("empty-folder");
            QVERIFY(QDir().mkpath(dir));
        }

        try {
            install::restore(file, dir);
            QFAIL("restored");
        } catch (const install::InstallError& e) {
            QVERIFY2(e.text.contains(expected), qPrintable(e.text));
        }
        QCOMPARE(shopFigures(shop.main()), figures);
        QCOMPARE(keptCopies(shop.dir()), QStringList());
        QVERIFY(!QFile::exists(QDir(dir).filePath("data.db")) || dir == shop.dir());

        // the program says the same and ends with an error code
        const Run r = setup({"--restore", file, "--dir", dir});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        QCOMPARE(shopFigures(shop.main()), figures);
    }
};

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
