#include "Uxiugai_mima.h"

#include "Udm.h"
#include "dialogrow.h"
#include "appcontext.h"
#include "password.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ui.h>

namespace sd {

std::optional<QString> changePassword(Db& db, const QString& name, const QString& old, const QString& fresh,
                                      const QString& repeat)
{
    if (fresh.isEmpty()) return QStringLiteral("新密码不能为空！！");
    if (fresh != repeat) return QStringLiteral("两次输入的密码不相同！！");
    Query q(db);
    q.setSql(QStringLiteral("select * from 登陆 where 用户=:用户"));
    q.bind(QStringLiteral("用户"), name);
    q.open();
    if (q.eof() || !password::verify(old, q.str(QStringLiteral("密码")))) return QStringLiteral("原密码错误！！");
    const qint64 id = q.integer(QStringLiteral("id"));
    q.setSql(QStringLiteral("update 登陆 set 密码=:密码 where id=:id"));
    q.bind(QStringLiteral("密码"), password::hash(fresh));
    q.bind(QStringLiteral("id"), id);
    q.exec();
    return std::nullopt;
}

Txiugai_mima::Txiugai_mima(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Txiugai_mima"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lay->addLayout(form);
    const auto edit = [this, form](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        form->addRow(label, e);
        return e;
    };
    Edit1 = edit("Edit1", QStringLiteral("原始密码"));
    Edit2 = edit("Edit2", QStringLiteral("新密码"));
    Edit3 = edit("Edit3", QStringLiteral("密码验证"));
    addOkCancelRow(this, lay, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void Txiugai_mima::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Txiugai_mima::FormShow()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->clear();
    Edit1->setFocus();
}

void Txiugai_mima::Button1Click()
{
    std::optional<QString> refusal;
    if (!ui::guarded([&] {
            refusal = changePassword(DM->ADOConnection1(), AppContext.OperatorName, Edit1->text(), Edit2->text(),
                                     Edit3->text());
        }, this))
        return;
    if (refusal) {
        ui::showMessage(*refusal, this);
        return;
    }
    ui::showMessage(QStringLiteral("密码修改成功！！"), this);
    accept();
}

}  // namespace sd
