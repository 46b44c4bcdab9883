#include "Ugonghuoshang_list.h"

#include "reflist.h"

namespace sd {

TFgonghuoshang_list::TFgonghuoshang_list(QWidget* parent) : ListWindow(QStringLiteral("供货商列表"), parent)
{
    Fgonghuoshang_add = addPageWithDialog<TFgonghuoshang_add>(
        partyList(QStringLiteral("select * from 供货商"), QStringLiteral("供货商名称"), QStringLiteral("我方应付金额")));
}

}  // namespace sd
