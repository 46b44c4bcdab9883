#pragma once
// Member search at the till ("输入会员卡号").
#include <QDialog>
#include <QString>
#include <money.h>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace sd {
class DataTableModel;
}

namespace sd::till {

class TFhuiyuan : public QDialog {
    Q_OBJECT
public:
    explicit TFhuiyuan(QWidget* parent = nullptr);

    // Results, read by the till after the dialog; empty unless a member was taken.
    QString cardNumber;    // 手工编码
    QString memberName;    // 客户姓名
    QString points;        // 积分
    QString memberType;    // 客户类型
    QString balance;       // 帐户余额
    // The type's 折扣率 × 10, a percentage; none when the type has no rate.
    std::optional<Money> typeDiscount;

    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QTableView* DBGridEh1;

    void Button1Click();     // search
    void DBGridEh1Choose();  // take the current member and close

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DataTableModel* model_;
};

}  // namespace sd::till
