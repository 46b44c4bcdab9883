#include "Ufendian_shezhi.h"

#include "reflist.h"

namespace sd {

TFfendian_shezhi::TFfendian_shezhi(QWidget* parent) : ListWindow(QStringLiteral("分店设置"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 分店"), {QStringLiteral("分店")});
    s.buttons = fourButtons();
    Ffendian_add = addPageWithDialog<TFfendian_add>(s);
}

}  // namespace sd
