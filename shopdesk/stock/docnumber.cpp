#include "docnumber.h"

#include <dates.h>

namespace sd::docnumber {

namespace {

struct KindInfo {
    const char* prefix;
    const char* table;
    const char* numberColumn;  // document number
    const char* bodyColumn;    // number body
    const char* kindColumn;
    const char* kindValue;
    int digits;  // of the daily sequence
};

const KindInfo& info(Kind k)
{
    static const KindInfo infos[] = {
        {"LS", "销售总表", "销售单号", "销售辅助单号", "销售类型", "零售", 4},
        {"PF", "销售总表", "销售单号", "销售辅助单号", "销售类型", "批发", 4},
        {"JH", "出库入库总表", "单据编号", "货单辅助编号", "单据类型", "采购入库", 2},
        {"TH", "出库入库总表", "单据编号", "货单辅助编号", "单据类型", "采购退货", 2},
        {"PD", "盘点总表", "单据编号", "货单辅助编号", "单据类型", "盘点", 2},
        {"DB", "调拨总表", "单据编号", "货单辅助编号", "单据类型", "调拨", 2},
    };
    return infos[int(k)];
}

QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr int LockSpace = 0x5344;  // advisory locks of document numbering

bool isSalesKind(Kind k) { return k == Kind::Retail || k == Kind::Wholesale; }

QString firstBody(const KindInfo& in, const QString& today)
{
    return today + QStringLiteral("1").rightJustified(in.digits, u'0');
}

// The body after `last` on `today`; refuses when the day's sequence is used up.
QString following(const KindInfo& in, const QString& last, const QString& today)
{
    if (last.isEmpty() || last.left(8) != today) return firstBody(in, today);
    bool ok = false;
    const qint64 n = last.toLongLong(&ok);
    if (!ok || n < 0)
        throw DbError(QStringLiteral("最后一张%1单的编号“%2”不是有效的数字，无法生成新的单号。").arg(u8(in.kindValue), last));
    const QString next = QString::number(n + 1);
    if (next.left(8) != today || next.size() != 8 + in.digits)
        throw DbError(QStringLiteral("今天的%1单号已经用完（每天最多%2张），无法保存。")
                          .arg(u8(in.kindValue))
                          .arg(QStringLiteral("9").repeated(in.digits)));
    return next;
}

// Largest body of this kind already numbered with today's date, whatever the
// document's own date: the rows that a new number can collide with.
QString largestToday(Db& main, const KindInfo& in, const QString& today)
{
    Query q(main);
    q.setSql(QStringLiteral("select max(%1) as cc from %2 where %3=:kind and %1 between :lo and :hi")
                 .arg(u8(in.bodyColumn), u8(in.table), u8(in.kindColumn)));
    q.bind(QStringLiteral("kind"), u8(in.kindValue));
    q.bind(QStringLiteral("lo"), today);
    q.bind(QStringLiteral("hi"), today + QStringLiteral("9").repeated(in.digits));
    q.open();
    return q.str(QStringLiteral("cc"));
}

bool numberTaken(Db& main, const KindInfo& in, const QString& number)
{
    Query q(main);
    q.setSql(QStringLiteral("select count(*) as cc from %1 where %2=:nr").arg(u8(in.table), u8(in.numberColumn)));
    q.bind(QStringLiteral("nr"), number);
    q.open();
    return q.integer(QStringLiteral("cc")) > 0;
}

}  // namespace

QString prefix(Kind k) { return u8(info(k).prefix); }

QString next(Db& main, Kind k, const QDate& documentDate)
{
    const KindInfo& in = info(k);
    QString sql;
    QVariantMap params;
    if (isSalesKind(k)) {
        sql = QStringLiteral("select max(销售辅助单号) as cc from 销售总表 where 日期时间 between :sj1 and :sj2 and 销售类型=:销售类型");
        params = {{QStringLiteral("sj1"), Dates::today()}, {QStringLiteral("sj2"), Dates::tomorrow()},
                  {QStringLiteral("销售类型"), u8(in.kindValue)}};
    } else {
        sql = QStringLiteral("select max(货单辅助编号) as cc from %1 where 填表日期=:填表日期 and 单据类型=:单据类型")
                  .arg(u8(in.table));
        params = {{QStringLiteral("填表日期"), Dates::day(documentDate.isValid() ? documentDate : QDate::currentDate())},
                  {QStringLiteral("单据类型"), u8(in.kindValue)}};
    }
    DataTable t;
    if (main.isPostgres()) {
        // The values are days and kinds of the program, never typed text:
        // written into the statement, it travels with the number lock and the
        // savepoint held back before it, and a save holds the lock one round
        // trip less.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            sql.replace(u':' + it.key(), u'\'' + it.value().toString().replace(u'\'', QStringLiteral("''")) + u'\'');
        t = main.selectRaw(sql);
    } else {
        t = selectAll(main, sql, params);
    }
    const QString cc = t.size() ? t.value(0, QStringLiteral("cc")).toString().trimmed() : QString();
    return following(in, cc, Dates::body(QDate::currentDate()));
}

void saveWithNumber(Db& main, Kind k, const QDate& documentDate, const std::function<void(const QString& body)>& save)
{
    constexpr int Attempts = 10;
    const KindInfo& in = info(k);
    if (main.isPostgres() && main.inTransaction()) {
        // Workstations saving the same kind take their turns from here to
        // their commit, so that a busy one is not beaten to every number it
        // derives. The unique key and the retry below still guard the rest.
        // Documents take it after their stock and balance writes
        // (stock::runDocument), so the turn lasts only their last statements.
        // Two constants of the program, no user text: a statement without
        // parameters, held back to go in one round trip with the savepoint
        // below, for the turn is on every document's critical path.
        main.execRawLater(QStringLiteral("select pg_advisory_xact_lock(%1, %2)").arg(LockSpace).arg(int(k)));
    }
    QString body;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(main);  // a savepoint when the caller's transaction is open
            if (attempt == 1) body = next(main, k, documentDate);
            save(body);
            tx.commit();
            return;
        } catch (const DbError& e) {
            if (attempt >= Attempts || !e.isUniqueViolation() || !numberTaken(main, in, prefix(k) + body)) throw;
        }
        // Another workstation (or a document dated another day) holds this
        // number: continue after the largest number given out today.
        const QString today = Dates::body(QDate::currentDate());
        const QString derived = next(main, k, documentDate);
        const QString after = following(in, largestToday(main, in, today), today);
        body = std::max(derived, after);
    }
}

}  // namespace sd::docnumber
