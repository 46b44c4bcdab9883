#include "offlinestate.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <db.h>

namespace sd::offline {

namespace {
std::atomic<bool> offline{false};
}

bool isOffline() { return offline.load(); }
void setOffline(bool o) { offline.store(o); }

QString serverNeeded(const QString& what)
{
    return QStringLiteral("服务器连接已断开（离线），不能") + what + QStringLiteral("，请等连接恢复后再试");
}

QString localCopyFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("local.db")); }

bool hasLocalCopy(const QString& folder)
{
    const QString file = localCopyFile(folder);
    if (!QFile::exists(file)) return false;
    try {
        Db local;
        local.openExistingSqlite(file, {QStringLiteral("登陆")});
        return selectAll(local, QStringLiteral("select count(*) from 登陆")).rows.value(0).value(0).toInt() > 0;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace sd::offline
