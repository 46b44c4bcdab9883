#include "Ushangpin_chima_add.h"

namespace sd {

TFshangpin_chima_add::TFshangpin_chima_add(DataSet& ds, QWidget* parent)
    : GroupMemberDialog(ds,
                        {.caption = QStringLiteral("商品尺码编辑"),
                         .groupLabel = QStringLiteral("尺码规则"),
                         .groupField = QStringLiteral("尺码规则"),
                         .groupSql = QStringLiteral("select * from 尺码规则"),
                         .groupColumn = QStringLiteral("尺码规则"),
                         .leadingGroups = {},
                         .memberLabel = QStringLiteral("商品尺码"),
                         .memberField = QStringLiteral("尺码")},
                        parent)
{
}

}  // namespace sd
