#include "articlesearchsql.h"

#include "Umain.h"
#include "schema.h"

namespace sd::mainwin {

DataTable searchArticles(Db& main, bool all, const QString& text, qint64 afterId, int limit)
{
    QVariantMap params{{QStringLiteral("id"), afterId}};
    if (!all) params.insert(QStringLiteral("货号"), QStringLiteral("%") + text + QStringLiteral("%"));
    if (const auto grams = all ? std::nullopt : articleGramsFor(main, text)) {
        // The articles holding the text as a piece, in id order, until the
        // page is full (each checked on its own, so that the walk stops there).
        params.insert(QStringLiteral("字组"), text);
        return selectAll(main,
                         QStringLiteral("select * from 商品列表 where id in (select p.商品编码 from %1 p where p.%4=lower(:字组) "
                                        "and p.商品编码>:id and (select 1 from 商品列表 a where a.id=p.商品编码 and a.货号 %2 :货号) "
                                        "is not null order by p.商品编码 limit %3) order by id")
                             .arg(grams->table, likeAnyCase(main))
                             .arg(limit)
                             .arg(grams->column),
                         params);
    }
    if (!all && fixedSearchPlan(main, text)) {
        // The next articles in id order first, then those the trigram index
        // finds, gathered apart from any order (see fixedSearchPlan).
        DataTable near = selectAll(main,
                                   QStringLiteral("select * from (select * from 商品列表 where id>:id order by id limit %1) near "
                                                  "where 货号 ilike :货号 order by id limit %2")
                                       .arg(limit * ShortWalkFactor)
                                       .arg(limit),
                                   params);
        if (near.size() >= limit) return near;
        return selectAll(main,
                         QStringLiteral("with hits as materialized (select id from 商品列表 where 货号 ilike :货号) select * from "
                                        "商品列表 where id in (select id from hits where id>:id order by id limit %1) order by id")
                             .arg(limit),
                         params);
    }
    const bool indexed = !all && hasArticleNumberIndex(main, text);
    const QString sql =
        (all ? QStringLiteral("select * from 商品列表 where id>:id order by id limit %1")
         : indexed ? QStringLiteral("select * from 商品列表 where id in (select rowid from 商品列表_货号 where 货号 like :货号) "
                                    "and id>:id order by id limit %1")
                   : QStringLiteral("select * from 商品列表 where 货号 ") + likeAnyCase(main) +
                         QStringLiteral(" :货号 and id>:id order by id limit %1"));
    return selectAll(main, sql.arg(limit), params);
}

}  // namespace sd::mainwin
