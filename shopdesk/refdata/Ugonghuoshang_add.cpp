#include "Ugonghuoshang_add.h"

namespace sd {

TFgonghuoshang_add::TFgonghuoshang_add(DataSet& ds, QWidget* parent)
    : PartyDialog(ds,
                  {.caption = QStringLiteral("供货商信息编辑"),
                   .nameLabel = QStringLiteral("供货商名称"),
                   .nameField = QStringLiteral("供货商名称"),
                   .balanceLabel = QStringLiteral("期初应付"),
                   .balanceField = QStringLiteral("我方应付金额"),
                   .balanceNote = QStringLiteral("期初时我方欠此供货商的货款金额")},
                  parent)
{
}

}  // namespace sd
