// The daily summary of the sales (销售日汇总) through the real posting paths:
// after each posting the sales query's sums and the day's takings equal the
// sums of the stored rows, and the summary equals one computed afresh.
#include "tillfixture.h"

#include <Umain.h>
#include <Uxiaoshou_chaxun.h>
#include <dates.h>
#include <docsaver.h>
#include <returns.h>
#include <schema.h>
#include <shift.h>
#include <tenders.h>

using namespace sd;
using namespace sd::test;
using namespace sd::till;

namespace {

using salesquery::Filter;
using salesquery::View;

struct SummaryShop {
    Shop shop;
    SummaryShop()
    {
        seedShop(shop.main());
        execSql(shop.main(), "insert into 批发客户资料 (客户名称) values ('客户甲')");
    }
    Db& db() { return shop.main(); }

    TicketLine line(const QString& article, const QString& size, const QString& colour, Money quantity, Money price)
    {
        return ticketLine(db(), article, size, colour, quantity, price);
    }
    Sale sale(const Payment& p, const QString& cashier = "admin", const QString& guide = {})
    {
        Sale s;
        s.warehouse = "一号店仓";
        s.operatorName = cashier;
        s.guide = guide;
        s.payment = p;
        s.workstation = "前台1";
        return s;
    }
    QString sell(const QVector<TicketLine>& lines, const Sale& s, const QDateTime& at = QDateTime::currentDateTime())
    {
        return "LS" + postSale(db(), lines, s, at);
    }
    void wholesale(Money qty, Money price)
    {
        stock::DocumentHeader h;
        h.kind = stock::Document::Wholesale;
        h.date = QDate::currentDate();
        h.warehouse = "一号店仓";
        h.party = "客户甲";
        h.payable = h.paid = qty * price;
        h.employee = "小周";
        h.operatorName = "admin";
        stock::Line l;
        l.articleId = articleByNumber(db(), "B2001").id;
        l.name = "长裤";
        l.number = "B2001";
        l.quantity = qty;
        l.price = price;
        l.amount = qty * price;
        l.sizes = {{"M", "白", qty}};
        stock::saveDocument(db(), h, {l}, QDateTime::currentDateTime());
    }
};

Payment split(Money due, Money cash, Money card, const QString& mobile, Money mobileAmount)
{
    Payment p;
    p.way = WayOfPayment::Split;
    p.due = due;
    p.cash = cash;
    p.creditCard = card;
    p.mobile = {{mobile, mobileAmount, "REF1"}};
    return p;
}

// Every row of the summary with an amount, as text.
QStringList summaryRows(Db& db)
{
    const DataTable t = selectAll(db, "select * from 销售日汇总 order by 日期,维度,值");
    QStringList out;
    for (int r = 0; r < t.size(); ++r) {
        QStringList cells{t.value(r, "日期").toString(), t.value(r, "维度").toString(), t.value(r, "值").toString()};
        bool any = false;
        for (const char* c : {"数量", "金额合计", "利润", "折后金额", "现金收入", "账户支付", "代金卷", "信用卡收取", "金额"}) {
            const Money m = Money::fromVariant(t.value(r, c));
            any = any || !m.isZero();
            cells << m.toString();
        }
        if (any) out << cells.join('|');
    }
    return out;
}

// The filters the sums are checked under: each the summary answers, and some
// it leaves to the rows.
QList<std::pair<QString, Filter>> filters()
{
    const QDate today = QDate::currentDate();
    const auto make = [&](auto set, bool period = true) {
        Filter f;
        if (period) {
            f.from = today.addDays(-1);
            f.to = today;
        }
        set(f);
        return f;
    };
    return {
        {"no filter, no period", make([](Filter&) {}, false)},
        {"today", make([](Filter&) {})},
        {"yesterday only", make([&](Filter& f) { f.from = f.to = today.addDays(-1); })},
        {"returns", make([](Filter& f) { f.returnsOnly = true; })},
        {"cashier", make([](Filter& f) { f.cashier = "admin"; })},
        {"other cashier", make([](Filter& f) { f.cashier = "小王"; })},
        {"guide", make([](Filter& f) { f.guide = "小周"; })},
        {"category", make([](Filter& f) { f.category = "上衣"; })},
        {"size", make([](Filter& f) { f.size = "M"; })},
        {"colour", make([](Filter& f) { f.colour = "黑"; })},
        {"other category", make([](Filter& f) { f.category = "裤子"; })},
        {"other size", make([](Filter& f) { f.size = "S"; })},
        {"other colour", make([](Filter& f) { f.colour = "白"; })},
        {"colour, yesterday only", make([&](Filter& f) { f.colour = "黑"; f.from = f.to = today.addDays(-1); })},
        {"colour, no period", make([](Filter& f) { f.colour = "黑"; }, false)},
        {"guide and size", make([](Filter& f) { f.guide = "小周"; f.size = "S"; })},
        {"returns and colour", make([](Filter& f) { f.returnsOnly = true; f.colour = "黑"; })},
        {"cashier and category", make([](Filter& f) { f.cashier = "admin"; f.category = "上衣"; })},
        {"guide and cashier", make([](Filter& f) { f.guide = "小周"; f.cashier = "admin"; })},
        {"no guide", make([](Filter& f) { f.guide = ""; })},
        {"货号", make([](Filter& f) { f.number = "A1001"; })},
    };
}

// The sums of a view's own rows.
Money rowSum(Db& db, View v, const Filter& f, const QString& column)
{
    const DataTable t = salesquery::rows(db, v, f);
    Money sum;
    for (int r = 0; r < t.size(); ++r) sum += Money::fromVariant(t.value(r, column));
    return sum;
}

// The day's takings from the rows, as the main window summed them before.
QStringList takingsFromRows(Db& db)
{
    const QVariantMap day{{"a", Dates::today()}, {"b", Dates::tomorrow()}};
    const auto sum = [&](const QString& sql) { return Money::fromVariant(selectAll(db, sql, day).rows.value(0).value(0)).toString(); };
    QStringList out{sum("select sum(数量) from 销售明细表 where 日期时间 between :a and :b")};
    for (const char* c : {"折后金额", "现金收入", "账户支付", "信用卡收取", "代金卷"})
        out << sum(QString("select sum(%1) from 销售总表 where 日期时间 between :a and :b").arg(c));
    const DataTable t = selectAll(db, "select p.方式,sum(p.金额) as 金额 from 销售支付 p join 销售总表 h on h.销售单号=p.销售单号 "
                                      "where h.日期时间 between :a and :b group by p.方式 order by p.方式", day);
    for (int r = 0; r < t.size(); ++r) {
        const QString name = t.value(r, "方式").toString();
        if (!tenders::fixedTenders().contains(name)) out << name + ":" + Money::fromVariant(t.value(r, "金额")).toString();
    }
    return out;
}

QStringList takingsShown(Db& db)
{
    const mainwin::Takings t = mainwin::daysTakings(db);
    QStringList out;
    for (Money m : {t.pieces, t.total, t.cash, t.storedValue, t.card, t.voucher}) out << m.toString();
    auto mobile = t.mobile;
    std::sort(mobile.begin(), mobile.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, amount] : mobile)
        if (!amount.isZero()) out << name + ":" + amount.toString();
    return out;
}

void checkAgainstRows(Db& db, const QString& after)
{
    for (const auto& [what, f] : filters()) {
        const QString where = after + ", " + what;
        const salesquery::Sums a = salesquery::articleSums(db, f);
        QVERIFY2(a.amount == rowSum(db, View::ByArticle, f, "金额合计"), qPrintable(where + ": 金额合计 " + a.amount.toString()));
        QVERIFY2(a.profit == rowSum(db, View::ByArticle, f, "利润"), qPrintable(where + ": 利润 " + a.profit.toString()));
        const QMap<QString, Money> s = salesquery::saleSums(db, f);
        for (const QString& tender : salesquery::saleSumFields())
            QVERIFY2(s.value(tender) == rowSum(db, View::BySale, f, tender), qPrintable(where + ": " + tender + " " + s.value(tender).toString()));
    }
    QCOMPARE(takingsShown(db), takingsFromRows(db));
    // The summary as the triggers keep it is the one computed afresh.
    const QStringList kept = summaryRows(db);
    QStringList fresh;
    {
        Transaction tx(db);
        for (const QString& sql : schema::fillDailySummary(db.kind())) db.execRaw(sql);
        fresh = summaryRows(db);
    }  // rolled back
    QCOMPARE(kept, fresh);
}

}  // namespace

// Stops the test at the first step whose sums differ.
#define CHECK_ROWS(db, after)                        \
    do {                                             \
        checkAgainstRows(db, after);                 \
        if (QTest::currentTestFailed()) return;      \
    } while (false)

class TestDailySummary : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // A small history, checked after every step.
    void followsEveryPosting()
    {
        SummaryShop f;
        Db& db = f.db();
        CHECK_ROWS(db, "empty");
        const QString first = f.sell({f.line("A1001", "S", "黑", Money(2), Money(50)), f.line("B2001", "M", "白", Money(1), Money(30))},
                                     f.sale(split(Money(130), Money(60), Money(20), "支付宝", Money(50)), "admin", "小周"));
        CHECK_ROWS(db, "a split sale with a mobile tender");
        f.sell({f.line("A1001", "S", "黑", Money(1), Money(45.5))}, f.sale(split(Money(45.5), Money(0), Money(0), "微信", Money(45.5)), "小王"),
               QDateTime(QDate::currentDate().addDays(-1), QTime(18, 30)));
        CHECK_ROWS(db, "yesterday's sale of another cashier");
        f.sell({f.line("A1001", "S", "黑", Money(1), Money(50)), f.line("B2001", "M", "白", Money(1), Money(30)),
                f.line("A1001", "S", "黑", Money(1), Money(40))},
               f.sale(split(Money(120), Money(120), Money(0), "支付宝", Money(0)), "小王", "小周"));
        CHECK_ROWS(db, "a sale with two lines of the same values");
        ReturnableSale original;
        QCOMPARE(findSaleForReturn(db, first, 0, QDate::currentDate(), original), QString());
        Sale back = f.sale({});
        back.originalSale = original.number;
        postReturn(db, {returnedLine(original.lines[0], Money(1))}, back, QDateTime::currentDateTime());
        CHECK_ROWS(db, "a return");
        f.wholesale(Money(2), Money(25));
        CHECK_ROWS(db, "a wholesale sale");
        const shift::Who who{"前台1", "admin"};
        shift::zReport(db, who, Money(0), QDateTime::currentDateTime());
        CHECK_ROWS(db, "the shift closed");
        // A sale stamped at the very start of tomorrow: today's "between" takes it.
        f.sell({f.line("B2001", "M", "白", Money(1), Money(30))}, f.sale(split(Money(30), Money(30), Money(0), "支付宝", Money(0))),
               QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
        CHECK_ROWS(db, "a sale at midnight");
    }

    // Rows written by statements of their own: the header first, as every
    // path writes it, and the tenders and lines before it.
    void followsRowsWrittenApart_data()
    {
        QTest::addColumn<bool>("headerFirst");
        QTest::newRow("header first") << true;
        QTest::newRow("header last") << false;
    }
    void followsRowsWrittenApart()
    {
        QFETCH(bool, headerFirst);
        SummaryShop f;
        Db& db = f.db();
        const QVariantMap at{{"t", Dates::today() + " 09:30:00"}};
        const QString header = "insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,现金收入,账户支付,代金卷,"
                               "信用卡收取,折后金额) values ('LS77','77','零售',:t,'admin','小周',60,0,0,0,100)";
        const QStringList rest = {
            "insert into 销售支付 (销售单号,方式,金额) values ('LS77','现金',60)",
            "insert into 销售支付 (销售单号,方式,金额) values ('LS77','微信',40)",
            "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,商品类别,尺码,颜色,数量,金额合计,利润) "
            "values ('77','零售',:t,'admin','T恤','上衣','S','黑',2,100,40)",
            "insert into 销售明细表 (销售单号,销售类型,日期时间,操作员,品名,商品类别,尺码,颜色,数量,金额合计,利润) "
            "values ('77','零售',:t,'admin','衬衫','上衣','M','黑',1,0,0)"};
        if (headerFirst) execSql(db, header, at);
        for (const QString& sql : rest) execSql(db, sql, at);
        if (!headerFirst) execSql(db, header, at);
        CHECK_ROWS(db, headerFirst ? "header first" : "header last");
    }

    // Rows deleted in either order (header first or lines and tenders first),
    // and a sale moved to another day, leave what the remaining rows sum to.
    void followsDeletionsAndChanges_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("header first") << QStringList{"delete from 销售总表 where 销售单号=:n", "delete from 销售支付 where 销售单号=:n",
                                                     "delete from 销售明细表 where 销售单号=:b"};
        QTest::newRow("lines and tenders first") << QStringList{"delete from 销售明细表 where 销售单号=:b",
                                                                "delete from 销售支付 where 销售单号=:n", "delete from 销售总表 where 销售单号=:n"};
        QTest::newRow("moved to yesterday") << QStringList{
            "update 销售总表 set 日期时间=:y where 销售单号=:n", "update 销售明细表 set 日期时间=:y where 销售单号=:b"};
        const QString first = "编号=(select min(编号) from 销售明细表 where 销售单号=:b)";
        QTest::newRow("a line deleted, then the other") << QStringList{"delete from 销售明细表 where " + first,
                                                                       "delete from 销售明细表 where 销售单号=:b"};
        QTest::newRow("lines changed to other values") << QStringList{
            "update 销售明细表 set 颜色='红' where 销售单号=:b", "update 销售明细表 set 颜色='白',商品类别='裤子' where " + first,
            "update 销售明细表 set 颜色='白' where 销售单号=:b",
            "update 销售明细表 set 数量=3 where " + first, "update 销售明细表 set 尺码='M',销售单号=:k where " + first};
        QTest::newRow("header changed after its lines") << QStringList{
            "update 销售总表 set 现金收入=现金收入+5,代金卷=7,日期时间=:y where 销售单号=:n",
            "update 销售总表 set 销售辅助单号=:x where 销售单号=:n", "update 销售总表 set 销售类型='批发',销售单号=:b where 销售单号=:n"};
        QTest::newRow("tender and cashier changed") << QStringList{
            "update 销售支付 set 方式='微信',金额=金额+1 where 销售单号=:n and 方式='支付宝'",
            "update 销售总表 set 操作员='小王',导购员='' where 销售单号=:n",
            "update 销售明细表 set 操作员='小王',尺码=null,数量=-数量 where 销售单号=:b"};
    }
    void followsDeletionsAndChanges()
    {
        QFETCH(QStringList, statements);
        SummaryShop f;
        Db& db = f.db();
        const QString kept = f.sell({f.line("B2001", "M", "白", Money(1), Money(30))}, f.sale(split(Money(30), Money(30), Money(0), "支付宝", Money(0))));
        // Two lines of the same values.
        const QString number = f.sell({f.line("A1001", "S", "黑", Money(2), Money(50)), f.line("A1001", "S", "黑", Money(1), Money(48))},
                                      f.sale(split(Money(148), Money(88), Money(10), "支付宝", Money(50)), "admin", "小周"));
        // x: a key no line carries (a key two headers share would give their
        // lines two guides, which the line's own 导购员 cannot hold).
        const QVariantMap keys{{"n", number}, {"b", number.mid(2)}, {"k", kept.mid(2)}, {"x", "99" + number.mid(2)},
                               {"y", Dates::day(QDate::currentDate().addDays(-1)) + " 10:00:00"}};
        for (const QString& sql : statements) {
            execSql(db, sql, keys);
            CHECK_ROWS(db, sql);
        }
        QVERIFY(!kept.isEmpty());
    }
};

QTEST_MAIN(TestDailySummary)
#include "test_dailysummary.moc"
