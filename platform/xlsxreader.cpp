#include "xlsxreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <zip.h>

namespace sd::xlsx {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

class Package {
public:
    explicit Package(const QString& path) : path_(path)
    {
        int err = 0;
        zip_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
        if (!zip_) fail(QStringLiteral("不是有效的excel文件"));
    }
    bool has(const QString& name) const
    {
        return zip_name_locate(zip_.get(), name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }
    QByteArray read(const QString& name) const
    {
        const zip_int64_t i = zip_name_locate(zip_.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (i < 0) fail(QStringLiteral("缺少%1").arg(name));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("无法读取%1").arg(name));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen_index(zip_.get(), zip_uint64_t(i), 0), zip_fclose);
        if (!f) fail(QStringLiteral("无法读取%1").arg(name));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        if (zip_fread(f.get(), data.data(), st.size) != zip_int64_t(st.size)) fail(QStringLiteral("无法读取%1").arg(name));
        return data;
    }
    [[noreturn]] void fail(const QString& why) const
    {
        throw XlsxError(QStringLiteral("无法读取文件“%1”：%2").arg(path_, why));
    }

private:
    QString path_;
    std::unique_ptr<zip_t, ZipCloser> zip_;
};

void checkXml(const QXmlStreamReader& x, const Package& p, const QString& part)
{
    if (x.hasError()) p.fail(QStringLiteral("%1：%2").arg(part, x.errorString()));
}

// The worksheet part of the workbook's first sheet, and whether dates count
// from 1904.
QString firstSheetPart(const Package& p, bool* date1904)
{
    QString rid;
    {
        QXmlStreamReader x(p.read(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                *date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
            }
        }
        checkXml(x, p, QStringLiteral("workbook.xml"));
    }
    QString target;
    if (p.has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader x(p.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == rid)
                target = x.attributes().value(QLatin1String("Target")).toString();
        }
        checkXml(x, p, QStringLiteral("workbook.xml.rels"));
    }
    if (target.isEmpty()) return QStringLiteral("xl/worksheets/sheet1.xml");
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// The text of an <si> or <is> element: its <t> runs, without phonetic runs.
QString stringItem(QXmlStreamReader& x)
{
    QString text;
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic) text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            else if (x.name() == end) break;
        }
    }
    return text;
}

QStringList sharedStrings(const Package& p)
{
    QStringList out;
    if (!p.has(QStringLiteral("xl/sharedStrings.xml"))) return out;
    QXmlStreamReader x(p.read(QStringLiteral("xl/sharedStrings.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) out << stringItem(x);
    }
    checkXml(x, p, QStringLiteral("sharedStrings.xml"));
    return out;
}

enum class Shape { Plain, Date, DateTime, Time };

Shape shapeOfFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 17) || id == 22) return id == 22 ? Shape::DateTime : Shape::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return Shape::Time;
    if (code.isEmpty()) return Shape::Plain;
    // Leave out quoted text, escapes and [colour]/[locale] parts before looking for date letters.
    QString c;
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"') quoted = !quoted;
        else if (quoted) continue;
        else if (ch == u'\\' || ch == u'_' || ch == u'*') ++i;
        else if (ch == u'[') bracket = true;
        else if (ch == u']') bracket = false;
        else if (!bracket) c += ch.toLower();
    }
    const bool date = c.contains(u'y') || c.contains(u'd');
    const bool time = c.contains(u'h') || c.contains(u's');
    if (date) return time ? Shape::DateTime : Shape::Date;
    return time ? Shape::Time : Shape::Plain;
}

// The shape of each cell style (index into cellXfs).
QVector<Shape> styleShapes(const Package& p)
{
    QVector<Shape> out;
    if (!p.has(QStringLiteral("xl/styles.xml"))) return out;
    QHash<int, QString> codes;
    QXmlStreamReader x(p.read(QStringLiteral("xl/styles.xml")));
    bool inXfs = false;
    QVector<int> ids;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                             x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs")) inXfs = true;
            else if (inXfs && x.name() == QLatin1String("xf")) ids << x.attributes().value(QLatin1String("numFmtId")).toInt();
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }
    checkXml(x, p, QStringLiteral("styles.xml"));
    for (int id : std::as_const(ids)) out << shapeOfFormat(id, codes.value(id));
    return out;
}

// "AB12" → column 27 (0-based); -1 without letters.
int columnOf(QStringView ref)
{
    int col = 0, letters = 0;
    for (QChar ch : ref) {
        if (ch >= u'A' && ch <= u'Z') col = col * 26 + (ch.unicode() - 'A' + 1);
        else if (ch >= u'a' && ch <= u'z') col = col * 26 + (ch.unicode() - 'a' + 1);
        else break;
        ++letters;
    }
    return letters ? col - 1 : -1;
}

QString numberText(const QString& stored)
{
    if (!stored.contains(u'E') && !stored.contains(u'e')) return stored;
    bool ok = false;
    const double d = stored.toDouble(&ok);
    if (!ok) return stored;
    QString t = QString::number(d, 'f', 10);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    return t;
}

QString serialText(const QString& stored, Shape shape, bool date1904)
{
    bool ok = false;
    const double serial = stored.toDouble(&ok);
    if (!ok || serial < 0) return stored;
    double whole = std::floor(serial);
    qint64 secs = qRound64((serial - whole) * 86400.0);
    if (secs >= 86400) {
        whole += 1;
        secs -= 86400;
    }
    QDate day;
    if (date1904) day = QDate(1904, 1, 1).addDays(qint64(whole));
    // Serial 60 is the 29 February 1900 that never was; serials after it count from 1899-12-30.
    else day = whole >= 60 ? QDate(1899, 12, 30).addDays(qint64(whole)) : QDate(1899, 12, 31).addDays(qint64(whole));
    const QTime time = QTime(0, 0).addSecs(int(secs));
    switch (shape) {
    case Shape::Time:
        return time.toString(QStringLiteral("HH:mm:ss"));
    case Shape::DateTime:
        if (secs) return day.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
        return day.toString(Qt::ISODate);
    default:
        return secs ? day.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"))
                    : day.toString(Qt::ISODate);
    }
}

void put(QList<QStringList>& rows, int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || text.isEmpty()) return;
    while (rows.size() <= row) rows.append(QStringList());
    QStringList& r = rows[row];
    while (r.size() <= col) r.append(QString());
    r[col] = text;
}

}  // namespace

QList<QStringList> readSheet(const QString& path)
{
    const Package p(path);
    bool date1904 = false;
    const QString part = firstSheetPart(p, &date1904);
    const QStringList shared = sharedStrings(p);
    const QVector<Shape> shapes = styleShapes(p);

    QList<QStringList> rows;
    QXmlStreamReader x(p.read(part));
    int row = -1, col = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const auto r = x.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
        } else if (x.name() == QLatin1String("c")) {
            const auto attrs = x.attributes();
            const int c = columnOf(attrs.value(QLatin1String("r")));
            col = c >= 0 ? c : col + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString stored, inlineText;
            bool hasInline = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) stored = x.readElementText();
                    else if (x.name() == QLatin1String("is")) {
                        inlineText = stringItem(x);
                        hasInline = true;
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = stored.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size()) p.fail(QStringLiteral("共享字符串%1不存在").arg(stored));
                text = shared[i];
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                text = inlineText;
            } else if (type == QLatin1String("b")) {
                text = stored == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = stored;
            } else if (!stored.isEmpty()) {
                const Shape shape = shapes.value(style, Shape::Plain);
                text = shape == Shape::Plain ? numberText(stored) : serialText(stored, shape, date1904);
            }
            put(rows, row, col, text);
        }
    }
    checkXml(x, p, part);
    return rows;
}

QList<QStringList> readCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw XlsxError(QStringLiteral("无法读取文件“%1”：%2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        text = gbk.isValid() ? QString(gbk.decode(bytes)) : QString::fromLocal8Bit(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == u'"') {
            quoted = true;
            any = true;
        } else if (ch == u',') {
            row << cell;
            cell.clear();
            any = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += ch;
            any = true;
        }
    }
    if (any || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

QList<QStringList> readTable(const QString& path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) return readCsv(path);
    return readSheet(path);
}

}  // namespace sd::xlsx
