#pragma once
#include <listwindow.h>

namespace sd {

// True when the colour group has at least one colour in 颜色列表.
bool colourGroupHasColours(Db& db, const QString& group);

// The article editor: edits the article list's current row.
class TFshangpin_add : public RecordDialog {
    Q_OBJECT
public:
    explicit TFshangpin_add(DataSet& ds, QWidget* parent = nullptr);
    DBEdit* DBEdit1;            // 商品名称
    DBComboBox* DBComboBox1;    // 商品类型 -> 商品类别
    DBComboBox* DBComboBox2;    // 尺码规则
    DBComboBox* DBComboBox3;    // 颜色组
    DBEdit* DBEdit2;            // 零售单价 -> 零售价格
    DBEdit* DBEdit3;            // 预设进价
    DBEdit* DBEdit4;            // 货号
    DBComboBox* DBComboBox4;    // 品牌

protected:
    // The article number is required; the colour group must have colours.
    bool checkRecord() override;
    // Fills the four drop-downs.
    void FormShow() override;
};

}  // namespace sd
