#include "sale.h"

#include <algorithm>
#include <dates.h>
#include <docnumber.h>
#include <stockposting.h>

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

QString typeDiscount(Db& main, const QString& memberType)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 客户类型 where 客户类型=:客户类型"));
    q.bind(QStringLiteral("客户类型"), memberType);
    q.open();
    // A member whose type is gone (or has no rate) buys at the full price
    // rather than for nothing.
    if (q.eof() || q.isNull(QStringLiteral("折扣率"))) return QStringLiteral("100");
    return (q.money(QStringLiteral("折扣率")) * Money(10)).toString();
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

Money splitChange(Money due, const Payment& p)
{
    return Money::parse(p.creditCard) + Money::parse(p.cash) + Money::parse(p.voucher) + Money::parse(p.stored) - due;
}

QString splitRefusal(Db& main, Money due, const QString& card, const Payment& p)
{
    if (splitChange(due, p) < Money(0)) return QStringLiteral("联合结账总金额小于应付金额");
    if (p.stored != QLatin1String("0")) {
        const Money balance = memberBalance(main, card);
        if (Money::parse(p.stored) > balance)
            return QStringLiteral("该会员卡账户余额为：") + balance.toString() + QStringLiteral("，不能使用储值消费");
    }
    return {};
}

// ---- posting ----------------------------------------------------------------

Money pointsEarned(const Sale& s)
{
    if (s.memberCard.isEmpty()) return Money();
    return Money::parse(s.totalText) / s.pointsDivisor;
}

Money pointsCredited(const Sale& s)
{
    if (s.fractionalPoints) return pointsEarned(s);
    if (s.memberCard.isEmpty()) return Money();
    // Cut exactly: 699.9998 over 7 is 99.99997 and credits 99, where the
    // quotient rounded to four decimals would already be 100.
    if (s.pointsDivisor.isZero()) throw MoneyError(QStringLiteral("除数不能为零"));
    const int64_t whole = Money::parse(s.totalText).raw() / s.pointsDivisor.raw();
    int64_t raw = 0;
    if (__builtin_mul_overflow(whole, Money::Scale, &raw)) throw MoneyError(QStringLiteral("积分数值太大"));
    return Money::fromRaw(raw);
}

namespace {

void insertHeader(Db& main, const Sale& s, const QString& body, const QDateTime& time)
{
    const Payment& p = s.payment;
    const Money total = Money::parse(s.totalText);
    Money stored, cash, voucher, card;
    switch (p.tab) {
    case Tender::Cash: cash = total; break;
    case Tender::SignedBill: break;
    case Tender::Split:
        stored = Money::parse(p.stored);
        cash = Money::parse(p.cash) - p.splitChange;
        voucher = Money::parse(p.voucher);
        card = Money::parse(p.creditCard);
        break;
    }
    Query q(main);
    q.setSql(QStringLiteral(
        "insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,账户支付,现金收入,代金卷,信用卡收取,收款方式,"
        "折后金额,签单人,交班完毕,会员卡号,获取积分,销售类型,导购员) values (:销售辅助单号,:销售单号,:操作员,"
        ":日期时间,:账户支付,:现金收入,:代金卷,:信用卡收取,:收款方式,:折后金额,:签单人,:交班完毕,:会员卡号,"
        ":获取积分,:销售类型,:导购员)"));
    q.bind(QStringLiteral("销售辅助单号"), body);
    q.bind(QStringLiteral("销售单号"), docnumber::prefix(docnumber::Kind::Retail) + body);
    q.bind(QStringLiteral("操作员"), s.operatorName);
    q.bind(QStringLiteral("日期时间"), time);
    q.bind(QStringLiteral("账户支付"), stored);
    q.bind(QStringLiteral("现金收入"), cash);
    q.bind(QStringLiteral("代金卷"), voucher);
    q.bind(QStringLiteral("信用卡收取"), card);
    if (p.tab == Tender::SignedBill) {
        q.bind(QStringLiteral("收款方式"), QStringLiteral("签单"));
        q.bind(QStringLiteral("签单人"), p.signer);
    } else {
        q.bindNull(QStringLiteral("收款方式"));
        q.bindNull(QStringLiteral("签单人"));
    }
    q.bind(QStringLiteral("折后金额"), total);
    q.bind(QStringLiteral("交班完毕"), QStringLiteral("否"));
    q.bind(QStringLiteral("会员卡号"), s.memberCard);
    q.bind(QStringLiteral("获取积分"), pointsEarned(s));
    q.bind(QStringLiteral("销售类型"), QStringLiteral("零售"));
    q.bind(QStringLiteral("导购员"), s.guide);
    q.exec();
}

// The detail rows of every ticket line, a hundred lines to a statement.
void insertDetails(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QString& body, const QDateTime& time)
{
    static const QStringList columns = QStringLiteral("品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,"
                                                      "日期时间,打折,利润,销售类型,商品类别,尺码,颜色").split(u',');
    constexpr qsizetype LinesPerStatement = 100;
    for (qsizetype from = 0; from < lines.size(); from += LinesPerStatement) {
        const qsizetype n = std::min(LinesPerStatement, lines.size() - from);
        QStringList tuples;
        for (qsizetype r = 0; r < n; ++r) {
            QStringList params;
            for (const QString& c : columns) params << QStringLiteral(":%1%2").arg(c).arg(r);
            tuples << u'(' + params.join(u',') + u')';
        }
        Query q(main);
        q.setSql(QStringLiteral("insert into 销售明细表 (%1) values %2").arg(columns.join(u','), tuples.join(u',')));
        for (qsizetype r = 0; r < n; ++r) {
            const TicketLine& l = lines[from + r];
            const auto bind = [&](const char* column, const QVariant& v) {
                q.bind(QString::fromUtf8(column) + QString::number(r), v);
            };
            bind("品名", l.name);
            bind("条形码", QString(""));
            bind("计量单位", QStringLiteral("套"));
            bind("销售价", QVariant::fromValue(l.price));
            bind("销售单号", body);
            bind("数量", QVariant::fromValue(l.quantity));
            bind("可退数量", QVariant::fromValue(l.quantity));
            bind("金额合计", QVariant::fromValue(l.amount));
            bind("操作员", s.operatorName);
            bind("日期时间", time);
            bind("打折", QVariant::fromValue(l.rate));
            bind("利润", QVariant::fromValue(l.quantity * l.price));
            bind("销售类型", QStringLiteral("零售"));
            bind("商品类别", l.category);
            bind("尺码", l.size);
            bind("颜色", l.colour);
        }
        q.exec();
    }
}

// The member's stored value and points, in one guarded statement: stored
// value is spent only while the balance covers it, so two tills cannot
// spend the same money twice.
void updateMember(Db& main, const Sale& s)
{
    const bool spends = s.payment.tab == Tender::Split && s.payment.stored != QLatin1String("0");
    const Money used = spends ? Money::parse(s.payment.stored) : Money();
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

}  // namespace

QString postSale(Db& main, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time)
{
    const QDateTime t = time.addMSecs(-time.time().msec());  // whole seconds, the same on every row
    stock::PostingBatch postings(stock::Kind::RetailSale);
    for (const TicketLine& l : lines) {
        postings.addSize(l.articleId, l.size, l.colour, s.warehouse, l.quantity);
        postings.addWarehouse({l.articleId, l.name, QString()}, s.warehouse, l.quantity);
        postings.addArticleTotal(l.articleId, l.quantity);
    }
    QString posted;
    stock::runDocument(main, [&] {
        // Shared rows first (stock, then the member), the number last, so
        // that saves of other tills wait for this one's number only briefly.
        postings.apply(main);
        if (!s.memberCard.isEmpty()) updateMember(main, s);
        docnumber::saveWithNumber(main, docnumber::Kind::Retail, QDate(), [&](const QString& body) {
            insertHeader(main, s, body, t);
            insertDetails(main, lines, s, body, t);
            posted = body;
        });
    });
    return posted;
}

QMap<QString, QString> receiptVariables(Db& main, const Sale& s, const QString& body, Money quantity,
                                        const QString& memberName, const QDateTime& printedAt)
{
    const Payment& p = s.payment;
    const QString zero = QStringLiteral("0");
    const bool split = p.tab == Tender::Split;
    QMap<QString, QString> v;
    v[QStringLiteral("小票标题")] = s.receiptTitle;
    v[QStringLiteral("操作员")] = s.operatorName;
    v[QStringLiteral("合计金额")] = s.totalText;
    v[QStringLiteral("付款")] = p.tab == Tender::Cash ? p.received : split ? p.cash : zero;
    v[QStringLiteral("找零")] = p.tab == Tender::Cash ? p.change : zero;
    v[QStringLiteral("代金卷支付")] = split ? p.voucher : zero;
    v[QStringLiteral("储值卡支付")] = split ? p.stored : zero;
    v[QStringLiteral("信用卡支付")] = split ? p.creditCard : zero;
    v[QStringLiteral("时间")] = printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    v[QStringLiteral("小票编号")] = body;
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
