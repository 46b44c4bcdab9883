#include "Upinpai_add.h"

namespace sd {

TFpinpai_add::TFpinpai_add(DataSet& ds, QWidget* parent)
    : NameDialog(ds, QStringLiteral("品牌编辑"), QStringLiteral("品牌名称"), QStringLiteral("品牌"), EnterConfirms, parent)
{
}

}  // namespace sd
