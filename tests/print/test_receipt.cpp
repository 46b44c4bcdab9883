// Printing the receipt of a sale: template by style, page growth, copies,
// preview, thermal printers and the failures the till must report.
#include <QProcess>
#include <QtTest>
#include <QLabel>
#include <QPushButton>
#include <Ureceipt.h>
#include <sale.h>
#include <appcontext.h>
#include <paths.h>
#include <reportpreview.h>
#include <settings.h>
#include <ui.h>

#include "printfixture.h"

using namespace sd;
using namespace sd::till;

class TestReceipt : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString out_;
    ReceiptPrinter receipt_;  // the till's, kept from one receipt to the next

    // Tiny templates whose page width tells which one printed: 100 + number.
    void writeMarkedTemplate(int n)
    {
        QFile f(home_.filePath(QString("自定义报表%1.sdr").arg(n)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("page width=%1 height=50\nband title height=20\ntext \"[小票标题]\"\n").arg(100 + n).toUtf8());
    }
    void useShipped(int n)
    {
        QFile::remove(home_.filePath(QString("自定义报表%1.sdr").arg(n)));
        QVERIFY(QFile::copy(test::shippedTemplate(n), home_.filePath(QString("自定义报表%1.sdr").arg(n))));
    }
    QStringList printed() const { return QDir(out_).entryList({"*.pdf"}, QDir::Files, QDir::Name); }
    QVector<QSizeF> printedSizes() const
    {
        QVector<QSizeF> sizes;
        for (const QString& f : printed()) sizes += test::pdfPageSizes(QDir(out_).filePath(f));
        return sizes;
    }
    static ReceiptData sale(int lines)
    {
        ReceiptData d;
        d.variables = {{"小票标题", "青禾服饰"}, {"操作员", "张三"}, {"合计金额", "130"}, {"付款", "200"},
                       {"找零", "70"}, {"小票编号", "202409170001"}, {"合计数量", "3"}, {"会员卡号", "A0012"},
                       {"会员姓名", "[王小丽]"}, {"本次积分", "130"}, {"累计积分", "1430"}};
        d.lines = test::ticket(lines);
        return d;
    }

private slots:
    void initTestCase()
    {
        Paths::setHome(home_.path());
        out_ = home_.filePath("printed");
        QDir().mkpath(out_);
    }
    void init()
    {
        QDir(out_).removeRecursively();
        QDir().mkpath(out_);
        report::setPrintRedirect(out_);
        QFile::remove(settings::szIniPath());
        AppContext.ReceiptStyle = "样式一";
        AppContext.PrintCopies = "1";
        useShipped(1);
    }
    void cleanupTestCase() { Paths::setHome({}); }

    void choosesTemplateByStyle_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("style");
        QTest::addColumn<double>("width");
        QTest::newRow("样式三 prints 自定义报表3") << "样式一" << "样式三" << 103.0;
        QTest::newRow("样式六 prints 自定义报表6") << "样式三" << "样式六" << 106.0;
        QTest::newRow("unknown style keeps the last template") << "样式二" << "样式七" << 102.0;
        QTest::newRow("empty style keeps the last template") << "样式四" << "" << 104.0;
        QTest::newRow("missing file keeps the last template") << "样式四" << "样式五" << 104.0;
    }
    void choosesTemplateByStyle()
    {
        QFETCH(QString, before);
        QFETCH(QString, style);
        QFETCH(double, width);
        for (int n : {1, 2, 3, 4, 6}) writeMarkedTemplate(n);
        QFile::remove(home_.filePath("自定义报表5.sdr"));
        AppContext.ReceiptStyle = before;
        receipt_.print(nullptr, sale(1), false);
        AppContext.ReceiptStyle = style;
        receipt_.print(nullptr, sale(1), false);
        QCOMPARE(printed().size(), 2);
        QCOMPARE(printedSizes().last().width(), width);
    }

    void pageGrowsWithLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("height");
        QTest::newRow("one line: as designed") << 1 << 330.0;
        QTest::newRow("two lines: one detail band more") << 2 << 356.0;
        QTest::newRow("five lines: four detail bands more") << 5 << 434.0;
        QTest::newRow("no lines") << 0 << 330.0;
    }
    void pageGrowsWithLines()
    {
        QFETCH(int, lines);
        QFETCH(double, height);
        const report::Prepared p = receipt_.prepare(sale(lines));
        QCOMPARE(p.pageCount(), 1);
        QCOMPARE(p.pageSize, QSizeF(164, height));
        QCOMPARE(p.image(0, 384).height(), qRound(height * 384 / 164));
        receipt_.print(nullptr, sale(lines), false);
        QCOMPARE(printedSizes(), QVector<QSizeF>({QSizeF(164, height)}));
        // The growth is not kept for the next receipt.
        QCOMPARE(receipt_.prepare(sale(1)).pageSize, QSizeF(164, 330));
    }

    // The A5 template has room for several lines: it stays A5 until the
    // lines need more, then grows by its detail band per line.
    void a5TemplateGrowsOnlyWhenFull_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("height");
        QTest::newRow("five lines") << 5 << 595.0;
        QTest::newRow("nine lines fill it") << 9 << 595.0;
        QTest::newRow("twelve lines") << 12 << 640.0;
    }
    void a5TemplateGrowsOnlyWhenFull()
    {
        QFETCH(int, lines);
        QFETCH(double, height);
        useShipped(3);
        AppContext.ReceiptStyle = "样式三";
        const report::Prepared p = receipt_.prepare(sale(lines));
        QCOMPARE(p.pageSize, QSizeF(420, height));
        QCOMPARE(p.pageCount(), 1);
    }

    void fillsTheReceipt()
    {
        const QStringList texts = receipt_.prepare(sale(2)).texts();
        for (const QString& expected : {"青禾服饰", "单号：LS202409170001", "收银：张三", "商品1", "商品2", "XL 红色",
                                        "合计：130", "付款：200", "找零：70", "卡号：A0012", "姓名：[王小丽]",
                                        "本次积分：130", "累计积分：1430", "代金券："})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        // The time of printing when the till passes none.
        const QString time = texts.filter("时间：").value(0);
        QVERIFY2(QRegularExpression("^时间：\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(time).hasMatch(), qPrintable(time));
    }

    // A sale without a member prints no member block on any shipped receipt.
    void memberBlockOnlyWithAMember_data()
    {
        QTest::addColumn<int>("style");
        for (int n : {1, 2, 3, 5}) QTest::newRow(qPrintable(QString("自定义报表%1").arg(n))) << n;
    }
    void memberBlockOnlyWithAMember()
    {
        QFETCH(int, style);
        useShipped(style);
        AppContext.ReceiptStyle = QStringList{"样式一", "样式二", "样式三", "样式四", "样式五", "样式六"}[style - 1];
        ReceiptData d = sale(1);
        const QString withMember = receipt_.prepare(d).texts().join('|');
        QVERIFY2(withMember.contains("A0012") && withMember.contains("本次积分"), qPrintable(withMember));
        for (const char* name : {"会员卡号", "会员姓名", "本次积分", "累计积分"}) d.variables.remove(name);
        const QString without = receipt_.prepare(d).texts().join('|');
        QVERIFY2(!without.contains("会员") && !without.contains("积分") && !without.contains("卡号"), qPrintable(without));
        QVERIFY(without.contains("LS202409170001"));
    }

    // A sale stored offline prints its provisional number labelled as such,
    // with a bar code of its own, on every shipped receipt and on a template
    // designed with the older fields; a posted sale prints as before.
    void offlineReceiptShowsTheProvisionalNumber_data()
    {
        QTest::addColumn<int>("style");  // 0: a template of a shop's own
        QTest::addColumn<QString>("provisional");
        QTest::addColumn<QStringList>("codes");  // as zbarimg reads them
        const QString p = "收银A-1";
        const QStringList bar{"CODE-128:T.6536.94F6A-1"}, qr{"QR-Code:T.6536.94F6A-1"};
        QTest::newRow("自定义报表1, bar code") << 1 << p << bar;
        QTest::newRow("自定义报表2, bar code") << 2 << p << bar;
        QTest::newRow("自定义报表3, QR code") << 3 << p << qr;
        QTest::newRow("自定义报表4, no code") << 4 << p << QStringList();
        QTest::newRow("自定义报表5, QR code") << 5 << p << qr;
        QTest::newRow("自定义报表6, bar code") << 6 << p << bar;
        QTest::newRow("a shop's own, LS number only") << 0 << p << bar;
        QTest::newRow("workstation named in letters: its own code") << 1 << "POS2-15" << QStringList{"CODE-128:POS2-15"};
    }
    void offlineReceiptShowsTheProvisionalNumber()
    {
        QFETCH(int, style);
        QFETCH(QString, provisional);
        QFETCH(QStringList, codes);
        if (style == 0) {
            QFile f(home_.filePath("自定义报表1.sdr"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("page width=164 height=120\nband title height=80\ntext x=0 y=0 w=156 \"LS[小票编号]\"\n"
                    "barcode x=8 y=20 w=140 h=32 \"[小票编号]\"\n");
            style = 1;
        } else {
            useShipped(style);
        }
        AppContext.ReceiptStyle = QStringList{"样式一", "样式二", "样式三", "样式四", "样式五", "样式六"}[style - 1];
        till::Sale s;
        s.operatorName = "张三";
        s.payment.due = s.payment.received = Money(130);
        s.provisionalNumber = provisional;
        Db none;  // no member: nothing is read
        ReceiptData d{till::receiptVariables(none, s, provisional, Money(3), {}, QDateTime::currentDateTime()), test::ticket(1)};
        const report::Prepared stored = receipt_.prepare(d);
        const QString texts = stored.texts().join('|');
        QVERIFY2(texts.contains("临时单号：" + provisional), qPrintable(texts));
        QVERIFY2(!texts.contains("LS" + provisional) && !texts.contains("单号：LS"), qPrintable(texts));
        QCOMPARE(test::decodeCodes(stored.image(0, 840)), codes);
        // Posted: the number as it exists, as the template was designed.
        s.provisionalNumber.clear();
        d.variables = till::receiptVariables(none, s, "202409170001", Money(3), {}, QDateTime::currentDateTime());
        const QString posted = receipt_.prepare(d).texts().join('|');
        QVERIFY2(posted.contains("LS202409170001") && !posted.contains("临时单号"), qPrintable(posted));
    }

    // The receipt number is text in the PDF, as a PDF reader extracts it.
    void numberIsTextInThePdf_data()
    {
        QTest::addColumn<int>("style");
        for (int n = 1; n <= 6; ++n) QTest::newRow(qPrintable(QString("自定义报表%1").arg(n))) << n;
    }
    void numberIsTextInThePdf()
    {
        QFETCH(int, style);
        useShipped(style);
        AppContext.ReceiptStyle = QStringList{"样式一", "样式二", "样式三", "样式四", "样式五", "样式六"}[style - 1];
        const report::Prepared p = receipt_.prepare(sale(1));
        if (!p.texts().join('|').contains("202409170001")) QSKIP("this receipt prints no number");
        const QString pdf = home_.filePath("number.pdf");
        report::writePdf(p, pdf);
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains("202409170001"), qPrintable(out));
    }

    void printsCopies_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("receipts");
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("two") << "2" << 2;
        QTest::newRow("blanks around") << " 3 " << 3;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-2" << 0;
    }
    void printsCopies()
    {
        QFETCH(QString, copies);
        QFETCH(int, receipts);
        AppContext.PrintCopies = copies;
        ui::Script script;
        receipt_.print(nullptr, sale(3), false);
        QCOMPARE(printedSizes(), QVector<QSizeF>(receipts, QSizeF(164, 382)));
        QVERIFY(script.messages.isEmpty());
        QVERIFY(script.unexpectedDialogs.isEmpty());
    }

    void previewShowsEachCopy()
    {
        AppContext.PrintCopies = "2";
        ui::Script script;
        QVector<double> zooms;
        script.onDialog([&](QDialog* d) {
            auto* preview = qobject_cast<report::PreviewDialog*>(d);
            QVERIFY(preview);
            QCOMPARE(preview->windowTitle(), QString("打印预览"));
            const double before = preview->zoom();
            preview->btnZoomIn->click();
            zooms << preview->zoom() / before;
            const auto* page = preview->findChild<QLabel*>("page1");
            QVERIFY(page);
            QCOMPARE(page->pixmap().width(), qRound(164 * 96.0 / 72 * preview->zoom()));
            preview->btnPrint->click();
            preview->btnClose->click();
        });
        script.onDialog([&](QDialog* d) { qobject_cast<report::PreviewDialog*>(d)->btnClose->click(); });
        receipt_.print(nullptr, sale(1), true);
        QVERIFY(script.unexpectedDialogs.isEmpty());
        QCOMPARE(zooms, QVector<double>({1.25}));
        QCOMPARE(printed().size(), 1);  // printed from the first preview only
    }

    void thermalPrinter_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("58 mm") << "58" << 48;
        QTest::newRow("80 mm") << "80" << 72;
    }
    void thermalPrinter()
    {
        QFETCH(QString, paper);
        QFETCH(int, bytesPerRow);
        const QString device = home_.filePath("lp0");
        QFile::remove(device);  // a regular file is appended to: start each paper width afresh
        settings::write(settings::ReceiptPrinterKind, "ESC/POS");
        settings::write(settings::ReceiptPrinter, device);
        settings::write(settings::ReceiptPaperWidth, paper);
        AppContext.PrintCopies = "2";
        receipt_.print(nullptr, sale(2), false);
        QVERIFY(printed().isEmpty());
        QFile f(device);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray job = f.readAll();
        // The device is written once per copy; a file holds the copies one after the other.
        QVERIFY(job.startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
        QCOMPARE(int(uchar(job[6])), bytesPerRow);
        QVERIFY(job.endsWith(QByteArray("\x1D\x56\x42\x00", 4)));
        int rows = 0;
        int at = 2;
        while (job.mid(at, 4) == QByteArray("\x1D\x76\x30\x00", 4)) {
            const int h = uchar(job[at + 6]) | uchar(job[at + 7]) << 8;
            rows += h;
            at += 8 + h * bytesPerRow;
        }
        // The first copy ends with its cut, and the second is the same job again.
        QCOMPARE(job.mid(at, 4), QByteArray("\x1D\x56\x42\x00", 4));
        QCOMPARE(job.size(), 2 * (at + 4));
        QCOMPARE(job.mid(at + 4), job.left(at + 4));
        // Everything printed lies within the page, blank paper at its end is not fed.
        const int pageRows = qRound(356.0 * bytesPerRow * 8 / 164);
        QVERIFY2(rows > pageRows / 3 && rows < pageRows, qPrintable(QString::number(rows)));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("message");
        QTest::newRow("copies not a number") << "abc" << "" << "" << "打印份数“abc”不是整数，请在系统设置中改正。";
        QTest::newRow("copies too large to hold") << "99999999999" << "" << ""
                                                  << "打印份数“99999999999”太大，请在系统设置中改正。";
        QTest::newRow("zero-length template") << "1" << "" << "∅"
                                              << "小票模板“自定义报表1.sdr”是空文件，请在系统设置中重新设计小票";
        // An 80-point QR code holds version 15 at a point a module: 412 bytes.
        const QString qrText(413, u'x');
        QTest::newRow("QR text beyond capacity")
            << "1" << "" << "page width=164 height=200\nband title height=100\nqrcode x=0 y=0 size=80 \"" + qrText + "\""
            << "二维码内容太长：“" + qrText + "”有413字节，二维码最多能容纳412字节";
        QTest::newRow("broken template") << "1" << "" << "page width=100 height=100\nband title\ntext \"x"
                                         << "自定义报表1.sdr：小票模板第 3 行：引号没有结束";
        QTest::newRow("no such printer") << "1" << "不存在的打印机" << ""
                                         << "找不到打印机“不存在的打印机”，小票无法打印。";
        QTest::newRow("thermal printer unplugged") << "1" << "ESC/POS:/nonexistent/usb/lp0" << ""
                                                   << "小票打印机“/nonexistent/usb/lp0”无法打印：No such file or directory";
    }
    void failures()
    {
        QFETCH(QString, copies);
        QFETCH(QString, printer);
        QFETCH(QString, templateText);
        QFETCH(QString, message);
        AppContext.PrintCopies = copies;
        if (printer.startsWith("ESC/POS:")) {
            settings::write(settings::ReceiptPrinterKind, "ESC/POS");
            settings::write(settings::ReceiptPrinter, printer.mid(8));
        } else if (!printer.isEmpty()) {
            settings::write(settings::ReceiptPrinter, printer);
            report::setPrintRedirect({});
        }
        if (!templateText.isEmpty()) {
            QFile f(home_.filePath("自定义报表1.sdr"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (templateText != "∅") f.write(templateText.toUtf8());
        }
        try {
            receipt_.print(nullptr, sale(1), false);
            QFAIL("printed");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QVERIFY(printed().isEmpty());
    }
};

QTEST_MAIN(TestReceipt)
#include "test_receipt.moc"
