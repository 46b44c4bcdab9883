// The reference windows, each for what sets it apart from the common list
// and dialog: names and captions, defaults of new rows, Enter, checks,
// drop-downs, the two-page windows and the opening balances.
#include "listdriver.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <appcontext.h>
#include <partynames.h>
#include <testsupport.h>
#include <winregistry.h>

using namespace sd;
using namespace sd::test;

namespace {

ListWindow* showWindow(const QString& className)
{
    auto* w = qobject_cast<ListWindow*>(windows::instance(className, nullptr));
    if (!w) return nullptr;
    w->hide();
    w->show();
    return w;
}

QWidget* control(QDialog* d, const QString& name) { return d->findChild<QWidget*>(name); }

// One line per page: grid, columns (* when editable in place), buttons, then
// the dialog with its labelled controls and its two buttons.
QStringList describe(ListWindow* w)
{
    QStringList out;
    for (int i = 0; w->page(i); ++i) {
        ListPage* p = w->page(i);
        QString line;
        if (w->tabs()) line += w->tabs()->tabText(i) + ": ";
        QStringList headers;
        for (int c = 0; c < p->grid()->model()->columnCount(); ++c)
            headers << p->grid()->model()->headerData(c, Qt::Horizontal).toString();
        line += p->grid()->objectName() + "[" + headers.join(',') + "]"
                + (p->grid()->dataModel()->isEditable() ? "*" : "");
        for (QPushButton* b : p->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            line += " " + b->objectName() + ":" + b->text();
        RecordDialog* d = p->dialog();
        auto* form = d->findChild<QFormLayout*>();
        QStringList fields;
        for (int r = 0; r < form->rowCount(); ++r) {
            auto* label = form->itemAt(r, QFormLayout::LabelRole);
            auto* field = form->itemAt(r, QFormLayout::FieldRole);
            if (!label || !field || !field->widget()) continue;
            QString bound;
            if (auto* e = qobject_cast<DBEdit*>(field->widget())) bound = e->field();
            if (auto* c = qobject_cast<DBComboBox*>(field->widget())) bound = c->field();
            if (auto* m = qobject_cast<DBMemo*>(field->widget())) bound = m->field();
            fields << qobject_cast<QLabel*>(label->widget())->text() + "=" + field->widget()->objectName() + "→" + bound;
        }
        line += " | " + d->windowTitle() + ": " + fields.join(", ") + " | " + d->Button1->text() + "/"
                + d->Button2->text();
        out << line;
    }
    return out;
}

}  // namespace

class TestRefWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<Shop> shop;
    std::unique_ptr<ui::Script> script;

    Db& db() { return shop->main(); }
    void exec(const QString& sql) { execSql(db(), sql); }

private slots:
    void initTestCase()
    {
        registerRefdataWindows();
        registerMembersWindows();
    }
    void init()
    {
        SD_REQUIRE_ENGINE();
        shop = std::make_unique<Shop>();
        script = std::make_unique<ui::Script>();
        AppContext.ProgramTitle = QStringLiteral("服装店");
    }
    void cleanup()
    {
        script.reset();
        shop.reset();
    }

    void windowsAndTheirDialogs_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("pages");
        const QString addDelExit = " Button1:新增 Button2:删除 Button3:退出";
        const QString fourButtons = " Button1:新增 Button2:修改 Button3:删除 Button4:退出";
        QTest::newRow("categories") << "TFshangpin_leibie" << "商品类别设置"
                                    << QStringList{"DBGridEh1[商品类型]*" + addDelExit
                                                   + " | 商品类别编辑: 商品类别=DBEdit1→商品类型 | 确定/退出"};
        QTest::newRow("sizes") << "TFshangpin_chima" << "商品尺码"
                               << QStringList{"尺码规则: DBGridEh1[尺码规则] Button3:新增 Button4:删除"
                                              " | 尺码规则添加: 尺码规则=DBEdit1→尺码规则 | 确定/取消",
                                              "尺码明细规则: DBGridEh2[尺码规则,尺码] Button1:新增 Button2:删除"
                                              " | 商品尺码编辑: 尺码规则=DBComboBox1→尺码规则, 商品尺码=DBEdit1→尺码"
                                              " | 确定/取消"};
        QTest::newRow("colours") << "TFyanse_list" << "颜色设置"
                                 << QStringList{"颜色分类: DBGridEh1[颜色组] Button1:新增 Button2:删除"
                                                " | 颜色组编辑: 颜色组=DBEdit1→颜色组 | 确定/取消",
                                                "颜色明细设置: DBGridEh2[颜色组,颜色] Button3:新增 Button4:删除 Button5:退出"
                                                " | 颜色信息编辑: 颜色组=DBComboBox1→颜色组, 颜色=DBEdit1→颜色 | 确定/取消"};
        QTest::newRow("brands") << "TFpinpai_list" << "品牌设置"
                                << QStringList{"DBGridEh1[品牌]*" + addDelExit
                                               + " | 品牌编辑: 品牌名称=DBEdit1→品牌 | 确定/取消"};
        QTest::newRow("articles")
            << "TFshangpin_list" << "商品清单"
            << QStringList{"DBGridEh1[自动编码,商品名称,商品类别,品牌,货号,预设进价,零售价格,备注]"
                           " Button1:新增 Button4:修改 Button2:删除 Button3:退出 Button5:条码 Button6:库存流水 | 商品资料编辑: "
                           "商品名称=DBEdit1→商品名称, 商品类型=DBComboBox1→商品类别, 尺码规则=DBComboBox2→尺码规则, "
                           "颜色组=DBComboBox3→颜色组, 零售单价=DBEdit2→零售价格, 预设进价=DBEdit3→预设进价, "
                           "货    号=DBEdit4→货号, 品    牌=DBComboBox4→品牌 | 确定/取消"};
        QTest::newRow("branches") << "TFfendian_shezhi" << "分店设置"
                                  << QStringList{"DBGridEh1[分店]" + fourButtons
                                                 + " | 分店信息编辑: 分店名称=DBEdit1→分店 | 确定/取消"};
        QTest::newRow("warehouses")
            << "TFkufang_list" << "库房列表"
            << QStringList{"DBGridEh1[所属分店,库房名称]*" + fourButtons
                           + " | 库房信息编辑: 所属分店=DBComboBox1→所属分店, 库房名称=DBEdit1→库房名称 | 确定/取消"};
        QTest::newRow("suppliers")
            << "TFgonghuoshang_list" << "供货商列表"
            << QStringList{"DBGridEh1[供货商名称,联系人,联系电话,联系地址,我方应付金额,备注]" + fourButtons
                           + " | 供货商信息编辑: 供货商名称=DBEdit1→供货商名称, 联系人=DBEdit2→联系人, "
                             "联系电话=DBEdit3→联系电话, 联系地址=DBEdit4→联系地址, 客户备注=DBMemo1→备注, "
                             "期初应付=DBEdit5→我方应付金额 | 确定/取消"};
        QTest::newRow("trade customers")
            << "TFpifa_kehu_list" << "批发客户资料"
            << QStringList{"DBGridEh1[客户名称,联系人,联系电话,联系地址,我方应收金额,备注]" + fourButtons
                           + " | 批发客户信息编辑: 客户名称=DBEdit1→客户名称, 联系人=DBEdit2→联系人, "
                             "联系电话=DBEdit3→联系电话, 联系地址=DBEdit4→联系地址, 客户备注=DBMemo1→备注, "
                             "期初应收=DBEdit5→我方应收金额 | 确定/取消"};
        QTest::newRow("member types") << "TFkehu_leixing_list" << "客户类型"
                                      << QStringList{"DBGridEh1[客户类型,折扣率]" + fourButtons
                                                     + " | 客户类型编辑: 客户类型=DBEdit1→客户类型, "
                                                       "折扣率=DBEdit2→折扣率 | 确定/取消"};
        QTest::newRow("regions") << "TFkehu_qvyu_list" << "客户区域"
                                 << QStringList{"DBGridEh1[区域]" + fourButtons
                                                + " | 客户区域编辑: 客户区域=DBEdit1→区域 | 确定/取消"};
    }
    void windowsAndTheirDialogs()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, pages);
        QVERIFY(windows::has(window));
        ListWindow* w = showWindow(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(describe(w), pages);
        QVERIFY(script->messages.isEmpty());  // every list loaded
    }

    // Enter in a dialog box saves and closes only where the window says so.
    void enterInADialogBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<QString>("table");
        QTest::newRow("category") << "TFshangpin_leibie" << 0 << "DBEdit1" << true << "商品类型";
        QTest::newRow("size rule") << "TFshangpin_chima" << 0 << "DBEdit1" << false << "尺码规则";
        QTest::newRow("size") << "TFshangpin_chima" << 1 << "DBEdit1" << true << "商品尺码";
        QTest::newRow("size's rule") << "TFshangpin_chima" << 1 << "DBComboBox1" << false << "商品尺码";
        QTest::newRow("colour group") << "TFyanse_list" << 0 << "DBEdit1" << true << "颜色组";
        QTest::newRow("colour") << "TFyanse_list" << 1 << "DBEdit1" << true << "颜色列表";
        QTest::newRow("brand") << "TFpinpai_list" << 0 << "DBEdit1" << true << "品牌";
        QTest::newRow("branch") << "TFfendian_shezhi" << 0 << "DBEdit1" << true << "分店";
        QTest::newRow("warehouse") << "TFkufang_list" << 0 << "DBEdit1" << true << "库房名称";
        QTest::newRow("supplier") << "TFgonghuoshang_list" << 0 << "DBEdit1" << false << "供货商";
        QTest::newRow("trade customer") << "TFpifa_kehu_list" << 0 << "DBEdit1" << false << "批发客户资料";
        QTest::newRow("member type") << "TFkehu_leixing_list" << 0 << "DBEdit1" << false << "客户类型";
        QTest::newRow("member type's rate") << "TFkehu_leixing_list" << 0 << "DBEdit2" << false << "客户类型";
        QTest::newRow("region") << "TFkehu_qvyu_list" << 0 << "DBEdit1" << false << "区域";
    }
    void enterInADialogBox()
    {
        QFETCH(QString, window);
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(bool, confirms);
        QFETCH(QString, table);
        ListWindow* w = showWindow(window);
        withDialog<RecordDialog>(*script, w->page(page)->addButton(), [&](RecordDialog* d) {
            QWidget* b = control(d, box);
            QVERIFY(b);
            type(b, "9");
            QTest::keyClick(b->findChild<QLineEdit*>() ? b->findChild<QLineEdit*>() : b, Qt::Key_Return);
            QCOMPARE(d->isVisible(), !confirms);
        });
        QCOMPARE(shop->scalar("select count(*) from " + table).toInt(), confirms ? 1 : 0);
        QVERIFY(script->messages.isEmpty());
    }

    // A new row's defaults reach the table when the dialog is confirmed.
    void newRowDefaults_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("stored");
        QTest::newRow("supplier owes nothing") << "TFgonghuoshang_list" << QVariantMap{}
                                               << "select 我方应付金额 from 供货商" << "0";
        QTest::newRow("supplier's opening balance") << "TFgonghuoshang_list" << QVariantMap{{"DBEdit5", "1500"}}
                                                    << "select 我方应付金额 from 供货商" << "1500";
        QTest::newRow("trade customer owes nothing")
            << "TFpifa_kehu_list" << QVariantMap{{"DBEdit1", "批发甲"}}
            << "select 客户名称, 我方应收金额 from 批发客户资料" << "批发甲|0";
        QTest::newRow("trade customer's opening balance")
            << "TFpifa_kehu_list" << QVariantMap{{"DBEdit1", "批发甲"}, {"DBEdit5", "320.5"}}
            << "select 客户名称, 我方应收金额 from 批发客户资料" << "批发甲|320.5";
        QTest::newRow("member type without discount") << "TFkehu_leixing_list" << QVariantMap{{"DBEdit1", "钻石"}}
                                                      << "select 客户类型, 折扣率 from 客户类型" << "钻石|10";
        QTest::newRow("member type at 85 %") << "TFkehu_leixing_list"
                                             << QVariantMap{{"DBEdit1", "钻石"}, {"DBEdit2", "8.5"}}
                                             << "select 客户类型, 折扣率 from 客户类型" << "钻石|8.5";
        QTest::newRow("article without stock") << "TFshangpin_list"
                                               << QVariantMap{{"DBEdit4", "A1"}, {"DBComboBox3", "常用色"}}
                                               << "select 货号, 颜色组, 数量 from 商品列表" << "A1|常用色|0";
    }
    void newRowDefaults()
    {
        QFETCH(QString, window);
        QFETCH(QVariantMap, typed);
        QFETCH(QString, select);
        QFETCH(QString, stored);
        exec("insert into 颜色列表 (颜色组, 颜色) values ('常用色', '黑色')");
        ListWindow* w = showWindow(window);
        withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
            for (auto it = typed.cbegin(); it != typed.cend(); ++it) type(control(d, it.key()), it.value().toString());
            d->Button1->click();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(rowsOf(db(), select), QStringList{stored});
        QVERIFY(script->messages.isEmpty());
    }

    // ---- sizes and colours

    void emptySizePagesHaveNothingToDelete_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("size rules") << 0;
        QTest::newRow("sizes") << 1;
    }
    void emptySizePagesHaveNothingToDelete()
    {
        QFETCH(int, page);
        // the other page has a row: only the page's own list counts
        exec(page == 0 ? "insert into 商品尺码 (尺码规则, 尺码) values ('上衣', 'M')"
                       : "insert into 尺码规则 (尺码规则) values ('上衣')");
        ListWindow* w = showWindow("TFshangpin_chima");
        w->page(page)->deleteButton()->click();
        QCOMPARE(script->texts(), QStringList{"没有尺码规则可以删除"});
        QCOMPARE(script->messages[0].buttons, ui::Buttons::Ok);
        QCOMPARE(shop->scalar("select count(*) from 商品尺码").toInt() + shop->scalar("select count(*) from 尺码规则").toInt(),
                 1);
    }

    void deletingARuleLeavesItsSizesAndArticles()
    {
        exec("insert into 尺码规则 (尺码规则) values ('上衣')");
        exec("insert into 商品尺码 (尺码规则, 尺码) values ('上衣', 'S')");
        exec("insert into 商品尺码 (尺码规则, 尺码) values ('上衣', 'M')");
        exec("insert into 商品列表 (货号, 尺码规则, 数量) values ('A1', '上衣', 0)");
        ListWindow* w = showWindow("TFshangpin_chima");
        w->page(0)->deleteButton()->click();
        QCOMPARE(script->texts(), QStringList{"确实要删除吗？"});
        QCOMPARE(script->messages[0].caption, QString("服装店"));
        QCOMPARE(shop->scalar("select count(*) from 尺码规则").toInt(), 0);
        QCOMPARE(rowsOf(db(), "select 尺码规则, 尺码 from 商品尺码"), sorted({"上衣|S", "上衣|M"}));
        QCOMPARE(rowsOf(db(), "select 货号, 尺码规则 from 商品列表"), QStringList{"A1|上衣"});
    }

    // A size typed twice by mistake: deleting one leaves the other.
    void deletingOneOfTwoEqualSizes()
    {
        for (const char* size : {"M", "L", "M"})
            execSql(db(), "insert into 商品尺码 (尺码规则, 尺码) values ('上衣', :c)", {{"c", size}});
        ListWindow* w = showWindow("TFshangpin_chima");
        ListPage* sizes = w->page(1);
        sizes->grid()->setCurrentIndex(sizes->grid()->model()->index(2, 0));
        sizes->deleteButton()->click();
        QCOMPARE(rowsOf(db(), "select 尺码规则, 尺码 from 商品尺码"), sorted({"上衣|M", "上衣|L"}));
        QCOMPARE(gridTexts(sizes->grid(), 1), (QStringList{"M", "L"}));
    }

    // A rule added a moment before is offered for a new size; the size is
    // stored under the rule chosen.
    void sizeDialogOffersEveryRule()
    {
        exec("insert into 尺码规则 (尺码规则) values ('上衣')");
        ListWindow* w = showWindow("TFshangpin_chima");
        withDialog<RecordDialog>(*script, w->page(0)->addButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit1"), "裤子");
            d->Button1->click();
        });
        withDialog<RecordDialog>(*script, w->page(1)->addButton(), [&](RecordDialog* d) {
            auto* rules = d->findChild<DBComboBox*>("DBComboBox1");
            QCOMPARE(rules->items(), (QStringList{"上衣", "裤子"}));
            rules->setCurrentIndex(1);
            type(control(d, "DBEdit1"), "30");
            QTest::keyClick(control(d, "DBEdit1"), Qt::Key_Return);
        });
        QCOMPARE(rowsOf(db(), "select 尺码规则, 尺码 from 商品尺码"), QStringList{"裤子|30"});
    }

    void colourWindowOpensOnItsFirstPage()
    {
        exec("insert into 颜色组 (颜色组) values ('常用色')");
        exec("insert into 颜色组 (颜色组) values ('牛仔色')");
        ListWindow* w = showWindow("TFyanse_list");
        w->tabs()->setCurrentIndex(1);
        withDialog<RecordDialog>(*script, w->page(1)->addButton(), [&](RecordDialog* d) {
            auto* groups = d->findChild<DBComboBox*>("DBComboBox1");
            QCOMPARE(groups->items(), (QStringList{"常用色", "牛仔色"}));
            type(groups, "新组");  // typed, not chosen
            type(control(d, "DBEdit1"), "灰色");
            d->Button1->click();
        });
        QCOMPARE(rowsOf(db(), "select 颜色组, 颜色 from 颜色列表"), QStringList{"新组|灰色"});
        w->page(1)->exitButton()->click();
        QVERIFY(!w->isVisible());
        showWindow("TFyanse_list");
        QCOMPARE(w->tabs()->currentIndex(), 0);
    }

    // ---- warehouses

    void warehouseOwnerIsHeadOfficeOrABranch()
    {
        exec("insert into 分店 (分店) values ('一号店')");
        exec("insert into 分店 (分店) values ('二号店')");
        ListWindow* w = showWindow("TFkufang_list");
        for (const char* owner : {"二号店", "三号店"}) {
            withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
                auto* owners = d->findChild<DBComboBox*>("DBComboBox1");
                QCOMPARE(owners->items(), (QStringList{"总部", "一号店", "二号店"}));
                QVERIFY(owners->currentText().isEmpty());
                type(owners, owner);  // 三号店 is typed freely
                type(control(d, "DBEdit1"), QString(owner) + "仓");
                d->Button1->click();
            });
        }
        QCOMPARE(rowsOf(db(), "select 所属分店, 库房名称 from 库房名称"), sorted({"二号店|二号店仓", "三号店|三号店仓"}));
    }

    // Deleting an article or a warehouse leaves the stock rows that name it.
    void deletingLeavesStockRows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("article") << "TFshangpin_list";
        QTest::newRow("warehouse") << "TFkufang_list";
    }
    void deletingLeavesStockRows()
    {
        QFETCH(QString, window);
        exec("insert into 商品列表 (货号, 商品名称, 数量) values ('A1', '衬衫', 3)");
        exec("insert into 库房名称 (库房名称, 所属分店) values ('总仓', '总部')");
        const int id = shop->scalar("select id from 商品列表").toInt();
        execSql(db(), "insert into 库存总表 (商品编码, 库房名称, 商品名称, 货号, 数量) values (:id, '总仓', '衬衫', 'A1', 3)",
                {{"id", id}});
        execSql(db(), "insert into 库存尺码表 (商品编码, 商品尺码, 颜色, 库房名称, 数量) values (:id, 'M', '黑色', '总仓', 3)",
                {{"id", id}});
        ListWindow* w = showWindow(window);
        w->page()->deleteButton()->click();
        QCOMPARE(shop->scalar("select count(*) from 商品列表").toInt() + shop->scalar("select count(*) from 库房名称").toInt(),
                 1);
        QCOMPARE(shop->scalar("select count(*) from 库存总表").toInt(), 1);
        QCOMPARE(shop->scalar("select count(*) from 库存尺码表").toInt(), 1);
    }

    // ---- suppliers and trade customers

    // The dialog is kept between showings: each showing decides again.
    void openingBalanceOnlyForANewParty_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("note");
        QTest::newRow("supplier") << "TFgonghuoshang_list" << "期初时我方欠此供货商的货款金额";
        QTest::newRow("trade customer") << "TFpifa_kehu_list" << "期初时该客户欠我方的货款";
    }
    void openingBalanceOnlyForANewParty()
    {
        QFETCH(QString, window);
        QFETCH(QString, note);
        exec("insert into 供货商 (供货商名称, 我方应付金额) values ('甲', 100)");
        exec("insert into 批发客户资料 (客户名称, 我方应收金额) values ('甲', 100)");
        ListWindow* w = showWindow(window);
        for (bool newParty : {true, false, true}) {
            QPushButton* open = newParty ? w->page()->addButton() : w->page()->editButton();
            withDialog<RecordDialog>(*script, open, [&](RecordDialog* d) {
                auto* balance = control(d, "DBEdit5");
                QCOMPARE(balance->isVisible(), newParty);
                QCOMPARE(d->findChild<QFormLayout*>()->labelForField(balance)->isVisible(), newParty);
                QLabel* noteLabel = nullptr;
                for (auto* l : d->findChildren<QLabel*>())
                    if (l->text() == note) noteLabel = l;
                QVERIFY(noteLabel);
                QCOMPARE(noteLabel->isVisible(), newParty);
                d->Button2->click();
            });
        }
    }

    void tradeCustomerNeedsAName()
    {
        ListWindow* w = showWindow("TFpifa_kehu_list");
        withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit1"), "   ");
            type(control(d, "DBEdit2"), "王经理");
            d->Button1->click();
            QVERIFY(d->isVisible());
            QCOMPARE(script->texts(), QStringList{"客户姓名不能为空"});
            QCOMPARE(d->dataSet().state(), DataSet::State::Insert);
            QCOMPARE(shop->scalar("select count(*) from 批发客户资料").toInt(), 0);
            type(control(d, "DBEdit1"), "  批发乙 ");
            d->Button1->click();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(rowsOf(db(), "select 客户名称, 联系人 from 批发客户资料"), QStringList{"批发乙|王经理"});
    }

    // Suppliers are saved with any name but one another supplier holds.
    void supplierNamesAreNotChecked()
    {
        ListWindow* w = showWindow("TFgonghuoshang_list");
        for (const char* name : {"", "同名"}) {
            withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
                if (*name) type(control(d, "DBEdit1"), name);
                d->Button1->click();
                QVERIFY(!d->isVisible());
            });
        }
        QCOMPARE(rowsOf(db(), "select 供货商名称 from 供货商"), sorted({"∅", "同名"}));
        QVERIFY(script->messages.isEmpty());
    }

    // A name another party holds is refused, on a new party and on a
    // renamed one; twins an installation holds from before can still be
    // edited as long as the name stays.
    void partyNamesMustDiffer_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("supplier") << "TFgonghuoshang_list" << "供货商" << "供货商名称";
        QTest::newRow("trade customer") << "TFpifa_kehu_list" << "批发客户资料" << "客户名称";
    }
    void partyNamesMustDiffer()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, column);
        for (const char* name : {"同名", "同名", "丙"})
            execSql(db(), QString("insert into %1 (%2) values (:n)").arg(table, column), {{"n", name}});
        ListWindow* w = showWindow(window);
        const QString taken = partynames::takenText(column, "丙");
        withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit1"), "丙");
            d->Button1->click();
            QVERIFY(d->isVisible());
            QCOMPARE(script->texts(), QStringList{taken});
            type(control(d, "DBEdit1"), "丁");
            d->Button1->click();
            QVERIFY(!d->isVisible());
        });
        script->clear();
        w->page()->dataSet().moveTo(0);  // a twin
        withDialog<RecordDialog>(*script, w->page()->editButton(), [&](RecordDialog* d) {
            QCOMPARE(qobject_cast<QLineEdit*>(control(d, "DBEdit1"))->text(), QString("同名"));
            type(control(d, "DBEdit2"), "王经理");
            d->Button1->click();
            QVERIFY(!d->isVisible());
        });
        withDialog<RecordDialog>(*script, w->page()->editButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit1"), "丙");
            d->Button1->click();
            QVERIFY(d->isVisible());
            d->Button2->click();
        });
        QCOMPARE(script->texts(), QStringList{taken});
        QCOMPARE(rowsOf(db(), QString("select %1, 联系人 from %2").arg(column, table)),
                 sorted({"同名|王经理", "同名|∅", "丙|∅", "丁|∅"}));
    }

    // ---- articles

    void articleChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("message");
        QTest::newRow("no article number") << "" << "常用色" << "请填写商品货号";
        QTest::newRow("group without colours") << "A1" << "空色组" << "保存失败，您选择的颜色组没有设置明细颜色！！";
        QTest::newRow("no group") << "A1" << "" << "保存失败，您选择的颜色组没有设置明细颜色！！";
        QTest::newRow("group typed, with colours") << "A1" << "常用色" << "";
    }
    void articleChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, group);
        QFETCH(QString, message);
        exec("insert into 颜色组 (颜色组) values ('空色组')");
        exec("insert into 颜色列表 (颜色组, 颜色) values ('常用色', '黑色')");
        ListWindow* w = showWindow("TFshangpin_list");
        withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit1"), "衬衫");
            type(control(d, "DBEdit4"), number);
            type(control(d, "DBComboBox3"), group);
            type(control(d, "DBEdit2"), "99");
            d->Button1->click();
            QCOMPARE(d->isVisible(), !message.isEmpty());
            if (message.isEmpty()) return;
            QCOMPARE(script->texts(), QStringList{message});
            if (number.isEmpty()) QCOMPARE(d->focusWidget(), control(d, "DBEdit4"));
            QCOMPARE(d->dataSet().state(), DataSet::State::Insert);
            QCOMPARE(shop->scalar("select count(*) from 商品列表").toInt(), 0);
            // the row keeps what was typed for the next attempt
            QCOMPARE(d->dataSet().field("商品名称").toString(), QString("衬衫"));
        });
        QCOMPARE(rowsOf(db(), "select 商品名称, 货号, 零售价格, 数量 from 商品列表"),
                 message.isEmpty() ? QStringList{"衬衫|A1|99|0"} : QStringList());
    }

    // The four drop-downs list their tables in the order returned and accept
    // typed text; the article number need not be unique.
    void articleDropDowns()
    {
        for (const char* sql : {"insert into 商品类型 (商品类型) values ('上衣')", "insert into 商品类型 (商品类型) values ('裤子')",
                                "insert into 尺码规则 (尺码规则) values ('上衣尺码')",
                                "insert into 颜色组 (颜色组) values ('常用色')",
                                "insert into 颜色列表 (颜色组, 颜色) values ('常用色', '黑色')",
                                "insert into 品牌 (品牌) values ('青禾')", "insert into 品牌 (品牌) values ('山岚')"})
            exec(sql);
        ListWindow* w = showWindow("TFshangpin_list");
        const QMap<QString, QStringList> expected = {{"DBComboBox1", {"上衣", "裤子"}},
                                                     {"DBComboBox2", {"上衣尺码"}},
                                                     {"DBComboBox3", {"常用色"}},
                                                     {"DBComboBox4", {"青禾", "山岚"}}};
        for (const char* category : {"裤子", "风衣"}) {
            withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    QCOMPARE(d->findChild<DBComboBox*>(it.key())->items(), it.value());
                auto* categories = d->findChild<DBComboBox*>("DBComboBox1");
                if (categories->findText(category) >= 0) categories->setCurrentIndex(categories->findText(category));
                else type(categories, category);
                d->findChild<DBComboBox*>("DBComboBox3")->setCurrentIndex(0);
                d->findChild<DBComboBox*>("DBComboBox4")->setCurrentIndex(1);
                type(control(d, "DBEdit4"), "A1");
                d->Button1->click();
                QVERIFY(!d->isVisible());
            });
        }
        QCOMPARE(rowsOf(db(), "select 货号, 商品类别, 颜色组, 品牌 from 商品列表"),
                 sorted({"A1|裤子|常用色|山岚", "A1|风衣|常用色|山岚"}));
        QCOMPARE(gridTexts(w->page()->grid(), 4), (QStringList{"A1", "A1"}));
    }

    void editingAnArticleKeepsItsStock()
    {
        exec("insert into 颜色列表 (颜色组, 颜色) values ('常用色', '黑色')");
        exec("insert into 商品列表 (货号, 商品名称, 颜色组, 零售价格, 数量) values ('A1', '衬衫', '常用色', 99, 7)");
        ListWindow* w = showWindow("TFshangpin_list");
        QCOMPARE(gridTexts(w->page()->grid(), 6), QStringList{"99"});
        withDialog<RecordDialog>(*script, w->page()->editButton(), [&](RecordDialog* d) {
            QCOMPARE(qobject_cast<QLineEdit*>(control(d, "DBEdit2"))->text(), QString("99"));
            type(control(d, "DBEdit2"), "109.9");
            d->Button1->click();
        });
        QCOMPARE(rowsOf(db(), "select 货号, 零售价格, 数量 from 商品列表"), QStringList{"A1|109.9|7"});
    }

    // A rate of 0 (or below) would sell at no price: refused, the dialog
    // stays open and nothing is written; no rate at all is allowed.
    void memberTypeRate_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("zero with decimals") << "0.00" << "";
        QTest::newRow("negative") << "-8" << "";
        QTest::newRow("eight tenths") << "8" << "8";
        QTest::newRow("no rate") << "" << "∅";
    }
    void memberTypeRate()
    {
        QFETCH(QString, rate);
        QFETCH(QString, stored);
        ListWindow* w = showWindow("TFkehu_leixing_list");
        withDialog<RecordDialog>(*script, w->page()->addButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit1"), "白金卡");
            type(control(d, "DBEdit2"), rate);
            d->Button1->click();
            QCOMPARE(d->isVisible(), stored.isEmpty());
            if (!stored.isEmpty()) return;
            QCOMPARE(script->texts(), QStringList{"折扣率必须大于0（10为不打折，8为八折）"});
            QCOMPARE(d->focusWidget(), control(d, "DBEdit2"));
            d->Button2->click();
        });
        QCOMPARE(rowsOf(db(), "select 客户类型, 折扣率 from 客户类型"),
                 stored.isEmpty() ? QStringList() : QStringList{"白金卡|" + stored});
    }

    // A price beyond what the program can reckon with is refused in the
    // dialog with a clear message, and the article keeps its price.
    void articlePriceTooLarge_data()
    {
        QTest::addColumn<QString>("price");
        QTest::newRow("fifteen nines") << "999999999999999";
        QTest::newRow("wraps to 1.01 when unchecked") << "1844674407370956.1716";
        QTest::newRow("twenty digits") << "12345678901234567890";
    }
    void articlePriceTooLarge()
    {
        QFETCH(QString, price);
        exec("insert into 颜色列表 (颜色组, 颜色) values ('常用色', '黑色')");
        exec("insert into 商品列表 (货号, 商品名称, 颜色组, 零售价格, 数量) values ('A1', '衬衫', '常用色', 99, 7)");
        ListWindow* w = showWindow("TFshangpin_list");
        withDialog<RecordDialog>(*script, w->page()->editButton(), [&](RecordDialog* d) {
            type(control(d, "DBEdit2"), price);
            d->Button1->click();
            QVERIFY(d->isVisible());
            QCOMPARE(script->texts(), QStringList{"“" + price + "”数值太大，超出了可以处理的范围"});
            QCOMPARE(rowsOf(db(), "select 货号, 零售价格, 数量 from 商品列表"), QStringList{"A1|99|7"});
            type(control(d, "DBEdit2"), "109");
            d->Button1->click();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(rowsOf(db(), "select 货号, 零售价格, 数量 from 商品列表"), QStringList{"A1|109|7"});
    }
};

QTEST_MAIN(TestRefWindows)
#include "test_refwindows.moc"
