#pragma once
// Windows-style INI files: kf.ini, sz.ini, tsyq.ini.
//
// Every read names a section, one key and a default; the value comes back with
// the blanks around it dropped, or the default when the section or key is
// missing. Every write goes to disk at once (like WritePrivateProfileString),
// keeping all other lines of the file as they were. Section and key names
// compare without regard to ASCII letter case, as on Windows.
//
// The files are GBK as Windows tools write them, but an editor may have saved
// one as UTF-8 (with or without a byte-order mark) or as UTF-16 with a
// byte-order mark. The encoding is taken from the file: a byte-order mark
// names it; otherwise text that is valid UTF-8 and not plain ASCII is UTF-8;
// anything else is GBK. A write keeps the file's encoding; a new file is GBK.
//
// A settings file is small. One beyond MaxSettingsFileSize is refused with
// an IniError naming it, instead of being parsed over and over.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sd {

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

inline constexpr qint64 MaxSettingsFileSize = 1024 * 1024;

// The bytes of a settings or skin file: empty when the file is missing or
// unreadable; IniError when it is larger than MaxSettingsFileSize.
QByteArray readSettingsFile(const QString& path);

class IniFile {
public:
    enum class Encoding { Gbk, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };
    // OwnerOnly: the file holds a secret; every write leaves it readable and
    // writable by its owner only, whatever the umask. Other files are created
    // owner-writable and readable by all, and keep their permissions after.
    enum class Access { Shared, OwnerOnly };

    explicit IniFile(QString path, Access access = Access::Shared);

    QString path() const { return path_; }
    // Throws IniError only for a file that is too large.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Throws IniError when the file cannot be written, or when the value
    // holds characters that the file's encoding cannot store (nothing is
    // written then).
    void writeString(const QString& section, const QString& key, const QString& value);

    // The encoding of the file as it is on disk (Gbk when it is missing).
    Encoding encoding() const;
    // Throws IniError naming the file when it is there but is no text in any
    // of the encodings above (UTF-16 without a byte-order mark, a binary
    // file): what it says cannot be known. A missing file is fine.
    void requireText() const;
    // Whether bytes decode without error in an encoding and hold no control
    // characters but tabs and line ends, nor replacement characters.
    static bool isText(const QByteArray& bytes, Encoding e);
    // Whether text survives being written in this file's encoding.
    bool canStore(const QString& text) const;

    // GBK helpers, shared with everything that reads or writes ANSI text.
    static QString fromGbk(const QByteArray& bytes);
    static QByteArray toGbk(const QString& text);
    static bool fitsGbk(const QString& text);  // toGbk loses nothing

    static Encoding detect(const QByteArray& bytes);
    static QString decode(const QByteArray& bytes, Encoding e);
    static QByteArray encode(const QString& text, Encoding e);

private:
    struct Content {
        QStringList lines;
        Encoding encoding = Encoding::Gbk;
    };
    Content load() const;
    QString path_;
    Access access_;
};

}  // namespace sd
