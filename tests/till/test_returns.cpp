// Returns and exchanges against the original sale: 可退数量 guarded, stock
// back where it came from, refunds by the original tenders, member restored.
#include "tillfixture.h"

#include <QCheckBox>
#include <Uxiaoshou_tuihuan.h>
#include <offline.h>
#include <returns.h>
#include <rights.h>
#include <shift.h>
#include <Uxiaoshou_chaxun.h>

using namespace sd;
using namespace sd::test;
using namespace sd::till;

namespace {

struct ReturnShop {
    Shop shop;
    StockBooks books;
    ReturnShop()
    {
        seedShop(shop.main());
        books = stockBooks(shop.main());
    }

    Money number(const QString& sql) { return Money::fromVariant(shop.scalar(sql)); }
    QString text(const QString& sql) { return shop.scalar(sql).toString(); }
    // What disagrees since the shop was seeded: the returns' stock moves the ledger too.
    QStringList disagreements() { return test::disagreements(shop.main(), books); }

    TicketLine line(const QString& article, const QString& size, const QString& colour, Money quantity, Money price)
    {
        return ticketLine(shop.main(), article, size, colour, quantity, price);
    }
    Sale sale(const Payment& p, const QString& card = {})
    {
        Sale s;
        s.warehouse = QStringLiteral("一号店仓");
        s.operatorName = QStringLiteral("admin");
        s.memberCard = card;
        s.payment = p;
        s.workstation = QStringLiteral("前台1");
        return s;
    }
    static Payment cash(Money due)
    {
        Payment p;
        p.due = p.received = due;
        return p;
    }
    // A split of 100: cash, voucher, stored value and card.
    static Payment split(Money cash, Money voucher, Money stored, Money card)
    {
        Payment p;
        p.way = WayOfPayment::Split;
        p.due = Money(100);
        p.cash = cash;
        p.voucher = voucher;
        p.stored = stored;
        p.creditCard = card;
        return p;
    }
    // Sells the lines and returns the LS number.
    QString sell(const QVector<TicketLine>& lines, const Payment& p, const QString& card = {})
    {
        return QStringLiteral("LS") + postSale(shop.main(), lines, sale(p, card), QDateTime::currentDateTime());
    }
    ReturnableSale find(const QString& typed, int days = 0)
    {
        ReturnableSale s;
        const QString refusal = findSaleForReturn(shop.main(), typed, days, QDate::currentDate(), s);
        if (!refusal.isEmpty()) qWarning() << refusal;
        return s;
    }
    // Returns `n` of the original's line `index`, with the new lines of an exchange.
    ReturnResult giveBack(Db& db, const ReturnableSale& original, int index, Money n, QVector<TicketLine> extra = {},
                          bool inCash = false, Payment p = {})
    {
        QVector<TicketLine> lines{returnedLine(original.lines[index], n)};
        lines += extra;
        Sale s = sale(p, original.memberCard);
        s.originalSale = original.number;
        s.cashRefund = inCash;
        return postReturn(db, lines, s, QDateTime::currentDateTime());
    }
    ReturnResult giveBack(const ReturnableSale& original, int index, Money n, QVector<TicketLine> extra = {},
                          bool inCash = false, Payment p = {})
    {
        return giveBack(shop.main(), original, index, n, extra, inCash, p);
    }
    Money stockSBlack() { return number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"); }
    QStringList tenders(const QString& body)
    {
        const DataTable t = selectAll(shop.main(), "select 方式,金额 from 销售支付 where 销售单号='LS" + body + "' order by id");
        QStringList out;
        for (int r = 0; r < t.size(); ++r)
            out << t.value(r, "方式").toString() + ":" + Money::fromVariant(t.value(r, "金额")).toString();
        return out;
    }
};

}  // namespace

class TestReturns : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // Three of five sold; two back, then the last one, then nothing is left.
    void partialThenRestThenRefused()
    {
        ReturnShop f;
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(3), Money(50))}, ReturnShop::cash(Money(150)));
        QCOMPARE(f.stockSBlack(), Money(2));

        ReturnableSale s = f.find(ls.mid(2));  // the number the receipt prints
        QCOMPARE(s.number, ls);
        QCOMPARE(s.lines.size(), 1);
        QCOMPARE(s.lines[0].returnable, Money(3));
        const ReturnResult first = f.giveBack(s, 0, Money(2));
        QCOMPARE(f.stockSBlack(), Money(4));
        QCOMPARE(f.number("select 数量 from 库存总表 where 货号='A1001'"), Money(7));
        QCOMPARE(f.number("select 数量 from 商品列表 where 货号='A1001'"), Money(9));
        QCOMPARE(f.number("select 可退数量 from 销售明细表 where 编号=" + QString::number(s.lines[0].id)), Money(1));
        const QString head = "from 销售总表 where 销售辅助单号='" + first.body + "'";
        QCOMPARE(f.text("select 原销售单号 " + head), ls);
        QCOMPARE(f.number("select 折后金额 " + head), Money(-100));
        QCOMPARE(f.number("select 现金收入 " + head), Money(-100));
        QCOMPARE(f.tenders(first.body), QStringList{"现金:-100"});
        const QString detail = "from 销售明细表 where 销售单号='" + first.body + "'";
        QCOMPARE(f.number("select 数量 " + detail), Money(-2));
        QCOMPARE(f.number("select 金额合计 " + detail), Money(-100));
        QCOMPARE(f.number("select 可退数量 " + detail), Money(0));
        QCOMPARE(f.text("select 库房名称 || 尺码 || 颜色 " + detail), QString("一号店仓S黑"));
        Sale printed = f.sale(ReturnShop::cash(Money(-100)));
        printed.originalSale = ls;
        QCOMPARE(receiptVariables(f.shop.main(), printed, first.body, Money(-2), {}, QDateTime::currentDateTime())
                     .value("原销售单号"),
                 ls);

        s = f.find(ls);  // the LS number works as well
        QCOMPARE(s.lines[0].returnable, Money(1));
        QCOMPARE(quantityRefusal(s.lines[0], Money(2)), QString("T恤 S黑 的退货数量2超过可退数量1"));
        f.giveBack(s, 0, Money(1));
        QCOMPARE(f.stockSBlack(), Money(5));

        // a third return, even past the check, changes nothing
        const ReturnableSale stale = s;
        s = f.find(ls);
        QCOMPARE(s.lines[0].returnable, Money(0));
        QVERIFY(!quantityRefusal(s.lines[0], Money(1)).isEmpty());
        const Money sales = f.number("select count(*) from 销售总表");
        try {
            f.giveBack(stale, 0, Money(1));
            QFAIL("a third return was posted");
        } catch (const DbError& e) {
            QVERIFY2(e.text.contains("可退数量不足"), qPrintable(e.text));
        }
        QCOMPARE(f.number("select count(*) from 销售总表"), sales);
        QCOMPARE(f.stockSBlack(), Money(5));
        QCOMPARE(f.number("select count(*) from 销售支付"), Money(3));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // Due 100 paid 50 cash, 20 voucher, 30 card: half back in the same
    // proportion; the rest in cash under the cash refund.
    void splitTenderRefundedInProportion()
    {
        ReturnShop f;
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(2), Money(50))},
                                  ReturnShop::split(Money(50), Money(20), Money(0), Money(30)));
        const ReturnableSale s = f.find(ls);
        const ReturnResult r = f.giveBack(s, 0, Money(1));
        QCOMPARE(f.tenders(r.body), (QStringList{"现金:-25", "代金卷:-10", "信用卡:-15"}));
        const QString head = "from 销售总表 where 销售辅助单号='" + r.body + "'";
        QCOMPARE(f.number("select 现金收入 " + head), Money(-25));
        QCOMPARE(f.number("select 代金卷 " + head), Money(-10));
        QCOMPARE(f.number("select 信用卡收取 " + head), Money(-15));
        QCOMPARE(f.number("select 账户支付 " + head), Money(0));

        const ReturnResult cash = f.giveBack(f.find(ls), 0, Money(1), {}, true);
        QCOMPARE(f.tenders(cash.body), QStringList{"现金:-50"});

        // thirds: the cents rounding leaves go to the last tender
        QCOMPARE(refundRows({{"现金", Money(1), {}}, {"微信", Money(1), {}}, {"信用卡", Money(1), {}}}, Money(1), false).size(), 3);
        Money sum;
        for (const TenderRow& t : refundRows({{"现金", Money(1), {}}, {"微信", Money(1), {}}, {"信用卡", Money(1), {}}}, Money(1), false))
            sum += t.amount;
        QCOMPARE(sum, Money(-1));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // Member 9001 (10 points, 50 stored) buys for 100: 70 cash, 30 stored.
    // Half back: 15 stored and 50 points; then the points spent meanwhile
    // leave a shortfall that is reported, and never a negative balance.
    void memberStoredValueAndPoints()
    {
        ReturnShop f;
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(2), Money(50))},
                                  ReturnShop::split(Money(70), Money(0), Money(30), Money(0)), "9001");
        const QString member = "from 零售会员 where 手工编码='9001'";
        QCOMPARE(f.number("select 帐户余额 " + member), Money(20));
        QCOMPARE(f.number("select 积分 " + member), Money(110));

        const ReturnableSale s = f.find(ls);
        QCOMPARE(s.memberCard, QString("9001"));
        const ReturnResult half = f.giveBack(s, 0, Money(1));
        QCOMPARE(f.tenders(half.body), (QStringList{"现金:-35", "储值支付:-15"}));
        QCOMPARE(half.storedBack, Money(15));
        QCOMPARE(half.pointsBack, Money(50));
        QCOMPARE(half.pointsShort, Money(0));
        QCOMPARE(f.number("select 帐户余额 " + member), Money(35));
        QCOMPARE(f.number("select 积分 " + member), Money(60));
        QCOMPARE(f.number("select 获取积分 from 销售总表 where 销售辅助单号='" + half.body + "'"), Money(-50));

        execSql(f.shop.main(), "update 零售会员 set 积分=20 where 手工编码='9001'");
        const ReturnResult rest = f.giveBack(f.find(ls), 0, Money(1));
        QCOMPARE(rest.pointsBack, Money(20));
        QCOMPARE(rest.pointsShort, Money(30));
        QCOMPARE(f.number("select 积分 " + member), Money(0));
        QCOMPARE(f.number("select 帐户余额 " + member), Money(50));

        // a member removed since the sale: the return goes through, the points shown as short
        const QString gone = f.sell({f.line("A1001", "S", "黑", Money(1), Money(50))}, ReturnShop::cash(Money(50)), "A1");
        execSql(f.shop.main(), "delete from 零售会员 where 手工编码='A1'");
        const ReturnResult orphan = f.giveBack(f.find(gone), 0, Money(1));
        QCOMPARE(orphan.pointsBack, Money(0));
        QCOMPARE(orphan.pointsShort, Money(50));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // A T恤 at 50 swapped for a 连衣裙 at 100 (the customer pays 50), and
    // one for a 围巾 at 20 (the customer gets 30 back by the original tender).
    void exchangeEachWay()
    {
        ReturnShop f;
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(2), Money(50))}, ReturnShop::cash(Money(100)));
        const ReturnableSale s = f.find(ls);

        const ReturnResult up = f.giveBack(s, 0, Money(1), {f.line("C3001", "M", "白", Money(1), Money(100))}, false,
                                           ReturnShop::cash(Money(50)));
        QVERIFY(up.refund.isEmpty());
        const QString head = "from 销售总表 where 销售辅助单号='" + up.body + "'";
        QCOMPARE(f.number("select 折后金额 " + head), Money(50));
        QCOMPARE(f.number("select 现金收入 " + head), Money(50));
        QCOMPARE(f.text("select 原销售单号 " + head), ls);
        QCOMPARE(f.tenders(up.body), QStringList{"现金:50"});
        QCOMPARE(f.number("select count(*) from 销售明细表 where 销售单号='" + up.body + "'"), Money(2));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='M' and 颜色='白' and 商品编码=(select id from 商品列表 where 货号='C3001')"),
                 Money(-1));
        QCOMPARE(f.stockSBlack(), Money(4));

        const ReturnResult down = f.giveBack(f.find(ls), 0, Money(1), {f.line("E5001", "", "黑", Money(1), Money(20))});
        QCOMPARE(f.tenders(down.body), QStringList{"现金:-30"});
        QCOMPARE(f.number("select 折后金额 from 销售总表 where 销售辅助单号='" + down.body + "'"), Money(-30));
        QCOMPARE(f.number("select 可退数量 from 销售明细表 where 编号=" + QString::number(s.lines[0].id)), Money(0));
        QCOMPARE(f.stockSBlack(), Money(5));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // The shift close counts the refunds by tender beside the net takings,
    // and keeps them with the closed shift; the sales query names the
    // original sale of a return.
    void shiftAndQueryShowRefunds()
    {
        ReturnShop f;
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(2), Money(50))},
                                  ReturnShop::split(Money(50), Money(0), Money(0), Money(50)));
        const ReturnResult r = f.giveBack(f.find(ls), 0, Money(1));
        const shift::Who who{"前台1", "admin"};
        const auto tenderText = [](const QVector<shift::TenderSum>& sums) {
            QStringList out;
            for (const shift::TenderSum& x : sums) out << QString("%1:%2:%3").arg(x.tender).arg(x.count).arg(x.amount.toString());
            return out;
        };
        const shift::Figures x = shift::xReport(f.shop.main(), who, QDateTime::currentDateTime());
        QCOMPARE(tenderText(x.refunds), (QStringList{"信用卡:1:-25", "现金:1:-25"}));
        QCOMPARE(tenderText(x.retail), (QStringList{"信用卡:2:25", "现金:2:25"}));
        QCOMPARE(x.returnCount, qint64(1));
        QCOMPARE(x.expectedCash(), Money(25));
        const shift::Figures z = shift::zReport(f.shop.main(), who, Money(25), QDateTime::currentDateTime());
        QCOMPARE(tenderText(shift::closedShift(f.shop.main(), z.number).refunds), tenderText(x.refunds));
        SD_VERIFY_AGREES(shiftDisagreements(f.shop.main(), z));

        const DataTable bySale = till::salesquery::rows(f.shop.main(), till::salesquery::View::BySale, {});
        QStringList originals;
        for (int i = 0; i < bySale.size(); ++i)
            originals << bySale.value(i, "销售单号").toString() + ">" + bySale.value(i, "原销售单号").toString();
        originals.sort();
        QCOMPARE(originals, (QStringList{ls + ">", "LS" + r.body + ">" + ls}));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // Numbers that cannot be returned, each with its message.
    // A sale sold offline and sent later is found by what its receipt printed:
    // the provisional number, with the "LS" receipts once put before it, or its
    // bar code. One still in this workstation's outbox is said to be unsent,
    // not unknown. The sales query's 临时单号 filter takes the same texts.
    void offlineSaleFoundByEitherNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");  // empty: the sale is found
        const QString waiting = "临时单号收银B-1的离线销售还在本机等待上传，上传到服务器后才能查到，请稍后再试";
        QTest::newRow("provisional number") << "收银A-1" << "";
        QTest::newRow("as receipts printed it before") << "LS收银A-1" << "";
        QTest::newRow("its bar code") << "T.6536.94F6A-1" << "";
        QTest::newRow("with a scanner's spaces") << " 收银A-1 " << "";
        QTest::newRow("still waiting in the outbox") << "收银B-1" << waiting;
        QTest::newRow("its bar code, still waiting") << "T.6536.94F6B-1" << waiting;
        QTest::newRow("refused by the server")
            << "LS收银B-2" << "临时单号收银B-2的离线销售被服务器拒绝，还没有入账（原因：储值余额不足），请先在“待上传销售”中处理";
        QTest::newRow("unknown") << "收银A-9" << "没有找到销售单号：收银A-9";
        QTest::newRow("a code of a number never sold") << "T.6536" << "没有找到销售单号：T.6536";
    }
    void offlineSaleFoundByEitherNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        ReturnShop f;
        const QVector<TicketLine> lines{f.line("A1001", "S", "黑", Money(1), Money(50))};
        Sale sent = f.sale(ReturnShop::cash(Money(50)));
        sent.saleId = till::offline::newSaleId();
        sent.provisionalNumber = "收银A-1";
        const QString body = postSale(f.shop.main(), lines, sent, QDateTime::currentDateTime());
        Db box;
        till::offline::openOutbox(box, f.shop.file("outbox.db"));
        for (int i = 0; i < 2; ++i) {
            Sale unsent = f.sale(ReturnShop::cash(Money(50)));
            unsent.saleId = till::offline::newSaleId();
            till::offline::storeSale(box, lines, unsent, QDateTime::currentDateTime(), "收银B");
        }
        execSql(box, "update 待发销售 set 状态='拒绝',原因='储值余额不足' where 临时单号='收银B-2'");

        ReturnableSale found;
        QCOMPARE(findSaleForReturn(f.shop.main(), typed, 0, QDate::currentDate(), found, &box), refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(found.body, body);
            QCOMPARE(found.lines.size(), 1);
        }
        salesquery::Filter byProvisional;
        byProvisional.provisional = typed;
        for (const auto view : {salesquery::View::BySale, salesquery::View::ByArticle})
            QCOMPARE(salesquery::rows(f.shop.main(), view, byProvisional).size(), refusal.isEmpty() ? 1 : 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "20000101" << 0 << "没有找到销售单号：20000101";
        QTest::newRow("wholesale") << "PF202601010001" << 0 << "单号PF202601010001是批发单，不能在收银台退货";
        QTest::newRow("too old") << "old" << 7 << "已超过7天的退货期限";
        QTest::newRow("a return itself") << "return" << 0 << "是退货单，没有可退的商品";
        QTest::newRow("old, no limit") << "old" << 0 << "";
        QTest::newRow("old, within the limit") << "old" << 10 << "";
    }
    void refusals()
    {
        QFETCH(QString, typed);
        QFETCH(int, days);
        QFETCH(QString, message);
        ReturnShop f;
        execSql(f.shop.main(), "insert into 销售总表 (销售单号,销售辅助单号,销售类型,折后金额) values ('PF202601010001','202601010001','批发',10)");
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(1), Money(50))}, ReturnShop::cash(Money(50)));
        execSql(f.shop.main(), "update 销售总表 set 日期时间=:t", {{"t", QDateTime::currentDateTime().addDays(-8)}});
        if (typed == "old") typed = ls;
        if (typed == "return") typed = "LS" + f.giveBack(f.find(ls), 0, Money(1)).body;
        ReturnableSale s;
        const QString refusal = findSaleForReturn(f.shop.main(), typed, days, QDate::currentDate(), s);
        QVERIFY2(message.isEmpty() ? refusal.isEmpty() : refusal.contains(message), qPrintable(refusal));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // At the till: F11, the receipt's number, a quantity per line. Too many
    // is refused with nothing changed; one piece back, then a size swap of
    // the other by F3 and the size pick.
    void tillReturnAndSizeSwap()
    {
        TillFixture f;
        f.scan("A1001", "S", "黑");
        f.scan("A1001", "S", "黑");
        f.payCash();
        const QString body = f.till->lastNumber();
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(3));
        const auto returnDialog = [&](const QString& quantity, bool cashAllowed) {
            f.script.onDialog([&, quantity, cashAllowed](QDialog* d) {
                auto* r = static_cast<till::TFxiaoshou_tuihuan*>(d);
                QCOMPARE(r->cb1->isEnabled(), cashAllowed);
                TillFixture::type(r->Edit1, body);
                QTest::keyClick(r->Edit1, Qt::Key_Return);
                QCOMPARE(r->StringGrid1->rowCount(), 1);
                QCOMPARE(r->StringGrid1->item(0, 5)->text(), QString("2"));
                r->StringGrid1->item(0, 6)->setText(quantity);
                QTest::mouseClick(r->Button1, Qt::LeftButton);
            });
            QTest::keyClick(f.till->Edit1, Qt::Key_F11);
        };
        AppContext.Rights[4] = "1111110";  // without 现金退款
        returnDialog("3", false);
        QCOMPARE(f.script.texts(), QStringList{"T恤 S黑 的退货数量3超过可退数量2"});
        QCOMPARE(f.number("select count(*) from 销售总表"), Money(1));

        f.script.clear();
        AppContext.Rights[4] = "1111111";
        returnDialog("1", true);
        QVERIFY2(f.script.unexpectedDialogs.isEmpty(), qPrintable(f.script.unexpectedDialogs.join(',')));
        QCOMPARE(f.script.texts().size(), 1);
        QVERIFY2(f.script.lastText().contains("退现金：50元"), qPrintable(f.script.lastText()));
        QCOMPARE(f.text("select 原销售单号 from 销售总表 where 销售辅助单号='" + f.till->lastNumber() + "'"), "LS" + body);
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(4));

        // the swap: F11, the number, F3, the size pick
        f.script.clear();
        f.script.onDialog([&](QDialog* d) {
            auto* r = static_cast<till::TFxiaoshou_tuihuan*>(d);
            TillFixture::type(r->Edit1, body);
            QTest::keyClick(r->Edit1, Qt::Key_Return);
            f.pickNext("M", "黑");
            QTest::keyClick(r->StringGrid1, Qt::Key_F3);
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F11);
        QVERIFY2(f.script.unexpectedDialogs.isEmpty(), qPrintable(f.script.unexpectedDialogs.join(',')));
        const QString swap = f.till->lastNumber();
        QCOMPARE(f.number("select 折后金额 from 销售总表 where 销售辅助单号='" + swap + "'"), Money(0));
        QCOMPARE(f.number("select count(*) from 销售支付 where 销售单号='LS" + swap + "'"), Money(0));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(5));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='M' and 颜色='黑' and 库房名称='一号店仓'"), Money(-1));
        QCOMPARE(f.number("select sum(可退数量) from 销售明细表"), Money(1));  // only the swapped-in piece
        SD_VERIFY_AGREES(f.disagreements());
    }

    // An exchange for a dearer article at the till: the returned piece, the
    // new one by 换购货号 and the size pick, and the difference paid in cash.
    void tillExchangeForMore()
    {
        TillFixture f;
        f.scan("A1001", "S", "黑");
        f.payCash();
        const QString body = f.till->lastNumber();
        f.script.onDialog([&](QDialog* d) {
            auto* r = static_cast<till::TFxiaoshou_tuihuan*>(d);
            TillFixture::type(r->Edit1, body);
            QTest::keyClick(r->Edit1, Qt::Key_Return);
            r->StringGrid1->item(0, 6)->setText("1");
            f.pickNext("M", "白");
            TillFixture::type(r->Edit2, "C3001");
            QTest::keyClick(r->Edit2, Qt::Key_Return);
            QCOMPARE(r->StringGrid1->rowCount(), 2);
            f.script.onDialog([](QDialog* p) { QTest::keyClick(static_cast<till::TFshoukuan_tishi*>(p)->Edit13, Qt::Key_Return); });
            QTest::mouseClick(r->Button1, Qt::LeftButton);
        });
        QTest::keyClick(f.till->Edit1, Qt::Key_F11);
        QVERIFY2(f.script.unexpectedDialogs.isEmpty(), qPrintable(f.script.unexpectedDialogs.join(',')));
        const QString exchange = f.till->lastNumber();
        QVERIFY(exchange != body);
        QCOMPARE(f.number("select 折后金额 from 销售总表 where 销售辅助单号='" + exchange + "'"), Money(50));
        QCOMPARE(f.text("select 方式 || ':' || 金额 from 销售支付 where 销售单号='LS" + exchange + "'").left(5), QString("现金:50"));
        QCOMPARE(f.number("select 数量 from 库存尺码表 where 商品尺码='S' and 颜色='黑'"), Money(5));
        SD_VERIFY_AGREES(f.disagreements());
    }

    // Two workstations return the last piece of the same line at once: one
    // return is posted, the other refused, and the piece comes back once.
    void twoWorkstationsReturnTheSameLine()
    {
        ReturnShop f;
        if (!f.shop.main().isPostgres()) QSKIP("two workstations at once run on PostgreSQL");
        const QString ls = f.sell({f.line("A1001", "S", "黑", Money(1), Money(50))}, ReturnShop::cash(Money(50)));
        const ReturnableSale s = f.find(ls);
        const QStringList failed = f.shop.runWorkstations(2, 1, [&](Db& db, int, int) { f.giveBack(db, s, 0, Money(1)); });
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].contains("可退数量不足"), qPrintable(failed[0]));
        QCOMPARE(f.number("select count(*) from 销售总表 where 原销售单号='" + ls + "'"), Money(1));
        QCOMPARE(f.number("select 可退数量 from 销售明细表 where 编号=" + QString::number(s.lines[0].id)), Money(0));
        QCOMPARE(f.stockSBlack(), Money(5));
        QCOMPARE(f.number("select count(*) from 销售支付 where 金额<0"), Money(1));
        SD_VERIFY_AGREES(f.disagreements());
    }
};

QTEST_MAIN(TestReturns)
#include "test_returns.moc"
