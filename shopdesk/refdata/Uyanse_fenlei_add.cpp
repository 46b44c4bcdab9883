#include "Uyanse_fenlei_add.h"

namespace sd {

TFyanse_fenlei_add::TFyanse_fenlei_add(DataSet& ds, QWidget* parent)
    : NameDialog(ds, QStringLiteral("颜色组编辑"), QStringLiteral("颜色组"), QStringLiteral("颜色组"), EnterConfirms, parent)
{
}

}  // namespace sd
