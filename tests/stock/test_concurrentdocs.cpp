// Several workstations, each with its own connection, save purchase receipts,
// purchase returns, wholesale sales and retail sales over the same articles at
// the same moment, with their lines in different orders. Every document must
// be saved, and the three stock levels and the balances must add up exactly.
#include <QtTest>
#include <docsaver.h>
#include <sale.h>
#include <testsupport.h>

using namespace sd;

namespace {

constexpr int Workstations = 4;
constexpr int Rounds = 24;

enum class Doc { Receipt, Return, Wholesale, Retail };

Doc docOf(int round, int workstation) { return Doc((round + workstation) % 4); }

struct Piece {
    qint64 article;
    const char *size, *colour;
    int qty;
};
// The same movements for every document; odd workstations list them backwards.
const Piece Pieces[] = {{1, "M", "红", 2}, {1, "L", "黑", 1}, {2, "S", "黑", 3}};

QVector<stock::Line> linesFor(int workstation)
{
    QVector<stock::Line> lines;
    for (const Piece& p : Pieces) {
        stock::Line l;
        l.articleId = p.article;
        l.name = p.article == 1 ? "T恤" : "长裤";
        l.number = p.article == 1 ? "A1001" : "B2001";
        l.quantity = Money(p.qty);
        l.price = Money(10);
        l.amount = Money(10 * p.qty);
        l.sizes = {{p.size, p.colour, Money(p.qty)}};
        lines.append(l);
    }
    if (workstation % 2) std::reverse(lines.begin(), lines.end());
    return lines;
}

void save(Db& db, Doc doc, int workstation)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (doc == Doc::Retail) {
        QVector<till::TicketLine> ticket;
        for (const stock::Line& l : linesFor(workstation)) {
            till::TicketLine t;
            t.articleId = l.articleId;
            t.name = l.name;
            t.size = l.sizes[0].size;
            t.colour = l.sizes[0].colour;
            t.listPrice = t.price = Money(10);
            t.quantity = l.quantity;
            t.rate = Money(100);
            t.amount = l.amount;
            ticket.append(t);
        }
        till::Sale s;
        s.payment.due = Money(60);
        s.payment.received = Money(60);
        s.warehouse = "A";
        s.operatorName = "admin";
        till::postSale(db, ticket, s, now);
        return;
    }
    stock::DocumentHeader h;
    h.kind = doc == Doc::Receipt ? stock::Document::PurchaseReceipt
             : doc == Doc::Return ? stock::Document::PurchaseReturn
                                  : stock::Document::Wholesale;
    h.date = QDate::currentDate();
    h.warehouse = "A";
    h.party = doc == Doc::Wholesale ? "客户甲" : "供货商甲";
    h.payable = Money(60);
    h.paid = Money::parse("12.5");
    h.operatorName = "admin";
    stock::saveDocument(db, h, linesFor(workstation), now);
}

}  // namespace

class TestConcurrentDocs : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    void documentsOfEveryKindAtOnce()
    {
        test::Shop shop;
        for (const char* sql :
             {"insert into 商品列表 (id,货号,商品名称,数量) values (1,'A1001','T恤',0)",
              "insert into 商品列表 (id,货号,商品名称,数量) values (2,'B2001','长裤',0)",
              "insert into 供货商 (供货商名称,我方应付金额) values ('供货商甲',0)",
              "insert into 批发客户资料 (客户名称,我方应收金额) values ('客户甲',0)"})
            execSql(shop.main(), QString::fromUtf8(sql));

        const QStringList failures =
            shop.runWorkstations(Workstations, Rounds, [](Db& db, int r, int w) { save(db, docOf(r, w), w); });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

        int count[4] = {};
        for (int r = 0; r < Rounds; ++r)
            for (int w = 0; w < Workstations; ++w) ++count[int(docOf(r, w))];
        const int net = count[int(Doc::Receipt)] - count[int(Doc::Return)] - count[int(Doc::Wholesale)] -
                        count[int(Doc::Retail)];
        const auto money = [&](const QString& sql) { return Money::fromVariant(shop.scalar(sql)); };
        for (const Piece& p : Pieces)
            QCOMPARE(money(QString("select 数量 from 库存尺码表 where 商品编码=%1 and 商品尺码='%2' and 颜色='%3' and 库房名称='A'")
                               .arg(p.article)
                               .arg(QString::fromUtf8(p.size), QString::fromUtf8(p.colour))),
                     Money(net * p.qty));
        QCOMPARE(money("select 数量 from 库存总表 where 商品编码=1 and 库房名称='A'"), Money(net * 3));
        QCOMPARE(money("select 数量 from 库存总表 where 商品编码=2 and 库房名称='A'"), Money(net * 3));
        QCOMPARE(money("select 数量 from 商品列表 where id=1"), Money(net * 3));
        QCOMPARE(money("select 数量 from 商品列表 where id=2"), Money(net * 3));
        const Money debt = Money::parse("47.5");
        QCOMPARE(money("select 我方应付金额 from 供货商"),
                 debt * Money(count[int(Doc::Receipt)] - count[int(Doc::Return)]));
        QCOMPARE(money("select 我方应收金额 from 批发客户资料"), debt * Money(count[int(Doc::Wholesale)]));
        QCOMPARE(shop.scalar("select count(*) from 出库入库总表").toInt(), count[int(Doc::Receipt)] + count[int(Doc::Return)]);
        QCOMPARE(shop.scalar("select count(*) from 销售总表").toInt(), count[int(Doc::Wholesale)] + count[int(Doc::Retail)]);
        QCOMPARE(shop.scalar("select count(*) from 批发明细表").toInt(), count[int(Doc::Wholesale)] * 3);
    }
};

QTEST_GUILESS_MAIN(TestConcurrentDocs)
#include "test_concurrentdocs.moc"
