// A shop's day of every kind of posting, through the program's own
// services, after which the stock, the ledger, the tenders, the reports and
// the printed documents must all agree (agreement.h); and the checks
// themselves notice a figure changed by hand.
#include "tillfixture.h"

#include <deliverynote.h>
#include <docform.h>
#include <docsaver.h>
#include <offline.h>
#include <returns.h>
#include <shift.h>
#include <stocktake.h>

using namespace sd;
using namespace sd::test;
using namespace sd::till;

namespace {

const QString Shop1 = QStringLiteral("一号店仓");
const QString Shop2 = QStringLiteral("分店仓");  // of branch 一号店

// The till's shop with a supplier and a trade customer, its stock in agreement.
struct Day {
    Shop shop;
    Db& db = shop.main();
    const shift::Who who{QStringLiteral("前台1"), QStringLiteral("admin")};

    Day()
    {
        seedShop(db);
        execSql(db, QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values ('供货商甲',0)"));
        execSql(db, QStringLiteral("insert into 批发客户资料 (客户名称,我方应收金额) values ('客户甲',0)"));
        openBooks(db);
    }

    TicketLine line(const QString& article, const QString& size, const QString& colour, int n, int price)
    {
        return ticketLine(db, article, size, colour, Money(n), Money(price));
    }
    Sale sale(const Payment& p, const QString& card = {})
    {
        Sale s;
        s.warehouse = Shop1;
        s.operatorName = who.operatorName;
        s.workstation = who.workstation;
        s.memberCard = card;
        s.payment = p;
        return s;
    }
    static Payment split(Money due, Money cash, Money card, Money stored, QVector<MobileAmount> mobile = {})
    {
        Payment p;
        p.way = WayOfPayment::Split;
        p.due = due;
        p.cash = cash;
        p.creditCard = card;
        p.stored = stored;
        p.mobile = mobile;
        return p;
    }
    static Payment cash(Money due)
    {
        Payment p;
        p.due = p.received = due;
        return p;
    }
    ReturnableSale sold(const QString& body)
    {
        ReturnableSale s;
        const QString refusal = findSaleForReturn(db, body, 0, QDate::currentDate(), s);
        if (!refusal.isEmpty()) qWarning() << refusal;
        return s;
    }
    // Takes back `n` of the original's line `index`, with the new lines of an exchange.
    ReturnResult giveBack(const QString& body, int index, int n, const QVector<TicketLine>& extra = {}, const Payment& p = {})
    {
        const ReturnableSale original = sold(body);
        Sale s = sale(p, original.memberCard);
        s.originalSale = original.number;
        return postReturn(db, QVector<TicketLine>{returnedLine(original.lines[index], Money(n))} + extra, s,
                          QDateTime::currentDateTime());
    }
    QString document(stock::Document kind, const QString& party, qint64 article, const QString& number,
                     QVector<stock::SizeQuantity> sizes, Money price)
    {
        stock::DocumentHeader h;
        h.kind = kind;
        h.date = QDate::currentDate();
        h.warehouse = Shop1;
        h.party = party;
        h.operatorName = who.operatorName;
        stock::Line l;
        l.articleId = article;
        l.name = selectAll(db, QStringLiteral("select 商品名称 from 商品列表 where id=%1").arg(article)).rows[0][0].toString();
        l.number = number;
        l.sizes = sizes;
        for (const auto& s : sizes) l.quantity += s.quantity;
        l.price = price;
        l.amount = price * l.quantity;
        h.payable = l.amount;  // what the lines come to, as the form totals them
        return stock::saveDocument(db, h, {l}, QDateTime::currentDateTime());
    }
    qint64 id(const QString& number)
    {
        return selectAll(db, QStringLiteral("select id from 商品列表 where 货号=:n"), {{QStringLiteral("n"), number}}).rows[0][0].toLongLong();
    }
};

}  // namespace

class TestAgreement : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // Retail sales in every tender, a return, an exchange, a size swap, a
    // wholesale, a purchase receipt and return, a customer return, a
    // stocktake, a transfer sent and received, and a sale made offline that
    // reaches the server last; then the shift is closed.
    void mixedHistoryAgrees()
    {
        Day d;
        Db& db = d.db;
        SD_VERIFY_AGREES(disagreements(db));

        // Offline first, sent at the end of the day.
        Db box;
        offline::openOutbox(box, d.shop.file(QStringLiteral("outbox.db")));
        Sale late = d.sale(Day::cash(Money(30)));
        late.saleId = offline::newSaleId();
        offline::storeSale(box, {d.line("B2001", "M", "白", 1, 30)}, late, QDateTime::currentDateTime(), d.who.workstation);

        const QString first = postSale(db, {d.line("A1001", "S", "黑", 3, 50), d.line("B2001", "M", "白", 2, 30)},
                                       d.sale(Day::split(Money(210), Money(100), Money(50), Money(), {{"微信", Money(60), "130000000000000001"}})),
                                       QDateTime::currentDateTime());
        const QString member = postSale(db, {d.line("C3001", "M", "黑", 1, 100)},
                                        d.sale(Day::split(Money(100), Money(70), Money(), Money(30)), "9001"), QDateTime::currentDateTime());
        d.giveBack(first, 0, 1);                                  // 50 back by cash, card and 微信
        d.giveBack(member, 0, 1, {d.line("B2001", "S", "白", 1, 30)});  // an exchange for less: 70 back
        Payment more;
        more.way = WayOfPayment::Mobile;
        more.due = Money(70);
        more.mobile = {{"支付宝", Money(70), "280000000000000001"}};
        d.giveBack(first, 1, 1, {d.line("C3001", "S", "白", 1, 100)}, more);  // an exchange for more
        d.giveBack(first, 0, 1, {d.line("A1001", "M", "黑", 1, 50)});       // a size swap

        const QString wholesale = d.document(stock::Document::Wholesale, "客户甲", d.id("A1001"), "A1001", {{"M", "白", Money(2)}}, Money(60));
        const QString receipt = d.document(stock::Document::PurchaseReceipt, "供货商甲", d.id("A1001"), "A1001",
                                           {{"S", "黑", Money(6)}, {"M", "黑", Money(2)}}, Money::parse("45.5"));
        const QString purchaseReturn =
            d.document(stock::Document::PurchaseReturn, "供货商甲", d.id("A1001"), "A1001", {{"S", "黑", Money(1)}}, Money::parse("45.5"));
        d.document(stock::Document::CustomerReturn, QString(), d.id("B2001"), "B2001", {{"M", "白", Money(1)}}, Money(30));

        stock::StocktakeScope scope;
        scope.warehouse = Shop1;
        const QString pd = stock::startStocktake(db, scope, d.who.operatorName, QDateTime::currentDateTime());
        stock::addCounts(db, pd, {{d.id("A1001"), "S", "黑", Money(8)}, {d.id("B2001"), "M", "白", Money(0)}}, d.who.workstation,
                         d.who.operatorName, QDateTime::currentDateTime());
        postSale(db, {d.line("A1001", "S", "黑", 1, 50)}, d.sale(Day::cash(Money(50))), QDateTime::currentDateTime());  // during the count
        stock::postStocktake(db, pd, d.who.operatorName, QDateTime::currentDateTime());

        const QString transfer = stock::sendTransfer(db, Shop1, Shop2, {{d.id("A1001"), "T恤", "A1001", "S", "黑", Money(3), {}}},
                                                     d.who.operatorName, QString(), QDateTime::currentDateTime());
        stock::receiveTransfer(db, transfer, {Money(2)}, "一号店", false, d.who.operatorName, QDateTime::currentDateTime());

        QCOMPARE(offline::sendOutbox(db, box).sent, 1);
        // Everything that disagrees, listed together.
        QStringList found = disagreements(db);
        const shift::Figures z = shift::zReport(db, d.who, Money(), QDateTime::currentDateTime());
        QVERIFY(!z.retail.isEmpty());
        found += shiftDisagreements(db, z);

        // Every kind of posting left its movements in the ledger.
        QCOMPARE(selectAll(db, "select count(distinct 单据类型) from 库存流水").rows[0][0].toInt(), 9);

        for (const auto& [spec, number] : {std::pair{stock::purchaseReceiptForm(), receipt},
                                           std::pair{stock::purchaseReturnForm(), purchaseReturn},
                                           std::pair{stock::wholesaleForm(), wholesale}}) {
            const stock::DeliveryNote note = stock::deliveryNote(db, *spec.query, number);
            QVERIFY2(note.found && note.lines.size() > 0, qPrintable(number));
            found += noteDisagreements(note);
        }
        SD_VERIFY_AGREES(found);
    }

    // One figure changed by hand behind the program's back is found.
    void aFigureChangedByHandIsFound_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("found");
        QTest::newRow("a tender amount") << "update 销售支付 set 金额=金额+1 where id=(select min(id) from 销售支付)"
                                         << "sale LS";
        QTest::newRow("a ledger movement") << "update 库存流水 set 数量=数量-1 where id=(select max(id) from 库存流水)"
                                           << "unit ";
        QTest::newRow("a size row") << "update 库存尺码表 set 数量=数量+1 where 商品尺码='M' and 颜色='白'" << "warehouse ";
    }
    void aFigureChangedByHandIsFound()
    {
        QFETCH(QString, change);
        QFETCH(QString, found);
        Day d;
        const QString sold = postSale(d.db, {d.line("A1001", "S", "黑", 2, 50), d.line("B2001", "M", "白", 1, 30)},
                                      d.sale(Day::split(Money(130), Money(80), Money(50), Money())), QDateTime::currentDateTime());
        d.giveBack(sold, 0, 1);
        SD_VERIFY_AGREES(disagreements(d.db));
        execSql(d.db, change);
        const QStringList after = disagreements(d.db);
        QVERIFY2(!after.filter(found).isEmpty(), qPrintable(after.join(u'\n')));
    }
};

QTEST_MAIN(TestAgreement)
#include "test_agreement.moc"
