#include "Ushangpin_chima.h"

#include "reflist.h"

namespace sd {

TFshangpin_chima::TFshangpin_chima(QWidget* parent) : ListWindow(QStringLiteral("商品尺码"), parent)
{
    const QString nothingToDelete = QStringLiteral("没有尺码规则可以删除");

    ListSpec rules = mainList(QStringLiteral("select * from 尺码规则"), {QStringLiteral("尺码规则")});
    rules.buttons = {QStringLiteral("Button3"), {}, QStringLiteral("Button4"), {}};
    rules.emptyDeleteMessage = nothingToDelete;
    Fchima_guize_add = addPageWithDialog<TFchima_guize_add>(rules, QStringLiteral("尺码规则"));

    ListSpec sizes = mainList(QStringLiteral("select * from 商品尺码"),
                              {QStringLiteral("尺码规则"), QStringLiteral("尺码")});
    sizes.buttons = {QStringLiteral("Button1"), {}, QStringLiteral("Button2"), {}};
    sizes.gridName = QStringLiteral("DBGridEh2");
    sizes.emptyDeleteMessage = nothingToDelete;
    Fshangpin_chima_add = addPageWithDialog<TFshangpin_chima_add>(sizes, QStringLiteral("尺码明细规则"));
}

}  // namespace sd
