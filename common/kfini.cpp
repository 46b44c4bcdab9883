#include "kfini.h"

#include "scramble.h"

namespace sd {

namespace {
const QString Key = QStringLiteral("值");
const QString RunMode = QStringLiteral("运行模式");
const QString Server = QStringLiteral("服务器");
const QString Database = QStringLiteral("数据库名");
const QString User = QStringLiteral("用户名");
const QString Password = QStringLiteral("密码");
const QString Wait = QStringLiteral("语句超时");
}  // namespace

KfIni::KfIni(const QString& path) : ini_(path, IniFile::Access::OwnerOnly) {}

// A kf.ini that cannot be read as text is refused, never taken as empty: the
// standalone mode of a network workstation would sell into a stray data.db.
QString KfIni::read(const QString& section) const
{
    ini_.requireText();
    return ini_.readString(section, Key, QStringLiteral("default"));
}

void KfIni::write(const QString& section, const QString& value)
{
    ini_.requireText();
    ini_.writeString(section, Key, value);
}

QString KfIni::runMode() const
{
    const QString v = read(RunMode);
    return v.isEmpty() ? Standalone : v;
}

KfIni::Connection KfIni::connection() const
{
    Connection c;
    c.server = read(Server);
    c.user = read(User);
    c.password = IniFile::fromGbk(UnscramblePassword(IniFile::toGbk(read(Password))));
    c.database = read(Database);
    return c;
}

int KfIni::waitSeconds() const
{
    bool ok = false;
    const int s = read(Wait).toInt(&ok);
    return ok && s >= 1 ? s : DefaultWaitSeconds;
}

void KfIni::setRunMode(const QString& mode) { write(RunMode, mode); }

void KfIni::setWaitSeconds(int seconds) { write(Wait, QString::number(seconds)); }

void KfIni::setConnection(const Connection& c)
{
    if (!IniFile::fitsGbk(c.password))
        throw IniError(QStringLiteral("密码中有 GBK 编码表示不了的字符（如表情符号或生僻字），密码没有保存。"
                                      "请换一个只含字母、数字、符号和常用汉字的密码。"));
    const QString scrambled = IniFile::fromGbk(ScramblePassword(IniFile::toGbk(c.password)));
    for (const QString& v : {c.server, c.database, c.user})
        if (!ini_.canStore(v))
            throw IniError(QStringLiteral("“%1”中有 GBK 编码表示不了的字符，设置没有保存。").arg(v));
    write(Server, c.server);
    write(Database, c.database);
    write(User, c.user);
    write(Password, scrambled);
}

}  // namespace sd
