#include "inifile.h"

#include <QFile>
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

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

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

QStringList IniFile::readLines() const
{
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray data = f.readAll();
    // A UTF-8 byte order mark means the file was saved as UTF-8 by an editor.
    QString text = data.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(data.mid(3)) : fromGbk(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    bool inSection = false;
    for (const QString& line : readLines()) {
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
    QStringList lines = readLines();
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
    QSaveFile f(path_);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly)) throw IniError(f.errorString() + QStringLiteral(": ") + path_);
    f.write(toGbk(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    if (!f.commit()) throw IniError(f.errorString() + QStringLiteral(": ") + path_);
}

}  // namespace sd
