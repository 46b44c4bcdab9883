#include "memberservice.h"

#include <QSet>

namespace sd::members {

namespace {

const QString MemberSelect = QStringLiteral("select * from 零售会员 where 1=1");

QVector<qint64> idsOf(Query& q)
{
    QVector<qint64> ids;
    for (q.open(); !q.eof(); q.next()) ids << q.integer(QStringLiteral("id"));
    return ids;
}

}  // namespace

QVector<qint64> searchIds(Db& db, const MemberFilter& f)
{
    QString sql = MemberSelect;
    if (f.region) sql += QStringLiteral(" and 客户地区=:客户地区");
    if (f.phone) sql += QStringLiteral(" and 联系电话 like :联系电话");
    if (f.qq) sql += QStringLiteral(" and QQ like :QQ");
    if (f.birthday) sql += QStringLiteral(" and 生日月=:生日月 and 生日日=:生日日");
    if (f.name) sql += QStringLiteral(" and 客户姓名 like :客户姓名");
    Query q(db);
    q.setSql(sql);
    const auto like = [](const QString& t) { return QStringLiteral("%") + t + QStringLiteral("%"); };
    if (f.region) q.bind(QStringLiteral("客户地区"), *f.region);
    if (f.phone) q.bind(QStringLiteral("联系电话"), like(*f.phone));
    if (f.qq) q.bind(QStringLiteral("QQ"), like(*f.qq));
    if (f.birthday) {
        q.bind(QStringLiteral("生日月"), f.birthday->month());
        q.bind(QStringLiteral("生日日"), f.birthday->day());
    }
    if (f.name) q.bind(QStringLiteral("客户姓名"), like(*f.name));
    return idsOf(q);
}

QVector<qint64> regionIds(Db& db, const std::optional<QString>& region)
{
    Query q(db);
    q.setSql(MemberSelect + (region ? QStringLiteral(" and 客户地区=:客户地区") : QString())
             + QStringLiteral(" order by id"));
    if (region) q.bind(QStringLiteral("客户地区"), *region);
    return idsOf(q);
}

void fillEmptyBalances(Db& db) { execSql(db, QStringLiteral("update 零售会员 set 帐户余额=0 where 帐户余额 is null")); }

void roundPoints(Db& db) { execSql(db, QStringLiteral("update 零售会员 set 积分=round(积分,0)")); }

namespace {

// A member that is gone since it was shown gets no record without its change.
void requireMember(int affected)
{
    if (affected != 1) throw DbError(QStringLiteral("该零售会员已不存在，请重新选择"));
}

}  // namespace

Money topUp(Db& db, const TopUp& t)
{
    Transaction tx(db);
    Query q(db);
    q.setSql(QStringLiteral("update 零售会员 set 帐户余额=round(coalesce(帐户余额,0)+:充值,4) where id=:id"));
    q.bind(QStringLiteral("充值"), t.amount).bind(QStringLiteral("id"), t.id);
    requireMember(q.exec());
    // The balance as this transaction left it: the row stays locked until the
    // commit, so a sale at another till cannot come between.
    q.setSql(QStringLiteral("select 帐户余额 from 零售会员 where id=:id"));
    q.bind(QStringLiteral("id"), t.id);
    q.open();
    const Money after = q.money(QStringLiteral("帐户余额"));
    q.setSql(QStringLiteral(
        "insert into 充值记录 (客户编号,客户姓名,客户类型,客户地区,联系电话,充值前余额,充值金额,充值后余额,充值时间,"
        "付款方式,工作站,操作员) values (:客户编号,:客户姓名,:客户类型,:客户地区,:联系电话,:充值前余额,:充值金额,"
        ":充值后余额,:充值时间,:付款方式,:工作站,:操作员)"));
    q.bind(QStringLiteral("客户编号"), QString::number(t.id))
        .bind(QStringLiteral("客户姓名"), t.name)
        .bind(QStringLiteral("客户类型"), t.type)
        .bind(QStringLiteral("客户地区"), t.region)
        .bind(QStringLiteral("联系电话"), t.phone)
        .bind(QStringLiteral("充值前余额"), after - t.amount)
        .bind(QStringLiteral("充值金额"), t.amount)
        .bind(QStringLiteral("充值后余额"), after)
        .bind(QStringLiteral("充值时间"), QVariant(t.at))
        .bind(QStringLiteral("付款方式"), t.tender)
        .bind(QStringLiteral("工作站"), t.workstation)
        .bind(QStringLiteral("操作员"), t.operatorName);
    q.exec();
    tx.commit();
    return after;
}

Money pointsTaken(Money giftPoints, bool fractional)
{
    return fractional ? giftPoints : Money::fromRaw(giftPoints.truncated() * Money::Scale);
}

QString notEnoughPointsText() { return QStringLiteral("积分不足"); }

std::optional<QString> redeem(Db& db, const Redemption& r)
{
    Transaction tx(db);
    Query q(db);
    // The points must cover the gift, checked in the same statement that
    // takes them: four tills redeeming the last points at once cannot all
    // succeed.
    const Money taken = pointsTaken(r.points, r.fractional);
    q.setSql(QStringLiteral("update 零售会员 set 积分=round(积分-:积分,4) where id=:id and 积分>=:积分"));
    q.bind(QStringLiteral("积分"), taken).bind(QStringLiteral("id"), r.id);
    if (q.exec() != 1) {
        q.setSql(QStringLiteral("select id from 零售会员 where id=:id"));
        q.bind(QStringLiteral("id"), r.id);
        q.open();
        if (q.eof()) requireMember(0);
        return notEnoughPointsText();
    }
    q.setSql(QStringLiteral("insert into 积分兑换记录 (客户编号,客户姓名,兑换日期,兑换礼品,兑换积分,备注) "
                            "values (:客户编号,:客户姓名,:兑换日期,:兑换礼品,:兑换积分,:备注)"));
    q.bind(QStringLiteral("客户编号"), QString::number(r.id))
        .bind(QStringLiteral("客户姓名"), r.name)
        .bind(QStringLiteral("兑换日期"), QVariant(r.date))
        .bind(QStringLiteral("兑换礼品"), r.gift)
        .bind(QStringLiteral("兑换积分"), r.points)
        .bind(QStringLiteral("备注"), r.remark);
    q.exec();
    tx.commit();
    return std::nullopt;
}

DataTable topUpRecords(Db& db, const RecordFilter& f)
{
    QString sql = QStringLiteral("select * from 充值记录 where 1=1");
    if (f.from) sql += QStringLiteral(" and 充值时间 between :sj1 and :sj2");
    if (f.memberId) sql += QStringLiteral(" and 客户编号=:客户编号");
    Query q(db);
    q.setSql(sql);
    if (f.from) {
        q.bind(QStringLiteral("sj1"), QVariant(*f.from));
        q.bind(QStringLiteral("sj2"), QVariant(f.to->addDays(1)));
    }
    if (f.memberId) q.bind(QStringLiteral("客户编号"), *f.memberId);
    q.open();
    return q.fetchAll();
}

DataTable redemptionRecords(Db& db, const RecordFilter& f)
{
    QString sql = QStringLiteral("select * from 积分兑换记录 where 1=1");
    if (f.from) sql += QStringLiteral(" and 兑换日期 between :sj1 and :sj2");
    if (f.memberId) sql += QStringLiteral(" and 客户编号=:客户编号");
    if (f.gift) sql += QStringLiteral(" and 兑换礼品=:兑换礼品");
    sql += QStringLiteral(" order by 兑换日期 desc");
    Query q(db);
    q.setSql(sql);
    if (f.from) {
        // Redemption days are bare days: the last day is matched as it is.
        q.bind(QStringLiteral("sj1"), QVariant(*f.from));
        q.bind(QStringLiteral("sj2"), QVariant(*f.to));
    }
    if (f.memberId) q.bind(QStringLiteral("客户编号"), *f.memberId);
    if (f.gift) q.bind(QStringLiteral("兑换礼品"), *f.gift);
    q.open();
    return q.fetchAll();
}

QStringList giftNames(Db& db)
{
    QStringList out;
    Query q(db);
    q.setSql(QStringLiteral("select distinct 商品名称 from 积分兑换商品 order by 商品名称"));
    q.open();
    for (; !q.eof(); q.next()) out << q.str(QStringLiteral("商品名称"));
    return out;
}

// ---------------------------------------------------------------- import

const QStringList& importColumns()
{
    static const QStringList c = {
        QStringLiteral("客户类型"), QStringLiteral("客户地区"), QStringLiteral("联系电话"), QStringLiteral("客户姓名"),
        QStringLiteral("客户单位"), QStringLiteral("身份证号"), QStringLiteral("生日"),     QStringLiteral("联系地址"),
        QStringLiteral("客户备注"), QStringLiteral("信用等级"), QStringLiteral("购物次数"), QStringLiteral("购物金额"),
        QStringLiteral("积分"),     QStringLiteral("手工编码"), QStringLiteral("黑名单"),   QStringLiteral("QQ"),
        QStringLiteral("帐户余额"), QStringLiteral("生日月"),   QStringLiteral("生日日")};
    return c;
}

namespace {

constexpr int ColBirthday = 6, ColAddress = 7, ColCredit = 9, ColCard = 13, ColMonth = 17, ColDay = 18;
bool isNumberColumn(int c) { return c == 10 || c == 11 || c == 12 || c == 16; }

// Where each import column stands in the sheet: A to S, or by the first
// row's headings when it names the columns (the member list's export).
// -1: the sheet has no such column.
QVector<int> sheetLayout(const xlsx::Sheet& sheet)
{
    const QStringList& cols = importColumns();
    QVector<int> at(cols.size());
    for (int c = 0; c < cols.size(); ++c) at[c] = c;
    if (sheet.rowCount() == 0) return at;
    QStringList heading;
    for (const QString& h : sheet.row(0)) heading << h.trimmed();
    // A sheet in the A to S layout may carry the same names as headings.
    if (heading.mid(0, cols.size()) == cols) return at;
    if (!heading.contains(cols[ColAddress]) || !heading.contains(QStringLiteral("客户姓名"))) return at;
    for (int c = 0; c < cols.size(); ++c) at[c] = int(heading.indexOf(cols[c]));
    return at;
}

QString cell(const QStringList& row, int c) { return c < 0 ? QString() : row.value(c).trimmed(); }

// A row in import column order.
QStringList arranged(const QStringList& row, const QVector<int>& layout)
{
    QStringList out;
    for (int at : layout) out << cell(row, at);
    return out;
}

QDate parseDay(const QString& text)
{
    for (const char* f : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyyMMdd", "yyyy年M月d日"}) {
        const QDate d = QDate::fromString(text, QString::fromUtf8(f));
        if (d.isValid()) return d;
        const QDateTime t = QDateTime::fromString(text, QString::fromUtf8(f));
        if (t.isValid()) return t.date();
    }
    return {};
}

// Checks and binds one sheet row; throws with the reason when a value is not
// what its column takes.
void bindRow(Query& q, const QStringList& row)
{
    const QStringList& cols = importColumns();
    for (int c = 0; c < cols.size(); ++c) {
        const QString text = cell(row, c);
        const QString& name = cols[c];
        if (isNumberColumn(c)) {
            const auto m = text.isEmpty() ? std::optional<Money>(Money()) : Money::tryParse(text);
            if (!m) throw DbError(QStringLiteral("%1“%2”不是有效的数字").arg(name, text));
            q.bind(name, *m);
        } else if (c == ColBirthday || c == ColMonth || c == ColDay) {
            if (text.isEmpty()) {
                q.bindNull(name);
            } else if (c == ColBirthday) {
                const QDate d = parseDay(text);
                if (!d.isValid()) throw DbError(QStringLiteral("%1“%2”不是有效的日期").arg(name, text));
                q.bind(name, QVariant(d));
            } else {
                bool ok = false;
                const int n = text.toInt(&ok);
                if (!ok || n < 0 || n > (c == ColMonth ? 12 : 31))
                    throw DbError(QStringLiteral("%1“%2”不是有效的数字").arg(name, text));
                q.bind(name, n);
            }
        } else {
            if (c == ColCredit && !text.isEmpty() && !creditGrades().contains(text))
                throw DbError(QStringLiteral("%1“%2”只能是好、中或差").arg(name, text));
            q.bind(name, text);
        }
    }
}

}  // namespace

int importRowCount(const xlsx::Sheet& sheet)
{
    const int address = sheetLayout(sheet)[ColAddress];
    int n = 0;
    for (int r = 1; r < sheet.rowCount() && !cell(sheet.row(r), address).isEmpty(); ++r) ++n;
    return n;
}

const QStringList& creditGrades()
{
    static const QStringList g = {QStringLiteral("好"), QStringLiteral("中"), QStringLiteral("差")};
    return g;
}

ImportOutcome importRows(Db& db, const xlsx::Sheet& sheet, const std::function<bool(int, int)>& progress)
{
    const QStringList& cols = importColumns();
    QStringList params;
    for (const QString& c : cols) params << QStringLiteral(":") + c;
    const QString sql = QStringLiteral("insert into 零售会员 (%1) values (%2)")
                            .arg(cols.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
    const int total = importRowCount(sheet);
    const QVector<int> layout = sheetLayout(sheet);
    ImportOutcome out;
    Query q(db);
    QSet<QString> cards;  // of the rows before
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            out.cancelled = true;
            return out;
        }
        const QStringList row = arranged(sheet.row(i + 1), layout);
        const QString card = row[ColCard];
        try {
            if (!card.isEmpty()) {
                QString why;
                if (cards.contains(card)) {
                    why = QStringLiteral("卡号“%1”在表中重复").arg(card);
                } else {
                    q.setSql(QStringLiteral("select count(*) as cc from 零售会员 where 手工编码=:手工编码"));
                    q.bind(QStringLiteral("手工编码"), card);
                    q.open();
                    if (q.integer(QStringLiteral("cc")) > 0) why = QStringLiteral("卡号“%1”已有会员使用").arg(card);
                }
                cards.insert(card);
                if (!why.isEmpty()) {
                    out.refused << QStringLiteral("第%1行：%2").arg(i + 2).arg(why);
                    continue;
                }
            }
            q.setSql(sql);
            bindRow(q, row);
            q.exec();
        } catch (const DbError& e) {
            out.failedRow = i + 2;
            out.error = e.text;
            return out;
        }
        ++out.inserted;
    }
    if (progress) progress(total, total);
    return out;
}

}  // namespace sd::members

namespace sd::members {

Money parseAmount(const QString& text, const QString& what)
{
    const QString t = text.trimmed();
    // Money's range is narrower than the 15 digits the balance and points
    // columns hold, so a number it takes also fits them.
    try {
        return Money::parse(t);
    } catch (const MoneyError& e) {
        const bool tooLarge = e.text == Money::tooLargeText(t);
        throw MoneyError(QStringLiteral("%1“%2”%3").arg(what, t, tooLarge ? QStringLiteral("太大") : QStringLiteral("不是有效的数字")));
    }
}

}  // namespace sd::members
