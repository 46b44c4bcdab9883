// Start-up: the run mode from kf.ini and every failure path.
#include <QtTest>
#include <Udm.h>
#include <inifile.h>
#include <install.h>
#include <kfini.h>
#include <paths.h>
#include <scramble.h>
#include <skin.h>
#include <testsupport.h>

Q_DECLARE_METATYPE(sd::IniFile::Encoding)

using namespace sd;

namespace {

// A standalone installation in a temporary folder, with kf.ini as the test writes it.
struct Install {
    QTemporaryDir dir;
    ui::Script script;
    int linkconfStarts = 0;
    Install()
    {
        install::Options o;
        o.dir = dir.path();
        o.adminPassword = "admin";
        install::create(o);
        QFile::remove(dir.filePath("kf.ini"));
        Paths::setHome(dir.path());
        TDM::launchLinkconf = [this] { ++linkconfStarts; };
    }
    ~Install() { Paths::setHome(QString()); }
    void kf(const QString& section, const QString& value)
    {
        IniFile(dir.filePath("kf.ini")).writeString(section, "值", value);
    }
    void kfRaw(const QByteArray& gbkText)
    {
        QFile f(dir.filePath("kf.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbkText);
    }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void runMode_data()
    {
        QTest::addColumn<QByteArray>("kfIni");  // UTF-8 here, written in the encoding; empty: no file
        QTest::addColumn<IniFile::Encoding>("encoding");
        QTest::addColumn<bool>("network");
        const auto gbk = IniFile::Encoding::Gbk;
        QTest::newRow("no kf.ini") << QByteArray() << gbk << false;
        QTest::newRow("empty value") << QByteArray("[运行模式]\r\n值=\r\n") << gbk << false;
        QTest::newRow("standalone") << QByteArray("[运行模式]\r\n值=单机版\r\n") << gbk << false;
        QTest::newRow("one character more") << QByteArray("[运行模式]\r\n值=网络版2\r\n") << gbk << false;
        QTest::newRow("written default") << QByteArray("[运行模式]\r\n值=default\r\n") << gbk << false;
        QTest::newRow("network, blanks dropped") << QByteArray("[运行模式]\r\n值= 网络版 \r\n") << gbk << true;
        // saved by a Linux editor
        QTest::newRow("network, UTF-8") << QByteArray("[运行模式]\n值=网络版\n") << IniFile::Encoding::Utf8 << true;
        QTest::newRow("network, UTF-8 with BOM") << QByteArray("[运行模式]\n值=网络版\n") << IniFile::Encoding::Utf8Bom << true;
        QTest::newRow("network, UTF-16 with BOM") << QByteArray("[运行模式]\r\n值=网络版\r\n") << IniFile::Encoding::Utf16LeBom << true;
        QTest::newRow("standalone, UTF-8") << QByteArray("[运行模式]\n值=单机版\n") << IniFile::Encoding::Utf8 << false;
    }
    void runMode()
    {
        QFETCH(QByteArray, kfIni);
        QFETCH(IniFile::Encoding, encoding);
        QFETCH(bool, network);
        Install in;
        if (!kfIni.isEmpty()) in.kfRaw(IniFile::encode(QString::fromUtf8(kfIni), encoding));
        TDM dm;
        const bool started = dm.create();
        QCOMPARE(dm.networkMode(), network);
        if (network) {
            // "服务器" missing: the server is named "default" and the connection fails
            QVERIFY(!started);
            QCOMPARE(in.script.texts(), QStringList{"连接失败，请您先进行数据库设置！！"});
            QCOMPARE(in.linkconfStarts, 1);
        } else {
            QVERIFY(started);
            QVERIFY(dm.ADOConnection1().isOpen());
            QCOMPARE(in.script.messages.size(), 0);
            QCOMPARE(in.linkconfStarts, 0);
        }
    }

    void standaloneWithoutDatabaseEnds()
    {
        Install in;
        QFile::remove(in.dir.filePath("data.db"));
        TDM dm;
        QVERIFY(!dm.create());
        QCOMPARE(in.script.messages.size(), 1);
        QVERIFY(in.script.lastText().contains("data.db"));
        QCOMPARE(in.linkconfStarts, 0);
    }

    void standaloneWithBrokenDatabaseEnds()
    {
        Install in;
        QFile f(in.dir.filePath("data.db"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
        f.close();
        TDM dm;
        QVERIFY(!dm.create());
        QCOMPARE(in.script.messages.size(), 1);
        QCOMPARE(in.script.messages[0].kind, ui::Kind::Error);
    }

    // A data.db that is not ours ends the start with a message naming the
    // file, and the file is left exactly as it was.
    void foreignDatabaseEnds_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("zero-length") << true;
        QTest::newRow("another program's") << false;
    }
    void foreignDatabaseEnds()
    {
        QFETCH(bool, empty);
        Install in;
        const QString file = in.dir.filePath("data.db");
        QFile::remove(file);
        if (empty) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            Db other;
            other.openSqlite(file);
            other.execRaw("pragma journal_mode=delete");
            other.execRaw("create table notes (id integer primary key, text text)");
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        {
            TDM dm;
            QVERIFY(!dm.create());
        }
        QCOMPARE(in.script.messages.size(), 1);
        QCOMPARE(in.script.messages[0].kind, ui::Kind::Error);
        QVERIFY2(in.script.lastText().contains(QFileInfo(file).absoluteFilePath()), qPrintable(in.script.lastText()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!QFile::exists(file + "-wal"));
    }

    void oversizedKfIniEnds()
    {
        Install in;
        in.kfRaw("[运行模式]\r\n值=网络版\r\n" + QByteArray(MaxSettingsFileSize, ' '));
        TDM dm;
        QVERIFY(!dm.create());
        QCOMPARE(in.script.messages.size(), 1);
        QVERIFY2(in.script.lastText().contains("kf.ini"), qPrintable(in.script.lastText()));
        QCOMPARE(in.linkconfStarts, 0);
    }

    // A kf.ini that is no text cannot say the run mode: the start ends with
    // a message naming it, never in the standalone mode.
    void undecodableKfIniEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-16 without byte-order mark")
            << QByteArray(IniFile::encode("[运行模式]\r\n值=网络版\r\n", IniFile::Encoding::Utf16LeBom).mid(2));
        QTest::newRow("UTF-16 big-endian without byte-order mark")
            << QByteArray(IniFile::encode("[运行模式]\r\n值=网络版\r\n", IniFile::Encoding::Utf16BeBom).mid(2));
        QByteArray garbage;
        for (int i = 0; i < 512; ++i) garbage += char((i * 131 + 7) % 256);
        QTest::newRow("binary garbage") << garbage;
        QTest::newRow("UTF-16 with byte-order mark, cut in a character")
            << QByteArray(IniFile::encode("[运行模式]\r\n值=网络版", IniFile::Encoding::Utf16LeBom).chopped(1));
    }
    void undecodableKfIniEnds()
    {
        QFETCH(QByteArray, bytes);
        Install in;
        in.kfRaw(bytes);
        TDM dm;
        QVERIFY(!dm.create());
        QVERIFY(!dm.ADOConnection1().isOpen());
        QCOMPARE(in.script.messages.size(), 1);
        QCOMPARE(in.script.messages[0].kind, ui::Kind::Error);
        QVERIFY2(in.script.lastText().contains(QFileInfo(in.dir.filePath("kf.ini")).absoluteFilePath()),
                 qPrintable(in.script.lastText()));
        QCOMPARE(in.linkconfStarts, 0);
        // nor is it written over
        QFile f(in.dir.filePath("kf.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QVERIFY_THROWS_EXCEPTION(IniError, KfIni(f.fileName()).setRunMode(KfIni::Standalone));
    }

    // buding.db is only read. One that is empty or another program's ends
    // the start with a message naming it and stays as it was; a missing one
    // is told and the shop works on.
    void unusablePatchDatabase_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("starts");
        QTest::newRow("zero-length") << "empty" << false;
        QTest::newRow("another program's") << "foreign" << false;
        QTest::newRow("missing") << "missing" << true;
    }
    void unusablePatchDatabase()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, starts);
        Install in;
        const QString file = in.dir.filePath("buding.db");
        QFile::remove(file);
        if (fixture == "empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (fixture == "foreign") {
            Db other;
            other.openSqlite(file);
            other.execRaw("pragma journal_mode=delete");
            other.execRaw("create table notes (id integer primary key, text text)");
        }
        QByteArray before;
        if (QFile::exists(file)) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        {
            TDM dm;
            QCOMPARE(dm.create(), starts);
        }
        QCOMPARE(in.script.messages.size(), 1);
        QCOMPARE(in.script.messages[0].kind, ui::Kind::Error);
        QVERIFY2(in.script.lastText().contains(QFileInfo(file).absoluteFilePath()), qPrintable(in.script.lastText()));
        if (fixture == "missing") {
            QVERIFY(!QFile::exists(file));
            return;
        }
        QVERIFY(in.script.lastText().contains("--upgrade"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!QFile::exists(file + "-wal"));
    }

    // A good buding.db is read as it is: its journal mode stays.
    void patchDatabaseIsOnlyRead()
    {
        Install in;
        const QString file = in.dir.filePath("buding.db");
        {
            Db db;
            db.openSqlite(file);
            db.execRaw("pragma journal_mode=delete");
        }
        const QDateTime changed = QFileInfo(file).lastModified();
        {
            TDM dm;
            QVERIFY(dm.create());
            QVERIFY_THROWS_EXCEPTION(DbError, dm.ADObuding().execRaw("delete from 命令表"));
        }
        QCOMPARE(in.script.messages.size(), 0);
        QVERIFY(!QFile::exists(file + "-wal"));
        QCOMPARE(QFileInfo(file).lastModified(), changed);
        Db check;
        check.openSqliteReadOnly(file);
        QCOMPARE(selectAll(check, "pragma journal_mode").rows.value(0).value(0).toString(), QString("delete"));
    }

    void oversizedSkinIsRefused()
    {
        Install in;
        QFile f(in.dir.filePath("skin.skn"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(MaxSettingsFileSize + 1, ' '));
        f.close();
        qApp->setStyleSheet(QString());
        skin::load();
        QCOMPARE(in.script.messages.size(), 1);
        QVERIFY(in.script.lastText().contains("skin.skn"));
        QCOMPARE(qApp->styleSheet(), QString());
    }

    // SHOPDESK_HOME names a folder relative to where the program is started;
    // the program then works in that folder.
    void relativeHome()
    {
        Install in;
        Paths::setHome(QString());
        const QString cwd = QDir::currentPath();
        const QFileInfo home(in.dir.path());
        QVERIFY(QDir::setCurrent(home.absolutePath()));
        qputenv("SHOPDESK_HOME", home.fileName().toLocal8Bit());
        QDir::setCurrent(Paths::dataDir());  // as the program does at start
        bool started = false;
        {
            TDM dm;
            started = dm.create();
        }
        const QString programDir = Paths::programDir();
        qunsetenv("SHOPDESK_HOME");
        QDir::setCurrent(cwd);
        QVERIFY(started);
        QCOMPARE(in.script.messages.size(), 0);
        QCOMPARE(programDir, home.absoluteFilePath());
    }

    void networkConnects()
    {
        if (!test::pgConfigured()) QSKIP("no PostgreSQL test server");
        const QString db = test::createPgDatabase();
        {
            Install in;
            const PgParams p = test::pgServer(db);
            {
                Db main;
                main.openPostgres(p);
                install::createMainSchema(main);
            }
            in.kf("运行模式", "网络版");
            in.kf("服务器", QString("%1:%2").arg(p.host).arg(p.port));
            in.kf("数据库名", db);
            in.kf("用户名", p.user);
            in.kf("密码", IniFile::fromGbk(ScramblePassword(IniFile::toGbk(p.password))));
            TDM dm;
            QVERIFY(dm.create());
            QVERIFY(dm.networkMode());
            QCOMPARE(in.script.messages.size(), 0);
            QCOMPARE(selectAll(dm.ADOConnection1(), "select 版本号 from 版本号").rows.size(), 1);

            // a wrong password: message, linkconf, end
            in.kf("密码", IniFile::fromGbk(ScramblePassword("wrong")));
            TDM dm2;
            QVERIFY(!dm2.create());
            QCOMPARE(in.script.lastText(), QString("连接失败，请您先进行数据库设置！！"));
            QCOMPARE(in.linkconfStarts, 1);
        }
        test::dropPgDatabase(db);
    }

    void upgradeErrorIsShownAndStartGoesOn()
    {
        Install in;
        {
            Db main;
            main.openExistingSqlite(in.dir.filePath("data.db"));
            main.execRaw("drop table 版本号");
        }
        TDM dm;
        QVERIFY(dm.create());
        QCOMPARE(in.script.messages.size(), 1);
        QCOMPARE(in.script.messages[0].kind, ui::Kind::Error);
        QVERIFY(in.script.lastText().contains("版本号"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
