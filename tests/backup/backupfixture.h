#pragma once
// A small shop that sells, and the figures a backup has to bring back.
#include <QDateTime>
#include <QFile>
#include <db.h>
#include <sale.h>
#include <testsupport.h>

namespace sd::test {

// One article with stock in one warehouse, and a member with points and stored value.
inline void seedSellingShop(Db& db)
{
    const char* sql[] = {
        "insert into 库房名称 (库房名称,所属分店) values ('一号店仓','总部')",
        "insert into 客户类型 (客户类型,折扣率) values ('普通',10)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('A1001','T恤','上衣','R','G',50,10)",
        "insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) select id,'S','黑','一号店仓',10 from 商品列表",
        "insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) select id,'一号店仓','T恤','A1001',10 from 商品列表",
        "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额) values ('9001','赵六','普通','139',10,80)",
    };
    for (const char* s : sql) execSql(db, QString::fromUtf8(s));
}

// Member 9001 buys `pieces` T恤 S/黑 at 50, paying `stored` from the stored value and the rest in cash.
inline void sell(Db& db, int pieces, int stored)
{
    till::TicketLine l;
    l.articleId = selectAll(db, QStringLiteral("select id from 商品列表 where 货号='A1001'")).rows[0][0].toLongLong();
    l.name = QStringLiteral("T恤");
    l.category = QStringLiteral("上衣");
    l.size = QStringLiteral("S");
    l.colour = QStringLiteral("黑");
    l.listPrice = l.price = Money(50);
    l.rate = Money(100);
    l.quantity = Money(pieces);
    l.amount = Money(50 * pieces);
    till::Sale s;
    s.warehouse = QStringLiteral("一号店仓");
    s.memberCard = QStringLiteral("9001");
    s.operatorName = QStringLiteral("admin");
    s.payment.due = l.amount;
    s.payment.way = till::WayOfPayment::Split;
    s.payment.stored = Money(stored);
    s.payment.cash = l.amount - Money(stored);
    till::postSale(db, {l}, s, QDateTime::currentDateTime());
}

// Stock on the three levels, member balances and the count of sales, as text.
inline QStringList shopFigures(Db& db)
{
    const char* sql[] = {
        "select 货号 || ' 数量 ' || 数量 from 商品列表 order by id",
        "select 库房名称 || ' ' || 货号 || ' ' || 数量 from 库存总表 order by 库房名称, 货号",
        "select 库房名称 || ' ' || 商品尺码 || 颜色 || ' ' || 数量 from 库存尺码表 order by 库房名称, 商品尺码, 颜色",
        "select 手工编码 || ' 积分 ' || 积分 || ' 余额 ' || 帐户余额 from 零售会员 order by 手工编码",
        "select '销售单 ' || count(*) from 销售总表",
        "select '明细 ' || count(*) from 销售明细表",
    };
    QStringList out;
    for (const char* s : sql) {
        const DataTable t = selectAll(db, QString::fromUtf8(s));
        for (const auto& row : t.rows) out << row.value(0).toString();
    }
    return out;
}

// Readable and writable by the owner, by nobody else.
inline bool ownerOnly(const QString& file)
{
    const auto p = QFile::permissions(file);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
}

}  // namespace sd::test
