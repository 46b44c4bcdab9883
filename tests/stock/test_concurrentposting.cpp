// Several workstations, each with its own connection, save documents at the
// same moment that post to the same article, size, colour and warehouse.
// No posting may be lost and no document number given out twice.
#include <QtTest>
#include <dates.h>
#include <docnumber.h>
#include <sale.h>
#include <stockposting.h>
#include <testsupport.h>

using namespace sd;

namespace {

constexpr int Workstations = 4;
constexpr int Rounds = 60;  // documents per workstation

struct Plan {
    docnumber::Kind number;
    stock::Kind posting;
};

// Even rounds: every workstation saves a retail sale, so all of them derive
// the same number at once. Odd rounds: each saves a different kind, so that
// nothing but the new stock rows keeps them apart.
Plan planOf(int round, int workstation)
{
    static const Plan plans[] = {{docnumber::Kind::Retail, stock::Kind::RetailSale},
                                 {docnumber::Kind::Wholesale, stock::Kind::Wholesale},
                                 {docnumber::Kind::PurchaseReceipt, stock::Kind::PurchaseReceipt},
                                 {docnumber::Kind::PurchaseReturn, stock::Kind::PurchaseReturn}};
    return round % 2 == 0 ? plans[0] : plans[(round + workstation) % 4];
}

void insertHeader(Db& db, docnumber::Kind k, const QString& body)
{
    Query q(db);
    const QString nr = docnumber::prefix(k) + body;
    if (k == docnumber::Kind::PurchaseReceipt || k == docnumber::Kind::PurchaseReturn) {
        q.setSql("insert into 出库入库总表 (单据编号,货单辅助编号,单据类型,填表日期) values (:nr,:b,:t,:d)");
        q.bind("t", k == docnumber::Kind::PurchaseReceipt ? "采购入库" : "采购退货");
        q.bind("d", Dates::today());
    } else {
        q.setSql("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间) values (:nr,:b,:t,:d)");
        q.bind("t", k == docnumber::Kind::Retail ? "零售" : "批发");
        q.bind("d", QDateTime::currentDateTime());
    }
    q.bind("nr", nr);
    q.bind("b", body);
    q.exec();
}

// One document: header; quantity q of a size row and a warehouse row that
// are new in this round (several workstations try to insert them at once);
// then of the size row and warehouse row shared by everybody; the article total.
void saveDocument(Db& db, int round, int workstation)
{
    const Plan p = planOf(round, workstation);
    const Money qty(workstation + 1);
    const stock::ArticleLine line{1, "衬衫", "A01"};
    Transaction tx(db);
    docnumber::saveWithNumber(db, p.number, QDate::currentDate(), [&](const QString& body) {
        insertHeader(db, p.number, body);
        stock::postSize(db, p.posting, 1, QString("R%1").arg(round), "红", "总仓", qty);
        stock::postWarehouse(db, p.posting, line, QString("W%1").arg(round), qty);
        stock::postSize(db, p.posting, 1, "M", "红", "总仓", qty);
        stock::postWarehouse(db, p.posting, line, "总仓", qty);
        stock::postArticleTotal(db, p.posting, 1, qty);
    });
    tx.commit();
}

// ---- tills and back office over the same articles -------------------------

constexpr int Tills = 6;
constexpr int BackOffice = 2;
constexpr int Documents = 25;  // per workstation
const QStringList SaleSizes{"S", "M"};
constexpr int Articles = 3;

// A retail sale of one piece of every article in both sizes. Half of the tills
// ring the articles up in the opposite order.
void postRetailSale(Db& db, int till)
{
    QVector<till::TicketLine> lines;
    for (int i = 0; i < Articles; ++i) {
        const int article = till % 2 == 0 ? i + 1 : Articles - i;
        for (const QString& size : SaleSizes) {
            till::TicketLine l;
            l.articleId = article;
            l.name = QString("商品%1").arg(article);
            l.size = size;
            l.colour = "红";
            l.listPrice = l.price = Money::parse("10.1");
            l.rate = Money(100);
            l.setQuantity(Money(1));
            lines.append(l);
        }
    }
    till::Sale s;
    s.warehouse = "总仓";
    s.memberCard = "M001";
    s.operatorName = QString("收银%1").arg(till);
    s.payment.due = Money::parse("60.6");
    s.payment.way = till::WayOfPayment::Split;
    s.payment.cash = Money::parse("60.5");
    s.payment.stored = Money::parse("0.1");
    till::postSale(db, lines, s, QDateTime::currentDateTime());
}

// A purchase receipt of two pieces per article and size, composed as the
// receipt window posts: per article line its total and warehouse stock and
// its detail row, then every size row; stock first, the number last.
void postReceipt(Db& db, int station)
{
    stock::PostingBatch postings(stock::Kind::PurchaseReceipt);
    for (int a = Articles; a >= 1; --a) {
        postings.addArticleTotal(a, Money(2 * int(SaleSizes.size())));
        postings.addWarehouse({a, QString("商品%1").arg(a), QString("A%1").arg(a)}, "总仓", Money(2 * int(SaleSizes.size())));
    }
    for (int a = Articles; a >= 1; --a)
        for (const QString& size : SaleSizes) postings.addSize(a, size, "红", "总仓", Money(2));
    stock::runDocument(db, [&] {
        postings.apply(db);
        docnumber::saveWithNumber(db, docnumber::Kind::PurchaseReceipt, QDate::currentDate(), [&](const QString& body) {
            Query q(db);
            q.setSql("insert into 出库入库总表 (单据编号,货单辅助编号,单据类型,填表日期,库房名称,经手员工) "
                     "values (:nr,:b,'采购入库',:d,'总仓',:who)");
            q.bind("nr", "JH" + body);
            q.bind("b", body);
            q.bind("d", Dates::today());
            q.bind("who", QString("库管%1").arg(station));
            q.exec();
            for (int a = 1; a <= Articles; ++a) {
                q.setSql("insert into 出库入库明细表 (单据编号,单据类型,填表日期,库房名称,商品编码,数量) "
                         "values (:nr,'采购入库',:d,'总仓',:a,:n)");
                q.bind("nr", "JH" + body);
                q.bind("d", Dates::today());
                q.bind("a", a);
                q.bind("n", Money(2 * int(SaleSizes.size())));
                q.exec();
            }
        });
    });
}

// Every daily sequence of document numbers in `sql` runs 1, 2, 3 … without a gap.
void checkUnbroken(Db& db, const QString& sql, int digits)
{
    const DataTable t = selectAll(db, sql);
    QMap<QString, int> perDay;
    for (const auto& row : t.rows) {
        const QString b = row[0].toString();
        QCOMPARE(b.right(digits).toInt(), ++perDay[b.left(8)]);
    }
}

Money scalarMoney(test::Shop& shop, const QString& sql) { return Money::fromVariant(shop.scalar(sql)); }

}  // namespace

class TestConcurrentPosting : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void noPostingLostNoNumberTwice()
    {
        test::Shop shop;
        shop.main().execRaw("insert into 商品列表 (id,货号,商品名称,数量) values (1,'A01','衬衫',0)");

        const QStringList failures =
            shop.runWorkstations(Workstations, Rounds, [](Db& db, int r, int w) { saveDocument(db, r, w); });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

        // Workstation w posts w+1 pieces per document.
        int shared = 0;
        for (int r = 0; r < Rounds; ++r) {
            int change = 0;
            for (int w = 0; w < Workstations; ++w) change += stock::sign(planOf(r, w).posting) * (w + 1);
            shared += change;
            QCOMPARE(scalarMoney(shop, QString("select 数量 from 库存尺码表 where 商品尺码='R%1'").arg(r)), Money(change));
            QCOMPARE(scalarMoney(shop, QString("select 数量 from 库存总表 where 库房名称='W%1'").arg(r)), Money(change));
        }
        QCOMPARE(scalarMoney(shop, "select 数量 from 库存尺码表 where 商品尺码='M'"), Money(shared));
        QCOMPARE(scalarMoney(shop, "select 数量 from 库存总表 where 库房名称='总仓'"), Money(shared));
        QCOMPARE(scalarMoney(shop, "select 数量 from 商品列表 where id=1"), Money(shared));
        QCOMPARE(shop.scalar("select count(*) from 库存尺码表").toInt(), Rounds + 1);
        QCOMPARE(shop.scalar("select count(*) from 库存总表").toInt(), Rounds + 1);

        // Every document got a number of its own, in an unbroken daily sequence per kind.
        const int documents = Workstations * Rounds;
        const int sales = shop.scalar("select count(distinct 销售单号) from 销售总表").toInt();
        const int receipts = shop.scalar("select count(distinct 单据编号) from 出库入库总表").toInt();
        QCOMPARE(sales + receipts, documents);
        QCOMPARE(shop.scalar("select count(*) from 销售总表").toInt(), sales);
        QCOMPARE(shop.scalar("select count(*) from 出库入库总表").toInt(), receipts);
        for (const char* kind : {"零售", "批发"})
            checkUnbroken(shop.main(),
                          QString("select 销售辅助单号 from 销售总表 where 销售类型='%1' order by 销售辅助单号").arg(kind), 4);
    }

    // Tills post member sales (stored value and points) and back-office
    // stations post purchase receipts, all at once over the same articles,
    // sizes and warehouse, and the tills ring the articles up in different
    // orders. No document fails, and stock, balance, points and numbers add up
    // exactly.
    void tillsAndBackOfficeOverSharedArticles()
    {
        test::Shop shop;
        Db& main = shop.main();
        for (int a = 1; a <= Articles; ++a)
            main.execRaw(QString("insert into 商品列表 (id,货号,商品名称,数量) values (%1,'A%1','商品%1',0)").arg(a));
        main.execRaw("insert into 零售会员 (手工编码,客户姓名,帐户余额,积分) values ('M001','张三',1000,0)");

        const QStringList failures = shop.runWorkstations(Tills + BackOffice, 1, [](Db& db, int, int w) {
            for (int d = 0; d < Documents; ++d) w < Tills ? postRetailSale(db, w) : postReceipt(db, w);
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

        const int sales = Tills * Documents, receipts = BackOffice * Documents;
        const int perSize = 2 * receipts - sales;
        for (int a = 1; a <= Articles; ++a) {
            for (const QString& size : SaleSizes)
                QCOMPARE(scalarMoney(shop, QString("select 数量 from 库存尺码表 where 商品编码=%1 and 商品尺码='%2'").arg(a).arg(size)),
                         Money(perSize));
            QCOMPARE(scalarMoney(shop, QString("select 数量 from 库存总表 where 商品编码=%1").arg(a)),
                     Money(perSize * int(SaleSizes.size())));
            QCOMPARE(scalarMoney(shop, QString("select 数量 from 商品列表 where id=%1").arg(a)),
                     Money(perSize * int(SaleSizes.size())));
        }
        QCOMPARE(shop.scalar("select count(*) from 库存尺码表").toInt(), Articles * int(SaleSizes.size()));
        QCOMPARE(shop.scalar("select count(*) from 库存总表").toInt(), Articles);

        // the balance is exact in the database itself, not only when read back rounded
        const QVariantMap balance{{"b", QVariant::fromValue(Money(1000) - Money::parse("0.1") * Money(sales))}};
        QCOMPARE(selectAll(main, "select count(*) from 零售会员 where 帐户余额=:b", balance).rows[0][0].toInt(), 1);
        QCOMPARE(scalarMoney(shop, "select 积分 from 零售会员"), Money(60 * sales));

        QCOMPARE(shop.scalar("select count(distinct 销售单号) from 销售总表").toInt(), sales);
        QCOMPARE(shop.scalar("select count(*) from 销售明细表").toInt(), sales * Articles * int(SaleSizes.size()));
        QCOMPARE(shop.scalar("select count(distinct 单据编号) from 出库入库总表").toInt(), receipts);
        QCOMPARE(shop.scalar("select count(*) from 出库入库明细表").toInt(), receipts * Articles);
        checkUnbroken(main, "select 销售辅助单号 from 销售总表 order by 销售辅助单号", 4);
        checkUnbroken(main, "select 货单辅助编号 from 出库入库总表 order by 货单辅助编号", 2);
    }
};

QTEST_GUILESS_MAIN(TestConcurrentPosting)
#include "test_concurrentposting.moc"
