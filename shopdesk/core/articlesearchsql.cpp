#include "articlesearchsql.h"

#include "Umain.h"

namespace sd::mainwin {

DataTable searchArticles(Db& main, bool all, const QString& text, qint64 afterId, int limit)
{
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
