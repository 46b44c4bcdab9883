// Automatic backups: which copies are kept, a consistent copy while another
// till is mid-sale, the schedule at start and close, and a failure told once.
#include "backupfixture.h"

#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>
#include <Umain.h>
#include <appcontext.h>
#include <applog.h>
#include <backup.h>

using namespace sd;
using namespace sd::test;

namespace {

QList<QDate> range(const QDate& from, const QDate& to)
{
    QList<QDate> out;
    for (QDate d = from; d <= to; d = d.addDays(1)) out << d;
    return out;
}

QDate day(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

QStringList iso(const QList<QDate>& days)
{
    QStringList out;
    for (const QDate& d : days) out << d.toString(Qt::ISODate);
    return out;
}

QStringList logLines(const QString& containing)
{
    QFile f(AppLog::fileName());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (l.contains(containing)) out << l;
    return out;
}

bool canDump() { return !usePostgres() || !backup::pgDumpProgram().isEmpty(); }

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void expired_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QDate>("keep");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("fewer than 14 copies") << range(day("2026-12-01"), day("2026-12-10")) << day("2026-12-10")
                                              << QStringList();
        QTest::newRow("20 days of one month") << range(day("2026-12-01"), day("2026-12-20")) << day("2026-12-20")
                                              << iso(range(day("2026-12-01"), day("2026-12-06")));
        // The last 14 days, and the last copy of each earlier month.
        QTest::newRow("three months of daily copies")
            << range(day("2026-09-01"), day("2026-11-30")) << day("2026-11-30")
            << iso(range(day("2026-09-01"), day("2026-09-29")) + range(day("2026-10-01"), day("2026-10-30"))
                   + range(day("2026-11-01"), day("2026-11-16")));
        // A shop closed from March to December keeps the newest 14 copies across the gap.
        QTest::newRow("months without copies")
            << range(day("2026-03-01"), day("2026-03-31")) + range(day("2026-12-01"), day("2026-12-05"))
            << day("2026-12-05") << iso(range(day("2026-03-01"), day("2026-03-22")));
        // Month-end copies of 30 months: the newest 14 stay, the 12 newest months are among them.
        {
            QList<QDate> ends;
            for (QDate m = day("2024-07-01"); m <= day("2026-12-01"); m = m.addMonths(1))
                ends << m.addMonths(1).addDays(-1);
            QTest::newRow("month ends only") << ends << ends.last() << iso(ends.mid(0, ends.size() - 14));
        }
        // The clock went back: the copy just written stays although it is not among the newest.
        QTest::newRow("copy written with an earlier date")
            << range(day("2026-12-01"), day("2026-12-20")) << day("2026-12-03")
            << iso({day("2026-12-01"), day("2026-12-02"), day("2026-12-04"), day("2026-12-05"), day("2026-12-06")});
    }
    void expired()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QDate, keep);
        QFETCH(QStringList, expected);
        QCOMPARE(iso(backup::expired(days, keep)), expected);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QDate>("expected");  // invalid: not a daily copy
        QTest::newRow("sqlite copy") << "data-2026-12-16.db" << false << day("2026-12-16");
        QTest::newRow("dump") << "data-2026-12-16.dump" << true << day("2026-12-16");
        QTest::newRow("dump in standalone mode") << "data-2026-12-16.dump" << false << QDate();
        QTest::newRow("copy being written") << "data-2026-12-16.db.part" << false << QDate();
        QTest::newRow("no such day") << "data-2026-02-30.db" << false << QDate();
        QTest::newRow("kept before a restore") << "data-恢复前-20261216-101500.db" << false << QDate();
        QTest::newRow("other file") << "notes.txt" << false << QDate();
        // A line feed at the end of a name is part of it: that file is not a daily copy, and is never pruned.
        QTest::newRow("copy's name and a line feed") << "data-2026-12-16.db\n" << false << QDate();
        QTest::newRow("dump's name and a line feed") << "data-2026-12-16.dump\n" << true << QDate();
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, postgres);
        QFETCH(QDate, expected);
        QCOMPARE(backup::dayOf(name, postgres).value_or(QDate()), expected);
        if (expected.isValid()) QCOMPARE(backup::fileName(expected, postgres), name);
    }

    // Another till is in the middle of a sale while the copy is taken: the copy
    // holds every committed sale and nothing of the open one, and nobody waits.
    void copyWhileAnotherTillSells()
    {
        if (!canDump()) QSKIP("pg_dump is not installed");
        Shop shop;
        seedSellingShop(shop.main());
        sell(shop.main(), 1, 30);
        const QStringList committed = shopFigures(shop.main());

        auto other = shop.openAnotherMain();
        other->begin();
        sell(*other, 2, 0);
        const QString dir = shop.file(QStringLiteral("backup"));
        const QDate today = QDate::currentDate();
        const QString file = backup::run(backup::Source::of(shop.main()), dir, today);
        other->commit();
        QVERIFY(shopFigures(shop.main()) != committed);

        QCOMPARE(file, QDir(dir).filePath(backup::fileName(today, usePostgres())));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        QVERIFY(ownerOnly(file));
        QVERIFY(!backup::dueAtStart(dir, today, usePostgres()));
        QVERIFY(backup::dueAtStart(dir, today.addDays(1), usePostgres()));

        Db copy;
        QString restoredDb;
        if (usePostgres()) {
            restoredDb = createPgDatabase();
            const PgParams pg = pgServer(restoredDb);
            QProcess p;
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("PGPASSWORD", pg.password);
            p.setProcessEnvironment(env);
            p.start(QFileInfo(backup::pgDumpProgram()).dir().filePath("pg_restore"),
                    {"--no-owner", "-h", pg.host, "-p", QString::number(pg.port), "-U", pg.user, "-d", restoredDb, file});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            copy.openPostgres(pg);
        } else {
            // one self-contained file in rollback-journal mode (header bytes 18 and 19 are 1)
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray header = f.read(20);
            QCOMPARE(header.left(16), QByteArray("SQLite format 3", 16));
            QCOMPARE(int(header[18]), 1);
            QCOMPARE(int(header[19]), 1);
            QCOMPARE(backup::integrityProblem(file), QString());
            copy.openExistingSqlite(file);
        }
        QCOMPARE(shopFigures(copy), committed);
        copy.close();
        if (!restoredDb.isEmpty()) dropPgDatabase(restoredDb);
    }

    // The copy goes a few pages at a time while another till commits a sale
    // after each of the first steps: it finishes and holds exactly the sales
    // committed when it started, never a mix and never the later ones.
    void copyInStepsWhileAnotherTillCommits()
    {
        if (usePostgres()) QSKIP("the copy in steps is SQLite's");
        Shop shop;
        seedSellingShop(shop.main());
        sell(shop.main(), 1, 30);
        // Pages enough for many steps.
        execSql(shop.main(), "with recursive n(i) as (select 1 union all select i+1 from n where i<1000) "
                             "insert into 商品列表 (货号,商品名称) select 'P' || i, hex(randomblob(300)) from n");
        const QStringList committed = shopFigures(shop.main());

        auto other = shop.openAnotherMain();
        int steps = 0;
        const QString target = shop.file("copy.db");
        backup::copySqlite(shop.main().fileName(), target, 4, [&] {
            if (++steps <= 20) sell(*other, 1, 0);
        });
        QVERIFY(steps > 20);
        QVERIFY(shopFigures(shop.main()) != committed);
        QCOMPARE(backup::integrityProblem(target), QString());
        Db copy;
        copy.openExistingSqlite(target);
        QCOMPARE(shopFigures(copy), committed);
    }

    // The day's copy is written again over the old one; older copies are
    // pruned, files that are not copies of this engine are left alone.
    void pruneAfterWriting()
    {
        if (!canDump()) QSKIP("pg_dump is not installed");
        Shop shop;
        const bool pg = usePostgres();
        const QString dir = shop.file(QStringLiteral("backup"));
        QDir().mkpath(dir);
        const QDate today = QDate::currentDate();
        const QList<QDate> old = range(today.addDays(-20), today);
        for (const QDate& d : old) {
            QFile f(QDir(dir).filePath(backup::fileName(d, pg)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList others = {QStringLiteral("notes.txt"), backup::fileName(today.addDays(-30), !pg)};
        for (const QString& n : others) {
            QFile f(QDir(dir).filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString file = backup::run(backup::Source::of(shop.main()), dir, today);
        QVERIFY(QFileInfo(file).size() > 0);  // the stale copy of today was replaced

        QStringList expected = others;
        const QList<QDate> gone = backup::expired(old, today);
        for (const QDate& d : old)
            if (!gone.contains(d)) expected << backup::fileName(d, pg);
        expected.sort();
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), expected);
        QVERIFY(!gone.isEmpty());
    }

    // The first start of a day schedules a backup; a second start the same day
    // does not; closing the main window backs up again.
    void backupAtStartAndClose()
    {
        if (!canDump()) QSKIP("pg_dump is not installed");
        Shop shop;
        ui::Script script;
        AppContext = AppContextData();
        TFmain w;
        w.show();
        w.FormShow();
        auto* service = backup::service(&w);
        QVERIFY(service->isScheduled());
        service->backupInBackground();
        service->waitForIdle();
        const QString copy = QDir(backup::folder()).filePath(backup::fileName(QDate::currentDate(), usePostgres()));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(logLines(QStringLiteral("数据备份完成")).size(), 1);

        w.FormShow();
        QVERIFY(!service->isScheduled());
        QCOMPARE(logLines(QStringLiteral("数据备份完成")).size(), 1);

        script.answer(ui::Answer::Ok);
        w.close();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("确实要离开吗？")});
        QCOMPARE(logLines(QStringLiteral("数据备份完成")).size(), 2);
        QVERIFY(!service->statusLabel()->isVisible());
    }

    // Network mode on a workstation without pg_dump: no backup, said once in
    // the log, nothing in the status bar.
    void networkModeWithoutPgDump()
    {
        if (!usePostgres()) QSKIP("network mode only");
        Shop shop;
        ui::Script script;
        AppContext = AppContextData();
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", shop.file(QStringLiteral("no-programs-here")).toLocal8Bit());
        TFmain w;
        w.show();
        w.FormShow();
        w.FormShow();
        auto* service = backup::service(&w);
        QVERIFY(!service->isScheduled());
        script.answer(ui::Answer::Ok);
        w.close();
        qputenv("PATH", path);
        QCOMPARE(logLines(QStringLiteral("未安装 pg_dump")).size(), 1);
        QCOMPARE(logLines(QStringLiteral("数据备份")), QStringList());
        QVERIFY(!QDir(backup::folder()).exists());
        QVERIFY(!service->statusLabel()->isVisible());
    }

    // A backup folder that cannot be created: the shop goes on, the first
    // failure shows in the status bar, every failure is logged.
    void failureToldOnce()
    {
        if (usePostgres()) QSKIP("the same on both engines");
        Shop shop;
        ui::Script script;
        AppContext = AppContextData();
        for (const char* name : {"blocker1", "blocker2"}) {
            QFile f(shop.file(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        settings::write(backup::Folder, QStringLiteral("blocker1/backup"));
        TFmain w;
        w.show();
        w.FormShow();
        auto* service = backup::service(&w);
        service->backupInBackground();
        service->waitForIdle();
        QLabel* label = w.sb1()->findChild<QLabel*>(QStringLiteral("backupStatus"));
        QVERIFY(label && label->isVisible());
        QVERIFY2(label->text().startsWith(QStringLiteral("数据备份失败")), qPrintable(label->text()));
        QVERIFY(label->text().contains(QStringLiteral("blocker1")));
        const QString told = label->text();

        settings::write(backup::Folder, shop.file(QStringLiteral("blocker2/backup")));
        script.answer(ui::Answer::Ok);
        w.close();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("确实要离开吗？")});
        const QStringList failures = logLines(QStringLiteral("数据备份失败"));
        QCOMPARE(failures.size(), 2);
        QVERIFY(failures[1].contains(QStringLiteral("blocker2")));
        QCOMPARE(label->text(), told);
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
