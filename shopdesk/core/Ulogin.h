#pragma once
// The login dialog.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace sd {

class Db;
class TFmain;

// Looks an operator up and checks the password; plain C++, no widgets.
struct LoginResult {
    // PlainTextOffline: the operator's password is still stored as plain
    // text, which the local copy never holds: no login until the server is back.
    enum Status { Ok, NoSuchUser, WrongPassword, PlainTextOffline } status = NoSuchUser;
    QString branch;
    QString rights[6];
};
LoginResult checkLogin(const QString& name, const QString& password);
// The same against the operators of the local copy (an offline start). Names
// compare as on the server: exactly.
LoginResult checkLoginOffline(Db& localCopy, const QString& name, const QString& password);
QString plainTextOfflineMessage();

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
