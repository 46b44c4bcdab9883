// Mobile tenders at the till: the payment dialog's mobile tab and split
// boxes, scanned payment codes, the rows of 销售支付, and the takings shown.
#include "tillfixture.h"

#include <QComboBox>
#include <QTabWidget>
#include <Umain.h>
#include <Uxiaoshou_chaxun.h>
#include <memberservice.h>
#include <settings.h>
#include <tenders.h>

using namespace sd;
using namespace sd::test;

namespace {
// A WeChat payment code (prefix 13) and an Alipay one (prefix 28), as scanners type them.
const QString WeChatCode = QStringLiteral("134567890123456789");
const QString AlipayCode = QStringLiteral("2812345678901234567");

void scanCode(QLineEdit* box, const QString& code)
{
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

QLineEdit* mobileBox(till::TFshoukuan_tishi* d, const QString& tender)
{
    for (QLineEdit* e : d->EditYidong)
        if (e->property("tender").toString() == tender) return e;
    return nullptr;
}
}  // namespace

class TestTenders : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // A code scanned into the cash box is no amount: the dialog stays open on
    // the mobile tab with the wallet the prefix names; Enter then confirms.
    void scannedCodeBecomesTheReference()
    {
        TillFixture f;
        f.scan("A1001");
        bool stayedOpen = false;
        f.pay([&](till::TFshoukuan_tishi* d) {
            scanCode(d->Edit13, WeChatCode);
            stayedOpen = d->isVisible() && !d->confirmed;
            QCOMPARE(d->PageControl2->currentIndex(), int(till::WayOfPayment::Mobile));
            QCOMPARE(d->cbYidong->currentText(), QString("微信"));
            QCOMPARE(d->EditCankao->text(), WeChatCode);
            QCOMPARE(d->Edit13->text(), QString("50"));
            QTest::keyClick(d->EditCankao, Qt::Key_Return);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(f.script.texts(), QStringList());
        const QString n = "LS" + f.till->lastNumber();
        QCOMPARE(f.text("select 销售单号 from 销售支付"), n);
        QCOMPARE(f.text("select 方式 from 销售支付"), QString("微信"));
        QCOMPARE(f.number("select 金额 from 销售支付"), Money(50));
        QCOMPARE(f.text("select 参考号 from 销售支付"), WeChatCode);
        // The specified header columns: no cash, no other tender.
        QCOMPARE(f.number("select 现金收入+代金卷+信用卡收取+账户支付 from 销售总表"), Money(0));
        QCOMPARE(f.number("select 折后金额 from 销售总表"), Money(50));
        QCOMPARE(f.text("select 工作站 from 销售总表"), settings::workstationName());
    }

    // F4 and the button select the mobile tab; pressed again, the next tender.
    void keyAndButtonChooseTheTender()
    {
        TillFixture f;
        f.scan("A1001");
        f.pay([&](till::TFshoukuan_tishi* d) {
            QVERIFY(d->ButtonYidong->isVisible());
            QTest::keyClick(d->Edit13, Qt::Key_F4);
            QCOMPARE(d->PageControl2->currentIndex(), int(till::WayOfPayment::Mobile));
            QCOMPARE(d->cbYidong->currentText(), QString("微信"));
            d->ButtonYidong->click();
            QCOMPARE(d->cbYidong->currentText(), QString("支付宝"));
            QTest::keyClick(d->EditCankao, Qt::Key_F4);
            QCOMPARE(d->cbYidong->currentText(), QString("云闪付"));
            QTest::keyClick(d->EditCankao, Qt::Key_Return);
        });
        QCOMPARE(f.text("select 方式 from 销售支付"), QString("云闪付"));
        QVERIFY(f.shop.scalar("select 参考号 from 销售支付").isNull());
    }

    // Split: a box per offered mobile tender; a code scanned into the cash box
    // goes to the wallet its prefix names, and the cash box keeps its amount.
    void splitWithMobileBoxes()
    {
        TillFixture f;
        f.scan("A1001");
        f.scan("A1001");
        f.scan("B2001", "M", "白");  // 130
        f.pay([&](till::TFshoukuan_tishi* d) {
            QTest::keyClick(d->Edit13, Qt::Key_F3);
            QCOMPARE(d->EditYidong.size(), 3);
            QLineEdit* alipay = mobileBox(d, "支付宝");
            QVERIFY(alipay);
            f.type(d->Edit16, "50");
            f.type(alipay, "70");
            f.type(d->Editxyk, "20");
            scanCode(d->Edit16, AlipayCode);
            QCOMPARE(d->Edit16->text(), QString("50"));
            QVERIFY(d->isVisible());
            QVERIFY(d->LabelCankao->text().contains(AlipayCode));
            QCOMPARE(d->Label1->text(), QString("找 零 ：10元"));
            QTest::keyClick(d->Edit16, Qt::Key_Return);
        });
        QCOMPARE(f.script.texts(), QStringList());
        const DataTable rows = selectAll(f.shop.main(), "select 方式,金额,参考号 from 销售支付 order by 方式");
        QCOMPARE(rows.size(), 3);
        QMap<QString, Money> amounts;
        QMap<QString, QString> refs;
        for (int r = 0; r < rows.size(); ++r) {
            amounts[rows.value(r, "方式").toString()] = Money::fromVariant(rows.value(r, "金额"));
            refs[rows.value(r, "方式").toString()] = rows.value(r, "参考号").toString();
        }
        QCOMPARE(amounts["现金"], Money(40));  // 50 less the change of 10
        QCOMPARE(amounts["支付宝"], Money(70));
        QCOMPARE(amounts["信用卡"], Money(20));
        QCOMPARE(refs["支付宝"], AlipayCode);
        // The header as the split always wrote it.
        QCOMPARE(f.number("select 现金收入 from 销售总表"), Money(40));
        QCOMPARE(f.number("select 信用卡收取 from 销售总表"), Money(20));
        // The receipt, the by-sale view and the day's takings show the wallet.
        till::Sale s;
        s.payment.way = till::WayOfPayment::Split;
        s.payment.due = Money(130);
        s.payment.cash = Money(50);
        s.payment.mobile = {{"支付宝", Money(70), AlipayCode}};
        const auto v = till::receiptVariables(f.shop.main(), s, "1", Money(3), "", QDateTime::currentDateTime());
        QCOMPARE(v.value("支付宝支付"), QString("70"));
        QCOMPARE(v.value("移动支付"), QString("70"));
        QCOMPARE(v.value("支付参考号"), "支付宝:" + AlipayCode);
        const DataTable bySale = till::salesquery::rows(f.shop.main(), till::salesquery::View::BySale, {});
        QCOMPARE(Money::fromVariant(bySale.value(0, "移动支付")), Money(70));
        QCOMPARE(bySale.value(0, "移动支付方式").toString(), QString("支付宝"));
        const mainwin::Takings t = mainwin::daysTakings(f.shop.main());
        QCOMPARE(t.mobile.size(), 3);
        QCOMPARE(t.mobile[1].first, QString("支付宝"));
        QCOMPARE(t.mobile[1].second, Money(70));
        QCOMPARE(t.mobile[0].second, Money(0));
    }

    // The offered tenders follow sz.ini: a shop's own tender alone, and codes
    // of unknown wallets go to it.
    void shopsOwnTenderAlone()
    {
        TillFixture f;
        QVector<tenders::MobileSlot> slotList = {{"微信", false}, {"支付宝", false}, {"云闪付", false}, {"商场卡", true}};
        QCOMPARE(tenders::checkMobileSlots(slotList), QString());
        tenders::saveMobileSlots(slotList);
        QCOMPARE(tenders::offeredMobile(), QStringList{"商场卡"});
        f.scan("A1001");
        f.pay([&](till::TFshoukuan_tishi* d) {
            QTest::keyClick(d->Edit13, Qt::Key_F3);
            QCOMPARE(d->EditYidong.size(), 1);
            f.type(d->EditYidong[0], "50");
            scanCode(d->EditYidong[0], WeChatCode);
            QCOMPARE(d->EditYidong[0]->text(), QString("50"));
            QTest::keyClick(d->EditYidong[0], Qt::Key_Return);
        });
        QCOMPARE(f.text("select 方式 from 销售支付"), QString("商场卡"));
        QCOMPARE(f.text("select 参考号 from 销售支付"), WeChatCode);
    }

    // Slots that cannot be saved.
    void slotChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("problem");
        QTest::newRow("offered without a name") << "" << true << "启用的移动支付方式必须有名称";
        QTest::newRow("a fixed tender's name") << "现金" << true << "移动支付名称“现金”与固定的付款方式重名";
        QTest::newRow("a name twice") << "微信" << false << "移动支付名称“微信”重复";
        QTest::newRow("unused empty slot") << "" << false << "";
    }
    void slotChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        QFETCH(QString, problem);
        QCOMPARE(tenders::checkMobileSlots({{"微信", true}, {"支付宝", true}, {"云闪付", true}, {name, offered}}), problem);
    }

    // Codes: 18-19 digits and nothing else; the wallet by prefix only when it is offered.
    void paymentCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isCode");
        QTest::addColumn<QString>("wallet");  // with every wallet offered
        QTest::newRow("WeChat") << WeChatCode << true << "微信";
        QTest::newRow("Alipay") << AlipayCode << true << "支付宝";
        QTest::newRow("UnionPay") << "6212345678901234567" << true << "云闪付";
        QTest::newRow("17 digits") << "13456789012345678" << false << "";
        QTest::newRow("20 digits") << "13456789012345678901" << false << "";
        QTest::newRow("a decimal point") << "1345678901234567.8" << false << "";
        QTest::newRow("a final line feed") << WeChatCode + "\n" << false << "";
        QTest::newRow("a leading line feed") << "\n" + WeChatCode << false << "";
        QTest::newRow("a final carriage return") << AlipayCode + "\r" << false << "";
        QTest::newRow("two lines of codes") << WeChatCode + "\n" + AlipayCode << false << "";
        QTest::newRow("full-width digits") << QString::fromUtf8("１３４５６７８９０１２３４５６７８９") << false << "";
    }
    void paymentCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, isCode);
        QFETCH(QString, wallet);
        QCOMPARE(tenders::isPaymentCode(code), isCode);
        QCOMPARE(tenders::tenderOfCode(code, {"微信", "支付宝", "云闪付"}), wallet);
        QCOMPARE(tenders::tenderOfCode(code, {"支付宝"}), wallet == "支付宝" ? wallet : QString());
    }

    // A top-up records its tender, workstation and operator.
    void topUpRecordsItsTender()
    {
        Shop shop;
        seedShop(shop.main());
        members::TopUp t;
        t.id = shop.scalar("select id from 零售会员 where 手工编码='8001'").toLongLong();
        t.amount = Money(100);
        t.at = QDateTime::currentDateTime();
        t.tender = "微信";
        t.workstation = "收银1";
        t.operatorName = "admin";
        members::topUp(shop.main(), t);
        QCOMPARE(shop.scalar("select 付款方式 from 充值记录").toString(), QString("微信"));
        QCOMPARE(shop.scalar("select 工作站 from 充值记录").toString(), QString("收银1"));
        QCOMPARE(Money::fromVariant(shop.scalar("select 帐户余额 from 零售会员 where 手工编码='8001'")), Money(150));
    }
};

QTEST_MAIN(TestTenders)
#include "test_tenders.moc"
