#pragma once
// Agreement checks: the figures the shop keeps in several places must agree
// with each other after any posting, on either engine. Each check returns
// its disagreements as readable lines (empty when everything agrees), so a
// failing test names the unit, the sale or the report that is off.
//
//   stock    the ledger (库存流水) per unit = 库存尺码表; Σ 库存尺码表 per
//            article x warehouse = 库存总表; Σ 库存总表 per article =
//            商品列表.数量. Compared from a baseline when one is given (the
//            movements since then must agree), else as they stand.
//   tenders  each retail sale's 销售支付 rows add up to its 折后金额 (a
//            refund is negative rows under a negative 折后金额); no tender row
//            without its sale.
//   reports  each report's tender figures equal 销售支付 for the same filter:
//            a closed shift, the day's takings, 经营分析 收款方式 and the sales
//            query's sums over the whole period of the sales.
//   notes    a printed delivery note's lines add up to its header.
#include <QStringList>
#include <QtTest>
#include <db.h>
#include <map>
#include <money.h>

namespace sd::till::shift {
struct Figures;
}
namespace sd::stock {
struct DeliveryNote;
}

namespace sd::test {

// The stock tables and the ledger summed per key at one moment.
struct StockBooks {
    std::map<QString, Money> units, unitLedger;                // 库存尺码表, 库存流水 per unit
    std::map<QString, Money> warehouses, warehouseUnits;       // 库存总表, Σ 库存尺码表 per article x warehouse
    std::map<QString, Money> articles, articleWarehouses;      // 商品列表.数量, Σ 库存总表 per article
};
StockBooks stockBooks(Db& db);

// A fixture's stock brought into agreement as a shop's upgrade leaves it:
// 库存总表 and 商品列表.数量 from the size rows, and one opening movement
// (期初) per unit in stock in an empty ledger.
void openBooks(Db& db);

// Keys are "article/size/colour/warehouse", "article/warehouse", "article";
// lines read "unit 1/M/红/A: 库存尺码表 5, 库存流水 3".
QStringList stockDisagreements(Db& db, const StockBooks& since = {});
QStringList tenderDisagreements(Db& db);
// A shift as zReport returned it, and as closedShift reads it back.
QStringList shiftDisagreements(Db& db, const till::shift::Figures& closed);
// The day's takings (today), 经营分析 收款方式 and the sales query's sums.
QStringList reportDisagreements(Db& db);
QStringList noteDisagreements(const stock::DeliveryNote& note);

// Stock (from `since`), tenders and reports together.
QStringList disagreements(Db& db, const StockBooks& since = {});

}  // namespace sd::test

// Fails the test with every disagreement listed.
#define SD_VERIFY_AGREES(list)                                                          \
    do {                                                                                \
        const QStringList sdDisagreements = (list);                                     \
        QVERIFY2(sdDisagreements.isEmpty(), qPrintable(sdDisagreements.join(u'\n')));   \
    } while (0)
