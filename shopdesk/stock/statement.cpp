#include "statement.h"

#include <dates.h>
#include <xlsx.h>

namespace sd::stock {

namespace {

constexpr int FirstAmount = 3;  // 应付货款 and the columns after it are amounts

// The documents of a party with their debt (what they add to the balance),
// oldest first. :id the party, :sj1 and :sj2 bound by the caller.
QString documentsSql(StatementParty p, const QString& when)
{
    if (p == StatementParty::Supplier)
        // A return takes its debt off what we owe, as its save does.
        return QStringLiteral("select 填表日期 as 日期,单据编号,单据类型,应付货款,实付货款,"
                              "case when 单据类型='采购退货' then 实付货款-应付货款 else 应付货款-实付货款 end as 本期增减 "
                              "from 出库入库总表 where 供货商编号=:id and ")
               + when.arg(QStringLiteral("填表日期")) + QStringLiteral(" order by 填表日期,单据编号");
    return QStringLiteral("select 日期时间 as 日期,销售单号 as 单据编号,'批发' as 单据类型,折后金额 as 应付货款,现金收入 as 实付货款,"
                          "折后金额-现金收入 as 本期增减 from 销售总表 where 批发客户编号=:id and 销售类型='批发' and ")
           + when.arg(QStringLiteral("日期时间")) + QStringLiteral(" order by 日期时间,销售单号");
}

Money sumAfter(Db& main, StatementParty p, qint64 id, const QString& day)
{
    Query q(main);
    q.setSql(QStringLiteral("select sum(本期增减) as cc from (") + documentsSql(p, QStringLiteral("%1>=:sj1")).section(
                                                                        QStringLiteral(" order by"), 0, 0)
             + QStringLiteral(") t"));
    q.bind(QStringLiteral("id"), id);
    q.bind(QStringLiteral("sj1"), day);
    q.open();
    return q.money(QStringLiteral("cc"));
}

}  // namespace

const QStringList& statementFields()
{
    static const QStringList f = {QStringLiteral("日期"),     QStringLiteral("单据编号"), QStringLiteral("单据类型"),
                                  QStringLiteral("应付货款"), QStringLiteral("实付货款"), QStringLiteral("本期增减"),
                                  QStringLiteral("余额")};
    return f;
}

Statement statement(Db& main, StatementParty party, const QString& name, const QDate& from, const QDate& to)
{
    Statement s;
    s.rows.columns = statementFields();
    const bool supplier = party == StatementParty::Supplier;
    Query q(main);
    q.setSql(supplier ? QStringLiteral("select id,我方应付金额 as 余额 from 供货商 where 供货商名称=:名称")
                      : QStringLiteral("select id,我方应收金额 as 余额 from 批发客户资料 where 客户名称=:名称"));
    q.bind(QStringLiteral("名称"), name);
    q.open();
    if (q.eof()) return s;
    s.found = true;
    const qint64 id = q.integer(QStringLiteral("id"));
    const Money now = q.money(QStringLiteral("余额"));
    q.close();

    // Days compare as their text on both engines; a moment of the last day
    // is before the start of the next one.
    const QString start = Dates::day(from), next = Dates::day(to.addDays(1));
    s.closing = now - sumAfter(main, party, id, next);
    q.setSql(documentsSql(party, QStringLiteral("%1>=:sj1 and %1<:sj2")));
    q.bind(QStringLiteral("id"), id);
    q.bind(QStringLiteral("sj1"), start);
    q.bind(QStringLiteral("sj2"), next);
    q.open();
    const DataTable docs = q.fetchAll();
    Money change;
    for (int r = 0; r < docs.size(); ++r) change += Money::fromVariant(docs.value(r, QStringLiteral("本期增减")));
    s.opening = s.closing - change;
    Money balance = s.opening;
    for (int r = 0; r < docs.size(); ++r) {
        const Money debt = Money::fromVariant(docs.value(r, QStringLiteral("本期增减")));
        balance += debt;
        const QDateTime when = Dates::toDateTime(docs.value(r, QStringLiteral("日期")));
        const QVector<QVariant> row{when.isValid() ? Dates::moment(when) : docs.value(r, QStringLiteral("日期")).toString(),
                            docs.value(r, QStringLiteral("单据编号")).toString(), docs.value(r, QStringLiteral("单据类型")).toString(),
                            Money::fromVariant(docs.value(r, QStringLiteral("应付货款"))).toString(),
                            Money::fromVariant(docs.value(r, QStringLiteral("实付货款"))).toString(), debt.toString(),
                            balance.toString()};
        s.rows.rows.append(row);
    }
    return s;
}

void exportStatement(const Statement& s, const QString& title, const QString& path)
{
    QList<QList<QVariant>> rows;
    rows << QList<QVariant>{QStringLiteral("期初余额"), QVariant::fromValue(s.opening)};
    rows << QList<QVariant>(statementFields().begin(), statementFields().end());
    for (const auto& r : s.rows.rows) {
        QList<QVariant> cells;
        for (int c = 0; c < r.size(); ++c)
            cells << (c >= FirstAmount ? QVariant::fromValue(Money::fromVariant(r[c])) : r[c]);
        rows << cells;
    }
    rows << QList<QVariant>{QStringLiteral("期末余额"), QVariant::fromValue(s.closing)};
    xlsx::writeSheet(path, {title}, rows);
}

}  // namespace sd::stock
