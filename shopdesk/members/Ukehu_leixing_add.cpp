#include "Ukehu_leixing_add.h"

#include <ui.h>

namespace sd {

TFkehu_leixing_add::TFkehu_leixing_add(DataSet& ds, QWidget* parent)
    : RecordDialog(ds, QStringLiteral("客户类型编辑"), parent)
{
    DBEdit1 = addEdit(QStringLiteral("客户类型"), QStringLiteral("DBEdit1"), QStringLiteral("客户类型"));
    DBEdit2 = addEdit(QStringLiteral("折扣率"), QStringLiteral("DBEdit2"), QStringLiteral("折扣率"));
}

bool TFkehu_leixing_add::checkRecord()
{
    // What is no number at all is refused when the row is written.
    const auto rate = Money::tryParse(DBEdit2->text());
    if (rate && *rate <= Money()) {
        ui::showMessage(QStringLiteral("折扣率必须大于0（10为不打折，8为八折）"), this);
        DBEdit2->setFocus();
        return false;
    }
    return true;
}

}  // namespace sd
