#pragma once
// A small shop and an open till, driven by keys and clicks as a cashier would.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <Uhuiyuan.h>
#include <Ushoukuan.h>
#include <Uxiaoshou_fukuan.h>
#include <agreement.h>
#include <appcontext.h>
#include <db.h>
#include <memory>
#include <testsupport.h>
#include <ui.h>

namespace sd::test {

// Articles (货号, name, category, price), all with sizes S and M and colours 黑 and 白
// except E5001, whose size rule has no sizes.
inline void seedShop(Db& db)
{
    const char* sql[] = {
        "insert into 库房名称 (库房名称,所属分店) values ('一号店仓','总部')",
        "insert into 库房名称 (库房名称,所属分店) values ('分店仓','一号店')",
        "insert into 导购员 (姓名) values ('小周')",
        "insert into 商品尺码 (尺码规则,尺码) values ('R','S')",
        "insert into 商品尺码 (尺码规则,尺码) values ('R','M')",
        "insert into 颜色列表 (颜色组,颜色) values ('G','黑')",
        "insert into 颜色列表 (颜色组,颜色) values ('G','白')",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('A1001','T恤','上衣','R','G',50,10)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('B2001','长裤','裤子','R','G',30,10)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('X12','长款外套','外套','R','G',200,0)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('X1','外套','外套','R','G',200,0)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('C3001','连衣裙','裙子','R','G',100,0)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('D4001','衬衫','上衣','R','G',99.5,0)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('E5001','围巾','配饰','无','G',20,0)",
        "insert into 商品列表 (货号,商品名称,商品类别,尺码规则,颜色组,零售价格,数量) values ('F6001','坏品','上衣','R','G',10,0)",
        "insert into 客户类型 (客户类型,折扣率) values ('金卡',9)",
        "insert into 客户类型 (客户类型,折扣率) values ('普通',10)",
        "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额) values ('8001','张三','金卡','13800000001',0,50)",
        "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额) values ('9001','赵六','普通','13900000001',10,50)",
        "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额) values ('B20','钱七','普通','13700000001',0,20)",
        "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额) values ('A1','李四','普通','1',0,0)",
        "insert into 零售会员 (手工编码,客户姓名,客户类型,联系电话,积分,帐户余额) values ('A12','王五','普通','2',0,0)",
    };
    for (const char* s : sql) execSql(db, QString::fromUtf8(s));
    // Stock of A1001 S/黑 and B2001 M/白 in the till's warehouse.
    execSql(db, QStringLiteral("insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) "
                               "select id,'S','黑','一号店仓',5 from 商品列表 where 货号='A1001'"));
    execSql(db, QStringLiteral("insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) "
                               "select id,'M','白','一号店仓',4 from 商品列表 where 货号='B2001'"));
    execSql(db, QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) "
                               "select id,'一号店仓',商品名称,货号,8 from 商品列表 where 货号='A1001'"));
    execSql(db, QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) "
                               "select id,'一号店仓',商品名称,货号,6 from 商品列表 where 货号='B2001'"));
}

class TillFixture {
public:
    Shop shop;
    ui::Script script;
    std::unique_ptr<till::TFxiaoshou_fukuan> till;
    StockBooks books;  // the seeded stock, from which movements are checked

    TillFixture()
    {
        seedShop(shop.main());
        books = stockBooks(shop.main());
        AppContext = AppContextData();
        AppContext.OperatorName = QStringLiteral("admin");
        AppContext.OperatorBranch = QStringLiteral("总部");
        AppContext.PrintCopies = QStringLiteral("1");
        till = std::make_unique<till::TFxiaoshou_fukuan>();
        till->show();
        QApplication::setActiveWindow(till.get());
    }

    Money number(const QString& sql) { return Money::fromVariant(shop.scalar(sql)); }
    QString text(const QString& sql) { return shop.scalar(sql).toString(); }
    // What disagrees since the fixture was seeded (agreement.h).
    QStringList disagreements() { return test::disagreements(shop.main(), books); }

    // The next size and colour pick is answered by a double click on the cell.
    void pickNext(const QString& size, const QString& colour)
    {
        script.onDialog([size, colour](QDialog* d) {
            auto* g = d->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            int row = -1, col = -1;
            for (int c = 1; c < g->columnCount(); ++c)
                if (g->item(0, c)->text() == size) col = c;
            for (int r = 1; r < g->rowCount(); ++r)
                if (g->item(r, 0)->text() == colour) row = r;
            QVERIFY2(row > 0 && col > 0, "size or colour not offered");
            const QPoint at = g->visualItemRect(g->item(row, col)).center();
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        });
    }

    // Types (or scans) an article number and Enter, and picks size and colour.
    void scan(const QString& number, const QString& size = QStringLiteral("S"), const QString& colour = QStringLiteral("黑"))
    {
        pickNext(size, colour);
        QTest::keyClicks(till->Edit1, number);
        QTest::keyClick(till->Edit1, Qt::Key_Return);
    }

    // Insert, then the member search: search by `text`, take the row with `card`.
    void chooseMember(const QString& text, const QString& card)
    {
        script.onDialog([text, card](QDialog* d) {
            auto* dlg = static_cast<till::TFhuiyuan*>(d);
            type(dlg->Edit1, text);
            QTest::keyClick(dlg->Edit1, Qt::Key_Return);
            auto* m = dlg->DBGridEh1->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("手工编码") &&
                        m->index(r, c).data().toString() == card)
                        dlg->DBGridEh1->setCurrentIndex(m->index(r, 0));
            QTest::keyClick(dlg->DBGridEh1, Qt::Key_Return);
        });
        QTest::keyClick(till->Edit1, Qt::Key_Insert);
    }

    // F5, and the payment dialog is driven by `drive` (which ends it).
    void pay(const std::function<void(till::TFshoukuan_tishi*)>& drive)
    {
        script.onDialog([drive](QDialog* d) { drive(static_cast<till::TFshoukuan_tishi*>(d)); });
        QTest::keyClick(till->Edit1, Qt::Key_F5);
    }
    void payCash()
    {
        pay([](till::TFshoukuan_tishi* d) { QTest::keyClick(d->Edit13, Qt::Key_Return); });
    }

    // Replaces a box's text by typing, as a cashier does (Chinese text as the
    // input method hands it over).
    static void type(QLineEdit* box, const QString& text) { typeInto(box, text); }

    int lines() { return selectAll(shop.temp(), QStringLiteral("select * from 销售临时表")).size(); }
    // Quantity, price, rate and amount of the till's current line, as shown.
    QStringList currentLine()
    {
        auto* m = till->DBGridEh1->model();
        const int r = till->currentLine();
        QStringList out;
        for (int c : {4, 5, 6, 7}) out << m->index(r, c).data().toString();
        return out;
    }
};

inline QString todayFirst() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001"); }

// A ticket line of `quantity` pieces of the article numbered `article` at
// `price`, without discount.
inline till::TicketLine ticketLine(Db& db, const QString& article, const QString& size, const QString& colour, Money quantity,
                                   Money price)
{
    const till::Article a = till::articleByNumber(db, article);
    till::TicketLine l;
    l.articleId = a.id;
    l.name = a.name;
    l.category = a.category;
    l.size = size;
    l.colour = colour;
    l.listPrice = l.price = price;
    l.rate = Money(100);
    l.quantity = quantity;
    l.amount = quantity * price;
    return l;
}

}  // namespace sd::test
