#include "Ukufang_add.h"

namespace sd {

// The owner is the head office "总部", one of the branches, or any typed name.
TFkufang_add::TFkufang_add(DataSet& ds, QWidget* parent)
    : GroupMemberDialog(ds,
                        {.caption = QStringLiteral("库房信息编辑"),
                         .groupLabel = QStringLiteral("所属分店"),
                         .groupField = QStringLiteral("所属分店"),
                         .groupSql = QStringLiteral("select * from 分店"),
                         .groupColumn = QStringLiteral("分店"),
                         .leadingGroups = {QStringLiteral("总部")},
                         .memberLabel = QStringLiteral("库房名称"),
                         .memberField = QStringLiteral("库房名称")},
                        parent)
{
}

}  // namespace sd
