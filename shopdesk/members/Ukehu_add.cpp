#include "Ukehu_add.h"

#include "memberservice.h"
#include <QLineEdit>

#include "memberwidgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <Udm.h>
#include <ui.h>

namespace sd {

using members::named;

namespace {

// The birthday box shows a day as "yyyy-MM-dd"; empty it shows only its mask.
const QString BirthdayMask = QStringLiteral("9999-99-99; ");

QString dayText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(Qt::ISODate);
    return v.toString().left(10);
}

}  // namespace

Tkehu_add::Tkehu_add(DataSet& ds, QWidget* parent) : QDialog(parent), ds_(ds)
{
    setObjectName(QStringLiteral("Fkehu_add"));
    setWindowTitle(QStringLiteral("客户管理"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* lay = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    lay->addWidget(PageControl1);
    auto* page = new QWidget(PageControl1);
    PageControl1->addTab(page, QStringLiteral("基本信息"));
    auto* pageLay = new QHBoxLayout(page);

    auto* required = new QGroupBox(QStringLiteral("必填项"), page);
    auto* optional = new QGroupBox(QStringLiteral("选填项"), page);
    pageLay->addWidget(required);
    pageLay->addWidget(optional);
    auto* f1 = new QFormLayout(required);
    auto* f2 = new QFormLayout(optional);
    const auto edit = [&](QFormLayout* f, const QString& label, const char* name, const char* field) {
        auto* e = named(new DBEdit(this), name);
        e->bind(&ds_, QString::fromUtf8(field));
        f->addRow(label, e);
        return e;
    };
    const auto combo = [&](QFormLayout* f, const QString& label, const char* name, const char* field) {
        auto* c = named(new DBComboBox(this), name);
        c->bind(&ds_, QString::fromUtf8(field));
        if (f) f->addRow(label, c);
        return c;
    };
    DBComboBox1 = combo(f1, QStringLiteral("客户类型"), "DBComboBox1", "客户类型");
    DBEdit3 = edit(f1, QStringLiteral("客户姓名"), "DBEdit3", "客户姓名");
    DBEdit1 = edit(f1, QStringLiteral("会员卡号"), "DBEdit1", "手工编码");
    DBEdit8 = edit(f1, QStringLiteral("电    话"), "DBEdit8", "联系电话");
    auto* hint = new QLabel(QStringLiteral("多个电话请用逗号分开"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    f1->addRow(QString(), hint);
    DBEdit7 = edit(f1, QStringLiteral("默认地址"), "DBEdit7", "联系地址");

    DBEdit5 = edit(f2, QStringLiteral("身份证号"), "DBEdit5", "身份证号");
    DBComboBox2 = combo(f2, QStringLiteral("信用等级"), "DBComboBox2", "信用等级");
    DBComboBox2->addItems(members::creditGrades());
    DBComboBox2->lineEdit()->setReadOnly(true);  // a pick list: 好, 中 or 差
    DBEdit4 = edit(f2, QStringLiteral("客户单位"), "DBEdit4", "客户单位");
    DBEdit10 = edit(f2, QStringLiteral("QQ 号 码"), "DBEdit10", "QQ");
    DBEdit2 = edit(f2, QStringLiteral("可用积分"), "DBEdit2", "积分");
    DBDateTimeEditEh1 = named(new QLineEdit(this), "DBDateTimeEditEh1");
    DBDateTimeEditEh1->setInputMask(BirthdayMask);
    f2->addRow(QStringLiteral("生    日"), DBDateTimeEditEh1);
    DBComboBox3 = combo(nullptr, {}, "DBComboBox3", "生日月");
    DBComboBox4 = combo(nullptr, {}, "DBComboBox4", "生日日");
    DBComboBox3->hide();
    DBComboBox4->hide();
    CheckBox1 = named(new QCheckBox(QStringLiteral("加入黑名单"), this), "CheckBox1");
    f2->addRow(QString(), CheckBox1);
    DBEdit9 = named(new DBEdit(this), "DBEdit9");
    DBEdit9->bind(&ds_, QStringLiteral("id"));
    DBEdit9->hide();

    Button1 = members::button(QStringLiteral("确定"), "Button1", this);
    Button2 = members::button(QStringLiteral("取消"), "Button2", this);
    members::addButtonRow(lay, {Button1, Button2});
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBDateTimeEditEh1, &QLineEdit::textEdited, this, [this] { DBDateTimeEditEh1Change(); });

    // Enter moves on as a clerk fills the card in.
    const auto next = [this](QLineEdit* from, QWidget* to) {
        connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(); });
    };
    next(DBEdit3, DBEdit4);
    next(DBEdit1, DBEdit4);
    next(DBEdit4, DBEdit5);
    next(DBEdit10, DBEdit5);
    next(DBEdit5, DBDateTimeEditEh1);
    next(DBEdit2, DBEdit7);
    next(DBEdit7, DBEdit8);
    next(DBEdit8, Button1);
}

void Tkehu_add::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tkehu_add::FormShow()
{
    PageControl1->setCurrentIndex(0);
    ui::guarded([&] {
        DBComboBox1->fill(DM->ADOConnection1(), QStringLiteral("select * from 客户类型"), QStringLiteral("客户类型"));
        if (ds_.state() == DataSet::State::Insert) ds_.setField(QStringLiteral("信用等级"), QStringLiteral("中"));
    }, this);
    DBComboBox1->setEditText(ds_.field(QStringLiteral("客户类型")).toString());
    DBComboBox2->setEditText(ds_.field(QStringLiteral("信用等级")).toString());
    CheckBox1->setChecked(ds_.field(QStringLiteral("黑名单")).toString() == QStringLiteral("是"));
    DBDateTimeEditEh1->setText(dayText(ds_.field(QStringLiteral("生日"))));
}

void Tkehu_add::DBDateTimeEditEh1Change()
{
    if (!ds_.isEditing()) return;
    QString digits = DBDateTimeEditEh1->text();
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    ui::guarded([&] {
        if (digits.isEmpty()) {
            ds_.setField(QStringLiteral("生日"), QVariant());
            ds_.setField(QStringLiteral("生日月"), 0);
            ds_.setField(QStringLiteral("生日日"), 0);
            return;
        }
        const QDate d = QDate::fromString(DBDateTimeEditEh1->text(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) return;  // still being typed
        ds_.setField(QStringLiteral("生日"), d.toString(Qt::ISODate));
        ds_.setField(QStringLiteral("生日月"), d.month());
        ds_.setField(QStringLiteral("生日日"), d.day());
    }, this);
}

bool Tkehu_add::cardTaken(const QString& sql)
{
    Query q(DM->ADOConnection1());
    q.setSql(sql);
    q.bind(QStringLiteral("手工编码"), DBEdit1->text());
    if (sql.contains(QStringLiteral(":id"))) q.bind(QStringLiteral("id"), DBEdit9->text().toLongLong());
    q.open();
    return !q.eof();
}

void Tkehu_add::Button1Click()
{
    ui::guarded([&] {
        if (DBEdit3->text().isEmpty()) {
            ui::showMessage(QStringLiteral("请填写客户姓名！！"), this);
            return;
        }
        QString digits = DBDateTimeEditEh1->text();
        digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        if (!digits.isEmpty() && !QDate::fromString(DBDateTimeEditEh1->text(), QStringLiteral("yyyy-MM-dd")).isValid()) {
            ui::showMessage(QStringLiteral("生日不是有效的日期"), this);
            DBDateTimeEditEh1->setFocus();
            return;
        }
        if (!ds_.isEditing()) ds_.edit();
        // A card is matched as typed at the till: no spaces around it.
        if (const QString card = DBEdit1->text().trimmed(); card != DBEdit1->text()) {
            DBEdit1->setText(card);
            ds_.setField(QStringLiteral("手工编码"), card);
        }
        const QString blacklist = CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
        if (!newMode) {
            if (cardTaken(QStringLiteral("select * from 零售会员 where 手工编码=:手工编码 and id<>:id"))) {
                ui::showMessage(QStringLiteral("修改后的卡号和其他资料重复"), this);
                return;
            }
            ds_.setField(QStringLiteral("黑名单"), blacklist);
            ds_.post();
            ui::showMessage(QStringLiteral("保存成功"), this);
            ds_.edit();  // the editor stays on the row
            return;
        }
        if (cardTaken(QStringLiteral("select * from 零售会员 where 手工编码=:手工编码"))) {
            ui::showMessage(QStringLiteral("新卡号和其他零售会员卡号重复"), this);
            return;
        }
        ds_.setField(QStringLiteral("购物次数"), 0);
        ds_.setField(QStringLiteral("购物金额"), 0);
        if (DBEdit2->text().trimmed().isEmpty()) ds_.setField(QStringLiteral("积分"), 0);
        ds_.setField(QStringLiteral("黑名单"), blacklist);
        ds_.post();
        ui::showMessage(QStringLiteral("保存成功"), this);
        accept();
    }, this);
}

void Tkehu_add::done(int r)
{
    if (ds_.isEditing()) ds_.cancel();
    QDialog::done(r);
}

}  // namespace sd
