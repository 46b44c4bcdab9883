// The sales query window: its two views, the filters, the footer sums, reading
// long results page by page, and the export of the shown view as .xlsx.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <Uxiaoshou_chaxun.h>
#include <reportpreview.h>
#include <reporttable.h>
#include <schema.h>
#include <testsupport.h>

using namespace sd;
using till::TFxiaoshou_chaxun;

Q_DECLARE_METATYPE(sd::till::salesquery::Filter)

namespace {

struct Line {
    const char* at;
    const char* qty;
    const char* amount;
};

// Sales by their 销售单号 body; each has a header and one line per entry.
//   retail 1  2009-03-31 23:59:59  guide 小张  card V1   lines 2 × 100
//   retail 2  2009-04-01 (midnight) guide 小李             line  1 × 50
//   retail 3  2009-04-01 12:00:00  guide 小张  card V2   lines 1 × 80, -1 × -30 (a return)
//   retail 4  2009-04-02 (midnight)                       line  3 × 90
//   wholesale 5 2009-04-02 00:00:01 guide 小张             line 10 × 200 (PF number in the line)
void addSales(Db& db)
{
    struct Sale {
        const char* body;
        const char* type;
        const char* at;
        const char* guide;
        const char* card;
        QList<QPair<int, int>> lines;  // quantity, amount
    };
    const QList<Sale> sales = {
        {"200903310001", "零售", "2009-03-31 23:59:59", "小张", "V1", {{2, 100}}},
        {"200904010001", "零售", "2009-04-01", "小李", "", {{1, 50}}},
        {"200904010002", "零售", "2009-04-01 12:00:00", "小张", "V2", {{1, 80}, {-1, -30}}},
        {"200904020001", "零售", "2009-04-02", "", "", {{3, 90}}},
        {"200904020001", "批发", "2009-04-02 00:00:01", "小张", "", {{10, 200}}},
    };
    Query q(db);
    for (const Sale& s : sales) {
        const bool retail = QString(s.type) == "零售";
        const QString number = (retail ? "LS" : "PF") + QString(s.body);
        q.setSql("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,会员卡号,现金收入,账户支付,代金卷,"
                 "信用卡收取,折后金额) values (:nr,:b,:t,:at,'admin',:g,:c,:cash,0,0,0,:cash)");
        int total = 0;
        for (const auto& l : s.lines) total += l.second;
        q.bind("nr", number).bind("b", s.body).bind("t", s.type).bind("at", s.at).bind("g", s.guide).bind("c", s.card);
        q.bind("cash", total);
        q.exec();
        for (const auto& l : s.lines) {
            q.setSql("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,条形码,计量单位,销售价,数量,金额合计,利润,"
                     "可退数量,打折) values (:nr,:t,:at,'admin','衬衫','6901234567890','套',:p,:q,:a,:profit,:q,10)");
            q.bind("nr", retail ? QString(s.body) : number).bind("t", s.type).bind("at", s.at);
            q.bind("p", l.first ? l.second / l.first : 0).bind("q", l.first).bind("a", l.second).bind("profit", l.second / 2);
            q.exec();
        }
    }
}

struct Window {
    test::Shop shop;
    ui::Script script;
    TFxiaoshou_chaxun w;
    QTemporaryDir out;
    Window()
    {
        addSales(shop.main());
        execSql(shop.main(), "insert into 导购员 (姓名) values ('小张'),('小李')");
        w.exportDir = out.path();
        w.show();
    }
    void query() { QTest::mouseClick(w.Button1, Qt::LeftButton); }
    // Exports the shown view, answering the save dialog: `name` in the
    // folder it opens in (empty: its suggestion), or cancelling it.
    QStringList suggested;  // the names the dialog suggested, in order
    void exportAs(const QString& name = QString(), bool cancel = false)
    {
        script.onDialog([this, name, cancel](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            QVERIFY(f);
            QCOMPARE(f->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(f->directory().absolutePath(), QDir(w.exportDir).absolutePath());
            suggested << QFileInfo(f->selectedFiles().value(0)).fileName();
            if (cancel) return d->reject();
            if (!name.isEmpty()) f->selectFile(f->directory().filePath(name));
            d->accept();
        });
        QTest::mouseClick(w.Button2, Qt::LeftButton);
    }
    // A column of a view's rows, as shown.
    static QStringList column(QTableView* v, const QString& title)
    {
        const QAbstractItemModel* m = v->model();
        int c = 0;
        while (c < m->columnCount() && m->headerData(c, Qt::Horizontal).toString() != title) ++c;
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        return out;
    }
    QStringList articles(const QString& title = "日期时间") const { return column(w.DBGridEh1, title); }
    QStringList sales() const { return column(w.DBGridEh2, "销售单号"); }
};

// One worksheet file of an .xlsx, read with unzip.
QString sheetXml(const QString& xlsx)
{
    QProcess p;
    p.start("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The cells of a sheet as rows of "value" texts; string cells marked with a leading "s:".
QList<QStringList> sheetCells(const QString& xml)
{
    QList<QStringList> rows;
    static const QRegularExpression rowRe("<row[^>]*>(.*?)</row>");
    static const QRegularExpression cellRe("<c ([^>]*)>(.*?)</c>");
    static const QRegularExpression typeRe("t=\"(\\w+)\"");
    static const QRegularExpression textRe("<t[^>]*>(.*?)</t>|<v>(.*?)</v>");
    for (auto rm = rowRe.globalMatch(xml); rm.hasNext();) {
        QStringList cells;
        const QString rowXml = rm.next().captured(1);
        for (auto cm = cellRe.globalMatch(rowXml); cm.hasNext();) {
            const auto c = cm.next();
            const auto t = textRe.match(c.captured(2));
            const QString type = typeRe.match(c.captured(1)).captured(1);
            const bool text = !type.isEmpty() && type != "n";
            cells << (text ? "s:" + t.captured(1) : t.captured(2));
        }
        rows << cells;
    }
    return rows;
}

// Sales whose lines and headers went through what a shop does to them, for
// comparing the views with the plain reading of the lines and headers:
//   LS1001 小张 2009-04-01 10:00  lines 衬衫 L 红 (at 2009-03-31 23:00, before its header's day), 裤子
//   LS1002 小李→小张 after posting, cashier 乙  lines 衬衫 -1 (a return), 外套 M
//   PF1003 小李 (wholesale, its lines carry PF1003)  line 衬衫 M 红
//   LS1004 小王  its line written before its header (on SQLite)
//   LS1005 小赵, renumbered to body 1006: the lines of 1006 are its own now, those of 1005 no sale's
//   LS1007 小张, deleted: its line is no sale's
//   a line of 1008 renumbered to 1001, LS1001's
// 衬衫 is the name of two articles (货号 X1 and X2); 裤子 is Y1's, 外套 W1's.
void addHistory(Db& db)
{
    const char* sql[] = {
        "insert into 商品列表 (货号,商品名称) values ('X1','衬衫'),('X2','衬衫'),('Y1','裤子'),('W1','外套')",
        "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,会员卡号,现金收入) values "
        "('LS1001','1001','零售','2009-04-01 10:00:00','甲','小张','V1',100),"
        "('LS1002','1002','零售','2009-04-01 11:00:00','乙','小李','',20),"
        "('PF1003','1003','批发','2009-04-01 11:00:00','甲','小李','',300)",
        "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,商品类别,尺码,颜色,数量,金额合计,利润) values "
        "('1001','零售','2009-03-31 23:00:00','甲','衬衫','上衣','L','红',1,60,30),"
        "('1001','零售','2009-04-01 10:00:00','甲','裤子','裤子','L','蓝',1,40,20),"
        "('1002','零售','2009-04-01 11:00:00','乙','衬衫','上衣','L','红',-1,-60,-30),"
        "('1002','零售','2009-04-01 11:00:00','乙','外套','上衣','M','黑',1,80,40),"
        "('PF1003','批发','2009-04-01 11:00:00','甲','衬衫','上衣','M','红',5,300,100),"
        "('1004','零售','2009-04-02 09:00:00','甲','衬衫','上衣','M','红',1,60,30),"
        "('1005','零售','2009-04-02 09:30:00','甲','裤子','裤子','L','蓝',1,40,20),"
        "('1006','零售','2009-04-02 09:30:00','甲','外套','上衣','L','红',1,80,40),"
        "('1007','零售','2009-04-02 10:00:00','甲','衬衫','上衣','L','红',1,60,30),"
        "('1008','零售','2009-04-02 10:30:00','甲','衬衫','上衣','M','红',2,120,60)",
        "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,现金收入) values "
        "('LS1004','1004','零售','2009-04-02 09:00:00','甲','小王',60),"
        "('LS1005','1005','零售','2009-04-02 09:30:00','甲','小赵',80),"
        "('LS1007','1007','零售','2009-04-02 10:00:00','甲','小张',60)",
        // Tenders: mobile ones of a sale, of a sale renumbered and of a sale deleted later, and cash.
        "insert into 销售支付 (销售单号,方式,金额) values ('LS1001','现金',70),('LS1001','微信',30),('LS1002','支付宝',12.5),"
        "('LS1005','云闪付',8),('LS1007','微信',5),('PF1003','微信',1)",
        "update 销售总表 set 导购员='小张' where 销售单号='LS1002'",
        "update 销售总表 set 销售辅助单号='1006' where 销售单号='LS1005'",
        "delete from 销售总表 where 销售单号='LS1007'",
        "update 销售明细表 set 销售单号='1001' where 销售单号='1008'",
    };
    // PostgreSQL's daily summary counts a sale's lines under its guide when
    // its header comes first, as every posting writes them: there the late
    // headers go before the lines.
    if (db.isPostgres()) std::swap(sql[2], sql[3]);
    for (const char* s : sql) execSql(db, QString::fromUtf8(s));
}

// The checked filters the way the window's first version read them: every
// line and header looked at, the guide and the card through the header.
QString plainConditions(till::salesquery::View v, const till::salesquery::Filter& f, QVariantMap& p)
{
    const bool byArticle = v == till::salesquery::View::ByArticle;
    const QString key = "case when 销售类型='零售' then 销售辅助单号 else 销售单号 end";
    const QString lineKey = "case when 销售总表.销售类型='零售' then 销售总表.销售辅助单号 else 销售总表.销售单号 end";
    QString s;
    if (f.from) {
        s += " and 日期时间 between :sj1 and :sj2";
        p["sj1"] = f.from->toString("yyyy-MM-dd");
        p["sj2"] = f.to->addDays(1).toString("yyyy-MM-dd");
    }
    if (f.returnsOnly)
        s += byArticle ? " and 数量<0" : " and exists (select 1 from 销售明细表 d where d.销售单号=" + lineKey + " and d.数量<0)";
    const auto header = [&](const QString& column, const std::optional<QString>& value) {
        if (!value) return;
        s += byArticle ? " and 销售单号 in (select " + key + " from 销售总表 where " + column + "=:" + column + ")"
                       : " and " + column + "=:" + column;
        p[column] = *value;
    };
    header("导购员", f.guide);
    header("会员卡号", f.card);
    if (f.cashier) {  // on the line as on the header
        s += " and 操作员=:操作员";
        p["操作员"] = *f.cashier;
    }
    QString line;
    const auto onLine = [&](const QString& column, const std::optional<QString>& value, const QString& test) {
        if (!value) return;
        line += test;
        p[column] = *value;
    };
    onLine("货号", f.number, " and 品名 in (select 商品名称 from 商品列表 where 货号=:货号)");
    onLine("商品类别", f.category, " and 商品类别=:商品类别");
    onLine("尺码", f.size, " and 尺码=:尺码");
    onLine("颜色", f.colour, " and 颜色=:颜色");
    if (!line.isEmpty()) s += byArticle ? line : " and exists (select 1 from 销售明细表 d where d.销售单号=" + lineKey + line + ")";
    return s;
}

// A view's rows read page by page (`perPage` rows each), as one column.
QStringList paged(Db& db, till::salesquery::View v, const till::salesquery::Filter& f, const QString& column, int perPage)
{
    QStringList out;
    DataTable page;
    do {
        page = till::salesquery::rows(db, v, f, page, perPage);
        for (int r = 0; r < page.size(); ++r) out << page.value(r, column).toString();
    } while (perPage > 0 && page.size() == perPage && out.size() < 100);
    return out;
}

}  // namespace

class TestSalesQuery : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void opensOnArticlesWithNothingListed()
    {
        Window t;
        QCOMPARE(t.w.PageControl1->currentIndex(), 1);
        QCOMPARE(t.w.PageControl1->tabText(0), QString("按订单"));
        QCOMPARE(t.w.DBGridEh1->model()->rowCount(), 0);
        QCOMPARE(t.w.dp1->date(), QDate::currentDate());
        QCOMPARE(t.w.ComboBox2->count(), 2);
        const QStringList titles = {"销售单号", "品名", "条形码", "单位", "销售价", "数量", "可退数量", "打折%",
                                    "销售额", "利润", "操作员", "日期时间", "商品类别", "尺码", "颜色"};
        QStringList got;
        for (int c = 0; c < t.w.DBGridEh1->model()->columnCount(); ++c)
            got << t.w.DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(got, titles);
    }

    void noFilterListsEverythingNewestFirst()
    {
        Window t;
        t.query();
        QCOMPARE(t.articles(), QStringList({"2009-04-02 00:00:01", "2009-04-02", "2009-04-01 12:00:00", "2009-04-01 12:00:00",
                                            "2009-04-01", "2009-03-31 23:59:59"}));
        QCOMPARE(t.articles("数量"), QStringList({"10", "3", "-1", "1", "1", "2"}));
        QCOMPARE(t.sales(), QStringList({"LS200903310001", "LS200904010001", "LS200904010002", "LS200904020001",
                                         "PF200904020001"}));
        QCOMPARE(t.w.Footer1->text(), QString("销售额合计：490    利润合计：245"));
        QVERIFY(t.script.messages.isEmpty());
    }

    void filters_data()
    {
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("returns");
        QTest::addColumn<QString>("guide");  // null: unchecked
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("lineTimes");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QString>("footer");
        // One day runs from its midnight to the next midnight, both included.
        QTest::newRow("one day") << true << false << QString() << QString()
                                 << QStringList{"2009-04-02", "2009-04-01 12:00:00", "2009-04-01 12:00:00", "2009-04-01"}
                                 << QStringList{"LS200904010001", "LS200904010002", "LS200904020001"}
                                 << "销售额合计：190    利润合计：95";
        QTest::newRow("returns") << false << true << QString() << QString()
                                 << QStringList{"2009-04-01 12:00:00"} << QStringList{"LS200904010002"}
                                 << "销售额合计：-30    利润合计：-15";
        // The guide is kept on the header: retail lines by the number body, wholesale lines by the whole number.
        QTest::newRow("guide") << false << false << QString("小张") << QString()
                               << QStringList{"2009-04-02 00:00:01", "2009-04-01 12:00:00", "2009-04-01 12:00:00",
                                              "2009-03-31 23:59:59"}
                               << QStringList{"LS200903310001", "LS200904010002", "PF200904020001"}
                               << "销售额合计：350    利润合计：175";
        // A guide with a period: the guide's sales before and after the day are left out.
        QTest::newRow("guide over a day") << true << false << QString("小张") << QString()
                                          << QStringList{"2009-04-01 12:00:00", "2009-04-01 12:00:00"}
                                          << QStringList{"LS200904010002"} << "销售额合计：50    利润合计：25";
        QTest::newRow("card") << false << false << QString() << QString("V1") << QStringList{"2009-03-31 23:59:59"}
                              << QStringList{"LS200903310001"} << "销售额合计：100    利润合计：50";
        QTest::newRow("all four") << true << true << QString("小张") << QString("V2") << QStringList{"2009-04-01 12:00:00"}
                                  << QStringList{"LS200904010002"} << "销售额合计：-30    利润合计：-15";
        QTest::newRow("nothing matches") << false << false << QString() << QString("没有的卡") << QStringList{}
                                         << QStringList{} << "销售额合计：0    利润合计：0";
        // Text that looks like SQL is only ever a value.
        QTest::newRow("quote in card") << false << false << QString() << QString("' or '1'='1") << QStringList{}
                                       << QStringList{} << "销售额合计：0    利润合计：0";
    }
    void filters()
    {
        QFETCH(bool, period);
        QFETCH(bool, returns);
        QFETCH(QString, guide);
        QFETCH(QString, card);
        QFETCH(QStringList, lineTimes);
        QFETCH(QStringList, sales);
        QFETCH(QString, footer);
        Window t;
        t.w.CheckBox1->setChecked(period);
        t.w.dp1->setDate(QDate(2009, 4, 1));
        t.w.dp2->setDate(QDate(2009, 4, 1));
        t.w.CheckBox2->setChecked(returns);
        t.w.CheckBox4->setChecked(!guide.isNull());
        t.w.ComboBox2->setEditText(guide);
        t.w.CheckBox6->setChecked(!card.isNull());
        t.w.Edit1->setText(card);
        t.query();
        QCOMPARE(t.articles(), lineTimes);
        QCOMPARE(t.sales(), sales);
        QCOMPARE(t.w.Footer1->text(), footer);
    }

    // Cashier, 货号 (the articles of that number, by their name), category,
    // size and colour; the by-sale view lists the sales with such a line and
    // sums each tender.
    void moreFilters_data()
    {
        QTest::addColumn<QString>("check");  // the filter's box
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lineTimes");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QString>("cash");    // 现金收入 summed over the sales
        QTest::newRow("cashier") << "CheckBox7" << "收银乙" << QStringList{"2009-04-01"} << QStringList{"LS200904010001"} << "50";
        QTest::newRow("货号") << "CheckBox8" << "X1"
                            << QStringList{"2009-04-02 00:00:01", "2009-04-02", "2009-04-01 12:00:00", "2009-04-01 12:00:00",
                                           "2009-04-01", "2009-03-31 23:59:59"}
                            << QStringList{"LS200903310001", "LS200904010001", "LS200904010002", "LS200904020001",
                                           "PF200904020001"}
                            << "490";
        QTest::newRow("货号 of no article") << "CheckBox8" << "Y9" << QStringList{} << QStringList{} << "0";
        QTest::newRow("category") << "CheckBox9" << "上衣" << QStringList{"2009-04-01 12:00:00"} << QStringList{"LS200904010002"}
                                  << "50";
        QTest::newRow("size") << "CheckBox10" << "M" << QStringList{"2009-04-01 12:00:00"} << QStringList{"LS200904010002"} << "50";
        QTest::newRow("colour") << "CheckBox11" << "黑" << QStringList{} << QStringList{} << "0";
    }
    void moreFilters()
    {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QStringList, lineTimes);
        QFETCH(QStringList, sales);
        QFETCH(QString, cash);
        Window t;
        execSql(t.shop.main(), "update 销售总表 set 操作员='收银乙' where 销售单号='LS200904010001'");
        execSql(t.shop.main(), "update 销售明细表 set 操作员='收银乙' where 销售单号='200904010001'");
        execSql(t.shop.main(), "update 销售明细表 set 商品类别='上衣',尺码='M',颜色='红' where 销售单号='200904010002' and 数量>0");
        execSql(t.shop.main(), "insert into 商品列表 (货号,商品名称) values ('X1','衬衫')");
        t.w.FormShow();
        t.w.findChild<QCheckBox*>(check)->setChecked(true);
        for (QWidget* box : std::initializer_list<QWidget*>{t.w.ComboBox4, t.w.Edit2, t.w.ComboBox5, t.w.Edit3, t.w.Edit4}) {
            if (auto* c = qobject_cast<QComboBox*>(box)) c->setEditText(value);
            else static_cast<QLineEdit*>(box)->setText(value);
        }
        t.query();
        QCOMPARE(t.articles(), lineTimes);
        QCOMPARE(t.sales(), sales);
        QCOMPARE(t.w.Footer2->text(),
                 QString("现金收入合计：%1    账户支付合计：0    代金卷合计：0    信用卡收取合计：0    移动支付合计：0").arg(cash));
    }

    // A sale paid partly by 微信: the by-sale view's row and its footer show
    // the mobile part, from the daily summary or from the sales' own
    // tenders, whichever the filter reads.
    void mobileTendersInTheFooter_data()
    {
        QTest::addColumn<QString>("check");  // the filter's box; empty: only the period
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDate>("day");      // the period; null: unchecked
        QTest::addColumn<QString>("mobile");  // 移动支付 summed
        QTest::addColumn<QString>("cash");
        QTest::newRow("no filter") << QString() << QString() << QDate() << "59" << "531";
        QTest::newRow("its day") << QString() << QString() << QDate(2009, 4, 1) << "59" << "231";
        QTest::newRow("another day") << QString() << QString() << QDate(2009, 4, 3) << "0" << "0";
        QTest::newRow("its guide") << "CheckBox4" << "小李" << QDate() << "59" << "91";
        QTest::newRow("another guide") << "CheckBox4" << "小张" << QDate() << "0" << "350";
        QTest::newRow("its cashier over its day") << "CheckBox7" << "admin" << QDate(2009, 4, 1) << "59" << "231";
        QTest::newRow("its category") << "CheckBox9" << "上衣" << QDate() << "59" << "41";
        QTest::newRow("another card") << "CheckBox6" << "V2" << QDate() << "0" << "50";
        QTest::newRow("returns") << "CheckBox2" << QString() << QDate() << "0" << "50";
    }
    void mobileTendersInTheFooter()
    {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QDate, day);
        QFETCH(QString, mobile);
        QFETCH(QString, cash);
        Window t;
        execSql(t.shop.main(), "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,现金收入,账户支付,代金卷,"
                               "信用卡收取,折后金额) values ('LS200904010003','200904010003','零售','2009-04-01 15:00:00','admin',"
                               "'小李',41,0,0,0,100)");
        execSql(t.shop.main(), "insert into 销售支付 (销售单号,方式,金额,参考号) values ('LS200904010003','现金',41,null),"
                               "('LS200904010003','微信',59,'134567890123456789')");
        execSql(t.shop.main(), "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,商品类别,数量,金额合计,利润) values "
                               "('200904010003','零售','2009-04-01 15:00:00','admin','衬衫','上衣',1,100,50)");
        t.w.FormShow();
        t.w.CheckBox1->setChecked(day.isValid());
        t.w.dp1->setDate(day);
        t.w.dp2->setDate(day);
        if (!check.isEmpty()) t.w.findChild<QCheckBox*>(check)->setChecked(true);
        t.w.ComboBox2->setEditText(value);
        t.w.ComboBox4->setEditText(value);
        t.w.ComboBox5->setEditText(value);
        t.w.Edit1->setText(value);
        t.query();
        QVERIFY2(t.w.Footer2->text().endsWith("现金收入合计：" + cash + "    账户支付合计：0    代金卷合计：0    信用卡收取合计：0"
                                              "    移动支付合计：" + mobile),
                 qPrintable(t.w.Footer2->text()));
        const int row = t.sales().indexOf("LS200904010003");
        QCOMPARE(row >= 0, mobile != "0");
        if (row >= 0) {
            QCOMPARE(Window::column(t.w.DBGridEh2, "移动支付").value(row), QString("59"));
            QCOMPARE(Window::column(t.w.DBGridEh2, "移动支付方式").value(row), QString("微信"));
        }
    }

    // Every filter's pages and sums, through whichever index serves it, are
    // those of the plain reading of the lines and headers, after guides,
    // numbers and headers changed under posted lines.
    void indexedPathsReadAsThePlainRows_data()
    {
        using till::salesquery::Filter;
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<int>("articles");  // how many lines the by-article view lists
        const auto with = [](auto set) {
            Filter f;
            set(f);
            return f;
        };
        const auto day = [](Filter& f, int d) { f.from = f.to = QDate(2009, 4, d); };
        QTest::newRow("no filter") << Filter() << 10;
        QTest::newRow("a day") << with([&](Filter& f) { day(f, 2); }) << 5;
        QTest::newRow("guide") << with([](Filter& f) { f.guide = "小张"; }) << 5;
        QTest::newRow("guide over a day") << with([&](Filter& f) { f.guide = "小张"; day(f, 1); }) << 3;
        QTest::newRow("guide, a line before its header's day") << with([](Filter& f) {
            f.guide = "小张";
            f.from = f.to = QDate(2009, 3, 31);
        }) << 1;
        QTest::newRow("guide changed away") << with([](Filter& f) { f.guide = "小李"; }) << 1;
        QTest::newRow("guide of a renumbered sale") << with([](Filter& f) { f.guide = "小赵"; }) << 1;
        QTest::newRow("guide of a header written last") << with([](Filter& f) { f.guide = "小王"; }) << 1;
        QTest::newRow("guide of no sale") << with([](Filter& f) { f.guide = "小陈"; }) << 0;
        QTest::newRow("card") << with([](Filter& f) { f.card = "V1"; }) << 3;
        QTest::newRow("货号 of a shared name") << with([](Filter& f) { f.number = "X1"; }) << 6;
        QTest::newRow("货号 over a day") << with([&](Filter& f) { f.number = "X2"; day(f, 2); }) << 3;
        QTest::newRow("货号 of no article") << with([](Filter& f) { f.number = "Z9"; }) << 0;
        QTest::newRow("returns") << with([](Filter& f) { f.returnsOnly = true; }) << 1;
        QTest::newRow("returns over a day without one") << with([&](Filter& f) { f.returnsOnly = true; day(f, 2); }) << 0;
        QTest::newRow("returns and a 货号") << with([](Filter& f) { f.returnsOnly = true; f.number = "X1"; }) << 1;
        // A sale with a return of one article and a sale of another: no
        // line is both, the sale has both.
        QTest::newRow("returns and another 货号") << with([](Filter& f) { f.returnsOnly = true; f.number = "W1"; }) << 0;
        QTest::newRow("returns and a colour") << with([](Filter& f) { f.returnsOnly = true; f.colour = "黑"; }) << 0;
        QTest::newRow("category") << with([](Filter& f) { f.category = "裤子"; }) << 2;
        QTest::newRow("several at once")
            << with([&](Filter& f) { f.guide = "小张"; f.cashier = "乙"; f.category = "上衣"; f.size = "M"; day(f, 1); }) << 1;
        QTest::newRow("guide, 货号 and cashier") << with([](Filter& f) { f.guide = "小张"; f.number = "X2"; f.cashier = "甲"; }) << 2;
    }
    void indexedPathsReadAsThePlainRows()
    {
        using till::salesquery::View;
        QFETCH(till::salesquery::Filter, filter);
        QFETCH(int, articles);
        test::Shop shop;
        Db& db = shop.main();
        addHistory(db);
        for (View v : {View::ByArticle, View::BySale}) {
            const bool byArticle = v == View::ByArticle;
            QVariantMap p;
            const QString where = plainConditions(v, filter, p);
            const QString column = byArticle ? "编号" : "销售单号";
            QStringList plain;
            for (const auto& r : selectAll(db, (byArticle ? "select 编号 from 销售明细表 where 1=1" : "select 销售单号 from 销售总表 where 1=1")
                                                   + where + (byArticle ? " order by 编号 desc" : " order by 日期时间,销售单号"), p).rows)
                plain << r[0].toString();
            if (byArticle) QCOMPARE(plain.size(), articles);
            for (int perPage : {0, 1, 2}) QCOMPARE(paged(db, v, filter, column, perPage), plain);
            const QStringList sums = byArticle ? QStringList{"金额合计", "利润"} : till::salesquery::tenderFields();
            QStringList columns;
            for (const QString& c : sums) columns << "sum(" + c + ") as " + c;
            const DataTable plainSums =
                selectAll(db, "select " + columns.join(',') + (byArticle ? " from 销售明细表 where 1=1" : " from 销售总表 where 1=1") + where, p);
            if (byArticle) {
                const auto got = till::salesquery::articleSums(db, filter);
                QCOMPARE(got.amount, Money::fromVariant(plainSums.value(0, "金额合计")));
                QCOMPARE(got.profit, Money::fromVariant(plainSums.value(0, "利润")));
            } else {
                const auto got = till::salesquery::saleSums(db, filter);
                for (const QString& c : sums) QCOMPARE(got.value(c), Money::fromVariant(plainSums.value(0, c)));
                // The mobile tenders of the sales listed.
                const DataTable mobile = selectAll(db, "select sum(金额) from 销售支付 where 方式 not in ('现金','代金卷','储值支付',"
                                                       "'信用卡','签单') and 销售单号 in (select 销售单号 from 销售总表 where 1=1" + where + ")", p);
                QCOMPARE(got.value(till::salesquery::MobileField), Money::fromVariant(mobile.rows.value(0).value(0)));
            }
        }
    }

    // An older installation's lines have no guide: the upgrade gives each
    // line its sale's guide, run once or twice, and brings the triggers.
    void upgradeGivesTheLinesTheirGuides()
    {
        test::Shop shop;
        Db& db = shop.main();
        addHistory(db);
        const QString guides = "select 编号,导购员 from 销售明细表 order by 编号";
        const auto column = [&] {
            QStringList out;
            for (const auto& r : selectAll(db, guides).rows) out << r[0].toString() + ':' + r[1].toString();
            return out;
        };
        const QStringList kept = column();
        QCOMPARE(kept.mid(0, 3), QStringList({"1:小张", "2:小张", "3:小张"}));
        const QStringList dropped = db.isPostgres()
                                        ? QStringList{"drop function 销售明细表_导购员() cascade", "drop function 销售总表_导购员() cascade"}
                                        : QStringList{"drop trigger 销售明细表_导购员_ai", "drop trigger 销售明细表_导购员_au",
                                                      "drop trigger 销售总表_导购员_ai", "drop trigger 销售总表_导购员_ad",
                                                      "drop trigger 销售总表_导购员_au"};
        for (const QString& sql : dropped) execSql(db, sql);
        execSql(db, "update 销售明细表 set 导购员=null");
        for (int round = 0; round < 2; ++round) {
            for (const QString& sql : schema::upgradeTables(db.kind(), schema::SalesQueryUpgradeVersion)) db.execRaw(sql);
            QCOMPARE(column(), kept);
        }
        execSql(db, "update 销售总表 set 导购员='小陈' where 销售单号='LS1001'");
        QCOMPARE(column().mid(0, 2), QStringList({"1:小陈", "2:小陈"}));
    }

    void quickPeriods_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("今天") << "今天" << QDate(2026, 12, 16) << QDate(2026, 12, 16) << QDate(2026, 12, 16);
        QTest::newRow("昨天 over the new year") << "昨天" << QDate(2026, 1, 1) << QDate(2025, 12, 31) << QDate(2025, 12, 31);
        QTest::newRow("本周 from Monday") << "本周" << QDate(2026, 12, 16) << QDate(2026, 12, 14) << QDate(2026, 12, 16);
        QTest::newRow("本周 on a Sunday") << "本周" << QDate(2026, 12, 20) << QDate(2026, 12, 14) << QDate(2026, 12, 20);
        QTest::newRow("本月") << "本月" << QDate(2026, 12, 16) << QDate(2026, 12, 1) << QDate(2026, 12, 16);
        QTest::newRow("上月 of a leap year") << "上月" << QDate(2024, 3, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("上月 in January") << "上月" << QDate(2027, 1, 5) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    }
    void quickPeriods()
    {
        QFETCH(QString, name);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto days = till::salesquery::period(name, today);
        QVERIFY(days);
        QCOMPARE(days->first, from);
        QCOMPARE(days->second, to);
        QVERIFY(!till::salesquery::period("明年", today));
    }

    // The last day of the calendar has no day after it; a period that ends
    // before it starts is refused; a quick period fills the dates.
    void periodEdges()
    {
        Window t;
        t.w.CheckBox1->setChecked(true);
        t.w.dp1->setDate(QDate(2009, 4, 2));
        t.w.dp2->setDate(QDate(9999, 12, 31));
        QCOMPARE(t.w.dp2->date(), QDate(9999, 12, 31));
        t.query();
        QCOMPARE(t.articles(), QStringList({"2009-04-02 00:00:01", "2009-04-02"}));
        QCOMPARE(t.sales(), QStringList({"LS200904020001", "PF200904020001"}));
        t.w.dp1->setDate(QDate(2009, 4, 3));
        t.w.dp2->setDate(QDate(2009, 4, 2));
        t.query();
        QCOMPARE(t.script.texts(), QStringList{"开始日期不能晚于结束日期"});
        QCOMPARE(t.sales(), QStringList({"LS200904020001", "PF200904020001"}));  // as before
        t.w.CheckBox1->setChecked(false);
        t.w.ComboBox3->setCurrentText("昨天");
        emit t.w.ComboBox3->activated(t.w.ComboBox3->currentIndex());
        QVERIFY(t.w.CheckBox1->isChecked());
        QCOMPARE(t.w.dp1->date(), QDate::currentDate().addDays(-1));
        QCOMPARE(t.w.dp2->date(), QDate::currentDate().addDays(-1));
    }

    // 打印 lays the shown view out as a table in the preview (printer, PDF).
    void printsEitherView()
    {
        Window t;
        QTest::mouseClick(t.w.Button3, Qt::LeftButton);
        QCOMPARE(t.script.texts(), QStringList{"请先查询"});
        t.query();
        for (int page : {0, 1}) {
            t.w.PageControl1->setCurrentIndex(page);
            bool previewed = false;
            t.script.onDialog([&](QDialog* d) { previewed = qobject_cast<report::PreviewDialog*>(d) != nullptr; });
            QTest::mouseClick(t.w.Button3, Qt::LeftButton);
            QVERIFY(previewed);
        }
        report::TableReport r;
        r.title = "销售查询";
        r.columns = {{"销售单号", {}, 2, false}, {"现金收入", {}, 1, true}};
        r.sums.insert("现金收入", "490");
        const report::Prepared p = report::prepareTable(r, till::salesquery::rows(t.shop.main(), till::salesquery::View::BySale, {}));
        const QStringList texts = p.texts();
        QVERIFY2(texts.contains("LS200903310001") && texts.contains("200") && texts.contains("合计") && texts.contains("490"),
                 qPrintable(texts.join('|')));
    }

    void returnsStayWithTheirSale()
    {
        Window t;
        // A wholesale return: its line carries the whole number, like the header.
        execSql(t.shop.main(), "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,现金收入) values "
                               "('PF200904030001','200904030001','批发','2009-04-03 10:00:00',-400)");
        execSql(t.shop.main(), "insert into 销售明细表 (销售单号,销售类型,日期时间,数量,金额合计,利润) values "
                               "('PF200904030001','批发','2009-04-03 10:00:00',-2,-400,-200)");
        t.w.CheckBox2->setChecked(true);
        t.query();
        QCOMPARE(t.sales(), QStringList({"LS200904010002", "PF200904030001"}));
        QCOMPARE(t.articles("数量"), QStringList({"-2", "-1"}));
    }

    void longResultsArriveByPages()
    {
        Window t;
        // 450 lines and 450 headers, all of one second: pages must neither repeat nor skip a row.
        {
            Transaction tx(t.shop.main());
            Query q(t.shop.main());
            for (int i = 0; i < 450; ++i) {
                const QString body = QString("20100101%1").arg(i, 4, 10, QChar('0'));
                q.setSql("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,现金收入) values (:nr,:b,'零售','2010-01-01 10:00:00',1)");
                q.bind("nr", "LS" + body).bind("b", body).exec();
                q.setSql("insert into 销售明细表 (销售单号,销售类型,日期时间,数量,金额合计,利润) values (:b,'零售','2010-01-01 10:00:00',1,2,1)");
                q.bind("b", body).exec();
            }
            tx.commit();
        }
        t.w.CheckBox1->setChecked(true);
        t.w.dp1->setDate(QDate(2010, 1, 1));
        t.w.dp2->setDate(QDate(2010, 1, 1));
        t.query();
        auto* articles = t.w.ADOQuery1;
        auto* sales = t.w.ADOQuery2;
        QVERIFY(articles->rowCount() < 450);
        QVERIFY(sales->rowCount() < 450);
        QCOMPARE(t.w.Footer1->text(), QString("销售额合计：900    利润合计：450"));  // over every row, read or not
        while (articles->canFetchMore({})) articles->fetchMore({});
        while (sales->canFetchMore({})) sales->fetchMore({});
        QStringList lineNumbers, saleNumbers;
        for (int r = 0; r < 450; ++r) {
            lineNumbers << QString("20100101%1").arg(449 - r, 4, 10, QChar('0'));  // newest 编号 first
            saleNumbers << QString("LS20100101%1").arg(r, 4, 10, QChar('0'));
        }
        QCOMPARE(Window::column(t.w.DBGridEh1, "销售单号"), lineNumbers);
        QCOMPARE(t.sales(), saleNumbers);
    }

    void exportsTheShownView()
    {
        Window t;
        t.w.CheckBox1->setChecked(true);
        t.w.dp1->setDate(QDate(2009, 4, 1));
        t.w.dp2->setDate(QDate(2009, 4, 2));
        t.w.CheckBox4->setChecked(true);
        t.w.ComboBox2->setEditText("小张");
        t.query();  // three lines: wholesale 10 × 200, retail -1 × -30 and 1 × 80
        t.w.CheckBox1->setChecked(false);  // what is shown is exported, not what the boxes say now
        t.exportAs();
        QCOMPARE(t.script.openedFiles.size(), 1);
        const QString file = t.script.openedFiles.first();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(t.out.path()).absoluteFilePath());
        QVERIFY2(t.suggested.value(0).startsWith("商品销售明细表_"), qPrintable(t.suggested.value(0)));
        QCOMPARE(QFileInfo(file).fileName(), t.suggested.value(0));
        QVERIFY(file.endsWith(".xlsx"));
        // the shop's data: readable by the owner only
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QList<QStringList> rows = sheetCells(sheetXml(file));
        QCOMPARE(rows.size(), 4);
        QStringList heading;
        for (const QString& c : rows[0]) heading << c.mid(2);
        QCOMPARE(heading, QStringList({"品名", "条形码", "计量单位", "销售价", "销售单号", "数量", "金额合计", "操作员", "日期时间",
                                       "打折", "利润", "可退数量", "销售类型", "商品类别", "尺码", "颜色"}));
        // Numbers stay text where they are numbers of things; amounts are numbers.
        QCOMPARE(rows[1].mid(0, 7), QStringList({"s:衬衫", "s:6901234567890", "s:套", "20", "s:PF200904020001", "10", "200"}));
        QCOMPARE(rows[2][4], QString("s:200904010002"));
        QCOMPARE(rows[2][5], QString("-1"));
        QCOMPARE(rows[3][8], QString("s:2009-04-01 12:00:00"));

        // The other tab exports the sales, under their own field names.
        t.w.PageControl1->setCurrentIndex(0);
        t.exportAs("销售.xlsx");
        QCOMPARE(t.script.openedFiles.size(), 2);
        QVERIFY(t.suggested.value(1).startsWith("订单明细表_"));
        QCOMPARE(t.script.openedFiles[1], t.out.filePath("销售.xlsx"));
        const QList<QStringList> sales = sheetCells(sheetXml(t.script.openedFiles[1]));
        QCOMPARE(sales.size(), 3);
        QCOMPARE(sales[0].first(), QString("s:销售单号"));
        QCOMPARE(sales[1].mid(0, 2), QStringList({"s:LS200904010002", "50"}));
        QVERIFY(t.script.messages.isEmpty());

        // A file of that name is replaced only when the user says so.
        t.script.answer(ui::Answer::No);
        t.w.PageControl1->setCurrentIndex(1);
        t.exportAs("销售.xlsx");
        QCOMPARE(t.script.texts(), QStringList{t.out.filePath("销售.xlsx") + " 已存在，要替换它吗？"});
        QCOMPARE(t.script.openedFiles.size(), 2);
        QCOMPARE(sheetCells(sheetXml(t.out.filePath("销售.xlsx"))), sales);
        t.script.answer(ui::Answer::Yes);
        t.exportAs("销售.xlsx");
        QCOMPARE(t.script.openedFiles.size(), 3);
        QCOMPARE(sheetCells(sheetXml(t.out.filePath("销售.xlsx"))), rows);

        // Cancelling the dialog writes nothing.
        const QStringList before = QDir(t.out.path()).entryList(QDir::Files);
        t.exportAs(QString(), true);
        QCOMPARE(t.script.openedFiles.size(), 3);
        QCOMPARE(QDir(t.out.path()).entryList(QDir::Files), before);
        QVERIFY(t.script.unexpectedDialogs.isEmpty());
    }

    // Without a folder of its own, the dialog opens in the user's documents.
    void exportDefaultsToTheDocuments()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("shopdesk");
        QVERIFY(expected.startsWith(home.path()));
        Window t;
        t.w.exportDir.clear();
        t.query();
        QString opened;
        t.script.onDialog([&opened](QDialog* d) {
            opened = qobject_cast<QFileDialog*>(d)->directory().absolutePath();
            d->reject();
        });
        QTest::mouseClick(t.w.Button2, Qt::LeftButton);
        qputenv("HOME", oldHome);
        QCOMPARE(opened, QDir(expected).absolutePath());
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(QFile::permissions(expected) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(t.script.openedFiles.isEmpty());
    }

    void exportFailureIsShown()
    {
        Window t;
        t.query();
        t.exportAs("no/such/folder/销售.xlsx");
        QVERIFY(t.script.openedFiles.isEmpty());
        QCOMPARE(t.script.messages.size(), 1);
        QVERIFY(t.script.lastText().contains("no/such/folder"));
    }
};

QTEST_MAIN(TestSalesQuery)
#include "test_salesquery.moc"
