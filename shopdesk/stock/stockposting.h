#pragma once
// Stock postings to the three stock levels: the article total (商品列表.数量),
// the warehouse stock (库存总表) and the size stock (库存尺码表).
//
// Every level changes by one "update … set 数量=数量+?" statement; a row is
// inserted only when the update changed none, and a unique-key conflict on
// that insert (another workstation inserted first) repeats the update. So
// postings from several workstations never lose each other's quantities.
#include <QString>
#include <db.h>
#include <money.h>

namespace sd::stock {

// Which document posts; fixes the sign and the columns of a new 库存总表 row.
enum class Kind { PurchaseReceipt, PurchaseReturn, Wholesale, RetailSale, CustomerReturn };

int sign(Kind k);  // +1 adding kinds, -1 removing kinds

struct ArticleLine {
    qint64 articleId = 0;  // 商品编码 = 商品列表.id
    QString name;          // 商品名称
    QString number;        // 货号
};

// Article total: 商品列表.数量 += sign * qty.
void postArticleTotal(Db& main, Kind k, qint64 articleId, Money qty);
// Warehouse stock of (article, warehouse) += sign * qty; a new row gets the
// columns the kind writes (purchase receipt: name and number; customer
// return: name; the others: the key and 数量 only); the purchase receipt and
// the customer return also refresh those columns on an existing row.
// A null 数量 counts as 0 on every level.
void postWarehouse(Db& main, Kind k, const ArticleLine& line, const QString& warehouse, Money qty);
// Size stock of (article, size, colour, warehouse) += sign * qty.
void postSize(Db& main, Kind k, qint64 articleId, const QString& size, const QString& colour,
              const QString& warehouse, Money qty);

}  // namespace sd::stock
