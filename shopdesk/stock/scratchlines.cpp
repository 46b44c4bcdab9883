#include "scratchlines.h"

#include <algorithm>
#include <chrono>

namespace sd::stock {

QString linesTable(Direction d)
{
    return d == Direction::Incoming ? QStringLiteral("入库临时表") : QStringLiteral("出库临时表");
}

QString sizesTable(Direction d)
{
    return d == Direction::Incoming ? QStringLiteral("入库尺码临时表") : QStringLiteral("出库尺码临时表");
}

Article articleById(Db& main, qint64 id)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), id);
    q.open();
    Article a;
    a.id = id;
    if (q.eof()) return a;
    a.name = q.str(QStringLiteral("商品名称"));
    a.number = q.str(QStringLiteral("货号"));
    a.sizeRule = q.str(QStringLiteral("尺码规则"));
    a.colourGroup = q.str(QStringLiteral("颜色组"));
    return a;
}

QVector<SizeQuantity> readCells(const QVector<Cell>& cells, ZeroCell zero)
{
    QVector<SizeQuantity> out;
    for (const Cell& c : cells) {
        const QString t = c.text.trimmed();
        if (t.isEmpty()) continue;
        const Money q = Money::parse(t);
        if (!q.isWhole()) throw MoneyError(QStringLiteral("“%1”不是整数").arg(c.text));
        if (q.isZero() && zero == ZeroCell::NoEntry) continue;
        out.append({c.size, c.colour, q});
    }
    return out;
}

namespace {
// Milliseconds since the machine started (the monotonic clock).
qint64 uptimeMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

QString nextTempCode(Db& temp, Direction d)
{
    static qint64 last = 0;
    qint64 code = std::max<qint64>(uptimeMs(), last + 1);
    Query q(temp);
    q.setSql(QStringLiteral("select count(*) as cc from %1 where 临时码=:临时码").arg(linesTable(d)));
    for (;; ++code) {
        q.bind(QStringLiteral("临时码"), QString::number(code));
        q.open();
        if (q.integer(QStringLiteral("cc")) == 0) break;
    }
    last = code;
    return QString::number(code);
}

QString addLine(Db& temp, Direction d, const Article& a, const QVector<SizeQuantity>& sizes)
{
    const bool in = d == Direction::Incoming;
    Transaction tx(temp);
    const QString code = nextTempCode(temp, d);
    Query q(temp);
    q.setSql(in ? QStringLiteral("insert into 入库尺码临时表 (商品编码,尺码,颜色,数量,临时码,货号) "
                                 "values (:商品编码,:尺码,:颜色,:数量,:临时码,:货号)")
                : QStringLiteral("insert into 出库尺码临时表 (商品编码,尺码,颜色,数量,临时码) "
                                 "values (:商品编码,:尺码,:颜色,:数量,:临时码)"));
    Money total;
    for (const SizeQuantity& s : sizes) {
        q.bind(QStringLiteral("商品编码"), a.id);
        q.bind(QStringLiteral("尺码"), s.size);
        q.bind(QStringLiteral("颜色"), s.colour);
        q.bind(QStringLiteral("数量"), s.quantity);
        q.bind(QStringLiteral("临时码"), code);
        if (in) q.bind(QStringLiteral("货号"), a.number);
        q.exec();
        total += s.quantity;
    }
    q.setSql(in ? QStringLiteral("insert into 入库临时表 (商品名称,数量,商品编码,临时码,货号) "
                                 "values (:商品名称,:数量,:商品编码,:临时码,:货号)")
                : QStringLiteral("insert into 出库临时表 (商品名称,数量,商品编码,临时码,货号,单价,金额) "
                                 "values (:商品名称,:数量,:商品编码,:临时码,:货号,:单价,:金额)"));
    q.bind(QStringLiteral("商品名称"), a.name);
    q.bind(QStringLiteral("数量"), total);
    q.bind(QStringLiteral("商品编码"), in ? QVariant(a.id) : QVariant(QString::number(a.id)));
    q.bind(QStringLiteral("临时码"), code);
    q.bind(QStringLiteral("货号"), a.number);
    if (!in) {
        q.bind(QStringLiteral("单价"), Money());
        q.bind(QStringLiteral("金额"), Money());
    }
    q.exec();
    tx.commit();
    return code;
}

void deleteLine(Db& temp, Direction d, const QString& tempCode)
{
    Transaction tx(temp);
    for (const QString& table : {sizesTable(d), linesTable(d)})
        execSql(temp, QStringLiteral("delete from %1 where 临时码=:临时码").arg(table),
                {{QStringLiteral("临时码"), tempCode}});
    tx.commit();
}

void clearLines(Db& temp, Direction d)
{
    temp.execRaw(QStringLiteral("delete from ") + linesTable(d));
    temp.execRaw(QStringLiteral("delete from ") + sizesTable(d));
}

QVector<Line> readLines(Db& temp, Direction d)
{
    QVector<Line> lines;
    Query q(temp);
    q.setSql(QStringLiteral("select * from ") + linesTable(d));
    q.open();
    for (; !q.eof(); q.next()) {
        Line l;
        l.tempCode = q.str(QStringLiteral("临时码"));
        l.articleId = q.str(QStringLiteral("商品编码")).toLongLong();
        l.name = q.str(QStringLiteral("商品名称"));
        l.number = q.str(QStringLiteral("货号"));
        l.quantity = q.money(QStringLiteral("数量"));
        l.price = q.money(QStringLiteral("单价"));
        l.amount = q.money(QStringLiteral("金额"));
        lines.append(l);
    }
    q.setSql(QStringLiteral("select * from %1 where 临时码=:临时码").arg(sizesTable(d)));
    for (Line& l : lines) {
        q.bind(QStringLiteral("临时码"), l.tempCode);
        q.open();
        for (; !q.eof(); q.next())
            l.sizes.append({q.str(QStringLiteral("尺码")), q.str(QStringLiteral("颜色")), q.money(QStringLiteral("数量"))});
    }
    return lines;
}

Money setPrice(Db& temp, const QString& tempCode, Money price, Direction d)
{
    Query q(temp);
    q.setSql(QStringLiteral("select 数量 from %1 where 临时码=:临时码").arg(linesTable(d)));
    q.bind(QStringLiteral("临时码"), tempCode);
    q.open();
    const Money amount = q.eof() ? Money() : q.money(QStringLiteral("数量")) * price;
    q.setSql(QStringLiteral("update %1 set 单价=:单价,金额=:金额 where 临时码=:临时码").arg(linesTable(d)));
    q.bind(QStringLiteral("单价"), price);
    q.bind(QStringLiteral("金额"), amount);
    q.bind(QStringLiteral("临时码"), tempCode);
    q.exec();
    return amount;
}

QString amountTotal(Db& temp, Direction d)
{
    Query q(temp);
    q.setSql(QStringLiteral("select sum(金额) as cc from ") + linesTable(d));
    q.open();
    return q.eof() || q.isNull(QStringLiteral("cc")) ? QString() : q.money(QStringLiteral("cc")).toString();
}

void addScratchCostColumns(Db& temp)
{
    Query q(temp);
    q.setSql(QStringLiteral("select name from pragma_table_info('入库临时表')"));
    q.open();
    QStringList have;
    for (; !q.eof(); q.next()) have << q.str(QStringLiteral("name"));
    for (const QString& c : {QStringLiteral("单价"), QStringLiteral("金额")})
        if (!have.contains(c)) temp.execRaw(QStringLiteral("alter table 入库临时表 add column %1 REAL").arg(c));
}

}  // namespace sd::stock
