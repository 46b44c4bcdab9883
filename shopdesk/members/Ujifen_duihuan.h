#pragma once
// Exchanging a member's points for a gift of the gift catalogue.
#include <QDialog>
#include <QVariant>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class TFjifen_duihuan : public QDialog {
    Q_OBJECT
public:
    explicit TFjifen_duihuan(QWidget* parent = nullptr);

    QLineEdit* Edit3;       // 手工编码
    QPushButton* Button7;   // 查询
    QLabel* Label14;        // 客户编号, "无" when no member is chosen
    QComboBox* ComboBox3;   // 客户姓名
    QLineEdit* Edit4;       // 客户单位
    QComboBox* ComboBox7;   // 会员级别
    QLineEdit* Edit7;       // 当前积分
    QLineEdit* Edit9;       // 电话号码
    QLineEdit* Edt_dz;      // 联系地址
    QDateEdit* dp1;         // 兑换日期
    QComboBox* ComboBox1;   // 兑换商品
    QLineEdit* Edit1;       // 等价积分
    QLineEdit* Edit6;       // 兑换备注
    QPushButton *Button1, *Button3;

    void FormShow();
    void Button7Click();
    void ComboBox1Change();
    void Button1Click();
    // Shows a member found or picked; `field` gives a 零售会员 column's value.
    void showMember(const std::function<QVariant(const QString&)>& field);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pickMember(const QString& phoneSearch);
};

}  // namespace sd
