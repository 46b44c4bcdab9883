#include "inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

namespace sd {

namespace {

bool isSectionLine(const QString& trimmed, QString* name)
{
    if (!trimmed.startsWith(u'[')) return false;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0) return false;
    if (name) *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool splitKey(const QString& line, QString* key, QString* value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    *key = line.left(eq).trimmed();
    if (value) *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");

// Well-formed UTF-8: no stray continuation bytes, overlong forms,
// surrogates or code points beyond U+10FFFF.
bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        int more = 0;
        uint cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + more >= n) return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray readSettingsFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Read one byte more than allowed: works for files whose size the system
    // does not report, too.
    QByteArray data = f.read(MaxSettingsFileSize + 1);
    if (data.size() > MaxSettingsFileSize)
        throw IniError(QStringLiteral("设置文件“%1”超过 %2 KB，不像是本系统的设置文件，没有读取。"
                                      "请检查这个文件，或把它删除后重新设置。")
                           .arg(QFileInfo(path).absoluteFilePath())
                           .arg(MaxSettingsFileSize / 1024));
    return data;
}

IniFile::IniFile(QString path, Access access) : path_(std::move(path)), access_(access) {}

QString IniFile::fromGbk(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

QByteArray IniFile::toGbk(const QString& text)
{
    QStringEncoder enc("GBK");
    if (!enc.isValid()) return text.toLocal8Bit();
    return enc.encode(text);
}

bool IniFile::fitsGbk(const QString& text) { return fromGbk(toGbk(text)) == text; }

IniFile::Encoding IniFile::detect(const QByteArray& bytes)
{
    if (bytes.startsWith(Utf8Bom)) return Encoding::Utf8Bom;
    if (bytes.startsWith(Utf16LeBom)) return Encoding::Utf16LeBom;
    if (bytes.startsWith(Utf16BeBom)) return Encoding::Utf16BeBom;
    if (!isAscii(bytes) && isValidUtf8(bytes)) return Encoding::Utf8;
    return Encoding::Gbk;
}

QString IniFile::decode(const QByteArray& bytes, Encoding e)
{
    switch (e) {
    case Encoding::Gbk: return fromGbk(bytes);
    case Encoding::Utf8: return QString::fromUtf8(bytes);
    case Encoding::Utf8Bom: return QString::fromUtf8(bytes.mid(Utf8Bom.size()));
    case Encoding::Utf16LeBom: return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    case Encoding::Utf16BeBom: return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    }
    return {};
}

QByteArray IniFile::encode(const QString& text, Encoding e)
{
    switch (e) {
    case Encoding::Gbk: return toGbk(text);
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Utf8Bom: return Utf8Bom + text.toUtf8();
    case Encoding::Utf16LeBom: return Utf16LeBom + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    case Encoding::Utf16BeBom: return Utf16BeBom + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text));
    }
    return {};
}

IniFile::Content IniFile::load() const
{
    const QByteArray data = readSettingsFile(path_);
    Content c;
    c.encoding = detect(data);
    QString text = decode(data, c.encoding);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    c.lines = text.split(u'\n');
    if (!c.lines.isEmpty() && c.lines.last().isEmpty()) c.lines.removeLast();
    return c;
}

IniFile::Encoding IniFile::encoding() const { return load().encoding; }

bool IniFile::isText(const QByteArray& bytes, Encoding e)
{
    QString text;
    switch (e) {
    case Encoding::Gbk: {
        QStringDecoder dec("GBK");
        if (!dec.isValid()) return !bytes.contains('\0');
        text = dec.decode(bytes);
        if (dec.hasError()) return false;
        break;
    }
    case Encoding::Utf8:
    case Encoding::Utf8Bom: text = decode(bytes, e); break;  // detect() has checked it
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
        QStringDecoder dec(e == Encoding::Utf16LeBom ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = dec.decode(bytes.mid(2));
        if (dec.hasError() || bytes.size() % 2 != 0) return false;
        break;
    }
    }
    // Decoders replace what they cannot read by U+FFFD (or by the control
    // character SUB), whether or not they report an error.
    for (const QChar c : std::as_const(text)) {
        if (c == QChar::ReplacementCharacter) return false;
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') return false;
    }
    return true;
}

void IniFile::requireText() const
{
    const QByteArray data = readSettingsFile(path_);
    if (!isText(data, detect(data)))
        throw IniError(QStringLiteral("设置文件“%1”无法读取：它不是文本（可能是用 UTF-16 保存却没有字节顺序标记，"
                                      "或者文件已损坏）。请用记事本以 ANSI 或 UTF-8 编码重新保存它，或把它删除后重新设置。")
                           .arg(QFileInfo(path_).absoluteFilePath()));
}

bool IniFile::canStore(const QString& text) const { return encoding() != Encoding::Gbk || fitsGbk(text); }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    bool inSection = false;
    for (const QString& line : load().lines) {
        const QString t = line.trimmed();
        QString name;
        if (isSectionLine(t, &name)) {
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection || t.startsWith(u';')) continue;
        QString k, v;
        if (splitKey(t, &k, &v) && sameName(k, key)) return v;
    }
    return def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Content c = load();
    QStringList& lines = c.lines;
    if (c.encoding == Encoding::Gbk && !fitsGbk(section + key + value))
        throw IniError(QStringLiteral("“%1”中有 GBK 编码保存不了的字符（如表情符号或生僻字），没有写入 %2。")
                           .arg(value, path_));
    const QString entry = key + u'=' + value;
    qsizetype sectionAt = -1, insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString t = lines[i].trimmed();
        QString name;
        if (isSectionLine(t, &name)) {
            if (sectionAt >= 0) break;  // end of our section
            if (sameName(name, section)) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionAt < 0) continue;
        QString k;
        if (!t.startsWith(u';') && splitKey(t, &k, nullptr) && sameName(k, key)) {
            lines[i] = entry;
            done = true;
        } else if (!t.isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            lines << u'[' + section + u']' << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    const bool existed = QFile::exists(path_);
    QSaveFile f(path_);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly)) throw IniError(f.errorString() + QStringLiteral(": ") + path_);
    // Set before the first byte is written, so that a secret is never
    // readable by others, not even for a moment.
    if (access_ == Access::OwnerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else if (!existed)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther);
    f.write(encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"), c.encoding));
    if (!f.commit()) throw IniError(f.errorString() + QStringLiteral(": ") + path_);
}

}  // namespace sd
