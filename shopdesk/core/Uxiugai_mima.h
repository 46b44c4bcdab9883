#pragma once
// Password change: the logged-in operator changes their own password.
#include <QDialog>
#include <db.h>
#include <optional>

class QLineEdit;
class QPushButton;

namespace sd {

// Checks the old password of `name` (hash or legacy plain text) and stores
// the salted hash of the new one. Returns the refusal message, or nothing
// when the password was changed.
std::optional<QString> changePassword(Db& db, const QString& name, const QString& old, const QString& fresh,
                                      const QString& repeat);

class Txiugai_mima : public QDialog {
    Q_OBJECT
public:
    explicit Txiugai_mima(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // 原始密码
    QLineEdit* Edit2;  // 新密码
    QLineEdit* Edit3;  // 密码验证
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 取消

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace sd
