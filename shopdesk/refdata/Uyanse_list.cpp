#include "Uyanse_list.h"

#include "reflist.h"

#include <QTabWidget>

namespace sd {

TFyanse_list::TFyanse_list(QWidget* parent) : ListWindow(QStringLiteral("颜色设置"), parent)
{
    ListSpec groups = mainList(QStringLiteral("select * from 颜色组"), {QStringLiteral("颜色组")});
    groups.buttons = {QStringLiteral("Button1"), {}, QStringLiteral("Button2"), {}};
    Fyanse_fenlei_add = addPageWithDialog<TFyanse_fenlei_add>(groups, QStringLiteral("颜色分类"));

    ListSpec colours = mainList(QStringLiteral("select * from 颜色列表"),
                                {QStringLiteral("颜色组"), QStringLiteral("颜色")});
    colours.buttons = {QStringLiteral("Button3"), {}, QStringLiteral("Button4"), QStringLiteral("Button5")};
    colours.gridName = QStringLiteral("DBGridEh2");
    Fyanse_add = addPageWithDialog<TFyanse_add>(colours, QStringLiteral("颜色明细设置"));
}

void TFyanse_list::FormShow()
{
    tabs()->setCurrentIndex(0);
    ListWindow::FormShow();
}

}  // namespace sd
