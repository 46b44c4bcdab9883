#include "Umain.h"

#include "Udm.h"
#include "appcontext.h"
#include "rights.h"
#include "schema.h"
#include "winregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <db.h>
#include <ui.h>

namespace sd {

TFmain* FMain = nullptr;

namespace {
const QString NotYet = QStringLiteral("此功能尚未提供");
}

TFmain::TFmain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFmain"));
    if (!FMain) FMain = this;

    QMenu* m = menuBar()->addMenu(QStringLiteral("基础资料"));
    addCommand(m, "N3", QStringLiteral("商品类别设置"), QStringLiteral("TFshangpin_leibie"));
    addCommand(m, "N12", QStringLiteral("商品尺码设置"), QStringLiteral("TFshangpin_chima"));
    addCommand(m, "N15", QStringLiteral("商品颜色设置"), QStringLiteral("TFyanse_list"));
    addCommand(m, "N14", QStringLiteral("商品设置"), QStringLiteral("TFshangpin_list"));
    addCommand(m, "N28", QStringLiteral("分店设置"), QStringLiteral("TFfendian_shezhi"));
    addCommand(m, "N20", QStringLiteral("库房设置"), QStringLiteral("TFkufang_list"));
    addCommand(m, "N22", QStringLiteral("品牌设置"), QStringLiteral("TFpinpai_list"));

    m = menuBar()->addMenu(QStringLiteral("客户资料"));
    addCommand(m, "N25", QStringLiteral("零售会员"), QStringLiteral("Tkehu_list"));
    addCommand(m, "N26", QStringLiteral("批发客户"), QStringLiteral("TFpifa_kehu_list"));
    addCommand(m, "N27", QStringLiteral("供货商管理"), QStringLiteral("TFgonghuoshang_list"));
    m->addSeparator();
    addCommand(m, "N30", QStringLiteral("零售会员类型"), QStringLiteral("TFkehu_leixing_list"));
    addCommand(m, "N31", QStringLiteral("零售会员区域"), QStringLiteral("TFkehu_qvyu_list"))->setVisible(false);

    m = menuBar()->addMenu(QStringLiteral("库存管理"));
    addCommand(m, "N13", QStringLiteral("采购进货"), QStringLiteral("TFcaigou_jinhuo"));
    addCommand(m, "N19", QStringLiteral("采购退货"), QStringLiteral("TFcaigou_tuihuo"));

    m = menuBar()->addMenu(QStringLiteral("日常销售"));
    addCommand(m, "N17", QStringLiteral("前台零售"), QStringLiteral("TFxiaoshou_fukuan"));
    addCommand(m, "N18", QStringLiteral("销售查询"), QStringLiteral("TFxiaoshou_chaxun"));
    addCommand(m, "N23", QStringLiteral("商品批发"), QStringLiteral("TFshangpin_pifa"));

    m = menuBar()->addMenu(QStringLiteral("系统"));
    addCommand(m, "N21", QStringLiteral("系统设置"), QStringLiteral("TFxitong_shezhi"));
    addCommand(m, "N9", QStringLiteral("权限管理"), QStringLiteral("Tcaozuoyuan_list"));
    addCommand(m, "N10", QStringLiteral("密码修改"), QStringLiteral("Txiugai_mima"));
    addCommand(m, "N11", QStringLiteral("数据初始化"), QStringLiteral("TFshujv_chushihua"));

    helpMenu_ = menuBar()->addMenu(QStringLiteral("帮助"));
    helpMenu_->setObjectName(QStringLiteral("N5"));
    QAction* help = helpMenu_->addAction(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("N6"));
    actions_.insert(QStringLiteral("N6"), help);
    addCommand(helpMenu_, "N7", QStringLiteral("关于"), QStringLiteral("Tabout"));
    QAction* quit = helpMenu_->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("N8"));
    actions_.insert(QStringLiteral("N8"), quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    toolbar_ = addToolBar(QStringLiteral("工具栏"));
    toolbar_->setObjectName(QStringLiteral("ToolBar1"));
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addCommand(nullptr, "ToolButton1", QStringLiteral("商品销售 "), QStringLiteral("TFxiaoshou_fukuan"));
    addCommand(nullptr, "ToolButton4", QStringLiteral("商品批发"), QStringLiteral("TFshangpin_pifa"));
    addCommand(nullptr, "ToolButton2", QStringLiteral("会员资料"), QStringLiteral("Tkehu_list"));
    addCommand(nullptr, "ToolButton16", QStringLiteral("采购进货"), QStringLiteral("TFcaigou_jinhuo"));
    addCommand(nullptr, "ToolButton10", QStringLiteral("采购退货"), QStringLiteral("TFcaigou_tuihuo"));
    addCommand(nullptr, "ToolButton8", QStringLiteral("顾客退货"), QStringLiteral("TFxiaoshou_tuihuo"));
    addCommand(nullptr, "ToolButton9", QStringLiteral("销售查询"), QStringLiteral("TFxiaoshou_chaxun"));
    QAction* exitButton = toolbar_->addAction(QStringLiteral("退出"));
    exitButton->setObjectName(QStringLiteral("ToolButton3"));
    actions_.insert(QStringLiteral("ToolButton3"), exitButton);
    connect(exitButton, &QAction::triggered, this, &QWidget::close);

    auto* sb = statusBar();
    sb->setObjectName(QStringLiteral("sb1"));
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(sb);
        panel->setObjectName(QStringLiteral("sb1_panel%1").arg(i + 1));
        panel->setMinimumWidth(200);
        sb->addWidget(panel);
    }
    ApplyRights();
}

QStatusBar* TFmain::sb1() const { return statusBar(); }

QAction* TFmain::addCommand(QMenu* menu, const char* name, const QString& caption, const QString& window)
{
    QAction* a = menu ? menu->addAction(caption) : toolbar_->addAction(caption);
    const QString n = QString::fromLatin1(name);
    a->setObjectName(n);
    actions_.insert(n, a);
    windowOf_.insert(n, window);
    connect(a, &QAction::triggered, this, [this, n] {
        if (n == QLatin1String("N9")) N9Click();
        else openWindow(windowOf_.value(n));
    });
    return a;
}

void TFmain::openWindow(const QString& window) { windows::open(window, this); }

void TFmain::N9Click()
{
    openWindow(QStringLiteral("Tcaozuoyuan_list"));
    // The operator may have changed their own rights: read and apply them again.
    ui::guarded([this] {
        Query q(DM->ADOConnection1());
        q.setSql(QStringLiteral("select * from 登陆 where 用户=:nm"));
        q.bind(QStringLiteral("nm"), AppContext.OperatorName);
        q.open();
        if (!q.eof())
            for (int i = 1; i <= 5; ++i) AppContext.Rights[i] = q.str(QStringLiteral("Right%1").arg(i));
        ApplyRights();
    }, this);
}

void TFmain::ApplyRights()
{
    QMap<QString, bool> allowed;
    for (const auto& g : rights::governed())
        allowed.insert(QString::fromLatin1(g.name), rights::allows(AppContext.Rights[g.string], g.position));
    for (auto it = windowOf_.cbegin(); it != windowOf_.cend(); ++it) {
        QAction* a = actions_.value(it.key());
        const bool built = windows::has(it.value());
        a->setEnabled(built && allowed.value(it.key(), true));
        a->setToolTip(built ? a->text() : NotYet);
    }
}

void TFmain::FormShow()
{
    setWindowTitle(AppContext.ProgramTitle + QStringLiteral("----版本号：") + schema::CurrentVersionText);
}

void TFmain::shuaxinmain() {}

void TFmain::closeEvent(QCloseEvent* e)
{
    if (!confirmClose) {
        e->accept();
        return;
    }
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());  // the question is asked without the skin
    if (ui::confirm(QStringLiteral("确实要离开吗？"), AppContext.ProgramTitle, this)) {
        e->accept();
        qApp->quit();
    } else {
        qApp->setStyleSheet(sheet);
        e->ignore();
    }
}

}  // namespace sd
