// The installer: a complete installation, refusal to overwrite, owner-only files.
#include <QtTest>
#include <QProcess>
#include <db.h>
#include <inifile.h>
#include <install.h>
#include <password.h>
#include <sys/stat.h>

using namespace sd;

class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void createsADemoInstallation()
    {
        QTemporaryDir dir;
        install::Options o;
        o.dir = dir.path();
        o.adminPassword = "起始密码";
        o.demo = true;
        install::create(o);
        for (const char* f : {"data.db", "buding.db", "temp.db", "kf.ini", "sz.ini", "skin.skn", "自定义报表1.sdr",
                              "吊牌40x60.sdr", "吊牌30x50.sdr", "送货单.sdr"})
            QVERIFY2(QFile::exists(dir.filePath(f)), f);
        for (const char* f : {"data.db", "buding.db", "temp.db", "kf.ini"})
            QCOMPARE(QFile::permissions(dir.filePath(f)) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                     QFileDevice::Permissions());
        QCOMPARE(IniFile(dir.filePath("kf.ini")).readString("运行模式", "值", "default"), QString("单机版"));

        Db main;
        main.openExistingSqlite(dir.filePath("data.db"));
        const DataTable admin = selectAll(main, "select * from 登陆");
        QCOMPARE(admin.size(), 1);
        QVERIFY(password::verify("起始密码", admin.value(0, "密码").toString()));
        QVERIFY(password::isHash(admin.value(0, "密码").toString()));
        QCOMPARE(selectAll(main, "select 版本号 from 版本号").value(0, "版本号").toString(), QString("201209170000"));
        QVERIFY(selectAll(main, "select count(*) as n from 商品列表").value(0, "n").toInt() >= 20);
        // the three stock levels agree
        const auto total = [&](const char* sql) { return Money::fromVariant(selectAll(main, sql).value(0, "n")); };
        QCOMPARE(total("select sum(数量) as n from 库存尺码表"), total("select sum(数量) as n from 库存总表"));
        QCOMPARE(total("select sum(数量) as n from 库存总表"), total("select sum(数量) as n from 商品列表"));
        QVERIFY(total("select sum(帐户余额) as n from 零售会员") > Money(0));

        // a second run refuses and keeps the data
        QVERIFY_THROWS_EXCEPTION(install::InstallError, install::create(o));
        QCOMPARE(selectAll(main, "select count(*) as n from 登陆").value(0, "n").toInt(), 1);
    }

    // Whatever the umask: the folder made for the installation is writable by
    // its owner only, the files with data or secrets are owner-only, and no
    // file is writable by others. A folder anybody may write to is refused.
    void permissionsUnderOpenUmask()
    {
        QTemporaryDir parent;
        install::Options o;
        o.dir = parent.filePath("shop");
        o.adminPassword = "admin";
        const mode_t old = umask(0);
        install::create(o);
        umask(old);
        const auto mode = [](const QString& f) {
            struct stat st {};
            return stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QCOMPARE(mode(o.dir) & 022, 0);
        for (const char* f : {"data.db", "buding.db", "temp.db", "kf.ini"}) QCOMPARE(mode(QDir(o.dir).filePath(f)), 0600);
        for (const QString& f : QDir(o.dir).entryList(QDir::Files)) QVERIFY2((mode(QDir(o.dir).filePath(f)) & 022) == 0, qPrintable(f));

        // A folder its group or anybody may write to is refused, and left as it is.
        for (const int folderMode : {0777, 0770, 0730}) {
            const QString open = parent.filePath(QString("open%1").arg(folderMode, 0, 8));
            QVERIFY(QDir().mkdir(open));
            QVERIFY(chmod(QFile::encodeName(open).constData(), mode_t(folderMode)) == 0);
            o.dir = open;
            try {
                install::create(o);
                QFAIL("installed");
            } catch (const install::InstallError& e) {
                QVERIFY2(e.text.contains(folderMode & 02 ? "所有人" : "同组的用户"), qPrintable(e.text));
            }
            QVERIFY(QDir(open).entryList(QDir::Files).isEmpty());
            QCOMPARE(mode(open), folderMode);
        }
    }

    // An installation of an older version: its buding.db lacks the newer
    // statements and its folder the newer shipped files. --upgrade brings both
    // and leaves the data and the settings as they are.
    void upgradeBringsNewStatementsAndFiles()
    {
        QTemporaryDir dir;
        install::Options o;
        o.dir = dir.path();
        o.adminPassword = "admin";
        install::create(o);
        const auto rows = [](const QString& file) {
            Db db;
            db.openExistingSqlite(file);
            QStringList out;
            const DataTable t = selectAll(db, "select 版本号,数据库,sql语句 from 命令表 order by 版本号,数据库,sql语句");
            for (int r = 0; r < t.size(); ++r)
                out << t.value(r, "版本号").toString() + "|" + t.value(r, "数据库").toString() + "|" + t.value(r, "sql语句").toString();
            return out;
        };
        const QStringList newest = rows(dir.filePath("buding.db"));
        {
            Db old;
            old.openExistingSqlite(dir.filePath("buding.db"));
            old.execRaw("delete from 命令表 where 版本号>'201209170000'");
        }
        QVERIFY(rows(dir.filePath("buding.db")).size() < newest.size());
        QVERIFY(QFile::remove(dir.filePath("吊牌40x60.sdr")));
        QVERIFY(QFile::remove(dir.filePath("送货单.sdr")));  // an installation from before the delivery notes
        QFile custom(dir.filePath("自定义报表1.sdr"));
        QVERIFY(custom.open(QIODevice::WriteOnly));
        custom.write("# the shop's own receipt\n");
        custom.close();
        const auto bytes = [&dir](const char* f) {
            QFile file(dir.filePath(f));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray kf = bytes("kf.ini"), data = bytes("data.db");

        const QString exe = qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/shopdesk-setup";
        QProcess p;
        p.start(exe, {"--upgrade", "--dir", dir.path()});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(rows(dir.filePath("buding.db")), newest);
        QVERIFY(QFile::exists(dir.filePath("吊牌40x60.sdr")));
        QVERIFY(QFile::exists(dir.filePath("送货单.sdr")));
        QCOMPARE(bytes("自定义报表1.sdr"), QByteArray("# the shop's own receipt\n"));
        QCOMPARE(bytes("kf.ini"), kf);
        QCOMPARE(bytes("data.db"), data);
        QVERIFY(!QFile::exists(dir.filePath("buding.db.new")));
        QCOMPARE(QFile::permissions(dir.filePath("buding.db")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        // No installation there: refused, nothing written.
        QTemporaryDir empty;
        p.start(exe, {"--upgrade", "--dir", empty.path()});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("没有安装"));
        QVERIFY(QDir(empty.path()).entryList(QDir::Files).isEmpty());
    }

    // The first password reaches the installer without the command line,
    // where every user of the computer could read it.
    void firstPasswordWithoutCommandLine_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("password");
        QTest::newRow("standard input") << "stdin" << "初次 密码";
        QTest::newRow("file, Windows line end") << "file" << "pass word";
        QTest::newRow("environment") << "env" << "环境 pw";
        QTest::newRow("command line") << "arg" << "old way";
    }
    void firstPasswordWithoutCommandLine()
    {
        QFETCH(QString, way);
        QFETCH(QString, password);
        QTemporaryDir parent;
        const QString dir = parent.filePath("shop");
        QStringList args{"--dir", dir};
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("SHOPDESK_ADMIN_PASSWORD");
        if (way == "stdin") {
            args << "--admin-password-file" << "-";
        } else if (way == "file") {
            QFile f(parent.filePath("pw.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(password.toUtf8() + "\r\nsecond line\r\n");
            args << "--admin-password-file" << f.fileName();
        } else if (way == "env") {
            env.insert("SHOPDESK_ADMIN_PASSWORD", password);
        } else {
            args << "--admin-password" << password;
        }
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/shopdesk-setup", args);
        QVERIFY(p.waitForStarted());
        if (way == "stdin") p.write(password.toUtf8() + "\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        Db main;
        main.openExistingSqlite(QDir(dir).filePath("data.db"));
        QVERIFY(password::verify(password, selectAll(main, "select 密码 from 登陆").rows[0][0].toString()));

        // an unreadable password file: nothing is made
        p.start(qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/shopdesk-setup",
                {"--dir", parent.filePath("other"), "--admin-password-file", parent.filePath("missing.txt")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(!QFile::exists(parent.filePath("other")));
    }

    void commandLine()
    {
        const QString exe = qEnvironmentVariable("SHOPDESK_BIN_DIR") + "/shopdesk-setup";
        QProcess p;
        p.start(exe, {"--help"});
        QVERIFY(p.waitForFinished());
        QVERIFY(p.readAllStandardOutput().contains("--admin-password"));
        p.start(exe, {"--dir", "/tmp/x"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 2);  // no admin password
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "test_setup.moc"
