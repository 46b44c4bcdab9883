#include "Ujiaoban_jilu.h"

#include "Ujiaoban.h"
#include "shift.h"
#include "tillwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <Udm.h>
#include <appcontext.h>
#include <grid.h>
#include <rights.h>
#include <settings.h>
#include <ui.h>
#include <xlsx.h>

namespace sd::till {

namespace {
const QStringList MoneyFields = {QStringLiteral("零售金额"), QStringLiteral("退货金额"), QStringLiteral("批发金额"),
                                 QStringLiteral("充值金额"), QStringLiteral("备用金"),   QStringLiteral("存入"),
                                 QStringLiteral("取出"),     QStringLiteral("应有现金"), QStringLiteral("实点现金"),
                                 QStringLiteral("差额"),     QStringLiteral("零售笔数")};
}  // namespace

TFjiaoban_jilu::TFjiaoban_jilu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFjiaoban_jilu"));
    setWindowTitle(QStringLiteral("交班记录"));
    exportDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lay->addLayout(top);
    CheckBox1 = new QCheckBox(QStringLiteral("交班时间从"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    dp1 = new QDateEdit(this);
    dp1->setObjectName(QStringLiteral("dp1"));
    dp2 = new QDateEdit(this);
    dp2->setObjectName(QStringLiteral("dp2"));
    for (QDateEdit* d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    top->addWidget(CheckBox1);
    top->addWidget(dp1);
    top->addWidget(makeLabel(this, QStringLiteral("到")));
    top->addWidget(dp2);
    top->addWidget(labelFor(this, QStringLiteral("工作站"), ComboBox1));
    top->addWidget(ComboBox1);
    top->addWidget(labelFor(this, QStringLiteral("操作员"), ComboBox2));
    top->addWidget(ComboBox2);
    Button1 = makeButton(this, "Button1", QStringLiteral("查询"));
    Button2 = makeButton(this, "Button2", QStringLiteral("重印"));
    Button3 = makeButton(this, "Button3", QStringLiteral("导出到excel"));
    Button4 = makeButton(this, "Button4", QStringLiteral("退出"));
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) top->addWidget(b);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->model()->setNumberFields(MoneyFields);
    DBGridEh1->setFooterSums({QStringLiteral("零售金额"), QStringLiteral("差额")});
    lay->addWidget(DBGridEh1, 1);
    connect(Button1, &QPushButton::clicked, this, &TFjiaoban_jilu::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFjiaoban_jilu::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFjiaoban_jilu::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFjiaoban_jilu::seesOthers() const
{
    return rights::allows(AppContext.Rights[4], rights::OthersShiftsPosition);
}

void TFjiaoban_jilu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFjiaoban_jilu::FormShow()
{
    dp1->setDate(QDate::currentDate());
    dp2->setDate(QDate::currentDate());
    ComboBox2->clear();
    if (seesOthers()) ComboBox2->addItem(QString());
    ComboBox2->addItem(AppContext.OperatorName);
    ComboBox2->setEnabled(seesOthers());
    ComboBox1->clear();
    ComboBox1->addItem(QString());
    ui::guarded([&] {
        const DataTable w = selectAll(DM->ADOConnection1(), QStringLiteral("select distinct 工作站 from 交班记录 order by 工作站"));
        for (int r = 0; r < w.size(); ++r) ComboBox1->addItem(w.value(r, QStringLiteral("工作站")).toString());
    }, this);
    Button1Click();
}

void TFjiaoban_jilu::Button1Click()
{
    shift::HistoryFilter f;
    if (CheckBox1->isChecked()) {
        f.from = dp1->date();
        f.to = dp2->date();
    }
    f.workstation = ComboBox1->currentText().trimmed();
    // Without the right only one's own shifts, whatever the box says.
    f.operatorName = seesOthers() ? ComboBox2->currentText().trimmed() : AppContext.OperatorName;
    ui::guarded([&] { DBGridEh1->setTable(shift::history(DM->ADOConnection1(), f)); }, this);
}

void TFjiaoban_jilu::Button2Click()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0) {
        ui::showMessage(QStringLiteral("请先选择要重印的交班记录"), this);
        return;
    }
    const QString number = DBGridEh1->model()->fieldValue(row, QStringLiteral("交班编号")).toString();
    ui::guarded([&] {
        const shift::Figures f = shift::closedShift(DM->ADOConnection1(), number);
        report::PrinterTarget target = settings::receiptPrinter();
        target.document = QStringLiteral("交班报表");
        report::print(prepareShiftReport(f, QDateTime::currentDateTime()), target);
    }, this);
}

void TFjiaoban_jilu::Button3Click()
{
    const QString path = QDir(exportDir).filePath(
        QStringLiteral("交班记录") + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss_zzz")) + QStringLiteral(".xlsx"));
    const DataTable& t = DBGridEh1->model()->table();
    const bool ok = ui::guarded([&] {
        QList<QList<QVariant>> rows;
        for (const auto& r : t.rows) {
            QList<QVariant> row;
            for (int c = 0; c < t.columns.size(); ++c) {
                const QVariant& v = r[c];
                row << (MoneyFields.contains(t.columns[c]) && !v.isNull() ? QVariant::fromValue(Money::fromVariant(v))
                        : v.isNull()                                      ? QVariant()
                                                                          : QVariant(v.toString()));
            }
            rows << row;
        }
        xlsx::writeSheet(path, t.columns, rows, QStringLiteral("交班记录"));
    }, this);
    if (ok) {
        lastExport = path;
        ui::openWithDesktop(path);
    }
}

}  // namespace sd::till
