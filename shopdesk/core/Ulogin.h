#pragma once
// The login dialog.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace sd {

class TFmain;

// Looks an operator up and checks the password; plain C++, no widgets.
struct LoginResult {
    enum Status { Ok, NoSuchUser, WrongPassword } status = NoSuchUser;
    QString branch;
    QString rights[6];
};
LoginResult checkLogin(const QString& name, const QString& password);

class TFlogin : public QDialog {
    Q_OBJECT
public:
    explicit TFlogin(TFmain* main, QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void FormShow();
    void BitBtn1Click();

private:
    TFmain* main_;
};

}  // namespace sd
