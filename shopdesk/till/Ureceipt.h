#pragma once
// Printing the receipt of the sale just posted.
#include <QMap>
#include <QString>
#include <db.h>
#include <report.h>

class QWidget;

namespace sd::till {

struct ReceiptData {
    // The receipt variables by name: 小票标题, 操作员, 合计金额, 付款, 找零, 代金卷支付,
    // 储值卡支付, 信用卡支付, 时间, 小票编号, 合计数量, 会员卡号, 会员姓名, 本次积分, 累计积分.
    // A variable missing from the map prints empty.
    QMap<QString, QString> variables;
    // The ticket lines: the rows of 销售临时表 with its columns.
    DataTable lines;
};

// Prints the receipt with the template of AppContext.ReceiptStyle, PrintCopies
// times, or shows each copy in the preview window when `preview` is set.
// Throws std::exception (with a clear message) when printing fails.
void printReceipt(QWidget* parent, const ReceiptData& data, bool preview);

// The receipt as printReceipt lays it out: the template of the style (or the
// one loaded before), its page made 112 points longer for every line beyond
// the first, filled with `data` ("时间" defaults to now). Throws ReportError
// for an unreadable template.
report::Prepared prepareReceipt(const ReceiptData& data);

}  // namespace sd::till
