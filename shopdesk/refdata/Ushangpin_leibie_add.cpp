#include "Ushangpin_leibie_add.h"

#include <QPushButton>

namespace sd {

TFshangpin_leibie_add::TFshangpin_leibie_add(DataSet& ds, QWidget* parent)
    : NameDialog(ds, QStringLiteral("商品类别编辑"), QStringLiteral("商品类别"), QStringLiteral("商品类型"), EnterConfirms,
                 parent)
{
    Button2->setText(QStringLiteral("退出"));
}

}  // namespace sd
