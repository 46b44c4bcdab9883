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
    // 储值卡支付, 信用卡支付, 时间, 小票编号, 合计数量, 会员卡号, 会员姓名, 本次积分, 累计积分;
    // the number as printed: 单号名称 ("单号", or "临时单号" for a sale stored
    // offline), 单号 (the LS number or the provisional one), 单号条码 (its bar
    // code) and 临时单号 (empty for a posted sale).
    // A variable missing from the map prints empty.
    QMap<QString, QString> variables;
    // The ticket lines: the rows of 销售临时表 with its columns.
    DataTable lines;
};

// The till's receipt: like a report component on the till, it keeps the
// template it last loaded and prints with it when the chosen style has no file.
class ReceiptPrinter {
public:
    // Prints the receipt with the template of AppContext.ReceiptStyle,
    // PrintCopies times, or shows each copy in the preview window when
    // `preview` is set. Throws std::exception (with a clear message) when
    // printing fails.
    void print(QWidget* parent, const ReceiptData& data, bool preview);

    // The receipt as print lays it out: the template of the style (or the one
    // loaded before), its page made longer for every line beyond the first,
    // filled with `data` ("时间" defaults to now). Throws ReportError for an
    // unreadable template.
    report::Prepared prepare(const ReceiptData& data);

private:
    report::Template current_;
};

}  // namespace sd::till
