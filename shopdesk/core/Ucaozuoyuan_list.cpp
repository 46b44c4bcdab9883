#include "Ucaozuoyuan_list.h"

#include "Ucaozuoyuan_add.h"
#include "Udm.h"
#include "appcontext.h"
#include "password.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <ui.h>

namespace sd {

namespace operators {

namespace {
QStringList L(std::initializer_list<const char*> names)
{
    QStringList l;
    for (const char* n : names) l << QString::fromUtf8(n);
    return l;
}
}  // namespace

const QVector<Category>& categories()
{
    static const QVector<Category> c = {
        {QStringLiteral("1. 基础资料"), QStringLiteral("right1"),
         L({"商品类别设置", "商品尺码设置", "商品颜色设置", "商品设置", "分店设置", "库房设置", "品牌设置"})},
        {QStringLiteral("2. 客户资料"), QStringLiteral("right2"), L({"零售会员", "批发客户", "供货商管理", "零售会员类型设置"})},
        {QStringLiteral("3. 库存管理"), QStringLiteral("right3"), L({"采购进货", "采购退货", "库存盘点", "库存调拨", "跨店收货"})},
        {QStringLiteral("4. 日常销售"), QStringLiteral("right4"), L({"前台零售", "销售查询", "商品批发", "交班", "查看他人交班", "经营分析", "现金退款"})},
        {QStringLiteral("5. 系统设置"), QStringLiteral("right5"), L({"系统设置", "权限管理", "密码修改", "数据初始化"})},
    };
    return c;
}

const Category* categoryOf(const QString& node)
{
    for (const Category& c : categories())
        if (c.node == node) return &c;
    return nullptr;
}

QStringList names(Db& db)
{
    QStringList out;
    Query q(db);
    q.setSql(QStringLiteral("select * from 登陆 order by id"));
    for (q.open(); !q.eof(); q.next()) out << q.str(QStringLiteral("用户"));
    return out;
}

QStringList branches(Db& db)
{
    QStringList out{QStringLiteral("总部")};
    Query q(db);
    q.setSql(QStringLiteral("select * from 分店"));
    for (q.open(); !q.eof(); q.next()) out << q.str(QStringLiteral("分店"));
    return out;
}

std::optional<qint64> idOf(Db& db, const QString& name)
{
    Query q(db);
    q.setSql(QStringLiteral("select * from 登陆 where 用户=:用户"));
    q.bind(QStringLiteral("用户"), name);
    q.open();
    if (q.eof()) return std::nullopt;
    return q.integer(QStringLiteral("id"));
}

bool sameOperator(Db& db, const QString& a, const QString& b)
{
    const std::optional<qint64> first = idOf(db, a);
    return first && first == idOf(db, b);
}

QString lastManagerRightsText()
{
    return QStringLiteral("至少要有一个操作员拥有“权限管理”权限，不能取消最后一个拥有此权限的操作员的“权限管理”。");
}

QString lastManagerDeleteText()
{
    return QStringLiteral("至少要有一个操作员拥有“权限管理”权限，不能删除最后一个拥有此权限的操作员。");
}

namespace {

// Operators holding 权限管理 as the main window reads the rights: only a "0"
// in position 2 denies it.
int managers(Db& db)
{
    Query q(db);
    q.setSql(QStringLiteral("select count(*) as n from 登陆 where coalesce(substr(right5,2,1),'')<>'0'"));
    q.open();
    return int(q.integer(QStringLiteral("n")));
}

// Runs `write` in a transaction that no other change of the operators runs
// beside (SQLite: the write lock of "begin immediate"; PostgreSQL: a table
// lock that logins, which only read, do not wait for); rolls it back and
// returns false when it left nobody holding 权限管理.
bool keepingAManager(Db& db, const std::function<void()>& write)
{
    Transaction tx(db);
    if (db.isPostgres()) db.execRaw(QStringLiteral("lock table 登陆 in share row exclusive mode"));
    const int before = managers(db);
    write();
    if (before > 0 && managers(db) == 0) return false;
    tx.commit();
    return true;
}

}  // namespace

QString rights(Db& db, const QString& name, const QString& column)
{
    Query q(db);
    q.setSql(QStringLiteral("select * from 登陆 where 用户=:用户"));
    q.bind(QStringLiteral("用户"), name);
    q.open();
    return q.eof() ? QString() : q.str(column);
}

std::optional<QString> setRights(Db& db, const QString& name, const QString& column, const QString& value)
{
    // The column name becomes part of the statement: only a category's column.
    if (std::none_of(categories().begin(), categories().end(), [&](const Category& c) { return c.column == column; }))
        throw DbError(QStringLiteral("无此权限列：") + column);
    const bool written = keepingAManager(db, [&] {
        Query q(db);
        q.setSql(QStringLiteral("update 登陆 set %1=:%1 where 用户=:用户").arg(column));
        q.bind(column, value);
        q.bind(QStringLiteral("用户"), name);
        q.exec();
    });
    if (!written) return lastManagerRightsText();
    return std::nullopt;
}

Removal remove(Db& db, const QString& name)
{
    int deleted = 0;
    const bool kept = keepingAManager(db, [&] {
        Query q(db);
        q.setSql(QStringLiteral("delete from 登陆 where 用户=:用户"));
        q.bind(QStringLiteral("用户"), name);
        deleted = q.exec();
    });
    if (!kept) return Removal::Refused;
    return deleted > 0 ? Removal::Removed : Removal::NotFound;
}

std::optional<QString> save(Db& db, const Entry& e)
{
    Query q(db);
    if (!e.id) {
        if (e.name.isEmpty()) return QStringLiteral("请输入用户名");
        if (e.password.isEmpty()) return QStringLiteral("请输入密码");
        if (e.password != e.repeat) return QStringLiteral("两次密码输入的不一致！！");
        if (idOf(db, e.name)) return QStringLiteral("此用户名已经存在！！");
        q.setSql(QStringLiteral("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5,right6,right7,right8,"
                                "right9) values (:用户,:密码,:部门,:right1,:right2,:right3,:right4,:right5,:right6,"
                                ":right7,:right8,:right9)"));
        for (int i = 1; i <= 9; ++i) q.bind(QStringLiteral("right%1").arg(i), NewRights);
    } else {
        if (e.password.isEmpty()) return QStringLiteral("请输入密码");
        if (e.password != e.repeat) return QStringLiteral("两次密码输入的不一致！！");
        if (e.branch.isEmpty()) return QStringLiteral("请选择权限！！");
        Query other(db);
        other.setSql(QStringLiteral("select * from 登陆 where 用户=:用户 and id<>:id"));
        other.bind(QStringLiteral("用户"), e.name);
        other.bind(QStringLiteral("id"), *e.id);
        other.open();
        if (!other.eof()) return QStringLiteral("此用户名已经存在！！");
        q.setSql(QStringLiteral("update 登陆 set 用户=:用户 ,部门=:部门,密码=:密码 where id=:id"));
        q.bind(QStringLiteral("id"), *e.id);
    }
    q.bind(QStringLiteral("用户"), e.name);
    q.bind(QStringLiteral("密码"), password::hash(e.password));
    q.bind(QStringLiteral("部门"), e.branch);
    q.exec();
    return std::nullopt;
}

}  // namespace operators

Tcaozuoyuan_list::Tcaozuoyuan_list(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tcaozuoyuan_list"));
    setWindowTitle(QStringLiteral("操作员列表"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lay->addLayout(top, 1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(TreeView1, 1);
    clb = new QListWidget(this);
    clb->setObjectName(QStringLiteral("clb"));
    top->addWidget(clb, 1);
    auto* buttons = new QHBoxLayout;
    lay->addLayout(buttons);
    buttons->addStretch();
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("新建"));
    Button4 = button("Button4", QStringLiteral("删除"));
    Button2 = button("Button2", QStringLiteral("修改"));
    Button3 = button("Button3", QStringLiteral("退出"));
    resize(520, 420);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { TreeView1Change(node); });
    connect(clb, &QListWidget::itemChanged, this, [this] { clbClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void Tcaozuoyuan_list::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void Tcaozuoyuan_list::FormActivate()
{
    ui::guarded([this] {
        const QStringList names = operators::names(DM->ADOConnection1());
        const QSignalBlocker block(TreeView1);
        TreeView1->clear();
        for (const QString& n : names) {
            auto* op = new QTreeWidgetItem(TreeView1, {n});
            for (const operators::Category& c : operators::categories()) new QTreeWidgetItem(op, {c.node});
        }
    }, this);
}

void Tcaozuoyuan_list::TreeView1Change(QTreeWidgetItem* node)
{
    if (!node || !node->parent()) return;  // only a category acts
    const operators::Category* c = operators::categoryOf(node->text(0));
    if (!c) return;
    const QString op = node->parent()->text(0);
    ui::guarded([&] {
        const QString r = operators::rights(DM->ADOConnection1(), op, c->column);
        filling_ = true;
        clb->clear();
        for (int i = 0; i < c->commands.size(); ++i) {
            auto* item = new QListWidgetItem(c->commands[i], clb);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(i < r.size() && r[i] == u'1' ? Qt::Checked : Qt::Unchecked);
        }
        filling_ = false;
        shownOperator_ = op;
        shownColumn_ = c->column;
    }, this);
    filling_ = false;
}

void Tcaozuoyuan_list::clbClick()
{
    if (filling_ || shownColumn_.isEmpty()) return;
    QString r;
    for (int i = 0; i < clb->count(); ++i) r += clb->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    std::optional<QString> refusal;
    ui::guarded([&] { refusal = operators::setRights(DM->ADOConnection1(), shownOperator_, shownColumn_, r); }, this);
    if (!refusal) return;
    ui::showMessage(*refusal, this);
    // The list shows the rights as they stay.
    ui::guarded([&] {
        const QString stored = operators::rights(DM->ADOConnection1(), shownOperator_, shownColumn_);
        const QSignalBlocker block(clb);
        for (int i = 0; i < clb->count(); ++i)
            clb->item(i)->setCheckState(i < stored.size() && stored[i] == u'1' ? Qt::Checked : Qt::Unchecked);
    }, this);
}

void Tcaozuoyuan_list::openEditor(std::optional<qint64> id)
{
    auto* d = new Tcaozuoyuan_add(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->EditId = id;
    editor_ = d;
    // Back from the operator dialog the list shows the operators as they are now.
    connect(d, &QDialog::finished, this, [this, d] {
        if (editor_ == d) editor_ = nullptr;
        FormActivate();
    });
    d->show();
}

void Tcaozuoyuan_list::Button1Click() { openEditor(std::nullopt); }

void Tcaozuoyuan_list::Button2Click()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    if (node->parent()) {
        ui::showMessage(QStringLiteral("请选择低一层节点"), this);
        return;
    }
    std::optional<qint64> id;
    if (!ui::guarded([&] { id = operators::idOf(DM->ADOConnection1(), node->text(0)); }, this) || !id) return;
    openEditor(id);
}

void Tcaozuoyuan_list::Button4Click()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    // Oneself as login finds one: on SQLite "ADMIN" is the row "admin".
    bool self = node->text(0) == AppContext.OperatorName;
    if (!self && !node->parent()
        && !ui::guarded([&] { self = operators::sameOperator(DM->ADOConnection1(), node->text(0), AppContext.OperatorName); },
                        this))
        return;
    if (self) {
        ui::showMessage(QStringLiteral("不能删除自己"), this);
        return;
    }
    if (node->parent()) {
        ui::showMessage(QStringLiteral("请选择低一层节点"), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("确实要删除吗？"), AppContext.ProgramTitle, this)) return;
    ui::guarded([&] {
        const operators::Removal r = operators::remove(DM->ADOConnection1(), node->text(0));
        if (r == operators::Removal::Refused) ui::showMessage(operators::lastManagerDeleteText(), this);
        if (r != operators::Removal::Removed) return;
        if (shownOperator_ == node->text(0)) {  // the check list no longer belongs to anyone
            shownOperator_.clear();
            shownColumn_.clear();
            const QSignalBlocker block(clb);
            clb->clear();
        }
        delete node;
    }, this);
}

}  // namespace sd
