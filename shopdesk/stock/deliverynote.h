#pragma once
// A saved purchase receipt, purchase return or wholesale printed again as a
// delivery note (送货单), from the template 送货单.sdr beside the program,
// which the designer edits.
#include "docwidgets.h"

#include <QMap>
#include <report.h>

namespace sd::stock {

// The template file: 送货单.sdr beside the program.
QString deliveryNoteFile();

struct DeliveryNote {
    bool found = false;               // the document exists
    QMap<QString, QString> variables; // 单据编号, 日期, 往来单位, 联系人, …, 合计数量, 合计金额, 小票标题, 时间
    DataTable lines;                  // 商品名称, 货号, 尺码, 颜色, 数量, 单价, 金额 (数量 × 单价 when the
                                      // lines query gives none)
};
// Reads a saved document by its number, as the query page's spec states
// (deliveryHeaderSql, deliveryLinesSql). Throws DbError.
DeliveryNote deliveryNote(Db& main, const QuerySpec& spec, const QString& number);
// The template filled with a note.
report::Data deliveryNoteData(const DeliveryNote& note);

}  // namespace sd::stock
