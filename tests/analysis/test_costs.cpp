// Cost and the owner's reports over a small history: two receipts at
// different costs, a retail sale, a purchase return, a wholesale sale, a
// retail return line and a sale from before costs were recorded. Costs,
// margins and every report's totals are checked to the cent against the
// stored rows; the window draws its chart, exports and prints; bad periods
// are refused or give a sound result.
#include <QtTest>
#include <QChart>
#include <QChartView>
#include <QProcess>
#include <Ujingying_fenxi.h>
#include <analysis.h>
#include <docsaver.h>
#include <dates.h>
#include <report.h>
#include <returns.h>
#include <sale.h>
#include <schema.h>
#include <testsupport.h>

using namespace sd;
using namespace sd::till;

Q_DECLARE_METATYPE(sd::till::analysis::Filter)

namespace {

QString money(const QVariant& v)
{
    return v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toString() : Money::fromVariant(v).toString();
}

void setUpShop(Db& db)
{
    for (const char* sql : {
             "insert into 分店 (分店) values ('分店一')",
             "insert into 库房名称 (库房名称,所属分店) values ('A','总部')",
             "insert into 库房名称 (库房名称,所属分店) values ('B','分店一')",
             "insert into 供货商 (供货商名称,我方应付金额) values ('供货商甲',0)",
             "insert into 批发客户资料 (客户名称,我方应收金额) values ('客户甲',0)",
             "insert into 导购员 (姓名) values ('小王')",
             "insert into 商品列表 (id,货号,商品名称,商品类别,品牌,零售价格,预设进价,数量) "
             "values (1,'A1','衬衫','上衣','甲',100,40,0)",
             "insert into 商品列表 (id,货号,商品名称,商品类别,品牌,零售价格,预设进价,数量) "
             "values (2,'B1','裤子','下装','乙',80,30,0)",
         })
        db.execRaw(QString::fromUtf8(sql));
}

stock::Line line(qint64 article, Money price, QVector<stock::SizeQuantity> sizes)
{
    stock::Line l;
    l.articleId = article;
    l.name = article == 1 ? "衬衫" : "裤子";
    l.number = article == 1 ? "A1" : "B1";
    for (const auto& s : sizes) l.quantity += s.quantity;
    l.price = price;
    l.amount = l.quantity * price;
    l.sizes = sizes;
    return l;
}

void document(Db& db, stock::Document kind, const QDate& day, const QVector<stock::Line>& lines, const QString& warehouse = "A")
{
    stock::DocumentHeader h;
    h.kind = kind;
    h.date = day;
    h.warehouse = warehouse;
    h.party = kind == stock::Document::Wholesale ? "客户甲" : "供货商甲";
    for (const auto& l : lines) h.payable += l.amount;
    h.paid = h.payable;
    h.employee = "小李";  // a wholesale sale's guide
    h.operatorName = "admin";
    stock::saveDocument(db, h, lines, QDateTime(day, QTime(15, 0)));
}

const QDate March(2026, 3, 1);

// A retail sale of `qty` 衬衫 at `price` paid as `p` (its amount due set here).
QString sell(Db& db, const QDateTime& at, Money qty, Money price, Payment p, const QString& guide, const QString& warehouse,
             const QString& cashier = "admin")
{
    TicketLine t;
    t.articleId = 1;
    t.name = "衬衫";
    t.category = "上衣";
    t.size = "M";
    t.colour = "红";
    t.listPrice = t.price = price;
    t.quantity = qty;
    t.rate = Money(100);
    t.amount = qty * price;
    p.due = t.amount;
    Sale s;
    s.payment = p;
    s.warehouse = warehouse;
    s.operatorName = cashier;
    s.guide = guide;
    return "LS" + postSale(db, {t}, s, at);
}

void retail(Db& db, const QDate& day, Money qty, Money price, const QString& guide = "小王", const QString& warehouse = "A")
{
    Payment cash;
    cash.received = qty * price;
    sell(db, QDateTime(day, QTime(10, 0)), qty, price, cash, guide, warehouse);
}

// Sales of March 2026 paid every way, for the tender view:
//   10 March, A, 小王, admin: 2 × 100 in cash; 165.8 split as cash 86.8 + card 20 + 微信 59
//   5 March, A, 小李: a wholesale of 5 × 90, all received (450)
//   12 March, B (分店一), 小赵, 收银乙: 2 × 50 by 支付宝; one given back on 13 March (支付宝 −50)
//   10 February, A, 小王: 80 in cash (the comparison period)
void paidEveryWay(Db& db)
{
    using stock::Document;
    document(db, Document::PurchaseReceipt, QDate(2026, 2, 1), {line(1, Money(40), {{"M", "红", Money(20)}})});
    document(db, Document::PurchaseReceipt, QDate(2026, 2, 1), {line(1, Money(40), {{"M", "红", Money(5)}})}, "B");
    Payment cash;
    cash.way = WayOfPayment::Cash;
    cash.received = Money(500);
    sell(db, QDateTime(QDate(2026, 2, 10), QTime(10, 0)), Money(1), Money(80), cash, "小王", "A");
    sell(db, QDateTime(QDate(2026, 3, 10), QTime(10, 0)), Money(2), Money(100), cash, "小王", "A");
    Payment split;
    split.way = WayOfPayment::Split;
    split.cash = Money::parse("86.8");
    split.creditCard = Money(20);
    split.mobile = {{"微信", Money(59), "134567890123456789"}};
    sell(db, QDateTime(QDate(2026, 3, 10), QTime(11, 0)), Money(1), Money::parse("165.8"), split, "小王", "A");
    document(db, Document::Wholesale, March.addDays(4), {line(1, Money(90), {{"M", "红", Money(5)}})});
    Payment alipay;
    alipay.way = WayOfPayment::Mobile;
    alipay.mobile = {{"支付宝", Money(100), {}}};
    const QString sold = sell(db, QDateTime(QDate(2026, 3, 12), QTime(10, 0)), Money(2), Money(50), alipay, "小赵", "B", "收银乙");
    ReturnableSale original;
    QCOMPARE(findSaleForReturn(db, sold, 0, QDate(2026, 3, 13), original), QString());
    Sale back;
    back.warehouse = "B";
    back.operatorName = "收银乙";
    back.guide = "小赵";
    back.originalSale = original.number;
    const ReturnResult r = postReturn(db, {returnedLine(original.lines.value(0), Money(1))}, back,
                                      QDateTime(QDate(2026, 3, 13), QTime(10, 0)));
    QCOMPARE(r.refund.size(), 1);
}

// The history, one step a day from 1 March 2026.
void history(Db& db)
{
    using stock::Document;
    document(db, Document::PurchaseReceipt, March, {line(1, Money(40), {{"M", "红", Money(6)}, {"L", "红", Money(4)}}),
                                                    line(2, Money(30), {{"M", "黑", Money(5)}})});
    document(db, Document::PurchaseReceipt, March.addDays(1), {line(1, Money(46), {{"M", "红", Money(10)}})});
    retail(db, March.addDays(2), Money(2), Money(100));
    document(db, Document::PurchaseReturn, March.addDays(3), {line(1, Money(46), {{"M", "红", Money(3)}})});
    document(db, Document::Wholesale, March.addDays(4),
             {line(1, Money(90), {{"M", "红", Money(3)}, {"L", "红", Money(2)}})});
    retail(db, March.addDays(5), Money(-1), Money(100));  // a return at the till
    // A sale from before costs were recorded: no article, no cost, no warehouse.
    db.execRaw("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,商品类别,尺码,颜色,销售价,数量,金额合计,利润) "
               "values ('OLD1','零售','2026-03-07 11:00:00','admin','裤子','下装','M','黑',80,1,80,80)");
}

analysis::Filter march()
{
    analysis::Filter f;
    f.from = March;
    f.to = QDate(2026, 3, 31);
    return f;
}

// The report's row whose label is `label`, as "col|col|…" of its money cells.
QString rowOf(const analysis::Report& r, const QString& label)
{
    for (const auto& row : r.rows) {
        if (row.value(r.labelColumn).toString() != label) continue;
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            if (c != r.labelColumn) cells << (row[c].userType() == qMetaTypeId<Money>() ? money(row[c]) : row[c].toString());
        return cells.join('|');
    }
    return "<none>";
}

// A view's row by its label, as rowOf gives it.
struct ViewRow {
    analysis::View view;
    QString label, row;
};

QString totalsOf(const analysis::Report& r)
{
    QStringList cells;
    for (int c = 1; c < r.totals.size(); ++c) cells << (r.totals[c].isNull() ? QString() : money(r.totals[c]));
    return cells.join('|');
}

// The stock age as it was computed before the stock rows kept their last
// receipt's day: the receipts up to the period's end grouped per article and
// warehouse. Rows as "label|数量|成本金额|零售金额".
QStringList stockAgeFromReceipts(test::Shop& shop, const analysis::Filter& f)
{
    QVariantMap p{{"止", Dates::day(f.to)}};
    QString band = "case when r.最后 is null then 6";
    const int limits[] = {30, 90, 180, 365};
    for (int i = 0; i < 4; ++i) {
        band += QString(" when r.最后>=:龄%1 then %2").arg(limits[i]).arg(i + 1);
        p[QString("龄%1").arg(limits[i])] = Dates::day(f.to.addDays(-limits[i]));
    }
    QString where = "s.数量>0";
    if (!f.warehouse.isEmpty()) {
        where += " and s.库房名称=:库房";
        p["库房"] = f.warehouse;
    }
    if (!f.branch.isEmpty()) {
        where += " and s.库房名称 in (select 库房名称 from 库房名称 where 所属分店=:分店)";
        p["分店"] = f.branch;
    }
    const DataTable t = selectAll(
        shop.main(),
        QString("select %1 else 5 end as 段,sum(s.数量),sum(s.数量*coalesce(a.成本价,a.预设进价,0)),sum(s.数量*coalesce(a.零售价格,0)) "
                "from 库存总表 s join 商品列表 a on a.id=s.商品编码 left join (select 商品编码,库房名称,max(填表日期) as 最后 "
                "from 出库入库明细表 where 单据类型='采购入库' and 填表日期<=:止 group by 商品编码,库房名称) r "
                "on r.商品编码=s.商品编码 and r.库房名称=s.库房名称 where %2 group by 1 order by 1")
            .arg(band, where),
        p);
    const QStringList labels = {"", "30天以内", "31-90天", "91-180天", "181-365天", "一年以上", "无入库记录"};
    QStringList rows;
    for (const QVariantList& r : t.rows)
        rows << QStringList{labels.value(r[0].toInt()), money(r[1]), money(r[2]), money(r[3])}.join('|');
    return rows;
}

QStringList rowsOf(const analysis::Report& r)
{
    QStringList rows;
    for (const auto& row : r.rows) rows << row.value(0).toString() + '|' + rowOf(r, row.value(0).toString());
    return rows;
}

}  // namespace

class TestCosts : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void costsAndMarginsToTheCent()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        // Moving average: 10 at 40, 10 at 46 → 43; 3 back at 46 from 18 → (774 − 138) / 15 = 42.4.
        QCOMPARE(money(shop.scalar("select 成本价 from 商品列表 where id=1")), QString("42.4"));
        QCOMPARE(money(shop.scalar("select 数量 from 商品列表 where id=1")), QString("11"));
        QCOMPARE(money(shop.scalar("select 成本价 from 商品列表 where id=2")), QString("30"));
        // Purchase lines keep their unit cost; the specified columns stay as they were.
        QCOMPARE(money(shop.scalar("select sum(成本价*数量) from 出库入库明细表 where 单据类型='采购入库'")), QString("1010"));
        QCOMPARE(money(shop.scalar("select 成本价 from 出库入库明细表 where 单据类型='采购退货'")), QString("46"));
        QCOMPARE(money(shop.scalar("select sum(进价) from 出库入库明细表")), QString("0"));
        // Each sale line has its cost at the moment of sale.
        QCOMPARE(money(shop.scalar("select 成本价 from 批发明细表")), QString("42.4"));
        QCOMPARE(shop.scalar("select count(*) from 销售明细表 where 销售类型='批发' and 成本价=42.4 and 商品编码=1 "
                             "and 库房名称='A'").toInt(), 2);
        QCOMPARE(money(shop.scalar("select 成本价 from 销售明细表 where 数量=2")), QString("43"));
        QCOMPARE(money(shop.scalar("select 成本价 from 销售明细表 where 数量=-1")), QString("42.4"));

        const analysis::Report a = analysis::run(db, analysis::View::MarginArticle, march());
        // 衬衫: 200 + 450 − 100 = 550 sold at 86 + 212 − 42.4 = 255.6; 裤子 at its 预设进价.
        QCOMPARE(rowOf(a, "A1 衬衫"), QString("6|550|255.6|294.4|53.53"));
        QCOMPARE(rowOf(a, "B1 裤子"), QString("1|80|30|50|62.5"));
        QCOMPARE(totalsOf(a), QString("7|630|285.6|344.4|54.67"));
        QVERIFY2(a.note.contains("1 行销售没有记录成本"), qPrintable(a.note));
        const analysis::Report c = analysis::run(db, analysis::View::MarginCategory, march());
        QCOMPARE(rowOf(c, "上衣"), QString("6|550|255.6|294.4|53.53"));
        const analysis::Report b = analysis::run(db, analysis::View::MarginBrand, march());
        QCOMPARE(rowOf(b, "乙"), QString("1|80|30|50|62.5"));

        // A later receipt moves the average but not the margins of sales made.
        document(db, stock::Document::PurchaseReceipt, March.addDays(20), {line(1, Money(60), {{"M", "红", Money(11)}})});
        QCOMPARE(money(shop.scalar("select 成本价 from 商品列表 where id=1")), QString("51.2"));
        QCOMPARE(totalsOf(analysis::run(db, analysis::View::MarginArticle, march())), QString("7|630|285.6|344.4|54.67"));
    }

    void purchaseReturnThatEmptiesStockKeepsTheCost()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        using stock::Document;
        const struct {
            Document kind;
            int qty;
            int cost;
            const char* average;
        } steps[] = {
            {Document::PurchaseReceipt, 4, 50, "50"},
            {Document::PurchaseReturn, 4, 70, "50"},   // nothing left: the cost stays
            {Document::PurchaseReturn, 2, 50, "50"},   // below zero: the cost stays
            {Document::PurchaseReceipt, 5, 44, "44"},  // into negative stock: the receipt's own cost
            {Document::PurchaseReceipt, 3, 48, "46"},  // (3 × 44 + 3 × 48) / 6
        };
        for (const auto& s : steps) {
            document(db, s.kind, March, {line(2, Money(s.cost), {{"M", "黑", Money(s.qty)}})});
            QCOMPARE(money(shop.scalar("select 成本价 from 商品列表 where id=2")), QString(s.average));
        }
    }

    void reportTotalsEqualTheStoredRows()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        const analysis::Filter f = march();
        const auto sum = [&](const char* sql) { return money(shop.scalar(QString::fromUtf8(sql))); };
        const QString sales = sum("select sum(金额合计) from 销售明细表");
        const QString pieces = sum("select sum(数量) from 销售明细表");
        QCOMPARE(sales, QString("630"));
        const struct {
            analysis::View view;
            int column;
            QString expected;
        } cases[] = {
            {analysis::View::Takings, 2, sales},
            {analysis::View::Takings, 1, pieces},
            {analysis::View::Tenders, 1, sum("select sum(现金收入)+sum(账户支付)+sum(代金卷)+sum(信用卡收取) from 销售总表")},
            {analysis::View::MarginBrand, 2, sales},
            {analysis::View::BestArticles, 1, pieces},
            {analysis::View::BestUnits, 2, sales},
            {analysis::View::SizeCurve, 2, pieces},
            {analysis::View::SellThrough, 2,
             sum("select sum(case when 单据类型='采购入库' then 数量 else -数量 end) from 出库入库明细表")},
            {analysis::View::SellThrough, 3, sum("select sum(数量) from 销售明细表 where 商品编码 is not null")},
            {analysis::View::StockAge, 1, sum("select sum(数量) from 库存总表 where 数量>0")},
            {analysis::View::StockAge, 2,
             sum("select sum(s.数量*a.成本价) from 库存总表 s join 商品列表 a on a.id=s.商品编码 where s.数量>0")},
            {analysis::View::StockAge, 3,
             sum("select sum(s.数量*a.零售价格) from 库存总表 s join 商品列表 a on a.id=s.商品编码 where s.数量>0")},
        };
        for (const auto& c : cases) {
            const analysis::Report r = analysis::run(db, c.view, f);
            QVERIFY2(!r.rows.isEmpty(), qPrintable(r.title));
            QCOMPARE(money(r.totals.value(c.column)), c.expected);
            // The rows shown add up to the totals (these reports list every group).
            Money rows;
            for (const auto& row : r.rows) rows += Money::fromVariant(row.value(c.column).isNull() ? QVariant(0) : row.value(c.column));
            QCOMPARE(rows.toString(), c.expected);
        }
        // Stock value: 衬衫 11 at 42.4 and 100, 裤子 5 at 30 and 80, all received this month.
        const analysis::Report age = analysis::run(db, analysis::View::StockAge, f);
        QCOMPARE(rowOf(age, "30天以内"), QString("16|616.4|1500"));
        // The sell-through of 衬衫: 17 received, 6 sold.
        QCOMPARE(rowOf(analysis::run(db, analysis::View::SellThrough, f), "A1 衬衫"), QString("2026-03-01|17|6|35.29"));
        // Slow sellers: 裤子 sold none under its article (the old line has none), 衬衫 sold 6.
        const analysis::Report slow = analysis::run(db, analysis::View::SlowArticles, f);
        QCOMPARE(slow.rows.value(0).value(0).toString(), QString("B1 裤子"));
        QCOMPARE(rowOf(slow, "A1 衬衫"), QString("6|550|11"));
    }

    // The tender view adds up 销售支付 (mobile tenders, split payments and the
    // refunds of returns included) and the money received on wholesale
    // documents, under every filter and beside a comparison period.
    void tendersAsTheSalesWerePaid_data()
    {
        QTest::addColumn<analysis::Filter>("filter");
        QTest::addColumn<QStringList>("rows");  // label|amount[|comparison]
        QTest::addColumn<QString>("totals");
        const auto with = [](auto set) {
            analysis::Filter f = march();
            set(f);
            return f;
        };
        QTest::newRow("march") << march()
                               << QStringList{"现金|286.8", "信用卡|20", "微信|59", "支付宝|50", "批发收款|450"} << "865.8";
        QTest::newRow("warehouse A") << with([](analysis::Filter& f) { f.warehouse = "A"; })
                                     << QStringList{"现金|286.8", "信用卡|20", "微信|59", "批发收款|450"} << "815.8";
        QTest::newRow("branch") << with([](analysis::Filter& f) { f.branch = "分店一"; }) << QStringList{"支付宝|50"} << "50";
        QTest::newRow("operator") << with([](analysis::Filter& f) { f.operatorName = "收银乙"; }) << QStringList{"支付宝|50"}
                                  << "50";
        QTest::newRow("guide") << with([](analysis::Filter& f) { f.guide = "小王"; })
                               << QStringList{"现金|286.8", "信用卡|20", "微信|59"} << "365.8";
        QTest::newRow("wholesale guide") << with([](analysis::Filter& f) { f.guide = "小李"; }) << QStringList{"批发收款|450"}
                                         << "450";
        QTest::newRow("the sale's day") << with([](analysis::Filter& f) { f.from = f.to = QDate(2026, 3, 12); })
                                        << QStringList{"支付宝|100"} << "100";
        QTest::newRow("the refund's day") << with([](analysis::Filter& f) { f.from = f.to = QDate(2026, 3, 13); })
                                          << QStringList{"支付宝|-50"} << "-50";
        QTest::newRow("nothing sold") << with([](analysis::Filter& f) { f.from = f.to = QDate(2026, 3, 20); }) << QStringList{}
                                      << "0";
        QTest::newRow("previous period")
            << with([](analysis::Filter& f) { f.compare = analysis::Compare::Previous; })
            << QStringList{"现金|286.8|80", "信用卡|20|0", "微信|59|0", "支付宝|50|0", "批发收款|450|0"} << "865.8|80";
        QTest::newRow("previous period of a guide")
            << with([](analysis::Filter& f) { f.guide = "小王"; f.compare = analysis::Compare::Previous; f.from = f.to = QDate(2026, 3, 10); })
            << QStringList{"现金|286.8|0", "信用卡|20|0", "微信|59|0"} << "365.8|0";
    }
    void tendersAsTheSalesWerePaid()
    {
        QFETCH(analysis::Filter, filter);
        QFETCH(QStringList, rows);
        QFETCH(QString, totals);
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        paidEveryWay(db);
        if (QTest::currentTestFailed()) return;
        const analysis::Report r = analysis::run(db, analysis::View::Tenders, filter);
        QCOMPARE(rowsOf(r), rows);
        QCOMPARE(totalsOf(r), totals);
        // The tenders are those of 销售支付 for the same sales, with the wholesale money beside them.
        QVariantMap p{{"从", Dates::day(filter.from)}, {"到", Dates::day(filter.to.addDays(1))}};
        const Money stored = Money::fromVariant(
            selectAll(db, "select sum(p.金额) from 销售支付 p join 销售总表 h on h.销售单号=p.销售单号 where h.日期时间>=:从 and h.日期时间<:到",
                      p).rows.value(0).value(0));
        Money wholesale;
        for (const auto& row : r.rows)
            if (row.value(0).toString() == analysis::WholesaleReceived) wholesale = row.value(1).value<Money>();
        if (filter.branch.isEmpty() && filter.warehouse.isEmpty() && filter.operatorName.isEmpty() && filter.guide.isEmpty())
            QCOMPARE((r.totals.value(1).value<Money>() - wholesale).toString(), stored.toString());
    }

    // The stock rows keep the day of their last receipt; the view gives what
    // grouping the receipts up to the period's end gives, for past periods
    // and current ones, whole and per warehouse or branch, through receipts
    // after the period, a later second receipt, deleted and changed receipt
    // lines, stock rows made by a sale or by a return before or after their
    // receipts, and after the upgrade's fill.
    void stockAgeFollowsTheReceipts()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        using stock::Document;
        const auto check = [&](const char* step) {
            for (const QDate& end : {QDate(2026, 2, 1), March, March.addDays(1), QDate(2026, 3, 31), QDate(2026, 5, 15),
                                     QDate(2026, 6, 1), QDate(2026, 6, 25), QDate(2026, 9, 30), QDate(2027, 7, 1)}) {
                analysis::Filter f = march();
                f.from = end.addDays(-30);
                f.to = end;
                for (const char* where : {"", "A", "B", "C", "分店一"}) {
                    f.warehouse = where == QString("分店一") ? QString() : QString(where);
                    f.branch = where == QString("分店一") ? QString(where) : QString();
                    const QStringList got = rowsOf(analysis::run(db, analysis::View::StockAge, f));
                    const QStringList want = stockAgeFromReceipts(shop, f);
                    QVERIFY2(got == want, qPrintable(QString("%1, %2 %3: %4 instead of %5")
                                                         .arg(step, end.toString(Qt::ISODate), where, got.join("; "), want.join("; "))));
                }
            }
        };
        check("history");
        // A sale in B before any receipt there makes its stock row (below zero);
        // the receipt that follows brings it above zero, dated in April.
        retail(db, March.addDays(9), Money(1), Money(100), "小王", "B");
        document(db, Document::PurchaseReceipt, QDate(2026, 4, 20), {line(1, Money(40), {{"M", "红", Money(5)}})}, "B");
        check("sale before the receipt");
        // 裤子 received again in A after the period ends in March and May, then a third time earlier than that.
        document(db, Document::PurchaseReceipt, QDate(2026, 6, 1), {line(2, Money(30), {{"M", "黑", Money(2)}})});
        document(db, Document::PurchaseReceipt, QDate(2026, 5, 20), {line(2, Money(30), {{"M", "黑", Money(1)}})});
        QCOMPARE(Dates::day(shop.scalar("select 最后入库 from 库存总表 where 商品编码=2 and 库房名称='A'").toDate()), QString("2026-06-01"));
        check("later receipts");
        // Receipt lines written without a document in B, before its stock row of
        // 裤子 exists; a customer return then makes the row.
        db.execRaw("insert into 出库入库明细表 (单据编号,单据类型,填表日期,库房名称,商品编码,数量) "
                   "values ('RKX1','采购入库','2025-12-01','B',2,0),('THX1','采购退货','2026-04-01','B',2,0)");
        document(db, Document::CustomerReturn, QDate(2026, 4, 2), {line(2, Money(80), {{"M", "黑", Money(1)}})}, "B");
        check("stock row after its receipts");
        // The last receipt of a row deleted, and the only one of another; then
        // one moved earlier and one moved to another warehouse.
        db.execRaw("delete from 出库入库明细表 where 单据类型='采购入库' and (填表日期>='2026-06-01' or (库房名称='B' and 商品编码=1))");
        check("deleted receipt");
        db.execRaw("update 出库入库明细表 set 填表日期='2025-06-30' where 填表日期>='2026-05-20' and 填表日期<'2026-05-21'");
        db.execRaw("update 出库入库明细表 set 库房名称='A' where 单据编号='RKX1'");
        check("changed receipts");
        // Warehouse B, received again, renamed C by hand: its receipts first,
        // then its stock rows.
        document(db, Document::PurchaseReceipt, QDate(2026, 7, 10), {line(1, Money(40), {{"M", "红", Money(2)}})}, "B");
        db.execRaw("update 出库入库明细表 set 库房名称='C' where 库房名称='B'");
        db.execRaw("update 库存总表 set 库房名称='C' where 库房名称='B'");
        check("renamed warehouse");
        // The upgrade fills the day of every stock row from the receipts, from
        // none (an older installation) or from wrong ones.
        db.execRaw("update 库存总表 set 最后入库=null");
        db.execRaw(schema::fillLastReceipt());
        check("upgrade fill");
        db.execRaw("update 库存总表 set 最后入库='2027-01-01'");
        db.execRaw(schema::fillLastReceipt());
        check("upgrade fill again");
    }

    void filtersAndComparison()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        // A sale in warehouse B's branch, by another guide, in February.
        db.execRaw("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,尺码,颜色,销售价,数量,金额合计,商品编码,成本价,库房名称) "
                   "values ('X1','零售','2026-02-10 09:00:00','admin','裤子','M','黑',80,2,160,2,30,'B')");
        analysis::Filter f = march();
        const auto total = [&](const analysis::Filter& g) {
            return totalsOf(analysis::run(db, analysis::View::Takings, g)).section('|', 1, 1);
        };
        QCOMPARE(total(f), QString("630"));
        f.warehouse = "A";
        QCOMPARE(total(f), QString("550"));  // the old line has no warehouse
        f.warehouse.clear();
        f.guide = "小王";
        QCOMPARE(total(f), QString("100"));  // the retail sales, not the wholesale one (小李)
        f.guide.clear();
        f.branch = "分店一";
        QCOMPARE(total(f), QString("0"));
        f.branch.clear();
        f.operatorName = "nobody";
        QCOMPARE(total(f), QString("0"));
        f.operatorName.clear();
        f.compare = analysis::Compare::Previous;
        const analysis::Report r = analysis::run(db, analysis::View::Takings, f);
        QCOMPARE(r.headings.last(), QString("对比营业额"));
        QCOMPARE(money(r.totals.last()), QString("160"));
        QCOMPARE(analysis::comparisonPeriod(f), std::make_pair(QDate(2026, 1, 29), QDate(2026, 2, 28)));
        // The margins set the comparison period's margin of each group beside its own:
        // 裤子 sold 2 at 80 costing 30 in February.
        const ViewRow margins[] = {
            {analysis::View::MarginArticle, "B1 裤子", "1|80|30|50|62.5|100"},
            {analysis::View::MarginArticle, "A1 衬衫", "6|550|255.6|294.4|53.53|0"},
            {analysis::View::MarginCategory, "下装", "1|80|30|50|62.5|100"},
            {analysis::View::MarginBrand, "乙", "1|80|30|50|62.5|100"},
        };
        for (const auto& m : margins) {
            const analysis::Report c = analysis::run(db, m.view, f);
            QCOMPARE(rowOf(c, m.label), m.row);
            QCOMPARE(money(c.totals.last()), QString("100"));
        }
        f.compare = analysis::Compare::LastYear;
        QCOMPARE(analysis::comparisonPeriod(f), std::make_pair(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QCOMPARE(money(analysis::run(db, analysis::View::Takings, f).totals.last()), QString("0"));
        // Weeks and months group the same sales.
        f.compare = analysis::Compare::None;
        for (analysis::Grouping g : {analysis::Grouping::Week, analysis::Grouping::Month}) {
            f.grouping = g;
            const analysis::Report w = analysis::run(db, analysis::View::Takings, f);
            QCOMPARE(money(w.totals.value(2)), QString("630"));
            if (g == analysis::Grouping::Month) QCOMPARE(w.rows.value(0).value(0).toString(), QString("2026-03"));
            else QCOMPARE(w.rows.value(0).value(0).toString(), QString("2026-03-02"));  // the Monday of the first sale's week
        }
    }

    // More articles in stock without a sale than a page: the page is read
    // without grouping every stock row, and must be what the full order
    // gives — a net return first, then the articles that sold nothing or
    // took back what they sold, by 货号; stock counted where the filter says.
    void slowSellersOfAFullPage()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        struct Article {
            int id;
            QString number;
            QMap<QString, int> stock;
            QVector<int> sold;  // lines of March, in warehouse A
        };
        QVector<Article> articles;
        for (int i = 0; i < 70; ++i) {
            Article a{100 + i, QString("S%1").arg(i, 2, 10, QChar('0')), {{"A", 3}}, {}};
            if (i < 10) a.sold = {1};
            if (i == 5) a.sold = {-2};     // took back more than it sold
            if (i == 7) a.sold = {1, -1};  // sold one and took it back
            if (i == 12) a.stock = {{"B", 2}};
            if (i == 13) a.stock = {{"A", 0}, {"B", -1}};
            if (i == 20) a.stock = {{"A", 1}, {"B", 4}};
            articles << a;
        }
        int n = 0;
        for (const Article& a : articles) {
            db.execRaw(QString("insert into 商品列表 (id,货号,商品名称,商品类别,零售价格,预设进价,数量) values (%1,'%2','品%1','上衣',10,4,0)")
                           .arg(a.id)
                           .arg(a.number));
            for (auto it = a.stock.cbegin(); it != a.stock.cend(); ++it)
                db.execRaw(QString("insert into 库存总表 (商品编码,商品名称,货号,库房名称,数量) values (%1,'品%1','%2','%3',%4)")
                               .arg(a.id)
                               .arg(a.number, it.key())
                               .arg(it.value()));
            for (int q : a.sold)
                db.execRaw(QString("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,销售价,数量,金额合计,商品编码,库房名称) "
                                   "values ('T%1','零售','2026-03-10 10:00:00','admin','品%2',10,%3,%4,%2,'A')")
                               .arg(++n)
                               .arg(a.id)
                               .arg(q)
                               .arg(q * 10));
        }
        // Sold before the period, and a line of March without an article.
        db.execRaw("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,销售价,数量,金额合计,商品编码,库房名称) "
                   "values ('T0','零售','2026-02-10 10:00:00','admin','品130',10,5,50,130,'A')");
        db.execRaw("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,销售价,数量,金额合计,库房名称) "
                   "values ('T00','零售','2026-03-10 10:00:00','admin','品140',10,5,50,'A')");
        // The full order over the fixture: net quantity sold, then 货号.
        const auto expected = [&](const QString& warehouse) {
            QVector<std::tuple<int, QString, int>> in;  // sold, 货号, stock
            for (const Article& a : articles) {
                int stock = 0, sold = 0;
                for (auto it = a.stock.cbegin(); it != a.stock.cend(); ++it)
                    if (it.value() > 0 && (warehouse.isEmpty() || it.key() == warehouse)) stock += it.value();
                if (warehouse.isEmpty() || warehouse == "A")
                    for (int q : a.sold) sold += q;
                if (stock > 0) in.append({sold, a.number, stock});
            }
            std::sort(in.begin(), in.end());
            QStringList rows;
            for (const auto& [sold, number, stock] : in.mid(0, analysis::RowLimit))
                rows << QString("%1 品%2|%3|%4|%5").arg(number).arg(number.mid(1).toInt() + 100).arg(sold).arg(sold * 10).arg(stock);
            return rows;
        };
        const QStringList cases[] = {{""}, {"A"}, {"B"}};  // a page of the fewest sold and more, then two
        for (const QStringList& c : cases) {
            analysis::Filter f = march();
            f.warehouse = c.first();
            const analysis::Report r = analysis::run(db, analysis::View::SlowArticles, f);
            QStringList got;
            for (const auto& row : r.rows) got << row[0].toString() + '|' + rowOf(r, row[0].toString());
            QCOMPARE(got, expected(f.warehouse));
        }
        QCOMPARE(expected("").size(), analysis::RowLimit);
        QCOMPARE(expected("B").size(), 2);
    }

    void articleRemovedSinceItsSalesKeepsItsName()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        retail(db, March, Money(1), Money(100));
        db.execRaw("insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,尺码,颜色,销售价,数量,金额合计,商品编码,成本价,库房名称) "
                   "values ('X1','零售','2026-03-10 09:00:00','admin','裤子','M','黑',80,2,160,2,30,'A')");
        db.execRaw("delete from 商品列表 where id=2");
        const ViewRow cases[] = {
            {analysis::View::MarginArticle, " 裤子", "2|160|60|100|62.5"},
            {analysis::View::BestArticles, " 裤子", "2|160"},
            {analysis::View::BestUnits, "裤子 M 黑", "2|160"},
        };
        for (const auto& c : cases) QCOMPARE(rowOf(analysis::run(db, c.view, march()), c.label), c.row);
    }

    void badPeriods()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        const struct {
            QDate from, to;
            QString refusal;
        } cases[] = {
            {QDate(), QDate(2026, 3, 1), "请选择开始日期和结束日期"},
            {QDate(2026, 3, 2), QDate(2026, 3, 1), "结束日期不能早于开始日期"},
            {QDate(2015, 1, 1), QDate(2026, 3, 31), "统计期间不能超过10年，请缩短期间"},
            {QDate(2016, 4, 1), QDate(2026, 3, 31), ""},  // ten years: reported by month
            {QDate(2026, 4, 1), QDate(2026, 4, 30), ""},  // nothing sold: empty, totals 0
        };
        for (const auto& c : cases) {
            analysis::Filter f;
            f.from = c.from;
            f.to = c.to;
            QCOMPARE(analysis::refusal(f), c.refusal);
            if (!c.refusal.isEmpty()) continue;
            for (analysis::View v : analysis::allViews()) analysis::run(db, v, f);  // every view runs
            const analysis::Report r = analysis::run(db, analysis::View::Takings, f);
            if (c.from.year() == 2016) {
                QCOMPARE(r.note, QString("期间超过一年，已按月统计。"));
                QCOMPARE(money(r.totals.value(2)), QString("630"));
            } else {
                QVERIFY(r.rows.isEmpty());
                QCOMPARE(money(r.totals.value(2)), QString("0"));
            }
        }
    }

    void chartRendersWithItsTitle()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        for (analysis::View v : {analysis::View::MarginArticle, analysis::View::Tenders}) {
            const analysis::Report r = analysis::run(db, v, march());
            std::unique_ptr<QChart> chart(makeChart(r));
            QCOMPARE(chart->title(), analysis::caption(v));
            const QImage image = renderChart(r, QSize(640, 400));
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 4)
                for (int x = 0; x < image.width(); x += 4) colours << image.pixel(x, y);
            QVERIFY2(colours.size() > 3, qPrintable(r.title));
            // The title is drawn: the same chart without it differs in its top band.
            analysis::Report untitled = r;
            untitled.title.clear();
            const QImage bare = renderChart(untitled, QSize(640, 400));
            QVERIFY(image.copy(0, 0, 640, 40) != bare.copy(0, 0, 640, 40));
        }
    }

    void windowQueriesExportsAndPrints()
    {
        test::Shop shop;
        Db& db = shop.main();
        setUpShop(db);
        history(db);
        ui::Script script;
        TFjingying_fenxi w;
        QTemporaryDir out;
        w.exportDir = out.path();
        w.show();
        QCOMPARE(w.ComboBox5->count(), 3);  // 全部, A, B
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText("毛利（按商品）"));
        w.Button2Click();  // nothing queried yet
        w.dp1->setDate(QDate(2026, 3, 31));
        w.dp2->setDate(QDate(2026, 3, 1));
        w.Button1Click();
        QStringList texts;
        for (const auto& m : script.messages) texts << m.text;
        QCOMPARE(texts, QStringList({"请先查询", "结束日期不能早于开始日期"}));
        w.dp1->setDate(March);
        w.dp2->setDate(QDate(2026, 3, 31));
        w.Button1Click();
        QCOMPARE(w.Chart1->chart()->title(), QString("毛利（按商品）"));
        QCOMPARE(w.Grid1->rowCount(), 3);  // two articles and the totals
        QCOMPARE(w.Grid1->item(2, 2)->text(), QString("630"));
        QVERIFY(w.Label1->text().contains("预设进价"));

        w.Button2Click();
        w.Button3Click();
        QCOMPARE(script.openedFiles.size(), 2);
        const QString xlsx = script.openedFiles.value(0), pdf = script.openedFiles.value(1);
        QVERIFY(xlsx.endsWith(".xlsx") && QFileInfo(xlsx).size() > 0);
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished());
        // Fonts may map a character to a look-alike (毛 as the radical ⽑): compare in NFKC.
        const QString shown = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        QVERIFY2(shown.contains(QString("毛利（按商品）").normalized(QString::NormalizationForm_KC)) && shown.contains("255.6"), qPrintable(shown));

        QTemporaryDir printed;
        report::setPrintRedirect(printed.path());
        w.Button4Click();
        report::setPrintRedirect(QString());
        QCOMPARE(QDir(printed.path()).entryList({"*.pdf"}).size(), 1);
        QCOMPARE(script.messages.size(), 2);  // no error on the way
    }
};

QTEST_MAIN(TestCosts)
#include "test_costs.moc"
