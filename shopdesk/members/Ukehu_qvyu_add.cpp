#include "Ukehu_qvyu_add.h"

namespace sd {

TFkehu_qvyu_add::TFkehu_qvyu_add(DataSet& ds, QWidget* parent) : RecordDialog(ds, QStringLiteral("客户区域编辑"), parent)
{
    DBEdit1 = addEdit(QStringLiteral("客户区域"), QStringLiteral("DBEdit1"), QStringLiteral("区域"));
}

}  // namespace sd
