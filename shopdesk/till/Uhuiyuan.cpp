#include "Uhuiyuan.h"

#include "offlinetill.h"
#include "sale.h"
#include "tillwidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <Udm.h>
#include <grid.h>
#include <ui.h>

namespace sd::till {

TFhuiyuan::TFhuiyuan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFhuiyuan"));
    setWindowTitle(QStringLiteral("输入会员卡号"));
    resize(900, 420);
    Edit1 = makeEdit(this, "Edit1");
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"));
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    model_ = new DataTableModel(this);
    const QStringList columns = {QStringLiteral("客户类型"), QStringLiteral("手工编码"), QStringLiteral("联系电话"),
                                 QStringLiteral("客户姓名"), QStringLiteral("联系地址"), QStringLiteral("客户备注"),
                                 QStringLiteral("购物次数"), QStringLiteral("购物金额"), QStringLiteral("积分"),
                                 QStringLiteral("帐户余额")};
    model_->setVisibleColumns(columns);
    model_->setNumberFields({QStringLiteral("购物次数"), QStringLiteral("购物金额"), QStringLiteral("积分"),
                             QStringLiteral("帐户余额")});
    DBGridEh1->setModel(model_);

    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(labelFor(this, QStringLiteral("会员卡号/姓名/电话："), Edit1));
    row->addWidget(Edit1, 1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    lay->addWidget(DBGridEh1, 1);

    connect(Button1, &QPushButton::clicked, this, &TFhuiyuan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { DBGridEh1Choose(); });
    Edit1->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
}

void TFhuiyuan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Edit1->clear();
    cardNumber.clear();
    memberName.clear();
    points.clear();
    memberType.clear();
    balance.clear();
    typeDiscount.reset();
    model_->setTable({});
    Edit1->setFocus();
}

void TFhuiyuan::Button1Click()
{
    ui::guarded([&] {
        const QString text = Edit1->text();
        model_->setTable(offline::tillRead(this, [&](Db& db) { return searchMembers(db, text); }));
        if (model_->rowCount() == 0) {
            ui::showMessage(QStringLiteral("没有找到该会员"), this);
            return;
        }
        DBGridEh1->setCurrentIndex(model_->index(0, 0));
        DBGridEh1->setFocus();
    }, this);
}

void TFhuiyuan::DBGridEh1Choose()
{
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0 || row >= model_->rowCount()) return;
    ui::guarded([&] {
        const auto text = [&](const char* field) { return model_->fieldValue(row, QString::fromUtf8(field)); };
        const QString type = text("客户类型").toString();
        const std::optional<Money> rate = offline::tillRead(this, [&](Db& db) { return till::typeDiscount(db, type); });
        cardNumber = text("手工编码").toString();
        memberName = text("客户姓名").toString();
        points = Money::fromVariant(text("积分")).toString();
        memberType = type;
        balance = Money::fromVariant(text("帐户余额")).toString();
        typeDiscount = rate;
        accept();
    }, this);
}

bool TFhuiyuan::eventFilter(QObject* o, QEvent* e)
{
    QKeyEvent* k = keyPress(e);
    if (!k) return QDialog::eventFilter(o, e);
    if (o == Edit1 && isEnter(k)) {
        Button1Click();
        return true;
    }
    if (o == Edit1 && k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (o == DBGridEh1 && isEnter(k)) {
        DBGridEh1Choose();
        return true;
    }
    return false;
}

}  // namespace sd::till
