#include "Ukehu_leixing_add.h"

namespace sd {

TFkehu_leixing_add::TFkehu_leixing_add(DataSet& ds, QWidget* parent)
    : RecordDialog(ds, QStringLiteral("客户类型编辑"), parent)
{
    DBEdit1 = addEdit(QStringLiteral("客户类型"), QStringLiteral("DBEdit1"), QStringLiteral("客户类型"));
    DBEdit2 = addEdit(QStringLiteral("折扣率"), QStringLiteral("DBEdit2"), QStringLiteral("折扣率"));
}

}  // namespace sd
