#include "unitcodes.h"

#include "settings.h"
#include "sizecolour.h"

#include <algorithm>
#include <reportcodes.h>

namespace sd::unitcodes {

namespace {

constexpr int MaxCodeLength = 48;
constexpr qint64 LastRunningNumber = 9999999999LL;  // ten digits
// A unique-key conflict with another workstation means the numbers read were
// taken meanwhile: the whole generation runs again, this often at most.
constexpr int GenerateAttempts = 50;

// The article's size x colour grid; throws for an unknown article.
QVector<Unit> unitsOf(Db& db, qint64 article)
{
    Query q(db);
    q.setSql(QStringLiteral("select 尺码规则,颜色组 from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), article);
    q.open();
    if (q.eof()) throw UnitCodeError(QStringLiteral("没有这个商品（编码 %1）").arg(article));
    const QString rule = q.str(QStringLiteral("尺码规则"));
    const QString group = q.str(QStringLiteral("颜色组"));
    q.close();
    // A size or colour listed twice is still one unit.
    QStringList sizes = sizesOf(db, rule);
    QStringList colours = coloursOf(db, group);
    sizes.removeDuplicates();
    colours.removeDuplicates();
    QVector<Unit> units;
    for (const QString& s : sizes)
        for (const QString& c : colours) units.append({article, s, c});
    return units;
}

// The highest internal code of the prefix, as its running number (0 for none).
qint64 highestRunningNumber(Db& db, int prefix)
{
    Query q(db);
    if (db.isPostgres()) {
        q.setSql(QStringLiteral("select max(条形码 collate \"C\") as m from 商品条码 where 条形码 ~ :p"));
        q.bind(QStringLiteral("p"), QStringLiteral("^%1[0-9]{11}$").arg(prefix));
    } else {
        q.setSql(QStringLiteral("select max(条形码) as m from 商品条码 where 条形码 glob :p"));
        q.bind(QStringLiteral("p"), QString::number(prefix) + QStringLiteral("[0-9]").repeated(11));
    }
    q.open();
    const QString highest = q.str(QStringLiteral("m"));
    return highest.isEmpty() ? 0 : highest.mid(2, 10).toLongLong();
}

void insertCode(Db& db, const Unit& u, const QString& code)
{
    Query q(db);
    q.setSql(QStringLiteral("insert into 商品条码 (商品编码,尺码,颜色,条形码) values (:商品编码,:尺码,:颜色,:条形码)"));
    q.bind(QStringLiteral("商品编码"), u.article);
    q.bind(QStringLiteral("尺码"), u.size);
    q.bind(QStringLiteral("颜色"), u.colour);
    q.bind(QStringLiteral("条形码"), code);
    q.exec();
}

int generateOnce(Db& db, qint64 article, int prefix)
{
    Transaction tx(db);
    const QVector<UnitCode> have = forArticle(db, article);
    QVector<Unit> missing;
    for (const Unit& u : unitsOf(db, article)) {
        if (std::none_of(have.begin(), have.end(), [&](const UnitCode& c) { return c.unit == u; })) missing.append(u);
    }
    if (missing.isEmpty()) return 0;
    qint64 next = highestRunningNumber(db, prefix) + 1;
    for (const Unit& u : missing) {
        if (next > LastRunningNumber)
            throw UnitCodeError(QStringLiteral("前缀%1的条形码已经用完，请换一个条码前缀").arg(prefix));
        const QString code = report::codes::ean13Complete(QStringLiteral("%1%2").arg(prefix).arg(next, 10, 10, QLatin1Char('0')));
        insertCode(db, u, code);
        ++next;
    }
    tx.commit();
    return int(missing.size());
}

// Why a text cannot be a bar code; empty when it can.
QString refusal(const QString& code)
{
    if (code.size() > MaxCodeLength) return QStringLiteral("条形码“%1”太长，最多%2个字符").arg(code, QString::number(MaxCodeLength));
    for (const QChar ch : code) {
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return QStringLiteral("条形码“%1”只能由英文字母、数字和符号组成").arg(code);
    }
    if (code.size() == 13 && std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); })
        && !report::codes::isEan13(code))
        return QStringLiteral("条形码“%1”的校验位不对").arg(code);
    return {};
}

// Throws when `code` belongs to a unit other than `unit`; true when it is
// already `unit`'s code.
bool checkOwner(Db& db, const Unit& unit, const QString& code)
{
    Query q(db);
    q.setSql(QStringLiteral("select c.商品编码,c.尺码,c.颜色,a.id as 商品,a.货号,a.商品名称 from 商品条码 c "
                            "left join 商品列表 a on a.id=c.商品编码 where c.条形码=:条形码"));
    q.bind(QStringLiteral("条形码"), code);
    q.open();
    if (q.eof()) return false;
    const Unit owner{q.integer(QStringLiteral("商品编码")), q.str(QStringLiteral("尺码")), q.str(QStringLiteral("颜色"))};
    if (owner == unit) return true;
    if (q.isNull(QStringLiteral("商品"))) {
        // Left behind by a deleted article: the code is free again.
        q.setSql(QStringLiteral("delete from 商品条码 where 条形码=:条形码"));
        q.bind(QStringLiteral("条形码"), code);
        q.exec();
        return false;
    }
    throw UnitCodeError(QStringLiteral("条形码“%1”已经用于商品 %2 %3（%4 %5）")
                            .arg(code, q.str(QStringLiteral("货号")), q.str(QStringLiteral("商品名称")), owner.size,
                                 owner.colour));
}

}  // namespace

std::optional<UnitCode> find(Db& db, const QString& code)
{
    const QString t = code.trimmed();
    if (t.isEmpty()) return std::nullopt;
    Query q(db);
    // Codes left behind by a deleted article find nothing.
    q.setSql(QStringLiteral("select c.商品编码,c.尺码,c.颜色,c.条形码 from 商品条码 c join 商品列表 a on a.id=c.商品编码 "
                            "where c.条形码=:条形码"));
    q.bind(QStringLiteral("条形码"), t);
    q.open();
    if (q.eof()) return std::nullopt;
    return UnitCode{{q.integer(QStringLiteral("商品编码")), q.str(QStringLiteral("尺码")), q.str(QStringLiteral("颜色"))},
                    q.str(QStringLiteral("条形码"))};
}

QVector<UnitCode> forArticle(Db& db, qint64 article)
{
    Query q(db);
    q.setSql(QStringLiteral("select 尺码,颜色,条形码 from 商品条码 where 商品编码=:商品编码 order by 尺码,颜色"));
    q.bind(QStringLiteral("商品编码"), article);
    q.open();
    QVector<UnitCode> out;
    for (; !q.eof(); q.next())
        out.append({{article, q.str(QStringLiteral("尺码")), q.str(QStringLiteral("颜色"))}, q.str(QStringLiteral("条形码"))});
    return out;
}

int generate(Db& db, qint64 article, int prefix)
{
    if (prefix < 20 || prefix > 29) throw UnitCodeError(QStringLiteral("条码前缀应在20到29之间"));
    for (int attempt = 1;; ++attempt) {
        try {
            return generateOnce(db, article, prefix);
        } catch (const DbError& e) {
            if (!e.isUniqueViolation() || attempt >= GenerateAttempts) throw;
        }
    }
}

void assign(Db& db, const Unit& unit, const QString& code)
{
    const QString t = code.trimmed();
    Query q(db);
    const auto forUnit = [&](const QString& sql) {
        q.setSql(sql);
        q.bind(QStringLiteral("商品编码"), unit.article);
        q.bind(QStringLiteral("尺码"), unit.size);
        q.bind(QStringLiteral("颜色"), unit.colour);
    };
    if (t.isEmpty()) {
        forUnit(QStringLiteral("delete from 商品条码 where 商品编码=:商品编码 and 尺码=:尺码 and 颜色=:颜色"));
        q.exec();
        return;
    }
    if (const QString why = refusal(t); !why.isEmpty()) throw UnitCodeError(why);
    // A workstation that gave the code to another unit meanwhile loses the
    // race at the unique key; the second round names that unit.
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            if (checkOwner(db, unit, t)) return;
            q.setSql(QStringLiteral("select id from 商品列表 where id=:id"));
            q.bind(QStringLiteral("id"), unit.article);
            q.open();
            if (q.eof()) throw UnitCodeError(QStringLiteral("没有这个商品（编码 %1）").arg(unit.article));
            forUnit(QStringLiteral("update 商品条码 set 条形码=:条形码 where 商品编码=:商品编码 and 尺码=:尺码 and 颜色=:颜色"));
            q.bind(QStringLiteral("条形码"), t);
            if (q.exec() == 0) insertCode(db, unit, t);
            tx.commit();
            return;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation() || attempt >= 2) throw;
        }
    }
}

int prefixSetting()
{
    bool ok = false;
    const int p = settings::read(settings::UnitCodePrefix).trimmed().toInt(&ok);
    return ok && p >= 20 && p <= 29 ? p : 20;
}

}  // namespace sd::unitcodes
