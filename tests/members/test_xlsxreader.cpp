// The spreadsheet reader against files written by libxlsxwriter, by
// LibreOffice (a committed fixture) and by hand (inline strings, rich text, 1904 dates), and
// comma-separated files.
#include <QTemporaryDir>
#include <QtTest>
#include <money.h>
#include <xlsx.h>
#include <xlsxreader.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace sd;

namespace {

// A zip of the given parts.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& [name, data] : parts) {
        // The source frees its copy of the data when the zip is written.
        auto* copy = static_cast<char*>(malloc(size_t(data.size()) + 1));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        QVERIFY(src);
        QVERIFY(zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
}

}  // namespace

class TestXlsxReader : public QObject {
    Q_OBJECT

private slots:
    void writtenByLibxlsxwriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("w.xlsx");
        const QList<QList<QVariant>> cells = {
            {QString("6222020200112233445"), QString("  张三 "), QVariant::fromValue(Money::parse("12.5")), 3, QVariant()},
            {QVariant(), QString("李四"), 1e20, QString("007"), QString("x")}};
        xlsx::writeSheet(path, {"卡号", "姓名", "积分", "次数", "空"}, cells);
        const QList<QStringList> rows = xlsx::readSheet(path);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringList({"卡号", "姓名", "积分", "次数", "空"}));
        QCOMPARE(rows[1], QStringList({"6222020200112233445", "  张三 ", "12.5", "3"}));
        QCOMPARE(rows[2], QStringList({"", "李四", "100000000000000000000", "007", "x"}));

        // A date cell written with a date format reads as its day.
        const QString dated = dir.filePath("d.xlsx");
        lxw_workbook* wb = workbook_new(QFile::encodeName(dated).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* day = workbook_add_format(wb);
        format_set_num_format(day, "yyyy/mm/dd");
        lxw_format* stamp = workbook_add_format(wb);
        format_set_num_format(stamp, "yyyy-mm-dd hh:mm");
        lxw_datetime d1 = {2001, 3, 7, 0, 0, 0};
        lxw_datetime d2 = {1900, 2, 28, 18, 30, 0};
        worksheet_write_datetime(ws, 0, 6, &d1, day);
        worksheet_write_datetime(ws, 1, 0, &d2, stamp);
        worksheet_write_number(ws, 2, 0, 36957, nullptr);  // a plain number stays a number
        QCOMPARE(int(workbook_close(wb)), int(LXW_NO_ERROR));
        const QList<QStringList> d = xlsx::readSheet(dated);
        QCOMPARE(d[0].value(6), QStringLiteral("2001-03-07"));
        QCOMPARE(d[1].value(0), QStringLiteral("1900-02-28 18:30:00"));
        QCOMPARE(d[2].value(0), QStringLiteral("36957"));
    }

    void writtenByLibreOffice()
    {
        // fixtures/libreoffice.xlsx: LibreOffice Calc's conversion of the comma-separated text
        //   名称,数量,日期,备注 / 杯子,12.5,2001-03-07,"红色, 大号" / ,,, / 伞,3,,x
        // (soffice --headless --convert-to xlsx --infilter=CSV:44,34,76,1).
        const QString path = qEnvironmentVariable("SHOPDESK_SOURCE_DIR") + "/tests/members/fixtures/libreoffice.xlsx";
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QList<QStringList> rows = xlsx::readSheet(path);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringList({"名称", "数量", "日期", "备注"}));
        QCOMPARE(rows[1], QStringList({"杯子", "12.5", "2001-03-07", "红色, 大号"}));
        QCOMPARE(rows[2], QStringList());
        QCOMPARE(rows[3], QStringList({"伞", "3", "", "x"}));
    }

    void writtenByHand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("h.xlsx");
        writeZip(path,
                 {{"xl/workbook.xml",
                   "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"\n"
                   " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr date1904=\"1\"/>\n"
                   "<sheets><sheet name=\"会员\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"二\" sheetId=\"2\" r:id=\"rId8\"/></sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
                   "<Relationship Id=\"rId8\" Type=\"x\" Target=\"worksheets/other.xml\"/><Relationship Id=\"rId7\" Type=\"x\" Target=\"/xl/worksheets/first.xml\"/></Relationships>"},
                  {"xl/sharedStrings.xml",
                   "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
                   "<si><r><t>张</t></r><r><t xml:space=\"preserve\"> 三</t></r><rPh><t>ちょう</t></rPh></si><si><t>&lt;会员&gt;</t></si></sst>"},
                  {"xl/styles.xml",
                   "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
                   "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[Red]&quot;day&quot; yyyy\\-mm\\-dd\"/><numFmt numFmtId=\"165\" formatCode=\"0.00\"/></numFmts>\n"
                   "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>"},
                  {"xl/worksheets/first.xml",
                   "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>\n"
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t> 内联 </t></is></c><c r=\"D1\" t=\"b\"><v>1</v></c></row>\n"
                   "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>0</v></c><c r=\"C3\" s=\"2\"><v>36590</v></c><c r=\"D3\" s=\"3\"><v>1.5E-3</v></c><c r=\"E3\" t=\"s\"><v>1</v></c>\n"
                   "<c r=\"AA3\" t=\"str\"><v>公式</v></c></row></sheetData></worksheet>"},
                  {"xl/worksheets/other.xml", "<worksheet/>"}});
        const QList<QStringList> rows = xlsx::readSheet(path);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringList({"张 三", "", " 内联 ", "TRUE"}));
        QCOMPARE(rows[1], QStringList());
        QCOMPARE(rows[2].mid(0, 5), QStringList({"", "1904-01-01", "2004-03-06", "0.0015", "<会员>"}));
        QCOMPARE(rows[2].value(26), QStringLiteral("公式"));
    }

    void notASpreadsheet_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("plain text") << QByteArray("名称,数量\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void notASpreadsheet()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile f(dir.filePath("x.xlsx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            xlsx::readSheet(f.fileName());
            QFAIL("no error");
        } catch (const xlsx::XlsxError& e) {
            QVERIFY(e.text.contains(f.fileName()));
        }
        QVERIFY_THROWS_EXCEPTION(xlsx::XlsxError, xlsx::readSheet(dir.filePath("missing.xlsx")));
    }

    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("utf-8 with mark, quotes, CRLF")
            << QByteArray("\xEF\xBB\xBF" "卡号,地址\r\n\"0012\",\"路1号,\"\"二楼\"\"\"\r\n")
            << QList<QStringList>{{"卡号", "地址"}, {"0012", "路1号,\"二楼\""}};
        QTest::newRow("line break in a cell, no last newline")
            << QByteArray("a,\"1\n2\",c\n,,") << QList<QStringList>{{"a", "1\n2", "c"}, {"", "", ""}};
        QTest::newRow("gbk") << QByteArray("\xD5\xC5\xC8\xFD,1\n") << QList<QStringList>{{"张三", "1"}};
    }
    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, rows);
        QTemporaryDir dir;
        QFile f(dir.filePath("x.CSV"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(xlsx::readTable(f.fileName()), rows);
    }
};

QTEST_MAIN(TestXlsxReader)
#include "test_xlsxreader.moc"
