#include "Ushangpin_list.h"

#include "reflist.h"

namespace sd {

TFshangpin_list::TFshangpin_list(QWidget* parent) : ListWindow(QStringLiteral("商品清单"), parent)
{
    const QStringList columns = {QStringLiteral("id"),   QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                 QStringLiteral("品牌"), QStringLiteral("货号"),     QStringLiteral("预设进价"),
                                 QStringLiteral("零售价格"), QStringLiteral("备注")};
    QStringList titles = columns;
    titles[0] = QStringLiteral("自动编码");
    ListSpec s = mainList(QStringLiteral("select * from 商品列表"), columns, titles);
    s.buttons = {QStringLiteral("Button1"), QStringLiteral("Button4"), QStringLiteral("Button2"), QStringLiteral("Button3")};
    s.defaults.insert(QStringLiteral("数量"), 0);  // a new article has no stock
    Fshangpin_add = addPageWithDialog<TFshangpin_add>(s);
    resize(860, 480);
}

}  // namespace sd
