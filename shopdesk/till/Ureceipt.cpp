#include "Ureceipt.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <appcontext.h>
#include <reportpreview.h>
#include <settings.h>
#include <ui.h>

namespace sd::till {

namespace {

// Templates (the shipped ones among them) print "LS" before 小票编号 and code
// 小票编号 itself: for a sale still on its way to the server that would print
// a number that never exists. For such a sale those fields print the
// provisional number, labelled as what it is, and its own code; the rest of
// the layout stays as designed.
report::Template forProvisional(report::Template t)
{
    const QString old = QStringLiteral("LS[小票编号]"), number = QStringLiteral("[单号名称]：[单号]");
    for (report::Band& b : t.bands)
        for (report::Item& i : b.items) {
            if (i.kind == report::Item::Text) {
                i.text.replace(QStringLiteral("单号：") + old, number);
                i.text.replace(old, number);
            } else if (i.text == old || i.text == QStringLiteral("[小票编号]")) {
                i.text = QStringLiteral("[单号条码]");
            }
        }
    return t;
}

}  // namespace

report::Prepared ReceiptPrinter::prepare(const ReceiptData& data)
{
    const QString file = settings::receiptTemplateFile(AppContext.ReceiptStyle);
    if (!file.isEmpty() && QFileInfo::exists(file)) current_ = report::Template::load(file);
    if (current_.bands.isEmpty()) return {};

    // The loaded template stays as designed; only this print is longer.
    report::Template t = current_.grownFor(int(data.lines.size()));
    if (!data.variables.value(QStringLiteral("临时单号")).isEmpty()) t = forProvisional(std::move(t));

    QMap<QString, QString> variables = data.variables;
    if (!variables.contains(QStringLiteral("时间")))
        variables.insert(QStringLiteral("时间"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return report::prepare(t, {[variables](const QString& name) { return variables.value(name); }, data.lines});
}

void ReceiptPrinter::print(QWidget* parent, const ReceiptData& data, bool preview)
{
    const report::Prepared prepared = prepare(data);
    bool ok = false;
    const int copies = AppContext.PrintCopies.trimmed().toInt(&ok);
    if (!ok) {
        // A whole number too large for a count is told apart from no number.
        static const QRegularExpression whole(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
        const QString fault = whole.match(AppContext.PrintCopies).hasMatch() ? QStringLiteral("太大") : QStringLiteral("不是整数");
        throw std::runtime_error(
            QStringLiteral("打印份数“%1”%2，请在系统设置中改正。").arg(AppContext.PrintCopies, fault).toStdString());
    }
    if (copies <= 0 || prepared.pageCount() == 0) return;
    const report::PrinterTarget target = settings::receiptPrinter();
    for (int i = 0; i < copies; ++i) {
        if (preview) {
            report::PreviewDialog dialog(prepared, [&] { report::print(prepared, target); }, parent);
            ui::execModal(&dialog);
        } else {
            report::print(prepared, target);
        }
    }
}

}  // namespace sd::till
