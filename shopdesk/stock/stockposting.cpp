#include "stockposting.h"

#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace sd::stock {

namespace {

constexpr int RowsPerStatement = 100;  // keeps every statement far below the engines' parameter limits
constexpr int DocumentAttempts = 5;

struct Column {
    QString name;
    QVariant value;
};

// Adds each row's 数量 to the row of `table` with the same `key` columns,
// inserting the rows that are missing, in one statement per chunk; the rows
// are locked in the order given. `refresh` names columns that an existing row
// takes from the new one.
void upsert(Db& main, const QString& table, const QStringList& key, const QStringList& refresh,
            const QVector<QList<Column>>& rows)
{
    for (qsizetype from = 0; from < rows.size(); from += RowsPerStatement) {
        const qsizetype to = std::min(rows.size(), from + RowsPerStatement);
        QStringList names, tuples;
        for (const Column& c : rows[from]) names << c.name;
        for (qsizetype r = from; r < to; ++r) {
            QStringList params;
            for (qsizetype c = 0; c < rows[r].size(); ++c) params << QStringLiteral(":r%1c%2").arg(r - from).arg(c);
            tuples << u'(' + params.join(u',') + u')';
        }
        QStringList sets{QStringLiteral("数量=round(coalesce(%1.数量,0)+excluded.数量,4)").arg(table)};
        for (const QString& c : refresh) sets << QStringLiteral("%1=excluded.%1").arg(c);
        Query q(main);
        q.setSql(QStringLiteral("insert into %1 (%2) values %3 on conflict (%4) do update set %5")
                     .arg(table, names.join(u','), tuples.join(u','), key.join(u','), sets.join(u',')));
        for (qsizetype r = from; r < to; ++r)
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                q.bind(QStringLiteral("r%1c%2").arg(r - from).arg(c), rows[r][c].value);
        q.exec();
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

void PostingBatch::addSize(qint64 articleId, const QString& size, const QString& colour, const QString& warehouse,
                           Money qty)
{
    sizes_[{articleId, size, colour, warehouse}] += qty * Money(sign(kind_));
}

void PostingBatch::addWarehouse(const ArticleLine& line, const QString& warehouse, Money qty)
{
    WarehouseMove& m = warehouses_[{line.articleId, warehouse}];
    m.qty += qty * Money(sign(kind_));
    m.name = line.name;
    m.number = line.number;
}

void PostingBatch::addArticleTotal(qint64 articleId, Money qty) { articles_[articleId] += qty * Money(sign(kind_)); }

void PostingBatch::addArticleCost(qint64 articleId, Money qty, Money unitCost)
{
    CostMove& m = costs_[articleId];
    m.qty += qty * Money(sign(kind_));
    m.value += qty * unitCost * Money(sign(kind_));
}

void PostingBatch::apply(Db& main) const
{
    const QString quantity = QStringLiteral("数量");
    if (!sizes_.empty()) {
        QVector<QList<Column>> rows;
        for (const auto& [k, qty] : sizes_)
            rows.append({{QStringLiteral("商品编码"), std::get<0>(k)},
                         {QStringLiteral("商品尺码"), std::get<1>(k)},
                         {QStringLiteral("颜色"), std::get<2>(k)},
                         {QStringLiteral("库房名称"), std::get<3>(k)},
                         {quantity, QVariant::fromValue(qty)}});
        upsert(main, QStringLiteral("库存尺码表"),
               {QStringLiteral("商品编码"), QStringLiteral("商品尺码"), QStringLiteral("颜色"), QStringLiteral("库房名称")},
               {}, rows);
    }
    if (!warehouses_.empty()) {
        QStringList written;  // besides the key and 数量, on new rows and existing ones alike
        if (kind_ == Kind::PurchaseReceipt) written = {QStringLiteral("商品名称"), QStringLiteral("货号")};
        else if (kind_ == Kind::CustomerReturn) written = {QStringLiteral("商品名称")};
        QVector<QList<Column>> rows;
        for (const auto& [k, m] : warehouses_) {
            QList<Column> row{{QStringLiteral("商品编码"), std::get<0>(k)}, {QStringLiteral("库房名称"), std::get<1>(k)}};
            if (!written.isEmpty()) row.append({QStringLiteral("商品名称"), m.name});
            if (written.size() > 1) row.append({QStringLiteral("货号"), m.number});
            row.append({quantity, QVariant::fromValue(m.qty)});
            rows.append(row);
        }
        upsert(main, QStringLiteral("库存总表"), {QStringLiteral("商品编码"), QStringLiteral("库房名称")}, written, rows);
    }
    if (!articles_.empty() || !costs_.empty()) {
        // Ids, quantities and costs are bound, so that the statement text
        // depends only on the number of articles and is prepared once per
        // connection. Every expression reads the row as it was before the
        // statement, on both engines.
        std::map<qint64, Money> totals = articles_;
        for (const auto& [id, m] : costs_) totals.try_emplace(id);
        QStringList ids, cases, costCases;
        int i = 0;
        for (const auto& [id, qty] : totals) {
            ids << QStringLiteral(":i%1").arg(i);
            cases << QStringLiteral("when :i%1 then cast(:c%1 as numeric)").arg(i);
            if (costs_.count(id)) {
                const QString q = QStringLiteral("cast(:q%1 as numeric)").arg(i);
                const QString v = QStringLiteral("cast(:v%1 as numeric)").arg(i);
                const QString q0 = QStringLiteral("coalesce(数量,0)");
                const QString a0 = QStringLiteral("coalesce(成本价,预设进价,0)");
                costCases << QStringLiteral("when :i%1 then case when %2>0 and %2+%3>0 and %2*%4+%5>0 then "
                                            "round((%2*%4+%5)*1.0/(%2+%3),4) when %2<=0 and %3>0 then "
                                            "round(%5*1.0/%3,4) else %4 end")
                                 .arg(i)
                                 .arg(q0, q, a0, v);
            }
            ++i;
        }
        const QString in = ids.join(u',');
        const auto bindAll = [&](Query& q, bool values) {
            int n = 0;
            for (const auto& [id, qty] : totals) {
                q.bind(QStringLiteral("i%1").arg(n), id);
                if (values) {
                    q.bind(QStringLiteral("c%1").arg(n), qty);
                    if (const auto c = costs_.find(id); c != costs_.end()) {
                        q.bind(QStringLiteral("q%1").arg(n), c->second.qty);
                        q.bind(QStringLiteral("v%1").arg(n), c->second.value);
                    }
                }
                ++n;
            }
        };
        // One update changes the rows in whatever order the server reads
        // them; on PostgreSQL the rows are locked first, in the order of
        // their ids. (SQLite lets one writer at a time anyway.)
        if (main.isPostgres()) {
            Query lock(main);
            lock.setSql(QStringLiteral("select id from 商品列表 where id in (%1) order by id for update").arg(in));
            bindAll(lock, false);
            lock.open();
        }
        QString sets = QStringLiteral("数量=round(coalesce(数量,0)+case id %1 end,4)").arg(cases.join(u' '));
        if (!costCases.isEmpty())
            sets = QStringLiteral("成本价=case id %1 else 成本价 end,").arg(costCases.join(u' ')) + sets;
        Query q(main);
        q.setSql(QStringLiteral("update 商品列表 set %1 where id in (%2)").arg(sets, in));
        bindAll(q, true);
        q.exec();
    }
}

bool isRetryable(const DbError& e)
{
    return e.nativeCode == QLatin1String("40P01") || e.nativeCode == QLatin1String("40001");
}

void runDocument(Db& main, const std::function<void()>& document)
{
    if (main.inTransaction()) {
        // Part of a larger transaction: only its owner can repeat it.
        document();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(main);
            document();
            tx.commit();
            return;
        } catch (const DbError& e) {
            if (attempt >= DocumentAttempts || !isRetryable(e)) throw;
        }
        // A short pause of random length, so that the two documents that met
        // do not meet again at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(2, 10) * attempt));
    }
}

void postArticleTotal(Db& main, Kind k, qint64 articleId, Money qty)
{
    PostingBatch b(k);
    b.addArticleTotal(articleId, qty);
    b.apply(main);
}

void postWarehouse(Db& main, Kind k, const ArticleLine& line, const QString& warehouse, Money qty)
{
    PostingBatch b(k);
    b.addWarehouse(line, warehouse, qty);
    b.apply(main);
}

void postSize(Db& main, Kind k, qint64 articleId, const QString& size, const QString& colour,
              const QString& warehouse, Money qty)
{
    PostingBatch b(k);
    b.addSize(articleId, size, colour, warehouse, qty);
    b.apply(main);
}

}  // namespace sd::stock
