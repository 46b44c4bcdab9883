// linkconf against the throwaway PostgreSQL server.
#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <Udbmain.h>
#include <inifile.h>
#include <paths.h>
#include <scramble.h>
#include <testsupport.h>
#include <sys/stat.h>

using namespace sd;

class TestLinkconf : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init() { Paths::setHome(dir.path()); QFile::remove(dir.filePath("kf.ini")); }
    void cleanup() { Paths::setHome(QString()); }

    void noKfIniShowsDefault()
    {
        Tmain d;
        QCOMPARE(d.Edit1->text(), QString("default"));
        QCOMPARE(d.Edit4->text(), QString("default"));
        QCOMPARE(d.Edit2->text(), QString("default"));
        QCOMPARE(d.Edit3->echoMode(), QLineEdit::Password);
    }

    void testsWithTheTypedPassword_data()
    {
        QTest::addColumn<bool>("goodPassword");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << true << "连接成功！！";
        QTest::newRow("bad") << false << "连接失败";
    }
    void testsWithTheTypedPassword()
    {
        if (!test::pgConfigured()) QSKIP("no PostgreSQL test server");
        QFETCH(bool, goodPassword);
        QFETCH(QString, message);
        const PgParams p = test::pgServer();
        ui::Script s;
        Tmain d;
        d.Edit1->setText(QString("%1:%2").arg(p.host).arg(p.port));
        d.Edit4->setText("postgres");
        d.Edit2->setText(p.user);
        d.Edit3->setText(goodPassword ? p.password : p.password + "x");
        d.Button1->click();
        QCOMPARE(s.texts(), QStringList{message});
        QVERIFY(!QFile::exists(dir.filePath("kf.ini")));  // testing saves nothing
    }

    void savesInOrderAndReadsBack_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "";
        QTest::newRow("chinese and symbols") << "密码 ;=[x]";
        QTest::newRow("long") << QString(7500, 'k');
    }
    void savesInOrderAndReadsBack()
    {
        QFETCH(QString, password);
        ui::Script s;
        {
            Tmain d;
            d.Edit1->setText("server1");
            d.Edit4->setText("shop");
            d.Edit2->setText("clerk");
            d.Edit3->setText(password);
            d.Button2->click();
        }
        QCOMPARE(s.texts(), QStringList{"数据库保存成功！！"});
        QFile f(dir.filePath("kf.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = IniFile::fromGbk(f.readAll());
        QVERIFY(text.indexOf("[服务器]") < text.indexOf("[数据库名]"));
        QVERIFY(text.indexOf("[数据库名]") < text.indexOf("[用户名]"));
        QVERIFY(text.indexOf("[用户名]") < text.indexOf("[密码]"));
        QVERIFY(!text.contains("运行模式"));
        if (!password.isEmpty()) QVERIFY(!text.contains(password));
        Tmain again;
        QCOMPARE(again.Edit3->text(), password);
        QCOMPARE(again.Edit1->text(), QString("server1"));
    }

    // A password GBK cannot hold would be saved changed: refused, and the
    // saved settings stay as they were.
    void refusesPasswordGbkCannotHold()
    {
        ui::Script s;
        {
            Tmain d;
            d.Edit1->setText("server1");
            d.Edit3->setText("旧密码");
            d.Button2->click();
        }
        QFile f(dir.filePath("kf.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        Tmain d;
        d.Edit1->setText("server2");
        d.Edit3->setText(QString::fromUtf8("新\xF0\x9F\x98\x80"));
        d.Button2->click();
        QCOMPARE(s.messages.size(), 2);
        QCOMPARE(s.messages[1].kind, ui::Kind::Error);
        QVERIFY2(s.lastText().contains("密码"), qPrintable(s.lastText()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // kf.ini holds the password: owner-only when linkconf creates it, even
    // under an umask that lets everybody read and write.
    void createsKfIniOwnerOnly()
    {
        ui::Script s;
        const mode_t old = umask(0);
        {
            Tmain d;
            d.Edit3->setText("secret");
            d.Button2->click();
        }
        umask(old);
        QCOMPARE(s.texts(), QStringList{"数据库保存成功！！"});
        QCOMPARE(QFile::permissions(dir.filePath("kf.ini")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void unwritableKfIniIsReported()
    {
        ui::Script s;
        QDir(dir.path()).mkdir("kf.ini");  // a folder where the file should be
        Tmain d;
        d.Button2->click();
        QCOMPARE(s.messages.size(), 1);
        QCOMPARE(s.messages[0].kind, ui::Kind::Error);
        QDir(dir.path()).rmdir("kf.ini");
    }
};

QTEST_MAIN(TestLinkconf)
#include "test_linkconf.moc"
