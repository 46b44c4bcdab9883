#include "Ulixian_xiaoshou.h"

#include "offlinetill.h"
#include "tillwidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <grid.h>
#include <ui.h>

namespace sd::till {

TFlixian_xiaoshou::TFlixian_xiaoshou(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFlixian_xiaoshou"));
    setWindowTitle(QStringLiteral("待上传销售"));
    resize(760, 420);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    model_ = new DataTableModel(this);
    model_->setVisibleColumns({QStringLiteral("临时单号"), QStringLiteral("日期时间"), QStringLiteral("会员卡号"),
                               QStringLiteral("折后金额"), QStringLiteral("状态"), QStringLiteral("原因")},
                              {QStringLiteral("临时单号"), QStringLiteral("销售时间"), QStringLiteral("会员卡号"),
                               QStringLiteral("金额"), QStringLiteral("状态"), QStringLiteral("拒绝原因")});
    model_->setNumberFields({QStringLiteral("折后金额")});
    DBGrid1->setModel(model_);
    Button1 = makeButton(this, "Button1", QStringLiteral("刷新"));
    Button2 = makeButton(this, "Button2", QStringLiteral("重新上传"));
    Button3 = makeButton(this, "Button3", QStringLiteral("关闭"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    lay->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFlixian_xiaoshou::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFlixian_xiaoshou::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
}

void TFlixian_xiaoshou::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) Button1Click();
}

void TFlixian_xiaoshou::Button1Click()
{
    ui::guarded([&] {
        offline::Controller& c = offline::Controller::instance();
        model_->setTable(c.active() ? offline::unsentSales(c.outbox()) : DataTable{});
    }, this);
}

void TFlixian_xiaoshou::Button2Click()
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid()) return;
    if (model_->fieldValue(i.row(), QStringLiteral("状态")).toString() != QStringLiteral("拒绝")) {
        ui::showMessage(QStringLiteral("只有被拒绝的销售可以重新上传"), this);
        return;
    }
    ui::guarded([&] {
        offline::Controller& c = offline::Controller::instance();
        offline::retry(c.outbox(), model_->fieldValue(i.row(), QStringLiteral("序号")).toLongLong());
        c.showStatus();
        c.wake();
        Button1Click();
    }, this);
}

void showUnsentSales(QWidget* parent)
{
    static TFlixian_xiaoshou* window = nullptr;
    if (!window) window = new TFlixian_xiaoshou(parent);
    ui::execModal(window);
}

}  // namespace sd::till
