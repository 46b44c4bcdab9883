#include "stockposting.h"

namespace sd::stock {

namespace {

struct Column {
    QString name;
    QVariant value;
};

// Applies `change` to the one row of `table` matching `key`: one update that
// adds to 数量 (and sets `refresh`); when it changed no row, inserts the row
// with `key`, 数量 and `extra`. When another connection inserted the same key
// first, the insert fails on the unique key and the update runs again.
void addToRow(Db& main, const QString& table, const QList<Column>& key, Money change, const QList<Column>& refresh,
              const QList<Column>& extra)
{
    QStringList where, sets{QStringLiteral("数量=coalesce(数量,0)+:sd_change")};
    for (int i = 0; i < key.size(); ++i) where << QStringLiteral("%1=:sd_k%2").arg(key[i].name).arg(i);
    for (int i = 0; i < refresh.size(); ++i) sets << QStringLiteral("%1=:sd_r%2").arg(refresh[i].name).arg(i);
    Query update(main);
    update.setSql(QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(u','), where.join(QStringLiteral(" and "))));
    const auto runUpdate = [&] {
        update.bind(QStringLiteral("sd_change"), change);
        for (int i = 0; i < key.size(); ++i) update.bind(QStringLiteral("sd_k%1").arg(i), key[i].value);
        for (int i = 0; i < refresh.size(); ++i) update.bind(QStringLiteral("sd_r%1").arg(i), refresh[i].value);
        return update.exec() > 0;
    };
    if (runUpdate()) return;

    QStringList names, params;
    QList<Column> all = key + extra;
    for (int i = 0; i < all.size(); ++i) {
        names << all[i].name;
        params << QStringLiteral(":sd_c%1").arg(i);
    }
    names << QStringLiteral("数量");
    params << QStringLiteral(":sd_change");
    Query insert(main);
    insert.setSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), params.join(u',')));
    for (int i = 0; i < all.size(); ++i) insert.bind(QStringLiteral("sd_c%1").arg(i), all[i].value);
    insert.bind(QStringLiteral("sd_change"), change);
    try {
        // On PostgreSQL a failed statement spoils the whole transaction; the
        // nested transaction (a savepoint) takes back only this insert.
        Transaction tx(main);
        insert.exec();
        tx.commit();
    } catch (const DbError& e) {
        if (!e.isUniqueViolation()) throw;
        if (!runUpdate()) throw;
    }
}

}  // namespace

int sign(Kind k)
{
    switch (k) {
    case Kind::PurchaseReceipt:
    case Kind::CustomerReturn: return 1;
    case Kind::PurchaseReturn:
    case Kind::Wholesale:
    case Kind::RetailSale: return -1;
    }
    return 1;
}

void postArticleTotal(Db& main, Kind k, qint64 articleId, Money qty)
{
    Query q(main);
    q.setSql(QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)+:change where id=:id"));
    q.bind(QStringLiteral("change"), qty * Money(sign(k)));
    q.bind(QStringLiteral("id"), articleId);
    q.exec();
}

void postWarehouse(Db& main, Kind k, const ArticleLine& line, const QString& warehouse, Money qty)
{
    const Column name{QStringLiteral("商品名称"), line.name};
    const Column number{QStringLiteral("货号"), line.number};
    QList<Column> written;  // besides the key and 数量
    if (k == Kind::PurchaseReceipt) written = {name, number};
    else if (k == Kind::CustomerReturn) written = {name};
    addToRow(main, QStringLiteral("库存总表"),
             {{QStringLiteral("商品编码"), line.articleId}, {QStringLiteral("库房名称"), warehouse}},
             qty * Money(sign(k)), written, written);
}

void postSize(Db& main, Kind k, qint64 articleId, const QString& size, const QString& colour,
              const QString& warehouse, Money qty)
{
    addToRow(main, QStringLiteral("库存尺码表"),
             {{QStringLiteral("商品编码"), articleId},
              {QStringLiteral("商品尺码"), size},
              {QStringLiteral("颜色"), colour},
              {QStringLiteral("库房名称"), warehouse}},
             qty * Money(sign(k)), {}, {});
}

}  // namespace sd::stock
