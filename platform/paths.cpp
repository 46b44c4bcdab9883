#include "paths.h"

#include <QCoreApplication>
#include <QDir>

namespace sd::Paths {

namespace {
QString g_home;

// A relative SHOPDESK_HOME names a folder below the working folder at the
// first look; the program changes its working folder afterwards, so the
// absolute path is kept.
QString envHome()
{
    static QString raw, absolute;
    const QString e = QString::fromLocal8Bit(qgetenv("SHOPDESK_HOME"));
    if (e != raw) {
        raw = e;
        absolute = e.isEmpty() ? QString() : QDir(e).absolutePath();
    }
    return absolute;
}
}  // namespace

void setHome(const QString& dir) { g_home = dir.isEmpty() ? dir : QDir(dir).absolutePath(); }

QString programDir()
{
    if (!g_home.isEmpty()) return g_home;
    if (const QString e = envHome(); !e.isEmpty()) return e;
    return QCoreApplication::applicationDirPath();
}

QString dataDir()
{
    if (!g_home.isEmpty()) return g_home;
    if (const QString e = envHome(); !e.isEmpty()) return e;
    return QDir::currentPath();
}

QString programFile(const QString& name) { return QDir(programDir()).filePath(name); }
QString dataFile(const QString& name) { return QDir(dataDir()).filePath(name); }

}  // namespace sd::Paths
