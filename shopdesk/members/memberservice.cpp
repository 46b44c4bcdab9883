#include "memberservice.h"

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

void topUp(Db& db, const TopUp& t)
{
    Transaction tx(db);
    Query q(db);
    q.setSql(QStringLiteral("update 零售会员 set 帐户余额=round(帐户余额+:充值,4) where id=:id"));
    q.bind(QStringLiteral("充值"), t.amount).bind(QStringLiteral("id"), t.id);
    requireMember(q.exec());
    q.setSql(QStringLiteral(
        "insert into 充值记录 (客户编号,客户姓名,客户类型,客户地区,联系电话,充值前余额,充值金额,充值后余额,充值时间) "
        "values (:客户编号,:客户姓名,:客户类型,:客户地区,:联系电话,:充值前余额,:充值金额,:充值后余额,:充值时间)"));
    q.bind(QStringLiteral("客户编号"), QString::number(t.id))
        .bind(QStringLiteral("客户姓名"), t.name)
        .bind(QStringLiteral("客户类型"), t.type)
        .bind(QStringLiteral("客户地区"), t.region)
        .bind(QStringLiteral("联系电话"), t.phone)
        .bind(QStringLiteral("充值前余额"), t.before)
        .bind(QStringLiteral("充值金额"), t.amount)
        .bind(QStringLiteral("充值后余额"), t.before + t.amount)
        .bind(QStringLiteral("充值时间"), QVariant(t.at));
    q.exec();
    tx.commit();
}

Money pointsTaken(Money giftPoints, bool fractional)
{
    return fractional ? giftPoints : Money::fromRaw(giftPoints.truncated() * Money::Scale);
}

void redeem(Db& db, const Redemption& r)
{
    Transaction tx(db);
    Query q(db);
    q.setSql(QStringLiteral("insert into 积分兑换记录 (客户编号,客户姓名,兑换日期,兑换礼品,兑换积分,备注) "
                            "values (:客户编号,:客户姓名,:兑换日期,:兑换礼品,:兑换积分,:备注)"));
    q.bind(QStringLiteral("客户编号"), QString::number(r.id))
        .bind(QStringLiteral("客户姓名"), r.name)
        .bind(QStringLiteral("兑换日期"), QVariant(r.date))
        .bind(QStringLiteral("兑换礼品"), r.gift)
        .bind(QStringLiteral("兑换积分"), r.points)
        .bind(QStringLiteral("备注"), r.remark);
    q.exec();
    q.setSql(QStringLiteral("update 零售会员 set 积分=round(积分-:积分,4) where id=:id"));
    q.bind(QStringLiteral("积分"), pointsTaken(r.points, r.fractional)).bind(QStringLiteral("id"), r.id);
    requireMember(q.exec());
    tx.commit();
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

constexpr int ColBirthday = 6, ColAddress = 7, ColMonth = 17, ColDay = 18;
bool isNumberColumn(int c) { return c == 10 || c == 11 || c == 12 || c == 16; }

QString cell(const QStringList& row, int c) { return row.value(c).trimmed(); }
QString cell(const xlsx::Sheet& sheet, int row, int c) { return sheet.cell(row, c).trimmed(); }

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
            q.bind(name, text);
        }
    }
}

}  // namespace

int importRowCount(const xlsx::Sheet& sheet)
{
    int n = 0;
    for (int r = 1; r < sheet.rowCount() && !cell(sheet, r, ColAddress).isEmpty(); ++r) ++n;
    return n;
}

ImportOutcome importRows(Db& db, const xlsx::Sheet& sheet, const std::function<bool(int, int)>& progress)
{
    const QStringList& cols = importColumns();
    QStringList params;
    for (const QString& c : cols) params << QStringLiteral(":") + c;
    const QString sql = QStringLiteral("insert into 零售会员 (%1) values (%2)")
                            .arg(cols.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
    const int total = importRowCount(sheet);
    ImportOutcome out;
    Query q(db);
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            out.cancelled = true;
            return out;
        }
        try {
            q.setSql(sql);
            bindRow(q, sheet.row(i + 1));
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
