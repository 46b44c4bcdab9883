#pragma once
// The top-up records by period and member, with the sum of the amounts;
// the same window lists the points redemptions (积分兑换记录), also by gift.
#include <QDialog>

class QComboBox;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class DataGrid;

class TFchongzhi_jilu : public QDialog {
    Q_OBJECT
public:
    enum Records { TopUps, Redemptions };
    explicit TFchongzhi_jilu(QWidget* parent = nullptr, Records records = TopUps);

    DataGrid* DBGridEh1;
    QDateEdit *dp1, *dp2;
    QCheckBox *CheckBox1, *CheckBox2;  // 充值时间, 选择客户
    QLineEdit* Edit1;                  // the picked member's name
    QLabel* Label3;                    // the picked member's id (hidden)
    QPushButton *SpeedButton1, *Button1, *Button2;
    QCheckBox* CheckBox3 = nullptr;    // 兑换礼品 (redemptions)
    QComboBox* ComboBox1 = nullptr;    // the gift

    void FormShow();
    void SpeedButton1Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Records records_;
};

}  // namespace sd
