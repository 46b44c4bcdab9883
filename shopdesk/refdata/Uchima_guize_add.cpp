#include "Uchima_guize_add.h"

namespace sd {

TFchima_guize_add::TFchima_guize_add(DataSet& ds, QWidget* parent)
    : NameDialog(ds, QStringLiteral("尺码规则添加"), QStringLiteral("尺码规则"), QStringLiteral("尺码规则"), EnterIgnored, parent)
{
}

}  // namespace sd
