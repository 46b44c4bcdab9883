// Receipt templates: the text format, filling fields, bands and pages, output
// to PDF and to a thermal printer's raster, and the shipped templates.
#include <QtTest>
#include <escpos.h>
#include <report.h>
#include <reportcodes.h>

#include "printfixture.h"

using namespace sd;
using namespace sd::report;

namespace {

std::function<QString(const QString&)> vars(const QMap<QString, QString>& m)
{
    return [m](const QString& name) { return m.value(name); };
}

// Saves a rendered page for a look when SHOPDESK_RENDER_DIR names a folder.
void keep(const QImage& img, const QString& name)
{
    const QString dir = qEnvironmentVariable("SHOPDESK_RENDER_DIR");
    if (!dir.isEmpty()) img.save(QDir(dir).filePath(name));
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString page = "page width=100 height=100\n";
        QTest::newRow("page without height") << "page width=100" << "第 1 行：页面需要宽度 width 和高度 height";
        QTest::newRow("unknown statement") << page + "picture x=1" << "第 2 行：不认识的语句“picture”";
        QTest::newRow("unknown attribute") << page + "band title height=10\ntext x=1 colour=red \"a\""
                                           << "第 3 行：不认识的属性“colour”";
        QTest::newRow("not a number") << page + "band title height=10\ntext x=abc \"a\"" << "第 3 行：x 的值“abc”不是有效的数";
        QTest::newRow("negative size") << page + "band title height=-5" << "第 2 行：height 的值“-5”不是有效的数";
        QTest::newRow("open quote") << page + "band title height=10\ntext \"a" << "第 3 行：引号没有结束";
        QTest::newRow("item before band") << page + "text \"a\"" << "第 2 行：项目前面需要一行 band";
        QTest::newRow("bands out of order") << page + "band summary height=1\nband detail height=1"
                                            << "第 3 行：区域的次序是 title、detail、summary";
        QTest::newRow("band twice") << page + "band title height=1\nband title height=1" << "第 3 行：区域 title 重复";
        QTest::newRow("bar code without size") << page + "band title height=1\nbarcode x=0 y=0 \"1\""
                                               << "第 3 行：条码需要宽度 w 和高度 h";
        QTest::newRow("margins") << "page width=100 height=100 margin=1,2" << "第 1 行：页边距写一个数或四个数（左,上,右,下）";
        QTest::newRow("bands without page") << "band title height=10" << "小票模板缺少 page 行（页面大小）";
        QTest::newRow("unit other than mm") << page + "band title height=10\ntext x=3cm \"a\"" << "第 3 行：x 的值“3cm”不是有效的数";
        QTest::newRow("mm without a number") << page + "band title height=mm" << "第 2 行：height 的值“mm”不是有效的数";
        QTest::newRow("margin in mm") << "page width=40mm height=60mm margin=2mm,2" << "第 1 行：页边距写一个数或四个数（左,上,右,下）";
        QTest::newRow("sheet without a size") << page + "sheet columns=2" << "第 2 行：标签纸需要宽度 width 和高度 height";
        QTest::newRow("sheet with no columns") << page + "sheet width=100 height=100 columns=0"
                                               << "第 2 行：columns 的值“0”不是正整数";
        QTest::newRow("sheet twice") << page + "sheet width=100 height=100\nsheet width=100 height=100" << "第 3 行：sheet 重复";
        QTest::newRow("sheet without page") << "sheet width=100 height=100" << "小票模板缺少 page 行（页面大小）";
        QTest::newRow("labels beyond the sheet")
            << "page width=40mm height=30mm\nsheet width=210mm height=297mm columns=5 rows=9 margin=5mm gap=2mm"
            << "第 2 行：5 列 × 9 行标签（每张 40 × 30 毫米）放不下 210 × 297 毫米的标签纸";
        // Sizes and counts beyond any paper, before they are multiplied or drawn.
        QTest::newRow("65536 columns and rows") << page + "sheet width=100 height=100 columns=65536 rows=65536"
                                                << "第 2 行：columns 的值“65536”太大（最多 100）";
        QTest::newRow("101 rows") << page + "sheet width=100 height=100 rows=101" << "第 2 行：rows 的值“101”太大（最多 100）";
        QTest::newRow("QR code of 1e10 points") << page + "band title height=10\nqrcode size=1e10 \"a\""
                                                << "第 3 行：size 的值“1e10”太大（最多 1000 毫米）";
        QTest::newRow("page of 1e300 points") << "page width=1e300 height=100" << "第 1 行：width 的值“1e300”太大（最多 1000 毫米）";
        QTest::newRow("page just over a metre") << "page width=80mm height=1000.1mm"
                                                << "第 1 行：height 的值“1000.1mm”太大（最多 1000 毫米）";
        QTest::newRow("margin of two metres") << "page width=100 height=100 margin=1,2,2000mm,4"
                                              << "第 1 行：margin 的值“2000mm”太大（最多 1000 毫米）";
        QTest::newRow("font of 1e9 points") << page + "font size=1e9" << "第 2 行：size 的值“1e9”太大（最多 1000 毫米）";
        QTest::newRow("gap of 1e12 points") << page + "sheet width=100 height=100 gap=1e12" << "第 2 行：gap 的值“1e12”太大（最多 1000 毫米）";
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            Template::parse(text);
            QFAIL("accepted");
        } catch (const ReportError& e) {
            QVERIFY2(e.text.endsWith(message), qPrintable(e.text));
        }
    }

    void lengthsInMillimetres()
    {
        const Template t = Template::parse("page width=40mm height=60 margin=2mm,1.5mm,2,0mm\n"
                                           "sheet width=210mm height=297mm columns=4 rows=5 margin=5mm gap=2.5mm\n"
                                           "band title height=56mm\n"
                                           "text x=2.5mm y=10 w=35mm size=3mm \"a\"\n"
                                           "ean13 x=0 y=36mm w=36mm h=19mm \"[条形码]\"\n");
        const double mm = 72 / 25.4;
        QCOMPARE(t.width, 40 * mm);
        QCOMPARE(t.height, 60.0);
        QCOMPARE(t.margins, QMarginsF(2 * mm, 1.5 * mm, 2, 0));
        QCOMPARE(QSizeF(t.sheet.width, t.sheet.height), QSizeF(210 * mm, 297 * mm));
        QCOMPARE(t.sheet.columns, 4);
        QCOMPARE(t.sheet.rows, 5);
        QCOMPARE(t.sheet.margins, QMarginsF(5 * mm, 5 * mm, 5 * mm, 5 * mm));
        QCOMPARE(t.sheet.gap, 2.5 * mm);
        const Item& text = t.bands[0].items[0];
        QCOMPARE(QPointF(text.x, text.y), QPointF(2.5 * mm, 10));
        QCOMPARE(text.font.pointSizeF(), 3 * mm);
        const Item& code = t.bands[0].items[1];
        QCOMPARE(code.kind, Item::Ean13);
        QCOMPARE(QRectF(code.x, code.y, code.w, code.h), QRectF(0, 36 * mm, 36 * mm, 19 * mm));
    }

    void fillsFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("variable") << "[小票标题]" << "青禾服饰";
        QTest::newRow("inside text") << "合计：[合计金额]元" << "合计：130元";
        QTest::newRow("names match exactly") << "[合计金额 ][合计]" << "";
        QTest::newRow("unknown name") << "会员：[会员姓名]" << "会员：";
        QTest::newRow("escaped bracket") << "[[小票标题]" << "[小票标题]";
        QTest::newRow("unclosed bracket") << "数量[合计" << "数量[合计";
        QTest::newRow("several") << "[操作员]/[操作员]" << "张三/张三";
    }
    void fillsFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        const auto lookup = vars({{"小票标题", "青禾服饰"}, {"合计金额", "130"}, {"操作员", "张三"}});
        QCOMPARE(fillFields(text, lookup), filled);
    }

    void detailBandRepeatsPerLine()
    {
        const Template t = Template::parse(
            "page width=200 height=400\n"
            "band title height=20\ntext \"[小票标题]\"\n"
            "band detail height=10\ntext \"[序号]|[商品名称]|[数量]|[单价]|[销售价]|[尺码]|[合计金额]|[无此名]\"\n"
            "band summary height=20\ntext \"件数 [合计数量]\"\n");
        const Prepared p = prepare(t, {vars({{"小票标题", "小票"}, {"合计金额", "75"}, {"合计数量", "6"}}), test::ticket(3)});
        QCOMPARE(p.pageCount(), 1);
        QCOMPARE(p.texts(), QStringList({"小票", "1|商品1|2|50|12.5|XL|75|", "2|商品2|2|50|12.5|XL|75|",
                                         "3|商品3|2|50|12.5|XL|75|", "件数 6"}));
        // No lines: the detail band is left out.
        QCOMPARE(prepare(t, {vars({}), test::ticket(0)}).texts(), QStringList({"", "件数 "}));
    }

    void bandsFlowAndBreakPages()
    {
        const Template t = Template::parse("page width=100 height=100 margin=10\n"
                                           "band title height=30\ntext y=2 \"T\"\n"
                                           "band detail height=20\ntext y=2 \"[序号]\"\n"
                                           "band summary height=30\ntext y=2 \"S\"\n");
        const Prepared p = prepare(t, {{}, test::ticket(4)});
        QCOMPARE(p.pageCount(), 2);
        auto tops = [&](int page) {
            QVector<double> y;
            for (const Placed& pl : p.pages[page]) y << pl.origin.y();
            return y;
        };
        QCOMPARE(p.texts(0), QStringList({"T", "1", "2"}));
        QCOMPARE(tops(0), QVector<double>({12, 42, 62}));
        QCOMPARE(p.texts(1), QStringList({"3", "4", "S"}));
        QCOMPARE(tops(1), QVector<double>({12, 32, 52}));
        QCOMPARE(p.pages[0][0].origin.x(), 10.0);
    }

    void rendersToPdfAndRaster()
    {
        const Template t = Template::parse("page width=164 height=330 margin=4\nband title height=20\n"
                                           "text w=156 size=12 bold align=center \"青禾服饰\"\n");
        const Prepared p = prepare(t, {});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        writePdf(p, pdf);
        QCOMPARE(test::pdfPageSizes(pdf), QVector<QSizeF>({QSizeF(164, 330)}));
        const QImage img = p.image(0, 384);
        QCOMPARE(img.size(), QSize(384, 773));
        QVERIFY(test::inkRows(img) > 10);                         // the title is there
        QCOMPARE(test::inkRows(img.copy(0, 60, 384, 700)), 0);    // and nothing below it
        QVERIFY_THROWS_EXCEPTION(ReportError, writePdf(p, dir.filePath("no/such/folder/r.pdf")));
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QStringList>("codes");  // as zbarimg reads them
        const QStringList bar{"CODE-128:202409170001"}, qr{"QR-Code:LS202409170001"};
        QTest::newRow("58 mm") << 1 << QSizeF(164, 330) << true << bar;
        QTest::newRow("80 mm") << 2 << QSizeF(227, 356) << true << bar;
        QTest::newRow("A5") << 3 << QSizeF(420, 595) << true << qr;
        QTest::newRow("58 mm plain") << 4 << QSizeF(164, 170) << false << QStringList();
        QTest::newRow("80 mm with QR code") << 5 << QSizeF(227, 310) << true << qr;
        QTest::newRow("gift receipt") << 6 << QSizeF(227, 212) << false << bar;
    }
    void shippedTemplates()
    {
        QFETCH(int, number);
        QFETCH(QSizeF, page);
        QFETCH(bool, member);
        QFETCH(QStringList, codes);
        const Template t = Template::load(test::shippedTemplate(number));
        QCOMPARE(QSizeF(t.width, t.height), page);
        // Everything lies inside the printable area, and one ticket line fits the designed page.
        double used = t.margins.top() + t.margins.bottom();
        for (const Band& b : t.bands) {
            used += b.height;
            for (const Item& it : b.items) {
                QVERIFY2(t.margins.left() + it.x + it.w <= t.width - t.margins.right() + 0.01, qPrintable(it.text));
                QVERIFY2(it.y + it.h <= b.height, qPrintable(it.text));
            }
        }
        QVERIFY(used <= t.height);
        const QMap<QString, QString> values{{"小票标题", "青禾服饰"}, {"会员卡号", "A0012"}, {"小票编号", "202409170001"},
                                            {"合计金额", "25"}, {"会员姓名", "[王小丽]"}};
        const Prepared p = prepare(t, {vars(values), test::ticket(1)});
        QCOMPARE(p.pageCount(), 1);
        const QString all = p.texts().join('\n');
        QVERIFY(all.contains("青禾服饰"));
        QVERIFY(all.contains("202409170001"));
        QCOMPARE(all.contains("A0012"), member);
        const QImage img = p.image(0, t.width < 300 ? escpos::dotsForPaperWidth(t.width < 200 ? 58 : 80) : 840);
        QVERIFY(test::inkRows(img) > 100);
        keep(img, QString("自定义报表%1.png").arg(number));
        QCOMPARE(test::decodeCodes(img), codes);
    }

    void codes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barModules");  // 0: cannot be encoded
        QTest::addColumn<int>("qrVersion");   // the QR code's highest version allowed
        QTest::addColumn<int>("qrSize");      // 0: too long
        QTest::newRow("sale number, code set C") << "202409170001" << 101 << 40 << 21;
        QTest::newRow("odd digit count") << "12345" << 79 << 40 << 21;
        QTest::newRow("letters and digits") << "LS202409170001" << 134 << 40 << 21;
        QTest::newRow("Chinese: no bar code, QR code in UTF-8") << "青禾" << 0 << 40 << 21;
        QTest::newRow("control character") << "A\tB" << 0 << 40 << 21;
        QTest::newRow("60 letters, the longest Code 128") << QString(60, 'x') << 695 << 40 << 33;
        QTest::newRow("106 bytes in version 6, too long for Code 128") << QString(106, 'x') << 0 << 6 << 41;
        QTest::newRow("107 bytes beyond version 6") << QString(107, 'x') << 0 << 6 << 0;
        QTest::newRow("107 bytes in version 7") << QString(107, 'x') << 0 << 40 << 45;
        QTest::newRow("beyond version 40") << QString(2332, 'x') << 0 << 40 << 0;
        QTest::newRow("empty") << "" << 0 << 40 << 0;
    }
    void codes()
    {
        QFETCH(QString, text);
        QFETCH(int, barModules);
        QFETCH(int, qrVersion);
        QFETCH(int, qrSize);
        const codes::Symbol bar = codes::code128(text);
        QCOMPARE(bar.width, barModules);
        if (barModules) {
            QCOMPARE(bar.rows.size(), 1);
            QVERIFY(bar.rows[0].first() && bar.rows[0].last());  // start and stop bars
        }
        const codes::Symbol qr = codes::qrCode(text.toUtf8(), qrVersion);
        QCOMPARE(qr.width, qrSize);
        QCOMPARE(int(qr.rows.size()), qrSize);
        if (qrSize) {
            // Finder patterns in three corners, light separators beside them.
            for (auto [x, y] : {std::pair{0, 0}, {qrSize - 7, 0}, {0, qrSize - 7}}) {
                QVERIFY(qr.rows[y][x] && qr.rows[y + 6][x + 6] && qr.rows[y + 3][x + 3] && !qr.rows[y + 1][x + 1]);
            }
            QVERIFY(!qr.rows[7][7] && !qr.rows[qrSize - 8][7]);
        }
    }

    // Bytes a QR code holds at level M, by its highest version.
    void qrCapacity()
    {
        QCOMPARE(codes::qrCapacity(1), 14);
        QCOMPARE(codes::qrCapacity(6), 106);
        QCOMPARE(codes::qrCapacity(10), 213);
        QCOMPARE(codes::qrCapacity(40), 2331);
    }

    // The item's size bounds the QR code: modules at least a point across.
    void qrTooLongForItem_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("capacity");
        QTest::newRow("58 points: version 10") << 58 << 213;
        QTest::newRow("smaller than version 1 at a point a module") << 12 << 14;
    }
    void qrTooLongForItem()
    {
        QFETCH(int, size);
        QFETCH(int, capacity);
        const Template t = Template::parse(QString("page width=200 height=200\nband title height=100\n"
                                                   "qrcode x=0 y=0 size=%1 \"[内容]\"\n").arg(size));
        const QString fits(capacity, 'x'), beyond(capacity + 1, 'x');
        QCOMPARE(test::decodeCodes(prepare(t, {vars({{"内容", fits}}), {}}).image(0, 2000)), QStringList("QR-Code:" + fits));
        try {
            prepare(t, {vars({{"内容", beyond}}), {}});
            QFAIL("accepted");
        } catch (const ReportError& e) {
            QCOMPARE(e.text, QString("二维码内容太长：“%1”有%2字节，二维码最多能容纳%3字节").arg(beyond).arg(capacity + 1).arg(capacity));
        }
    }

    // An ean13 item: EAN-13 for twelve or thirteen digits with the right check
    // digit, Code 128 for any other text, nothing when empty; always with
    // the human-readable text under the bars.
    void ean13Items_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("thirteen digits") << "4006381333931" << QStringList("EAN-13:4006381333931");
        QTest::newRow("twelve digits, check digit added") << "200000000001" << QStringList("EAN-13:2000000000015");
        QTest::newRow("wrong check digit: as it is") << "4006381333932" << QStringList("CODE-128:4006381333932");
        QTest::newRow("maker's code") << "HX-2024-XL" << QStringList("CODE-128:HX-2024-XL");
        QTest::newRow("eight digits") << "12345670" << QStringList("CODE-128:12345670");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("Chinese") << "青禾" << QStringList();
    }
    void ean13Items()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, codes);
        const Template t = Template::parse("page width=40mm height=30mm margin=2mm\nband title height=26mm\n"
                                           "ean13 x=0 y=0 w=36mm h=26mm \"[条形码]\"\n");
        const Prepared p = prepare(t, {vars({{"条形码", value}}), {}});
        for (int widthPx : {320, 945}) {  // 203 and 600 dpi
            const QImage img = p.image(0, widthPx);
            keep(img, QString("ean13-%1-%2.png").arg(QTest::currentDataTag()).arg(widthPx));
            QCOMPARE(test::decodeCodes(img), codes);
            // Bars down to 4.5 mm above the item's bottom, at its bottom only the text.
            auto rows = [&](double fromMm, double toMm) {
                const int from = qRound(fromMm * widthPx / 40), to = qRound(toMm * widthPx / 40);
                return std::pair{test::inkRows(img.copy(0, from, widthPx, to - from)), to - from};
            };
            const auto [barRows, barHeight] = rows(2, 28 - 4.5);
            QCOMPARE(barRows, codes.isEmpty() ? 0 : barHeight);
            QCOMPARE(rows(28 - 1.1, 28 - 0.5).first > 0, !codes.isEmpty());
        }
    }

    void ean13_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("complete");  // from the first twelve digits; empty: refused
        QTest::addColumn<bool>("valid");
        QTest::newRow("known article code") << "4006381333931" << "4006381333931" << true;
        QTest::newRow("in-store prefix") << "2000000000015" << "2000000000015" << true;
        QTest::newRow("check digit 0") << "2900000000100" << "2900000000100" << true;
        QTest::newRow("wrong check digit") << "4006381333932" << "4006381333931" << false;
        QTest::newRow("twelve digits only") << "400638133393" << "4006381333931" << false;
        QTest::newRow("eleven digits") << "40063813339" << "" << false;
        QTest::newRow("letters") << "40063813339A" << "" << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("４００６３８１３３３９３１") << "" << false;
    }
    void ean13()
    {
        QFETCH(QString, text);
        QFETCH(QString, complete);
        QFETCH(bool, valid);
        QCOMPARE(codes::ean13Complete(text.left(12)), complete);
        QCOMPARE(codes::isEan13(text), valid);
    }

    void escposRaster()
    {
        QImage img(16, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixel(0, 0, qRgb(0, 0, 0));
        img.setPixel(9, 300, qRgb(60, 60, 60));
        img.setPixel(10, 301, qRgb(200, 200, 200));  // light grey stays white
        const QByteArray job = escpos::rasterJob(img);
        QVERIFY(job.startsWith(QByteArray("\x1B\x40", 2)));
        // 301 rows with ink: a band of 256 rows and one of 45; the blank rest is not fed.
        const QByteArray first = QByteArray("\x1D\x76\x30\x00\x02\x00\x00\x01", 8);
        const QByteArray second = QByteArray("\x1D\x76\x30\x00\x02\x00\x2D\x00", 8);
        QCOMPARE(job.mid(2, 8), first);
        QCOMPARE(uchar(job[10]), uchar(0x80));
        QCOMPARE(job.mid(10 + 512, 8), second);
        QCOMPARE(job.mid(10 + 512 + 8 + 44 * 2, 2), QByteArray("\x00\x40", 2));
        QVERIFY(job.endsWith(QByteArray("\x1D\x56\x42\x00", 4)));
        QCOMPARE(job.size(), 2 + 8 + 256 * 2 + 8 + 45 * 2 + 4);
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
