#include "articlesearchsql.h"

#include "Umain.h"

namespace sd::mainwin {

DataTable searchArticles(Db& main, bool all, const QString& text, qint64 afterId, int limit)
{
    if (!all && fixedSearchPlan(main, text)) {
        // The next articles in id order first, then those an index finds,
        // gathered apart from any order (see fixedSearchPlan).
        QVariantMap params{{QStringLiteral("id"), afterId}, {QStringLiteral("货号"), QStringLiteral("%") + text + QStringLiteral("%")}};
        DataTable near = selectAll(main,
                                   QStringLiteral("select * from (select * from 商品列表 where id>:id order by id limit %1) near "
                                                  "where 货号 ilike :货号 order by id limit %2")
                                       .arg(limit * ShortWalkFactor)
                                       .arg(limit),
                                   params);
        if (near.size() >= limit) return near;
        const IndexedSearch index = fixedSearchIndex(text);
        params.insert(index.params);
        return selectAll(main,
                         QStringLiteral("with hits as materialized (select id from 商品列表 where ") + index.condition
                             + QStringLiteral(") select * from 商品列表 where id in (select id from hits where id>:id order by id "
                                              "limit %1) order by id")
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
    QVariantMap params{{QStringLiteral("id"), afterId}};
    if (!all) params.insert(QStringLiteral("货号"), QStringLiteral("%") + text + QStringLiteral("%"));
    return selectAll(main, sql.arg(limit), params);
}

}  // namespace sd::mainwin
