#include "sizecolour.h"

namespace sd {

namespace {
QStringList column(Db& db, const QString& sql, const QString& param, const QString& value, const QString& field)
{
    QStringList out;
    Query q(db);
    q.setSql(sql);
    q.bind(param, value);
    q.open();
    for (; !q.eof(); q.next()) out << q.str(field);
    return out;
}
}  // namespace

QStringList sizesOf(Db& main, const QString& sizeRule)
{
    return column(main, QStringLiteral("select * from 商品尺码 where 尺码规则=:尺码规则"), QStringLiteral("尺码规则"),
                  sizeRule, QStringLiteral("尺码"));
}

QStringList coloursOf(Db& main, const QString& colourGroup)
{
    return column(main, QStringLiteral("select * from 颜色列表 where 颜色组=:颜色组"), QStringLiteral("颜色组"),
                  colourGroup, QStringLiteral("颜色"));
}

}  // namespace sd
