#include "report.h"

#include "escpos.h"
#include "money.h"
#include "reportcodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <optional>

namespace sd::report {

// ---- template text ---------------------------------------------------------

namespace {

struct Token {
    QString key;    // empty for a bare quoted text
    QString value;
    bool hasValue = false;
};

QString readQuoted(const QString& line, int& i, int lineNo)
{
    QString out;
    ++i;  // opening quote
    for (; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            ++i;
            return out;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line[++i];
            out += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            out += c;
        }
    }
    throw ReportError(QStringLiteral("小票模板第 %1 行：引号没有结束").arg(lineNo));
}

QVector<Token> tokenize(const QString& line, int lineNo)
{
    QVector<Token> tokens;
    int i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        if (line[i] == QLatin1Char('#')) break;
        Token t;
        if (line[i] == QLatin1Char('"')) {
            t.value = readQuoted(line, i, lineNo);
            t.hasValue = true;
        } else {
            while (i < line.size() && !line[i].isSpace() && line[i] != QLatin1Char('=')) t.key += line[i++];
            if (i < line.size() && line[i] == QLatin1Char('=')) {
                ++i;
                t.hasValue = true;
                if (i < line.size() && line[i] == QLatin1Char('"')) {
                    t.value = readQuoted(line, i, lineNo);
                } else {
                    while (i < line.size() && !line[i].isSpace()) t.value += line[i++];
                }
            }
        }
        tokens << t;
    }
    return tokens;
}

constexpr double PointsPerMm = 72 / 25.4;
// The most a template may ask for: no paper is a metre across, and no sheet
// holds more than a hundred labels across or down. Sizes and counts are held
// to these before any arithmetic on them.
constexpr double MaxLengthMm = 1000;
constexpr int MaxCount = 100;
// A template is a page of text; a larger file is not one.
constexpr qint64 MaxTemplateBytes = 1 << 20;

std::optional<double> length(QString text)
{
    double unit = 1;
    if (text.endsWith(QLatin1String("mm"))) {
        text.chop(2);
        unit = PointsPerMm;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < 0 || !std::isfinite(v)) return std::nullopt;
    return v * unit;
}

class Statement {
public:
    Statement(QVector<Token> tokens, int lineNo) : tokens_(std::move(tokens)), line_(lineNo) {}

    QString keyword() const { return tokens_.isEmpty() ? QString() : tokens_[0].key; }
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("小票模板第 %1 行：%2").arg(line_).arg(what));
    }
    const Token* find(const QString& key) const
    {
        for (int i = 1; i < tokens_.size(); ++i)
            if (tokens_[i].key == key) return &tokens_[i];
        return nullptr;
    }
    bool flag(const QString& key) const { return find(key) != nullptr; }
    // A length or size: points, or millimetres with the suffix "mm".
    double number(const QString& key, double def) const
    {
        const Token* t = find(key);
        if (!t) return def;
        const std::optional<double> v = t->hasValue ? length(t->value) : std::nullopt;
        if (!v) fail(QStringLiteral("%1 的值“%2”不是有效的数").arg(key, t->value));
        return capped(key, t->value, *v);
    }
    int count(const QString& key) const
    {
        const Token* t = find(key);
        if (!t) return 1;
        bool ok = false;
        const int v = t->value.toInt(&ok);
        if (!ok || v < 1) fail(QStringLiteral("%1 的值“%2”不是正整数").arg(key, t->value));
        if (v > MaxCount) fail(QStringLiteral("%1 的值“%2”太大（最多 %3）").arg(key, t->value).arg(MaxCount));
        return v;
    }
    // One length for all four sides, or four: left,top,right,bottom.
    QMarginsF margins() const
    {
        QVector<double> v;
        for (const QString& part : word(QStringLiteral("margin"), QStringLiteral("0")).split(QLatin1Char(','))) {
            const std::optional<double> d = length(part.trimmed());
            if (!d) fail(QStringLiteral("页边距“%1”不是有效的数").arg(part));
            v << capped(QStringLiteral("margin"), part, *d);
        }
        if (v.size() == 1) return QMarginsF(v[0], v[0], v[0], v[0]);
        if (v.size() != 4) fail(QStringLiteral("页边距写一个数或四个数（左,上,右,下）"));
        return QMarginsF(v[0], v[1], v[2], v[3]);
    }
    double capped(const QString& key, const QString& text, double points) const
    {
        if (points > MaxLengthMm * PointsPerMm)
            fail(QStringLiteral("%1 的值“%2”太大（最多 %3 毫米）").arg(key, text).arg(MaxLengthMm));
        return points;
    }
    int line() const { return line_; }
    QString word(const QString& key, const QString& def) const
    {
        const Token* t = find(key);
        return t ? t->value : def;
    }
    // The bare quoted text of an item, or its text= attribute.
    QString content() const
    {
        for (int i = 1; i < tokens_.size(); ++i)
            if (tokens_[i].key.isEmpty()) return tokens_[i].value;
        return word(QStringLiteral("text"), QString());
    }
    QString second() const { return tokens_.size() > 1 ? tokens_[1].key : QString(); }
    void allow(std::initializer_list<const char*> keys, bool bare) const
    {
        for (int i = 1; i < tokens_.size(); ++i) {
            const Token& t = tokens_[i];
            if (t.key.isEmpty()) {
                if (!bare) fail(QStringLiteral("这里不能有文字"));
                continue;
            }
            bool known = false;
            for (const char* k : keys) known = known || t.key == QLatin1String(k);
            if (!known) fail(QStringLiteral("不认识的属性“%1”").arg(t.key));
        }
    }

private:
    QVector<Token> tokens_;
    int line_;
};

QFont fontFrom(const Statement& s, const QFont& base)
{
    QFont f = base;
    const QString family = s.word(QStringLiteral("font"), s.word(QStringLiteral("family"), QString()));
    if (!family.isEmpty()) f.setFamily(family);
    const double size = s.number(QStringLiteral("size"), f.pointSizeF());
    if (size <= 0) s.fail(QStringLiteral("字号必须大于 0"));
    f.setPointSizeF(size);
    if (s.flag(QStringLiteral("bold"))) f.setBold(true);
    if (s.flag(QStringLiteral("italic"))) f.setItalic(true);
    return f;
}

Qt::Alignment alignmentFrom(const Statement& s)
{
    Qt::Alignment a;
    const QString h = s.word(QStringLiteral("align"), QStringLiteral("left"));
    if (h == QLatin1String("left")) a = Qt::AlignLeft;
    else if (h == QLatin1String("center")) a = Qt::AlignHCenter;
    else if (h == QLatin1String("right")) a = Qt::AlignRight;
    else s.fail(QStringLiteral("align 只能是 left、center 或 right"));
    const QString v = s.word(QStringLiteral("valign"), QStringLiteral("top"));
    if (v == QLatin1String("top")) a |= Qt::AlignTop;
    else if (v == QLatin1String("middle")) a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom")) a |= Qt::AlignBottom;
    else s.fail(QStringLiteral("valign 只能是 top、middle 或 bottom"));
    return a;
}

// Why the labels do not fit on the template's sheet; empty when they do.
QString sheetFault(const Template& t)
{
    const Sheet& sh = t.sheet;
    if (sh.isNull()) return {};
    if (sh.columns < 1 || sh.rows < 1 || sh.columns > MaxCount || sh.rows > MaxCount)
        return QStringLiteral("%1 列 × %2 行标签：每张标签纸最多 %3 列、%3 行").arg(sh.columns).arg(sh.rows).arg(MaxCount);
    const double across = sh.margins.left() + sh.margins.right() + sh.columns * t.width + (sh.columns - 1) * sh.gap;
    const double down = sh.margins.top() + sh.margins.bottom() + sh.rows * t.height + (sh.rows - 1) * sh.gap;
    const double slack = 0.01;
    if (across <= sh.width + slack && down <= sh.height + slack) return {};
    return QStringLiteral("%1 列 × %2 行标签（每张 %3 × %4 毫米）放不下 %5 × %6 毫米的标签纸")
        .arg(sh.columns)
        .arg(sh.rows)
        .arg(t.width / PointsPerMm, 0, 'g', 4)
        .arg(t.height / PointsPerMm, 0, 'g', 4)
        .arg(sh.width / PointsPerMm, 0, 'g', 4)
        .arg(sh.height / PointsPerMm, 0, 'g', 4);
}

}  // namespace

Template Template::parse(const QString& text)
{
    Template t;
    t.font = QFont(QStringLiteral("Noto Sans CJK SC"));
    t.font.setPointSizeF(9);
    bool havePage = false;
    int sheetLine = 0;
    Band* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const Statement s(tokenize(lines[n], n + 1), n + 1);
        const QString kw = s.keyword();
        if (kw.isEmpty()) continue;
        if (kw == QLatin1String("page")) {
            s.allow({"width", "height", "margin"}, false);
            t.width = s.number(QStringLiteral("width"), 0);
            t.height = s.number(QStringLiteral("height"), 0);
            if (t.width <= 0 || t.height <= 0) s.fail(QStringLiteral("页面需要宽度 width 和高度 height"));
            t.margins = s.margins();
            havePage = true;
        } else if (kw == QLatin1String("sheet")) {
            s.allow({"width", "height", "columns", "rows", "margin", "gap"}, false);
            if (sheetLine) s.fail(QStringLiteral("sheet 重复"));
            t.sheet.width = s.number(QStringLiteral("width"), 0);
            t.sheet.height = s.number(QStringLiteral("height"), 0);
            if (t.sheet.width <= 0 || t.sheet.height <= 0) s.fail(QStringLiteral("标签纸需要宽度 width 和高度 height"));
            t.sheet.columns = s.count(QStringLiteral("columns"));
            t.sheet.rows = s.count(QStringLiteral("rows"));
            t.sheet.margins = s.margins();
            t.sheet.gap = s.number(QStringLiteral("gap"), 0);
            sheetLine = s.line();
        } else if (kw == QLatin1String("font")) {
            s.allow({"family", "font", "size", "bold", "italic"}, false);
            t.font = fontFrom(s, t.font);
        } else if (kw == QLatin1String("band")) {
            s.allow({"title", "detail", "summary", "height"}, false);
            Band b;
            const QString kind = s.second();
            if (kind == QLatin1String("title")) b.kind = Band::Title;
            else if (kind == QLatin1String("detail")) b.kind = Band::Detail;
            else if (kind == QLatin1String("summary")) b.kind = Band::Summary;
            else s.fail(QStringLiteral("区域只能是 title、detail 或 summary"));
            if (t.band(b.kind)) s.fail(QStringLiteral("区域 %1 重复").arg(kind));
            if (!t.bands.isEmpty() && t.bands.last().kind > b.kind)
                s.fail(QStringLiteral("区域的次序是 title、detail、summary"));
            b.height = s.number(QStringLiteral("height"), 0);
            t.bands << b;
            current = &t.bands.last();
        } else if (kw == QLatin1String("text") || kw == QLatin1String("line") || kw == QLatin1String("barcode") ||
                   kw == QLatin1String("qrcode") || kw == QLatin1String("ean13")) {
            if (!current) s.fail(QStringLiteral("项目前面需要一行 band"));
            Item it;
            it.x = s.number(QStringLiteral("x"), 0);
            it.y = s.number(QStringLiteral("y"), 0);
            it.w = s.number(QStringLiteral("w"), 0);
            it.h = s.number(QStringLiteral("h"), 0);
            if (kw == QLatin1String("text")) {
                s.allow({"x", "y", "w", "h", "size", "bold", "italic", "font", "family", "align", "valign", "wrap", "text", "if"},
                        true);
                it.kind = Item::Text;
                it.font = fontFrom(s, t.font);
                it.align = alignmentFrom(s);
                it.wrap = s.flag(QStringLiteral("wrap"));
                it.text = s.content();
            } else if (kw == QLatin1String("line")) {
                s.allow({"x", "y", "w", "h", "pen", "dash", "if"}, false);
                it.kind = Item::Line;
                it.pen = s.number(QStringLiteral("pen"), 0.5);
                it.dash = s.flag(QStringLiteral("dash"));
            } else if (kw == QLatin1String("barcode") || kw == QLatin1String("ean13")) {
                s.allow({"x", "y", "w", "h", "text", "if"}, true);
                it.kind = kw == QLatin1String("barcode") ? Item::Barcode : Item::Ean13;
                it.text = s.content();
                it.font = t.font;  // the digits under an EAN-13
                if (it.w <= 0 || it.h <= 0) s.fail(QStringLiteral("条码需要宽度 w 和高度 h"));
            } else {
                s.allow({"x", "y", "size", "text", "if"}, true);
                it.kind = Item::QrCode;
                it.text = s.content();
                it.w = it.h = s.number(QStringLiteral("size"), 0);
                if (it.w <= 0) s.fail(QStringLiteral("二维码需要边长 size"));
            }
            it.when = s.word(QStringLiteral("if"), QString());
            current->items << it;
        } else {
            s.fail(QStringLiteral("不认识的语句“%1”").arg(kw));
        }
    }
    if (!havePage && (!t.bands.isEmpty() || sheetLine))
        throw ReportError(QStringLiteral("小票模板缺少 page 行（页面大小）"));
    if (const QString wrong = sheetFault(t); !wrong.isEmpty())
        throw ReportError(QStringLiteral("小票模板第 %1 行：%2").arg(sheetLine).arg(wrong));
    return t;
}

Template Template::load(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法读取小票模板“%1”：%2").arg(QFileInfo(file).fileName(), f.errorString()));
    const QByteArray text = f.read(MaxTemplateBytes + 1);
    if (text.size() > MaxTemplateBytes)
        throw ReportError(QStringLiteral("小票模板“%1”超过 %2 KB，不是小票模板").arg(QFileInfo(file).fileName()).arg(MaxTemplateBytes >> 10));
    if (text.trimmed().isEmpty())
        throw ReportError(QStringLiteral("小票模板“%1”是空文件，请在系统设置中重新设计小票").arg(QFileInfo(file).fileName()));
    try {
        return parse(QString::fromUtf8(text));
    } catch (const ReportError& e) {
        throw ReportError(QFileInfo(file).fileName() + QStringLiteral("：") + e.text);
    }
}

const Band* Template::band(Band::Kind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

Template Template::grownFor(int lines) const
{
    Template t = *this;
    const Band* detail = band(Band::Detail);
    if (lines <= 1 || !detail) return t;
    double needed = margins.top() + margins.bottom() + detail->height * lines;
    for (const Band& b : bands)
        if (b.kind != Band::Detail) needed += b.height;
    t.height = std::max(height, needed);
    return t;
}

// ---- filling and layout ----------------------------------------------------

QString fillFields(const QString& text, const std::function<QString(const QString&)>& lookup)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        const int end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0) {
            out += text.mid(i);
            break;
        }
        if (lookup) out += lookup(text.mid(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

namespace {

QString cellText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        try {
            return Money::fromVariant(v).toString();
        } catch (const MoneyError&) {  // beyond the range: printed as stored
            return v.toString();
        }
    default:
        return v.toString();
    }
}

// The largest QR code whose modules are at least a point across in an item
// of `size` points (version 1 always).
int qrVersionFor(double size) { return int(std::clamp(std::floor((size - 17) / 4), 1.0, 40.0)); }

// An item of a band whose top-left corner is at `band`, its fields filled.
Placed placeItem(const Item& it, QPointF band, const std::function<QString(const QString&)>& lookup)
{
    Placed placed{it, QString(), band + QPointF(it.x, it.y)};
    if (it.kind != Item::Line) placed.value = fillFields(it.text, lookup);
    const QByteArray qrData = placed.value.toUtf8();
    if (it.kind == Item::QrCode && !qrData.isEmpty() && codes::qrCode(qrData, qrVersionFor(it.w)).isEmpty())
        throw ReportError(QStringLiteral("二维码内容太长：“%1”有%2字节，二维码最多能容纳%3字节")
                              .arg(placed.value)
                              .arg(qrData.size())
                              .arg(codes::qrCapacity(qrVersionFor(it.w))));
    return placed;
}

// An item with a condition prints only when that variable has a value.
bool shown(const Item& it, const std::function<QString(const QString&)>& lookup)
{
    return it.when.isEmpty() || (lookup && !lookup(it.when).trimmed().isEmpty());
}

}  // namespace

Prepared prepare(const Template& t, const Data& data)
{
    Prepared p;
    p.pageSize = QSizeF(t.width, t.height);
    p.pages.resize(1);
    const double top = t.margins.top();
    const double bottom = t.height - t.margins.bottom();
    double y = top;
    auto place = [&](const Band& band, const std::function<QString(const QString&)>& lookup) {
        if (y + band.height > bottom && y > top) {
            p.pages.append(QVector<Placed>());
            y = top;
        }
        for (const Item& it : band.items)
            if (shown(it, lookup)) p.pages.last() << placeItem(it, QPointF(t.margins.left(), y), lookup);
        y += band.height;
    };
    auto variable = [&](const QString& name) { return data.variable ? data.variable(name) : QString(); };
    if (const Band* b = t.band(Band::Title)) place(*b, variable);
    if (const Band* b = t.band(Band::Detail))
        for (int row = 0; row < data.lines.size(); ++row)
            place(*b, [&](const QString& name) {
                const int col = data.lines.column(name);
                if (col >= 0) return cellText(data.lines.rows[row].value(col));
                if (name == QStringLiteral("序号")) return QString::number(row + 1);
                return variable(name);
            });
    if (const Band* b = t.band(Band::Summary)) place(*b, variable);
    return p;
}

Prepared prepareLabels(const Template& t, const QVector<std::function<QString(const QString&)>>& labels)
{
    if (const QString wrong = sheetFault(t); !wrong.isEmpty()) throw ReportError(wrong);
    const Sheet& sh = t.sheet;
    const int perPage = sh.isNull() ? 1 : sh.columns * sh.rows;
    Prepared p;
    p.pageSize = sh.isNull() ? QSizeF(t.width, t.height) : QSizeF(sh.width, sh.height);
    const Band* title = t.band(Band::Title);
    for (int i = 0; i < labels.size(); ++i) {
        const int at = i % perPage;
        if (at == 0) p.pages.append(QVector<Placed>());
        QPointF corner(t.margins.left(), t.margins.top());
        if (!sh.isNull())
            corner += QPointF(sh.margins.left() + at % sh.columns * (t.width + sh.gap),
                              sh.margins.top() + at / sh.columns * (t.height + sh.gap));
        if (title)
            for (const Item& it : title->items)
                if (shown(it, labels[i])) p.pages.last() << placeItem(it, corner, labels[i]);
    }
    return p;
}

QStringList Prepared::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size()) return out;
    for (const Placed& pl : pages[page])
        if (pl.item.kind == Item::Text) out << pl.value;
    return out;
}

namespace {

// Font sizes in points regardless of the device's resolution: the painter
// is already scaled to points.
QFont deviceFont(const QFont& f, const QPainter& painter, bool crisp)
{
    QFont out = f;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    out.setPointSizeF(f.pointSizeF() * 72.0 / (dpi > 0 ? dpi : 72));
    if (crisp) out.setStyleStrategy(QFont::NoAntialias);
    // In a PDF the text must read back as it was written: shaping gives the
    // CJK fonts' digits after a letter ("LS2024…") alternate glyphs that the
    // font's character map does not name, and PDF readers drop them.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf)
        out.setStyleStrategy(QFont::StyleStrategy(out.styleStrategy() | QFont::PreferNoShaping));
    return out;
}

// Width of one module in points, a whole number of device pixels where the
// device is coarse (thermal heads), so that all bars come out equal. A PDF
// (also what system printers are sent) keeps the exact width: whoever
// rasterises it at the printer's resolution rounds from there, and a grid
// of the writer's own units would only add a second rounding.
double moduleSize(const QPainter& painter, double available, int modules)
{
    const double pixelsPerPoint = painter.worldTransform().m11();
    double m = available / modules;
    const bool vector = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    if (!vector && pixelsPerPoint > 0 && pixelsPerPoint < 8) {
        const double px = std::floor(m * pixelsPerPoint);
        if (px >= 1) m = px / pixelsPerPoint;
    }
    return m;
}

// The dark modules of a one-row symbol as bars from `at`, `m` points per
// module, each as tall as `height` says for its first module.
void paintBars(QPainter& painter, const codes::Symbol& s, QPointF at, double m, const std::function<double(int)>& height)
{
    const QVector<bool>& row = s.rows.first();
    for (int x = 0; x < s.width;) {
        if (!row[x]) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < s.width && row[end] && height(end) == height(x)) ++end;
        painter.fillRect(QRectF(at.x() + x * m, at.y(), (end - x) * m, height(x)), Qt::black);
        x = end;
    }
}

// Human-readable text under a bar code, centred between `from` and `to`.
struct Caption {
    QString text;
    double from, to;
};

// The captions on one baseline in the one size that fits the smallest room.
void paintCaptions(QPainter& painter, QFont font, bool crisp, const QVector<Caption>& captions, double top, double height)
{
    font.setBold(false);
    font.setItalic(false);
    font.setPointSizeF(10);
    QFontMetricsF probe(deviceFont(font, painter, crisp), painter.device());
    double scale = height * 0.75 / probe.tightBoundingRect(QStringLiteral("0123456789")).height();
    for (const Caption& c : captions) scale = std::min(scale, (c.to - c.from) * 0.95 / probe.horizontalAdvance(c.text));
    font.setPointSizeF(10 * scale);
    const QFont f = deviceFont(font, painter, crisp);
    const QFontMetricsF fm(f, painter.device());
    painter.setFont(f);
    painter.setRenderHint(QPainter::Antialiasing, !crisp);
    const double baseline = top + height * 0.9;
    for (const Caption& c : captions)
        painter.drawText(QPointF((c.from + c.to - fm.horizontalAdvance(c.text)) / 2, baseline), c.text);
}

// An EAN-13 with its digits under the bars and the guard bars reaching
// down between them; anything else as Code 128 with its text under it.
void paintEan13(QPainter& painter, const Placed& pl, bool crisp)
{
    const Item& it = pl.item;
    codes::Symbol s = codes::ean13(pl.value);
    const bool ean = !s.isEmpty();
    if (!ean) s = codes::code128(pl.value);
    if (s.isEmpty()) return;
    // Quiet zones: EAN-13's first digit stands in its left one.
    const int left = ean ? 11 : 10, right = ean ? 7 : 10;
    const int total = left + s.width + right;
    const double m = moduleSize(painter, it.w, total);
    const double x0 = pl.origin.x() + (it.w - m * total) / 2 + left * m;
    const double textH = std::min(it.h / 3, it.w / total * 10);
    const double barH = it.h - textH;
    auto guard = [](int x) {
        return x < codes::Ean13LeftHalf || (x >= codes::Ean13CentreGuard && x < codes::Ean13RightHalf) ||
               x >= codes::Ean13EndGuard;
    };
    paintBars(painter, s, QPointF(x0, pl.origin.y()), m,
              [&](int x) { return ean && guard(x) ? barH + textH / 2 : barH; });
    auto at = [&](int module) { return x0 + module * m; };
    if (ean)
        paintCaptions(painter, it.font, crisp,
                    {{s.text.left(1), at(-left), at(-1)},
                     {s.text.mid(1, 6), at(codes::Ean13LeftHalf), at(codes::Ean13CentreGuard)},
                     {s.text.mid(7), at(codes::Ean13RightHalf), at(codes::Ean13EndGuard)}},
                    pl.origin.y() + barH, textH);
    else
        paintCaptions(painter, it.font, crisp, {{s.text, at(0), at(s.width)}}, pl.origin.y() + barH, textH);
}

void paintItem(QPainter& painter, const Placed& pl, const QSizeF& pageSize, bool crisp)
{
    const Item& it = pl.item;
    painter.setPen(Qt::black);
    // Bars and modules meet edge to edge: no soft seams between them.
    painter.setRenderHint(QPainter::Antialiasing, it.kind == Item::Text || it.kind == Item::Line ? !crisp : false);
    switch (it.kind) {
    case Item::Text: {
        const QFont f = deviceFont(it.font, painter, crisp);
        painter.setFont(f);
        const double w = it.w > 0 ? it.w : pageSize.width() - pl.origin.x();
        const double h = it.h > 0 ? it.h : QFontMetricsF(f, painter.device()).height();
        int flags = int(it.align);
        if (it.wrap) flags |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
        painter.drawText(QRectF(pl.origin, QSizeF(w, h)), flags, pl.value);
        break;
    }
    case Item::Line: {
        QPen pen(Qt::black, it.pen, it.dash ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(pl.origin, pl.origin + QPointF(it.w, it.h));
        break;
    }
    case Item::Barcode: {
        const codes::Symbol s = codes::code128(pl.value);
        if (s.isEmpty()) break;
        const double m = moduleSize(painter, it.w, s.width);
        paintBars(painter, s, pl.origin + QPointF((it.w - m * s.width) / 2, 0), m, [&](int) { return it.h; });
        break;
    }
    case Item::QrCode: {
        const codes::Symbol s = codes::qrCode(pl.value.toUtf8(), qrVersionFor(it.w));
        if (s.isEmpty()) break;
        const int n = s.width;
        const double m = moduleSize(painter, it.w, n);
        const QPointF o = pl.origin + QPointF((it.w - m * n) / 2, (it.w - m * n) / 2);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (s.rows[y][x]) painter.fillRect(QRectF(o.x() + x * m, o.y() + y * m, m, m), Qt::black);
        break;
    }
    case Item::Ean13:
        paintEan13(painter, pl, crisp);
        break;
    }
}

}  // namespace

void Prepared::paint(QPainter& painter, int page) const
{
    if (page < 0 || page >= pages.size()) return;
    const bool crisp = !painter.testRenderHint(QPainter::TextAntialiasing);
    for (const Placed& pl : pages[page]) paintItem(painter, pl, pageSize, crisp);
}

namespace {

QImage renderImage(const Prepared& p, int page, int widthPx, bool crisp)
{
    if (p.pageSize.width() <= 0 || widthPx <= 0) return {};
    const double scale = widthPx / p.pageSize.width();
    QImage img(widthPx, std::max(1, int(std::lround(p.pageSize.height() * scale))), QImage::Format_RGB32);
    img.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(scale * 72 / 0.0254));
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, !crisp);
    painter.setRenderHint(QPainter::TextAntialiasing, !crisp);
    painter.scale(scale, scale);
    p.paint(painter, page);
    return img;
}

}  // namespace

QImage Prepared::image(int page, int widthPx) const { return renderImage(*this, page, widthPx, false); }

// ---- output ----------------------------------------------------------------

namespace {

QString g_redirect;

void paintPages(const Prepared& report, QPagedPaintDevice& device, QPainter& painter, double resolution)
{
    painter.scale(resolution / 72.0, resolution / 72.0);
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0) device.newPage();
        report.paint(painter, i);
    }
}

QPageSize pageSizeOf(const Prepared& report)
{
    return QPageSize(report.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

}  // namespace

void writePdf(const Prepared& report, const QString& file)
{
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageSize(pageSizeOf(report));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("shopdesk"));
    QPainter painter;
    if (!painter.begin(&writer)) throw ReportError(QStringLiteral("无法写入文件“%1”").arg(file));
    paintPages(report, writer, painter, writer.resolution());
    if (!painter.end()) throw ReportError(QStringLiteral("无法写入文件“%1”").arg(file));
}

void setPrintRedirect(const QString& folder) { g_redirect = folder; }

QString printRedirect()
{
    if (!g_redirect.isEmpty()) return g_redirect;
    return qEnvironmentVariable("SHOPDESK_PRINT_TO_PDF");
}

void print(const Prepared& report, const PrinterTarget& target)
{
    if (report.pageCount() == 0 || report.pageSize.isEmpty()) return;
    if (target.kind == PrinterTarget::EscPos) {
        if (target.name.trimmed().isEmpty()) throw ReportError(QStringLiteral("没有设置小票打印机的接口"));
        QByteArray job;
        for (int i = 0; i < report.pageCount(); ++i)
            job += escpos::rasterJob(renderImage(report, i, target.dots, true));
        try {
            escpos::writeDevice(target.name, job);
        } catch (const DeviceError& e) {
            throw ReportError(QStringLiteral("小票打印机“%1”无法打印：%2").arg(target.name, e.text));
        }
        return;
    }
    const QString folder = printRedirect();
    if (!folder.isEmpty()) {
        QDir dir(folder);
        int n = 1;
        while (dir.exists(QStringLiteral("print-%1.pdf").arg(n, 3, 10, QLatin1Char('0')))) ++n;
        writePdf(report, dir.filePath(QStringLiteral("print-%1.pdf").arg(n, 3, 10, QLatin1Char('0'))));
        return;
    }
    const QPrinterInfo info = target.name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(target.name);
    if (info.isNull()) {
        throw ReportError(target.name.isEmpty()
                              ? QStringLiteral("没有默认打印机，%1无法打印。").arg(target.document)
                              : QStringLiteral("找不到打印机“%1”，%2无法打印。").arg(target.name, target.document));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(report));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(target.document);
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("打印机“%1”无法打印。").arg(info.printerName()));
    paintPages(report, printer, painter, printer.resolution());
    if (!painter.end()) throw ReportError(QStringLiteral("打印机“%1”无法打印。").arg(info.printerName()));
}

}  // namespace sd::report
