#include "xlsxreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <zip.h>

namespace sd::xlsx {

// ---- sheet -----------------------------------------------------------------

Sheet::Sheet(const QList<QStringList>& rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) add(r, c, rows[r][c]);
}

void Sheet::add(int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || text.isEmpty()) return;
    if (!cells_.empty()) {
        const Cell& last = cells_.back();
        if (row < last.row || (row == last.row && column <= last.column)) ordered_ = false;
    }
    cells_.push_back({row, column, text});
}

void Sheet::finish()
{
    if (ordered_) return;
    // Stable, so that of two texts for one cell the later one stays last.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<Cell> unique;
    unique.reserve(cells_.size());
    for (Cell& c : cells_) {
        if (!unique.empty() && unique.back().row == c.row && unique.back().column == c.column) unique.back() = std::move(c);
        else unique.push_back(std::move(c));
    }
    cells_ = std::move(unique);
    ordered_ = true;
}

QString Sheet::cell(int row, int column) const
{
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair(row, column), [](const Cell& c, std::pair<int, int> key) {
        return c.row != key.first ? c.row < key.first : c.column < key.second;
    });
    return it != cells_.end() && it->row == row && it->column == column ? it->text : QString();
}

QStringList Sheet::row(int row) const
{
    auto it = std::lower_bound(cells_.begin(), cells_.end(), row, [](const Cell& c, int r) { return c.row < r; });
    QStringList out;
    for (; it != cells_.end() && it->row == row; ++it) {
        while (out.size() < it->column) out.append(QString());
        out.append(it->text);
    }
    return out;
}

QList<QStringList> Sheet::toList() const
{
    QList<QStringList> out;
    for (int r = 0; r < rowCount(); ++r) out.append(row(r));
    return out;
}

namespace {

QString fileFailure(const QString& path, const QString& why, qint64 row = 0)
{
    if (row > 0) return QStringLiteral("无法读取文件“%1”第%2行：%3").arg(path).arg(row).arg(why);
    return QStringLiteral("无法读取文件“%1”：%2").arg(path, why);
}

QString megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes >> 20); }

// Cells of the sheet being read, with the caps on their count and length.
class Collector {
public:
    explicit Collector(const QString& path) : path_(path) {}
    void add(int row, int column, const QString& text)
    {
        if (text.isEmpty()) return;
        if (text.size() > MaxCellChars)
            throw XlsxError(fileFailure(path_, QStringLiteral("单元格的文字超过%1个字符").arg(MaxCellChars), row + 1));
        if (sheet_.cellCount() >= MaxCells)
            throw XlsxError(fileFailure(path_, QStringLiteral("单元格超过%1个，文件太大").arg(MaxCells), row + 1));
        sheet_.add(row, column, text);
    }
    Sheet take()
    {
        sheet_.finish();
        return std::move(sheet_);
    }

private:
    QString path_;
    Sheet sheet_;
};

// ---- the zip package -------------------------------------------------------

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The package of an .xlsx file. Every entry's uncompressed size is capped
// from the central directory before anything is read, and each is read as a
// stream that never yields more than that size and fails when the data, its
// length or its CRC does not match (libzip checks both at the entry's end).
class Package {
public:
    Package(const QString& path, const Progress& progress) : path_(path), progress_(progress)
    {
        int err = 0;
        zip_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
        if (!zip_) {
            if (err == ZIP_ER_NOENT || err == ZIP_ER_OPEN || err == ZIP_ER_READ)
                fail(QStringLiteral("文件不存在或不能打开"));
            fail(QStringLiteral("不是有效的excel文件（.xlsx），或者文件已损坏"));
        }
        const zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip_.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                fail(QStringLiteral("文件已损坏"));
            const QString name = QString::fromUtf8(st.name ? st.name : "");
            if (st.size > zip_uint64_t(MaxEntryBytes))
                fail(QStringLiteral("其中的“%1”解压后超过%2，文件太大或已损坏").arg(name, megabytes(MaxEntryBytes)));
            total_ += qint64(st.size);
            if (total_ > MaxTotalBytes)
                fail(QStringLiteral("解压后超过%1，文件太大或已损坏").arg(megabytes(MaxTotalBytes)));
        }
    }
    bool has(const QString& name) const { return index(name) >= 0; }
    zip_int64_t index(const QString& name) const
    {
        return zip_name_locate(zip_.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    [[noreturn]] void fail(const QString& why, qint64 row = 0) const { throw XlsxError(fileFailure(path_, why, row)); }
    const QString& path() const { return path_; }

    // Checks the entries not read (their CRCs), so that a damaged file is
    // refused as a whole.
    void verifyRest();

private:
    friend class Entry;
    QString path_;
    Progress progress_;
    std::unique_ptr<zip_t, ZipCloser> zip_;
    qint64 total_ = 0, done_ = 0;
    QSet<zip_uint64_t> verified_;
};

// One entry of the package as a sequential device for QXmlStreamReader.
class Entry : public QIODevice {
public:
    Entry(Package& p, const QString& name) : p_(p), name_(name)
    {
        const zip_int64_t i = p.index(name);
        if (i < 0) p.fail(QStringLiteral("缺少“%1”，不是有效的excel文件").arg(name));
        open(zip_uint64_t(i));
    }
    Entry(Package& p, zip_uint64_t i) : p_(p)
    {
        name_ = QString::fromUtf8(zip_get_name(p.zip_.get(), i, 0));
        open(i);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return end_ && QIODevice::atEnd(); }
    // Stops on the first failure: a cap, damaged data, a cancel.
    void check() const
    {
        if (cancelled_) throw Cancelled();
        if (!failure_.isEmpty()) p_.fail(failure_);
    }
    // Reads what the parser left, so that the CRC is checked.
    void finish()
    {
        char buf[65536];
        while (!end_ && failure_.isEmpty() && !cancelled_) readData(buf, sizeof buf);
        check();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (end_ || !failure_.isEmpty() || cancelled_) return -1;
        if (maxSize <= 0) return 0;
        // One byte more than the entry should hold shows a length that lies.
        const qint64 want = std::min(maxSize, size_ - read_ + 1);
        const zip_int64_t n = want > 0 ? zip_fread(file_.get(), data, zip_uint64_t(want)) : 0;
        if (n < 0) {
            const zip_error_t* e = zip_file_get_error(file_.get());
            failure_ = zip_error_code_zip(e) == ZIP_ER_CRC
                           ? QStringLiteral("其中的“%1”校验和（CRC）不符，文件已损坏").arg(name_)
                           : QStringLiteral("其中的“%1”已损坏").arg(name_);
            return -1;
        }
        read_ += n;
        if (read_ > size_) {
            failure_ = QStringLiteral("其中的“%1”解压后比记录的大小大，文件已损坏").arg(name_);
            return -1;
        }
        p_.done_ += n;
        if (p_.progress_ && !p_.progress_(p_.done_, p_.total_)) {
            cancelled_ = true;
            return -1;
        }
        if (n == 0) {
            end_ = true;
            if (read_ != size_) {
                failure_ = QStringLiteral("其中的“%1”不完整，文件已损坏").arg(name_);
                return -1;
            }
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void open(zip_uint64_t i)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(p_.zip_.get(), i, 0, &st) != 0) p_.fail(QStringLiteral("其中的“%1”已损坏").arg(name_));
        size_ = qint64(st.size);
        file_.reset(zip_fopen_index(p_.zip_.get(), i, 0));
        if (!file_) p_.fail(QStringLiteral("无法读取其中的“%1”（已损坏或加密）").arg(name_));
        p_.verified_.insert(i);
        QIODevice::open(QIODevice::ReadOnly);
    }

    Package& p_;
    QString name_;
    std::unique_ptr<zip_file_t, FileCloser> file_;
    qint64 size_ = 0, read_ = 0;
    bool end_ = false, cancelled_ = false;
    QString failure_;
};

void Package::verifyRest()
{
    const zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (verified_.contains(zip_uint64_t(i))) continue;
        const char* name = zip_get_name(zip_.get(), zip_uint64_t(i), 0);
        if (name && QByteArray(name).endsWith('/')) continue;  // a folder
        Entry(*this, zip_uint64_t(i)).finish();
    }
}

// An XML part read from the package; each token is taken only while the
// entry holds no failure.
class Part {
public:
    Part(Package& p, const QString& name) : entry_(p, name), x_(&entry_), p_(p), name_(name) {}
    QXmlStreamReader& xml() { return x_; }
    // The next token; false at the end and on an error (see finish).
    bool next()
    {
        if (x_.atEnd()) return false;
        x_.readNext();
        entry_.check();
        return !x_.hasError();
    }
    // The element's text, checked for the entry's failures.
    QString text()
    {
        const QString t = x_.readElementText();
        entry_.check();
        return t;
    }
    void finish(qint64 row = 0)
    {
        entry_.check();
        if (x_.hasError())
            p_.fail(QStringLiteral("其中的“%1”格式错误，文件已损坏").arg(name_), row);
        entry_.finish();
    }

private:
    Entry entry_;
    QXmlStreamReader x_;
    Package& p_;
    QString name_;
};

// The worksheet part of the workbook's first sheet, and whether dates count
// from 1904.
QString firstSheetPart(Package& p, bool* date1904)
{
    QString rid;
    {
        Part part(p, QStringLiteral("xl/workbook.xml"));
        QXmlStreamReader& x = part.xml();
        while (part.next()) {
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                *date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
            }
        }
        part.finish();
    }
    QString target;
    if (p.has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        Part part(p, QStringLiteral("xl/_rels/workbook.xml.rels"));
        QXmlStreamReader& x = part.xml();
        while (part.next()) {
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == rid)
                target = x.attributes().value(QLatin1String("Target")).toString();
        }
        part.finish();
    }
    if (target.isEmpty()) return QStringLiteral("xl/worksheets/sheet1.xml");
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// The text of an <si> or <is> element: its <t> runs, without phonetic runs.
QString stringItem(Part& part)
{
    QXmlStreamReader& x = part.xml();
    QString text;
    const QString end = x.name().toString();
    int phonetic = 0;
    while (part.next()) {
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic) text += part.text();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            else if (x.name() == end) break;
        }
    }
    return text;
}

QStringList sharedStrings(Package& p)
{
    QStringList out;
    if (!p.has(QStringLiteral("xl/sharedStrings.xml"))) return out;
    Part part(p, QStringLiteral("xl/sharedStrings.xml"));
    QXmlStreamReader& x = part.xml();
    qint64 chars = 0;
    while (part.next()) {
        if (!x.isStartElement() || x.name() != QLatin1String("si")) continue;
        if (out.size() >= MaxSharedStrings)
            p.fail(QStringLiteral("共享字符串超过%1个，文件太大或已损坏").arg(MaxSharedStrings));
        out << stringItem(part);
        chars += out.last().size();
        if (chars > MaxSharedChars)
            p.fail(QStringLiteral("共享字符串超过%1个字符，文件太大或已损坏").arg(MaxSharedChars));
    }
    part.finish();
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

// Cell styles and number formats a file may hold (the spreadsheet programs
// stop at 64000).
constexpr int MaxStyles = 100000;

// The shape of each cell style (index into cellXfs).
QVector<Shape> styleShapes(Package& p)
{
    QVector<Shape> out;
    if (!p.has(QStringLiteral("xl/styles.xml"))) return out;
    QHash<int, QString> codes;
    Part part(p, QStringLiteral("xl/styles.xml"));
    QXmlStreamReader& x = part.xml();
    bool inXfs = false;
    QVector<int> ids;
    while (part.next()) {
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                             x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs")) inXfs = true;
            else if (inXfs && x.name() == QLatin1String("xf")) ids << x.attributes().value(QLatin1String("numFmtId")).toInt();
            if (codes.size() + ids.size() > MaxStyles)
                p.fail(QStringLiteral("单元格格式超过%1个，文件已损坏").arg(MaxStyles));
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }
    part.finish();
    for (int id : std::as_const(ids)) out << shapeOfFormat(id, codes.value(id));
    return out;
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

// The text of a date or time cell; empty when its number is no day up to
// 9999-12-31 (infinite, not a number, or far beyond: a phone number typed
// into a date column).
QString serialText(const QString& stored, Shape shape, bool date1904)
{
    bool ok = false;
    const double serial = stored.toDouble(&ok);
    if (!ok || serial < 0) return stored;
    // Some days past the last one, checked again on the day itself below.
    if (!std::isfinite(serial) || serial > 3e6) return {};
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
    if (!day.isValid() || day > QDate(9999, 12, 31)) return {};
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

// A cell reference "AB12": column 27 (0-based) and row 12 (1-based; 0 when
// it has no digits). False when it is not a reference within the sheet
// limits; the digits and letters are counted before any arithmetic.
bool parseRef(QStringView ref, int* column, int* row)
{
    int i = 0, col = 0, r = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128; ++i) {
        if (i >= 3) return false;  // XFD is the last column
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    }
    if (i == 0 || col > MaxColumns) return false;
    const int letters = i;
    for (; i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9'; ++i) {
        if (i - letters >= 7) return false;  // 1048576 has seven digits
        r = r * 10 + (ref[i].unicode() - '0');
    }
    if (i != ref.size() || r > MaxRows || (i > letters && r == 0)) return false;
    *column = col - 1;
    *row = r;
    return true;
}

// Significant digits of a stored number ("1.5E-3": 2, "100": 1).
int significantDigits(QStringView stored)
{
    QString digits;
    for (QChar ch : stored) {
        if (ch == u'e' || ch == u'E') break;
        if (ch.isDigit()) digits += ch;
    }
    qsizetype a = 0, b = digits.size();
    while (a < b && digits[a] == u'0') ++a;
    while (b > a && digits[b - 1] == u'0') --b;
    return int(b - a);
}

// The text of a plain number cell; empty when its digits are not to be
// trusted. The spreadsheet programs keep 15 significant digits: a longer
// whole part (a card or identity number typed as a number) has already lost
// digits, while a longer fraction is the binary noise of a calculation and
// reads as its 15 digits.
QString plainNumber(const QString& stored)
{
    if (significantDigits(stored) <= 15) return numberText(stored);
    bool ok = false;
    const double d = stored.toDouble(&ok);
    if (!ok) return numberText(stored);
    const QString shown = QString::number(d, 'g', 15);
    if (std::fabs(d) >= 1e15 || std::fabs(shown.toDouble() - d) > std::fabs(d) * 1e-15) return {};
    return numberText(shown);
}

}  // namespace

Sheet readSheet(const QString& path, const Progress& progress)
{
    Package p(path, progress);
    bool date1904 = false;
    const QString partName = firstSheetPart(p, &date1904);
    const QStringList shared = sharedStrings(p);
    const QVector<Shape> shapes = styleShapes(p);

    Collector cells(path);
    Part part(p, partName);
    QXmlStreamReader& x = part.xml();
    int row = 0, col = -1;  // row 1-based
    while (part.next()) {
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const auto r = x.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const qint64 n = r.size() <= 7 ? r.toLongLong(&ok) : 0;
                if (!ok || n < 1 || n > MaxRows)
                    p.fail(QStringLiteral("行号“%1”超出工作表范围（1至%2行）").arg(r.left(20).toString()).arg(MaxRows));
                row = int(n);
            }
            if (row > MaxRows) p.fail(QStringLiteral("超出工作表范围（最多%1行）").arg(MaxRows));
            col = -1;
        } else if (x.name() == QLatin1String("c")) {
            const auto attrs = x.attributes();
            const auto ref = attrs.value(QLatin1String("r"));
            if (ref.isEmpty()) {
                ++col;
            } else {
                int refRow = 0;
                if (!parseRef(ref, &col, &refRow))
                    p.fail(QStringLiteral("单元格“%1”超出工作表范围（最多%2行、%3列）")
                               .arg(ref.left(20).toString())
                               .arg(MaxRows)
                               .arg(MaxColumns),
                           row);
            }
            if (col >= MaxColumns) p.fail(QStringLiteral("超出工作表范围（最多%1列）").arg(MaxColumns), row);
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString stored, inlineText;
            bool hasInline = false;
            while (part.next()) {
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) stored = part.text();
                    else if (x.name() == QLatin1String("is")) {
                        inlineText = stringItem(part);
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
                if (!ok || i < 0 || i >= shared.size())
                    p.fail(QStringLiteral("共享字符串“%1”不存在，文件已损坏").arg(stored.left(20)), row);
                text = shared[i];
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                text = inlineText;
            } else if (type == QLatin1String("b")) {
                text = stored == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = stored;
            } else if (!stored.isEmpty()) {
                const Shape shape = shapes.value(style, Shape::Plain);
                text = shape == Shape::Plain ? plainNumber(stored) : serialText(stored, shape, date1904);
                if (text.isEmpty())
                    p.fail((shape == Shape::Plain
                                ? QStringLiteral("数字“%1”超过15位有效数字，后面的数字已经丢失。")
                                : QStringLiteral("日期格式的单元格中的数字“%1”不是日期（最晚9999-12-31）。"))
                                   .arg(stored.left(40))
                               + QStringLiteral("请把这一列设置成文本格式，重新输入后再导入"),
                           row);
            }
            cells.add(row - 1, col, text);
        }
    }
    part.finish(row);
    p.verifyRest();
    return cells.take();
}

Sheet readCsv(const QString& path, const Progress& progress)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw XlsxError(fileFailure(path, f.errorString()));
    if (f.size() > MaxCsvBytes)
        throw XlsxError(fileFailure(path, QStringLiteral("文件超过%1，太大").arg(megabytes(MaxCsvBytes))));
    QString text;
    qint64 size = 0;  // progress counts the file's bytes
    {
        const QByteArray bytes = f.read(MaxCsvBytes + 1);
        size = bytes.size();
        if (bytes.size() > MaxCsvBytes)
            throw XlsxError(fileFailure(path, QStringLiteral("文件超过%1，太大").arg(megabytes(MaxCsvBytes))));
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            QStringDecoder gbk("GBK");
            text = gbk.isValid() ? QString(gbk.decode(bytes)) : QString::fromLocal8Bit(bytes);
        }
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    Collector cells(path);
    QString cell;
    int row = 0, col = 0, quoteRow = 0;
    bool quoted = false, any = false;
    auto endCell = [&] {
        cells.add(row, col++, cell);
        cell.clear();
        if (col > MaxColumns) throw XlsxError(fileFailure(path, QStringLiteral("超出工作表范围（最多%1列）").arg(MaxColumns), row + 1));
    };
    auto endRow = [&] {
        endCell();
        col = 0;
        if (++row > MaxRows) throw XlsxError(fileFailure(path, QStringLiteral("超出工作表范围（最多%1行）").arg(MaxRows)));
        any = false;
    };
    constexpr int Step = 1 << 16;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (progress && i % Step == 0 && !progress(size * i / text.size(), size)) throw Cancelled();
        const QChar ch = text[i];
        if (cell.size() > MaxCellChars)
            throw XlsxError(fileFailure(path, QStringLiteral("单元格的文字超过%1个字符").arg(MaxCellChars), row + 1));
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
            quoteRow = row + 1;
            any = true;
        } else if (ch == u',') {
            endCell();
            any = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endRow();
        } else {
            cell += ch;
            any = true;
        }
    }
    if (quoted)
        throw XlsxError(fileFailure(path, QStringLiteral("引号没有结束（少了后面的英文双引号\"）"), quoteRow));
    if (any || !cell.isEmpty()) endRow();
    if (progress && !progress(size, size)) throw Cancelled();
    return cells.take();
}

Sheet readTable(const QString& path, const Progress& progress)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) return readCsv(path, progress);
    return readSheet(path, progress);
}

}  // namespace sd::xlsx
