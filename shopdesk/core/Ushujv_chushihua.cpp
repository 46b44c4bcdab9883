#include "Ushujv_chushihua.h"

#include "Udm.h"
#include "dialogrow.h"
#include "appcontext.h"
#include "backup.h"
#include "settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ui.h>

namespace sd {

QStringList initStatements(const InitGroups& g)
{
    QStringList s;
    if (g.members)
        s << QStringLiteral("delete from 零售会员") << QStringLiteral("delete from 充值记录")
          << QStringLiteral("delete from 积分兑换记录");
    if (g.stock)
        s << QStringLiteral("delete from 库存总表") << QStringLiteral("delete from 库存尺码表")
          << QStringLiteral("update 商品列表 set 数量=0") << QStringLiteral("delete from 出库入库总表")
          << QStringLiteral("delete from 出库入库明细表") << QStringLiteral("delete from 批发明细表")
          << QStringLiteral("delete from 销售明细表") << QStringLiteral("delete from 销售总表")
          // The sales' tenders and the shifts go with the sales: numbers start
          // again, and a new sale must not find an old sale's tenders.
          << QStringLiteral("delete from 销售支付") << QStringLiteral("delete from 钱箱记录")
          << QStringLiteral("delete from 交班明细") << QStringLiteral("delete from 交班记录")
          << QStringLiteral("delete from 库存流水") << QStringLiteral("delete from 盘点总表")
          << QStringLiteral("delete from 盘点账面") << QStringLiteral("delete from 盘点明细")
          << QStringLiteral("delete from 调拨总表") << QStringLiteral("delete from 调拨明细");
    // The unit bar codes go with their articles.
    if (g.articles) s << QStringLiteral("delete from 商品列表") << QStringLiteral("delete from 商品条码");
    return s;
}

void initialise(Db& db, const InitGroups& g)
{
    Transaction tx(db);
    for (const QString& sql : initStatements(g)) db.execRaw(sql);
    tx.commit();
}

QString initialiseAfterBackup(Db& db, const InitGroups& g)
{
    if (initStatements(g).isEmpty()) return {};
    QString kept;
    try {
        kept = backup::runKept(backup::Source::of(db), backup::folder(), backup::InitialisationPrefix);
    } catch (const backup::BackupError& e) {
        throw backup::BackupError(QStringLiteral("初始化前的数据备份没有成功，没有初始化，数据都还在：%1").arg(e.text));
    }
    initialise(db, g);
    return kept;
}

TFshujv_chushihua::TFshujv_chushihua(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshujv_chushihua"));
    setWindowTitle(QStringLiteral("数据初始化"));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("初始化密码"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    row->addWidget(Edit1);
    lay->addLayout(row);
    const auto box = [this, lay](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        lay->addWidget(c);
        return c;
    };
    cb1 = box("cb1", QStringLiteral("会员资料"));
    cb2 = box("cb2", QStringLiteral("库存信息"));
    cb3 = box("cb3", QStringLiteral("商品信息"));
    addOkCancelRow(this, lay, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFshujv_chushihua::Button1Click()
{
    QString expected;
    if (!ui::guarded([&] { expected = settings::read(settings::InitPassword); }, this)) return;
    // An empty password in sz.ini would let an empty box through.
    if (expected.isEmpty()) {
        ui::showMessage(QStringLiteral("sz.ini 中的初始化密码是空的，不能初始化。请先在 sz.ini 的 [初始化密码] 中设置密码。"), this);
        return;
    }
    if (Edit1->text() != expected) {
        ui::showMessage(QStringLiteral("初始化密码错误"), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("确实要初始化吗？"), AppContext.ProgramTitle, this)) return;
    const InitGroups g{cb1->isChecked(), cb2->isChecked(), cb3->isChecked()};
    QString kept;
    if (!ui::guarded([&] { kept = initialiseAfterBackup(DM->ADOConnection1(), g); }, this)) return;
    ui::showMessage(kept.isEmpty() ? QStringLiteral("初始化完毕，请退出软件重新登录")
                                   : QStringLiteral("初始化完毕，请退出软件重新登录。\n初始化前的数据已备份到 %1").arg(kept),
                    this);
}

}  // namespace sd
