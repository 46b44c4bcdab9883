#include "agreement.h"

#include <Umain.h>
#include <Uxiaoshou_chaxun.h>
#include <analysis.h>
#include <dates.h>
#include <deliverynote.h>
#include <schema.h>
#include <set>
#include <shift.h>
#include <tenders.h>

namespace sd::test {

namespace {

using Sums = std::map<QString, Money>;

// Rows of (key columns…, amount) summed by the key, the key's values joined by "/".
Sums sums(Db& db, const QString& sql)
{
    Sums out;
    for (const auto& r : selectAll(db, sql).rows) {
        QStringList key;
        for (qsizetype i = 0; i + 1 < r.size(); ++i) key << r[i].toString();
        out[key.join(u'/')] += Money::fromVariant(r.last());
    }
    return out;
}

Money at(const Sums& s, const QString& key)
{
    const auto it = s.find(key);
    return it == s.end() ? Money() : it->second;
}

// Every key where a − a0 differs from b − b0.
void compare(QStringList& out, const QString& what, const QString& aName, const Sums& a, const Sums& a0,
             const QString& bName, const Sums& b, const Sums& b0)
{
    std::set<QString> keys;
    for (const Sums* s : {&a, &a0, &b, &b0})
        for (const auto& [k, v] : *s) keys.insert(k);
    for (const QString& k : keys) {
        const Money x = at(a, k) - at(a0, k), y = at(b, k) - at(b0, k);
        if (x != y) out << QStringLiteral("%1 %2: %3 %4, %5 %6").arg(what, k, aName, x.toString(), bName, y.toString());
    }
}

// The name 销售支付.方式 keeps for a tender a report shows under a caption
// or a header column of its own; a mobile tender is shown by its name.
QString tenderName(const QString& shown)
{
    static const QMap<QString, QString> names = {
        {QStringLiteral("现金收入"), tenders::Cash},     {QStringLiteral("账户支付"), tenders::Stored},
        {QStringLiteral("储值卡"), tenders::Stored},     {QStringLiteral("代金券"), tenders::Voucher},
        {QStringLiteral("信用卡收取"), tenders::Card},
    };
    return names.value(shown, shown);
}

using Tenders = QMap<QString, Money>;

// 销售支付 by tender for the sales (alias h) that `where` selects.
Tenders paid(Db& db, const QString& where, const QVariantMap& params)
{
    Tenders out;
    const DataTable t = selectAll(db,
                                  QStringLiteral("select p.方式,sum(p.金额) from 销售支付 p join 销售总表 h on h.销售单号=p.销售单号 "
                                                 "where ") + where + QStringLiteral(" group by p.方式"),
                                  params);
    for (const auto& r : t.rows) out[r[0].toString()] += Money::fromVariant(r[1]);
    return out;
}

// `unlisted`: a tender the report has no place for (a signed bill is owed, not taken in).
void compareTenders(QStringList& out, const QString& report, const Tenders& shown, const Tenders& kept,
                    const QString& unlisted = {})
{
    QStringList names = shown.keys() + kept.keys();
    names.removeDuplicates();
    for (const QString& t : names)
        if (t != unlisted && shown.value(t) != kept.value(t))
            out << QStringLiteral("%1 %2: shows %3, 销售支付 %4").arg(report, t, shown.value(t).toString(), kept.value(t).toString());
}

Tenders byName(const QVector<till::shift::TenderSum>& sums)
{
    Tenders out;
    for (const auto& s : sums) out[s.tender] += s.amount;
    return out;
}

}  // namespace

StockBooks stockBooks(Db& db)
{
    StockBooks b;
    b.units = sums(db, QStringLiteral("select 商品编码,商品尺码,颜色,库房名称,coalesce(数量,0) from 库存尺码表"));
    b.unitLedger = sums(db, QStringLiteral("select 商品编码,尺码,颜色,库房名称,sum(数量) from 库存流水 "
                                           "group by 商品编码,尺码,颜色,库房名称"));
    b.warehouses = sums(db, QStringLiteral("select 商品编码,库房名称,coalesce(数量,0) from 库存总表"));
    b.warehouseUnits = sums(db, QStringLiteral("select 商品编码,库房名称,sum(coalesce(数量,0)) from 库存尺码表 "
                                               "group by 商品编码,库房名称"));
    b.articles = sums(db, QStringLiteral("select id,coalesce(数量,0) from 商品列表"));
    b.articleWarehouses = sums(db, QStringLiteral("select 商品编码,sum(coalesce(数量,0)) from 库存总表 group by 商品编码"));
    return b;
}

void openBooks(Db& db)
{
    db.execRaw(QStringLiteral("delete from 库存总表"));
    db.execRaw(QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) select s.商品编码,s.库房名称,"
                              "a.商品名称,a.货号,sum(coalesce(s.数量,0)) from 库存尺码表 s join 商品列表 a on a.id=s.商品编码 "
                              "group by s.商品编码,s.库房名称,a.商品名称,a.货号"));
    db.execRaw(QStringLiteral("update 商品列表 set 数量=coalesce((select sum(数量) from 库存总表 where "
                              "库存总表.商品编码=商品列表.id),0)"));
    db.execRaw(schema::openingLedger(db.kind()));
}

QStringList stockDisagreements(Db& db, const StockBooks& since)
{
    const StockBooks b = stockBooks(db);
    QStringList out;
    compare(out, QStringLiteral("unit"), QStringLiteral("库存尺码表"), b.units, since.units, QStringLiteral("库存流水"),
            b.unitLedger, since.unitLedger);
    compare(out, QStringLiteral("warehouse"), QStringLiteral("库存总表"), b.warehouses, since.warehouses,
            QStringLiteral("Σ库存尺码表"), b.warehouseUnits, since.warehouseUnits);
    compare(out, QStringLiteral("article"), QStringLiteral("商品列表"), b.articles, since.articles,
            QStringLiteral("Σ库存总表"), b.articleWarehouses, since.articleWarehouses);
    return out;
}

QStringList tenderDisagreements(Db& db)
{
    QStringList out;
    const DataTable sales = selectAll(db, QStringLiteral(
        "select h.销售单号,h.折后金额,(select sum(p.金额) from 销售支付 p where p.销售单号=h.销售单号) from 销售总表 h "
        "where coalesce(h.销售类型,'')<>'批发' order by h.销售单号"));
    for (const auto& r : sales.rows) {
        const Money total = Money::fromVariant(r[1]), tenders = Money::fromVariant(r[2]);
        if (total != tenders)
            out << QStringLiteral("sale %1: 折后金额 %2, 销售支付 %3").arg(r[0].toString(), total.toString(), tenders.toString());
    }
    const DataTable orphans = selectAll(db, QStringLiteral(
        "select p.销售单号,sum(p.金额) from 销售支付 p where not exists (select 1 from 销售总表 h where "
        "h.销售单号=p.销售单号) group by p.销售单号"));
    for (const auto& r : orphans.rows)
        out << QStringLiteral("销售支付 of %1 (%2) has no sale").arg(r[0].toString(), Money::fromVariant(r[1]).toString());
    return out;
}

QStringList shiftDisagreements(Db& db, const till::shift::Figures& closed)
{
    QStringList out;
    const QString report = QStringLiteral("shift ") + closed.number;
    const QString of = QStringLiteral("h.交班编号=:n and h.销售类型<>'批发'");
    const QVariantMap n{{QStringLiteral("n"), closed.number}};
    compareTenders(out, report, byName(closed.retail), paid(db, of, n));
    compareTenders(out, report + QStringLiteral(" refunds"), byName(closed.refunds), paid(db, of + QStringLiteral(" and p.金额<0"), n));
    const till::shift::Figures kept = till::shift::closedShift(db, closed.number);
    compareTenders(out, report + QStringLiteral(" as kept"), byName(kept.retail), byName(closed.retail));
    compareTenders(out, report + QStringLiteral(" refunds as kept"), byName(kept.refunds), byName(closed.refunds));
    return out;
}

QStringList reportDisagreements(Db& db)
{
    QStringList out;
    // The day's takings: today's sales, and those stamped at the very start of tomorrow.
    const mainwin::Takings t = mainwin::daysTakings(db);
    Tenders shown{{tenders::Cash, t.cash}, {tenders::Stored, t.storedValue}, {tenders::Card, t.card}, {tenders::Voucher, t.voucher}};
    for (const auto& [name, amount] : t.mobile) shown[name] += amount;
    const QString today = QStringLiteral("h.日期时间>=:d1 and h.日期时间<=:d2");
    compareTenders(out, QStringLiteral("day's takings"), shown,
                   paid(db, today, {{QStringLiteral("d1"), Dates::today()}, {QStringLiteral("d2"), Dates::tomorrow()}}), tenders::SignedBill);

    // The whole period of the sales, in the filters of the two reports.
    const DataTable span = selectAll(db, QStringLiteral("select min(日期时间),max(日期时间) from 销售总表"));
    const QDate from = Dates::toDateTime(span.rows.value(0).value(0)).date(), to = Dates::toDateTime(span.rows.value(0).value(1)).date();
    if (!from.isValid()) return out;
    const QString period = QStringLiteral("h.日期时间>=:d1 and h.日期时间<:d2");
    const Tenders kept = paid(db, period, {{QStringLiteral("d1"), Dates::day(from)}, {QStringLiteral("d2"), Dates::day(to.addDays(1))}});

    till::analysis::Filter af;
    af.from = from;
    af.to = to;
    const till::analysis::Report r = till::analysis::run(db, till::analysis::View::Tenders, af);
    shown.clear();
    Money total;
    for (const auto& row : r.rows) {
        shown[tenderName(row.value(0).toString())] += Money::fromVariant(row.value(1));
        total += Money::fromVariant(row.value(1));
    }
    compareTenders(out, QStringLiteral("经营分析 收款方式"), shown, kept);
    Money keptTotal;
    for (const Money& m : kept) keptTotal += m;
    if (r.totals.size() > 1 && Money::fromVariant(r.totals[1]) != keptTotal)
        out << QStringLiteral("经营分析 收款方式 合计: shows %1, 销售支付 %2").arg(Money::fromVariant(r.totals[1]).toString(), keptTotal.toString());

    till::salesquery::Filter sf;
    sf.from = from;
    sf.to = to;
    shown.clear();
    const QMap<QString, Money> footer = till::salesquery::saleSums(db, sf);
    for (const auto& [column, amount] : footer.asKeyValueRange())
        if (column != QStringLiteral("折后金额")) shown[tenderName(column)] += amount;
    // The footer adds the mobile tenders up into one 移动支付.
    Tenders keptInFooter;
    const QStringList fixed = tenders::fixedTenders();
    for (const auto& [name, amount] : kept.asKeyValueRange())
        keptInFooter[fixed.contains(name) ? name : QStringLiteral("移动支付")] += amount;
    compareTenders(out, QStringLiteral("sales query sums"), shown, keptInFooter, tenders::SignedBill);
    return out;
}

QStringList noteDisagreements(const stock::DeliveryNote& note)
{
    QStringList out;
    const QString number = note.variables.value(QStringLiteral("单据编号"));
    Money amount, pieces;
    const int q = note.lines.column(QStringLiteral("数量")), a = note.lines.column(QStringLiteral("金额"));
    const int p = note.lines.column(QStringLiteral("单价"));
    for (const auto& r : note.lines.rows) {
        const Money n = Money::fromVariant(r.value(q)), lineAmount = Money::fromVariant(r.value(a));
        if (p >= 0 && n * Money::fromVariant(r.value(p)) != lineAmount)
            out << QStringLiteral("note %1 line %2: %3 × %4 printed as %5")
                       .arg(number, r.value(0).toString(), n.toString(), r.value(p).toString(), lineAmount.toString());
        pieces += n;
        amount += lineAmount;
    }
    const auto header = [&](const char* name) { return Money::fromVariant(note.variables.value(QString::fromUtf8(name))); };
    if (amount != header("应付货款"))
        out << QStringLiteral("note %1: lines 金额 %2, header 应付货款 %3").arg(number, amount.toString(), header("应付货款").toString());
    if (pieces != header("合计数量"))
        out << QStringLiteral("note %1: lines 数量 %2, header 合计数量 %3").arg(number, pieces.toString(), header("合计数量").toString());
    return out;
}

QStringList disagreements(Db& db, const StockBooks& since)
{
    return stockDisagreements(db, since) + tenderDisagreements(db) + reportDisagreements(db);
}

}  // namespace sd::test
