#pragma once
// Stock postings to the three stock levels: the article total (商品列表.数量),
// the warehouse stock (库存总表) and the size stock (库存尺码表).
//
// A document collects its movements in a PostingBatch and applies them at
// once. Every document locks stock rows in the same order, so two documents
// never wait for each other in a circle: first the size rows, then the
// warehouse rows, then the article rows, and within a level by key. Movements
// of the same row within a document are added together first.
//
// A size or warehouse row changes by one "insert … on conflict do update"
// (the row is created with the movement when it is missing, and a row another
// workstation creates at the same moment is added to, never lost); the
// article rows by one "update … set 数量=数量+…" for all articles of the
// document, on PostgreSQL after locking them in the order of their ids.
// Results are rounded to four decimals in the statement, so stored
// quantities stay exact on both engines.
//
// A whole document runs through runDocument, which repeats it when the
// database broke a deadlock or a serialization conflict by aborting it.
#include <QString>
#include <db.h>
#include <functional>
#include <map>
#include <money.h>
#include <tuple>

namespace sd::stock {

// Which document posts; fixes the sign and the columns of a new 库存总表 row.
enum class Kind { PurchaseReceipt, PurchaseReturn, Wholesale, RetailSale, CustomerReturn };

int sign(Kind k);  // +1 adding kinds, -1 removing kinds

struct ArticleLine {
    qint64 articleId = 0;  // 商品编码 = 商品列表.id
    QString name;          // 商品名称
    QString number;        // 货号
};

// The stock movements of one document. Quantities are as entered (normally
// positive); the kind gives the sign.
class PostingBatch {
public:
    explicit PostingBatch(Kind k) : kind_(k) {}
    Kind kind() const { return kind_; }

    // Size stock of (article, size, colour, warehouse) += sign * qty.
    void addSize(qint64 articleId, const QString& size, const QString& colour, const QString& warehouse, Money qty);
    // Warehouse stock of (article, warehouse) += sign * qty; a new row gets the
    // columns the kind writes (purchase receipt: name and number; customer
    // return: name; the others: the key and 数量 only); the purchase receipt
    // and the customer return also refresh those columns on an existing row
    // (from the last line given for that row).
    void addWarehouse(const ArticleLine& line, const QString& warehouse, Money qty);
    // Article total: 商品列表.数量 += sign * qty.
    void addArticleTotal(qint64 articleId, Money qty);
    // The article's moving-average cost 商品列表.成本价 takes in (purchase
    // receipt) or gives back (purchase return) qty pieces at unitCost, in the
    // same statement that moves 数量 and from the 数量 before it:
    //   new = (数量 × 成本价 + sign × qty × unitCost) / (数量 + sign × qty).
    // A receipt into stock of 0 or less costs its own unit cost; a return that
    // leaves no stock or no value keeps the cost. An article without a cost
    // starts from its 预设进价. Sales never move the cost.
    void addArticleCost(qint64 articleId, Money qty, Money unitCost);

    bool isEmpty() const { return sizes_.empty() && warehouses_.empty() && articles_.empty() && costs_.empty(); }
    // Applies every movement in the global lock order. A null 数量 counts as 0.
    // Run it inside the document's transaction, before the document's other
    // locking writes (balances, then the number: see runDocument).
    void apply(Db& main) const;

private:
    using SizeKey = std::tuple<qint64, QString, QString, QString>;  // article, size, colour, warehouse
    using WarehouseKey = std::tuple<qint64, QString>;                 // article, warehouse
    struct WarehouseMove {
        Money qty;
        QString name, number;
    };
    Kind kind_;
    std::map<SizeKey, Money> sizes_;
    std::map<WarehouseKey, WarehouseMove> warehouses_;
    std::map<qint64, Money> articles_;
    struct CostMove {
        Money qty, value;  // signed
    };
    std::map<qint64, CostMove> costs_;
};

// Runs one document in a transaction of its own on `main`: `document` writes
// everything (stock postings, balances, the number with the header and detail
// rows) and the transaction commits after it. When the database aborts the
// transaction to break a deadlock or a serialization conflict, the whole
// document runs again, a bounded number of times, before the error reaches
// the user; any other error rolls back and is thrown at once. `document` must
// therefore do nothing but database work of this document (or work it may
// repeat). To keep waits short and circle-free, write in this order: the
// PostingBatch, then other shared rows (member, supplier or customer
// balances), then the number (docnumber::saveWithNumber) with the header and
// detail rows, so the number is held only for the last few statements.
// Inside a transaction already open, `document` simply runs in it.
void runDocument(Db& main, const std::function<void()>& document);

// True when the database aborted the statement to break a deadlock
// (40P01) or a serialization conflict (40001).
bool isRetryable(const DbError& e);

// One movement on its own (a PostingBatch of one); documents with several
// movements use a PostingBatch so that their locks come in the global order.
void postArticleTotal(Db& main, Kind k, qint64 articleId, Money qty);
void postWarehouse(Db& main, Kind k, const ArticleLine& line, const QString& warehouse, Money qty);
void postSize(Db& main, Kind k, qint64 articleId, const QString& size, const QString& colour,
              const QString& warehouse, Money qty);

}  // namespace sd::stock
