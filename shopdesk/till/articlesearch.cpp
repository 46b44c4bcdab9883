#include "articlesearch.h"

#include <articlesearchsql.h>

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
    Db* db = &main;
    // Each page starts after the last article read; the first page is read
    // before the list changes, so a failure leaves the list as it was.
    load([db, all, text](const DataTable& sofar, int limit) {
        const qint64 after = sofar.size() ? sofar.value(sofar.size() - 1, QStringLiteral("id")).toLongLong() : 0;
        return mainwin::searchArticles(*db, all, text, after, limit);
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
