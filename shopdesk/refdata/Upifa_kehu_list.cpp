#include "Upifa_kehu_list.h"

#include "reflist.h"

namespace sd {

TFpifa_kehu_list::TFpifa_kehu_list(QWidget* parent) : ListWindow(QStringLiteral("批发客户资料"), parent)
{
    Fpifa_kehu_add = addPageWithDialog<TFpifa_kehu_add>(
        partyList(QStringLiteral("select * from 批发客户资料"), QStringLiteral("客户名称"), QStringLiteral("我方应收金额")));
}

}  // namespace sd
