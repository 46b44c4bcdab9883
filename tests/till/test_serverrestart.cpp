// A PostgreSQL server restarted while the till waits: the next sale posts the
// first time. The test runs its own throwaway cluster, since restarting the
// shared one would end the connections of every test running beside it.
#include "tillfixture.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace sd;
using namespace sd::test;

namespace {

QString serverScript()
{
    return qEnvironmentVariable("SHOPDESK_SOURCE_DIR") + QStringLiteral("/scripts/pg-test-server.sh");
}

// Runs the script; its output on success.
QString runScript(const QStringList& args)
{
    QProcess p;
    p.start(serverScript(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(serverScript()), qPrintable(args.join(' ')),
               p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestServerRestart : public QObject {
    Q_OBJECT
    QString clusterDir_;

private slots:
    void initTestCase()
    {
        if (!usePostgres() || !pgConfigured()) QSKIP("needs the PostgreSQL test server's tools");
        static QTemporaryDir parent(QDir::tempPath() + QStringLiteral("/sd-restart-XXXXXX"));
        clusterDir_ = parent.filePath(QStringLiteral("pg"));
        // "export NAME=value" lines: this process's tests use the new cluster.
        for (const QString& line : runScript({QStringLiteral("start"), clusterDir_}).split(u'\n', Qt::SkipEmptyParts)) {
            const QString assignment = line.section(u' ', 1);
            qputenv(qPrintable(assignment.section(u'=', 0, 0)), assignment.section(u'=', 1).toUtf8());
        }
    }
    void cleanupTestCase()
    {
        if (!clusterDir_.isEmpty()) runScript({QStringLiteral("stop"), clusterDir_});
    }

    void secondSalePostsTheFirstTime_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("fast") << "fast";
        QTest::newRow("immediate") << "immediate";
    }
    void secondSalePostsTheFirstTime()
    {
        QFETCH(QString, mode);
        TillFixture f;
        f.scan("A1001");
        f.payCash();
        f.scan("B2001", "M", "白");
        // The ticket is on the screen; the server goes down and comes back
        // while nobody touches the till.
        runScript({QStringLiteral("restart"), clusterDir_, mode});
        f.payCash();
        QVERIFY2(f.script.unexpectedDialogs.isEmpty(), qPrintable(f.script.unexpectedDialogs.join(',')));
        QCOMPARE(f.script.texts(), QStringList());
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(2));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='M' and 颜色='白'"), Money(3));
        QCOMPARE(f.lines(), 0);
    }
};

QTEST_MAIN(TestServerRestart)
#include "test_serverrestart.moc"
