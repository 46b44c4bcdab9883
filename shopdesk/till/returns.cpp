#include "returns.h"

#include "offline.h"

#include <docnumber.h>
#include <settings.h>
#include <tenders.h>

namespace sd::till {

DataTable saleByEitherNumber(Db& main, const QString& typed)
{
    const QString text = typed.trimmed();
    const QString sql = QStringLiteral("select * from 销售总表 where %1=:n");
    // The receipt prints the body; the LS number is accepted as well. Any
    // other number is looked up as typed, so that a wholesale one is named.
    for (const QString& number : {text, docnumber::prefix(docnumber::Kind::Retail) + text}) {
        const DataTable found = selectAll(main, sql.arg(QStringLiteral("销售单号")), {{QStringLiteral("n"), number}});
        if (found.size()) return found;
    }
    for (const QString& number : provisionalCandidates(text)) {
        const DataTable found = selectAll(main, sql.arg(QStringLiteral("临时单号")), {{QStringLiteral("n"), number}});
        if (found.size()) return found;
    }
    return {};
}

QString findSaleForReturn(Db& main, const QString& typed, int days, const QDate& today, ReturnableSale& out, Db* outbox)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return QStringLiteral("请输入或扫描销售单号");
    const DataTable found = saleByEitherNumber(main, text);
    if (found.size() == 0) {
        // Sold here offline and not on the server yet: not "unknown".
        const QString unsent = outbox ? offline::unsentMessage(*outbox, text) : QString();
        return unsent.isEmpty() ? QStringLiteral("没有找到销售单号：") + text : unsent;
    }
    const auto value = [&](const char* c) { return found.value(0, QString::fromUtf8(c)); };
    if (value("销售类型").toString() != QStringLiteral("零售"))
        return QStringLiteral("单号%1是批发单，不能在收银台退货").arg(text);
    const QDateTime time = value("日期时间").toDateTime();
    if (days > 0 && time.date().daysTo(today) > days)
        return QStringLiteral("销售单%1已超过%2天的退货期限，不能退货").arg(text).arg(days);

    out = {};
    out.number = value("销售单号").toString();
    out.body = value("销售辅助单号").toString();
    out.time = time;
    out.memberCard = value("会员卡号").toString();
    out.total = Money::fromVariant(value("折后金额"));
    const DataTable lines = selectAll(main,
                                      QStringLiteral("select * from 销售明细表 where 销售单号=:销售单号 and 销售类型='零售' "
                                                     "and 数量>0 order by 编号"),
                                      {{QStringLiteral("销售单号"), out.body}});
    for (int r = 0; r < lines.size(); ++r) {
        const auto v = [&](const char* c) { return lines.value(r, QString::fromUtf8(c)); };
        const auto m = [&](const char* c) { return Money::fromVariant(v(c)); };
        out.lines.append({v("编号").toLongLong(), v("商品编码").toLongLong(), v("品名").toString(),
                          v("商品类别").toString(), v("尺码").toString(), v("颜色").toString(), v("库房名称").toString(),
                          m("数量"), m("可退数量"), m("销售价"), m("打折"), m("金额合计")});
    }
    // A return holds no piece sold; an exchange holds those it gave out.
    if (out.lines.isEmpty() && !value("原销售单号").toString().isEmpty())
        return QStringLiteral("单号%1是退货单，没有可退的商品").arg(text);
    return {};
}

int returnDays()
{
    bool ok = false;
    const int days = settings::read(settings::ReturnDays).trimmed().toInt(&ok);
    return ok && days > 0 ? days : 0;
}

QString quantityRefusal(const ReturnableLine& l, Money n)
{
    if (n <= Money()) return QStringLiteral("退货数量必须大于0");
    if (n > l.returnable)
        return QStringLiteral("%1 %2%3 的退货数量%4超过可退数量%5")
            .arg(l.name, l.size, l.colour, n.toString(), l.returnable.toString());
    return {};
}

TicketLine returnedLine(const ReturnableLine& l, Money n)
{
    TicketLine t;
    t.articleId = l.articleId;
    t.name = l.name;
    t.category = l.category;
    t.size = l.size;
    t.colour = l.colour;
    t.listPrice = l.price;
    t.price = l.price;
    t.rate = l.rate;
    t.quantity = -n;
    // The share of what the line really charged: all of it back on the last piece.
    t.amount = -(n == l.quantity ? l.amount : (l.amount * n / l.quantity).rounded(2));
    t.returnOf = l.id;
    t.warehouse = l.warehouse;
    return t;
}

QVector<TenderRow> refundRows(const QVector<TenderRow>& original, Money refund, bool inCash)
{
    Money paid;
    for (const TenderRow& r : original) paid += r.amount;
    if (inCash || original.isEmpty() || paid <= Money()) return {{tenders::Cash, -refund, {}}};
    QVector<TenderRow> rows;
    Money left = refund;
    for (qsizetype i = 0; i < original.size(); ++i) {
        const bool last = i == original.size() - 1;
        const Money share = last ? left : (refund * original[i].amount / paid).rounded(2);
        left -= share;
        if (!share.isZero()) rows.append({original[i].tender, -share, {}});
    }
    return rows;
}

}  // namespace sd::till
