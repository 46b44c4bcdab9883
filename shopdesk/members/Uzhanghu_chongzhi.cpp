#include "Uzhanghu_chongzhi.h"

#include "memberservice.h"
#include "memberwidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <settings.h>
#include <tenders.h>
#include <ui.h>
#include <offlinestate.h>

namespace sd {

TFzhanghu_chongzhi::TFzhanghu_chongzhi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fzhanghu_chongzhi"));
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("客户信息"), this);
    auto* form = new QFormLayout(box);
    lay->addWidget(box);
    const auto edit = [this](QFormLayout* f, const QString& label, const char* name, bool readOnly) {
        auto* e = members::named(new QLineEdit(this), name);
        e->setReadOnly(readOnly);
        f->addRow(label, e);
        return e;
    };
    Edit1 = edit(form, QStringLiteral("客户类型"), "Edit1", true);
    Edit2 = edit(form, QStringLiteral("客户地区"), "Edit2", true);
    Edit3 = edit(form, QStringLiteral("客户姓名"), "Edit3", true);
    Edit4 = edit(form, QStringLiteral("电    话"), "Edit4", true);
    Edit5 = edit(form, QStringLiteral("地    址"), "Edit5", true);
    Edit8 = edit(form, QStringLiteral("客户编号"), "Edit8", true);
    Edit9 = edit(form, QStringLiteral("会员卡号"), "Edit9", true);
    auto* money = new QFormLayout;
    lay->addLayout(money);
    Edit6 = edit(money, QStringLiteral("帐户余额"), "Edit6", true);
    Label5 = members::named(new QLabel(this), "Label5");
    Edit7 = members::named(new QLineEdit(this), "Edit7");
    money->addRow(Label5, Edit7);
    cbFukuan = members::named(new QComboBox(this), "cbFukuan");
    money->addRow(QStringLiteral("付款方式"), cbFukuan);
    Button1 = members::button(QString(), "Button1", this);
    Button2 = members::button(QStringLiteral("返回"), "Button2", this);
    members::addButtonRow(lay, {Button1, Button2});
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFzhanghu_chongzhi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFzhanghu_chongzhi::FormShow()
{
    setWindowTitle(mode);
    Label5->setText(QStringLiteral("帐户充值"));
    Button1->setText(QStringLiteral("充值"));
    cbFukuan->clear();
    ui::guarded([&] { cbFukuan->addItems(tenders::topUpTenders()); }, this);
    cbFukuan->setCurrentText(tenders::Cash);
}

void TFzhanghu_chongzhi::Button1Click()
{
    if (offline::isOffline()) {
        ui::showMessage(offline::serverNeeded(QStringLiteral("充值")), this);
        return;
    }
    ui::guarded([&] {
        members::TopUp t;
        t.amount = members::parseAmount(Edit7->text(), QStringLiteral("充值金额"));
        t.id = Edit8->text().toLongLong();
        t.name = Edit3->text();
        t.type = Edit1->text();
        t.region = Edit2->text();
        t.phone = Edit4->text();
        t.at = QDateTime::currentDateTime();
        if (!cbFukuan->currentText().isEmpty()) t.tender = cbFukuan->currentText();
        t.workstation = settings::workstationName();
        t.operatorName = AppContext.OperatorName;
        members::topUp(DM->ADOConnection1(), t);
        ui::showMessage(QStringLiteral("充值完毕"), this);
        Edit7->setText(QStringLiteral("0"));
        accept();
    }, this);
}

}  // namespace sd
