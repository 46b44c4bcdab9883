#include "Uchongzhi_jilu.h"

#include "Ukehu_list.h"
#include "memberservice.h"
#include "memberwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <Udm.h>
#include <grid.h>
#include <ui.h>
#include <winregistry.h>

namespace sd {

namespace {

const QStringList RecordFields = {QStringLiteral("客户编号"),   QStringLiteral("客户姓名"), QStringLiteral("客户类型"),
                                  QStringLiteral("客户地区"),   QStringLiteral("联系电话"), QStringLiteral("充值时间"),
                                  QStringLiteral("充值前余额"), QStringLiteral("充值金额"), QStringLiteral("充值后余额"),
                                  QStringLiteral("操作员")};
const QStringList RedemptionFields = {QStringLiteral("客户编号"), QStringLiteral("客户姓名"), QStringLiteral("兑换礼品"),
                                      QStringLiteral("兑换积分"), QStringLiteral("兑换日期"), QStringLiteral("备注")};

}  // namespace

TFchongzhi_jilu::TFchongzhi_jilu(QWidget* parent, Records records) : QDialog(parent), records_(records)
{
    const bool topUps = records == TopUps;
    setObjectName(topUps ? QStringLiteral("Fchongzhi_jilu") : QStringLiteral("Fduihuan_jilu"));
    setWindowTitle(topUps ? QStringLiteral("充值记录查询") : QStringLiteral("积分兑换记录"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lay->addLayout(top);
    using members::named;
    CheckBox1 = named(new QCheckBox(topUps ? QStringLiteral("充值时间") : QStringLiteral("兑换日期"), this), "CheckBox1");
    dp1 = named(new QDateEdit(this), "dp1");
    dp2 = named(new QDateEdit(this), "dp2");
    for (QDateEdit* d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    CheckBox2 = named(new QCheckBox(QStringLiteral("选择客户"), this), "CheckBox2");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setReadOnly(true);
    Label3 = named(new QLabel(this), "Label3");
    Label3->hide();
    SpeedButton1 = members::button(QStringLiteral("请选择"), "SpeedButton1", this);
    Button1 = members::button(QStringLiteral("查询"), "Button1", this);
    Button2 = members::button(QStringLiteral("退出"), "Button2", this);
    top->addWidget(CheckBox1);
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(dp1);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(dp2);
    top->addWidget(CheckBox2);
    top->addWidget(Edit1);
    top->addWidget(Label3);
    if (!topUps) {
        CheckBox3 = named(new QCheckBox(QStringLiteral("兑换礼品"), this), "CheckBox3");
        ComboBox1 = named(new QComboBox(this), "ComboBox1");
        ComboBox1->setEditable(true);
        ComboBox1->setMinimumWidth(120);
    }
    top->addWidget(SpeedButton1);
    if (!topUps) {
        top->addWidget(CheckBox3);
        top->addWidget(ComboBox1);
    }
    for (QPushButton* b : {Button1, Button2}) top->addWidget(b);
    top->addStretch();

    DBGridEh1 = named(new DataGrid(this), "DBGridEh1");
    if (topUps) {
        DBGridEh1->model()->setNumberFields({QStringLiteral("充值前余额"), QStringLiteral("充值金额"), QStringLiteral("充值后余额")});
        DBGridEh1->setFooterSums({QStringLiteral("充值金额")});
    } else {
        DBGridEh1->model()->setNumberFields({QStringLiteral("兑换积分")});
        DBGridEh1->setFooterSums({QStringLiteral("兑换积分")});
    }
    lay->addWidget(DBGridEh1, 1);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    ui::guarded([&] {
        DBGridEh1->setTable(records_ == TopUps ? members::topUpRecords(DM->ADOConnection1(), {})
                                               : members::redemptionRecords(DM->ADOConnection1(), {}));
        DBGridEh1->model()->setVisibleColumns(records_ == TopUps ? RecordFields : RedemptionFields);
    }, this);
}

void TFchongzhi_jilu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFchongzhi_jilu::FormShow()
{
    dp1->setDate(QDate::currentDate());
    dp2->setDate(QDate::currentDate());
    if (ComboBox1)
        ui::guarded([&] {
            const QString typed = ComboBox1->currentText();
            ComboBox1->clear();
            ComboBox1->addItems(members::giftNames(DM->ADOConnection1()));
            ComboBox1->setCurrentText(typed);
        }, this);
}

void TFchongzhi_jilu::SpeedButton1Click()
{
    auto* list = qobject_cast<Tkehu_list*>(windows::instance(QStringLiteral("Tkehu_list"), parentWidget()));
    if (!list) return;
    list->setPickMode(Tkehu_list::PickRecords, this);
    ui::execModal(list);
}

void TFchongzhi_jilu::Button1Click()
{
    members::RecordFilter f;
    if (CheckBox1->isChecked()) {
        f.from = dp1->date();
        f.to = dp2->date();
    }
    if (CheckBox2->isChecked()) f.memberId = Label3->text();
    if (CheckBox3 && CheckBox3->isChecked()) f.gift = ComboBox1->currentText().trimmed();
    if (f.from && *f.from > *f.to) {
        ui::showMessage(QStringLiteral("开始日期不能晚于结束日期"), this);
        return;
    }
    ui::guarded([&] {
        DBGridEh1->setTable(records_ == TopUps ? members::topUpRecords(DM->ADOConnection1(), f)
                                               : members::redemptionRecords(DM->ADOConnection1(), f));
        DBGridEh1->model()->setVisibleColumns(records_ == TopUps ? RecordFields : RedemptionFields);
    }, this);
}

}  // namespace sd
