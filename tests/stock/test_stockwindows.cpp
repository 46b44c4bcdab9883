// The stocktake, transfer and stock ledger windows, driven as a stock clerk
// would, on the small shop of stockdocsfixture.h.
#include "stockdocsfixture.h"

#include <QLabel>
#include <QtTest>
#include <Ukucun_diaobo.h>
#include <Ukucun_liushui.h>
#include <Ukucun_pandian.h>
#include <report.h>
#include <schema.h>
#include <settings.h>
#include <stocktake.h>
#include <winregistry.h>
#include <xlsxreader.h>

using namespace sd;
using namespace sd::stock;

namespace {

QStringList column(QTableWidget* g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return out;
}

// The scan box of the matrix dialog: a unit bar code and Enter.
void scan(QLineEdit* box, const QString& code)
{
    box->setFocus();
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace

class TestStockWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { SD_REQUIRE_ENGINE(); }

    // Start, count in two sessions (matrix, then scans), blind until posted,
    // export, print, post; a second posting is refused.
    void stocktakeWindow()
    {
        test::StockClerk c;
        Db& db = c.shop.main();
        db.execRaw("insert into 商品条码 (商品编码,尺码,颜色,条形码) values (1,'M','红','2000000000017')");
        db.execRaw(schema::openingLedger(db.kind()));
        auto f = c.open<TFkucun_pandian>();
        f->exportDir = c.shop.dir();
        report::setPrintRedirect(c.shop.dir());
        test::StockClerk::choose(f->ComboBox1, "A");
        f->CheckBox2->setChecked(true);  // blind
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        const QString pd = f->current();
        QVERIFY2(pd.startsWith("PD" + test::today()), qPrintable(c.script.lastText()));
        QVERIFY(f->Label2->text().contains("实盘数量 − 开始盘点时的账面数量"));

        // Session 1: 4 of M/红 typed into the matrix.
        c.addLine(f->Button2, 1, {{"M", "红", "4"}});
        QCOMPARE(f->DBGridEh1->rowCount(), 1);
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QCOMPARE(c.script.lastText(), QString("本次盘点已提交。"));
        QCOMPARE(f->DBGridEh1->rowCount(), 0);
        // Session 2, as another workstation would: two scans of the same unit.
        c.addLineVia(f->Button2, 1, [](MatrixEntryDialog* m) {
            scan(m->scanBox, "2000000000017");
            scan(m->scanBox, "2000000000017");
            QTest::mouseClick(m->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QCOMPARE(c.number("select sum(数量) from 盘点明细"), Money(6));
        // Blind: the book and the differences stay hidden, and so does the export.
        QVERIFY(f->StringGrid1->isColumnHidden(4));
        QTest::mouseClick(f->Button5, Qt::LeftButton);
        QVERIFY(c.script.lastText().contains("盲盘"));
        QVERIFY(c.script.openedFiles.isEmpty());

        c.script.answer(ui::Answer::Ok);
        QTest::mouseClick(f->Button7, Qt::LeftButton);
        QCOMPARE(c.script.lastText(), QString("盘点单已过账。"));
        QCOMPARE(c.size(1, "M", "红", "A"), QString("6"));
        QCOMPARE(c.size(1, "L", "黑", "A"), QString("3"));  // uncounted, left as it is
        QVERIFY(!f->StringGrid1->isColumnHidden(4));
        QVERIFY(!f->Button7->isEnabled());
        QCOMPARE(column(f->StringGrid1, 6), QStringList({"0", "1", "0"}));  // L/黑, M/红, M/绿

        QTest::mouseClick(f->Button5, Qt::LeftButton);
        QCOMPARE(c.script.openedFiles.size(), 1);
        const QList<QStringList> sheet = xlsx::readTable(c.script.openedFiles.first()).toList();
        QCOMPARE(sheet.size(), 4);
        QCOMPARE(sheet[2].mid(0, 9), QStringList({"A1001", "T恤", "M", "红", "5", "6", "1", "50", "50"}));
        QTest::mouseClick(f->Button6, Qt::LeftButton);
        QVERIFY(!QDir(c.shop.dir()).entryList({"*.pdf"}).isEmpty());

        // Posting again from the service is refused, nothing changes.
        QVERIFY_THROWS_EXCEPTION(DbError, postStocktake(db, pd, "admin", QDateTime::currentDateTime()));
        QCOMPARE(c.size(1, "M", "红", "A"), QString("6"));
        report::setPrintRedirect(QString());
    }

    void stocktakeWindowRefusesBadInput()
    {
        test::StockClerk c;
        db(c).execRaw("insert into 商品条码 (商品编码,尺码,颜色,条形码) values (1,'M','红','2000000000017')");
        auto f = c.open<TFkucun_pandian>();
        QTest::mouseClick(f->Button2, Qt::LeftButton);  // no stocktake yet
        QCOMPARE(c.script.lastText(), QString("请先选择或开始一张盘点单。"));
        test::StockClerk::choose(f->ComboBox1, "A");
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        // A count that is no number, and an unknown bar code, in the matrix dialog.
        c.addLineVia(f->Button2, 1, [](MatrixEntryDialog* m) {
            test::StockClerk::clickCell(m->StringGrid1, "M", "红");
            QTest::keyClicks(m->StringGrid1->Edit1, "2x");
            QTest::mouseClick(m->Button1, Qt::LeftButton);
            scan(m->scanBox, "2999999999999");
            m->reject();
        });
        const QStringList texts = c.script.texts();
        QVERIFY2(texts.size() >= 4, qPrintable(texts.join('|')));
        QCOMPARE(f->DBGridEh1->rowCount(), 0);
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QCOMPARE(c.script.lastText(), QString("本次没有录入盘点数量。"));
        QCOMPARE(c.count("select count(*) from 盘点明细"), 0);
    }

    // Send from A to C (another branch), refuse receiving here, receive with 跨店收货 and a difference.
    void transferWindow()
    {
        test::StockClerk c;
        auto f = c.open<TFkucun_diaobo>();
        test::StockClerk::choose(f->ComboBox1, "A");
        test::StockClerk::choose(f->ComboBox2, "A");
        c.addLine(f->Button1, 1, {{"M", "红", "3"}});
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QVERIFY(c.script.lastText().contains("同一个库房"));
        QCOMPARE(c.count("select count(*) from 调拨总表"), 0);
        test::StockClerk::choose(f->ComboBox2, "C");
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QVERIFY2(c.script.lastText().contains("已发出"), qPrintable(c.script.lastText()));
        QCOMPARE(c.size(1, "M", "红", "A"), QString("2"));
        const QString nr = c.text("select 单据编号 from 调拨总表");
        QVERIFY(nr.startsWith("DB" + test::today()));

        // 总部 may not receive for 分店's warehouse without the right: the transfer is not offered.
        AppContext.Rights[3] = "11110";
        f->hide();
        f->show();
        QCOMPARE(f->ComboBox3->count(), 0);
        AppContext.Rights[3] = "11111";
        f->hide();
        f->show();
        QCOMPARE(f->ComboBox3->currentText(), nr);
        QCOMPARE(f->StringGrid1->rowCount(), 1);
        f->StringGrid1->item(0, 5)->setText("abc");
        QTest::mouseClick(f->Button4, Qt::LeftButton);
        QVERIFY(c.script.lastText().contains("不是数字"));
        f->StringGrid1->item(0, 5)->setText("2");
        QTest::mouseClick(f->Button4, Qt::LeftButton);
        QVERIFY2(c.script.lastText().contains("已收货"), qPrintable(c.script.lastText()));
        QCOMPARE(c.size(1, "M", "红", "C"), QString("2"));
        QCOMPARE(c.text("select 状态 from 调拨总表"), QString("已收货"));
        QCOMPARE(c.number("select sum(发出数量-收到数量) from 调拨明细"), Money(1));
        QCOMPARE(f->ComboBox3->count(), 0);  // received: no longer in transit

        // The query page lists it with its difference.
        f->PageControl1->setCurrentWidget(f->query);
        QTest::mouseClick(f->query->Button5, Qt::LeftButton);
        const auto* m = f->query->DBGridEh4->model();
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->fieldValue(0, "状态").toString(), QString("已收货"));
        QCOMPARE(Money::fromVariant(m->fieldValue(0, "差异")), Money(1));
    }

    // Opened from the articles window and the main window's size grid.
    void ledgerWindow()
    {
        test::StockClerk c;
        Db& d = c.shop.main();
        d.execRaw(schema::openingLedger(d.kind()));
        const QString nr =
            sendTransfer(d, "A", "B", {{1, "T恤", "A1001", "M", "红", Money(2), {}}}, "admin", "", QDateTime::currentDateTime());
        receiveTransfer(d, nr, {Money(2)}, "总部", false, "admin", QDateTime::currentDateTime());
        registerAllWindows();
        c.script.onDialog([](QDialog* dlg) {
            auto* w = static_cast<TFkucun_liushui*>(dlg);
            QCOMPARE(w->Edit1->text(), QString("A1001"));
            QCOMPARE(w->ComboBox1->currentText(), QString("M/红"));
            QCOMPARE(column(w->StringGrid1, 2), QStringList({"期初", "调拨出库", "调拨入库"}));
            QCOMPARE(column(w->StringGrid1, 8), QStringList({"5", "3", "5"}));
            // One warehouse.
            w->ComboBox2->setCurrentIndex(w->ComboBox2->findText("B"));
            emit w->ComboBox2->activated(w->ComboBox2->currentIndex());
            QCOMPARE(column(w->StringGrid1, 8), QStringList({"2"}));
            // All units, by 货号.
            w->ComboBox1->setCurrentIndex(0);
            w->ComboBox2->setCurrentIndex(0);
            QTest::mouseClick(w->Button1, Qt::LeftButton);
            QCOMPARE(w->StringGrid1->rowCount(), 5);
            QVERIFY(w->Label1->text().endsWith("结存 15"));
            w->accept();
        });
        QCOMPARE(windows::openLedger(1, "M", "红", nullptr), int(QDialog::Accepted));
        QCOMPARE(c.script.unexpectedDialogs, QStringList());
        windows::reset();
    }

    // [负库存] 提示: the wholesale form lists the unit with its stock and saves
    // only when the clerk agrees; 禁止 refuses in the posting itself.
    void belowZeroAtTheWholesaleForm_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("after");
        QTest::newRow("warn, cancelled") << "提示" << false << "3";
        QTest::newRow("warn, agreed") << "提示" << true << "-2";
        QTest::newRow("refuse") << "禁止" << true << "3";
    }
    void belowZeroAtTheWholesaleForm()
    {
        QFETCH(QString, setting);
        QFETCH(bool, agree);
        QFETCH(QString, after);
        test::StockClerk c;
        settings::write(BelowZeroStock, setting);
        auto f = c.open<TFshangpin_pifa>();
        c.addLine(f.get(), 1, {{"L", "黑", "5"}});
        test::StockClerk::choose(f->ComboBox2, "客户甲");
        if (setting == "提示") c.script.answer(agree ? ui::Answer::Ok : ui::Answer::Cancel);
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QVERIFY2(c.script.texts().join('|').contains("T恤（A1001）L/黑 在库房“A”的库存为 3，本单减少 5"),
                 qPrintable(c.script.texts().join('|')));
        QCOMPARE(c.size(1, "L", "黑", "A"), after);
    }

private:
    static Db& db(test::StockClerk& c) { return c.shop.main(); }
};

QTEST_MAIN(TestStockWindows)
#include "test_stockwindows.moc"
