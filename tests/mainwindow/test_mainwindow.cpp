// The main window's stock overview: warehouse filter, article-number search,
// the size x colour grid of the chosen article, the day's takings, the
// caption, calendar and web addresses; the stock list read page by page.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QSignalSpy>
#include <QtTest>
#include <QDialogButtonBox>
#include <QMenu>
#include <QStatusBar>
#include <Ulogin.h>
#include <Umain.h>
#include <articlesearchsql.h>
#include <appcontext.h>
#include <applog.h>
#include <dates.h>
#include <lunarcalendar.h>
#include <settings.h>
#include <testsupport.h>
#include <optional>

using namespace sd;

namespace {

// Sizes S M L under rule R1 and colours 红 白 under group G1.
//   1 衬衫 AB-100: 总仓 S红 2, M白 3 and XL红 5 (XL is no longer in R1); 店仓 L红 4
//   2 长裤 XAB-200: 总仓 M红 1
//   3 围巾 C-300: rule 均码 has no sizes; 总仓 S红 6
void addShop(Db& db)
{
    db.execScript(
        "insert into 库房名称 (库房名称,所属分店) values ('总仓','总店'),('店仓','总店');\n"
        "insert into 商品尺码 (尺码规则,尺码) values ('R1','S'),('R1','M'),('R1','L');\n"
        "insert into 颜色列表 (颜色组,颜色) values ('G1','红'),('G1','白');\n"
        "insert into 商品列表 (id,货号,商品名称,尺码规则,颜色组,数量) values (1,'AB-100','衬衫','R1','G1',14),"
        "(2,'XAB-200','长裤','R1','G1',1),(3,'C-300','围巾','均码','G1',6);\n"
        "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (1,'总仓','衬衫','AB-100',10),"
        "(1,'店仓','衬衫','AB-100',4),(2,'总仓','长裤','XAB-200',1),(3,'总仓','围巾','C-300',6);\n"
        "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) values (1,'S','红','总仓',2),"
        "(1,'M','白','总仓',3),(1,'XL','红','总仓',5),(1,'L','红','店仓',4),(2,'M','红','总仓',1),"
        "(3,'S','红','总仓',6);\n");
}

struct Window {
    test::Shop shop;
    ui::Script script;
    TFmain w;
    explicit Window(bool withShop = true)
    {
        w.confirmClose = false;
        AppContext = AppContextData();
        AppContext.ProgramTitle = "青禾服装进销存管理系统";
        if (withShop) addShop(shop.main());
        w.show();
        w.FormShow();
    }
    // Rows of the stock list as "商品编码|商品名称|货号|数量".
    QStringList list() const
    {
        QStringList rows;
        const auto* m = w.DBGridEh1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }
    void type(const QString& text)
    {
        w.Edit1->clear();
        QTest::keyClicks(w.Edit1, text);
        QCoreApplication::processEvents();  // the refresh queued by the keystrokes
    }
    void clickRow(int row)
    {
        const QRect r = w.DBGridEh1->visualRect(w.DBGridEh1->model()->index(row, 1));
        QTest::mouseClick(w.DBGridEh1->viewport(), Qt::LeftButton, {}, r.center());
    }
    void chooseWarehouse(const QString& name)
    {
        const int i = w.ComboBox1->findText(name);
        QVERIFY(i >= 0);
        w.ComboBox1->setCurrentIndex(i);
        emit w.ComboBox1->textActivated(name);
    }
    // The grid as rows of "cell|cell|…" (row 0: sizes, column 0: colours).
    QStringList grid() const
    {
        QStringList rows;
        for (int r = 0; r < w.StringGrid3->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < w.StringGrid3->columnCount(); ++c) {
                const QTableWidgetItem* i = w.StringGrid3->item(r, c);
                cells << (i ? i->text() : QString());
            }
            rows << cells.join('|');
        }
        return rows;
    }
    QStringList takings() const
    {
        QStringList out;
        for (QLabel* l : {w.Label4, w.Label7, w.Label10, w.Label13, w.Label16, w.Label19}) out << l->text();
        return out;
    }
};

void addSale(Db& db, const QDateTime& at, const QString& pieces, const QStringList& amounts)
{
    static int n = 0;
    ++n;
    Query q(db);
    q.setSql("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,折后金额,现金收入,账户支付,代金卷,信用卡收取) "
             "values (:nr,:nr,'零售',:t,:a,:b,:c,:d,:e)");
    q.bind("nr", QString("LS%1").arg(n));
    q.bind("t", at);
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) q.bind(names[i], Money::parse(amounts[i]));
    q.exec();
    q.setSql("insert into 销售明细表 (销售单号,日期时间,数量) values (:nr,:t,:q)");
    q.bind("nr", QString("%1").arg(n));
    q.bind("t", at);
    q.bind("q", Money::parse(pieces));
    q.exec();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void showing()
    {
        Window x;
        QCOMPARE(x.w.windowTitle(), QString("青禾服装进销存管理系统----版本号：2012.09.17.00.00"));
        QStringList items;
        for (int i = 0; i < x.w.ComboBox1->count(); ++i) items << x.w.ComboBox1->itemText(i);
        QCOMPARE(items, (QStringList{"所有仓库", "总仓", "店仓"}));
        QCOMPARE(x.w.ComboBox1->currentText(), QString("所有仓库"));
        QCOMPARE(x.takings(), QStringList(6, "0"));
        const QDate today = QDate::currentDate();
        QVERIFY2(x.w.ChnCalendar1->text().contains(QString("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day())),
                 qPrintable(x.w.ChnCalendar1->text()));
        QVERIFY(x.w.ChnCalendar1->text().contains(lunar::fromGregorian(today).text()));
        QVERIFY(x.script.messages.isEmpty());
    }

    void stockList_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("everything") << "" << ""
                                    << QStringList{"1|衬衫|AB-100|14", "2|长裤|XAB-200|1", "3|围巾|C-300|6"};
        QTest::newRow("one warehouse") << "店仓" << "" << QStringList{"1|衬衫|AB-100|4"};
        QTest::newRow("number anywhere in 货号") << "" << "AB"
                                                << QStringList{"1|衬衫|AB-100|14", "2|长裤|XAB-200|1"};
        QTest::newRow("number at the end") << "" << "300" << QStringList{"3|围巾|C-300|6"};
        QTest::newRow("warehouse and number") << "总仓" << "AB-1" << QStringList{"1|衬衫|AB-100|10"};
        QTest::newRow("quote typed is plain text") << "" << "'" << QStringList{};
        QTest::newRow("nothing found") << "" << "ZZ" << QStringList{};
        QTest::newRow("letters in either case") << "" << "ab-1" << QStringList{"1|衬衫|AB-100|14"};
    }
    void stockList()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        Window x;
        if (!warehouse.isEmpty()) x.chooseWarehouse(warehouse);
        if (!search.isEmpty()) x.type(search);
        QCOMPARE(x.list(), rows);
        if (rows.isEmpty()) {
            QCOMPARE(x.w.StringGrid3->rowCount(), 1);
            QCOMPARE(x.w.StringGrid3->columnCount(), 1);
        }
        QVERIFY(x.script.messages.isEmpty());
    }

    // A warehouse typed into the box (not chosen) counts from the next keystroke.
    void typedWarehouseTakesEffectWithTheSearch()
    {
        Window x;
        x.w.ComboBox1->setEditText("店仓");
        QCOMPARE(x.list().size(), 3);
        x.type("A");
        QCOMPARE(x.list(), QStringList{"1|衬衫|AB-100|4"});
    }

    // Taking the window down while a typed warehouse is still in its box: the
    // box finishes its editing as it loses the focus, and the half-destroyed
    // window must not refresh its list from it.
    void destroyedWithATypedWarehouse()
    {
        std::optional<Window> x(std::in_place);
        QApplication::setActiveWindow(&x->w);
        x->w.ComboBox1->setFocus();
        QVERIFY(x->w.ComboBox1->lineEdit()->hasFocus());
        x->w.ComboBox1->setEditText("店仓");
        QSignalSpy reads(x->w.ADOQuery1, &QAbstractItemModel::modelReset);
        QSignalSpy finished(x->w.ComboBox1->lineEdit(), &QLineEdit::editingFinished);
        x.reset();
        QCOMPARE(finished.count(), 1);  // the box did finish its editing
        QCOMPARE(reads.count(), 0);
    }

    void sizeGrid_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("grid");
        // XL is not in the rule: not shown, while the list's 14 counts it.
        QTest::newRow("all warehouses") << "" << 0 << "衬衫在所有仓库的详细尺码库存"
                                        << QStringList{"|S|M|L", "红|2||4", "白||3|"};
        QTest::newRow("one warehouse") << "总仓" << 0 << "衬衫在总仓的详细尺码库存"
                                       << QStringList{"|S|M|L", "红|2||", "白||3|"};
        QTest::newRow("rule without sizes") << "" << 2 << "围巾在所有仓库的详细尺码库存" << QStringList{"", "红", "白"};
    }
    void sizeGrid()
    {
        QFETCH(QString, warehouse);
        QFETCH(int, row);
        QFETCH(QString, caption);
        QFETCH(QStringList, grid);
        Window x;
        if (!warehouse.isEmpty()) x.chooseWarehouse(warehouse);
        x.clickRow(row);
        QCOMPARE(x.w.GroupBox2->title(), caption);
        QCOMPARE(x.grid(), grid);
    }

    // After an article with many quantities, one with fewer shows only its own.
    void cellsClearedBetweenArticles()
    {
        Window x;
        QCOMPARE(x.grid(), (QStringList{"|S|M|L", "红|2||4", "白||3|"}));  // first row on opening
        QTest::keyClick(x.w.DBGridEh1, Qt::Key_Down);
        QCOMPARE(x.w.GroupBox2->title(), QString("长裤在所有仓库的详细尺码库存"));
        QCOMPARE(x.grid(), (QStringList{"|S|M|L", "红||1|", "白|||"}));
    }

    // The till refreshes the list after a sale.
    void refreshAfterSale()
    {
        Window x;
        x.shop.main().execRaw("update 库存总表 set 数量=数量-3 where 商品编码=1 and 库房名称='总仓'");
        x.shop.main().execRaw("update 库存尺码表 set 数量=数量-1 where 商品编码=1 and 商品尺码='S'");
        QCOMPARE(x.list().first(), QString("1|衬衫|AB-100|14"));
        x.w.shuaxinmain();
        QCOMPARE(x.list().first(), QString("1|衬衫|AB-100|11"));
        QCOMPARE(x.grid(), (QStringList{"|S|M|L", "红|1||4", "白||3|"}));
    }

    void takings_data()
    {
        QTest::addColumn<QStringList>("sales");  // "day pieces total cash stored voucher card", day T or Y
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("no sales today") << QStringList{"Y 3 100 100 0 0 0"} << QStringList(6, "0");
        QTest::newRow("two sales today")
            << QStringList{"T 2 130.5 100.5 20 0 10", "T 1.5 20 0 0 20 0", "Y 9 999 999 0 0 0"}
            << QStringList{"3.5", "150.5", "100.5", "20", "10", "20"};
    }
    void takings()
    {
        QFETCH(QStringList, sales);
        QFETCH(QStringList, labels);
        Window x;
        for (const QString& s : sales) {
            const QStringList f = s.split(' ');
            const QDate day = f[0] == "T" ? QDate::currentDate() : QDate::currentDate().addDays(-1);
            // columns: total, cash, stored value, voucher, card
            addSale(x.shop.main(), QDateTime(day, QTime(0, 0)), f[1], {f[2], f[3], f[4], f[5], f[6]});
        }
        x.w.Button1->click();
        QCOMPARE(x.takings(), labels);
    }

    // The list reads its rows page by page; every page ends between articles,
    // so an article with several groups is neither split nor repeated.
    void pagesCoverTheWholeList_data()
    {
        QTest::addColumn<int>("articles");
        QTest::addColumn<int>("groupsOfLongArticle");  // groups of article 150
        QTest::newRow("fewer than a page") << 50 << 2;
        QTest::newRow("several pages") << 450 << 2;
        QTest::newRow("groups at a page boundary") << 450 << 60;
        QTest::newRow("one article over a page") << 300 << 2 * StockListModel::PageSize;
    }
    void pagesCoverTheWholeList()
    {
        QFETCH(int, articles);
        QFETCH(int, groupsOfLongArticle);
        Window x(false);
        Db& db = x.shop.main();
        {
            Transaction tx(db);
            Query q(db);
            q.setSql("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (:c,:w,:n,:h,:q)");
            const auto add = [&](int code, const QString& w, const QString& name) {
                q.bind("c", code).bind("w", w).bind("n", name).bind("h", QString("H%1").arg(code)).bind("q", Money(1));
                q.exec();
            };
            for (int c = 1; c <= articles; ++c) add(c, "总仓", QString("商品%1").arg(c));
            // Rows of article 150 stored under names it had over time.
            for (int g = 1; g < groupsOfLongArticle; ++g) add(150, QString("仓%1").arg(g), QString("旧名%1").arg(g));
            tx.commit();
        }
        x.w.shuaxinmain();
        auto* m = x.w.ADOQuery1;
        const int total = articles + groupsOfLongArticle - 1;
        QVERIFY(m->rowCount() <= StockListModel::PageSize);
        QCOMPARE(m->canFetchMore({}), total > StockListModel::PageSize);
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList seen;
        for (int r = 0; r < m->rowCount(); ++r)
            seen << m->index(r, 0).data().toString() + '|' + m->index(r, 1).data().toString();
        QStringList expected;
        for (int c = 1; c <= articles; ++c) expected << QString("%1|商品%1").arg(c);
        for (int g = 1; g < groupsOfLongArticle; ++g) expected << QString("150|旧名%1").arg(g);
        seen.sort();
        expected.sort();
        QCOMPARE(seen, expected);
        QVERIFY(x.script.messages.isEmpty());
    }

    // The searches of the stock list and of the till find the same rows
    // whichever way the text is looked up: a short walk in article order that
    // fills a page of a common text (and may stop inside an article's rows),
    // the trigram index for a rarer one, the character pairs of 货号 for two
    // characters and the triples for three, the plain "like" for the rest.
    // Pages of two rows here, so that every way is taken in a small shop.
    // Article 38 was renamed to "Q9"; article 39 ("Q9-DEL", the same pair)
    // was deleted with its stock.
    void searchesFindEveryMatchOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("articles");
        QList<int> fillers, all;
        for (int id = 1; id <= 42; ++id) {
            if (id != 39) all << id;
            if (id < 30 || id > 40) fillers << id;
        }
        QTest::newRow("empty: everything") << "" << all;
        QTest::newRow("common: every page from the walk") << "n-0" << fillers;
        QTest::newRow("one character") << "x" << QList<int>{30, 31, 36};
        QTest::newRow("two characters, leading and inside") << "AB" << QList<int>{30, 31, 32, 37};
        QTest::newRow("leading text") << "ab-7" << QList<int>{30, 31, 32};
        QTest::newRow("inside only") << "b-77" << QList<int>{32};
        QTest::newRow("whole number") << "XAB-7" << QList<int>{31};
        QTest::newRow("at the end") << "-029" << QList<int>{29};
        QTest::newRow("percent sign matches anything") << "%" << all;
        QTest::newRow("percent sign inside") << "A%B" << QList<int>{30, 31, 32, 33, 34, 37};
        QTest::newRow("underscore matches one character") << "A_B" << QList<int>{33, 34};
        QTest::newRow("Chinese text") << "红A" << QList<int>{37};
        QTest::newRow("Chinese, three characters") << "红AB" << QList<int>{37};
        QTest::newRow("nothing") << "QQQ" << QList<int>{};
        QTest::newRow("two characters at the start, other case") << "xa" << QList<int>{31};
        QTest::newRow("two characters inside") << "b-" << QList<int>{30, 31, 32};
        QTest::newRow("two characters at the end") << "7X" << QList<int>{30};
        QTest::newRow("two characters, a renamed 货号 of two") << "q9" << QList<int>{38};
        QTest::newRow("two characters, the former 货号") << "LD" << QList<int>{};
        QTest::newRow("two Chinese characters") << "蓝色" << QList<int>{40};
        QTest::newRow("two characters, no match") << "QQ" << QList<int>{};
        QTest::newRow("three characters at the start, other case") << "xab" << QList<int>{31};
        QTest::newRow("three characters inside") << "b-7" << QList<int>{30, 31, 32};
        QTest::newRow("three characters at the end") << "-7X" << QList<int>{30};
        QTest::newRow("three characters of a deleted article") << "9-D" << QList<int>{};
        QTest::newRow("three characters, the former 货号") << "OLD" << QList<int>{};
        QTest::newRow("three Chinese characters") << "深蓝色" << QList<int>{40};
    }
    void searchesFindEveryMatchOnce()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, articles);
        test::Shop shop;
        Db& db = shop.main();
        // Article id has 1 + id % 3 warehouse rows of one piece each.
        const auto number = [](int id) -> QString {
            static const QMap<int, QString> special = {{30, "ab-7x"}, {31, "XAB-7"}, {32, "AB-77"}, {33, "A%B"},
                                                       {34, "A_B"},   {35, "Z-1"},   {36, "X-2"},   {37, "红AB"},
                                                       {38, "OLD38"}, {39, "Q9-DEL"}, {40, "深蓝色"}};
            return special.value(id, QString("N-%1").arg(id, 3, 10, QChar('0')));
        };
        {
            Transaction tx(db);
            Query a(db), st(db);
            a.setSql("insert into 商品列表 (id,货号,商品名称,尺码规则,颜色组,数量) values (:id,:h,:n,'R1','G1',0)");
            st.setSql("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (:id,:w,:n,:h,1)");
            for (int id = 1; id <= 42; ++id) {
                a.bind("id", id).bind("h", number(id)).bind("n", QString("商品%1").arg(id)).exec();
                for (int w = 0; w <= id % 3; ++w)
                    st.bind("id", id).bind("w", QString("仓%1").arg(w)).bind("n", QString("商品%1").arg(id)).bind("h", number(id)).exec();
            }
            for (const char* table : {"商品列表 set 货号='Q9' where id=38", "库存总表 set 货号='Q9' where 商品编码=38"})
                execSql(db, QString("update ") + table);
            execSql(db, "delete from 商品列表 where id=39");
            execSql(db, "delete from 库存总表 where 商品编码=39");
            tx.commit();
        }
        if (db.isPostgres()) db.execRaw("analyze");
        QStringList expected, stock, till;
        for (int id : articles) expected << QString("%1|%2").arg(id).arg(1 + id % 3);
        // The stock list of every warehouse, then of one that only articles
        // id % 3 == 2 have rows in.
        for (const QString& warehouse : {mainwin::AllWarehouses, QString("仓2")}) {
            std::optional<qint64> from = mainwin::FirstCode;
            for (int pages = 0; from && pages < 100; ++pages) {
                const mainwin::StockPage page = mainwin::stockPage(db, {warehouse, text}, *from, 2);
                for (int r = 0; r < page.rows.size(); ++r)
                    stock << page.rows.value(r, "商品编码").toString() + '|' + Money::fromVariant(page.rows.value(r, "数量")).toString();
                from = page.next;
            }
        }
        for (int id : articles)
            if (id % 3 == 2) expected << QString("%1|1").arg(id);
        QCOMPARE(stock, expected);
        expected.resize(articles.size());
        qint64 after = 0;
        for (int pages = 0; pages < 100; ++pages) {
            const DataTable t = mainwin::searchArticles(db, text.isEmpty(), text, after, 2);
            for (int r = 0; r < t.size(); ++r) till << QString("%1|%2").arg(t.value(r, "id").toLongLong()).arg(1 + t.value(r, "id").toInt() % 3);
            if (t.size() < 2) break;
            after = t.value(t.size() - 1, "id").toLongLong();
        }
        QCOMPARE(till, expected);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("web");
        QTest::newRow("none configured") << "" << "" << "";
        QTest::newRow("all configured") << "https://dl.example/shop" << "https://dl.example/notes"
                                        << "https://www.example/";
        QTest::newRow("only the notes") << "" << "https://dl.example/notes" << "";
    }
    void webAddresses()
    {
        QFETCH(QString, download);
        QFETCH(QString, notes);
        QFETCH(QString, web);
        test::Shop shop;
        settings::write(settings::DownloadUrl, download);
        settings::write(settings::UpgradeNotesUrl, notes);
        settings::write(settings::WebLinkUrl, web);
        QList<QUrl> opened;
        const auto saved = TFmain::openUrl;
        TFmain::openUrl = [&](const QUrl& u) { opened << u; };
        {
            TFmain w;
            w.confirmClose = false;
            w.show();
            w.FormShow();
            QCOMPARE(w.LinkLabel1->isVisible(), !download.isEmpty());
            QCOMPARE(w.LinkLabel2->isVisible(), !web.isEmpty());
            QCOMPARE(w.Button2->isVisible(), !notes.isEmpty());
            if (!download.isEmpty()) {
                QVERIFY(w.LinkLabel1->text().contains(download));
                emit w.LinkLabel1->linkActivated(download);
            }
            if (!notes.isEmpty()) w.Button2->click();
        }
        TFmain::openUrl = saved;
        QList<QUrl> expected;
        if (!download.isEmpty()) expected << QUrl(download);
        if (!notes.isEmpty()) expected << QUrl(notes);
        QCOMPARE(opened, expected);
    }

    // A failing query is shown; the list stays as it was.
    void databaseErrorKeepsTheList()
    {
        Window x;
        const QStringList before = x.list();
        x.shop.main().execRaw("drop table 库存总表");
        x.type("A");
        QCOMPARE(x.script.messages.size(), 1);
        QCOMPARE(x.list(), before);
    }

    // A refresh, and a click on another row, fill the size grid once each.
    void sizeGridFilledOnce()
    {
        Window x;
        QAbstractItemModel* grid = x.w.StringGrid3->model();
        QSignalSpy changed(grid, &QAbstractItemModel::dataChanged), reset(grid, &QAbstractItemModel::modelReset);
        const auto fills = [&](const std::function<void()>& act) {
            changed.clear();
            reset.clear();
            act();
            return changed.count() + reset.count();
        };
        const int first = fills([&] { x.w.DBGridEh1CellClick(); });
        QVERIFY(first > 0);
        QCOMPARE(fills([&] { x.type("AB-1"); }), first);
        // from the same row, a click and a move by keys fill it alike
        x.type("");
        x.clickRow(1);
        const int clicked = fills([&] { x.clickRow(2); });
        x.clickRow(1);
        QCOMPARE(clicked, fills([&] { x.w.DBGridEh1->setCurrentIndex(x.w.DBGridEh1->model()->index(2, 0)); }));
    }

    // Typing while the list cannot be read shows the error once, not at every
    // keystroke; once a search has worked, a new failure is shown again.
    void failingSearchShownOnce()
    {
        Window x;
        Db& db = x.shop.main();
        const auto typeKeys = [&x](const char* keys) {
            for (const char* k = keys; *k; ++k) {
                QTest::keyClick(x.w.Edit1, *k);
                QCoreApplication::processEvents();
            }
        };
        db.execRaw("alter table 库存总表 rename to 库存总表_旧");
        typeKeys("AB-");
        QCOMPARE(x.script.messages.size(), 1);
        db.execRaw("alter table 库存总表_旧 rename to 库存总表");
        typeKeys("1");
        QCOMPARE(x.list(), QStringList{"1|衬衫|AB-100|14"});
        db.execRaw("alter table 库存总表 rename to 库存总表_旧");
        typeKeys("00");
        QCOMPARE(x.script.messages.size(), 2);
    }

    // The boxes carry their labels' names for screen readers and automation;
    // the login sets the operator panel through the window, not by name.
    void namesAndOperator()
    {
        Window x;
        QCOMPARE(x.w.Edit1->accessibleName(), QString("货号"));
        QCOMPARE(x.w.ComboBox1->accessibleName(), QString("库房名称"));
        AppContext.OperatorName = "王五";
        x.w.loggedIn();
        QCOMPARE(x.w.sb1()->findChild<QLabel*>("sb1_panel1")->text(), QString("操作员：王五"));
        QVERIFY(!x.w.helpMenu()->menuAction()->isVisible());
        TFlogin login(&x.w);
        QCOMPARE(login.ComboBox1->accessibleName(), QString("用户名"));
        QCOMPARE(login.Edit2->accessibleName(), QString("密码"));
    }

    // Qt's own buttons read in Chinese.
    // Suppliers and trade customers that share a name (from before names
    // were kept apart) are named once at start, and logged.
    void sharedPartyNamesToldOnce()
    {
        Window win;
        win.shop.main().execScript("insert into 供货商 (供货商名称) values ('同名'),('同名'),('独家');\n"
                                   "insert into 批发客户资料 (客户名称) values ('批甲'),('批甲'),('批甲');\n");
        win.script.clear();
        TFmain started;
        started.confirmClose = false;
        started.FormShow();
        started.FormShow();
        QCOMPARE(win.script.messages.size(), 1);
        const QString text = win.script.lastText();
        QVERIFY2(text.contains("供货商“同名”（2个）") && text.contains("批发客户“批甲”（3个）") && !text.contains("独家"),
                 qPrintable(text));
        QFile log(AppLog::fileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains("供货商“同名”（2个）") && logged.contains("批发客户“批甲”（3个）"), qPrintable(logged));
    }

    void qtTextsInChinese()
    {
        QVERIFY(loadQtChinese());
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QString("确定"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("取消"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
