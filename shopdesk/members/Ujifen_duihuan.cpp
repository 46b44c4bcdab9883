#include "Ujifen_duihuan.h"

#include "Ukehu_list.h"
#include "memberservice.h"
#include "memberwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <ui.h>
#include <winregistry.h>

namespace sd {

namespace {

const QString NoMember = QStringLiteral("无");

}  // namespace

TFjifen_duihuan::TFjifen_duihuan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fjifen_duihuan"));
    setWindowTitle(QStringLiteral("积分兑换"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lay->addLayout(form);
    using members::named;
    const auto edit = [&](const char* name, bool readOnly = false) {
        auto* e = named(new QLineEdit(this), name);
        e->setReadOnly(readOnly);
        return e;
    };
    const auto combo = [&](const char* name) {
        auto* c = named(new QComboBox(this), name);
        c->setEditable(true);
        return c;
    };
    Edit3 = edit("Edit3");
    Button7 = members::button(QStringLiteral("查询"), "Button7", this);
    auto* card = new QHBoxLayout;
    card->addWidget(Edit3);
    card->addWidget(Button7);
    form->addRow(QStringLiteral("手工编码"), card);
    Label14 = named(new QLabel(NoMember, this), "Label14");
    form->addRow(QStringLiteral("客户编号"), Label14);
    ComboBox3 = combo("ComboBox3");
    form->addRow(QStringLiteral("客户姓名"), ComboBox3);
    Edit4 = edit("Edit4");
    form->addRow(QStringLiteral("客户单位"), Edit4);
    ComboBox7 = combo("ComboBox7");
    form->addRow(QStringLiteral("会员级别"), ComboBox7);
    Edit7 = edit("Edit7", true);
    form->addRow(QStringLiteral("当前积分"), Edit7);
    Edit9 = edit("Edit9");
    form->addRow(QStringLiteral("电话号码"), Edit9);
    Edt_dz = edit("Edt_dz");
    form->addRow(QStringLiteral("联系地址"), Edt_dz);
    dp1 = named(new QDateEdit(this), "dp1");
    dp1->setCalendarPopup(true);
    dp1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("兑换日期"), dp1);
    ComboBox1 = combo("ComboBox1");
    form->addRow(QStringLiteral("兑换商品"), ComboBox1);
    Edit1 = edit("Edit1", true);
    form->addRow(QStringLiteral("等价积分"), Edit1);
    Edit6 = edit("Edit6");
    form->addRow(QStringLiteral("兑换备注"), Edit6);
    Button1 = members::button(QStringLiteral("兑换(&S)"), "Button1", this);
    Button3 = members::button(QStringLiteral("退出(&C)"), "Button3", this);
    members::addButtonRow(lay, {Button1, Button3});

    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
}

void TFjifen_duihuan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFjifen_duihuan::FormShow()
{
    ComboBox7->setEditText({});
    Edit3->clear();
    ComboBox3->setEditText({});
    Edit4->clear();
    Edt_dz->clear();
    Edit9->clear();
    Edit7->clear();
    Label14->setText(NoMember);
    dp1->setDate(QDate::currentDate());
    ui::guarded([&] {
        const DataTable gifts = selectAll(DM->ADOConnection1(), QStringLiteral("select * from 积分兑换商品"));
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        for (int i = 0; i < gifts.size(); ++i) ComboBox1->addItem(gifts.value(i, QStringLiteral("商品名称")).toString());
        ComboBox1->setEditText({});
    }, this);
    Edit1->clear();
    Edit6->clear();
}

void TFjifen_duihuan::pickMember(const QString& phoneSearch)
{
    auto* list = qobject_cast<Tkehu_list*>(windows::instance(QStringLiteral("Tkehu_list"), parentWidget()));
    if (!list) return;
    if (!phoneSearch.isEmpty()) list->Edit1->setText(phoneSearch);
    list->setPickMode(Tkehu_list::PickRedemption, this);
    ui::execModal(list);
}

void TFjifen_duihuan::Button7Click()
{
    if (Edit3->text().isEmpty()) {
        pickMember({});
        return;
    }
    ui::guarded([&] {
        Query q(DM->ADOConnection1());
        q.setSql(QStringLiteral("select * from 零售会员 where 手工编码=:手工编码"));
        q.bind(QStringLiteral("手工编码"), Edit3->text());
        q.open();
        const DataTable found = q.fetchAll();
        if (found.size() == 0) {
            Label14->setText(NoMember);
            ui::showMessage(QStringLiteral("没有找到该客户信息，自动识别为新客户，如果您认为是老客户，请重新选择"), this);
        } else if (found.size() == 1) {
            showMember([&](const QString& f) { return found.value(0, f); });
        } else {
            ui::showMessage(QStringLiteral("对不起，您设置的搜索条件太简单，找到的客户数量不唯一，无法进行准确的客户定位！！"), this);
            pickMember(Edit3->text());
        }
    }, this);
}

void TFjifen_duihuan::showMember(const std::function<QVariant(const QString&)>& field)
{
    const auto text = [&](const char* f) { return field(QString::fromUtf8(f)).toString(); };
    ComboBox7->setEditText(text("客户类型"));
    Edit3->setText(text("手工编码"));
    ComboBox3->setEditText(text("客户姓名"));
    Edit4->setText(text("客户单位"));
    Edt_dz->setText(text("联系地址"));
    Label14->setText(text("id"));
    Edit9->setText(text("联系电话"));
    Edit7->setText(Money::fromVariant(field(QStringLiteral("积分"))).toString());
}

void TFjifen_duihuan::ComboBox1Change()
{
    ui::guarded([&] {
        Query q(DM->ADOConnection1());
        q.setSql(QStringLiteral("select * from 积分兑换商品 where 商品名称=:商品名称"));
        q.bind(QStringLiteral("商品名称"), ComboBox1->currentText());
        q.open();
        Edit1->setText(q.eof() ? QString() : q.money(QStringLiteral("兑换积分")).toString());
    }, this);
}

void TFjifen_duihuan::Button1Click()
{
    ui::guarded([&] {
        if (Label14->text() == NoMember || Edit7->text().isEmpty()) {
            ui::showMessage(QStringLiteral("您未选择零售会员资料"), this);
            Edit3->setFocus();
            return;
        }
        if (Edit1->text().isEmpty()) {
            ui::showMessage(QStringLiteral("请选择使用积分"), this);
            Edit1->setFocus();
            return;
        }
        members::Redemption r;
        r.points = members::parseAmount(Edit1->text(), QStringLiteral("等价积分"));
        if (r.points > members::parseAmount(Edit7->text(), QStringLiteral("当前积分"))) {
            ui::showMessage(members::notEnoughPointsText(), this);
            return;
        }
        r.id = Label14->text().toLongLong();
        r.name = ComboBox3->currentText();
        r.date = dp1->date();
        r.gift = ComboBox1->currentText();
        r.remark = Edit6->text();
        r.fractional = AppContext.FractionalPoints;
        if (const std::optional<QString> refusal = members::redeem(DM->ADOConnection1(), r)) {
            ui::showMessage(*refusal, this);  // spent elsewhere since shown
            return;
        }
        ui::showMessage(QStringLiteral("录入完毕"), this);
        accept();
    }, this);
}

}  // namespace sd
