#pragma once
// The statement window of a supplier (供货商对账单) or a trade customer
// (批发客户对账单): the party, the period, the documents with the running
// balance, printed through the report engine and exported to .xlsx.
#include "statement.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace sd {
class DataGrid;
}

namespace sd::stock {

class TFduizhang : public QDialog {
    Q_OBJECT
public:
    TFduizhang(QWidget* parent, StatementParty party);

    QComboBox* ComboBox1;  // the party
    QDateEdit *dp1, *dp2;
    QPushButton* Button1;  // 查询
    QPushButton* Button2;  // 打印
    QPushButton* Button3;  // 导出到excel
    QPushButton* Button4;  // 退出
    DataGrid* DBGridEh1;
    QLabel* Label1;        // 期初余额 … 期末余额 …

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The statement last queried, and its title.
    const std::optional<Statement>& shown() const { return shown_; }
    QString title() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    StatementParty party_;
    std::optional<Statement> shown_;
    QString shownName_;
    QDate shownFrom_, shownTo_;
};

}  // namespace sd::stock
