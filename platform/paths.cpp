#include "paths.h"

#include <QCoreApplication>
#include <QDir>

namespace sd::Paths {

namespace {
QString g_home;

QString envHome() { return QString::fromLocal8Bit(qgetenv("SHOPDESK_HOME")); }
}  // namespace

void setHome(const QString& dir) { g_home = dir; }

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
