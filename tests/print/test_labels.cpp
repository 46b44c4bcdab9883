// Hang tags: label templates filled once per label, one label a page or in
// columns and rows on a sheet, written to PDF and read back as images.
#include <QtTest>
#include <report.h>
#include <reportcodes.h>

#include "printfixture.h"

using namespace sd;
using namespace sd::report;

namespace {

using Label = std::function<QString(const QString&)>;

Label label(const QMap<QString, QString>& values)
{
    return [values](const QString& name) { return values.value(name); };
}

constexpr double PointsPerMm = 72 / 25.4;

QSizeF millimetres(const QImage& img, int dpi) { return QSizeF(img.width(), img.height()) * 25.4 / dpi; }

bool near(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) <= 0.5 && std::abs(a.height() - b.height()) <= 0.5;
}

// 60 x 40 mm labels, four to a sheet of 130 x 90 mm.
const char* const SheetTemplate = "page width=60mm height=40mm margin=2mm\n"
                                  "sheet width=130mm height=90mm columns=2 rows=2 margin=4mm gap=2mm\n"
                                  "band title height=36mm\n"
                                  "text x=0 y=0 w=56mm h=5mm \"[序号]\"\n"
                                  "ean13 x=0 y=8mm w=56mm h=26mm \"[条形码]\"\n"
                                  "band detail height=10\ntext \"not on labels\"\n";

}  // namespace

class TestLabels : public QObject {
    Q_OBJECT
private slots:
    void shippedHangTags_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("size");  // millimetres
        QTest::newRow("40 x 60") << "吊牌40x60.sdr" << QSizeF(40, 60);
        QTest::newRow("30 x 50") << "吊牌30x50.sdr" << QSizeF(30, 50);
    }
    void shippedHangTags()
    {
        QFETCH(QString, file);
        QFETCH(QSizeF, size);
        const Template t = Template::load(QDir(test::shippedFilesDir()).filePath(file));
        QVERIFY(t.sheet.isNull());
        for (const Band& b : t.bands)
            for (const Item& it : b.items) {
                QVERIFY2(t.margins.left() + it.x + it.w <= t.width - t.margins.right() + 0.01, qPrintable(it.text));
                QVERIFY2(t.margins.top() + it.y + it.h <= t.height - t.margins.bottom() + 0.01, qPrintable(it.text));
            }
        const QMap<QString, QString> article{{"品名", "春季针织开衫"}, {"货号", "HX2024-031"}, {"销售价", "199"}};
        auto unit = [&](const QString& size, const QString& colour, const QString& code) {
            QMap<QString, QString> m = article;
            m.insert({{"尺码", size}, {"颜色", colour}, {"条形码", code}});
            return label(m);
        };
        // The shop's own codes (twelve digits get their check digit) and a maker's code.
        const QVector<Label> labels{unit("M", "藏青", "200000000001"), unit("XL", "米白", "2000000000022"),
                                    unit("L", "藏青", "HX-2024-L")};
        const QStringList codes{"EAN-13:2000000000015", "EAN-13:2000000000022", "CODE-128:HX-2024-L"};
        const Prepared p = prepareLabels(t, labels);
        QCOMPARE(p.pageCount(), 3);
        QCOMPARE(p.texts(1), QStringList({"春季针织开衫", "货号：HX2024-031", "尺码：XL", "颜色：米白", "￥199"}));

        QTemporaryDir dir;
        const QString pdf = dir.filePath("tags.pdf");
        writePdf(p, pdf);
        QCOMPARE(test::pdfPageCount(pdf), 3);
        for (int i = 0; i < 3; ++i) {
            // The PDF on a 203 dpi label printer and on a 300 dpi one.
            for (int dpi : {203, 300}) {
                const QImage page = test::pdfPageImage(pdf, i + 1, dpi);
                QVERIFY2(near(millimetres(page, dpi), size), qPrintable(QString::number(page.width())));
                QCOMPARE(test::decodeCodes(page), QStringList(codes[i]));
            }
            // Drawn straight for a 203 dpi printer.
            QCOMPARE(test::decodeCodes(p.image(i, qRound(size.width() / 25.4 * 203))), QStringList(codes[i]));
        }
    }

    void sheets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("a full sheet") << 4 << 1;
        QTest::newRow("one more") << 5 << 2;
        QTest::newRow("nine") << 9 << 3;
    }
    void sheets()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        QVector<Label> labels;
        for (int i = 1; i <= count; ++i) labels << label({{"序号", QString::number(i)}});
        const Prepared p = prepareLabels(Template::parse(SheetTemplate), labels);
        QCOMPARE(p.pageCount(), pages);
        QCOMPARE(p.pageSize, QSizeF(130, 90) * PointsPerMm);
        // Across, then down: label corners at 4 + 62 * column and 4 + 42 * row millimetres.
        for (int i = 0; i < count; ++i) {
            const int page = i / 4, at = i % 4;
            const Placed& number = p.pages[page][(at * 2)];
            QCOMPARE(number.value, QString::number(i + 1));
            QCOMPARE(number.origin, QPointF(6 + 62 * (at % 2), 6 + 42 * (at / 2)) * PointsPerMm);
        }
    }

    void sheetToPdf()
    {
        QVector<Label> labels;
        QStringList codes;
        for (int i = 1; i <= 5; ++i) {
            const QString code = QString("2000000%1").arg(i, 5, 10, QChar('0'));
            labels << label({{"序号", QString::number(i)}, {"条形码", code}});
            codes << "EAN-13:" + codes::ean13Complete(code);
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath("sheet.pdf");
        writePdf(prepareLabels(Template::parse(SheetTemplate), labels), pdf);
        QCOMPARE(test::pdfPageCount(pdf), 2);
        const QImage first = test::pdfPageImage(pdf, 1, 200), second = test::pdfPageImage(pdf, 2, 200);
        QVERIFY(near(millimetres(first, 200), QSizeF(130, 90)));
        QCOMPARE(test::decodeCodes(first), codes.mid(0, 4));
        QCOMPARE(test::decodeCodes(second), codes.mid(4));
    }

    // A template changed after it was read is checked again before its labels are laid out.
    void sheetMustHoldItsLabels_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("one column too many") << 3 << 2 << "3 列 × 2 行标签（每张 60 × 40 毫米）放不下 130 × 90 毫米的标签纸";
        QTest::newRow("65536 x 65536: a product of 0") << 65536 << 65536 << "65536 列 × 65536 行标签：每张标签纸最多 100 列、100 行";
        QTest::newRow("no rows") << 2 << 0 << "2 列 × 0 行标签：每张标签纸最多 100 列、100 行";
    }
    void sheetMustHoldItsLabels()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, message);
        Template t = Template::parse(SheetTemplate);
        t.sheet.columns = columns;
        t.sheet.rows = rows;
        try {
            prepareLabels(t, {label({})});
            QFAIL("accepted");
        } catch (const ReportError& e) {
            QCOMPARE(e.text, message);
        }
    }

    // Hostile hang-tag templates are refused as the label window reads them,
    // naming the file, before anything is laid out or drawn.
    void hostileTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("65536 x 65536 tiny labels")
            << "page width=0.001 height=0.001\nsheet width=100 height=100 columns=65536 rows=65536\nband title height=0.001\n"
            << "吊牌.sdr：小票模板第 2 行：columns 的值“65536”太大（最多 100）";
        QTest::newRow("QR code of 1e10 points")
            << "page width=40mm height=60mm\nband title height=60mm\nqrcode x=0 y=0 size=1e10 \"[条形码]\"\n"
            << "吊牌.sdr：小票模板第 3 行：size 的值“1e10”太大（最多 1000 毫米）";
        QTest::newRow("sheet a kilometre wide")
            << "page width=40mm height=60mm\nsheet width=1000000mm height=297mm columns=100\nband title height=60mm\n"
            << "吊牌.sdr：小票模板第 2 行：width 的值“1000000mm”太大（最多 1000 毫米）";
        QTest::newRow("a file far larger than a template")
            << "page width=40mm height=60mm\n" + QString(2 << 20, '#')
            << "小票模板“吊牌.sdr”超过 1024 KB，不是小票模板";
    }
    void hostileTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("吊牌.sdr");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        try {
            prepareLabels(Template::load(file), {label({{"条形码", "2000000000015"}})});
            QFAIL("accepted");
        } catch (const ReportError& e) {
            QCOMPARE(e.text, message);
        }
    }
};

QTEST_MAIN(TestLabels)
#include "test_labels.moc"
