#include "Ukehu_qvyu_list.h"

#include <mainlists.h>

namespace sd {

TFkehu_qvyu_list::TFkehu_qvyu_list(QWidget* parent) : ListWindow(QStringLiteral("客户区域"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 区域"), {QStringLiteral("区域")});
    s.buttons = fourButtons();
    Fkehu_qvyu_add = addPageWithDialog<TFkehu_qvyu_add>(s);
}

}  // namespace sd
