#pragma once
// linkconf: the connection settings of the network mode.
#include <QDialog>
#include <db.h>

class QLineEdit;
class QPushButton;

namespace sd {

class Tmain : public QDialog {
    Q_OBJECT
public:
    explicit Tmain(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // server
    QLineEdit* Edit4;  // database name
    QLineEdit* Edit2;  // user
    QLineEdit* Edit3;  // password
    QPushButton* Button1;  // 测试
    QPushButton* Button2;  // 保存

    void FormShow();
    void Button1Click();
    void Button2Click();

private:
    Db ADOConnection1;
};

}  // namespace sd
