#include "Uyanse_add.h"

namespace sd {

TFyanse_add::TFyanse_add(DataSet& ds, QWidget* parent)
    : GroupMemberDialog(ds,
                        {.caption = QStringLiteral("颜色信息编辑"),
                         .groupLabel = QStringLiteral("颜色组"),
                         .groupField = QStringLiteral("颜色组"),
                         .groupSql = QStringLiteral("select * from 颜色组"),
                         .groupColumn = QStringLiteral("颜色组"),
                         .leadingGroups = {},
                         .memberLabel = QStringLiteral("颜色"),
                         .memberField = QStringLiteral("颜色")},
                        parent)
{
}

}  // namespace sd
