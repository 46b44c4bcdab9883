// Data initialisation keeps what it empties: a checked backup first, apart
// from the daily ones, and the password that guards it readable by the owner only.
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <Ushujv_chushihua.h>
#include <appcontext.h>
#include <backup.h>
#include <inifile.h>
#include <settings.h>
#include <testsupport.h>

using namespace sd;

namespace {

struct Init {
    test::Shop shop;
    ui::Script script;
    Init()
    {
        AppContext = AppContextData();
        AppContext.ProgramTitle = "青禾店铺收银管理系统";
        shop.main().execScript("insert into 零售会员 (手工编码,客户姓名) values ('V1','张三');\n"
                               "insert into 商品列表 (id,货号,商品名称,数量) values (1,'A1','衬衫',5);\n");
    }
    int count(const QString& table) { return shop.scalar("select count(*) from " + table).toInt(); }
    // Runs the dialog with every group checked; returns its last message.
    QString run()
    {
        TFshujv_chushihua d;
        d.show();
        QTest::keyClicks(d.Edit1, "510468");
        for (QCheckBox* c : {d.cb1, d.cb2, d.cb3}) c->setChecked(true);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return script.lastText();
    }
    // The articles a backup holds, whatever the engine.
    QStringList articlesIn(const QString& file)
    {
        if (!shop.main().isPostgres()) {
            Db db;
            db.openExistingSqlite(file);
            QStringList out;
            for (const auto& r : selectAll(db, "select 商品名称 from 商品列表").rows) out << r[0].toString();
            return out;
        }
        QProcess p;
        p.start(QFileInfo(backup::pgDumpProgram()).dir().filePath("pg_restore"),
                {"--data-only", "--table=商品列表", "--file=-", file});
        if (!p.waitForFinished(60000)) return {};
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QStringList found;
        for (const QString& name : {QString("衬衫"), QString("裤子")})
            if (out.contains(QRegularExpression("(^|\t)" + name + "(\t|$)", QRegularExpression::MultilineOption)))
                found << name;
        return found;
    }
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QString keptFile(const QString& message)
{
    return message.section("初始化前的数据已备份到 ", 1);
}

}  // namespace

class TestInitialisation : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SD_REQUIRE_ENGINE();
        if (test::usePostgres() && backup::pgDumpProgram().isEmpty()) QSKIP("pg_dump is not installed");
    }

    // The backup comes first and is named in the final message; the day's
    // closing backup, its pruning and a second initialisation in the same
    // second leave it as it was.
    void backupFirstAndKept()
    {
        Init t;
        const QString message = t.run();
        QVERIFY2(message.startsWith("初始化完毕，请退出软件重新登录。"), qPrintable(message));
        const QString kept = keptFile(message);
        QCOMPARE(QFileInfo(kept).absolutePath(), backup::folder());
        QVERIFY(QFileInfo(kept).fileName().startsWith(backup::InitialisationPrefix));
        QCOMPARE(QFile::permissions(kept) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QCOMPARE(t.articlesIn(kept), QStringList{"衬衫"});
        QCOMPARE(t.count("商品列表"), 0);
        QCOMPARE(t.count("零售会员"), 0);
        const QByteArray before = Init::bytes(kept);

        // closing the program: the day's copy, then the pruning of old ones
        const backup::Source source = backup::Source::of(t.shop.main());
        for (int back = 15; back >= 0; --back)
            backup::run(source, backup::folder(), QDate::currentDate().addDays(-back));
        t.shop.main().execRaw("insert into 商品列表 (id,货号,商品名称,数量) values (2,'B2','裤子',1)");
        const QString again = keptFile(t.run());
        QVERIFY(!again.isEmpty());
        QVERIFY(again != kept);
        QCOMPARE(Init::bytes(kept), before);
        QCOMPARE(t.articlesIn(again), QStringList{"裤子"});
    }

    // Without a backup, nothing is emptied.
    void failedBackupEmptiesNothing()
    {
        Init t;
        QFile blocker(t.shop.file("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        settings::write(backup::Folder, "blocker/backup");
        t.run();
        QCOMPARE(t.script.messages.last().kind, ui::Kind::Error);
        QVERIFY2(t.script.lastText().startsWith("初始化前的数据备份没有成功，没有初始化"), qPrintable(t.script.lastText()));
        QCOMPARE(t.count("商品列表"), 1);
        QCOMPARE(t.count("零售会员"), 1);
    }

    // Once sz.ini holds the initialisation password, only its owner reads it.
    void szIniWithThePasswordIsOwnerOnly()
    {
        Init t;
        const QString sz = settings::szIniPath();
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        settings::write(settings::ReceiptTitle, "欢迎");
        QVERIFY(QFile::setPermissions(sz, open));
        settings::write(settings::ReceiptTitle, "欢迎!");
        settings::protectSecrets();
        QCOMPARE(QFile::permissions(sz) & others, others);  // nothing secret in it yet

        settings::write(settings::InitPassword, "8642");
        QCOMPARE(QFile::permissions(sz) & others, QFileDevice::Permissions());
        QVERIFY(QFile::setPermissions(sz, open));  // as a copy from elsewhere may come
        settings::write(settings::ReceiptTitle, "欢迎光临");
        QCOMPARE(QFile::permissions(sz) & others, QFileDevice::Permissions());
        QVERIFY(QFile::setPermissions(sz, open));  // put there by hand
        settings::protectSecrets();
        QCOMPARE(QFile::permissions(sz) & others, QFileDevice::Permissions());
        QCOMPARE(settings::read(settings::InitPassword), QString("8642"));
        QCOMPARE(settings::read(settings::ReceiptTitle), QString("欢迎光临"));
    }
};

QTEST_MAIN(TestInitialisation)
#include "test_initialisation.moc"
