#include "Ucaozuoyuan_add.h"

#include "Ucaozuoyuan_list.h"
#include "Udm.h"
#include "appcontext.h"
#include "dialogrow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ui.h>

namespace sd {

Tcaozuoyuan_add::Tcaozuoyuan_add(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tcaozuoyuan_add"));
    setWindowTitle(QStringLiteral("操作员添加"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lay->addLayout(form);
    const auto edit = [this](const char* name, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit1 = edit("Edit1", false);
    Edit2 = edit("Edit2", true);
    Edit3 = edit("Edit3", true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("用户"), Edit1);
    form->addRow(QStringLiteral("密码"), Edit2);
    form->addRow(QStringLiteral("重复密码"), Edit3);
    form->addRow(QStringLiteral("部门"), ComboBox1);
    addOkCancelRow(this, lay, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void Tcaozuoyuan_add::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tcaozuoyuan_add::FormShow()
{
    Edit2->clear();
    Edit3->clear();
    ui::guarded([this] {
        Db& db = DM->ADOConnection1();
        ComboBox1->clear();
        ComboBox1->addItems(operators::branches(db));
        ComboBox1->setEditText(QString());
        if (!EditId) return;
        Query q(db);
        q.setSql(QStringLiteral("select * from 登陆 where id=:id"));
        q.bind(QStringLiteral("id"), *EditId);
        q.open();
        if (q.eof()) return;
        Edit1->setText(q.str(QStringLiteral("用户")));
        ComboBox1->setEditText(q.str(QStringLiteral("部门")));
        Edit1->setReadOnly(Edit1->text() == QStringLiteral("admin"));  // the administrator keeps the name
    }, this);
}

void Tcaozuoyuan_add::Button1Click()
{
    const operators::Entry e{EditId, Edit1->text(), Edit2->text(), Edit3->text(), ComboBox1->currentText()};
    std::optional<QString> refusal;
    bool self = false;  // the logged-in operator's own row, found as login finds it
    if (!ui::guarded([&] {
            Db& db = DM->ADOConnection1();
            self = EditId && operators::idOf(db, AppContext.OperatorName) == EditId;
            refusal = operators::save(db, e);
        }, this))
        return;
    if (refusal) {
        ui::showMessage(*refusal, this);
        return;
    }
    // Renamed oneself: still oneself to the operators window's checks.
    if (self) AppContext.OperatorName = e.name;
    if (EditId) ui::showMessage(QStringLiteral("修改完毕"), this);
    accept();
}

}  // namespace sd
