#include "articlesearch.h"

#include <Umain.h>

namespace sd::till {

ArticleSearchModel::ArticleSearchModel(QObject* parent) : PagedTableModel(parent)
{
    setColumns({QStringLiteral("ID"), QStringLiteral("商品名称"), QStringLiteral("货号"), QStringLiteral("商品类别"),
                QStringLiteral("零售价格"), QStringLiteral("颜色组"), QStringLiteral("数量"), QStringLiteral("备注")},
               {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"), QStringLiteral("商品类别"),
                QStringLiteral("零售价格"), QStringLiteral("颜色组"), QStringLiteral("数量"), QStringLiteral("备注")},
               {QStringLiteral("零售价格"), QStringLiteral("数量")});
}

void ArticleSearchModel::search(Db& main, const QString& text) { start(main, false, text); }
void ArticleSearchModel::listAll(Db& main) { start(main, true, QString()); }

void ArticleSearchModel::start(Db& main, bool all, const QString& text)
{
    const bool indexed = !all && mainwin::hasArticleNumberIndex(main, text);
    const QString sql =
        (all ? QStringLiteral("select * from 商品列表 where id>:id order by id limit %1")
         : indexed ? QStringLiteral("select * from 商品列表 where id in (select rowid from 商品列表_货号 where 货号 like :货号) "
                                    "and id>:id order by id limit %1")
                   : QStringLiteral("select * from 商品列表 where 货号 ") + mainwin::likeAnyCase(main) +
                         QStringLiteral(" :货号 and id>:id order by id limit %1"));
    const QString like = QStringLiteral("%") + text + QStringLiteral("%");
    Db* db = &main;
    // Each page starts after the last article read; the first page is read
    // before the list changes, so a failure leaves the list as it was.
    load([db, sql, all, like](const DataTable& sofar, int limit) {
        QVariantMap params{{QStringLiteral("id"), sofar.size() ? sofar.value(sofar.size() - 1, QStringLiteral("id")).toLongLong() : 0}};
        if (!all) params.insert(QStringLiteral("货号"), like);
        return selectAll(*db, sql.arg(limit), params);
    }, PageSize);
}

Article ArticleSearchModel::articleAt(int row) const
{
    Article a;
    if (row < 0 || row >= rowCount()) return a;
    const auto v = [&](const char* f) { return field(row, QString::fromUtf8(f)); };
    a.id = v("id").toLongLong();
    a.number = v("货号").toString();
    a.name = v("商品名称").toString();
    a.category = v("商品类别").toString();
    a.sizeRule = v("尺码规则").toString();
    a.colourGroup = v("颜色组").toString();
    a.retailPrice = Money::fromVariant(v("零售价格"));
    return a;
}

}  // namespace sd::till
