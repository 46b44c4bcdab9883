#include "Uchongzhi_jilu.h"

#include "Ukehu_list.h"
#include "memberservice.h"
#include "memberwidgets.h"

#include <QCheckBox>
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
                                  QStringLiteral("充值前余额"), QStringLiteral("充值金额"), QStringLiteral("充值后余额")};

}  // namespace

TFchongzhi_jilu::TFchongzhi_jilu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fchongzhi_jilu"));
    setWindowTitle(QStringLiteral("充值记录查询"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lay->addLayout(top);
    using members::named;
    CheckBox1 = named(new QCheckBox(QStringLiteral("充值时间"), this), "CheckBox1");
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
    for (QPushButton* b : {SpeedButton1, Button1, Button2}) top->addWidget(b);
    top->addStretch();

    DBGridEh1 = named(new DataGrid(this), "DBGridEh1");
    DBGridEh1->model()->setNumberFields({QStringLiteral("充值前余额"), QStringLiteral("充值金额"), QStringLiteral("充值后余额")});
    DBGridEh1->setFooterSums({QStringLiteral("充值金额")});
    lay->addWidget(DBGridEh1, 1);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    ui::guarded([&] {
        DBGridEh1->setTable(members::topUpRecords(DM->ADOConnection1(), {}));
        DBGridEh1->model()->setVisibleColumns(RecordFields);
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
    ui::guarded([&] {
        DBGridEh1->setTable(members::topUpRecords(DM->ADOConnection1(), f));
        DBGridEh1->model()->setVisibleColumns(RecordFields);
    }, this);
}

}  // namespace sd
