#include "Ukufang_list.h"

#include "reflist.h"

namespace sd {

TFkufang_list::TFkufang_list(QWidget* parent) : ListWindow(QStringLiteral("库房列表"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 库房名称"),
                          {QStringLiteral("所属分店"), QStringLiteral("库房名称")});
    s.buttons = fourButtons();
    s.editableGrid = true;
    Fkufang_add = addPageWithDialog<TFkufang_add>(s);
}

}  // namespace sd
