#include "Upifa_kehu_add.h"

#include <ui.h>

namespace sd {

TFpifa_kehu_add::TFpifa_kehu_add(DataSet& ds, QWidget* parent)
    : PartyDialog(ds,
                  {.caption = QStringLiteral("批发客户信息编辑"),
                   .nameLabel = QStringLiteral("客户名称"),
                   .nameField = QStringLiteral("客户名称"),
                   .balanceLabel = QStringLiteral("期初应收"),
                   .balanceField = QStringLiteral("我方应收金额"),
                   .balanceNote = QStringLiteral("期初时该客户欠我方的货款")},
                  parent)
{
}

bool TFpifa_kehu_add::checkRecord()
{
    const QString name = DBEdit1->text().trimmed();
    if (name.isEmpty()) {
        ui::showMessage(QStringLiteral("客户姓名不能为空"), this);
        DBEdit1->setFocus();
        return false;
    }
    if (name != DBEdit1->text()) dataSet().setField(DBEdit1->field(), name);
    return PartyDialog::checkRecord();
}

}  // namespace sd
