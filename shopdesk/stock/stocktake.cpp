#include "stocktake.h"

#include "docnumber.h"

#include <dates.h>
#include <algorithm>
#include <map>
#include <set>

namespace sd::stock {

namespace {

const QChar ListSeparator = u'\n';  // between the names of a scope list in one column

QString u8(const char* s) { return QString::fromUtf8(s); }

using UnitKey = std::tuple<qint64, QString, QString>;  // article, size, colour

// A count or a received quantity: whole pieces, not below zero.
void checkPieces(Money q, const QString& what)
{
    if (q < Money() || !q.isWhole())
        throw DbError(QStringLiteral("%1的数量“%2”不是有效的件数，请输入不小于 0 的整数。").arg(what, q.toString()));
}

// "a.列 in (:p0,:p1…)" for one scope list, its values bound later; empty without values.
QString inList(const QString& column, const QString& prefix, const QStringList& values, QVariantMap& params)
{
    if (values.isEmpty()) return {};
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
        params.insert(prefix + QString::number(i), values[i]);
    }
    return QStringLiteral(" and a.%1 in (%2)").arg(column, names.join(u','));
}

// The conditions on 商品列表 a of a scope.
QString scopeFilter(const StocktakeScope& s, QVariantMap& params)
{
    return inList(u8("商品类别"), QStringLiteral("c"), s.categories, params)
           + inList(u8("品牌"), QStringLiteral("b"), s.brands, params)
           + inList(u8("货号"), QStringLiteral("h"), s.articleNumbers, params);
}

QStringList splitList(const QString& stored) { return stored.split(ListSeparator, Qt::SkipEmptyParts); }

// Locks the header of a stocktake still being counted; refuses a posted or unknown one.
void holdOpen(Db& main, const QString& number, const QString& operatorName, const QDateTime& now, bool posting)
{
    Query q(main);
    if (posting) {
        q.setSql(QStringLiteral("update 盘点总表 set 状态='已过账',过账时间=:t,操作员=:op where 单据编号=:n and 状态='盘点中'"));
        q.bind(QStringLiteral("t"), now);
        q.bind(QStringLiteral("op"), operatorName);
    } else {
        q.setSql(QStringLiteral("update 盘点总表 set 状态=状态 where 单据编号=:n and 状态='盘点中'"));
    }
    q.bind(QStringLiteral("n"), number);
    if (q.exec() == 1) return;
    readStocktake(main, number);  // throws for an unknown number
    throw DbError(QStringLiteral("盘点单 %1 已经过账，不能再%2。").arg(number, posting ? u8("次过账") : u8("录入盘点数量")));
}

}  // namespace

bool Stocktake::isPosted() const { return state == QStringLiteral("已过账"); }

QString startStocktake(Db& main, const StocktakeScope& scope, const QString& operatorName, const QDateTime& now)
{
    const QDateTime t = now.addMSecs(-now.time().msec());
    {
        Query w(main);
        w.setSql(QStringLiteral("select count(*) as cc from 库房名称 where 库房名称=:w"));
        w.bind(QStringLiteral("w"), scope.warehouse);
        w.open();
        if (scope.warehouse.isEmpty() || w.integer(QStringLiteral("cc")) == 0)
            throw DbError(QStringLiteral("请选择要盘点的库房。"));
    }
    QString number;
    runDocument(main, [&] {
        docnumber::saveWithNumber(main, docnumber::Kind::Stocktake, t.date(), [&](const QString& body) {
            number = docnumber::prefix(docnumber::Kind::Stocktake) + body;
            Query h(main);
            h.setSql(QStringLiteral("insert into 盘点总表 (单据编号,货单辅助编号,单据类型,填表日期,库房名称,盘点类别,盘点品牌,盘点货号,"
                                    "未盘处理,盲盘,状态,开始时间,操作员,备注) values (:n,:body,'盘点',:day,:w,:c,:b,:h,:z,"
                                    ":blind,'盘点中',:t,:op,:remark)"));
            h.bind(QStringLiteral("n"), number);
            h.bind(QStringLiteral("body"), body);
            h.bind(QStringLiteral("day"), Dates::day(t.date()));
            h.bind(QStringLiteral("w"), scope.warehouse);
            h.bind(QStringLiteral("c"), scope.categories.join(ListSeparator));
            h.bind(QStringLiteral("b"), scope.brands.join(ListSeparator));
            h.bind(QStringLiteral("h"), scope.articleNumbers.join(ListSeparator));
            h.bind(QStringLiteral("z"), scope.zeroUncounted ? u8("清零") : u8("不变"));
            h.bind(QStringLiteral("blind"), scope.blind ? u8("是") : u8("否"));
            h.bind(QStringLiteral("t"), t);
            h.bind(QStringLiteral("op"), operatorName);
            h.bind(QStringLiteral("remark"), scope.remark);
            h.exec();
            // The book quantities at the start, in the same statement as the snapshot.
            QVariantMap params{{QStringLiteral("n"), number}, {QStringLiteral("w"), scope.warehouse}};
            const QString filter = scopeFilter(scope, params);
            execSql(main,
                    QStringLiteral("insert into 盘点账面 (单据编号,商品编码,尺码,颜色,数量) select :n,s.商品编码,s.商品尺码,s.颜色,"
                                   "coalesce(s.数量,0) from 库存尺码表 s join 商品列表 a on a.id=s.商品编码 "
                                   "where s.库房名称=:w") + filter,
                    params);
        });
    });
    return number;
}

Stocktake readStocktake(Db& main, const QString& number)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 盘点总表 where 单据编号=:n"));
    q.bind(QStringLiteral("n"), number);
    q.open();
    if (q.eof()) throw DbError(QStringLiteral("没有盘点单 %1。").arg(number));
    Stocktake s;
    s.number = number;
    s.scope.warehouse = q.str(QStringLiteral("库房名称"));
    s.scope.categories = splitList(q.str(QStringLiteral("盘点类别")));
    s.scope.brands = splitList(q.str(QStringLiteral("盘点品牌")));
    s.scope.articleNumbers = splitList(q.str(QStringLiteral("盘点货号")));
    s.scope.zeroUncounted = q.str(QStringLiteral("未盘处理")) == QStringLiteral("清零");
    s.scope.blind = q.str(QStringLiteral("盲盘")) == QStringLiteral("是");
    s.scope.remark = q.str(QStringLiteral("备注"));
    s.state = q.str(QStringLiteral("状态"));
    s.started = Dates::moment(q.dateTime(QStringLiteral("开始时间")));
    if (!q.isNull(QStringLiteral("过账时间"))) s.posted = Dates::moment(q.dateTime(QStringLiteral("过账时间")));
    s.operatorName = q.str(QStringLiteral("操作员"));
    return s;
}

QStringList openStocktakes(Db& main)
{
    QStringList out;
    Query q(main);
    q.setSql(QStringLiteral("select 单据编号 from 盘点总表 where 状态='盘点中' order by 单据编号 desc"));
    q.open();
    for (; !q.eof(); q.next()) out << q.str(QStringLiteral("单据编号"));
    return out;
}

void addCounts(Db& main, const QString& number, const QVector<CountLine>& counts, const QString& workstation,
               const QString& operatorName, const QDateTime& now)
{
    for (const CountLine& c : counts) checkPieces(c.quantity, QStringLiteral("盘点"));
    const Stocktake st = readStocktake(main, number);
    // Every article counted must be of the scope.
    std::set<qint64> articles;
    for (const CountLine& c : counts) articles.insert(c.articleId);
    for (const qint64 id : articles) {
        QVariantMap params{{QStringLiteral("id"), id}};
        const DataTable t = selectAll(
            main, QStringLiteral("select a.货号 from 商品列表 a where a.id=:id") + scopeFilter(st.scope, params), params);
        if (t.size() == 0)
            throw DbError(QStringLiteral("商品（编码 %1）不在盘点单 %2 的盘点范围内。").arg(id).arg(number));
    }
    const QDateTime t = now.addMSecs(-now.time().msec());
    runDocument(main, [&] {
        holdOpen(main, number, operatorName, t, false);
        QVector<QVariantList> rows;
        // A count of zero is kept: it is what tells a unit counted as missing from one nobody counted.
        for (const CountLine& c : counts)
            rows.append({number, c.articleId, c.size, c.colour, QVariant::fromValue(c.quantity), workstation, operatorName, t});
        insertRows(main, QStringLiteral("盘点明细"),
                   {QStringLiteral("单据编号"), QStringLiteral("商品编码"), QStringLiteral("尺码"), QStringLiteral("颜色"),
                    QStringLiteral("数量"), QStringLiteral("工作站"), QStringLiteral("操作员"), QStringLiteral("日期时间")},
                   rows);
    });
}

QVector<VarianceLine> variance(Db& main, const QString& number)
{
    const Stocktake st = readStocktake(main, number);
    std::map<UnitKey, VarianceLine> units;
    const QVariantMap n{{QStringLiteral("n"), number}};
    const auto unit = [&](const DataTable& t, int r) -> VarianceLine& {
        const UnitKey k{t.value(r, QStringLiteral("商品编码")).toLongLong(), t.value(r, QStringLiteral("尺码")).toString(),
                        t.value(r, QStringLiteral("颜色")).toString()};
        VarianceLine& l = units[k];
        l.articleId = std::get<0>(k);
        l.size = std::get<1>(k);
        l.colour = std::get<2>(k);
        return l;
    };
    const DataTable book = selectAll(main, QStringLiteral("select 商品编码,尺码,颜色,数量 from 盘点账面 where 单据编号=:n"), n);
    for (int r = 0; r < book.size(); ++r) unit(book, r).book = Money::fromVariant(book.value(r, QStringLiteral("数量")));
    const DataTable counted = selectAll(
        main, QStringLiteral("select 商品编码,尺码,颜色,sum(数量) as 数量 from 盘点明细 where 单据编号=:n group by 商品编码,尺码,颜色"),
        n);
    for (int r = 0; r < counted.size(); ++r) {
        VarianceLine& l = unit(counted, r);
        l.counted = true;
        l.count = Money::fromVariant(counted.value(r, QStringLiteral("数量")));
    }
    const DataTable articles = selectAll(
        main, QStringLiteral("select distinct a.id,a.货号,a.商品名称,a.零售价格 from 商品列表 a where a.id in "
                             "(select 商品编码 from 盘点账面 where 单据编号=:n union select 商品编码 from 盘点明细 where 单据编号=:n)"),
        n);
    std::map<qint64, int> rowOf;
    for (int r = 0; r < articles.size(); ++r) rowOf[articles.value(r, QStringLiteral("id")).toLongLong()] = r;
    QVector<VarianceLine> out;
    for (auto& [k, l] : units) {
        if (const auto it = rowOf.find(l.articleId); it != rowOf.end()) {
            l.articleNumber = articles.value(it->second, QStringLiteral("货号")).toString();
            l.name = articles.value(it->second, QStringLiteral("商品名称")).toString();
            l.retailPrice = Money::fromVariant(articles.value(it->second, QStringLiteral("零售价格")));
        }
        l.difference = l.counted || st.scope.zeroUncounted ? l.count - l.book : Money();
        l.differenceValue = l.difference * l.retailPrice;
        out.append(l);
    }
    std::stable_sort(out.begin(), out.end(), [](const VarianceLine& a, const VarianceLine& b) {
        return std::tie(a.articleNumber, a.size, a.colour) < std::tie(b.articleNumber, b.size, b.colour);
    });
    return out;
}

void postStocktake(Db& main, const QString& number, const QString& operatorName, const QDateTime& now)
{
    const QDateTime t = now.addMSecs(-now.time().msec());
    runDocument(main, [&] {
        // The header first: a second posting (here or on another workstation)
        // waits for this one and then finds the stocktake posted.
        holdOpen(main, number, operatorName, t, true);
        const Stocktake st = readStocktake(main, number);
        PostingBatch batch(Kind::Stocktake);
        for (const VarianceLine& l : variance(main, number)) {
            if (l.difference.isZero()) continue;
            batch.addSize(l.articleId, l.size, l.colour, st.scope.warehouse, l.difference);
            batch.addWarehouse({l.articleId, l.name, l.articleNumber}, st.scope.warehouse, l.difference);
            batch.addArticleTotal(l.articleId, l.difference);
        }
        batch.apply(main);
        batch.writeLedger(main, number, operatorName, t);
    });
}

// ---- transfers ----

QString sendTransfer(Db& main, const QString& from, const QString& to, const QVector<TransferLine>& lines,
                     const QString& operatorName, const QString& remark, const QDateTime& now)
{
    if (from.isEmpty() || to.isEmpty()) throw DbError(QStringLiteral("请选择调出库房和调入库房。"));
    if (from == to) throw DbError(QStringLiteral("调出库房和调入库房不能是同一个库房（%1）。").arg(from));
    const DataTable known = selectAll(main, QStringLiteral("select 库房名称 from 库房名称 where 库房名称 in (:a,:b)"),
                                      {{QStringLiteral("a"), from}, {QStringLiteral("b"), to}});
    if (known.size() < 2) throw DbError(QStringLiteral("调出库房或调入库房不存在。"));
    Money total;
    for (const TransferLine& l : lines) {
        checkPieces(l.sent, QStringLiteral("调拨"));
        total += l.sent;
    }
    if (total.isZero()) throw DbError(QStringLiteral("请先添加要调拨的商品。"));
    const QDateTime t = now.addMSecs(-now.time().msec());
    PostingBatch batch(Kind::TransferOut);
    for (const TransferLine& l : lines) {
        batch.addSize(l.articleId, l.size, l.colour, from, l.sent);
        batch.addWarehouse({l.articleId, l.name, l.articleNumber}, from, l.sent);
        batch.addArticleTotal(l.articleId, l.sent);
    }
    const bool refuseBelowZero = belowZeroSetting() == BelowZero::Refuse;
    QString number;
    runDocument(main, [&] {
        batch.apply(main, refuseBelowZero);
        docnumber::saveWithNumber(main, docnumber::Kind::Transfer, t.date(), [&](const QString& body) {
            number = docnumber::prefix(docnumber::Kind::Transfer) + body;
            Query q(main);
            q.setSql(QStringLiteral("insert into 调拨总表 (单据编号,货单辅助编号,单据类型,填表日期,调出库房,调入库房,状态,发出时间,发出人,备注)"
                                    " values (:n,:body,'调拨',:day,:from,:to,'在途',:t,:op,:remark)"));
            q.bind(QStringLiteral("n"), number);
            q.bind(QStringLiteral("body"), body);
            q.bind(QStringLiteral("day"), Dates::day(t.date()));
            q.bind(QStringLiteral("from"), from);
            q.bind(QStringLiteral("to"), to);
            q.bind(QStringLiteral("t"), t);
            q.bind(QStringLiteral("op"), operatorName);
            q.bind(QStringLiteral("remark"), remark);
            q.exec();
            // Lines of the same unit are one line of the document.
            std::map<UnitKey, TransferLine> units;
            for (const TransferLine& l : lines) {
                TransferLine& u = units[{l.articleId, l.size, l.colour}];
                const Money sent = u.sent + l.sent;
                u = l;
                u.sent = sent;
            }
            QVector<QVariantList> rows;
            for (const auto& [k, l] : units)
                if (!l.sent.isZero())
                    rows.append({number, l.articleId, l.name, l.articleNumber, l.size, l.colour, QVariant::fromValue(l.sent)});
            insertRows(main, QStringLiteral("调拨明细"),
                       {QStringLiteral("单据编号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"),
                        QStringLiteral("尺码"), QStringLiteral("颜色"), QStringLiteral("发出数量")},
                       rows);
            batch.writeLedger(main, number, operatorName, t);
        });
    });
    return number;
}

QVector<TransferLine> transferLines(Db& main, const QString& number)
{
    const DataTable t = selectAll(main, QStringLiteral("select * from 调拨明细 where 单据编号=:n order by 货号,尺码,颜色"),
                                  {{QStringLiteral("n"), number}});
    QVector<TransferLine> out;
    for (int r = 0; r < t.size(); ++r) {
        TransferLine l;
        l.articleId = t.value(r, QStringLiteral("商品编码")).toLongLong();
        l.name = t.value(r, QStringLiteral("商品名称")).toString();
        l.articleNumber = t.value(r, QStringLiteral("货号")).toString();
        l.size = t.value(r, QStringLiteral("尺码")).toString();
        l.colour = t.value(r, QStringLiteral("颜色")).toString();
        l.sent = Money::fromVariant(t.value(r, QStringLiteral("发出数量")));
        l.received = Money::fromVariant(t.value(r, QStringLiteral("收到数量")));
        out.append(l);
    }
    return out;
}

void receiveTransfer(Db& main, const QString& number, const QVector<Money>& received, const QString& branch,
                     bool anyBranch, const QString& operatorName, const QDateTime& now)
{
    const DataTable h = selectAll(main,
                                  QStringLiteral("select d.调入库房,d.状态,k.所属分店 from 调拨总表 d left join 库房名称 k "
                                                 "on k.库房名称=d.调入库房 where d.单据编号=:n"),
                                  {{QStringLiteral("n"), number}});
    if (h.size() == 0) throw DbError(QStringLiteral("没有调拨单 %1。").arg(number));
    const QString to = h.value(0, QStringLiteral("调入库房")).toString();
    const QString toBranch = h.value(0, QStringLiteral("所属分店")).toString();
    if (!anyBranch && toBranch != branch)
        throw DbError(QStringLiteral("调拨单 %1 调入库房“%2”属于分店“%3”，本机所在分店“%4”不能收货。")
                          .arg(number, to, toBranch, branch));
    const QVector<TransferLine> lines = transferLines(main, number);
    if (received.size() != lines.size()) throw DbError(QStringLiteral("收货数量与调拨单的行数不符。"));
    for (const Money& q : received) checkPieces(q, QStringLiteral("收货"));
    const QDateTime t = now.addMSecs(-now.time().msec());
    PostingBatch batch(Kind::TransferIn);
    for (int i = 0; i < lines.size(); ++i) {
        const TransferLine& l = lines[i];
        batch.addSize(l.articleId, l.size, l.colour, to, received[i]);
        batch.addWarehouse({l.articleId, l.name, l.articleNumber}, to, received[i]);
        batch.addArticleTotal(l.articleId, received[i]);
    }
    runDocument(main, [&] {
        // The header first: receiving twice finds it received.
        Query q(main);
        q.setSql(QStringLiteral("update 调拨总表 set 状态='已收货',收货时间=:t,收货人=:op where 单据编号=:n and 状态='在途'"));
        q.bind(QStringLiteral("t"), t);
        q.bind(QStringLiteral("op"), operatorName);
        q.bind(QStringLiteral("n"), number);
        if (q.exec() != 1) throw DbError(QStringLiteral("调拨单 %1 已经收货，不能重复收货。").arg(number));
        batch.apply(main);
        for (int i = 0; i < lines.size(); ++i) {
            q.setSql(QStringLiteral("update 调拨明细 set 收到数量=:q where 单据编号=:n and 商品编码=:id and 尺码=:s and 颜色=:c"));
            q.bind(QStringLiteral("q"), received[i]);
            q.bind(QStringLiteral("n"), number);
            q.bind(QStringLiteral("id"), lines[i].articleId);
            q.bind(QStringLiteral("s"), lines[i].size);
            q.bind(QStringLiteral("c"), lines[i].colour);
            q.exec();
        }
        batch.writeLedger(main, number, operatorName, t);
    });
}

// ---- ledger ----

QVector<LedgerRow> ledger(Db& main, qint64 articleId, const QString& size, const QString& colour,
                          const QString& warehouse)
{
    QString sql = QStringLiteral("select 单据编号,单据类型,日期时间,操作员,尺码,颜色,库房名称,数量 from 库存流水 where 商品编码=:id");
    QVariantMap params{{QStringLiteral("id"), articleId}};
    if (!size.isNull() && !colour.isNull()) {
        sql += QStringLiteral(" and 尺码=:s and 颜色=:c");
        params.insert(QStringLiteral("s"), size);
        params.insert(QStringLiteral("c"), colour);
    }
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and 库房名称=:w");
        params.insert(QStringLiteral("w"), warehouse);
    }
    sql += QStringLiteral(" order by 日期时间,id");
    Query q(main);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.bind(it.key(), it.value());
    q.open();
    QVector<LedgerRow> out;
    Money balance;
    for (; !q.eof(); q.next()) {
        LedgerRow r;
        r.number = q.str(QStringLiteral("单据编号"));
        r.kind = q.str(QStringLiteral("单据类型"));
        r.time = Dates::moment(q.dateTime(QStringLiteral("日期时间")));
        r.operatorName = q.str(QStringLiteral("操作员"));
        r.size = q.str(QStringLiteral("尺码"));
        r.colour = q.str(QStringLiteral("颜色"));
        r.warehouse = q.str(QStringLiteral("库房名称"));
        r.quantity = q.money(QStringLiteral("数量"));
        balance += r.quantity;
        r.balance = balance;
        out.append(r);
    }
    return out;
}

}  // namespace sd::stock
