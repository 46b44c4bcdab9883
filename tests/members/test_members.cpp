// The member windows driven as a user would: the list's search, tree, title
// sorting and picks, the editor, points redemption, top-up and its records,
// and the spreadsheet import and export.
#include "../refdata/listdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QStandardPaths>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QTreeWidget>
#include <Uchongzhi_jilu.h>
#include <Ujifen_duihuan.h>
#include <Ujifen_shangpin.h>
#include <Ukehu_add.h>
#include <Ukehu_list.h>
#include <Uzhanghu_chongzhi.h>
#include <appcontext.h>
#include <grid.h>
#include <memberservice.h>
#include <testsupport.h>
#include <uiprogress.h>
#include <winregistry.h>
#include <xlsx.h>
#include <xlsxreader.h>

using namespace sd;
using namespace sd::test;

namespace {

const int NameColumn = 4;  // 客户姓名 in the list's grid

// Bob (东区, born today, 12.6 points), Amy (西区, no birthday, 12.4 points,
// no balance), Cat (东区, born tomorrow's day, 100 points), inserted in this order.
void seedMembers(Db& db)
{
    const QDate today = QDate::currentDate();
    const QDate born = today.addYears(-30), other = today.addDays(1).addYears(-20);
    execSql(db, QStringLiteral("insert into 区域 (区域) values ('东区')"));
    execSql(db, QStringLiteral("insert into 区域 (区域) values ('西区')"));
    execSql(db, QStringLiteral("insert into 区域 (区域) values ('北区')"));
    execSql(db, QStringLiteral("insert into 客户类型 (客户类型,折扣率) values ('金卡',9)"));
    const QString insert = QStringLiteral(
        "insert into 零售会员 (手工编码,客户姓名,客户类型,客户地区,联系电话,QQ,生日,生日月,生日日,积分,帐户余额,客户单位) "
        "values (:card,:name,'金卡',:region,:phone,:qq,:born,:m,:d,:points,:balance,'青禾')");
    execSql(db, insert, {{"card", "C1"}, {"name", "Bob"}, {"region", "东区"}, {"phone", "02088886666,13812345678"},
                         {"qq", "12345"}, {"born", born}, {"m", born.month()}, {"d", born.day()},
                         {"points", QVariant::fromValue(Money::parse("12.6"))}, {"balance", 50}});
    execSql(db, insert, {{"card", "C2"}, {"name", "Amy"}, {"region", "西区"}, {"phone", "13900001111"},
                         {"qq", "67890"}, {"born", QVariant()}, {"m", 0}, {"d", 0},
                         {"points", QVariant::fromValue(Money::parse("12.4"))}, {"balance", QVariant()}});
    execSql(db, insert, {{"card", "C3"}, {"name", "Cat"}, {"region", "东区"}, {"phone", ""}, {"qq", QVariant()},
                         {"born", other}, {"m", other.month()}, {"d", other.day()}, {"points", 100}, {"balance", 20}});
}

}  // namespace

class TestMembers : public QObject {
    Q_OBJECT

    std::unique_ptr<Shop> shop;
    std::unique_ptr<ui::Script> script;
    QTemporaryDir home;

    Tkehu_list* list() { return qobject_cast<Tkehu_list*>(windows::instance(QStringLiteral("Tkehu_list"), nullptr)); }
    template <class W>
    W* window(const char* name)
    {
        return qobject_cast<W*>(windows::instance(QString::fromLatin1(name), nullptr));
    }
    Tkehu_list* shownList()
    {
        Tkehu_list* l = list();
        l->hide();
        l->show();
        return l;
    }
    QString text(const QString& sql, const QVariantMap& p = {}) { return shop->scalar(sql, p).toString(); }
    QString number(const QString& sql, const QVariantMap& p = {})
    {
        return Money::fromVariant(shop->scalar(sql, p)).toString();
    }
    qint64 idOf(const QString& name)
    {
        return shop->scalar(QStringLiteral("select id from 零售会员 where 客户姓名=:n"), {{"n", name}}).toLongLong();
    }

    // What the grid shows in a column, top to bottom.
    static QStringList shown(Tkehu_list* l, int column = NameColumn)
    {
        QStringList out;
        const QHeaderView* h = l->DBGridEh1->verticalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int r = h->logicalIndex(v);
            if (!l->DBGridEh1->isRowHidden(r)) out << l->DBGridEh1->model()->index(r, column).data().toString();
        }
        return out;
    }
    // The data row of a member (the grid's model row).
    static int rowOf(Tkehu_list* l, const QString& name)
    {
        auto* m = l->DBGridEh1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, NameColumn).data().toString() == name) return r;
        return -1;
    }
    // Name and another column of every shown member, sorted (for queries without an order).
    static QStringList pairs(Tkehu_list* l, int column)
    {
        QStringList out;
        const QStringList names = shown(l), values = shown(l, column);
        for (int i = 0; i < names.size(); ++i) out << names[i] + "=" + values[i];
        out.sort();
        return out;
    }
    static void clickRow(Tkehu_list* l, const QString& name, bool twice = false)
    {
        auto* m = l->DBGridEh1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (l->DBGridEh1->isRowHidden(r) || m->index(r, NameColumn).data().toString() != name) continue;
            const QPoint at = l->DBGridEh1->visualRect(m->index(r, NameColumn)).center();
            QTest::mouseClick(l->DBGridEh1->viewport(), Qt::LeftButton, {}, at);
            if (twice) QTest::mouseDClick(l->DBGridEh1->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no row ") + name));
    }
    static void clickTitle(Tkehu_list* l, int column)
    {
        QHeaderView* h = l->DBGridEh1->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    static void clickNode(Tkehu_list* l, const QString& text)
    {
        const auto items = l->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        const QRect rect = l->TreeView1->visualItemRect(items.first());
        QTest::mouseClick(l->TreeView1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // An import sheet as .csv: the heading row, then `lines`.
    static void writeMembersCsv(const QString& path, const QByteArray& lines)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S\n" + lines);
    }

    void chooseFile(const QString& path)
    {
        script->onDialog([path](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            QVERIFY(f);
            f->selectFile(path);
            static_cast<QDialog*>(f)->accept();
        });
    }

private slots:
    void init()
    {
        SD_REQUIRE_ENGINE();
        // The export dialog opens in the documents: those of a home of the test's own.
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        shop = std::make_unique<Shop>();
        script = std::make_unique<ui::Script>();
        AppContext = AppContextData();
        AppContext.ProgramTitle = QStringLiteral("青禾店铺收银管理系统");
        registerMembersWindows();
        seedMembers(shop->main());
    }
    void cleanup()
    {
        windows::reset();
        script.reset();
        shop.reset();
    }

    void showingFillsEmptyBalances()
    {
        Tkehu_list* l = shownList();
        QCOMPARE(pairs(l, 10), QStringList({"Amy=0", "Bob=50", "Cat=20"}));
        QCOMPARE(text(QStringLiteral("select count(*) from 零售会员 where 帐户余额 is null")), QStringLiteral("0"));
        QCOMPARE(l->TreeView1->topLevelItem(0)->text(0), QStringLiteral("全部区域"));
        QStringList regions;
        for (int i = 0; i < l->TreeView1->topLevelItem(0)->childCount(); ++i)
            regions << l->TreeView1->topLevelItem(0)->child(i)->text(0);
        QCOMPARE(regions, sorted({"东区", "西区", "北区"}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("qq");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("nothing ticked") << "" << "" << "" << "" << false << QStringList{"Bob", "Amy", "Cat"};
        QTest::newRow("phone in the second number") << "" << "138" << "" << "" << false << QStringList{"Bob"};
        QTest::newRow("phone anywhere") << "" << "1111" << "" << "" << false << QStringList{"Amy"};
        QTest::newRow("qq") << "" << "" << "678" << "" << false << QStringList{"Amy"};
        QTest::newRow("name") << "" << "" << "" << "o" << false << QStringList{"Bob"};
        QTest::newRow("today's birthday") << "" << "" << "" << "" << true << QStringList{"Bob"};
        QTest::newRow("region") << "东区" << "" << "" << "" << false << QStringList{"Bob", "Cat"};
        QTest::newRow("region and phone") << "东区" << "138" << "" << "" << false << QStringList{"Bob"};
        QTest::newRow("quote in the text") << "" << "" << "" << "'" << false << QStringList{};
    }
    void search()
    {
        QFETCH(QString, region);
        QFETCH(QString, phone);
        QFETCH(QString, qq);
        QFETCH(QString, name);
        QFETCH(bool, birthday);
        QFETCH(QStringList, found);
        Tkehu_list* l = shownList();
        l->CheckBox1->setChecked(!region.isEmpty());
        l->DBLookupComboBox1->setCurrentIndex(l->DBLookupComboBox1->findText(region));
        l->CheckBox2->setChecked(!phone.isEmpty());
        l->Edit1->setText(phone);
        l->CheckBox3->setChecked(!qq.isEmpty());
        l->Edit2->setText(qq);
        l->CheckBox5->setChecked(!name.isEmpty());
        l->Edit3->setText(name);
        l->CheckBox4->setChecked(birthday);
        l->Button5->click();
        QCOMPARE(sorted(shown(l)), sorted(found));
        QVERIFY(script->messages.isEmpty());
        // Nothing shown: nothing to edit or delete.
        if (found.isEmpty()) {
            QCOMPARE(l->currentMember(), -1);
            l->Button4->click();
            QCOMPARE(text(QStringLiteral("select count(*) from 零售会员")), QStringLiteral("3"));
        }
    }

    void treeAndTitles()
    {
        Tkehu_list* l = shownList();
        const QStringList own = shown(l);  // the order the database returned
        const int name = NameColumn;
        clickTitle(l, name);
        QCOMPARE(shown(l), QStringList({"Amy", "Bob", "Cat"}));
        clickTitle(l, name);
        QCOMPARE(shown(l), QStringList({"Cat", "Bob", "Amy"}));
        clickTitle(l, name);
        QCOMPARE(shown(l), own);
        // Points sort as numbers; the balance title is no sort button.
        clickTitle(l, 9);
        QCOMPARE(shown(l), QStringList({"Amy", "Bob", "Cat"}));
        clickTitle(l, 10);
        QCOMPARE(shown(l), QStringList({"Amy", "Bob", "Cat"}));

        clickNode(l, QStringLiteral("全部区域"));
        QCOMPARE(shown(l), QStringList({"Bob", "Amy", "Cat"}));
        clickTitle(l, name);
        clickTitle(l, name);
        clickNode(l, QStringLiteral("东区"));
        QCOMPARE(shown(l), QStringList({"Bob", "Cat"}));
        clickNode(l, QStringLiteral("北区"));
        QCOMPARE(shown(l), QStringList());
    }

    void inPlaceEditAndDelete()
    {
        Tkehu_list* l = shownList();
        clickRow(l, QStringLiteral("Amy"));
        auto* m = l->DBGridEh1->model();
        const int amy = rowOf(l, QStringLiteral("Amy")), cat = rowOf(l, QStringLiteral("Cat"));
        QVERIFY(m->setData(m->index(amy, 12), QStringLiteral("老客户")));  // 客户备注
        clickRow(l, QStringLiteral("Cat"));
        QCOMPARE(text(QStringLiteral("select 客户备注 from 零售会员 where 客户姓名='Amy'")), QStringLiteral("老客户"));
        // A mistyped number is refused when the row is left.
        QVERIFY(m->setData(m->index(cat, 9), QStringLiteral("12x")));
        clickRow(l, QStringLiteral("Bob"));
        QVERIFY(script->lastText().contains(QStringLiteral("12x")));
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Cat'")), QStringLiteral("100"));
        QVERIFY(m->setData(m->index(cat, 9), QStringLiteral("99")));
        clickRow(l, QStringLiteral("Bob"));
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Cat'")), QStringLiteral("99"));

        script->answer(ui::Answer::Cancel);
        l->Button4->click();
        QCOMPARE(script->messages.last().caption, AppContext.ProgramTitle);
        QCOMPARE(sorted(shown(l)), QStringList({"Amy", "Bob", "Cat"}));
        l->Button4->click();
        QCOMPARE(sorted(shown(l)), QStringList({"Amy", "Cat"}));
        QCOMPARE(text(QStringLiteral("select count(*) from 零售会员 where 客户姓名='Bob'")), QStringLiteral("0"));
    }

    void roundPoints()
    {
        Tkehu_list* l = shownList();
        l->Button10->click();
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Bob'")), QStringLiteral("13"));
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Amy'")), QStringLiteral("12"));
        QCOMPARE(pairs(l, 9), QStringList({"Amy=12", "Bob=13", "Cat=100"}));
    }

    void pickForRedemptionThenBrowse()
    {
        auto* r = window<TFjifen_duihuan>("TFjifen_duihuan");
        r->show();
        bool picked = false;
        script->onDialog([&](QDialog* d) {
            auto* l = qobject_cast<Tkehu_list*>(d);
            QVERIFY(l);
            QCOMPARE(l->pickMode(), Tkehu_list::PickRedemption);
            clickRow(l, QStringLiteral("Amy"), true);
            picked = !l->isVisible();
        });
        r->Button7->click();
        QVERIFY(picked);
        QCOMPARE(r->Label14->text(), QString::number(idOf(QStringLiteral("Amy"))));
        QCOMPARE(r->ComboBox3->currentText(), QStringLiteral("Amy"));
        QCOMPARE(r->Edit3->text(), QStringLiteral("C2"));
        QCOMPARE(r->Edit7->text(), QStringLiteral("12.4"));
        QCOMPARE(r->ComboBox7->currentText(), QStringLiteral("金卡"));
        QCOMPARE(r->Edit9->text(), QStringLiteral("13900001111"));
        QCOMPARE(r->Edit4->text(), QStringLiteral("青禾"));

        // Opened again as the main window opens it: a double-click edits.
        bool edited = false;
        script->onDialog([&](QDialog* d) {
            auto* l = qobject_cast<Tkehu_list*>(d);
            QVERIFY(l);
            QVERIFY(l->pickMode().isEmpty());
            script->onDialog([&](QDialog* e) {
                auto* editor = qobject_cast<Tkehu_add*>(e);
                QVERIFY(editor);
                QCOMPARE(editor->DBEdit3->text(), QStringLiteral("Cat"));
                edited = true;
            });
            clickRow(l, QStringLiteral("Cat"), true);
            QVERIFY(l->isVisible());
        });
        windows::open(QStringLiteral("Tkehu_list"), nullptr);
        QVERIFY(edited);
        QVERIFY(script->unexpectedDialogs.isEmpty());
    }

    void editorNew()
    {
        Tkehu_list* l = shownList();
        withDialog<Tkehu_add>(*script, l->Button1, [&](Tkehu_add* d) {
            QCOMPARE(d->DBComboBox2->currentText(), QStringLiteral("中"));
            QVERIFY(d->DBComboBox1->items().contains(QStringLiteral("金卡")));
            type(d->DBEdit1, QStringLiteral("C9"));
            type(d->DBEdit8, QStringLiteral("13500000000"));
            d->Button1->click();
            QCOMPARE(script->lastText(), QStringLiteral("请填写客户姓名！！"));
            type(d->DBEdit3, QStringLiteral("Dan"));
            type(d->DBEdit1, QStringLiteral("C1"));
            d->Button1->click();
            QCOMPARE(script->lastText(), QStringLiteral("新卡号和其他零售会员卡号重复"));
            QVERIFY(d->isVisible());
            type(d->DBEdit1, QStringLiteral("C9"));
            d->DBDateTimeEditEh1->setFocus();
            d->DBDateTimeEditEh1->selectAll();
            QTest::keyClicks(d->DBDateTimeEditEh1, "20010307");
            d->CheckBox1->setChecked(true);
            d->Button1->click();
            QCOMPARE(script->lastText(), QStringLiteral("保存成功"));
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(rowsOf(shop->main(), QStringLiteral("select 客户姓名,手工编码,积分,购物次数,购物金额,帐户余额,信用等级,黑名单,"
                                                     "生日月,生日日 from 零售会员 where 客户姓名='Dan'")),
                 QStringList({"Dan|C9|0|0|0|0|中|是|3|7"}));
        QCOMPARE(shown(l).mid(3), QStringList({"Dan"}));

        // Typed points stay; 取消 on an unsaved new member leaves nothing.
        withDialog<Tkehu_add>(*script, l->Button1, [&](Tkehu_add* d) {
            type(d->DBEdit3, QStringLiteral("Eve"));
            type(d->DBEdit1, QStringLiteral("C10"));
            type(d->DBEdit2, QStringLiteral("50"));
            d->Button1->click();
        });
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Eve'")), QStringLiteral("50"));
        withDialog<Tkehu_add>(*script, l->Button1, [&](Tkehu_add* d) {
            type(d->DBEdit3, QStringLiteral("Fay"));
            d->Button2->click();
        });
        QCOMPARE(shown(l).mid(3), QStringList({"Dan", "Eve"}));
        QCOMPARE(text(QStringLiteral("select count(*) from 零售会员")), QStringLiteral("5"));
    }

    void editorEdit()
    {
        Tkehu_list* l = shownList();
        clickRow(l, QStringLiteral("Bob"));
        withDialog<Tkehu_add>(*script, l->Button2, [&](Tkehu_add* d) {
            QCOMPARE(d->DBEdit3->text(), QStringLiteral("Bob"));
            QVERIFY(!d->CheckBox1->isChecked());
            type(d->DBEdit1, QStringLiteral("C2"));
            d->Button1->click();
            QCOMPARE(script->lastText(), QStringLiteral("修改后的卡号和其他资料重复"));
            type(d->DBEdit1, QStringLiteral("C1"));
            d->DBDateTimeEditEh1->setFocus();
            d->DBDateTimeEditEh1->selectAll();
            QTest::keyClick(d->DBDateTimeEditEh1, Qt::Key_Backspace);
            type(d->DBEdit4, QStringLiteral("新单位"));
            d->Button1->click();
            QCOMPARE(script->lastText(), QStringLiteral("保存成功"));
            QVERIFY(d->isVisible());
            d->Button2->click();
        });
        QCOMPARE(rowsOf(shop->main(), QStringLiteral("select 手工编码,客户单位,生日月,生日日,黑名单 from 零售会员 where 客户姓名='Bob'")),
                 QStringList({"C1|新单位|0|0|否"}));
        QCOMPARE(text(QStringLiteral("select count(*) from 零售会员 where 客户姓名='Bob' and 生日 is null")), QStringLiteral("1"));
    }

    void editorEnter_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("name") << "DBEdit3" << "DBEdit4";
        QTest::newRow("card") << "DBEdit1" << "DBEdit4";
        QTest::newRow("employer") << "DBEdit4" << "DBEdit5";
        QTest::newRow("qq") << "DBEdit10" << "DBEdit5";
        QTest::newRow("identity card") << "DBEdit5" << "DBDateTimeEditEh1";
        QTest::newRow("points") << "DBEdit2" << "DBEdit7";
        QTest::newRow("address") << "DBEdit7" << "DBEdit8";
        QTest::newRow("phone") << "DBEdit8" << "Button1";
    }
    void editorEnter()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Tkehu_list* l = shownList();
        clickRow(l, QStringLiteral("Bob"));
        withDialog<Tkehu_add>(*script, l->Button2, [&](Tkehu_add* d) {
            QApplication::setActiveWindow(d);
            auto* box = d->findChild<QWidget*>(from);
            QVERIFY(box);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(QApplication::focusWidget());
            QCOMPARE(QApplication::focusWidget()->objectName(), to);
            QVERIFY(d->isVisible());
        });
        QVERIFY(script->messages.isEmpty());
    }

    void redemption_data()
    {
        QTest::addColumn<QString>("gift");
        QTest::addColumn<bool>("fractional");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pointsAfter");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<int>("spentElsewhere");  // at a till after the member was shown
        QTest::newRow("all points") << "杯子" << false << "录入完毕" << "0" << "100" << 0;
        QTest::newRow("one point short") << "雨伞" << false << "积分不足" << "100" << "" << 0;
        QTest::newRow("fraction dropped") << "笔" << false << "录入完毕" << "90" << "10.5" << 0;
        QTest::newRow("fraction kept") << "笔" << true << "录入完毕" << "89.5" << "10.5" << 0;
        QTest::newRow("gift not in the catalogue") << "花" << false << "请选择使用积分" << "100" << "" << 0;
        QTest::newRow("spent since shown") << "杯子" << false << "积分不足" << "99" << "" << 1;
        QTest::newRow("what is left still covers it") << "笔" << false << "录入完毕" << "0" << "10.5" << 90;
    }
    void redemption()
    {
        QFETCH(QString, gift);
        QFETCH(bool, fractional);
        QFETCH(QString, message);
        QFETCH(QString, pointsAfter);
        QFETCH(QString, recorded);
        QFETCH(int, spentElsewhere);
        execSql(shop->main(), QStringLiteral("insert into 积分兑换商品 (商品名称,兑换积分) values ('杯子',100)"));
        execSql(shop->main(), QStringLiteral("insert into 积分兑换商品 (商品名称,兑换积分) values ('雨伞',101)"));
        execSql(shop->main(), QStringLiteral("insert into 积分兑换商品 (商品名称,兑换积分) values ('笔',10.5)"));
        AppContext.FractionalPoints = fractional;
        auto* r = window<TFjifen_duihuan>("TFjifen_duihuan");
        r->show();
        QCOMPARE(r->Label14->text(), QStringLiteral("无"));
        QCOMPARE(r->ComboBox1->count(), 3);
        type(r->Edit3, QStringLiteral("C3"));
        r->Button7->click();
        QCOMPARE(r->Edit7->text(), QStringLiteral("100"));
        r->ComboBox1->setEditText(gift);
        type(r->Edit6, QStringLiteral("生日礼"));
        execSql(shop->main(), QStringLiteral("update 零售会员 set 积分=积分-:n where 客户姓名='Cat'"), {{"n", spentElsewhere}});
        r->Button1->click();
        QCOMPARE(script->lastText(), message);
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Cat'")), pointsAfter);
        const QStringList records = rowsOf(shop->main(), QStringLiteral("select 客户编号,客户姓名,兑换礼品,兑换积分,备注 from 积分兑换记录"));
        if (recorded.isEmpty()) QCOMPARE(records, QStringList());
        else QCOMPARE(records, QStringList({QStringLiteral("%1|Cat|%2|%3|生日礼").arg(idOf("Cat")).arg(gift, recorded)}));
        QCOMPARE(text(QStringLiteral("select count(*) from 积分兑换记录 where 兑换日期=:d"), {{"d", QDate::currentDate()}}),
                 recorded.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // Four tills redeem a member's last 10 points at the same moment: exactly
    // one gets them, and the member never goes below zero.
    void redeemingTheLastPointsAtOnce()
    {
        execSql(shop->main(), QStringLiteral("update 零售会员 set 积分=10 where 客户姓名='Cat'"));
        members::Redemption r;
        r.id = idOf("Cat");
        r.name = QStringLiteral("Cat");
        r.gift = QStringLiteral("杯子");
        r.date = QDate::currentDate();
        r.points = Money(10);
        QAtomicInt redeemed, refused;
        const QStringList failures = shop->runWorkstations(4, 1, [&](Db& db, int, int) {
            if (members::redeem(db, r)) refused.fetchAndAddRelaxed(1);
            else redeemed.fetchAndAddRelaxed(1);
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QCOMPARE(redeemed.loadRelaxed(), 1);
        QCOMPARE(refused.loadRelaxed(), 3);
        QCOMPARE(number(QStringLiteral("select 积分 from 零售会员 where 客户姓名='Cat'")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("select count(*) from 积分兑换记录")), QStringLiteral("1"));
    }

    void redemptionLookups()
    {
        auto* r = window<TFjifen_duihuan>("TFjifen_duihuan");
        r->show();
        type(r->Edit3, QStringLiteral("C3"));
        r->Button7->click();
        type(r->Edit3, QStringLiteral("NOPE"));
        r->Button7->click();
        QCOMPARE(script->lastText(), QStringLiteral("没有找到该客户信息，自动识别为新客户，如果您认为是老客户，请重新选择"));
        QCOMPARE(r->Label14->text(), QStringLiteral("无"));
        r->Button1->click();
        QCOMPARE(script->lastText(), QStringLiteral("您未选择零售会员资料"));

        // Two members on one card: the list opens with the number in its phone box.
        execSql(shop->main(), QStringLiteral("update 零售会员 set 手工编码='C1' where 客户姓名='Amy'"));
        bool opened = false;
        script->onDialog([&](QDialog* d) {
            auto* l = qobject_cast<Tkehu_list*>(d);
            QVERIFY(l);
            QCOMPARE(l->Edit1->text(), QStringLiteral("C1"));
            QVERIFY(!l->CheckBox2->isChecked());
            opened = true;
        });
        type(r->Edit3, QStringLiteral("C1"));
        r->Button7->click();
        QVERIFY(opened);
        QCOMPARE(script->messages.at(script->messages.size() - 1).text,
                 QStringLiteral("对不起，您设置的搜索条件太简单，找到的客户数量不唯一，无法进行准确的客户定位！！"));
    }

    // Gifts are kept in their own list; the redemption window offers them and
    // the redemption history lists what was taken, by period, member and gift.
    void giftsAndRedemptionHistory()
    {
        auto* gifts = window<TFjifen_shangpin>("TFjifen_shangpin");
        gifts->show();
        const auto addGift = [&](const QString& name, const QString& points, const QString& refusal) {
            withDialog<TFjifen_shangpin_add>(*script, gifts->page()->addButton(), [&](TFjifen_shangpin_add* e) {
                type(e->DBEdit1, name);
                type(e->DBEdit2, points);
                e->Button1->click();
                if (refusal.isEmpty()) return;
                QCOMPARE(script->lastText(), refusal);
                e->reject();
            });
        };
        addGift(QStringLiteral("杯子"), QStringLiteral("100"), {});
        addGift(QStringLiteral("雨伞"), QStringLiteral("0"), QStringLiteral("兑换积分必须大于0"));
        addGift(QString(), QStringLiteral("5"), QStringLiteral("请输入商品名称"));
        addGift(QStringLiteral("笔"), QStringLiteral("10"), {});
        QCOMPARE(rowsOf(shop->main(), QStringLiteral("select 商品名称,兑换积分 from 积分兑换商品 order by 兑换积分")),
                 QStringList({"杯子|100", "笔|10"}));

        execSql(shop->main(), QStringLiteral("update 零售会员 set 积分=500 where 客户姓名='Cat'"));
        auto* r = window<TFjifen_duihuan>("TFjifen_duihuan");
        r->show();
        QCOMPARE(r->ComboBox1->count(), 2);
        for (const QString& gift : {QStringLiteral("笔"), QStringLiteral("杯子")}) {
            type(r->Edit3, QStringLiteral("C3"));
            r->Button7->click();
            r->ComboBox1->setEditText(gift);
            r->Button1->click();
            QCOMPARE(script->lastText(), QStringLiteral("录入完毕"));
        }
        execSql(shop->main(), QStringLiteral("insert into 积分兑换记录 (客户编号,客户姓名,兑换礼品,兑换积分,兑换日期) values (:id,'Bob','笔',10,:d)"),
                {{"id", QString::number(idOf("Bob"))}, {"d", QDate::currentDate().addDays(-3)}});

        auto* h = window<TFchongzhi_jilu>("TFduihuan_jilu");
        h->show();
        QCOMPARE(h->windowTitle(), QStringLiteral("积分兑换记录"));
        QCOMPARE(h->DBGridEh1->model()->rowCount(), 3);
        QCOMPARE(h->DBGridEh1->footerText(QStringLiteral("兑换积分")), QStringLiteral("120"));
        QCOMPARE(h->ComboBox1->count(), 2);
        h->CheckBox1->setChecked(true);  // today
        h->Button1->click();
        QCOMPARE(h->DBGridEh1->footerText(QStringLiteral("兑换积分")), QStringLiteral("110"));
        h->CheckBox3->setChecked(true);
        h->ComboBox1->setCurrentText(QStringLiteral("笔"));
        h->Button1->click();
        QCOMPARE(h->DBGridEh1->footerText(QStringLiteral("兑换积分")), QStringLiteral("10"));
        h->CheckBox1->setChecked(false);
        h->Button1->click();
        QCOMPARE(h->DBGridEh1->model()->rowCount(), 2);
        script->onDialog([&](QDialog* d) { clickRow(qobject_cast<Tkehu_list*>(d), QStringLiteral("Bob"), true); });
        h->CheckBox2->setChecked(true);
        h->SpeedButton1->click();
        h->Button1->click();
        QCOMPARE(h->DBGridEh1->model()->rowCount(), 1);
        QCOMPARE(h->DBGridEh1->model()->fieldValue(0, QStringLiteral("客户姓名")).toString(), QStringLiteral("Bob"));
        // A period that ends before it starts is refused.
        h->CheckBox1->setChecked(true);
        h->dp1->setDate(QDate::currentDate().addDays(1));
        h->Button1->click();
        QCOMPARE(script->lastText(), QStringLiteral("开始日期不能晚于结束日期"));
    }

    void topUp_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shownBalance");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("balanceAfter");
        QTest::addColumn<int>("spentElsewhere");  // at a till while the window was open
        QTest::newRow("adds") << "Bob" << "30" << "50" << "充值完毕" << QStringList{"Bob|50|30|80|收银甲"} << "80" << 0;
        QTest::newRow("negative lowers") << "Bob" << "-20" << "50" << "充值完毕" << QStringList{"Bob|50|-20|30|收银甲"} << "30" << 0;
        QTest::newRow("empty balance starts at 0") << "Amy" << "12.5" << "0" << "充值完毕" << QStringList{"Amy|0|12.5|12.5|收银甲"}
                                                   << "12.5" << 0;
        QTest::newRow("sale at another till meanwhile") << "Bob" << "30" << "50" << "充值完毕"
                                                        << QStringList{"Bob|30|30|60|收银甲"} << "60" << 20;
        QTest::newRow("not a number") << "Bob" << "3O" << "50" << "充值金额“3O”不是有效的数字" << QStringList{} << "50" << 0;
        QTest::newRow("too large") << "Bob" << "99999999999999999999" << "50" << "充值金额“99999999999999999999”太大"
                                   << QStringList{} << "50" << 0;
        QTest::newRow("beyond the column") << "Bob" << "1000000000000000" << "50" << "充值金额“1000000000000000”太大"
                                           << QStringList{} << "50" << 0;
    }
    void topUp()
    {
        QFETCH(QString, member);
        QFETCH(QString, amount);
        QFETCH(QString, shownBalance);
        QFETCH(QString, message);
        QFETCH(QStringList, records);
        QFETCH(QString, balanceAfter);
        QFETCH(int, spentElsewhere);
        AppContext.OperatorName = QStringLiteral("收银甲");
        Tkehu_list* l = shownList();
        clickRow(l, member);
        withDialog<TFzhanghu_chongzhi>(*script, l->Button8, [&](TFzhanghu_chongzhi* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("帐户充值"));
            QCOMPARE(d->Button1->text(), QStringLiteral("充值"));
            QCOMPARE(d->Edit3->text(), member);
            QCOMPARE(d->Edit6->text(), shownBalance);
            QCOMPARE(d->Edit8->text(), QString::number(idOf(member)));
            type(d->Edit7, amount);
            execSql(shop->main(), QStringLiteral("update 零售会员 set 帐户余额=帐户余额-:n where 客户姓名=:m"),
                    {{"n", spentElsewhere}, {"m", member}});
            d->Button1->click();
            QCOMPARE(script->lastText(), message);
        });
        QCOMPARE(number(QStringLiteral("select 帐户余额 from 零售会员 where 客户姓名=:n"), {{"n", member}}), balanceAfter);
        QCOMPARE(rowsOf(shop->main(), QStringLiteral("select 客户姓名,充值前余额,充值金额,充值后余额,操作员 from 充值记录")), records);
        QCOMPARE(shown(l, 10).value(shown(l).indexOf(member)), balanceAfter);
    }

    void topUpRecords()
    {
        const QDate today = QDate::currentDate();
        const QString insert = QStringLiteral(
            "insert into 充值记录 (客户编号,客户姓名,充值前余额,充值金额,充值后余额,充值时间) values (:id,:n,0,:a,:a,:t)");
        const QString bob = QString::number(idOf("Bob")), amy = QString::number(idOf("Amy"));
        execSql(shop->main(), insert, {{"id", bob}, {"n", "Bob"}, {"a", 5}, {"t", QDateTime(today.addDays(-1), QTime(10, 0))}});
        execSql(shop->main(), insert, {{"id", bob}, {"n", "Bob"}, {"a", 30}, {"t", QDateTime(today, QTime(8, 0))}});
        execSql(shop->main(), insert, {{"id", amy}, {"n", "Amy"}, {"a", 7}, {"t", QDateTime(today, QTime(23, 59, 59))}});
        auto* w = window<TFchongzhi_jilu>("TFchongzhi_jilu");
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("充值记录查询"));
        QCOMPARE(w->DBGridEh1->model()->rowCount(), 3);
        QCOMPARE(w->DBGridEh1->footerText(QStringLiteral("充值金额")), QStringLiteral("42"));
        QCOMPARE(w->dp1->date(), today);

        w->CheckBox1->setChecked(true);
        w->Button1->click();
        QCOMPARE(w->DBGridEh1->footerText(QStringLiteral("充值金额")), QStringLiteral("37"));
        w->dp1->setDate(today.addDays(-1));
        w->dp2->setDate(today.addDays(-1));
        w->Button1->click();
        QCOMPARE(w->DBGridEh1->footerText(QStringLiteral("充值金额")), QStringLiteral("5"));

        w->CheckBox1->setChecked(false);
        w->CheckBox2->setChecked(true);
        w->Button1->click();
        QCOMPARE(w->DBGridEh1->model()->rowCount(), 0);
        script->onDialog([&](QDialog* d) {
            auto* l = qobject_cast<Tkehu_list*>(d);
            QVERIFY(l);
            QCOMPARE(l->pickMode(), Tkehu_list::PickRecords);
            clickRow(l, QStringLiteral("Amy"), true);
        });
        w->SpeedButton1->click();
        QCOMPARE(w->Edit1->text(), QStringLiteral("Amy"));
        QCOMPARE(w->Label3->text(), amy);
        w->Button1->click();
        QCOMPARE(w->DBGridEh1->model()->rowCount(), 1);
        QCOMPARE(w->DBGridEh1->footerText(QStringLiteral("充值金额")), QStringLiteral("7"));
    }

    void import_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        QStringList full = {"普通", " 北区 ", "13600000000", "  Dan  ", "", "", "2001-03-07", "路1号", "", "好",
                            "2", "300", "15", "C9", "否", "", "", "3", "7"};
        QStringList noBirthday = full;
        noBirthday[3] = "Eve";
        noBirthday[13] = "C10";
        noBirthday[6] = "";
        noBirthday[17] = "";
        noBirthday[18] = "";
        QStringList blankH = full;
        blankH[7] = "   ";
        QStringList badCount = full;
        badCount[3] = "Fay";
        badCount[10] = "两次";
        badCount[13] = "C8";
        QStringList taken = noBirthday;
        taken[3] = "Gus";
        taken[13] = " C1 ";  // Bob's card
        QStringList twice = noBirthday;
        twice[3] = "Hal";
        QStringList badGrade = noBirthday;
        badGrade[9] = "优";
        QTest::newRow("row 2 without address") << QList<QStringList>{blankH, full} << "导入完毕，共导入0条记录" << QStringList{};
        QTest::newRow("trimmed, stops at blank H") << QList<QStringList>{full, noBirthday, blankH, full}
                                                   << "导入完毕，共导入2条记录"
                                                   << QStringList{"Dan|北区|3|7|15|0", "Eve|北区|∅|∅|15|0"};
        QTest::newRow("refused row kept before")
            << QList<QStringList>{full, badCount, noBirthday} << "已导入1条记录，第3行未能导入：购物次数“两次”不是有效的数字"
            << QStringList{"Dan|北区|3|7|15|0"};
        QTest::newRow("a card taken or twice is left out")
            << QList<QStringList>{full, taken, noBirthday, twice}
            << "导入完毕，共导入2条记录\n以下2行未导入：\n第3行：卡号“C1”已有会员使用\n第5行：卡号“C10”在表中重复"
            << QStringList{"Dan|北区|3|7|15|0", "Eve|北区|∅|∅|15|0"};
        QTest::newRow("credit grade 好, 中 or 差")
            << QList<QStringList>{badGrade} << "已导入0条记录，第2行未能导入：信用等级“优”只能是好、中或差" << QStringList{};
    }
    void import()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        const qint64 last = idOf("Cat");
        QTemporaryDir dir;
        const QString path = dir.filePath("members.xlsx");
        QList<QList<QVariant>> cells;
        for (const QStringList& r : rows) {
            QList<QVariant> c;
            for (const QString& s : r) c << (s.isEmpty() ? QVariant() : QVariant(s));
            cells << c;
        }
        QStringList headings;
        for (char c = 'A'; c <= 'S'; ++c) headings << QString(QChar(c));
        xlsx::writeSheet(path, headings, cells);

        Tkehu_list* l = shownList();
        clickTitle(l, NameColumn);
        chooseFile(path);
        l->Button6->click();
        QVERIFY(script->messages.first().text.startsWith(QStringLiteral("请注意，遇到地址为空的记录")));
        QCOMPARE(script->lastText(), message);
        QCOMPARE(rowsOf(shop->main(), QStringLiteral("select 客户姓名,客户地区,生日月,生日日,积分,帐户余额 from 零售会员 where id>:last")
                                           .replace(":last", QString::number(last))),
                 stored);
        // Reloaded in id order.
        QStringList names = {"Bob", "Amy", "Cat"};
        for (const QString& s : stored) names << s.section('|', 0, 0);
        QCOMPARE(shown(l), names);
    }

    void importCsvAndCancel()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("members.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S\r\n");
        for (int i = 0; i < 60; ++i)
            f.write(QStringLiteral("普通,,,会员%1,,,,\"路%1号,二楼\",,,0,0,0,K%1,否,,0,,\r\n").arg(i).toUtf8());
        f.close();
        Tkehu_list* l = shownList();
        // The user cancels while the rows go in.
        QTimer ticks;
        int n = 0;
        connect(&ticks, &QTimer::timeout, l, [&] {
            if (++n == 10)
                if (auto* p = l->findChild<QProgressDialog*>()) p->cancel();
        });
        ticks.start(0);
        l->importFrom(path);
        QVERIFY2(script->lastText().startsWith(QStringLiteral("导入已取消")), qPrintable(script->lastText()));
        ticks.stop();
        const int done = text(QStringLiteral("select count(*) from 零售会员")).toInt() - 3;
        QVERIFY(done > 0 && done < 60);
        QCOMPARE(script->lastText(), QStringLiteral("导入已取消，已导入%1条记录").arg(done));
        QCOMPARE(text(QStringLiteral("select 联系地址 from 零售会员 where 手工编码='K0'")), QStringLiteral("路0号,二楼"));
        QCOMPARE(shown(l).size(), 3 + done);
    }

    void importBirthdays_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::newRow("Chinese form") << "1990年3月7日";
        QTest::newRow("dashes") << "1990-3-7";
        QTest::newRow("slashes") << "1990/03/07";
        QTest::newRow("digits only") << "19900307";
    }
    void importBirthdays()
    {
        QFETCH(QString, birthday);
        QTemporaryDir dir;
        const QString path = dir.filePath("members.csv");
        writeMembersCsv(path, QStringLiteral("普通,,,Gus,,,%1,路9号,,,0,0,0,,否,,0,,\n").arg(birthday).toUtf8());
        shownList()->importFrom(path);
        QCOMPARE(script->lastText(), QStringLiteral("导入完毕，共导入1条记录"));
        QCOMPARE(text(QStringLiteral("select 生日 from 零售会员 where 客户姓名='Gus'")).left(10), QStringLiteral("1990-03-07"));
    }

    void importOfAFileThatCannotBeRead()
    {
        // A large file shows its reading with 取消; cancelled, nothing is
        // imported and nothing more is said. A damaged file is refused with
        // the reader's message, naming the file and the row.
        QTemporaryDir dir;
        const QString path = dir.filePath("many.csv");
        QByteArray lines;
        for (int i = 0; lines.size() <= (2 << 20); ++i)
            lines += QStringLiteral("普通,,,会员%1,,,,路%1号,,,0,0,0,K%1,否,,0,,\n").arg(i).toUtf8();
        writeMembersCsv(path, lines);
        const QString count = QStringLiteral("select count(*) from 零售会员");
        const QString before = text(count);
        Tkehu_list* l = shownList();
        script->clear();
        int updates = 0;
        ui::onProgress([&](const QString&, qint64 done, qint64 total) {
            [&] { QVERIFY(done <= total && total > (1 << 20)); }();
            return ++updates < 3;
        });
        l->importFrom(path);
        QCOMPARE(ui::scriptedProgressTexts(), QStringList{QStringLiteral("正在读取文件“many.csv”……")});
        QCOMPARE(updates, 3);
        QCOMPARE(script->texts(), QStringList());
        QCOMPARE(text(count), before);

        ui::onProgress({});
        writeMembersCsv(path, "普通,,,\"Hal,,,,路1号\n");
        l->importFrom(path);
        QCOMPARE(script->texts(), QStringList{QStringLiteral("无法读取文件“%1”第2行：引号没有结束（少了后面的英文双引号\"）").arg(path)});
        QCOMPARE(text(count), before);
    }

    void exportShown()
    {
        QTemporaryDir dir;
        execSql(shop->main(), QStringLiteral("update 零售会员 set 手工编码='6222020200112233445' where 客户姓名='Bob'"));
        Tkehu_list* l = shownList();
        clickTitle(l, NameColumn);
        const QString path = dir.filePath("out.xlsx");
        chooseFile(path);
        l->Button9->click();
        QCOMPARE(script->openedFiles, QStringList({path}));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QList<QStringList> sheet = xlsx::readSheet(path).toList();
        QCOMPARE(sheet.size(), 4);
        QCOMPARE(sheet[0].first(), QStringLiteral("手工编码"));
        QVERIFY(!sheet[0].contains(QStringLiteral("id")));
        const int name = sheet[0].indexOf(QStringLiteral("客户姓名")), card = sheet[0].indexOf(QStringLiteral("手工编码"));
        const int points = sheet[0].indexOf(QStringLiteral("积分"));
        QCOMPARE(QStringList({sheet[1][name], sheet[2][name], sheet[3][name]}), QStringList({"Amy", "Bob", "Cat"}));
        QCOMPARE(sheet[2][card], QStringLiteral("6222020200112233445"));
        QCOMPARE(sheet[2][points], QStringLiteral("12.6"));
    }

    // The list's export goes back in as it is: its first row names the columns.
    void reimportExport()
    {
        QTemporaryDir dir;
        execSql(shop->main(), QStringLiteral("update 零售会员 set 联系地址='花园路'"));
        execSql(shop->main(), QStringLiteral("update 零售会员 set 信用等级='好' where 客户姓名='Bob'"));
        Tkehu_list* l = shownList();
        const QString path = dir.filePath("out.xlsx");
        chooseFile(path);
        l->Button9->click();
        const QString columns = QStringLiteral("select 手工编码,客户姓名,客户地区,联系电话,coalesce(信用等级,'') as 信用等级,生日,积分,帐户余额 from 零售会员");
        const QStringList before = rowsOf(shop->main(), columns);
        execSql(shop->main(), QStringLiteral("delete from 零售会员"));
        chooseFile(path);
        l->Button6->click();
        QCOMPARE(script->lastText(), QStringLiteral("导入完毕，共导入3条记录"));
        QCOMPARE(rowsOf(shop->main(), columns), before);
        // Again: every card is taken now.
        chooseFile(path);
        l->Button6->click();
        QVERIFY2(script->lastText().startsWith(QStringLiteral("导入完毕，共导入0条记录\n以下3行未导入：\n第2行：卡号")),
                 qPrintable(script->lastText()));
    }

    void exportEmptyList()
    {
        QTemporaryDir dir;
        Tkehu_list* l = shownList();
        l->CheckBox5->setChecked(true);
        l->Edit3->setText(QStringLiteral("没有这个人"));
        l->Button5->click();
        const QString path = dir.filePath("empty.xlsx");
        chooseFile(path);
        l->Button9->click();
        const QList<QStringList> sheet = xlsx::readSheet(path).toList();
        QCOMPARE(sheet.size(), 1);
        QCOMPARE(sheet[0].first(), QStringLiteral("手工编码"));
        QCOMPARE(sheet[0].size(), 19);
    }
};

QTEST_MAIN(TestMembers)
#include "test_members.moc"
