#include "Ufendian_add.h"

namespace sd {

TFfendian_add::TFfendian_add(DataSet& ds, QWidget* parent)
    : NameDialog(ds, QStringLiteral("分店信息编辑"), QStringLiteral("分店名称"), QStringLiteral("分店"), EnterConfirms, parent)
{
}

}  // namespace sd
