#pragma once
// Paying money into a member's stored-value account.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class TFzhanghu_chongzhi : public QDialog {
    Q_OBJECT
public:
    explicit TFzhanghu_chongzhi(QWidget* parent = nullptr);

    QString mode;  // the caption, set by the caller ("帐户充值")
    // Member: 客户类型, 客户地区, 客户姓名, 电话, 地址, 帐户余额, 充值金额, 客户编号 (id), 会员卡号.
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QLabel* Label5;
    QComboBox* cbFukuan;  // 付款方式: how the money came in, default 现金
    QPushButton *Button1, *Button2;

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace sd
