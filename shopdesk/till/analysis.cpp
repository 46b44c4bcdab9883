#include "analysis.h"

#include <QHash>
#include <QSet>
#include <dates.h>
#include <tenders.h>

namespace sd::till::analysis {

QString caption(View v)
{
    switch (v) {
    case View::Takings: return QStringLiteral("营业额");
    case View::Tenders: return QStringLiteral("收款方式");
    case View::MarginArticle: return QStringLiteral("毛利（按商品）");
    case View::MarginCategory: return QStringLiteral("毛利（按类别）");
    case View::MarginBrand: return QStringLiteral("毛利（按品牌）");
    case View::BestArticles: return QStringLiteral("畅销商品");
    case View::SlowArticles: return QStringLiteral("滞销商品");
    case View::BestUnits: return QStringLiteral("畅销尺码颜色");
    case View::SizeCurve: return QStringLiteral("尺码曲线");
    case View::SellThrough: return QStringLiteral("售罄率");
    case View::StockAge: return QStringLiteral("库龄与库存金额");
    }
    return {};
}

QList<View> allViews()
{
    return {View::Takings,      View::Tenders,      View::MarginArticle, View::MarginCategory,
            View::MarginBrand,  View::BestArticles, View::SlowArticles,  View::BestUnits,
            View::SizeCurve,    View::SellThrough,  View::StockAge};
}

QStringList tenderOrder(const QStringList& names)
{
    QStringList out;
    for (const QStringList& known : {tenders::fixedTenders(), tenders::offeredMobile()})
        for (const QString& n : known)
            if (names.contains(n) && !out.contains(n)) out << n;
    QStringList rest;
    for (const QString& n : names)
        if (!out.contains(n) && !rest.contains(n) && n != WholesaleReceived) rest << n;
    rest.sort();
    out += rest;
    if (names.contains(WholesaleReceived)) out << WholesaleReceived;
    return out;
}

std::pair<QDate, QDate> comparisonPeriod(const Filter& f)
{
    switch (f.compare) {
    case Compare::None: break;
    case Compare::Previous: {
        const qint64 days = f.from.daysTo(f.to) + 1;
        return {f.from.addDays(-days), f.from.addDays(-1)};
    }
    case Compare::LastYear: return {f.from.addYears(-1), f.to.addYears(-1)};
    }
    return {};
}

QString refusal(const Filter& f)
{
    if (!f.from.isValid() || !f.to.isValid()) return QStringLiteral("请选择开始日期和结束日期");
    if (f.to < f.from) return QStringLiteral("结束日期不能早于开始日期");
    if (f.from.addYears(MaxYears) <= f.to)
        return QStringLiteral("统计期间不能超过%1年，请缩短期间").arg(MaxYears);
    return {};
}

namespace {

// A statement and its parameters, built up from pieces.
struct Sql {
    QString text;
    QVariantMap params;
};

Money percent(Money part, Money whole)
{
    if (whole.isZero()) return Money();
    return (part * Money(100) / whole).rounded(2);
}

// The sale lines of `where` for adding up per article (and with `units` per
// size and colour), as a derived table u: 编码 (the article), 名, [尺码, 颜色,]
// 数量, 销售额, 有成本 (the recorded costs), 无成本 (pieces without a recorded
// cost) and 补 (lines without one). A reader adds u up by its keys: the lines
// that have an article come one row each, read by the index 销售明细表_成本
// alone (it holds no name: their 名 is empty, see articleName), so that the
// period's lines are grouped once. Lines from before the cost upgrade have no
// article: they are added up by name and take the first article of that
// name, in a branch of their own.
QString perArticleLines(const QString& where, bool units)
{
    const QString unitKeys = units ? QStringLiteral(",coalesce(d.尺码,'') as 尺码,coalesce(d.颜色,'') as 颜色") : QString();
    const QString unitGroup = units ? QStringLiteral(",coalesce(d.尺码,''),coalesce(d.颜色,'')") : QString();
    return QStringLiteral("(select d.商品编码 as 编码,cast(null as text) as 名%1,d.数量 as 数量,d.金额合计 as 销售额,"
                          "coalesce(d.成本价,0)*d.数量 as 有成本,case when d.成本价 is null then d.数量 else 0 end as 无成本,"
                          "case when d.成本价 is null then 1 else 0 end as 补 from 销售明细表 d where %3 and d.商品编码 is not null "
                          "union all select (select min(y.id) from 商品列表 y where y.商品名称=d.品名),d.品名%1,sum(d.数量),"
                          "sum(d.金额合计),sum(coalesce(d.成本价,0)*d.数量),sum(case when d.成本价 is null then d.数量 else 0 end),"
                          "sum(case when d.成本价 is null then 1 else 0 end) from 销售明细表 d where %3 and d.商品编码 is null "
                          "group by d.品名%2) u")
        .arg(unitKeys, unitGroup, where);
}

// The name of the article `id` in a label over 商品列表 a: its own, else
// `name` (that of lines without an article), else the name its sale lines
// of the period carry (an article deleted since). Meant for the few groups
// shown, after the limit: the last look-up reads the period's lines.
QString articleName(const QString& id, const QString& name)
{
    return QStringLiteral("coalesce(a.商品名称,%2,(select max(z.品名) from 销售明细表 z where z.商品编码=%1 "
                          "and z.日期时间>=:从 and z.日期时间<:到))")
        .arg(id, name);
}

// The cost of the lines of a row of u: a line without a recorded cost costs
// its article's 预设进价, looked up for such rows only.
const QString Cost = QStringLiteral("u.有成本+case when u.无成本=0 then 0 else u.无成本*coalesce((select c.预设进价 from 商品列表 c "
                                    "where c.id=u.编码),0) end");

QString fallbackNote(qint64 n)
{
    return n == 0 ? QString()
                  : QStringLiteral("其中 %1 行销售没有记录成本（成本功能启用之前的销售），按商品的预设进价计算。").arg(n);
}

// The warehouse and branch conditions on the column `warehouse`.
QString placeConditions(const QString& warehouse, const Filter& f, QVariantMap& p)
{
    QString w;
    if (!f.warehouse.isEmpty()) {
        w += QStringLiteral(" and %1=:库房名称").arg(warehouse);
        p[QStringLiteral("库房名称")] = f.warehouse;
    }
    if (!f.branch.isEmpty()) {
        w += QStringLiteral(" and %1 in (select 库房名称 from 库房名称 where 所属分店=:分店)").arg(warehouse);
        p[QStringLiteral("分店")] = f.branch;
    }
    return w;
}

// The conditions on sale lines (alias d) of the period [from, to] and the filter.
QString lineConditions(const Filter& f, const QDate& from, const QDate& to, QVariantMap& p)
{
    QString w = QStringLiteral("d.日期时间>=:从 and d.日期时间<:到");
    p[QStringLiteral("从")] = Dates::day(from);
    p[QStringLiteral("到")] = Dates::day(to.addDays(1));
    w += placeConditions(QStringLiteral("d.库房名称"), f, p);
    if (!f.operatorName.isEmpty()) {
        w += QStringLiteral(" and d.操作员=:操作员");
        p[QStringLiteral("操作员")] = f.operatorName;
    }
    if (!f.guide.isEmpty()) {
        // The guide is kept on the header: retail lines carry its number's
        // body, wholesale lines its whole number.
        w += QStringLiteral(" and d.销售单号 in (select 销售辅助单号 from 销售总表 where 导购员=:导购员 and 销售类型='零售' "
                            "union all select 销售单号 from 销售总表 where 导购员=:导购员 and 销售类型<>'零售')");
        p[QStringLiteral("导购员")] = f.guide;
    }
    return w;
}

// The conditions on sale headers (alias h).
QString headerConditions(const Filter& f, const QDate& from, const QDate& to, QVariantMap& p)
{
    QString w = QStringLiteral("h.日期时间>=:从 and h.日期时间<:到");
    p[QStringLiteral("从")] = Dates::day(from);
    p[QStringLiteral("到")] = Dates::day(to.addDays(1));
    if (!f.operatorName.isEmpty()) {
        w += QStringLiteral(" and h.操作员=:操作员");
        p[QStringLiteral("操作员")] = f.operatorName;
    }
    if (!f.guide.isEmpty()) {
        w += QStringLiteral(" and h.导购员=:导购员");
        p[QStringLiteral("导购员")] = f.guide;
    }
    if (const QString where = placeConditions(QStringLiteral("d.库房名称"), f, p); !where.isEmpty()) {
        w += QStringLiteral(" and exists (select 1 from 销售明细表 d where d.销售单号=case when h.销售类型='零售' "
                            "then h.销售辅助单号 else h.销售单号 end%1)")
                 .arg(where);
    }
    return w;
}

QString bucketOf(Db& main, Grouping g)
{
    if (main.isPostgres()) {
        switch (g) {
        case Grouping::Day: return QStringLiteral("to_char(d.日期时间,'YYYY-MM-DD')");
        case Grouping::Week: return QStringLiteral("to_char(date_trunc('week',d.日期时间),'YYYY-MM-DD')");
        case Grouping::Month: return QStringLiteral("to_char(d.日期时间,'YYYY-MM')");
        }
    }
    switch (g) {
    case Grouping::Day: return QStringLiteral("substr(d.日期时间,1,10)");
    case Grouping::Week: return QStringLiteral("date(substr(d.日期时间,1,10),'-6 days','weekday 1')");
    case Grouping::Month: return QStringLiteral("substr(d.日期时间,1,7)");
    }
    return {};
}

QVector<Statement>* traced = nullptr;

void openSql(Query& q, const QString& sql, const QVariantMap& p)
{
    if (traced) {
        Statement s;
        QStringList names;
        s.sql = Query::rewrite(sql, &names);
        for (const QString& n : names) s.params << p.value(n).toString();
        traced->append(s);
    }
    q.setSql(sql);
    for (auto it = p.begin(); it != p.end(); ++it) q.bind(it.key(), it.value());
    q.open();
}

QVariant V(Money m) { return QVariant::fromValue(m); }

Report takings(Db& main, const Filter& f)
{
    Report r;
    Grouping g = f.grouping;
    if (g == Grouping::Day && f.from.daysTo(f.to) > 366) {
        g = Grouping::Month;
        r.note = QStringLiteral("期间超过一年，已按月统计。");
    }
    r.title = caption(View::Takings);
    r.headings = {QStringLiteral("期间"), QStringLiteral("数量"), QStringLiteral("营业额")};
    const auto run = [&](const QDate& from, const QDate& to) {
        QVariantMap p;
        const QString b = bucketOf(main, g);
        const QString sql = QStringLiteral("select %1 as 期间,sum(d.数量) as 数量,sum(d.金额合计) as 营业额 from 销售明细表 d "
                                           "where %2 group by %1 order by %1")
                                .arg(b, lineConditions(f, from, to, p));
        return std::make_pair(sql, p);
    };
    auto [sql, p] = run(f.from, f.to);
    Query q(main);
    openSql(q, sql, p);
    Money qty, amount;
    for (; !q.eof(); q.next()) {
        r.rows.append({q.str(QStringLiteral("期间")), V(q.money(QStringLiteral("数量"))), V(q.money(QStringLiteral("营业额")))});
        qty += q.money(QStringLiteral("数量"));
        amount += q.money(QStringLiteral("营业额"));
    }
    r.totals = {QStringLiteral("合计"), V(qty), V(amount)};
    r.valueColumns = {2};
    if (f.compare != Compare::None) {
        // The comparison period's buckets side by side with the period's, in order.
        const auto [cf, ct] = comparisonPeriod(f);
        auto [csql, cp] = run(cf, ct);
        Query c(main);
    openSql(c, csql, cp);
        QList<QPair<QString, Money>> other;
        Money otherTotal;
        for (; !c.eof(); c.next()) {
            other.append({c.str(QStringLiteral("期间")), c.money(QStringLiteral("营业额"))});
            otherTotal += c.money(QStringLiteral("营业额"));
        }
        r.headings << QStringLiteral("对比期间") << QStringLiteral("对比营业额");
        for (qsizetype i = 0; i < r.rows.size() || i < other.size(); ++i) {
            if (i >= r.rows.size()) r.rows.append({QString(), QVariant(), QVariant()});
            if (i < other.size()) r.rows[i] << other[i].first << QVariant::fromValue(other[i].second);
            else r.rows[i] << QString() << QVariant();
        }
        r.totals << QString() << QVariant::fromValue(otherTotal);
        r.valueColumns << 4;
    }
    return r;
}

Report tenderView(Db& main, const Filter& f)
{
    Report r;
    r.title = caption(View::Tenders);
    r.headings = {QStringLiteral("收款方式"), QStringLiteral("金额")};
    r.pie = true;
    // The tenders of the period's sales as 销售支付 holds them (a refund is
    // a negative row under its return's header), and the money received on
    // wholesale documents, which only their header keeps. Without a filter
    // but the period, the daily summary's rows of 支付方式 (销售支付 per day
    // of the header) hold the tenders: tens of rows a day. A filter reads
    // the headers by their index of 日期时间 (or the guide's) and their
    // tenders from the index 销售支付_方式, which holds what is added up; on
    // PostgreSQL in a lateral subquery kept apart (offset 0), as the server
    // would rather hash every tender of the shop. The wholesale headers come
    // from their own partial index, which SQLite's planner, without
    // statistics, rates below the index of 销售类型 (every wholesale ever).
    const bool whole = f.operatorName.isEmpty() && f.guide.isEmpty() && f.warehouse.isEmpty() && f.branch.isEmpty();
    const QString wholesale = QStringLiteral("销售总表_批发");
    const bool nameIt = !main.isPostgres()
                        && !selectAll(main, QStringLiteral("select 1 from sqlite_master where type='index' and name=:n"),
                                      {{QStringLiteral("n"), wholesale}})
                                .rows.isEmpty();
    const auto sums = [&](const QDate& from, const QDate& to) {
        QVariantMap p;
        const QString where = headerConditions(f, from, to, p);
        QString retail;
        if (whole) {
            retail = QStringLiteral("select 值 as 方式,金额 from 销售日汇总 where 维度='支付方式' and 日期>=:起日 and 日期<=:止日");
            p[QStringLiteral("起日")] = Dates::day(from);
            p[QStringLiteral("止日")] = Dates::day(to);
        } else {
            retail = QStringLiteral("select coalesce(p.方式,'') as 方式,p.金额 as 金额 from 销售总表 h %1 where %2")
                         .arg(main.isPostgres() ? QStringLiteral("cross join lateral (select p.方式,p.金额 from 销售支付 p "
                                                                 "where p.销售单号=h.销售单号 offset 0) p")
                                                : QStringLiteral("join 销售支付 p on p.销售单号=h.销售单号"),
                              where);
        }
        Query q(main);
        openSql(q,
                QStringLiteral("select t.方式,sum(t.金额) as 金额 from (%1 union all select '%2',h.现金收入 from 销售总表 h%3 "
                               "where h.销售类型='批发' and h.现金收入<>0 and %4) t group by t.方式")
                    .arg(retail, WholesaleReceived, nameIt ? QStringLiteral(" indexed by ") + wholesale : QString(), where),
                p);
        QMap<QString, Money> out;
        for (; !q.eof(); q.next()) out[q.str(QStringLiteral("方式"))] += q.money(QStringLiteral("金额"));
        return out;
    };
    const QMap<QString, Money> now = sums(f.from, f.to);
    QMap<QString, Money> before;
    const bool compare = f.compare != Compare::None;
    if (compare) {
        const auto [cf, ct] = comparisonPeriod(f);
        before = sums(cf, ct);
        r.headings << QStringLiteral("对比金额");
    }
    Money total, otherTotal;
    for (const QString& name : tenderOrder(now.keys() + before.keys())) {
        QList<QVariant> row{name.isEmpty() ? QStringLiteral("未注明") : name, V(now.value(name))};
        total += now.value(name);
        if (compare) {
            row << V(before.value(name));
            otherTotal += before.value(name);
        }
        r.rows.append(row);
    }
    r.totals = {QStringLiteral("合计"), V(total)};
    if (compare) r.totals << V(otherTotal);
    r.valueColumns = {1};
    return r;
}

Report margin(Db& main, View v, const Filter& f)
{
    Report r;
    r.title = caption(v);
    // The group of a row of u (joined to its article a where the group is
    // the article's), and the label of a group y shown. Articles are grouped
    // by their id and named after the limit, for the groups shown only.
    QString key, label, heading, named, joined = QStringLiteral(" left join 商品列表 a on a.id=u.编码");
    switch (v) {
    case View::MarginCategory:
        key = QStringLiteral("coalesce(a.商品类别,'')");
        heading = QStringLiteral("商品类别");
        break;
    case View::MarginBrand:
        key = QStringLiteral("coalesce(a.品牌,'')");
        heading = QStringLiteral("品牌");
        break;
    default:
        key = QStringLiteral("u.编码");
        label = QStringLiteral("coalesce(a.货号,'')||' '||") + articleName(QStringLiteral("y.键"), QStringLiteral("y.名"));
        named = QStringLiteral(" left join 商品列表 a on a.id=y.键");
        joined.clear();
        heading = QStringLiteral("商品");
        break;
    }
    if (label.isEmpty()) label = QStringLiteral("y.键");
    r.headings = {heading, QStringLiteral("数量"), QStringLiteral("销售额"), QStringLiteral("成本"), QStringLiteral("毛利"),
                  QStringLiteral("毛利率%")};
    // The period's lines per article (u) grouped once more by `key`.
    const auto grouped = [&](const QDate& from, const QDate& to, QVariantMap& p, const QString& more) {
        return QStringLiteral("select %1 as 键,max(u.名) as 名,sum(u.数量) as 数量,sum(u.销售额) as 销售额,sum(%2) as 成本%3 "
                              "from %4%5 group by %1")
            .arg(key, Cost, more, perArticleLines(lineConditions(f, from, to, p), false), joined);
    };
    QVariantMap p;
    // The totals of all groups come with the groups shown, as window sums
    // over the grouped rows (taken before the limit): the lines are read and
    // added up once.
    const QString totals = QStringLiteral(",sum(sum(u.数量)) over () as 总数量,sum(sum(u.销售额)) over () as 总销售额,"
                                          "sum(sum(%1)) over () as 总成本,sum(sum(u.补)) over () as 总补")
                               .arg(Cost);
    Query q(main);
    openSql(q,
            QStringLiteral("select %1 as 分组,y.键,y.数量,y.销售额,y.成本,y.总数量,y.总销售额,y.总成本,y.总补 from (%2 "
                           "order by sum(u.销售额)-sum(%3) desc,%4 limit %5) y%6 order by y.销售额-y.成本 desc,分组")
                .arg(label, grouped(f.from, f.to, p, totals), Cost, key)
                .arg(RowLimit)
                .arg(named),
            p);
    Money totalQuantity, totalSales, totalCost;
    qint64 fallbacks = 0;
    if (!q.eof()) {
        totalQuantity = q.money(QStringLiteral("总数量"));
        totalSales = q.money(QStringLiteral("总销售额"));
        totalCost = q.money(QStringLiteral("总成本"));
        fallbacks = q.integer(QStringLiteral("总补"));
    }
    QStringList keys;  // of the rows shown, for the comparison
    for (; !q.eof(); q.next()) {
        const Money sales = q.money(QStringLiteral("销售额")), cost = q.money(QStringLiteral("成本"));
        r.rows.append({q.str(QStringLiteral("分组")), V(q.money(QStringLiteral("数量"))), V(sales), V(cost), V(sales - cost),
                       V(percent(sales - cost, sales))});
        keys << q.str(QStringLiteral("键"));
    }
    r.totals = {QStringLiteral("合计"), V(totalQuantity), V(totalSales), V(totalCost), V(totalSales - totalCost),
                V(percent(totalSales - totalCost, totalSales))};
    r.note = fallbackNote(fallbacks);
    r.valueColumns = {4};
    if (f.compare != Compare::None) {
        const auto [cf, ct] = comparisonPeriod(f);
        QVariantMap cp;
        // Only the groups shown are looked up; the comparison's others are not kept.
        Query c(main);
        openSql(c, grouped(cf, ct, cp, QString()), cp);
        const QSet<QString> shown(keys.begin(), keys.end());
        QHash<QString, Money> other;
        Money otherTotal;
        for (; !c.eof(); c.next()) {
            const Money m = c.money(QStringLiteral("销售额")) - c.money(QStringLiteral("成本"));
            otherTotal += m;
            if (shown.contains(c.str(QStringLiteral("键")))) other[c.str(QStringLiteral("键"))] = m;
        }
        r.headings << QStringLiteral("对比毛利");
        for (qsizetype i = 0; i < r.rows.size(); ++i) r.rows[i] << V(other.value(keys[i]));
        r.totals << V(otherTotal);
        r.valueColumns << 6;
    }
    return r;
}

Report sellers(Db& main, View v, const Filter& f)
{
    Report r;
    r.title = caption(v);
    QVariantMap p;
    const QString where = lineConditions(f, f.from, f.to, p);
    QString sql;
    if (v == View::BestArticles || v == View::BestUnits) {
        // The best groups first, then their articles' numbers for the few shown.
        const bool units = v == View::BestUnits;
        r.headings = {units ? QStringLiteral("商品 尺码 颜色") : QStringLiteral("商品"), QStringLiteral("数量"),
                      QStringLiteral("销售额")};
        const QString keys = units ? QStringLiteral("u.编码,u.尺码,u.颜色") : QStringLiteral("u.编码");
        const QString name = articleName(QStringLiteral("x.编码"), QStringLiteral("x.名"));
        const QString label = units ? QStringLiteral("coalesce(a.货号,%1)||' '||x.尺码||' '||x.颜色").arg(name)
                                    : QStringLiteral("coalesce(a.货号,'')||' '||") + name;
        sql = QStringLiteral("select %1 as 分组,x.数量,x.销售额 from (select %2,max(u.名) as 名,sum(u.数量) as 数量,"
                             "sum(u.销售额) as 销售额 from %3 group by %2 order by sum(u.数量) desc,%2 limit %4) x "
                             "left join 商品列表 a on a.id=x.编码 order by x.数量 desc,1")
                  .arg(label, keys, perArticleLines(where, units))
                  .arg(RowLimit);
    } else {
        // Articles in stock that sold fewest in the period (none at all first).
        r.headings = {QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("销售额"), QStringLiteral("库存")};
        const QString place = placeConditions(QStringLiteral("s.库房名称"), f, p);
        const QString inStock = QStringLiteral("(select 1 from 库存总表 s where s.商品编码=%1 and s.数量>0%2 limit 1) is not null");
        // A shop has far more than a page of articles in stock that sold
        // nothing in the period, or no more than they took back: those with
        // a line that took something back, and the first articles in 货号
        // order without a line, are the page then. Grouping every stock row
        // and every line of the period, as the full order needs, is left to
        // the shops where these are fewer than a page. The checks of stock
        // are subqueries of their own, one article at a time, so that the
        // walk in 货号 order stops at the page's end.
        const QString fewest =
            QStringLiteral("select y.分组,y.数量,y.销售额,(select sum(s.数量) from 库存总表 s where s.商品编码=y.id and s.数量>0%1) "
                           "as 库存 from (select a.id,a.货号,a.货号||' '||a.商品名称 as 分组,x.数量,x.销售额 from (select d.商品编码,"
                           "sum(d.数量) as 数量,sum(d.金额合计) as 销售额 from 销售明细表 d where %2 and d.商品编码 in (select d.商品编码 "
                           "from 销售明细表 d where %2 and d.数量<=0) group by d.商品编码 having sum(d.数量)<=0) x join 商品列表 a "
                           "on a.id=x.商品编码 where %3 union all select * from (select a.id,a.货号,a.货号||' '||a.商品名称,0,0 "
                           "from 商品列表 a where a.id not in (select d.商品编码 from 销售明细表 d where %2 and d.商品编码 is not null) "
                           "and %4 order by a.货号 limit %5) n) y order by y.数量,y.货号 limit %5")
                .arg(place, where, inStock.arg(QStringLiteral("x.商品编码"), place), inStock.arg(QStringLiteral("a.id"), place))
                .arg(RowLimit);
        Query q(main);
        openSql(q, fewest, p);
        while (!q.eof()) {
            r.rows.append({q.str(QStringLiteral("分组")), V(q.money(QStringLiteral("数量"))), V(q.money(QStringLiteral("销售额"))),
                           V(q.money(QStringLiteral("库存")))});
            q.next();
        }
        if (r.rows.size() == RowLimit) {
            r.valueColumns = {1};
            return r;
        }
        r.rows.clear();
        QString stock = QStringLiteral("select s.商品编码,sum(s.数量) as 库存 from 库存总表 s where s.数量>0") + place;
        stock += QStringLiteral(" group by s.商品编码");
        sql = QStringLiteral("select a.货号||' '||a.商品名称 as 分组,coalesce(x.数量,0) as 数量,coalesce(x.销售额,0) as 销售额,"
                             "k.库存 from (%1) k join 商品列表 a on a.id=k.商品编码 left join (select d.商品编码,"
                             "sum(d.数量) as 数量,sum(d.金额合计) as 销售额 from 销售明细表 d where %2 and d.商品编码 is not null "
                             "group by d.商品编码) x on x.商品编码=k.商品编码 order by coalesce(x.数量,0),a.货号 limit %3")
                  .arg(stock, where)
                  .arg(RowLimit);
    }
    Query q(main);
    openSql(q, sql, p);
    for (; !q.eof(); q.next()) {
        QList<QVariant> row{q.str(QStringLiteral("分组")), V(q.money(QStringLiteral("数量"))), V(q.money(QStringLiteral("销售额")))};
        if (r.headings.size() > 3) row << V(q.money(QStringLiteral("库存")));
        r.rows.append(row);
    }
    if (v != View::SlowArticles) {
        Query t(main);
    openSql(t, QStringLiteral("select sum(d.数量) as 数量,sum(d.金额合计) as 销售额 from 销售明细表 d where ") + where, p);
        r.totals = {QStringLiteral("合计"), V(t.money(QStringLiteral("数量"))), V(t.money(QStringLiteral("销售额")))};
    }
    r.valueColumns = {1};
    return r;
}

Report sizeCurve(Db& main, const Filter& f)
{
    Report r;
    r.title = caption(View::SizeCurve);
    r.headings = {QStringLiteral("商品类别"), QStringLiteral("尺码"), QStringLiteral("数量"), QStringLiteral("占类别%")};
    QVariantMap p;
    const QString where = lineConditions(f, f.from, f.to, p);
    // The categories that sold most, each with its sizes.
    Query q(main);
    openSql(q,
                      QStringLiteral("select coalesce(d.商品类别,'') as 类别,coalesce(d.尺码,'') as 尺码,sum(d.数量) as 数量 "
                                     "from 销售明细表 d where %1 group by coalesce(d.商品类别,''),coalesce(d.尺码,'') "
                                     "order by 1,2 limit %2")
                          .arg(where)
                          .arg(RowLimit * 10),
                      p);
    QHash<QString, Money> perCategory;
    Money total;
    for (; !q.eof(); q.next()) {
        const Money n = q.money(QStringLiteral("数量"));
        r.rows.append({q.str(QStringLiteral("类别")), q.str(QStringLiteral("尺码")), V(n), QVariant()});
        perCategory[q.str(QStringLiteral("类别"))] += n;
        total += n;
    }
    for (auto& row : r.rows) row[3] = QVariant::fromValue(percent(row[2].value<Money>(), perCategory.value(row[0].toString())));
    r.totals = {QStringLiteral("合计"), QString(), QVariant::fromValue(total), QVariant()};
    r.labelColumn = 1;
    r.valueColumns = {3};
    return r;
}

Report sellThrough(Db& main, const Filter& f)
{
    Report r;
    r.title = caption(View::SellThrough);
    r.headings = {QStringLiteral("商品"), QStringLiteral("首次入库"), QStringLiteral("入库数量"), QStringLiteral("已售数量"),
                  QStringLiteral("售罄率%")};
    QVariantMap p;
    p[QStringLiteral("起")] = Dates::day(f.from);
    p[QStringLiteral("止")] = Dates::day(f.to);
    // The articles first received in the period, so that their sales since
    // then lie in the period too: a period's sales are read by the index of
    // their moment, never all sales of the past. The candidates are the
    // articles received in the period (read by the date); their receipts and
    // returns up to the period's end are read per article by the index
    // 出库入库明细表_商品, and those received before the period drop out by
    // their first receipt.
    const QString receipts =
        QStringLiteral("select r.商品编码,min(case when r.单据类型='采购入库' then r.填表日期 end) as 首次,"
                       "sum(case when r.单据类型='采购入库' then r.数量 else -r.数量 end) as 入库 from 出库入库明细表 r "
                       "where r.商品编码 in (select n.商品编码 from 出库入库明细表 n where n.填表日期>=:起 and n.填表日期<=:止 "
                       "and n.单据类型='采购入库'%1) and r.单据类型 in ('采购入库','采购退货') and r.填表日期<=:止%2 "
                       "group by r.商品编码 having sum(case when r.单据类型='采购入库' then r.数量 else -r.数量 end)>0 "
                       "and min(case when r.单据类型='采购入库' then r.填表日期 end)>=:起")
            .arg(placeConditions(QStringLiteral("n.库房名称"), f, p), placeConditions(QStringLiteral("r.库房名称"), f, p));
    const QString sales = QStringLiteral("select d.商品编码,sum(d.数量) as 已售 from 销售明细表 d where %1 and d.商品编码 is not null "
                                         "group by d.商品编码")
                              .arg(lineConditions(f, f.from, f.to, p));
    // The totals over every article come with the rows shown, as window sums
    // taken before the limit: the receipts and sales are read once.
    Query q(main);
    openSql(q,
            QStringLiteral("select a.货号||' '||a.商品名称 as 分组,r.首次,r.入库,coalesce(s.已售,0) as 已售,"
                           "sum(r.入库) over () as 总入库,sum(coalesce(s.已售,0)) over () as 总已售 "
                           "from (%1) r join 商品列表 a on a.id=r.商品编码 left join (%2) s on s.商品编码=r.商品编码 "
                           "order by coalesce(s.已售,0)*1.0/r.入库 desc,a.货号 limit %3")
                .arg(receipts, sales)
                .arg(RowLimit),
            p);
    Money in, sold;
    if (!q.eof()) {
        in = q.money(QStringLiteral("总入库"));
        sold = q.money(QStringLiteral("总已售"));
    }
    for (; !q.eof(); q.next()) {
        const Money rin = q.money(QStringLiteral("入库")), rsold = q.money(QStringLiteral("已售"));
        r.rows.append({q.str(QStringLiteral("分组")), q.str(QStringLiteral("首次")).left(10), V(rin), V(rsold), V(percent(rsold, rin))});
    }
    r.totals = {QStringLiteral("合计"), QString(), V(in), V(sold), V(percent(sold, in))};
    r.note = QStringLiteral("期间内首次入库的商品：入库数量为到期间结束日的采购入库减采购退货，已售数量为首次入库以来的销售。");
    r.valueColumns = {4};
    return r;
}

Report stockAge(Db& main, const Filter& f)
{
    Report r;
    r.title = caption(View::StockAge);
    r.headings = {QStringLiteral("库龄"), QStringLiteral("数量"), QStringLiteral("成本金额"), QStringLiteral("零售金额")};
    QVariantMap p;
    p[QStringLiteral("止")] = Dates::day(f.to);
    // The bands by the day of the last receipt: on or after the period's end
    // less 30, 90, 180 and 365 days. Comparing the stored day with these
    // reads like the days between them and costs a comparison per stock row.
    const int limits[] = {30, 90, 180, 365};
    for (int limit : limits) p[QStringLiteral("龄%1").arg(limit)] = Dates::day(f.to.addDays(-limit));
    const auto bandOf = [&](const QString& day) {
        QString band = QStringLiteral("case when %1 is null then 6").arg(day);
        for (int i = 0; i < 4; ++i) band += QStringLiteral(" when %1>=:龄%2 then %3").arg(day).arg(limits[i]).arg(i + 1);
        return band + QStringLiteral(" else 5 end");
    };
    QString stock = QStringLiteral("s.数量>0");
    stock += placeConditions(QStringLiteral("s.库房名称"), f, p);
    // Age of a warehouse's stock of an article: days from its last receipt
    // there to the period's end. The stock row keeps the day of its last
    // receipt (最后入库); only a row received again after the period's end
    // looks up its last receipt up to the end, in the index
    // 出库入库明细表_商品.
    const QString band = QStringLiteral("case when s.最后入库 is null or s.最后入库<=:止 then %1 else (select %2 from 出库入库明细表 r "
                                        "where r.商品编码=s.商品编码 and r.库房名称=s.库房名称 and r.单据类型='采购入库' "
                                        "and r.填表日期<=:止) end")
                             .arg(bandOf(QStringLiteral("s.最后入库")), bandOf(QStringLiteral("max(r.填表日期)")));
    // The unary plus keeps SQLite from reading the stock rows article by
    // article through their index: it reads them in their own order and
    // finds each article by its key. PostgreSQL would estimate a group per
    // stock row (the band reads the row's key) and sort them all to add
    // them up; over a subquery's column it adds them up in a hash.
    Query q(main);
    openSql(q,
            QStringLiteral("select 段,sum(数量) as 数量,sum(成本金额) as 成本金额,sum(零售金额) as 零售金额 from (select %1 as 段,"
                           "s.数量,s.数量*coalesce(a.成本价,a.预设进价,0) as 成本金额,s.数量*coalesce(a.零售价格,0) as 零售金额 "
                           "from 库存总表 s join 商品列表 a on a.id=+s.商品编码 where %2%3) x group by 段 order by 段")
                .arg(band, stock, main.isPostgres() ? QStringLiteral(" offset 0") : QString()),
            p);
    const QStringList labels = {QString(), QStringLiteral("30天以内"), QStringLiteral("31-90天"), QStringLiteral("91-180天"),
                                QStringLiteral("181-365天"), QStringLiteral("一年以上"), QStringLiteral("无入库记录")};
    Money n, cost, retail;
    for (; !q.eof(); q.next()) {
        const Money qn = q.money(QStringLiteral("数量")), qc = q.money(QStringLiteral("成本金额")),
                    qr = q.money(QStringLiteral("零售金额"));
        r.rows.append({labels.value(int(q.integer(QStringLiteral("段")))), V(qn), V(qc), V(qr)});
        n += qn;
        cost += qc;
        retail += qr;
    }
    r.totals = {QStringLiteral("合计"), QVariant::fromValue(n), QVariant::fromValue(cost), QVariant::fromValue(retail)};
    r.valueColumns = {2, 3};
    r.note = QStringLiteral("库存为当前库存；库龄从各库房最后一次采购入库算到期间结束日。");
    return r;
}

}  // namespace

void setTrace(QVector<Statement>* trace) { traced = trace; }

namespace {

Report runView(Db& main, View v, const Filter& f)
{
    switch (v) {
    case View::Takings: return takings(main, f);
    case View::Tenders: return tenderView(main, f);
    case View::MarginArticle:
    case View::MarginCategory:
    case View::MarginBrand: return margin(main, v, f);
    case View::BestArticles:
    case View::SlowArticles:
    case View::BestUnits: return sellers(main, v, f);
    case View::SizeCurve: return sizeCurve(main, f);
    case View::SellThrough: return sellThrough(main, f);
    case View::StockAge: return stockAge(main, f);
    }
    return {};
}

}  // namespace

Report run(Db& main, View v, const Filter& f)
{
    if (!main.isPostgres()) return runView(main, v, f);
    // The views' estimated costs pass PostgreSQL's thresholds for compiling a
    // statement (jit): at full size the compiling took longer than the
    // statements themselves, seconds for the slow sellers. Off for the view's
    // statements only.
    // The slow sellers look up the articles sold in the period in a hashed
    // set, which the default 4 MB no longer holds at ten times the shop
    // (the server would then scan the set once per article). The other
    // views keep the default: more memory made the sell-through's plan worse.
    Transaction tx(main);
    main.execRaw(QStringLiteral("set local jit = off"));
    if (v == View::SlowArticles) main.execRaw(QStringLiteral("set local work_mem = '32MB'"));
    Report r = runView(main, v, f);
    tx.commit();
    return r;
}

}  // namespace sd::till::analysis
