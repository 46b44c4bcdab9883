#include "deliverynote.h"

#include <QDateTime>
#include <appcontext.h>
#include <dates.h>
#include <paths.h>

namespace sd::stock {

namespace {

const QStringList MoneyFields = {QStringLiteral("应付货款"), QStringLiteral("实付货款")};

QString text(const QString& field, const QVariant& v)
{
    if (v.isNull()) return {};
    if (field == QStringLiteral("日期")) {
        const QDateTime t = Dates::toDateTime(v);
        return t.isValid() ? Dates::moment(t) : v.toString();
    }
    if (MoneyFields.contains(field)) return Money::fromVariant(v).toString();
    return v.toString();
}

}  // namespace

QString deliveryNoteFile() { return Paths::programFile(QStringLiteral("送货单.sdr")); }

DeliveryNote deliveryNote(Db& main, const QuerySpec& spec, const QString& number)
{
    DeliveryNote note;
    const QVariantMap key{{QStringLiteral("单据编号"), number}};
    const DataTable head = selectAll(main, spec.deliveryHeaderSql, key);
    if (head.size() == 0) return note;
    note.found = true;
    for (int c = 0; c < head.columns.size(); ++c) note.variables.insert(head.columns[c], text(head.columns[c], head.rows[0][c]));
    note.lines = selectAll(main, spec.deliveryLinesSql, key);
    // Lines without an amount of their own (the purchase documents keep a
    // unit cost) print 数量 × 单价; a line without a price prints none.
    const int q = note.lines.column(QStringLiteral("数量")), p = note.lines.column(QStringLiteral("单价"));
    if (note.lines.column(QStringLiteral("金额")) < 0) {
        note.lines.columns << QStringLiteral("金额");
        for (auto& r : note.lines.rows)
            r << (r.value(p).isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(r.value(q)) * Money::fromVariant(r.value(p))));
    }
    Money pieces, amount;
    const int a = note.lines.column(QStringLiteral("金额"));
    for (const auto& r : note.lines.rows) {
        if (!r.value(q).isNull()) pieces += Money::fromVariant(r.value(q));
        if (!r.value(a).isNull()) amount += Money::fromVariant(r.value(a));
    }
    // Amounts print as the shop writes them ("20", not PostgreSQL's "20.0000").
    for (const int c : {q, p, a}) {
        if (c < 0) continue;
        for (auto& r : note.lines.rows)
            if (!r[c].isNull()) r[c] = Money::fromVariant(r[c]).toString();
    }
    note.variables.insert(QStringLiteral("合计数量"), pieces.toString());
    note.variables.insert(QStringLiteral("合计金额"), amount.toString());
    note.variables.insert(QStringLiteral("小票标题"),
                          AppContext.ReceiptTitle.isEmpty() ? AppContext.CompanyShortName : AppContext.ReceiptTitle);
    note.variables.insert(QStringLiteral("时间"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return note;
}

report::Data deliveryNoteData(const DeliveryNote& note)
{
    const QMap<QString, QString> vars = note.variables;
    return {[vars](const QString& name) { return vars.value(name); }, note.lines};
}

}  // namespace sd::stock
