#include "Ushangpin_add.h"

#include <ui.h>

namespace sd {

bool colourGroupHasColours(Db& db, const QString& group)
{
    Query q(db);
    q.setSql(QStringLiteral("select * from 颜色列表 where 颜色组=:颜色组"));
    q.bind(QStringLiteral("颜色组"), group);
    q.open();
    return !q.eof();
}

TFshangpin_add::TFshangpin_add(DataSet& ds, QWidget* parent) : RecordDialog(ds, QStringLiteral("商品资料编辑"), parent)
{
    DBEdit1 = addEdit(QStringLiteral("商品名称"), QStringLiteral("DBEdit1"), QStringLiteral("商品名称"));
    DBComboBox1 = addCombo(QStringLiteral("商品类型"), QStringLiteral("DBComboBox1"), QStringLiteral("商品类别"));
    DBComboBox2 = addCombo(QStringLiteral("尺码规则"), QStringLiteral("DBComboBox2"), QStringLiteral("尺码规则"));
    DBComboBox3 = addCombo(QStringLiteral("颜色组"), QStringLiteral("DBComboBox3"), QStringLiteral("颜色组"));
    DBEdit2 = addEdit(QStringLiteral("零售单价"), QStringLiteral("DBEdit2"), QStringLiteral("零售价格"));
    DBEdit3 = addEdit(QStringLiteral("预设进价"), QStringLiteral("DBEdit3"), QStringLiteral("预设进价"));
    DBEdit4 = addEdit(QStringLiteral("货    号"), QStringLiteral("DBEdit4"), QStringLiteral("货号"));
    DBComboBox4 = addCombo(QStringLiteral("品    牌"), QStringLiteral("DBComboBox4"), QStringLiteral("品牌"));
}

void TFshangpin_add::FormShow()
{
    Db& db = dataSet().db();
    DBComboBox1->fill(db, QStringLiteral("select * from 商品类型"), QStringLiteral("商品类型"));
    DBComboBox2->fill(db, QStringLiteral("select * from 尺码规则"), QStringLiteral("尺码规则"));
    DBComboBox3->fill(db, QStringLiteral("select * from 颜色组"), QStringLiteral("颜色组"));
    DBComboBox4->fill(db, QStringLiteral("select * from 品牌"), QStringLiteral("品牌"));
}

bool TFshangpin_add::checkRecord()
{
    if (DBEdit4->text().isEmpty()) {
        ui::showMessage(QStringLiteral("请填写商品货号"), this);
        DBEdit4->setFocus();
        return false;
    }
    if (!colourGroupHasColours(dataSet().db(), DBComboBox3->currentText())) {
        ui::showMessage(QStringLiteral("保存失败，您选择的颜色组没有设置明细颜色！！"), this);
        return false;
    }
    return true;
}

}  // namespace sd
