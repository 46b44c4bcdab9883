// The spreadsheet reader against files written by libxlsxwriter, by
// LibreOffice (a committed fixture) and by hand (inline strings, rich text, 1904 dates), and
// comma-separated files; and against hostile and damaged files, each read in
// a child process under a 512 MB memory limit.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <money.h>
#include <xlsx.h>
#include <xlsxreader.h>
#include <xlsxwriter.h>
#include <cstdio>
#include <sys/resource.h>
#include <zip.h>

using namespace sd;

namespace {

// A zip of the given parts, compressed or stored as they are.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts, bool stored = false)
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
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        QCOMPARE(zip_set_file_compression(z, zip_uint64_t(i), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1), 0);
    }
    QCOMPARE(zip_close(z), 0);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Makes the entries of a zip whose names end with `name` declare `size`
// uncompressed bytes, in their local headers and the central directory alike.
void declareSize(const QString& path, const QByteArray& name, quint32 size)
{
    QByteArray z = readAll(path);
    const auto patch = [&](const QByteArray& signature, int field, int nameLength, int nameAt) {
        for (qsizetype at = z.indexOf(signature); at >= 0; at = z.indexOf(signature, at + 4)) {
            const int length = qFromLittleEndian<quint16>(z.constData() + at + nameLength);
            if (z.mid(at + nameAt, length).endsWith(name)) qToLittleEndian<quint32>(size, z.data() + at + field);
        }
    };
    patch(QByteArray("PK\3\4"), 22, 26, 30);
    patch(QByteArray("PK\1\2"), 24, 28, 46);
    writeAll(path, z);
}

QByteArray sheetXml(const QByteArray& rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
           + "</sheetData></worksheet>";
}

QList<QPair<QString, QByteArray>> workbook(const QByteArray& sheet, const QByteArray& shared = {})
{
    QList<QPair<QString, QByteArray>> parts{{"xl/workbook.xml", "<workbook/>"}, {"xl/worksheets/sheet1.xml", sheet}};
    if (!shared.isEmpty()) parts.append({"xl/sharedStrings.xml", "<sst>" + shared + "</sst>"});
    return parts;
}

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A file of the given hostile kind at `path`.
void makeHostile(const QString& kind, const QString& path)
{
    const auto sheet = [&](const QByteArray& rows) { writeZip(path, workbook(sheetXml(rows))); };
    if (kind == "column beyond the sheet") sheet("<row r=\"2\"><c r=\"ZZZZZZ2\"><v>1</v></c></row>");
    else if (kind == "column that overflows") sheet("<row r=\"2\"><c r=\"ZZZZZZZZZ2\"><v>1</v></c></row>");
    else if (kind == "first column after the last") sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
    else if (kind == "row number far out") sheet("<row r=\"400000000\"><c r=\"A400000000\"><v>1</v></c></row>");
    else if (kind == "cell row out") sheet("<row r=\"5\"><c r=\"A1048577\"><v>1</v></c></row>");
    else if (kind == "row after the last") sheet("<row r=\"1048576\"/><row><c><v>1</v></c></row>");
    else if (kind == "zip bomb" || kind == "zip bomb with a false size") {
        writeZip(path, workbook(sheetXml(repeated("<row/>", 16 << 20))));
        if (kind == "zip bomb with a false size") declareSize(path, "sheet1.xml", 1000);
    } else if (kind == "whole file too large") {
        QList<QPair<QString, QByteArray>> parts = workbook(sheetXml({}));
        for (int i = 0; i < 3; ++i) parts.append({QString("xl/media/image%1.png").arg(i), "x"});
        writeZip(path, parts);
        declareSize(path, "", 60 << 20);
    } else if (kind == "too many shared strings") {
        writeZip(path, workbook(sheetXml({}), repeated("<si><t>a</t></si>", 1000001)));
    } else if (kind == "shared strings too long") {
        const QByteArray item = "<si><t>" + QByteArray(17 << 20, 'a') + "</t></si>";
        writeZip(path, workbook(sheetXml({}), item + item));
    } else if (kind == "too many cells") {
        sheet(repeated("<row>" + repeated("<c><v>1</v></c>", 1000) + "</row>", 2001));
    } else if (kind == "cell text too long") {
        sheet("<row><c t=\"inlineStr\"><is><t>" + QByteArray(40000, 'x') + "</t></is></c></row>");
    } else if (kind == "changed byte") {
        writeZip(path, workbook(sheetXml("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>6222020200112233445</t></is></c></row>")),
                 true);
        QByteArray z = readAll(path);
        const qsizetype at = z.indexOf("6222020200112233445");
        QVERIFY(at > 0);
        z[at + 5] = '9';
        writeAll(path, z);
    } else if (kind == "flipped bit") {
        QByteArray rows;
        for (int r = 1; r <= 200; ++r) rows += QString("<row><c t=\"inlineStr\"><is><t>会员%1</t></is></c><c><v>%1</v></c></row>").arg(r).toUtf8();
        writeZip(path, workbook(sheetXml(rows)));
        QByteArray z = readAll(path);
        const qsizetype at = z.lastIndexOf("xl/worksheets/sheet1.xml", z.indexOf("PK\1\2")) + 200;
        z[at] = char(z[at] ^ 0x10);
        writeAll(path, z);
    } else if (kind == "19-digit number") {
        sheet("<row r=\"2\"><c r=\"B2\"><v>6.2220202001122335E+18</v></c></row>");
    } else if (kind == "16-digit number") {
        sheet("<row r=\"3\"><c r=\"A3\"><v>1234567890123456</v></c></row>");
    } else if (kind.startsWith("date cell ")) {  // the number after the words, in C4 formatted as a date
        QList<QPair<QString, QByteArray>> parts =
            workbook(sheetXml("<row r=\"4\"><c r=\"C4\" s=\"1\"><v>" + kind.mid(10).toUtf8() + "</v></c></row>"));
        parts.append(qMakePair(QString("xl/styles.xml"), QByteArray("<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>")));
        writeZip(path, parts);
    } else if (kind == "entity expansion") {
        QByteArray doctype = "<!DOCTYPE worksheet [<!ENTITY a \"" + QByteArray(1000, 'a') + "\">";
        for (char e = 'b'; e <= 'h'; ++e)
            doctype += QByteArray("<!ENTITY ") + e + " \"" + repeated(QByteArray("&") + char(e - 1) + ";", 10) + "\">";
        doctype += "]>";
        writeZip(path, workbook(doctype + sheetXml("<row><c t=\"inlineStr\"><is><t>&h;</t></is></c></row>")));
    } else if (kind == "open CSV quote") {
        writeAll(path, "卡号,姓名\n1,\"张三\n2,李四\n3,王五\n");
    } else {
        QFAIL(qPrintable("unknown kind " + kind));
    }
}

constexpr rlim_t MemoryLimit = rlim_t(512) << 20;

// The child: reads the file under the memory limit and prints what came of it.
int readUnderLimit(const char* path)
{
    const rlimit limit{MemoryLimit, MemoryLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    try {
        const xlsx::Sheet sheet = xlsx::readTable(QString::fromLocal8Bit(path));
        std::printf("read %d rows\n", sheet.rowCount());
    } catch (const xlsx::XlsxError& e) {
        std::fputs(e.text.toUtf8().constData(), stdout);
    } catch (const std::bad_alloc&) {
        std::puts("out of memory");
    }
    return 0;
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
        const QList<QStringList> rows = xlsx::readSheet(path).toList();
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
        const QList<QStringList> d = xlsx::readSheet(dated).toList();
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
        const QList<QStringList> rows = xlsx::readSheet(path).toList();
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
                   "<c r=\"F3\" s=\"1\"><v>2957003</v></c>"
                   "<c r=\"AA3\" t=\"str\"><v>公式</v></c></row></sheetData></worksheet>"},
                  {"xl/worksheets/other.xml", "<worksheet/>"}});
        const QList<QStringList> rows = xlsx::readSheet(path).toList();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringList({"张 三", "", " 内联 ", "TRUE"}));
        QCOMPARE(rows[1], QStringList());
        QCOMPARE(rows[2].mid(0, 5), QStringList({"", "1904-01-01", "2004-03-06", "0.0015", "<会员>"}));
        QCOMPARE(rows[2].value(5), QStringLiteral("9999-12-31"));  // the last day of the 1904 count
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
            << QByteArray("a,\"1\n2\",c\n,,") << QList<QStringList>{{"a", "1\n2", "c"}};  // empty cells take no room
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
        QCOMPARE(xlsx::readTable(f.fileName()).toList(), rows);
    }

    void hostile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");  // %1: the file
        const QString file = "无法读取文件“%1”";
        const QString beyond = file + "第%2行：单元格“%3”超出工作表范围（最多1048576行、16384列）";
        QTest::newRow("column beyond the sheet") << "column beyond the sheet" << beyond.arg("%1", "2", "ZZZZZZ2");
        QTest::newRow("column that overflows") << "column that overflows" << beyond.arg("%1", "2", "ZZZZZZZZZ2");
        QTest::newRow("first column after the last") << "first column after the last" << beyond.arg("%1", "1", "XFE1");
        QTest::newRow("cell row out") << "cell row out" << beyond.arg("%1", "5", "A1048577");
        QTest::newRow("row number far out") << "row number far out" << file + "：行号“400000000”超出工作表范围（1至1048576行）";
        QTest::newRow("row after the last") << "row after the last" << file + "：超出工作表范围（最多1048576行）";
        const QString sheetPart = file + "：其中的“xl/worksheets/sheet1.xml”";
        QTest::newRow("zip bomb") << "zip bomb" << sheetPart + "解压后超过64 MB，文件太大或已损坏";
        QTest::newRow("zip bomb with a false size") << "zip bomb with a false size" << sheetPart + "解压后比记录的大小大，文件已损坏";
        QTest::newRow("whole file too large") << "whole file too large" << file + "：解压后超过256 MB，文件太大或已损坏";
        QTest::newRow("too many shared strings") << "too many shared strings" << file + "：共享字符串超过1000000个，文件太大或已损坏";
        QTest::newRow("shared strings too long") << "shared strings too long" << file + "：共享字符串超过33554432个字符，文件太大或已损坏";
        QTest::newRow("too many cells") << "too many cells" << file + "第2001行：单元格超过2000000个，文件太大";
        QTest::newRow("cell text too long") << "cell text too long" << file + "第1行：单元格的文字超过32767个字符";
        QTest::newRow("changed byte") << "changed byte" << sheetPart + "校验和（CRC）不符，文件已损坏";
        QTest::newRow("flipped bit") << "flipped bit" << file + "第1行：其中的“xl/worksheets/sheet1.xml”格式错误，文件已损坏";
        const QString digits = file + "第%2行：数字“%3”超过15位有效数字，后面的数字已经丢失。请把这一列设置成文本格式，重新输入后再导入";
        QTest::newRow("19-digit number") << "19-digit number" << digits.arg("%1", "2", "6.2220202001122335E+18");
        QTest::newRow("16-digit number") << "16-digit number" << digits.arg("%1", "3", "1234567890123456");
        // A date column holds days up to 9999-12-31; anything else in it is no date.
        const QString noDate = file + "第4行：日期格式的单元格中的数字“%2”不是日期（最晚9999-12-31）。请把这一列设置成文本格式，重新输入后再导入";
        for (const char* number : {"13800000000", "2958466", "inf", "nan", "1E+300"})
            QTest::newRow(qPrintable(QString("date cell %1").arg(number))) << QString("date cell %1").arg(number) << noDate.arg("%1", number);
        QTest::newRow("entity expansion") << "entity expansion" << file + "第1行：其中的“xl/worksheets/sheet1.xml”格式错误，文件已损坏";
        QTest::newRow("open CSV quote") << "open CSV quote" << file + "第2行：引号没有结束（少了后面的英文双引号\"）";
    }
    void hostile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(kind.contains("CSV") ? "hostile.csv" : "hostile.xlsx");
        makeHostile(kind, path);
        if (QTest::currentTestFailed()) return;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--read", path});
        QVERIFY(child.waitForFinished(300000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), message.arg(path));
    }

    void sheetLimits()
    {
        // The last cell of a sheet is read without room for the cells before
        // it; out-of-order cells are put in their places, a repeated one
        // keeps its last text; numbers with more than 15 digits from a
        // calculation read as the 15 the spreadsheet shows.
        QTemporaryDir dir;
        const QString path = dir.filePath("far.xlsx");
        writeZip(path, workbook(sheetXml("<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>"
                                         "<row r=\"2\"><c r=\"B2\"><v>0.30000000000000004</v></c><c r=\"A2\"><v>1E+20</v></c>"
                                         "<c r=\"B2\"><v>12.300000000000001</v></c></row>")));
        const xlsx::Sheet sheet = xlsx::readSheet(path);
        QCOMPARE(sheet.rowCount(), 1048576);
        QCOMPARE(sheet.cellCount(), 3);
        QCOMPARE(sheet.cell(1048575, 16383), QString("7"));
        QCOMPARE(sheet.row(1), QStringList({"100000000000000000000", "12.3"}));
        QCOMPARE(sheet.cell(0, 0), QString());
    }

    void progress()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.xlsx");
        QByteArray rows;
        for (int r = 1; r <= 20000; ++r) rows += QString("<row><c t=\"inlineStr\"><is><t>会员%1</t></is></c></row>").arg(r).toUtf8();
        writeZip(path, workbook(sheetXml(rows)));
        QList<qint64> seen;
        qint64 total = 0;
        const xlsx::Sheet sheet = xlsx::readSheet(path, [&](qint64 done, qint64 all) {
            seen << done;
            total = all;
            return true;
        });
        QCOMPARE(sheet.cell(19999, 0), QString("会员20000"));
        QVERIFY(seen.size() > 10);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), total);  // every entry read to its end
        // 取消 stops the reading.
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(xlsx::Cancelled, xlsx::readSheet(path, [&](qint64, qint64) { return ++calls < 3; }));
        QCOMPARE(calls, 3);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--read") == 0) return readUnderLimit(argv[2]);
    QCoreApplication app(argc, argv);
    TestXlsxReader test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsxreader.moc"
