#include "Ujiaoban.h"

#include "Udevices.h"
#include "offlinetill.h"
#include "tillwidgets.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <grid.h>
#include <settings.h>
#include <ui.h>

namespace sd::till {

report::Prepared prepareShiftReport(const shift::Figures& f, const QDateTime& printedAt)
{
    const QString file = shift::reportTemplateFile();
    if (!QFileInfo::exists(file)) throw report::ReportError(QStringLiteral("找不到交班报表模板：") + file);
    const report::Template t = report::Template::load(file);
    const QMap<QString, QString> v = shift::reportVariables(f, printedAt);
    const DataTable lines = shift::reportLines(f);
    return report::prepare(t.grownFor(int(lines.size())), {[v](const QString& name) { return v.value(name); }, lines});
}

std::optional<QString> printShiftReport(const shift::Figures& f)
{
    report::PrinterTarget target = settings::receiptPrinter();
    target.document = QStringLiteral("交班报表");
    report::print(prepareShiftReport(f, QDateTime::currentDateTime()), target);
    return openDrawer(AppContext.DrawerPort);
}

QStringList figureLines(const shift::Figures& f)
{
    const QMap<QString, QString> v = shift::reportVariables(f, f.end);
    QStringList l;
    l << QStringLiteral("从 %1 到 %2").arg(v[QStringLiteral("开始时间")], v[QStringLiteral("结束时间")]);
    l << QStringLiteral("零售：%1 笔，%2 元（其中退货 %3 笔，%4 元）")
             .arg(v[QStringLiteral("零售笔数")], v[QStringLiteral("零售金额")], v[QStringLiteral("退货笔数")], v[QStringLiteral("退货金额")]);
    for (const shift::TenderSum& x : f.retail)
        l << QStringLiteral("    %1：%2 笔，%3 元").arg(x.tender).arg(x.count).arg(x.amount.toString());
    for (const shift::TenderSum& x : f.refunds)
        l << QStringLiteral("    其中退款 %1：%2 笔，%3 元").arg(x.tender).arg(x.count).arg(x.amount.toString());
    l << QStringLiteral("批发：%1 笔，%2 元，收款 %3 元")
             .arg(v[QStringLiteral("批发笔数")], v[QStringLiteral("批发金额")], v[QStringLiteral("批发收款")]);
    l << QStringLiteral("会员充值：%1 笔，%2 元").arg(v[QStringLiteral("充值笔数")], v[QStringLiteral("充值金额")]);
    for (const shift::TenderSum& x : f.topUps)
        l << QStringLiteral("    %1：%2 笔，%3 元").arg(x.tender).arg(x.count).arg(x.amount.toString());
    l << QStringLiteral("备用金：%1 元  存入：%2 元  取出：%3 元")
             .arg(v[QStringLiteral("备用金")], v[QStringLiteral("存入")], v[QStringLiteral("取出")]);
    if (!f.late.isEmpty()) {
        l << v[QStringLiteral("迟到销售")];
        for (const shift::LateSale& x : f.late)
            l << QStringLiteral("    迟到 临时单号 %1（%2 售出，%3）：%4 元，现金 %5 元")
                     .arg(x.provisional, x.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), x.number, x.amount.toString(),
                          x.cash.toString());
    }
    l << QStringLiteral("应有现金：%1 元").arg(v[QStringLiteral("应有现金")]);
    if (v.contains(QStringLiteral("待上传销售"))) l << v[QStringLiteral("待上传销售")];
    return l;
}

TFjiaoban::TFjiaoban(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFjiaoban"));
    setWindowTitle(QStringLiteral("交班"));
    auto* lay = new QVBoxLayout(this);
    Label1 = makeLabel(this, QString(), "Label1");
    lay->addWidget(Label1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    lay->addWidget(Memo1, 1);

    auto* count = new QGroupBox(QStringLiteral("实点现金"), this);
    auto* g = new QGridLayout(count);
    const QVector<Money> d = shift::denominations();
    for (int i = 0; i < d.size(); ++i) {
        QLineEdit* e = makeEdit(count, QStringLiteral("EditMianzhi%1").arg(i + 1).toUtf8().constData());
        g->addWidget(labelFor(count, d[i].toString() + QStringLiteral("元 ×"), e), i / 4, (i % 4) * 2);
        g->addWidget(e, i / 4, (i % 4) * 2 + 1);
        EditMianzhi.append(e);
        connect(e, &QLineEdit::textChanged, this, &TFjiaoban::PiecesChange);
    }
    Edit1 = makeEdit(count, "Edit1");
    g->addWidget(labelFor(count, QStringLiteral("合计："), Edit1), 2, 0);
    g->addWidget(Edit1, 2, 1, 1, 3);
    Label2 = makeLabel(count, QString(), "Label2");
    g->addWidget(Label2, 2, 4, 1, 4);
    connect(Edit1, &QLineEdit::textChanged, this, &TFjiaoban::CountedChange);
    lay->addWidget(count);

    auto* cash = new QGroupBox(QStringLiteral("备用金、存入和取出"), this);
    auto* c = new QGridLayout(cash);
    Edit2 = makeEdit(cash, "Edit2");
    Edit3 = makeEdit(cash, "Edit3");
    c->addWidget(labelFor(cash, QStringLiteral("金额："), Edit2), 0, 0);
    c->addWidget(Edit2, 0, 1);
    c->addWidget(labelFor(cash, QStringLiteral("事由："), Edit3), 0, 2);
    c->addWidget(Edit3, 0, 3);
    Button4 = makeButton(cash, "Button4", QStringLiteral("备用金"));
    Button5 = makeButton(cash, "Button5", QStringLiteral("存入"));
    Button6 = makeButton(cash, "Button6", QStringLiteral("取出"));
    Button7 = makeButton(cash, "Button7", QStringLiteral("冲正"));
    auto* cb = new QHBoxLayout;
    for (QPushButton* b : {Button4, Button5, Button6, Button7}) cb->addWidget(b);
    c->addLayout(cb, 1, 0, 1, 4);
    DBGridEh1 = new DataGrid(cash);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->model()->setNumberFields({QStringLiteral("金额")});
    c->addWidget(DBGridEh1, 2, 0, 1, 4);
    lay->addWidget(cash);

    Button1 = makeButton(this, "Button1", QStringLiteral("刷新"));
    Button2 = makeButton(this, "Button2", QStringLiteral("X报表"));
    Button3 = makeButton(this, "Button3", QStringLiteral("交班(Z报表)"));
    Button8 = makeButton(this, "Button8", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2, Button3, Button8}) buttons->addWidget(b);
    lay->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TFjiaoban::Refresh);
    connect(Button2, &QPushButton::clicked, this, &TFjiaoban::XReportClick);
    connect(Button3, &QPushButton::clicked, this, &TFjiaoban::ZReportClick);
    connect(Button4, &QPushButton::clicked, this, [this] { CashEntry(shift::Float); });
    connect(Button5, &QPushButton::clicked, this, [this] { CashEntry(shift::PaidIn); });
    connect(Button6, &QPushButton::clicked, this, [this] { CashEntry(shift::PaidOut); });
    connect(Button7, &QPushButton::clicked, this, &TFjiaoban::CorrectClick);
    connect(Button8, &QPushButton::clicked, this, &QDialog::reject);
}

shift::Who TFjiaoban::who() const { return {settings::workstationName(), AppContext.OperatorName}; }

void TFjiaoban::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFjiaoban::FormShow()
{
    for (QLineEdit* e : EditMianzhi) {
        const QSignalBlocker quiet(e);
        e->clear();
    }
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Refresh();
}

void TFjiaoban::Refresh()
{
    ui::guarded([&] {
        const shift::Who w = who();
        Label1->setText(QStringLiteral("工作站：%1    收银员：%2").arg(w.workstation, w.operatorName));
        Db& main = DM->ADOConnection1();
        figures_ = shift::xReport(main, w, QDateTime::currentDateTime());
        readOutbox(figures_);
        Memo1->setPlainText(figureLines(figures_).join(u'\n'));
        DBGridEh1->setTable(shift::openCashEntries(main, w));
        CountedChange();
    }, this);
}

void TFjiaoban::readOutbox(shift::Figures& f)
{
    offline::Controller& link = offline::Controller::instance();
    if (!link.active()) return;
    f.outboxWaiting = offline::waitingCount(link.outbox());
    f.outboxRefused = offline::refusedCount(link.outbox());
}

Money TFjiaoban::counted() const { return shift::parseCounted(Edit1->text()); }

void TFjiaoban::PiecesChange()
{
    QVector<QString> pieces;
    bool any = false;
    for (QLineEdit* e : EditMianzhi) {
        pieces << e->text();
        any = any || !e->text().trimmed().isEmpty();
    }
    if (!any) return;
    try {
        Edit1->setText(shift::countedFromPieces(pieces).toString());
    } catch (const MoneyError& e) {
        Label2->setText(e.text);
    }
}

void TFjiaoban::CountedChange()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Label2->clear();
        return;
    }
    try {
        shift::Figures f = figures_;
        f.counted = counted();
        const Money d = f.difference();
        Label2->setText(d > Money() ? QStringLiteral("长款 %1 元").arg(d.toString())
                        : d < Money() ? QStringLiteral("短款 %1 元").arg((-d).toString())
                                      : QStringLiteral("无差额"));
    } catch (const MoneyError& e) {
        Label2->setText(e.text);
    }
}

void TFjiaoban::XReportClick()
{
    Refresh();
    ui::guarded([&] {
        shift::Figures f = figures_;
        if (!Edit1->text().trimmed().isEmpty()) f.counted = counted();
        report::PrinterTarget target = settings::receiptPrinter();
        target.document = QStringLiteral("交班报表");
        report::print(prepareShiftReport(f, QDateTime::currentDateTime()), target);
    }, this);
}

void TFjiaoban::ZReportClick()
{
    ui::guarded([&] {
        // A bad count is refused before anything is written.
        const Money c = counted();
        // Sales sold here offline and not on the server yet are not in this
        // close: said before asking.
        shift::Figures unsent;
        readOutbox(unsent);
        const QString question = QStringLiteral("确实要交班吗？交班后本班的销售不能再交班。");
        if (!ui::confirm(unsent.outboxWaiting || unsent.outboxRefused
                             ? shift::outboxNote(unsent.outboxWaiting, unsent.outboxRefused) + u'\n' + question
                             : question,
                         AppContext.ProgramTitle, this))
            return;
        shift::Figures f = shift::zReport(DM->ADOConnection1(), who(), c, QDateTime::currentDateTime());
        f.outboxWaiting = unsent.outboxWaiting;
        f.outboxRefused = unsent.outboxRefused;
        try {
            if (const auto drawer = printShiftReport(f)) ui::showError(*drawer, this);
        } catch (...) {
            ui::showError(QStringLiteral("已交班，但交班报表打印失败（可在交班记录中重印）：") + ui::errorText(std::current_exception()), this);
        }
        ui::showMessage(QStringLiteral("交班完毕，交班编号：") + f.number, this);
        FormShow();
    }, this);
}

void TFjiaoban::CashEntry(const QString& kind)
{
    ui::guarded([&] {
        const Money amount = readNumber(Edit2, QStringLiteral("金额："));
        shift::addCashEntry(DM->ADOConnection1(), who(), kind, amount, Edit3->text(), QDateTime::currentDateTime());
        Edit2->clear();
        Edit3->clear();
        openDrawerAfter();
        Refresh();
    }, this);
}

void TFjiaoban::CorrectClick()
{
    ui::guarded([&] {
        const int row = DBGridEh1->currentRow();
        if (row < 0) {
            ui::showMessage(QStringLiteral("请先选择要冲正的记录"), this);
            return;
        }
        const qint64 id = DBGridEh1->model()->fieldValue(row, QStringLiteral("id")).toLongLong();
        if (!ui::confirm(QStringLiteral("确实要冲正这条记录吗？"), AppContext.ProgramTitle, this)) return;
        shift::correctCashEntry(DM->ADOConnection1(), who(), id, QDateTime::currentDateTime());
        openDrawerAfter();
        Refresh();
    }, this);
}

void TFjiaoban::openDrawerAfter()
{
    if (const auto error = openDrawer(AppContext.DrawerPort)) ui::showError(*error, this);
}

}  // namespace sd::till
