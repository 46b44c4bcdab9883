// Several workstations, each with its own connection, save documents at the
// same moment that post to the same article, size, colour and warehouse.
// No posting may be lost and no document number given out twice.
#include <QtTest>
#include <barrier>
#include <dates.h>
#include <docnumber.h>
#include <mutex>
#include <stockposting.h>
#include <testsupport.h>
#include <thread>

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

        std::barrier roundStart(Workstations);
        std::mutex failuresLock;
        QStringList failures;
        std::vector<std::thread> threads;
        for (int w = 0; w < Workstations; ++w) {
            threads.emplace_back([&, w] {
                try {
                    auto db = shop.openAnotherMain();  // a connection belongs to its thread
                    for (int r = 0; r < Rounds; ++r) {
                        roundStart.arrive_and_wait();
                        saveDocument(*db, r, w);
                    }
                } catch (const std::exception& e) {
                    const auto* dbe = dynamic_cast<const DbError*>(&e);
                    std::lock_guard<std::mutex> g(failuresLock);
                    failures << QString("workstation %1: %2").arg(w).arg(dbe ? dbe->text : QString(e.what()));
                    roundStart.arrive_and_drop();
                }
            });
        }
        for (auto& t : threads) t.join();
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
        for (const char* kind : {"零售", "批发"}) {
            const DataTable t = selectAll(shop.main(), "select 销售辅助单号 from 销售总表 where 销售类型=:k order by 销售辅助单号",
                                          {{"k", QString(kind)}});
            QMap<QString, int> perDay;  // a run across midnight restarts the sequence
            for (const auto& row : t.rows) {
                const QString b = row[0].toString();
                QCOMPARE(b.right(4).toInt(), ++perDay[b.left(8)]);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestConcurrentPosting)
#include "test_concurrentposting.moc"
