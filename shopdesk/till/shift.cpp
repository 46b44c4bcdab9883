#include "shift.h"

#include <QRegularExpression>
#include <QUuid>
#include <dates.h>
#include <paths.h>
#include <stockposting.h>
#include <tenders.h>

namespace sd::till::shift {

namespace {

// No drawer holds this much; a typing slip beyond it is refused.
const Money MostCash = Money(100000000);

// Where each table's rows of a shift are: open (not yet closed) or closed by
// a number. `sales` names 销售总表's columns with the table's name, for joins.
struct Scope {
    QString sales, cash, topUps;
    QVariantMap params;
};

Scope openScope(const Who& who)
{
    return {QStringLiteral("销售总表.交班完毕='否' and 销售总表.操作员=:操作员 and (销售总表.工作站=:工作站 or 销售总表.工作站 is null)"),
            QStringLiteral("交班编号 is null and 工作站=:工作站 and 操作员=:操作员"),
            QStringLiteral("交班编号 is null and 工作站=:工作站 and 操作员=:操作员"),
            {{QStringLiteral("工作站"), who.workstation}, {QStringLiteral("操作员"), who.operatorName}}};
}

Scope closedScope(const QString& number)
{
    const QString c = QStringLiteral("交班编号=:交班编号");
    return {QStringLiteral("销售总表.") + c, c, c, {{QStringLiteral("交班编号"), number}}};
}

// A sale of the scope that is late (LateSale): a close of its operator at its
// workstation ended when or after it was sold, and before :截止, the end of
// the shift being summed (so that a closed shift's own record and later
// closes do not count).
const QString Late = QStringLiteral(
    "销售总表.临时单号 is not null and exists (select 1 from 交班记录 r where r.工作站=销售总表.工作站 "
    "and r.操作员=销售总表.操作员 and r.结束时间>=销售总表.日期时间 and r.结束时间<:截止)");

QVector<TenderSum> tenderSums(Db& main, const QString& sql, const QVariantMap& params)
{
    QVector<TenderSum> out;
    const DataTable t = selectAll(main, sql, params);
    for (int r = 0; r < t.size(); ++r)
        // 笔数 comes back as a decimal from 交班明细 on PostgreSQL.
        out.append({t.value(r, QStringLiteral("方式")).toString(), Money::fromVariant(t.value(r, QStringLiteral("笔数"))).truncated(),
                    Money::fromVariant(t.value(r, QStringLiteral("金额")))});
    return out;
}

// The late sales of the scope, oldest first.
QVector<LateSale> lateSales(Db& main, const Scope& s, const QDateTime& cutoff)
{
    QVariantMap p = s.params;
    p.insert(QStringLiteral("截止"), QVariant(cutoff));
    p.insert(QStringLiteral("现金"), tenders::Cash);
    const DataTable t = selectAll(
        main,
        QStringLiteral("select 销售总表.临时单号 as 临时单号,销售总表.销售单号 as 销售单号,销售总表.日期时间 as 日期时间,"
                       "销售总表.折后金额 as 金额,(select sum(金额) from 销售支付 where 销售支付.销售单号=销售总表.销售单号 "
                       "and 销售支付.方式=:现金) as 现金 from 销售总表 where ")
            + s.sales + QStringLiteral(" and ") + Late + QStringLiteral(" order by 销售总表.日期时间,销售总表.销售单号"),
        p);
    QVector<LateSale> out;
    for (int r = 0; r < t.size(); ++r)
        out.append({t.value(r, QStringLiteral("临时单号")).toString(), t.value(r, QStringLiteral("销售单号")).toString(),
                    Dates::toDateTime(t.value(r, QStringLiteral("日期时间"))), Money::fromVariant(t.value(r, QStringLiteral("金额"))),
                    Money::fromVariant(t.value(r, QStringLiteral("现金")))});
    return out;
}

// The figures of the scope's rows; late sales count up to `cutoff`.
Figures sum(Db& main, const Scope& s, const QDateTime& cutoff)
{
    Figures f;
    f.late = lateSales(main, s, cutoff);
    // A late sale's time is not when this shift began.
    QVariantMap withCutoff = s.params;
    withCutoff.insert(QStringLiteral("截止"), QVariant(cutoff));
    DataTable t = selectAll(main,
                            QStringLiteral("select 销售类型,count(*) as 笔数,sum(折后金额) as 金额,sum(现金收入) as 现金,"
                                           "sum(case when 折后金额<0 then 1 else 0 end) as 退货笔数,"
                                           "sum(case when 折后金额<0 then 折后金额 else 0 end) as 退货金额,"
                                           "min(case when ") + Late + QStringLiteral(" then null else 日期时间 end) as 开始 "
                                           "from 销售总表 where ")
                                + s.sales + QStringLiteral(" group by 销售类型"),
                            withCutoff);
    QDateTime start;
    const auto earliest = [&](const QVariant& v) {
        const QDateTime d = Dates::toDateTime(v);
        if (d.isValid() && (!start.isValid() || d < start)) start = d;
    };
    for (int r = 0; r < t.size(); ++r) {
        const qint64 count = t.value(r, QStringLiteral("笔数")).toLongLong();
        const Money amount = Money::fromVariant(t.value(r, QStringLiteral("金额")));
        earliest(t.value(r, QStringLiteral("开始")));
        if (t.value(r, QStringLiteral("销售类型")).toString() == QStringLiteral("批发")) {
            f.wholesaleCount += count;
            f.wholesaleAmount += amount;
            f.wholesaleCash += Money::fromVariant(t.value(r, QStringLiteral("现金")));
        } else {
            f.retailCount += count;
            f.retailAmount += amount;
            f.returnCount += t.value(r, QStringLiteral("退货笔数")).toLongLong();
            f.returnAmount += Money::fromVariant(t.value(r, QStringLiteral("退货金额")));
        }
    }
    const auto retailTenders = [&](const QString& which) {
        return tenderSums(main,
                          QStringLiteral("select 销售支付.方式 as 方式,count(*) as 笔数,sum(销售支付.金额) as 金额 from 销售总表 "
                                         "join 销售支付 on 销售支付.销售单号=销售总表.销售单号 where 销售总表.销售类型<>'批发' and ")
                              + which + s.sales + QStringLiteral(" group by 销售支付.方式 order by 销售支付.方式"),
                          s.params);
    };
    f.retail = retailTenders({});
    f.refunds = retailTenders(QStringLiteral("销售支付.金额<0 and "));
    f.topUps = tenderSums(main,
                          QStringLiteral("select coalesce(付款方式,'现金') as 方式,count(*) as 笔数,sum(充值金额) as 金额 "
                                         "from 充值记录 where ")
                              + s.topUps + QStringLiteral(" group by coalesce(付款方式,'现金') order by 1"),
                          s.params);
    for (const TenderSum& x : f.topUps) {
        f.topUpCount += x.count;
        f.topUpAmount += x.amount;
    }
    t = selectAll(main, QStringLiteral("select min(充值时间) as 开始 from 充值记录 where ") + s.topUps, s.params);
    earliest(t.value(0, QStringLiteral("开始")));
    t = selectAll(main,
                  QStringLiteral("select 类型,sum(金额) as 金额,min(日期时间) as 开始 from 钱箱记录 where ") + s.cash
                      + QStringLiteral(" group by 类型"),
                  s.params);
    for (int r = 0; r < t.size(); ++r) {
        const QString kind = t.value(r, QStringLiteral("类型")).toString();
        const Money amount = Money::fromVariant(t.value(r, QStringLiteral("金额")));
        earliest(t.value(r, QStringLiteral("开始")));
        if (kind == Float) f.floatAmount += amount;
        else if (kind == PaidIn) f.paidIn += amount;
        else if (kind == PaidOut) f.paidOut += amount;
    }
    f.start = start;
    return f;
}

void writeRecord(Db& main, const Figures& f)
{
    Query q(main);
    q.setSql(QStringLiteral(
        "insert into 交班记录 (交班编号,工作站,操作员,开始时间,结束时间,零售笔数,零售金额,退货笔数,退货金额,批发笔数,"
        "批发金额,批发收款,充值笔数,充值金额,备用金,存入,取出,应有现金,实点现金,差额) values (:交班编号,:工作站,:操作员,"
        ":开始时间,:结束时间,:零售笔数,:零售金额,:退货笔数,:退货金额,:批发笔数,:批发金额,:批发收款,:充值笔数,:充值金额,"
        ":备用金,:存入,:取出,:应有现金,:实点现金,:差额)"));
    q.bind(QStringLiteral("交班编号"), f.number);
    q.bind(QStringLiteral("工作站"), f.who.workstation);
    q.bind(QStringLiteral("操作员"), f.who.operatorName);
    q.bind(QStringLiteral("开始时间"), QVariant(f.start));
    q.bind(QStringLiteral("结束时间"), QVariant(f.end));
    q.bind(QStringLiteral("零售笔数"), f.retailCount);
    q.bind(QStringLiteral("零售金额"), f.retailAmount);
    q.bind(QStringLiteral("退货笔数"), f.returnCount);
    q.bind(QStringLiteral("退货金额"), f.returnAmount);
    q.bind(QStringLiteral("批发笔数"), f.wholesaleCount);
    q.bind(QStringLiteral("批发金额"), f.wholesaleAmount);
    q.bind(QStringLiteral("批发收款"), f.wholesaleCash);
    q.bind(QStringLiteral("充值笔数"), f.topUpCount);
    q.bind(QStringLiteral("充值金额"), f.topUpAmount);
    q.bind(QStringLiteral("备用金"), f.floatAmount);
    q.bind(QStringLiteral("存入"), f.paidIn);
    q.bind(QStringLiteral("取出"), f.paidOut);
    q.bind(QStringLiteral("应有现金"), f.expectedCash());
    q.bind(QStringLiteral("实点现金"), f.counted.value_or(Money()));
    q.bind(QStringLiteral("差额"), f.difference());
    q.exec();
    const auto lines = [&](const QString& item, const QVector<TenderSum>& sums) {
        for (const TenderSum& x : sums) {
            Query d(main);
            d.setSql(QStringLiteral("insert into 交班明细 (交班编号,项目,方式,笔数,金额) values (:交班编号,:项目,:方式,:笔数,:金额)"));
            d.bind(QStringLiteral("交班编号"), f.number).bind(QStringLiteral("项目"), item);
            d.bind(QStringLiteral("方式"), x.tender).bind(QStringLiteral("笔数"), x.count).bind(QStringLiteral("金额"), x.amount);
            d.exec();
        }
    };
    lines(QStringLiteral("零售"), f.retail);
    lines(QStringLiteral("充值"), f.topUps);
    lines(QStringLiteral("退款"), f.refunds);
}

QString newNumber(const QDateTime& at)
{
    return QStringLiteral("JB") + at.toString(QStringLiteral("yyyyMMddHHmmss")) + u'-'
           + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

}  // namespace

Money Figures::tender(const QVector<TenderSum>& sums, const QString& name) const
{
    Money m;
    for (const TenderSum& x : sums)
        if (x.tender == name) m += x.amount;
    return m;
}

Money Figures::lateCash() const
{
    Money m;
    for (const LateSale& l : late) m += l.cash;
    return m;
}

Money Figures::expectedCash() const
{
    return floatAmount + tender(retail, tenders::Cash) + wholesaleCash + tender(topUps, tenders::Cash) + paidIn - paidOut
           - lateCash();
}

QVector<Money> denominations()
{
    return {Money(100), Money(50), Money(20), Money(10), Money(5), Money(1), Money::parse(QStringLiteral("0.5")),
            Money::parse(QStringLiteral("0.1"))};
}

Money parseCounted(const QString& text)
{
    std::optional<Money> m;
    try {
        m = Money::tryParse(text.trimmed());
    } catch (const MoneyError&) {
        throw MoneyError(QStringLiteral("实点现金“%1”太大").arg(text.trimmed()));
    }
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral(R"([+-]?\d+(\.\d*)?)")));
    if (!m && number.match(text.trimmed()).hasMatch())
        throw MoneyError(QStringLiteral("实点现金“%1”太大").arg(text.trimmed()));
    if (!m) throw MoneyError(QStringLiteral("实点现金必须是数字"));
    if (*m < Money()) throw MoneyError(QStringLiteral("实点现金不能是负数"));
    if (*m > MostCash) throw MoneyError(QStringLiteral("实点现金“%1”太大").arg(text.trimmed()));
    return *m;
}

Money countedFromPieces(const QVector<QString>& counts)
{
    const QVector<Money> d = denominations();
    Money total;
    for (int i = 0; i < d.size() && i < counts.size(); ++i) {
        const QString t = counts[i].trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok || n < 0) throw MoneyError(QStringLiteral("%1元的张数必须是整数").arg(d[i].toString()));
        if (n > 1000000) throw MoneyError(QStringLiteral("%1元的张数“%2”太大").arg(d[i].toString(), t));
        total += d[i] * Money(n);
    }
    if (total > MostCash) throw MoneyError(QStringLiteral("实点现金太大"));
    return total;
}

Figures xReport(Db& main, const Who& who, const QDateTime& at)
{
    Figures f = sum(main, openScope(who), at);
    f.who = who;
    f.end = at;
    if (!f.start.isValid()) f.start = at;
    return f;
}

Figures zReport(Db& main, const Who& who, Money counted, const QDateTime& at)
{
    if (counted < Money() || counted > MostCash) throw MoneyError(QStringLiteral("实点现金太大"));
    const QDateTime end = at.addMSecs(-at.time().msec());
    Figures f;
    stock::runDocument(main, [&] {
        const QString number = newNumber(end);
        // Stamp first: the rows stamped are exactly the rows summed below.
        const Scope open = openScope(who);
        QVariantMap p = open.params;
        p.insert(QStringLiteral("交班编号"), number);
        execSql(main, QStringLiteral("update 销售总表 set 交班完毕='是',交班编号=:交班编号 where ") + open.sales, p);
        execSql(main, QStringLiteral("update 钱箱记录 set 交班编号=:交班编号 where ") + open.cash, p);
        execSql(main, QStringLiteral("update 充值记录 set 交班编号=:交班编号 where ") + open.topUps, p);
        f = sum(main, closedScope(number), end);
        f.number = number;
        f.who = who;
        f.end = end;
        if (!f.start.isValid()) f.start = end;
        f.counted = counted;
        writeRecord(main, f);
    });
    return f;
}

Figures closedShift(Db& main, const QString& number)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 交班记录 where 交班编号=:交班编号"));
    q.bind(QStringLiteral("交班编号"), number);
    q.open();
    if (q.eof()) throw DbError(QStringLiteral("没有找到交班记录“%1”").arg(number));
    Figures f;
    f.number = number;
    f.who = {q.str(QStringLiteral("工作站")), q.str(QStringLiteral("操作员"))};
    f.start = q.dateTime(QStringLiteral("开始时间"));
    f.end = q.dateTime(QStringLiteral("结束时间"));
    f.retailCount = q.integer(QStringLiteral("零售笔数"));
    f.retailAmount = q.money(QStringLiteral("零售金额"));
    f.returnCount = q.integer(QStringLiteral("退货笔数"));
    f.returnAmount = q.money(QStringLiteral("退货金额"));
    f.wholesaleCount = q.integer(QStringLiteral("批发笔数"));
    f.wholesaleAmount = q.money(QStringLiteral("批发金额"));
    f.wholesaleCash = q.money(QStringLiteral("批发收款"));
    f.topUpCount = q.integer(QStringLiteral("充值笔数"));
    f.topUpAmount = q.money(QStringLiteral("充值金额"));
    f.floatAmount = q.money(QStringLiteral("备用金"));
    f.paidIn = q.money(QStringLiteral("存入"));
    f.paidOut = q.money(QStringLiteral("取出"));
    f.counted = q.money(QStringLiteral("实点现金"));
    const QString lines = QStringLiteral("select 方式,笔数,金额 from 交班明细 where 交班编号=:交班编号 and 项目=:项目 order by 方式");
    f.retail = tenderSums(main, lines, {{QStringLiteral("交班编号"), number}, {QStringLiteral("项目"), QStringLiteral("零售")}});
    f.topUps = tenderSums(main, lines, {{QStringLiteral("交班编号"), number}, {QStringLiteral("项目"), QStringLiteral("充值")}});
    f.refunds = tenderSums(main, lines, {{QStringLiteral("交班编号"), number}, {QStringLiteral("项目"), QStringLiteral("退款")}});
    f.late = lateSales(main, closedScope(number), f.end);
    return f;
}

qint64 addCashEntry(Db& main, const Who& who, const QString& kind, Money amount, const QString& reason,
                    const QDateTime& at)
{
    if (kind != Float && kind != PaidIn && kind != PaidOut) throw MoneyError(QStringLiteral("未知的钱箱记录类型"));
    if (amount <= Money()) throw MoneyError(QStringLiteral("金额必须大于0"));
    if (amount > MostCash) throw MoneyError(QStringLiteral("金额太大"));
    Query q(main);
    q.setSql(QStringLiteral("insert into 钱箱记录 (工作站,操作员,日期时间,类型,金额,事由) values "
                            "(:工作站,:操作员,:日期时间,:类型,:金额,:事由) returning id"));
    q.bind(QStringLiteral("工作站"), who.workstation).bind(QStringLiteral("操作员"), who.operatorName);
    q.bind(QStringLiteral("日期时间"), QVariant(at)).bind(QStringLiteral("类型"), kind);
    q.bind(QStringLiteral("金额"), amount).bind(QStringLiteral("事由"), reason.trimmed());
    q.open();
    return q.integer(QStringLiteral("id"));
}

qint64 correctCashEntry(Db& main, const Who& who, qint64 id, const QDateTime& at)
{
    // One statement: the opposite of an entry that is no correction itself
    // and has none yet (冲正编号 is unique, so two at once cannot both land).
    Query q(main);
    q.setSql(QStringLiteral(
        "insert into 钱箱记录 (工作站,操作员,日期时间,类型,金额,事由,冲正编号) select :工作站,:操作员,:日期时间,类型,-金额,"
        "'冲正 '||coalesce(事由,''),id from 钱箱记录 原 where id=:id and 冲正编号 is null "
        "and not exists (select 1 from 钱箱记录 where 冲正编号=原.id) returning id"));
    q.bind(QStringLiteral("工作站"), who.workstation).bind(QStringLiteral("操作员"), who.operatorName);
    q.bind(QStringLiteral("日期时间"), QVariant(at)).bind(QStringLiteral("id"), id);
    q.open();
    if (q.eof()) throw DbError(QStringLiteral("这条记录不存在、已冲正过或本身是冲正记录，不能冲正"));
    return q.integer(QStringLiteral("id"));
}

DataTable openCashEntries(Db& main, const Who& who)
{
    return selectAll(main,
                     QStringLiteral("select id,日期时间,类型,金额,事由,冲正编号 from 钱箱记录 where ") + openScope(who).cash
                         + QStringLiteral(" order by id"),
                     openScope(who).params);
}

QMap<QString, QString> reportVariables(const Figures& f, const QDateTime& printedAt)
{
    const auto moment = [](const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    QMap<QString, QString> v;
    v[QStringLiteral("报表类型")] = f.number.isEmpty() ? QStringLiteral("X 报表（未交班）") : QStringLiteral("Z 报表（交班）");
    v[QStringLiteral("交班编号")] = f.number;
    v[QStringLiteral("工作站")] = f.who.workstation;
    v[QStringLiteral("操作员")] = f.who.operatorName;
    v[QStringLiteral("开始时间")] = moment(f.start);
    v[QStringLiteral("结束时间")] = moment(f.end);
    v[QStringLiteral("打印时间")] = moment(printedAt);
    v[QStringLiteral("零售笔数")] = QString::number(f.retailCount);
    v[QStringLiteral("零售金额")] = f.retailAmount.toString();
    v[QStringLiteral("退货笔数")] = QString::number(f.returnCount);
    v[QStringLiteral("退货金额")] = f.returnAmount.toString();
    v[QStringLiteral("批发笔数")] = QString::number(f.wholesaleCount);
    v[QStringLiteral("批发金额")] = f.wholesaleAmount.toString();
    v[QStringLiteral("批发收款")] = f.wholesaleCash.toString();
    v[QStringLiteral("充值笔数")] = QString::number(f.topUpCount);
    v[QStringLiteral("充值金额")] = f.topUpAmount.toString();
    v[QStringLiteral("备用金")] = f.floatAmount.toString();
    v[QStringLiteral("存入")] = f.paidIn.toString();
    v[QStringLiteral("取出")] = f.paidOut.toString();
    v[QStringLiteral("应有现金")] = f.expectedCash().toString();
    v[QStringLiteral("实点现金")] = f.counted ? f.counted->toString() : QString();
    v[QStringLiteral("差额")] = f.counted ? f.difference().toString() : QString();
    const Money d = f.difference();
    // Beside the figures: late sales, and what this workstation has not sent.
    if (!f.late.isEmpty()) {
        Money amount;
        for (const LateSale& l : f.late) amount += l.amount;
        v[QStringLiteral("迟到销售")] = QStringLiteral("迟到销售（上一班离线售出，交班后才上传）：%1 笔，%2 元，其中现金 %3 元在上一班的钱箱，不计入应有现金")
                                         .arg(f.late.size()).arg(amount.toString(), f.lateCash().toString());
    }
    if (f.outboxWaiting || f.outboxRefused)
        v[QStringLiteral("待上传销售")] = outboxNote(f.outboxWaiting, f.outboxRefused);
    v[QStringLiteral("长短款")] = !f.counted ? QString() : d > Money() ? QStringLiteral("长款") : d < Money() ? QStringLiteral("短款") : QStringLiteral("无差额");
    return v;
}

DataTable reportLines(const Figures& f)
{
    DataTable t;
    t.columns = {QStringLiteral("项目"), QStringLiteral("方式"), QStringLiteral("笔数"), QStringLiteral("金额")};
    for (const TenderSum& x : f.retail) t.rows.append({QStringLiteral("零售"), x.tender, QString::number(x.count), x.amount.toString()});
    for (const TenderSum& x : f.topUps) t.rows.append({QStringLiteral("充值"), x.tender, QString::number(x.count), x.amount.toString()});
    for (const TenderSum& x : f.refunds) t.rows.append({QStringLiteral("退款"), x.tender, QString::number(x.count), x.amount.toString()});
    for (const LateSale& l : f.late) t.rows.append({QStringLiteral("迟到"), l.provisional, QStringLiteral("1"), l.amount.toString()});
    return t;
}

QString outboxNote(int waiting, int refused)
{
    return QStringLiteral("本机还有离线销售没有上传到服务器：%1 笔等待上传，%2 笔被拒绝。它们不在本班的数字里，"
                          "上传后作为迟到销售记入下一班。").arg(waiting).arg(refused);
}

QString reportTemplateFile() { return Paths::programFile(QStringLiteral("交班报表.sdr")); }

DataTable history(Db& main, const HistoryFilter& f)
{
    QString sql = QStringLiteral("select 交班编号,工作站,操作员,开始时间,结束时间,零售笔数,零售金额,退货金额,批发金额,充值金额,"
                                 "备用金,存入,取出,应有现金,实点现金,差额 from 交班记录 where 1=1");
    QVariantMap p;
    if (f.from && f.to) {
        sql += QStringLiteral(" and 结束时间 between :sj1 and :sj2");
        p.insert(QStringLiteral("sj1"), Dates::day(*f.from));
        p.insert(QStringLiteral("sj2"), Dates::day(f.to->addDays(1)));
    }
    if (!f.workstation.isEmpty()) {
        sql += QStringLiteral(" and 工作站=:工作站");
        p.insert(QStringLiteral("工作站"), f.workstation);
    }
    if (!f.operatorName.isEmpty()) {
        sql += QStringLiteral(" and 操作员=:操作员");
        p.insert(QStringLiteral("操作员"), f.operatorName);
    }
    return selectAll(main, sql + QStringLiteral(" order by 结束时间 desc,交班编号"), p);
}

}  // namespace sd::till::shift
