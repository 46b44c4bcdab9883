#include "Ushangping_leibie.h"

#include "reflist.h"

namespace sd {

TFshangpin_leibie::TFshangpin_leibie(QWidget* parent) : ListWindow(QStringLiteral("商品类别设置"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 商品类型"), {QStringLiteral("商品类型")});
    s.editableGrid = true;
    Fshangpin_leibie_add = addPageWithDialog<TFshangpin_leibie_add>(s);
}

}  // namespace sd
