// Login: lookup, password forms, rights, sz.ini values, on both engines.
#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <Ulogin.h>
#include <Umain.h>
#include <appcontext.h>
#include <inifile.h>
#include <password.h>
#include <settings.h>
#include <testsupport.h>
#include <winregistry.h>

using namespace sd;

namespace {

void addOperator(Db& db, const QString& name, const QString& storedPassword, const QString& r1 = "11111111111111111111")
{
    execSql(db,
            "insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5) values (:u,:p,'一号店',:r1,:r,:r,:r,:r)",
            {{"u", name}, {"p", storedPassword}, {"r1", r1}, {"r", "11111111111111111111"}});
}

// Every window of the menu registered, so that only rights decide.
void registerEveryWindow()
{
    for (const char* w : {"TFshangpin_leibie", "TFshangpin_chima", "TFyanse_list", "TFshangpin_list", "TFfendian_shezhi",
                          "TFkufang_list", "TFpinpai_list", "Tkehu_list", "TFpifa_kehu_list", "TFgonghuoshang_list",
                          "TFkehu_leixing_list", "TFkehu_qvyu_list", "TFcaigou_jinhuo", "TFcaigou_tuihuo",
                          "TFxiaoshou_fukuan", "TFxiaoshou_chaxun", "TFshangpin_pifa", "TFxitong_shezhi",
                          "Tcaozuoyuan_list", "Txiugai_mima", "TFshujv_chushihua", "Tabout", "TFxiaoshou_tuihuo"})
        windows::add(w, [](QWidget* p) { return new QDialog(p); });
}

struct Login {
    test::Shop shop;
    TFmain main;
    TFlogin dlg{&main};
    ui::Script script;
    Login()
    {
        main.confirmClose = false;
        AppContext = AppContextData();
    }
    bool tryLogin(const QString& name, const QString& pw)
    {
        dlg.setResult(QDialog::Rejected);
        dlg.ComboBox1->setEditText(name);
        dlg.Edit2->setText(pw);
        QTest::keyClick(dlg.Edit2, Qt::Key_Return);
        return dlg.result() == QDialog::Accepted;
    }
};

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void opensWithOperatorsAndAdmin()
    {
        Login l;
        addOperator(l.shop.main(), "收银员", "x");
        l.dlg.FormShow();
        QCOMPARE(l.dlg.ComboBox1->count(), 2);
        QCOMPARE(l.dlg.ComboBox1->currentText(), QString("admin"));
        QCOMPARE(l.dlg.windowTitle(), QString("登陆"));
    }

    void passwordForms_data()
    {
        QTest::addColumn<QString>("stored");  // "#hash:" prefix means: store the hash of the rest
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: logged in
        QTest::newRow("hash, right") << "#hash:秘密 pw" << "秘密 pw" << "";
        QTest::newRow("hash, wrong") << "#hash:秘密 pw" << "秘密 PW" << "密码错误！！";
        QTest::newRow("hash, blank added") << "#hash:abc" << "abc " << "密码错误！！";
        QTest::newRow("plain, right") << "Secret" << "Secret" << "";
        QTest::newRow("plain, other case") << "Secret" << "secret" << "密码错误！！";
        QTest::newRow("plain empty") << "" << "" << "";
    }
    void passwordForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Login l;
        const QString value = stored.startsWith("#hash:") ? password::hash(stored.mid(6)) : stored;
        addOperator(l.shop.main(), "小王", value);
        const bool ok = l.tryLogin("小王", typed);
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(l.script.lastText(), message);
        if (ok) {
            QCOMPARE(AppContext.OperatorName, QString("小王"));
            QCOMPARE(AppContext.OperatorBranch, QString("一号店"));
            QCOMPARE(l.main.sb1()->findChild<QLabel*>("sb1_panel1")->text(), QString("操作员：小王"));
        } else {
            QCOMPARE(l.dlg.Edit2->text(), typed);  // the dialog keeps its contents
        }
        // A plain-text password becomes its hash at the first login that
        // proves it; a failed login changes nothing.
        const QString now = l.shop.scalar("select 密码 from 登陆 where 用户='小王'").toString();
        if (ok && !password::isHash(value)) {
            QVERIFY(password::isHash(now));
            QVERIFY(password::verify(typed, now));
            QVERIFY(l.tryLogin("小王", typed));
        } else {
            QCOMPARE(now, value);
        }
    }

    void unknownName()
    {
        Login l;
        QVERIFY(!l.tryLogin("nobody", "admin"));
        QCOMPARE(l.script.texts(), QStringList{"无此用户名！！"});
    }

    void nameCaseFollowsTheDatabase()
    {
        Login l;
        const bool ok = l.tryLogin("ADMIN", "admin");
        if (l.shop.main().isPostgres()) {
            QVERIFY(!ok);  // the server compares exactly
            QCOMPARE(l.script.lastText(), QString("无此用户名！！"));
        } else {
            QVERIFY(ok);  // the local database compares without regard to case
            QCOMPARE(AppContext.OperatorName, QString("ADMIN"));
        }
    }

    void rightsEnableMenuItems_data()
    {
        QTest::addColumn<QString>("right1");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("all ones") << "11111111111111111111" << QStringList{};
        QTest::newRow("first denied") << "01111111111111111111" << QStringList{"N3"};
        QTest::newRow("other characters allow") << "1x1a111" << QStringList{};
        QTest::newRow("short string allows the rest") << "10" << QStringList{"N12"};
        QTest::newRow("empty allows") << "" << QStringList{};
    }
    void rightsEnableMenuItems()
    {
        QFETCH(QString, right1);
        QFETCH(QStringList, disabled);
        Login l;
        registerEveryWindow();
        addOperator(l.shop.main(), "店长", "pw", right1);
        QVERIFY(l.tryLogin("店长", "pw"));
        for (const char* n : {"N3", "N12", "N15", "N14", "N28", "N20", "N22", "N25", "N17", "N11", "ToolButton1"})
            QCOMPARE(l.main.action(n)->isEnabled(), !disabled.contains(n));
        windows::reset();
    }

    void toolbarFollowsItsMenuRight()
    {
        Login l;
        registerEveryWindow();
        execSql(l.shop.main(), "update 登陆 set right4='011' where 用户='admin'");
        QVERIFY(l.tryLogin("admin", "admin"));
        QVERIFY(!l.main.action("N17")->isEnabled());
        QVERIFY(!l.main.action("ToolButton1")->isEnabled());
        QVERIFY(l.main.action("ToolButton8")->isEnabled());  // 顾客退货 is never governed
        QVERIFY(l.main.action("ToolButton3")->isEnabled());
    }

    void windowNotBuiltStaysDisabled()
    {
        Login l;
        QVERIFY(l.tryLogin("admin", "admin"));
        QAction* a = l.main.action("N17");
        if (!windows::has("TFxiaoshou_fukuan")) {
            QVERIFY(!a->isEnabled());
            QCOMPARE(a->toolTip(), QString("此功能尚未提供"));
        }
    }

    void szIniValues_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("stored");  // null: not written
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing copies") << "打印份数" << QString() << "1";
        QTest::newRow("copies stored as default") << "打印份数" << "default" << "1";
        QTest::newRow("copies stored") << "打印份数" << "3" << "3";
        QTest::newRow("short name empty stays empty") << "公司简称" << "" << "";
        QTest::newRow("title default") << "程序全称" << QString() << "青禾店铺收银管理系统";
        QTest::newRow("style") << "默认自定义打印报表样式" << "样式四" << "样式四";
    }
    void szIniValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        Login l;
        if (!stored.isNull()) IniFile(settings::szIniPath()).writeString(section, "类型", stored);
        QVERIFY(l.tryLogin("admin", "admin"));
        const QMap<QString, QString> got = {{"打印份数", AppContext.PrintCopies},
                                            {"公司简称", AppContext.CompanyShortName},
                                            {"程序全称", AppContext.ProgramTitle},
                                            {"默认自定义打印报表样式", AppContext.ReceiptStyle}};
        QCOMPARE(got.value(section), expected);
        // an empty company short name hides the help menu
        QCOMPARE(l.main.helpMenu()->menuAction()->isVisible(), !AppContext.CompanyShortName.isEmpty());
    }

    void gbkSzIniHidesHelp()
    {
        Login l;
        QFile f(settings::szIniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(IniFile::toGbk("[公司简称]\r\n类型=\r\n[程序全称]\r\n类型=某某服饰\r\n"));
        f.close();
        QVERIFY(l.tryLogin("admin", "admin"));
        QVERIFY(!l.main.helpMenu()->menuAction()->isVisible());
        QCOMPARE(AppContext.ProgramTitle, QString("某某服饰"));
    }

    void pointsSettingsNeverZero_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("divisor");
        QTest::newRow("default") << QString() << "1";
        QTest::newRow("ten yuan a point") << "10" << "10";
        QTest::newRow("zero refused") << "0" << "1";
        QTest::newRow("negative refused") << "-5" << "1";
        QTest::newRow("text refused") << "abc" << "1";
    }
    void pointsSettingsNeverZero()
    {
        QFETCH(QString, stored);
        QFETCH(QString, divisor);
        Login l;
        if (!stored.isNull()) settings::write(settings::PointsDivisor, stored);
        QVERIFY(l.tryLogin("admin", "admin"));
        QCOMPARE(AppContext.PointsDivisor.toString(), divisor);
    }

    void closingAsksWithProgramTitle()
    {
        Login l;
        QVERIFY(l.tryLogin("admin", "admin"));
        l.main.confirmClose = true;
        l.main.show();
        l.script.answer(ui::Answer::Cancel);
        l.main.close();
        QVERIFY(l.main.isVisible());
        QCOMPARE(l.script.messages.last().text, QString("确实要离开吗？"));
        QCOMPARE(l.script.messages.last().caption, QString("青禾店铺收银管理系统"));
        QCOMPARE(l.script.messages.last().buttons, ui::Buttons::OkCancel);
        l.main.close();  // OK
        QVERIFY(!l.main.isVisible());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
