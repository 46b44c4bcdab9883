#include "Ukehu_leixing_list.h"

#include <mainlists.h>

namespace sd {

TFkehu_leixing_list::TFkehu_leixing_list(QWidget* parent) : ListWindow(QStringLiteral("客户类型"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 客户类型"), {QStringLiteral("客户类型"), QStringLiteral("折扣率")});
    s.buttons = fourButtons();
    s.defaults.insert(QStringLiteral("折扣率"), 10);
    Fkehu_leixing_add = addPageWithDialog<TFkehu_leixing_add>(s);
}

}  // namespace sd
