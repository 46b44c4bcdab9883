// Operators and their rights, the password change, the data initialisation,
// the about box, and the main window's items that open them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <Uabout.h>
#include <Ucaozuoyuan_add.h>
#include <Ucaozuoyuan_list.h>
#include <Umain.h>
#include <Ushujv_chushihua.h>
#include <Uxiugai_mima.h>
#include <appcontext.h>
#include <inifile.h>
#include <password.h>
#include <settings.h>
#include <testsupport.h>
#include <winregistry.h>

using namespace sd;

namespace {

const QString All = QString(20, u'1');

void addOperator(Db& db, const QString& name, const QString& storedPassword, const QString& rights = All)
{
    Query q(db);
    q.setSql("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5,right6,right7,right8,right9) "
             "values (:u,:p,'总部',:r,:r,:r,:r,:r,:r,:r,:r,:r)");
    q.bind("u", name).bind("p", storedPassword).bind("r", rights);
    q.exec();
}

struct Admin {
    test::Shop shop;
    ui::Script script;
    TFmain main;
    explicit Admin(const QString& me = "admin")
    {
        main.confirmClose = false;
        AppContext = AppContextData();
        AppContext.OperatorName = me;
        AppContext.ProgramTitle = "青禾店铺收银管理系统";
        for (int i = 1; i <= 5; ++i) AppContext.Rights[i] = All;
        main.ApplyRights();
    }
    QString column(const QString& name, const QString& col)
    {
        return shop.scalar(QString("select %1 from 登陆 where 用户=:u").arg(col), {{"u", name}}).toString();
    }
    int count(const QString& table) { return shop.scalar("select count(*) from " + table).toInt(); }
};

QTreeWidgetItem* node(QTreeWidget* tree, const QString& op, const QString& category = {})
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (top->text(0) != op) continue;
        if (category.isEmpty()) return top;
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->text(0) == category) return top->child(c);
    }
    return nullptr;
}

void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QVERIFY(item);
    if (item->parent()) tree->expandItem(item->parent());
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QCOMPARE(tree->currentItem(), item);
}

void toggle(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

QList<bool> checks(QListWidget* list)
{
    QList<bool> out;
    for (int i = 0; i < list->count(); ++i) out << (list->item(i)->checkState() == Qt::Checked);
    return out;
}

QStringList topLevel(QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
}

}  // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAllWindows(); }
    void init() { SD_REQUIRE_ENGINE(); }

    void uncheckingOwnRightsManagementDisablesItAtOnce()
    {
        Admin a;
        QVERIFY(a.main.action("N9")->isEnabled());
        a.script.onDialog([&](QDialog* d) {
            auto* l = qobject_cast<Tcaozuoyuan_list*>(d);
            QVERIFY(l);
            QCOMPARE(topLevel(l->TreeView1), QStringList{"admin"});
            clickNode(l->TreeView1, node(l->TreeView1, "admin", "5. 系统设置"));
            QCOMPARE(l->clb->count(), 4);
            QCOMPARE(l->clb->item(1)->text(), QString("权限管理"));
            toggle(l->clb, 1);
            QTest::mouseClick(l->Button3, Qt::LeftButton);
        });
        a.main.action("N9")->trigger();
        QVERIFY(a.script.unexpectedDialogs.isEmpty());
        QCOMPARE(a.column("admin", "right5"), QString("1011"));
        QCOMPARE(AppContext.Rights[5], QString("1011"));
        QVERIFY(!a.main.action("N9")->isEnabled());
        QVERIFY(a.main.action("N10")->isEnabled());
    }

    void firstEditOfCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("written");
        QTest::newRow("stock: two characters") << "3. 库存管理" << All << QList<bool>{true, true} << 0 << "01";
        QTest::newRow("basic data: seven") << "1. 基础资料" << All << QList<bool>(7, true) << 6 << "1111110";
        // Only "1" shows checked; a short string leaves the rest unchecked.
        QTest::newRow("other characters") << "5. 系统设置" << "12" << QList<bool>{true, false, false, false} << 3
                                          << "1001";
    }
    void firstEditOfCategory()
    {
        QFETCH(QString, category);
        QFETCH(QString, stored);
        QFETCH(QList<bool>, shown);
        QFETCH(int, row);
        QFETCH(QString, written);
        Admin a;
        addOperator(a.shop.main(), "小王", "x", stored);
        Tcaozuoyuan_list l;
        l.show();
        QCOMPARE(topLevel(l.TreeView1), QStringList({"admin", "小王"}));
        clickNode(l.TreeView1, node(l.TreeView1, "小王", category));
        QCOMPARE(checks(l.clb), shown);
        toggle(l.clb, row);
        const QString column = operators::categoryOf(category)->column;
        QCOMPARE(a.column("小王", column), written);
        for (const QString& other : {"right1", "right2", "right3", "right4", "right5", "right9"})
            if (other != column) QCOMPARE(a.column("小王", other), stored);
        QCOMPARE(a.column("admin", column), All);  // only the chosen operator
    }

    void selectingAnOperatorLeavesTheList()
    {
        Admin a;
        Tcaozuoyuan_list l;
        l.show();
        toggle(l.clb, 0);  // nothing shown yet: nothing to save
        clickNode(l.TreeView1, node(l.TreeView1, "admin", "4. 日常销售"));
        clickNode(l.TreeView1, node(l.TreeView1, "admin"));
        QCOMPARE(l.clb->count(), int(operators::categoryOf("4. 日常销售")->commands.size()));
        QCOMPARE(a.column("admin", "right4"), All);
    }

    void operatorEntries_data()
    {
        QTest::addColumn<bool>("change");  // of 小王; otherwise a new operator
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("message");  // empty: written
        QTest::newRow("new without name") << false << "" << "a" << "a" << "总部" << "请输入用户名";
        QTest::newRow("new without password") << false << "小李" << "" << "" << "总部" << "请输入密码";
        QTest::newRow("new passwords differ") << false << "小李" << "a" << "A" << "总部" << "两次密码输入的不一致！！";
        QTest::newRow("new name taken") << false << "admin" << "a" << "a" << "总部" << "此用户名已经存在！！";
        QTest::newRow("new without branch") << false << "小李" << "a" << "a" << "" << "";
        QTest::newRow("change without password") << true << "小王" << "" << "" << "总部" << "请输入密码";
        QTest::newRow("change passwords differ") << true << "小王" << "a" << "b" << "总部" << "两次密码输入的不一致！！";
        QTest::newRow("change without branch") << true << "小王" << "a" << "a" << "" << "请选择权限！！";
        QTest::newRow("rename onto another") << true << "admin" << "a" << "a" << "总部" << "此用户名已经存在！！";
        QTest::newRow("change keeping the name") << true << "小王" << "a" << "a" << "一号店" << "";
        QTest::newRow("rename") << true << "王五" << "a" << "a" << "总部" << "";
    }
    void operatorEntries()
    {
        QFETCH(bool, change);
        QFETCH(QString, name);
        QFETCH(QString, pw);
        QFETCH(QString, repeat);
        QFETCH(QString, branch);
        QFETCH(QString, message);
        Admin a;
        addOperator(a.shop.main(), "小王", "old");
        operators::Entry e{change ? operators::idOf(a.shop.main(), "小王") : std::nullopt, name, pw, repeat, branch};
        QCOMPARE(operators::save(a.shop.main(), e).value_or(QString()), message);
        const int operators = a.count("登陆");
        if (!message.isEmpty()) {
            QCOMPARE(operators, 2);
            QCOMPARE(a.column("小王", "密码"), QString("old"));
            return;
        }
        QCOMPARE(operators, change ? 2 : 3);
        const QString stored = a.column(name, "密码");
        QVERIFY(password::isHash(stored));
        QVERIFY(password::verify(pw, stored));
        QCOMPARE(a.column(name, "部门"), branch);
        QCOMPARE(a.column(name, "right3"), All);
    }

    void newOperatorThroughTheDialogs()
    {
        Admin a;
        execSql(a.shop.main(), "insert into 分店 (分店) values ('一号店'),('二号店')");
        Tcaozuoyuan_list l;
        l.show();
        QTest::mouseClick(l.Button1, Qt::LeftButton);
        Tcaozuoyuan_add* d = l.editor();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->ComboBox1->count(), 3);
        QCOMPARE(d->ComboBox1->itemText(0), QString("总部"));
        d->Edit1->setText("小李");  // typed through an input method
        QTest::keyClicks(d->Edit2, "pw1");
        QTest::keyClicks(d->Edit3, "pw2");
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(a.script.lastText(), QString("两次密码输入的不一致！！"));
        QVERIFY(d->isVisible());  // the dialog keeps its contents
        d->Edit3->clear();
        QTest::keyClicks(d->Edit3, "pw1");
        d->ComboBox1->setCurrentIndex(2);
        a.script.clear();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QVERIFY(a.script.messages.isEmpty());  // created without a message
        QVERIFY(!l.editor());
        QCOMPARE(topLevel(l.TreeView1), QStringList({"admin", "小李"}));  // the tree is read again
        QCOMPARE(a.column("小李", "部门"), QString("二号店"));
        QCOMPARE(a.column("小李", "right9"), All);
        QVERIFY(password::verify("pw1", a.column("小李", "密码")));
    }

    void changingAdminKeepsTheName()
    {
        Admin a("小王");
        addOperator(a.shop.main(), "小王", "x");
        Tcaozuoyuan_list l;
        l.show();
        clickNode(l.TreeView1, node(l.TreeView1, "admin", "1. 基础资料"));
        QTest::mouseClick(l.Button2, Qt::LeftButton);
        QCOMPARE(a.script.lastText(), QString("请选择低一层节点"));
        QVERIFY(!l.editor());
        clickNode(l.TreeView1, node(l.TreeView1, "admin"));
        QTest::mouseClick(l.Button2, Qt::LeftButton);
        Tcaozuoyuan_add* d = l.editor();
        QVERIFY(d);
        QCOMPARE(d->Edit1->text(), QString("admin"));
        QVERIFY(d->Edit1->isReadOnly());
        QCOMPARE(d->ComboBox1->currentText(), QString("总部"));
        QVERIFY(d->Edit2->text().isEmpty());
        QTest::keyClicks(d->Edit2, "new");
        QTest::keyClicks(d->Edit3, "new");
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(a.script.lastText(), QString("修改完毕"));
        QVERIFY(!l.editor());
        QVERIFY(password::verify("new", a.column("admin", "密码")));
        // Another operator's name can be changed.
        clickNode(l.TreeView1, node(l.TreeView1, "小王"));
        QTest::mouseClick(l.Button2, Qt::LeftButton);
        QVERIFY(!l.editor()->Edit1->isReadOnly());
        l.editor()->close();
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("oneself") << "admin" << "admin" << "" << true << QStringList{"不能删除自己"}
                                 << QStringList{"admin", "小王"};
        QTest::newRow("category node") << "admin" << "小王" << "2. 客户资料" << true
                                       << QStringList{"请选择低一层节点"} << QStringList{"admin", "小王"};
        QTest::newRow("cancelled") << "admin" << "小王" << "" << false << QStringList{"确实要删除吗？"}
                                   << QStringList{"admin", "小王"};
        QTest::newRow("another") << "admin" << "小王" << "" << true << QStringList{"确实要删除吗？"}
                                 << QStringList{"admin"};
        QTest::newRow("admin by another") << "小王" << "admin" << "" << true << QStringList{"确实要删除吗？"}
                                          << QStringList{"小王"};
    }
    void deleting()
    {
        QFETCH(QString, me);
        QFETCH(QString, target);
        QFETCH(QString, category);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, left);
        Admin a(me);
        addOperator(a.shop.main(), "小王", "x");
        Tcaozuoyuan_list l;
        l.show();
        clickNode(l.TreeView1, node(l.TreeView1, target, category));
        a.script.answer(confirm ? ui::Answer::Ok : ui::Answer::Cancel);
        QTest::mouseClick(l.Button4, Qt::LeftButton);
        QCOMPARE(a.script.texts(), messages);
        QCOMPARE(topLevel(l.TreeView1), left);
        QCOMPARE(operators::names(a.shop.main()), left);
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        const QString hashed = password::hash("Alt1");
        QTest::newRow("legacy plain text") << "Abc" << "Abc" << "n1" << "n1" << "密码修改成功！！";
        QTest::newRow("legacy plain text, other case") << "Abc" << "abc" << "n1" << "n1" << "原密码错误！！";
        QTest::newRow("hashed") << hashed << "Alt1" << "n2" << "n2" << "密码修改成功！！";
        QTest::newRow("hashed, wrong") << hashed << "alt1" << "n2" << "n2" << "原密码错误！！";
        QTest::newRow("new empty") << "Abc" << "Abc" << "" << "" << "新密码不能为空！！";
        QTest::newRow("new differs") << "Abc" << "Abc" << "n1" << "n2" << "两次输入的密码不相同！！";
    }
    void passwordChange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        Admin a("小王");
        addOperator(a.shop.main(), "小王", stored);
        Txiugai_mima d;
        d.Edit1->setText("left over");
        d.show();
        QVERIFY(d.Edit1->text().isEmpty());
        QTest::keyClicks(d.Edit1, old);
        QTest::keyClicks(d.Edit2, fresh);
        QTest::keyClicks(d.Edit3, repeat);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QCOMPARE(a.script.texts(), QStringList{message});
        const QString now = a.column("小王", "密码");
        if (message == "密码修改成功！！") {
            QVERIFY(password::isHash(now));
            QVERIFY(password::verify(fresh, now));
            QVERIFY(!password::verify(old, now));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(now, stored);
            QVERIFY(d.isVisible());
        }
        QVERIFY(password::verify("admin", a.column("admin", "密码")));  // nobody else's
    }

    void initialisation_data()
    {
        QTest::addColumn<QString>("setting");  // [初始化密码] in sz.ini; null: not written
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<bool>>("boxes");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("emptied");
        const QList<bool> articlesOnly{false, false, true};
        const QStringList done{"确实要初始化吗？", "初始化完毕，请退出软件重新登录"};
        QTest::newRow("articles only") << QString() << "510468" << articlesOnly << true << done << QStringList{"商品列表"};
        QTest::newRow("wrong password") << QString() << "510467" << articlesOnly << true << QStringList{"初始化密码错误"}
                                        << QStringList{};
        QTest::newRow("cancelled") << QString() << "510468" << articlesOnly << false << QStringList{"确实要初始化吗？"}
                                   << QStringList{};
        QTest::newRow("nothing checked") << QString() << "510468" << QList<bool>{false, false, false} << true << done
                                         << QStringList{};
        QTest::newRow("everything") << QString() << "510468" << QList<bool>{true, true, true} << true << done
                                    << QStringList{"零售会员", "充值记录", "库存总表", "库存尺码表", "销售明细表", "销售总表",
                                                   "出库入库总表", "商品列表"};
        QTest::newRow("stock") << QString() << "510468" << QList<bool>{false, true, false} << true << done
                               << QStringList{"库存总表", "库存尺码表", "销售明细表", "销售总表", "出库入库总表"};
        QTest::newRow("password from sz.ini") << "xyz" << "xyz" << articlesOnly << true << done << QStringList{"商品列表"};
        QTest::newRow("default no longer valid") << "xyz" << "510468" << articlesOnly << true
                                                 << QStringList{"初始化密码错误"} << QStringList{};
    }
    void initialisation()
    {
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(QList<bool>, boxes);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, emptied);
        Admin a;
        a.shop.main().execScript(
            "insert into 零售会员 (手工编码,客户姓名) values ('V1','张三');\n"
            "insert into 充值记录 (客户编号,充值金额) values ('V1',100);\n"
            "insert into 商品列表 (id,货号,商品名称,数量) values (1,'A1','衬衫',5);\n"
            "insert into 商品条码 (商品编码,尺码,颜色,条形码) values (1,'M','红','A1-M');\n"
            "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (1,'总仓','衬衫','A1',5);\n"
            "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (1,'M','红','总仓',5);\n"
            "insert into 出库入库总表 (单据编号) values ('JH1');\n"
            "insert into 销售总表 (销售单号) values ('LS1');\n"
            "insert into 销售明细表 (销售单号,数量) values ('1',1);\n"
            "insert into 库房名称 (库房名称) values ('总仓');\n"
            "insert into 分店 (分店) values ('一号店');\n");
        if (!setting.isNull()) IniFile(settings::szIniPath()).writeString("初始化密码", "类型", setting);
        TFshujv_chushihua d;
        d.show();
        QTest::keyClicks(d.Edit1, typed);
        d.cb1->setChecked(boxes[0]);
        d.cb2->setChecked(boxes[1]);
        d.cb3->setChecked(boxes[2]);
        a.script.answer(confirm ? ui::Answer::Ok : ui::Answer::Cancel);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QCOMPARE(a.script.texts(), messages);
        if (messages.size() > 1) QCOMPARE(a.script.messages[0].caption, AppContext.ProgramTitle);
        for (const QString& t : {"零售会员", "充值记录", "库存总表", "库存尺码表", "销售明细表", "销售总表", "出库入库总表", "商品列表"})
            QCOMPARE(a.count(t) == 0, emptied.contains(t));
        QCOMPARE(a.count("商品条码") == 0, emptied.contains("商品列表"));  // codes go with their articles
        // Reference data and operators always stay.
        QCOMPARE(a.count("库房名称"), 1);
        QCOMPARE(a.count("分店"), 1);
        QCOMPARE(a.count("登陆"), 1);
        if (boxes[1] && !boxes[2] && emptied.contains("库存总表"))
            QCOMPARE(a.shop.scalar("select 数量 from 商品列表 where id=1").toInt(), 0);
        // The dialog stays open with its contents.
        QVERIFY(d.isVisible());
        QCOMPARE(d.Edit1->text(), typed);
        QCOMPARE(d.cb3->isChecked(), boxes[2]);
    }

    void initialisationIsAllOrNothing()
    {
        Admin a;
        a.shop.main().execScript("insert into 零售会员 (手工编码) values ('V1');\n"
                                 "insert into 库存总表 (商品编码,库房名称,数量) values (1,'总仓',5);\n");
        // A failing statement in the last group leaves every table as it was.
        a.shop.main().execRaw(a.shop.main().isPostgres() ? "drop table 商品列表 cascade" : "drop table 商品列表");
        TFshujv_chushihua d;
        d.show();
        QTest::keyClicks(d.Edit1, "510468");
        d.cb1->setChecked(true);
        d.cb3->setChecked(true);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QCOMPARE(a.script.messages.size(), 2);
        QCOMPARE(a.script.messages[1].kind, ui::Kind::Error);
        QCOMPARE(a.count("零售会员"), 1);
        QCOMPARE(a.count("库存总表"), 1);
    }

    void aboutBox_data()
    {
        QTest::addColumn<QString>("web");
        QTest::newRow("with a web address") << "https://shop.example/关于";
        QTest::newRow("without") << "";
    }
    void aboutBox()
    {
        QFETCH(QString, web);
        Admin a;
        AppContext.CompanyFullName = "青禾服饰有限公司";
        AppContext.ContactPhone = "0571-1234";
        AppContext.ContactQQ = "10001";
        AppContext.ContactEmail = "a@b.example";
        AppContext.ContactWeb = web;
        QList<QUrl> opened;
        const auto saved = TFmain::openUrl;
        TFmain::openUrl = [&](const QUrl& u) { opened << u; };
        Tabout d;
        d.show();
        QVERIFY(!d.Image2->pixmap().isNull());
        QCOMPARE(d.Label1->text(), AppContext.ProgramTitle);
        QCOMPARE(d.Label2->text(), QString("版本号：2012.09.17.00.00"));
        QCOMPARE(d.Label3->text(), QString("青禾服饰有限公司"));
        QCOMPARE(d.Label4->text(), QString("电话：0571-1234"));
        QCOMPARE(d.Label5->text(), QString("服务QQ：10001"));
        QCOMPARE(d.Label6->text(), QString("EMAIL：a@b.example"));
        QCOMPARE(d.LinkLabel1->text().isEmpty(), web.isEmpty());
        QVERIFY(d.BitBtn1->isDefault());
        d.LinkLabel1Click();
        TFmain::openUrl = saved;
        if (web.isEmpty()) QVERIFY(opened.isEmpty());
        else QCOMPARE(opened, QList<QUrl>{QUrl::fromUserInput(web)});
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void menuItemsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("销售查询") << "N18" << "TFxiaoshou_chaxun";
        QTest::newRow("销售查询 button") << "ToolButton9" << "TFxiaoshou_chaxun";
        QTest::newRow("权限管理") << "N9" << "Tcaozuoyuan_list";
        QTest::newRow("密码修改") << "N10" << "Txiugai_mima";
        QTest::newRow("数据初始化") << "N11" << "TFshujv_chushihua";
        QTest::newRow("关于") << "N7" << "Tabout";
        QTest::newRow("系统设置") << "N21" << "TFxitong_shezhi";
    }
    void menuItemsOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        Admin a;
        QAction* act = a.main.action(item);
        QVERIFY(act);
        QVERIFY(act->isEnabled());
        QString opened;
        a.script.onDialog([&](QDialog* d) { opened = d->objectName(); });
        act->trigger();
        QCOMPARE(opened, window);
        QVERIFY(a.script.unexpectedDialogs.isEmpty());
    }

    void everyRegisteredItemOpensAWindow()
    {
        Admin a;
        for (const char* n : {"N3", "N12", "N15", "N14", "N28", "N20", "N22", "N25", "N26", "N27", "N30", "N13", "N19",
                              "N17", "N18", "N23", "N21", "N9", "N10", "N11", "N7", "ToolButton1", "ToolButton4",
                              "ToolButton2", "ToolButton16", "ToolButton10", "ToolButton8", "ToolButton9"}) {
            QAction* act = a.main.action(n);
            QVERIFY2(act, n);
            if (!act->isEnabled()) continue;  // a window another part of the program has not built yet
            bool opened = false;
            a.script.onDialog([&](QDialog*) { opened = true; });
            act->trigger();
            QVERIFY2(opened, n);
        }
        QVERIFY(a.script.unexpectedDialogs.isEmpty());
    }
};

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
