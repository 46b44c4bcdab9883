#pragma once
// The operator dialog: creates an operator, or changes one's name, password
// and branch. Opened without blocking by the operators dialog; frees itself
// when closed.
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace sd {

class Tcaozuoyuan_add : public QDialog {
    Q_OBJECT
public:
    explicit Tcaozuoyuan_add(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // 用户
    QLineEdit* Edit2;  // 密码
    QLineEdit* Edit3;  // 重复密码
    QComboBox* ComboBox1;  // 部门
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 取消
    std::optional<qint64> EditId;  // the operator being changed; none for a new one

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace sd
