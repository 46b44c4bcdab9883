#include "Upinpai_list.h"

#include "reflist.h"

namespace sd {

TFpinpai_list::TFpinpai_list(QWidget* parent) : ListWindow(QStringLiteral("品牌设置"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 品牌"), {QStringLiteral("品牌")});
    s.editableGrid = true;
    Fpinpai_add = addPageWithDialog<TFpinpai_add>(s);
}

}  // namespace sd
