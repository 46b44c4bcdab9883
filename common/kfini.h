#pragma once
// kf.ini: the run mode and the network mode's connection, read and written
// here only (by shopdesk at start-up, by linkconf and by the installer).
//
// Each setting is a section of its own with the key "值"; every read passes
// the default "default" and uses what it gets as it is. The password is kept
// scrambled (scramble.h), which only hides it from a glance: the file's
// owner-only permission is what protects it, so kf.ini is always written
// readable and writable by its owner alone.
//
// A kf.ini that is there but no text (IniFile::requireText) makes every read
// and write throw IniError naming it.
//
//   [运行模式]  "单机版" or "网络版" (exactly); anything else is standalone
//   [服务器]    PostgreSQL server, "host" or "host:port"
//   [数据库名]  database name
//   [用户名]    user
//   [密码]      scrambled password
//   [语句超时]  seconds a statement may wait (for a lock or the server)
//               before it fails; a whole number from 1, default 30
#include "inifile.h"

namespace sd {

class KfIni {
public:
    struct Connection {
        QString server, database, user;
        QString password;  // plain
    };
    static inline const QString Standalone = QStringLiteral("单机版");
    static inline const QString Network = QStringLiteral("网络版");
    static constexpr int DefaultWaitSeconds = 30;

    explicit KfIni(const QString& path);
    QString path() const { return ini_.path(); }

    QString runMode() const;
    bool network() const { return runMode() == Network; }
    Connection connection() const;
    int waitSeconds() const;

    void setRunMode(const QString& mode);
    void setWaitSeconds(int seconds);
    // Writes server, database name, user and password in this order. A
    // password that GBK cannot hold (the scrambling works on GBK bytes), or a
    // value the file cannot store, is refused with an IniError before
    // anything is written.
    void setConnection(const Connection& c);

private:
    QString read(const QString& section) const;
    void write(const QString& section, const QString& value);
    IniFile ini_;
};

}  // namespace sd
