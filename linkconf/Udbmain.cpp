#include "Udbmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <kfini.h>
#include <paths.h>
#include <ui.h>

namespace sd {

namespace {
QString kfIni() { return Paths::programFile(QStringLiteral("kf.ini")); }
}  // namespace

Tmain::Tmain(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tmain"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(220);
        return e;
    };
    Edit1 = edit("Edit1");
    Edit4 = edit("Edit4");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit3->setEchoMode(QLineEdit::Password);
    Edit1->setAccessibleName(QStringLiteral("服务器计算机或IP地址"));
    Edit4->setAccessibleName(QStringLiteral("数据库名"));
    Edit2->setAccessibleName(QStringLiteral("数据库用户名"));
    Edit3->setAccessibleName(QStringLiteral("数据库密码"));
    grid->addWidget(new QLabel(QStringLiteral("服务器计算机或IP地址："), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库名："), this), 1, 0);
    grid->addWidget(Edit4, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库用户名："), this), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库密码："), this), 3, 0);
    grid->addWidget(Edit3, 3, 1);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("测试"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    grid->addLayout(row, 4, 0, 1, 2);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Edit4);
    connect(Button1, &QPushButton::clicked, this, &Tmain::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tmain::Button2Click);
    FormShow();
}

void Tmain::FormShow()
{
    ui::guarded([this] {
        const KfIni::Connection c = KfIni(kfIni()).connection();
        Edit1->setText(c.server);
        Edit4->setText(c.database);
        Edit2->setText(c.user);
        Edit3->setText(c.password);
    }, this);
}

void Tmain::Button1Click()
{
    try {
        ADOConnection1.close();
        ADOConnection1.openPostgres(PgParams::fromServer(Edit1->text(), Edit4->text(), Edit2->text(), Edit3->text()));
        ui::showMessage(QStringLiteral("连接成功！！"), this);
    } catch (const DbError&) {
        ui::showMessage(QStringLiteral("连接失败"), this);
    }
}

void Tmain::Button2Click()
{
    ui::guarded([this] {
        KfIni(kfIni()).setConnection({Edit1->text(), Edit4->text(), Edit2->text(), Edit3->text()});
        ui::showMessage(QStringLiteral("数据库保存成功！！"), this);
    }, this);
}

}  // namespace sd
