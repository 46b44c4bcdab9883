#include "Ulogin.h"

#include "Udm.h"
#include "Umain.h"
#include "appcontext.h"
#include "offlinestate.h"
#include "password.h"
#include "settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <applog.h>
#include <db.h>
#include <paths.h>
#include <ui.h>

namespace sd {

namespace {

// A password kept as plain text (from before hashing) becomes its hash at the
// first login that proves it. The row is found by its key and the old value:
// a password changed meanwhile elsewhere stays. A failure costs the login
// nothing; the next login tries again.
void replaceLegacyPassword(qint64 id, const QString& stored, const QString& typed)
{
    try {
        Query u(DM->ADOConnection1());
        u.setSql(QStringLiteral("update 登陆 set 密码=:new where id=:id and 密码=:old"));
        u.bind(QStringLiteral("new"), password::hash(typed));
        u.bind(QStringLiteral("id"), id);
        u.bind(QStringLiteral("old"), stored);
        u.exec();
    } catch (const DbError& e) {
        AppLog::write(QStringLiteral("明文密码没有换成散列值：") + e.text);
    }
}

// The local copy's 登陆 has the server's 用户, 部门 and rights; 密码 only
// when it is a hash, and 明文 = 1 where the server's is still plain text.
LoginResult checkLoginOn(Db& db, bool localCopy, const QString& name, const QString& password)
{
    LoginResult r;
    Query q(db);
    q.setSql(QStringLiteral("select * from 登陆 where 用户=:nm"));
    q.bind(QStringLiteral("nm"), name);
    q.open();
    if (q.eof()) {
        r.status = LoginResult::NoSuchUser;
        return r;
    }
    if (localCopy && q.integer(QStringLiteral("明文")) != 0) {
        r.status = LoginResult::PlainTextOffline;
        return r;
    }
    const QString stored = q.str(QStringLiteral("密码"));
    // A copy's password is a hash or nothing: never compared as plain text.
    if ((localCopy && !password::isHash(stored)) || !password::verify(password, stored)) {
        r.status = LoginResult::WrongPassword;
        return r;
    }
    if (!localCopy && !password::isHash(stored)) replaceLegacyPassword(q.integer(QStringLiteral("id")), stored, password);
    r.status = LoginResult::Ok;
    r.branch = q.str(QStringLiteral("部门"));
    for (int i = 1; i <= 5; ++i) r.rights[i] = q.str(QStringLiteral("Right%1").arg(i));
    return r;
}

}  // namespace

LoginResult checkLogin(const QString& name, const QString& password)
{
    return checkLoginOn(DM->ADOConnection1(), false, name, password);
}

LoginResult checkLoginOffline(Db& localCopy, const QString& name, const QString& password)
{
    return checkLoginOn(localCopy, true, name, password);
}

QString plainTextOfflineMessage()
{
    return QStringLiteral("服务器连接不上，现在只能离线登录。这个操作员的密码还是旧的明文形式，本机不保存明文密码，"
                          "所以不能离线登录。请用其他操作员登录，或等服务器恢复后登录一次（密码会自动改存为加密形式）。");
}

namespace {

// Offline start: the operators come from the local copy.
template <class F>
void withLoginDb(F&& f)
{
    if (!DM->startedOffline()) {
        f(DM->ADOConnection1(), false);
        return;
    }
    Db local;
    local.openExistingSqlite(offline::localCopyFile(Paths::dataDir()), {QStringLiteral("登陆")});
    f(local, true);
}

}  // namespace

TFlogin::TFlogin(TFmain* main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("TFlogin"));
    setWindowTitle(QStringLiteral("登陆"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    auto* userLabel = new QLabel(QStringLiteral("用户名"), this);
    grid->addWidget(userLabel, 0, 0);
    ComboBox1 = new QComboBox(this);
    userLabel->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(userLabel->text());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(180);
    grid->addWidget(ComboBox1, 0, 1);
    auto* passwordLabel = new QLabel(QStringLiteral("密码"), this);
    grid->addWidget(passwordLabel, 1, 0);
    Edit2 = new QLineEdit(this);
    passwordLabel->setBuddy(Edit2);
    Edit2->setAccessibleName(passwordLabel->text());
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    grid->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("登陆"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(sizeHint());

    connect(BitBtn1, &QPushButton::clicked, this, &TFlogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the password box logs in.
    connect(Edit2, &QLineEdit::returnPressed, this, &TFlogin::BitBtn1Click);
    FormShow();
}

void TFlogin::FormShow()
{
    ComboBox1->clear();
    ComboBox1->setEditText(QStringLiteral("admin"));
    ui::guarded([this] {
        withLoginDb([this](Db& db, bool) {
            Query q(db);
            q.setSql(QStringLiteral("select * from 登陆"));
            q.open();
            for (; !q.eof(); q.next()) ComboBox1->addItem(q.str(QStringLiteral("用户")));
        });
    }, this);
    ComboBox1->setEditText(QStringLiteral("admin"));
    Edit2->setFocus();
}

void TFlogin::BitBtn1Click()
{
    ui::guarded([this] {
        const QString name = ComboBox1->currentText();
        LoginResult r;
        withLoginDb([&](Db& db, bool localCopy) {
            r = localCopy ? checkLoginOffline(db, name, Edit2->text()) : checkLogin(name, Edit2->text());
        });
        if (r.status == LoginResult::PlainTextOffline) {
            ui::showMessage(plainTextOfflineMessage(), this);
            return;
        }
        if (r.status == LoginResult::NoSuchUser) {
            ui::showMessage(QStringLiteral("无此用户名！！"), this);
            return;
        }
        if (r.status == LoginResult::WrongPassword) {
            ui::showMessage(QStringLiteral("密码错误！！"), this);
            return;
        }
        AppContext.OperatorName = name;
        AppContext.OperatorBranch = r.branch;
        for (int i = 1; i <= 5; ++i) AppContext.Rights[i] = r.rights[i];
        settings::loadIntoAppContext();
        if (main_) main_->loggedIn();
        accept();
    }, this);
}

}  // namespace sd
