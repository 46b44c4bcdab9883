#include "ticket.h"

namespace sd::till {

void TicketLine::setQuantity(Money q)
{
    quantity = q;
    amount = price * quantity;
}

void TicketLine::setPrice(Money p)
{
    price = p;
    amount = quantity * price;
}

void TicketLine::applyRate(Money r)
{
    rate = r;
    price = listPrice * rate / Money(100);
    amount = quantity * price;
}

void TicketLine::setAmount(Money a)
{
    if (quantity * price != a && !quantity.isZero()) price = a / quantity;
    amount = a;
}

namespace {

Article firstArticle(Query& q)
{
    q.open();
    Article a;
    if (q.eof()) return a;
    a.id = q.integer(QStringLiteral("id"));
    a.number = q.str(QStringLiteral("货号"));
    a.name = q.str(QStringLiteral("商品名称"));
    a.category = q.str(QStringLiteral("商品类别"));
    a.sizeRule = q.str(QStringLiteral("尺码规则"));
    a.colourGroup = q.str(QStringLiteral("颜色组"));
    a.retailPrice = q.money(QStringLiteral("零售价格"));
    return a;
}

}  // namespace

Article articleByNumber(Db& main, const QString& number)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 商品列表 where 货号=:货号 order by id"));
    q.bind(QStringLiteral("货号"), number);
    return firstArticle(q);
}

Article articleById(Db& main, qint64 id)
{
    Query q(main);
    q.setSql(QStringLiteral("select * from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), id);
    return firstArticle(q);
}

namespace {

TicketLine lineOf(const Query& q)
{
    TicketLine l;
    l.rowId = q.integer(QStringLiteral("行号"));
    l.articleId = q.integer(QStringLiteral("商品编码"));
    l.name = q.str(QStringLiteral("商品名称"));
    l.category = q.str(QStringLiteral("商品类别"));
    l.size = q.str(QStringLiteral("尺码"));
    l.colour = q.str(QStringLiteral("颜色"));
    l.listPrice = q.money(QStringLiteral("单价"));
    l.price = q.money(QStringLiteral("销售价"));
    l.quantity = q.money(QStringLiteral("数量"));
    l.rate = q.money(QStringLiteral("折扣率"));
    l.amount = q.money(QStringLiteral("金额合计"));
    return l;
}

void writeLine(Query& q, const TicketLine& l)
{
    q.setSql(QStringLiteral("update 销售临时表 set 单价=:单价,销售价=:销售价,数量=:数量,折扣率=:折扣率,"
                            "金额合计=:金额合计 where rowid=:行号"));
    q.bind(QStringLiteral("单价"), l.listPrice);
    q.bind(QStringLiteral("销售价"), l.price);
    q.bind(QStringLiteral("数量"), l.quantity);
    q.bind(QStringLiteral("折扣率"), l.rate);
    q.bind(QStringLiteral("金额合计"), l.amount);
    q.bind(QStringLiteral("行号"), l.rowId);
    q.exec();
}

}  // namespace

void Ticket::clear() { execSql(temp_, QStringLiteral("delete from 销售临时表")); }

bool Ticket::isEmpty()
{
    Query q(temp_);
    q.setSql(QStringLiteral("select count(*) as cc from 销售临时表"));
    q.open();
    return q.integer(QStringLiteral("cc")) == 0;
}

QVector<TicketLine> Ticket::lines()
{
    QVector<TicketLine> out;
    Query q(temp_);
    q.setSql(QStringLiteral("select rowid as 行号, * from 销售临时表 order by rowid"));
    q.open();
    for (; !q.eof(); q.next()) out.append(lineOf(q));
    return out;
}

DataTable Ticket::table() { return selectAll(temp_, QStringLiteral("select * from 销售临时表 order by rowid")); }

void Ticket::add(const Article& a, const QString& size, const QString& colour)
{
    Query q(temp_);
    q.setSql(QStringLiteral(
        "select rowid as 行号, * from 销售临时表 where 商品编码=:商品编码 and 尺码=:尺码 and 颜色=:颜色"));
    q.bind(QStringLiteral("商品编码"), a.id);
    q.bind(QStringLiteral("尺码"), size);
    q.bind(QStringLiteral("颜色"), colour);
    q.open();
    if (!q.eof()) {
        TicketLine l = lineOf(q);
        l.setQuantity(l.quantity + Money(1));
        writeLine(q, l);
        return;
    }
    q.setSql(QStringLiteral("insert into 销售临时表 (商品编码,商品名称,单价,销售价,数量,折扣率,金额合计,商品类别,尺码,颜色) "
                            "values (:商品编码,:商品名称,:单价,:单价,1,100,:单价,:商品类别,:尺码,:颜色)"));
    q.bind(QStringLiteral("商品编码"), a.id);
    q.bind(QStringLiteral("商品名称"), a.name);
    q.bind(QStringLiteral("单价"), a.retailPrice);
    q.bind(QStringLiteral("商品类别"), a.category);
    q.bind(QStringLiteral("尺码"), size);
    q.bind(QStringLiteral("颜色"), colour);
    q.exec();
}

void Ticket::write(const TicketLine& line)
{
    Query q(temp_);
    writeLine(q, line);
}

void Ticket::remove(qint64 rowId)
{
    Query q(temp_);
    q.setSql(QStringLiteral("delete from 销售临时表 where rowid=:行号"));
    q.bind(QStringLiteral("行号"), rowId);
    q.exec();
}

void Ticket::applyRateToAll(Money rate, const std::function<void()>& afterEachLine)
{
    QVector<TicketLine> all = lines();
    Transaction tx(temp_);
    Query q(temp_);
    for (TicketLine& l : all) {
        l.applyRate(rate);
        writeLine(q, l);
        if (afterEachLine) afterEachLine();
    }
    tx.commit();
}

Money Ticket::sumOf(const QString& sql)
{
    Query q(temp_);
    q.setSql(sql);
    q.open();
    return q.money(QStringLiteral("cc"));
}

Money Ticket::total() { return sumOf(QStringLiteral("select sum(金额合计) as cc from 销售临时表")); }
Money Ticket::quantity() { return sumOf(QStringLiteral("select sum(数量) as cc from 销售临时表")); }

}  // namespace sd::till
