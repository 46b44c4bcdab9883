#pragma once
// The sale ticket of the till: the lines of the sale being built, kept in the
// workstation's scratch table 销售临时表 (temp.db), and the line arithmetic
// the line dialogs and the member discount rely on.
//
// Every line write keeps 金额合计 = 数量 × 销售价. A discount sets
// 销售价 = 单价 × 折扣率 / 100; the unit price dialog sets 销售价 directly.
#include <QString>
#include <QVector>
#include <functional>
#include <db.h>
#include <money.h>

namespace sd::till {

struct TicketLine {
    qint64 rowId = 0;      // the scratch row (SQLite rowid), for writing it back
    qint64 articleId = 0;  // 商品编码 = 商品列表.id
    QString name;          // 商品名称
    QString category;      // 商品类别
    QString size;          // 尺码
    QString colour;        // 颜色
    Money listPrice;       // 单价 ("原价")
    Money price;           // 销售价 ("售价")
    Money quantity;        // 数量
    Money rate;            // 折扣率, percent of the list price
    Money amount;          // 金额合计
    // A return: the original sale's line (销售明细表.编号) this one takes
    // back, and the warehouse the piece goes back to (empty: the sale's).
    qint64 returnOf = 0;
    QString warehouse;

    void setQuantity(Money q);  // 数量 := q; 金额合计 := 销售价 × 数量
    void setPrice(Money p);     // 销售价 := p; 金额合计 := 数量 × 销售价
    void applyRate(Money r);    // 折扣率 := r; 销售价 := 单价 × r / 100; 金额合计
    // 金额合计 := a, a discount given as money. Where a does not divide by
    // the quantity, 销售价 is a / 数量 rounded and 金额合计 stays a: the
    // line charges exactly the amount the cashier was shown.
    void setAmount(Money a);
};

// What the till needs of an article to put it on the ticket.
struct Article {
    qint64 id = 0;
    QString number;  // 货号
    QString name;
    QString category;
    QString sizeRule;
    QString colourGroup;
    Money retailPrice;
};
// The first article (by id) whose 货号 is exactly `number`; id 0 when none is.
Article articleByNumber(Db& main, const QString& number);
// The article with this 商品编码; id 0 when there is none.
Article articleById(Db& main, qint64 id);

class Ticket {
public:
    explicit Ticket(Db& temp) : temp_(temp) {}

    void clear();  // delete from 销售临时表
    bool isEmpty();
    QVector<TicketLine> lines();  // in the order they were added
    // The rows of 销售临时表 with its own columns, in entry order (receipt).
    DataTable table();

    // Puts one piece of the article in the chosen size and colour on the
    // ticket: a new line at list price, or one more on the line that already
    // holds that article, size and colour (keeping its price and discount).
    void add(const Article& a, const QString& size, const QString& colour);
    void write(const TicketLine& line);
    void remove(qint64 rowId);
    // Gives every line the same discount rate, in one scratch transaction;
    // `afterEachLine` runs after each line is written.
    void applyRateToAll(Money rate, const std::function<void()>& afterEachLine = {});

    Money total();     // select sum(金额合计) as cc from 销售临时表
    Money quantity();  // select sum(数量) as cc from 销售临时表

private:
    Money sumOf(const QString& sql);
    Db& temp_;
};

}  // namespace sd::till
