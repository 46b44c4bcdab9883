#include "Ujifen_shangpin.h"

#include <mainlists.h>
#include <ui.h>

namespace sd {

TFjifen_shangpin_add::TFjifen_shangpin_add(DataSet& ds, QWidget* parent)
    : RecordDialog(ds, QStringLiteral("积分兑换商品编辑"), parent)
{
    DBEdit1 = addEdit(QStringLiteral("商品名称"), QStringLiteral("DBEdit1"), QStringLiteral("商品名称"));
    DBEdit2 = addEdit(QStringLiteral("兑换积分"), QStringLiteral("DBEdit2"), QStringLiteral("兑换积分"));
}

bool TFjifen_shangpin_add::checkRecord()
{
    if (DBEdit1->text().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("请输入商品名称"), this);
        DBEdit1->setFocus();
        return false;
    }
    // What is no number at all is refused when the row is written.
    const auto points = Money::tryParse(DBEdit2->text());
    if (!points || *points <= Money()) {
        ui::showMessage(QStringLiteral("兑换积分必须大于0"), this);
        DBEdit2->setFocus();
        return false;
    }
    return true;
}

TFjifen_shangpin::TFjifen_shangpin(QWidget* parent) : ListWindow(QStringLiteral("积分兑换商品"), parent)
{
    ListSpec s = mainList(QStringLiteral("select * from 积分兑换商品"), {QStringLiteral("商品名称"), QStringLiteral("兑换积分")});
    s.buttons = fourButtons();
    Fjifen_shangpin_add = addPageWithDialog<TFjifen_shangpin_add>(s);
}

}  // namespace sd
