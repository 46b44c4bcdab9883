#include "sale.h"

#include "returns.h"

#include <algorithm>
#include <dates.h>
#include <docnumber.h>
#include <docsaver.h>
#include <stockposting.h>
#include <tenders.h>

namespace sd::till {

namespace {
QString likeText(const QString& text) { return QStringLiteral("%") + text + QStringLiteral("%"); }
}  // namespace

// ---- members ----------------------------------------------------------------

DataTable membersWithCardLike(Db& main, const QString& card)
{
    return selectAll(main, QStringLiteral("select * from 零售会员 where 手工编码 like :手工编码"),
                     {{QStringLiteral("手工编码"), likeText(card)}});
}

QString cardCountMessage(int count)
{
    if (count == 0) return QStringLiteral("没有找到相似的会员卡号");
    if (count > 1) return QStringLiteral("没有相似的会员卡号数为：%1个").arg(count);
    return {};
}

DataTable searchMembers(Db& main, const QString& text)
{
    const QString like = likeText(text);
    return selectAll(main,
                     QStringLiteral("select * from 零售会员 where 手工编码 like :手工编码 or 联系电话 like :联系电话 "
                                    "or 客户姓名 like :客户姓名"),
                     {{QStringLiteral("手工编码"), like}, {QStringLiteral("联系电话"), like}, {QStringLiteral("客户姓名"), like}});
}

DataTable membersForCard(Db& main, const QString& card)
{
    DataTable found = membersWithCardLike(main, card);
    if (found.size() > 1) {
        DataTable exact;
        exact.columns = found.columns;
        for (int r = 0; r < found.size(); ++r)
            if (found.value(r, QStringLiteral("手工编码")).toString() == card) exact.rows.append(found.rows[r]);
        if (exact.size() == 1) return exact;
    }
    return found;
}

std::optional<Money> typeDiscount(Db& main, const QString& memberType)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 客户类型 where 客户类型=:客户类型"));
    q.bind(QStringLiteral("客户类型"), memberType);
    q.open();
    // A member whose type is gone or has no rate keeps the lines as they are,
    // rather than buying for nothing or undoing a discount given by hand.
    if (q.eof() || q.isNull(QStringLiteral("折扣率")) || q.money(QStringLiteral("折扣率")).isZero()) return std::nullopt;
    return q.money(QStringLiteral("折扣率")) * Money(10);
}

Money memberBalance(Db& main, const QString& card)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 零售会员 where 手工编码=:手工编码"));
    q.bind(QStringLiteral("手工编码"), card);
    q.open();
    return q.eof() ? Money() : q.money(QStringLiteral("帐户余额"));
}

// ---- payment ----------------------------------------------------------------

Money Payment::cashKept() const
{
    switch (way) {
    case WayOfPayment::Cash: return due;
    case WayOfPayment::SignedBill: return Money();
    case WayOfPayment::Split: return cash - change();
    case WayOfPayment::Mobile: return Money();
    }
    return Money();
}

Money Payment::mobileTotal() const
{
    Money sum;
    for (const MobileAmount& m : mobile) sum += m.amount;
    return sum;
}

Money Payment::splitTotal() const { return creditCard + cash + voucher + stored + mobileTotal(); }

Money Payment::amountOf(const QString& tender) const
{
    Money sum;
    for (const TenderRow& r : tenderRows())
        if (r.tender == tender) sum += r.amount;
    return sum;
}

QVector<TenderRow> Payment::tenderRows() const
{
    QVector<TenderRow> rows;
    const auto add = [&](const QString& tender, Money amount, const QString& reference = {}) {
        if (!amount.isZero()) rows.append({tender, amount, reference});
    };
    switch (way) {
    case WayOfPayment::Cash: add(tenders::Cash, cashKept()); break;
    case WayOfPayment::SignedBill: add(tenders::SignedBill, due); break;
    case WayOfPayment::Split:
        add(tenders::Cash, cashKept());
        add(tenders::Voucher, voucher);
        add(tenders::Stored, stored);
        add(tenders::Card, creditCard);
        [[fallthrough]];
    case WayOfPayment::Mobile:
        for (const MobileAmount& m : mobile) add(m.tender, m.amount, m.reference);
        break;
    }
    return rows;
}

Money Payment::change() const
{
    switch (way) {
    case WayOfPayment::Cash: return received - due;
    case WayOfPayment::SignedBill: return Money();
    case WayOfPayment::Split: return splitTotal() - due;
    case WayOfPayment::Mobile: return Money();
    }
    return Money();
}

QString splitRefusal(Db& main, const QString& card, const Payment& p)
{
    if (p.splitTotal() < p.due) return QStringLiteral("联合结账总金额小于应付金额");
    if (!p.stored.isZero()) {
        const Money balance = memberBalance(main, card);
        if (p.stored > balance)
            return QStringLiteral("该会员卡账户余额为：") + balance.toString() + QStringLiteral("，不能使用储值消费");
    }
    return {};
}

// ---- posting ----------------------------------------------------------------

Money pointsEarned(const Sale& s)
{
    if (s.memberCard.isEmpty()) return Money();
    return s.total() / s.pointsDivisor;
}

Money pointsCredited(const Sale& s)
{
    if (s.fractionalPoints) return pointsEarned(s);
    if (s.memberCard.isEmpty()) return Money();
    // Cut exactly: 699.9998 over 7 is 99.99997 and credits 99, where the
    // quotient rounded to four decimals would already be 100.
    if (s.pointsDivisor.isZero()) throw MoneyError(QStringLiteral("除数不能为零"));
    const int64_t whole = s.total().raw() / s.pointsDivisor.raw();
    int64_t raw = 0;
    if (__builtin_mul_overflow(whole, Money::Scale, &raw)) throw MoneyError(QStringLiteral("积分数值太大"));
    return Money::fromRaw(raw);
}

namespace {

const QString HeaderSql = QStringLiteral(
    "insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,账户支付,现金收入,代金卷,信用卡收取,收款方式,"
    "折后金额,签单人,交班完毕,会员卡号,获取积分,销售类型,导购员,工作站,原销售单号) values (:销售辅助单号,:销售单号,"
    ":操作员,:日期时间,:账户支付,:现金收入,:代金卷,:信用卡收取,:收款方式,:折后金额,:签单人,:交班完毕,:会员卡号,"
    ":获取积分,:销售类型,:导购员,:工作站,:原销售单号)");

// The header statement; a sale with an id also writes 销售标识 and 临时单号.
QString headerSql(const Sale& s)
{
    if (s.saleId.isEmpty()) return HeaderSql;
    // The two columns last in the column list, their values last in the values.
    QString sql = HeaderSql;
    sql.insert(sql.lastIndexOf(u')'), QStringLiteral(",:销售标识,:临时单号"));
    sql.insert(sql.indexOf(QStringLiteral(") values (")), QStringLiteral(",销售标识,临时单号"));
    return sql;
}

// A return paying money back: its tender rows (negative) and the points it
// takes back from the member.
struct Refund {
    QVector<TenderRow> rows;
    Money points;
    Money of(const QString& tender) const
    {
        Money sum;
        for (const TenderRow& r : rows)
            if (r.tender == tender) sum += r.amount;
        return sum;
    }
};

void bindHeader(Query& q, const Sale& s, const QString& body, const QDateTime& time, const Refund* refund)
{
    if (!s.saleId.isEmpty()) {
        q.bind(QStringLiteral("销售标识"), s.saleId);
        if (s.provisionalNumber.isEmpty()) q.bindNull(QStringLiteral("临时单号"));
        else q.bind(QStringLiteral("临时单号"), s.provisionalNumber);
    }
    const Payment& p = s.payment;
    const bool split = p.way == WayOfPayment::Split;
    q.bind(QStringLiteral("销售辅助单号"), body);
    q.bind(QStringLiteral("销售单号"), docnumber::prefix(docnumber::Kind::Retail) + body);
    q.bind(QStringLiteral("操作员"), s.operatorName);
    q.bind(QStringLiteral("日期时间"), time);
    if (s.originalSale.isEmpty()) q.bindNull(QStringLiteral("原销售单号"));
    else q.bind(QStringLiteral("原销售单号"), s.originalSale);
    if (refund) {
        q.bind(QStringLiteral("账户支付"), refund->of(tenders::Stored));
        q.bind(QStringLiteral("现金收入"), refund->of(tenders::Cash));
        q.bind(QStringLiteral("代金卷"), refund->of(tenders::Voucher));
        q.bind(QStringLiteral("信用卡收取"), refund->of(tenders::Card));
    } else {
        q.bind(QStringLiteral("账户支付"), split ? p.stored : Money());
        q.bind(QStringLiteral("现金收入"), p.cashKept());
        q.bind(QStringLiteral("代金卷"), split ? p.voucher : Money());
        q.bind(QStringLiteral("信用卡收取"), split ? p.creditCard : Money());
    }
    if (!refund && p.way == WayOfPayment::SignedBill) {
        q.bind(QStringLiteral("收款方式"), QStringLiteral("签单"));
        q.bind(QStringLiteral("签单人"), p.signer);
    } else {
        q.bindNull(QStringLiteral("收款方式"));
        q.bindNull(QStringLiteral("签单人"));
    }
    q.bind(QStringLiteral("折后金额"), s.total());
    q.bind(QStringLiteral("交班完毕"), QStringLiteral("否"));
    q.bind(QStringLiteral("会员卡号"), s.memberCard);
    q.bind(QStringLiteral("获取积分"), refund ? -refund->points : pointsEarned(s));
    q.bind(QStringLiteral("销售类型"), QStringLiteral("零售"));
    q.bind(QStringLiteral("导购员"), s.guide);
    q.bind(QStringLiteral("工作站"), s.workstation);
}

// The sale's rows of 销售支付, as a statement with parameters numbered by row;
// empty when no tender has an amount (a sale of 0).
QString tenderSql(qsizetype n)
{
    if (n == 0) return {};
    QStringList tuples;
    for (qsizetype r = 0; r < n; ++r)
        tuples << QStringLiteral("(:支付单号,:方式%1,:金额%1,:参考号%1)").arg(r);
    return QStringLiteral("insert into 销售支付 (销售单号,方式,金额,参考号) values ") + tuples.join(u',');
}

void bindTenders(Query& q, const QVector<TenderRow>& rows, const QString& body)
{
    if (rows.isEmpty()) return;
    q.bind(QStringLiteral("支付单号"), docnumber::prefix(docnumber::Kind::Retail) + body);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        q.bind(QStringLiteral("方式%1").arg(r), rows[r].tender);
        q.bind(QStringLiteral("金额%1").arg(r), rows[r].amount);
        if (rows[r].reference.isEmpty()) q.bindNull(QStringLiteral("参考号%1").arg(r));
        else q.bind(QStringLiteral("参考号%1").arg(r), rows[r].reference);
    }
}

const QStringList DetailColumns = QStringLiteral("品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,"
                                                "日期时间,打折,利润,销售类型,商品类别,尺码,颜色,商品编码,库房名称,成本价,导购员").split(u',');

// The statement for `n` detail rows; their parameters end in the row's index.
QString detailSql(qsizetype n)
{
    QStringList tuples;
    for (qsizetype r = 0; r < n; ++r) {
        QStringList params;
        for (const QString& c : DetailColumns)
            if (c == QStringLiteral("成本价"))  // the article's cost at this moment
                params << stock::costAtSale().replace(QStringLiteral(":商品编码"), QStringLiteral(":商品编码%1").arg(r));
            else
                params << QStringLiteral(":%1%2").arg(c).arg(r);
        tuples << u'(' + params.join(u',') + u')';
    }
    return QStringLiteral("insert into 销售明细表 (%1) values %2").arg(DetailColumns.join(u','), tuples.join(u','));
}

void bindDetails(Query& q, const TicketLine* lines, qsizetype n, const Sale& s, const QString& body, const QDateTime& time)
{
    for (qsizetype r = 0; r < n; ++r) {
        const TicketLine& l = lines[r];
        const auto bind = [&](const char* column, const QVariant& v) {
            q.bind(QString::fromUtf8(column) + QString::number(r), v);
        };
        bind("品名", l.name);
        bind("条形码", QString(""));
        bind("计量单位", QStringLiteral("套"));
        bind("销售价", QVariant::fromValue(l.price));
        bind("销售单号", body);
        bind("数量", QVariant::fromValue(l.quantity));
        bind("可退数量", QVariant::fromValue(std::max(l.quantity, Money())));  // a returned line is not returned again
        bind("金额合计", QVariant::fromValue(l.amount));
        bind("操作员", s.operatorName);
        bind("日期时间", time);
        bind("打折", QVariant::fromValue(l.rate));
        bind("利润", QVariant::fromValue(l.quantity * l.price));
        bind("销售类型", QStringLiteral("零售"));
        bind("商品类别", l.category);
        bind("尺码", l.size);
        bind("颜色", l.colour);
        bind("商品编码", l.articleId);
        bind("库房名称", l.warehouse.isEmpty() ? s.warehouse : l.warehouse);
        bind("导购员", s.guide);  // as on the header, which the triggers keep it equal to
    }
}

// The header and the detail rows of every ticket line, a hundred lines to a
// statement. On PostgreSQL the header goes in the statement of the first
// hundred lines: these statements run while the sale holds its kind's
// number, and each round trip less is a shorter wait for the other tills.
void insertSale(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QString& body, const QDateTime& time,
                const Refund* refund = nullptr)
{
    constexpr qsizetype LinesPerStatement = 100;
    const bool together = main.isPostgres() && !lines.isEmpty();
    const QVector<TenderRow> tenders = refund ? refund->rows : s.payment.tenderRows();
    if (!together) {
        Query q(main);
        q.setSql(headerSql(s));
        bindHeader(q, s, body, time, refund);
        q.exec();
        if (!tenders.isEmpty()) {
            Query t(main);
            t.setSql(tenderSql(tenders.size()));
            bindTenders(t, tenders, body);
            t.exec();
        }
    }
    for (qsizetype from = 0; from < lines.size(); from += LinesPerStatement) {
        const qsizetype n = std::min(LinesPerStatement, lines.size() - from);
        Query q(main);
        if (together && from == 0) {
            QString with = QStringLiteral("with 总表 as (") + headerSql(s) + QStringLiteral(")");
            if (!tenders.isEmpty()) with += QStringLiteral(", 支付 as (") + tenderSql(tenders.size()) + QStringLiteral(")");
            q.setSql(with + u' ' + detailSql(n));
            bindHeader(q, s, body, time, refund);
            bindTenders(q, tenders, body);
        } else {
            q.setSql(detailSql(n));
        }
        bindDetails(q, lines.constData() + from, n, s, body, time);
        q.exec();
    }
}

// Takes the sale's number and writes header, tender and detail rows and the
// stock ledger under it; returns the number body. The last statements of a
// sale or return, inside its transaction.
QString saveSale(Db& main, const QVector<TicketLine>& lines, const Sale& s, const stock::PostingBatch& postings,
                 const QDateTime& t, const Refund* refund = nullptr)
{
    QString posted;
    docnumber::saveWithNumber(main, docnumber::Kind::Retail, QDate(), [&](const QString& body) {
        insertSale(main, lines, s, body, t, refund);
        postings.writeLedger(main, docnumber::prefix(docnumber::Kind::Retail) + body, s.operatorName, t);
        posted = body;
    });
    return posted;
}

// The member's stored value and points, in one guarded statement: stored
// value is spent only while the balance covers it, so two tills cannot
// spend the same money twice.
void updateMember(Db& main, const Sale& s)
{
    const bool spends = s.payment.way == WayOfPayment::Split && !s.payment.stored.isZero();
    const Money used = spends ? s.payment.stored : Money();
    Query q(main);
    // A balance or points never set count as 0, so that the sale is not lost on them.
    if (spends) {
        q.setSql(QStringLiteral(
            "update 零售会员 set 帐户余额=round(coalesce(帐户余额,0)-:使用,4),积分=round(coalesce(积分,0)+:金额,4) "
            "where 手工编码=:手工编码 and coalesce(帐户余额,0)>=:使用"));
        q.bind(QStringLiteral("使用"), used);
    } else {
        q.setSql(QStringLiteral("update 零售会员 set 积分=round(coalesce(积分,0)+:金额,4) where 手工编码=:手工编码"));
    }
    q.bind(QStringLiteral("金额"), pointsCredited(s));
    q.bind(QStringLiteral("手工编码"), s.memberCard);
    if (q.exec() == 0 && spends)
        throw DbError(QStringLiteral("该会员卡账户余额为：") + memberBalance(main, s.memberCard).toString()
                      + QStringLiteral("，不能使用储值消费"));
}

// The stock the lines take (returned lines: give back), each line from its
// own warehouse where it names one.
stock::PostingBatch postingsOf(const QVector<TicketLine>& lines, const Sale& s)
{
    stock::PostingBatch postings(stock::Kind::RetailSale);
    for (const TicketLine& l : lines) {
        const QString warehouse = l.warehouse.isEmpty() ? s.warehouse : l.warehouse;
        postings.addSize(l.articleId, l.size, l.colour, warehouse, l.quantity);
        postings.addWarehouse({l.articleId, l.name, QString()}, warehouse, l.quantity);
        postings.addArticleTotal(l.articleId, l.quantity);
    }
    return postings;
}

// 可退数量 of every original line down by what this ticket returns of it,
// guarded so that two tills returning the same line cannot both succeed.
void takeReturnable(Db& main, const QVector<TicketLine>& lines, const QString& originalBody)
{
    for (const TicketLine& l : lines) {
        if (l.returnOf == 0) continue;
        Query q(main);
        q.setSql(QStringLiteral("update 销售明细表 set 可退数量=round(可退数量-:数量,4) where 编号=:编号 "
                                "and 销售单号=:销售单号 and 可退数量>=:数量"));
        q.bind(QStringLiteral("数量"), -l.quantity);
        q.bind(QStringLiteral("编号"), l.returnOf);
        q.bind(QStringLiteral("销售单号"), originalBody);
        if (q.exec() != 1)
            throw DbError(QStringLiteral("%1 %2%3 的可退数量不足（可能刚在其他收银台退过），本次退货未保存")
                              .arg(l.name, l.size, l.colour));
    }
}

// Stored value back to the member and points taken back, never below zero:
// by the member's card, guarded on the points read in the same transaction.
// Returns the points the member no longer had.
Money refundMember(Db& main, const QString& card, Money stored, Money points, Money& taken)
{
    Query r(main);
    r.setSql(QStringLiteral("select coalesce(积分,0) as 积分 from 零售会员 where 手工编码=:手工编码")
             + (main.isPostgres() ? QStringLiteral(" for update") : QString()));
    r.bind(QStringLiteral("手工编码"), card);
    r.open();
    if (r.eof()) {
        // A member removed since: nothing to take back, but stored value has nowhere to go.
        if (!stored.isZero()) throw DbError(QStringLiteral("会员卡号%1已不存在，不能退回储值").arg(card));
        taken = Money();
        return points;
    }
    taken = std::min(points, std::max(r.money(QStringLiteral("积分")), Money()));
    Query q(main);
    q.setSql(QStringLiteral("update 零售会员 set 帐户余额=round(coalesce(帐户余额,0)+:储值,4),"
                            "积分=round(coalesce(积分,0)-:积分,4) where 手工编码=:手工编码 and coalesce(积分,0)>=:积分"));
    q.bind(QStringLiteral("储值"), stored);
    q.bind(QStringLiteral("积分"), taken);
    q.bind(QStringLiteral("手工编码"), card);
    if (q.exec() != 1) throw DbError(QStringLiteral("会员卡号%1的积分刚有变动，请重新退货").arg(card));
    return points - taken;
}

}  // namespace

namespace {

stock::PostingBatch salePostings(const QVector<TicketLine>& lines, const QString& warehouse)
{
    stock::PostingBatch postings(stock::Kind::RetailSale);
    for (const TicketLine& l : lines) {
        postings.addSize(l.articleId, l.size, l.colour, warehouse, l.quantity);
        postings.addWarehouse({l.articleId, l.name, QString()}, warehouse, l.quantity);
        postings.addArticleTotal(l.articleId, l.quantity);
    }
    return postings;
}

}  // namespace

QStringList belowZero(Db& main, const QVector<TicketLine>& lines, const QString& warehouse)
{
    return salePostings(lines, warehouse).belowZero(main);
}

QString postSale(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time)
{
    const QDateTime t = time.addMSecs(-time.time().msec());  // whole seconds, the same on every row
    const stock::PostingBatch postings = postingsOf(lines, s);
    QString posted;
    const bool refuseBelowZero = stock::belowZeroSetting() == stock::BelowZero::Refuse;
    stock::runDocument(main, [&] {
        // Shared rows first (stock, then the member), the number last, so
        // that saves of other tills wait for this one's number only briefly.
        postings.apply(main, refuseBelowZero);
        if (!s.memberCard.isEmpty()) updateMember(main, s);
        posted = saveSale(main, lines, s, postings, t);
    });
    return posted;
}

ReturnResult postReturn(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time)
{
    const QString prefix = docnumber::prefix(docnumber::Kind::Retail);
    if (!s.originalSale.startsWith(prefix)) throw DbError(QStringLiteral("退货没有原销售单号"));
    const QString originalBody = s.originalSale.mid(prefix.size());
    const QDateTime t = time.addMSecs(-time.time().msec());
    Money net;
    for (const TicketLine& l : lines) net += l.amount;
    Sale sale = s;
    sale.payment.due = net;  // what the customer pays (> 0) or gets back (< 0)
    const stock::PostingBatch postings = postingsOf(lines, sale);
    ReturnResult out;
    stock::runDocument(main, [&] {
        out = {};
        postings.apply(main);
        takeReturnable(main, lines, originalBody);
        if (net >= Money()) {  // an exchange the customer pays for, as a sale
            if (!sale.memberCard.isEmpty()) updateMember(main, sale);
            out.body = saveSale(main, lines, sale, postings, t);
            return;
        }
        const DataTable original = selectAll(main, QStringLiteral("select 折后金额,获取积分,会员卡号 from 销售总表 where 销售单号=:销售单号"),
                                             {{QStringLiteral("销售单号"), s.originalSale}});
        if (original.size() != 1) throw DbError(QStringLiteral("没有找到销售单号：") + s.originalSale);
        const DataTable paid = selectAll(main, QStringLiteral("select 方式,金额 from 销售支付 where 销售单号=:销售单号 and 金额>0 order by id"),
                                         {{QStringLiteral("销售单号"), s.originalSale}});
        QVector<TenderRow> tenderRows;
        for (int r = 0; r < paid.size(); ++r)
            tenderRows.append({paid.value(r, QStringLiteral("方式")).toString(),
                               Money::fromVariant(paid.value(r, QStringLiteral("金额"))), {}});
        Refund refund;
        refund.rows = refundRows(tenderRows, -net, s.cashRefund);
        out.refund = refund.rows;
        const QString card = original.value(0, QStringLiteral("会员卡号")).toString();
        const Money total = Money::fromVariant(original.value(0, QStringLiteral("折后金额")));
        if (!card.isEmpty()) {
            // The points the returned part earned, of those the sale credited.
            Money earned = Money::fromVariant(original.value(0, QStringLiteral("获取积分")));
            if (!s.fractionalPoints) earned = Money::fromRaw(earned.truncated() * Money::Scale);
            Money points = total > Money() ? std::min(earned, earned * -net / total) : Money();
            if (!s.fractionalPoints) points = Money::fromRaw(points.truncated() * Money::Scale);
            out.storedBack = -refund.of(tenders::Stored);
            out.pointsShort = refundMember(main, card, out.storedBack, points, out.pointsBack);
            refund.points = out.pointsBack;
        }
        out.body = saveSale(main, lines, sale, postings, t, &refund);
    });
    return out;
}

// ---- provisional numbers --------------------------------------------------

namespace {

bool plainInCode(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-'; }
const QChar CodeMark = u'T';
const QChar Escape = u'.';

// The number a printed code gives back, or nothing for a text that is no such code.
std::optional<QString> fromProvisionalCode(const QString& code)
{
    if (code.size() < 2 || code[0] != CodeMark || !code.contains(Escape)) return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < code.size(); ++i) {
        if (code[i] != Escape) {
            if (!plainInCode(code[i])) return std::nullopt;
            out += code[i];
            continue;
        }
        bool ok = false;
        const uint unit = code.mid(i + 1, 4).toUInt(&ok, 16);
        if (!ok || i + 4 >= code.size()) return std::nullopt;
        out += QChar(char16_t(unit));
        i += 4;
    }
    return out;
}

}  // namespace

QString provisionalCode(const QString& provisional)
{
    if (std::all_of(provisional.begin(), provisional.end(), plainInCode)) return provisional;
    QString code(CodeMark);
    for (const QChar c : provisional)
        code += plainInCode(c) ? QString(c) : Escape + QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
    return code;
}

QStringList provisionalCandidates(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    QStringList out{text};
    if (text.startsWith(QStringLiteral("LS"), Qt::CaseInsensitive) && text.size() > 2) out << text.mid(2);
    if (const auto decoded = fromProvisionalCode(text)) out << *decoded;
    out.removeDuplicates();
    return out;
}

QMap<QString, QString> receiptVariables(Db& main, const Sale& s, const QString& body, Money quantity,
                                        const QString& memberName, const QDateTime& printedAt)
{
    const Payment& p = s.payment;
    const bool split = p.way == WayOfPayment::Split;
    QMap<QString, QString> v;
    v[QStringLiteral("小票标题")] = s.receiptTitle;
    v[QStringLiteral("操作员")] = s.operatorName;
    v[QStringLiteral("合计金额")] = s.total().toString();
    v[QStringLiteral("付款")] = (p.way == WayOfPayment::Cash ? p.received : split ? p.cash : Money()).toString();
    // The change really handed back, on a split too.
    v[QStringLiteral("找零")] = p.change().toString();
    v[QStringLiteral("代金卷支付")] = (split ? p.voucher : Money()).toString();
    v[QStringLiteral("储值卡支付")] = (split ? p.stored : Money()).toString();
    v[QStringLiteral("信用卡支付")] = (split ? p.creditCard : Money()).toString();
    // Mobile tenders: each by its name + "支付", their sum, and the references.
    QStringList references;
    for (const MobileAmount& m : p.mobile) {
        v[m.tender + QStringLiteral("支付")] = m.amount.toString();
        if (!m.reference.isEmpty()) references << m.tender + u':' + m.reference;
    }
    v[QStringLiteral("移动支付")] = p.mobileTotal().toString();
    v[QStringLiteral("支付参考号")] = references.join(u' ');
    v[QStringLiteral("收款方式")] = p.way == WayOfPayment::Mobile && !p.mobile.isEmpty() ? p.mobile.first().tender : QString();
    v[QStringLiteral("时间")] = printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    v[QStringLiteral("小票编号")] = body;
    // The number as it exists: the LS number, or the provisional number of a
    // sale still on its way to the server, named as such, with its own code.
    const bool provisional = !s.provisionalNumber.isEmpty();
    v[QStringLiteral("单号名称")] = provisional ? QStringLiteral("临时单号") : QStringLiteral("单号");
    v[QStringLiteral("单号")] = provisional ? s.provisionalNumber : docnumber::prefix(docnumber::Kind::Retail) + body;
    v[QStringLiteral("单号条码")] = provisional ? provisionalCode(s.provisionalNumber) : body;
    v[QStringLiteral("临时单号")] = s.provisionalNumber;
    v[QStringLiteral("原销售单号")] = s.originalSale;
    v[QStringLiteral("合计数量")] = quantity.toString();
    v[QStringLiteral("会员卡号")] = s.memberCard;
    v[QStringLiteral("会员姓名")] = QStringLiteral("[") + memberName + QStringLiteral("]");
    if (!s.memberCard.isEmpty()) v[QStringLiteral("本次积分")] = pointsEarned(s).toString();
    QString points;
    if (!s.memberCard.isEmpty()) {
        Query q(main);
        q.setSql(QStringLiteral("select 积分 from 零售会员 where 手工编码=:手工编码"));
        q.bind(QStringLiteral("手工编码"), s.memberCard);
        q.open();
        if (!q.eof()) points = q.money(QStringLiteral("积分")).toString();
    }
    v[QStringLiteral("累计积分")] = points;
    return v;
}

}  // namespace sd::till
