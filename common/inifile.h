#pragma once
// Windows-style INI files in the GBK code page: kf.ini, sz.ini, tsyq.ini.
//
// Every read names a section, one key and a default; the value comes back with
// the blanks around it dropped, or the default when the section or key is
// missing. Every write goes to disk at once (like WritePrivateProfileString),
// keeping all other lines of the file as they were. Section and key names
// compare without regard to ASCII letter case, as on Windows.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sd {

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

class IniFile {
public:
    explicit IniFile(QString path);

    QString path() const { return path_; }
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Throws IniError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);

    // GBK helpers, shared with everything that reads or writes ANSI text.
    static QString fromGbk(const QByteArray& bytes);
    static QByteArray toGbk(const QString& text);

private:
    QStringList readLines() const;
    QString path_;
};

}  // namespace sd
