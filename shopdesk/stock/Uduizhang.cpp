#include "Uduizhang.h"

#include "docwidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <Udm.h>
#include <dates.h>
#include <grid.h>
#include <reportpreview.h>
#include <reporttable.h>
#include <ui.h>

namespace sd::stock {

TFduizhang::TFduizhang(QWidget* parent, StatementParty party) : QDialog(parent), party_(party)
{
    const bool supplier = party == StatementParty::Supplier;
    setObjectName(supplier ? QStringLiteral("TFgonghuo_duizhang") : QStringLiteral("TFpifa_duizhang"));
    setWindowTitle(supplier ? QStringLiteral("供货商对账单") : QStringLiteral("批发客户对账单"));
    resize(900, 560);
    ComboBox1 = makeCombo(this, "ComboBox1", true);
    ComboBox1->setMinimumWidth(160);
    dp1 = makeDate(this, "dp1");
    dp2 = makeDate(this, "dp2");
    Button1 = makeButton(this, "Button1", QStringLiteral("查询"));
    Button2 = makeButton(this, "Button2", QStringLiteral("打印"));
    Button3 = makeButton(this, "Button3", QStringLiteral("导出到excel"));
    Button4 = makeButton(this, "Button4", QStringLiteral("退出"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->model()->setNumberFields({QStringLiteral("应付货款"), QStringLiteral("实付货款"), QStringLiteral("本期增减"),
                                         QStringLiteral("余额")});
    DBGridEh1->setFooterSums({QStringLiteral("应付货款"), QStringLiteral("实付货款"), QStringLiteral("本期增减")});
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(supplier ? QStringLiteral("供货商") : QStringLiteral("批发客户"), this));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(dp1);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(dp2);
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) top->addWidget(b);
    top->addStretch();
    lay->addLayout(top);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(Label1);

    connect(Button1, &QPushButton::clicked, this, &TFduizhang::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFduizhang::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFduizhang::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TFduizhang::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFduizhang::FormShow()
{
    const QDate today = QDate::currentDate();
    dp1->setDate(QDate(today.year(), today.month(), 1));
    dp2->setDate(today);
    ui::guarded([&] {
        const QString typed = ComboBox1->currentText();
        fillCombo(ComboBox1,
                  selectAll(DM->ADOConnection1(),
                            party_ == StatementParty::Supplier
                                ? QStringLiteral("select 供货商名称 as 名称 from 供货商 order by 供货商名称")
                                : QStringLiteral("select 客户名称 as 名称 from 批发客户资料 order by 客户名称")),
                  QStringLiteral("名称"));
        ComboBox1->setCurrentText(typed);
    }, this);
}

QString TFduizhang::title() const
{
    return QStringLiteral("%1对账单：%2（%3 至 %4）")
        .arg(party_ == StatementParty::Supplier ? QStringLiteral("供货商") : QStringLiteral("批发客户"), shownName_,
             Dates::day(shownFrom_), Dates::day(shownTo_));
}

void TFduizhang::Button1Click()
{
    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        ui::showMessage(party_ == StatementParty::Supplier ? QStringLiteral("请选择供货商名称") : QStringLiteral("请选择客户名称"), this);
        return;
    }
    if (dp1->date() > dp2->date()) {
        ui::showMessage(QStringLiteral("开始日期不能晚于结束日期"), this);
        return;
    }
    ui::guarded([&] {
        const Statement s = statement(DM->ADOConnection1(), party_, name, dp1->date(), dp2->date());
        if (!s.found) {
            ui::showMessage(party_ == StatementParty::Supplier ? QStringLiteral("供货商不正确") : QStringLiteral("客户名称不正确"), this);
            return;
        }
        shown_ = s;
        shownName_ = name;
        shownFrom_ = dp1->date();
        shownTo_ = dp2->date();
        DBGridEh1->setTable(s.rows);
        Label1->setText(QStringLiteral("期初余额：%1    期末余额：%2").arg(s.opening.toString(), s.closing.toString()));
    }, this);
}

void TFduizhang::Button2Click()
{
    if (!shown_) {
        ui::showMessage(QStringLiteral("请先查询"), this);
        return;
    }
    report::TableReport r;
    r.title = title();
    r.subtitle = QStringLiteral("期初余额：%1    期末余额：%2").arg(shown_->opening.toString(), shown_->closing.toString());
    for (const QString& f : statementFields()) {
        const bool number = f != QStringLiteral("日期") && f != QStringLiteral("单据编号") && f != QStringLiteral("单据类型");
        r.columns.append({f, {}, f == QStringLiteral("日期") || f == QStringLiteral("单据编号") ? 1.6 : 1.0, number});
    }
    r.sums.insert(QStringLiteral("余额"), shown_->closing.toString());
    report::Prepared prepared;
    if (!ui::guarded([&] { prepared = report::prepareTable(r, shown_->rows); }, this)) return;
    report::PreviewDialog preview(prepared, [&prepared] {
        report::print(prepared, {report::PrinterTarget::System, {}, 384, QStringLiteral("对账单")});
    }, this);
    ui::execModal(&preview);
}

void TFduizhang::Button3Click()
{
    if (!shown_) {
        ui::showMessage(QStringLiteral("请先查询"), this);
        return;
    }
    QFileDialog dlg(this, QStringLiteral("导出到excel"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(QStringLiteral("Excel 文件 (*.xlsx)"));
    dlg.setDefaultSuffix(QStringLiteral("xlsx"));
    dlg.selectFile(QStringLiteral("对账单_%1.xlsx").arg(shownName_));
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString path = dlg.selectedFiles().first();
    if (ui::guarded([&] { exportStatement(*shown_, title(), path); }, this)) ui::openWithDesktop(path);
}

}  // namespace sd::stock
