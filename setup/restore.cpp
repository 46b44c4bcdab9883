#include "restore.h"

#include "install.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <backup.h>
#include <kfini.h>

namespace sd::install {

namespace {

// Copies a file's bytes into `target` (a file made for it), keeping nothing
// of what target held.
void copyInto(const QString& source, const QString& target)
{
    QFile in(source), out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw InstallError(QStringLiteral("无法保留原来的 %1").arg(source));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) throw InstallError(QStringLiteral("无法读取 %1").arg(source));
        if (out.write(chunk) != chunk.size()) throw InstallError(QStringLiteral("无法写入 %1").arg(target));
    }
    if (!out.flush()) throw InstallError(QStringLiteral("无法写入 %1").arg(target));
}

}  // namespace

QString backupRefusal(const QString& file)
{
    if (QFileInfo(file).isSymLink())
        return QStringLiteral("%1 是符号链接：请直接指定备份文件本身").arg(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取 %1：%2").arg(file, f.errorString());
    if (f.read(16) != QByteArray("SQLite format 3", 16)) return QStringLiteral("%1 不是 SQLite 数据库文件").arg(file);
    f.close();
    if (const QString bad = backup::integrityProblem(file); !bad.isEmpty())
        return QStringLiteral("%1 已损坏（完整性检查未通过）：%2").arg(file, bad);
    try {
        if (const QString why = backup::schemaMismatch(file); !why.isEmpty())
            return QStringLiteral("%1 不是本系统的数据备份（%2）").arg(file, why);
    } catch (const backup::BackupError& e) {
        return e.text;
    }
    return {};
}

QString restore(const QString& file, const QString& dir)
{
    const QDir d(dir);
    if (!QFile::exists(d.filePath(QStringLiteral("buding.db"))) && !QFile::exists(d.filePath(QStringLiteral("kf.ini"))))
        throw InstallError(QStringLiteral("%1 不是 shopdesk 的安装文件夹").arg(dir));
    if (KfIni(d.filePath(QStringLiteral("kf.ini"))).network())
        throw InstallError(QStringLiteral("这是网络版的安装：数据在 PostgreSQL 服务器上，请用 pg_restore 恢复 pg_dump 的备份"));
    if (const QString why = backupRefusal(file); !why.isEmpty()) throw InstallError(why);

    const QString data = d.filePath(QStringLiteral("data.db"));
    if (QFileInfo(data).isSymLink())
        throw InstallError(QStringLiteral("%1 是符号链接，恢复会写到别处的文件里。没有做任何改动。").arg(data));
    if (QFileInfo(data).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        throw InstallError(QStringLiteral("备份文件就是当前的 data.db"));
    QString kept;
    try {
        if (QFile::exists(data)) {
            if (backup::integrityProblem(data).isEmpty()) {
                kept = backup::runKept(backup::Source{false, data, {}}, dir, QStringLiteral("data-恢复前-"));
            } else {
                // A damaged database (the usual reason to restore) is kept as
                // it is, file by file, and replaced whole.
                kept = backup::reserveFile(dir, QStringLiteral("data-恢复前-")
                                                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                           QStringLiteral(".db"));
                try {
                    copyInto(data, kept);
                    if (QFile::exists(data + QStringLiteral("-wal")) && !QFile::copy(data + QStringLiteral("-wal"), kept + QStringLiteral("-wal")))
                        throw InstallError(QStringLiteral("无法保留原来的 %1-wal").arg(data));
                } catch (...) {
                    QFile::remove(kept);
                    throw;
                }
                for (const QString suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                    QFile::remove(data + suffix);
            }
        }
        backup::copySqlite(file, data);
    } catch (const backup::BackupError& e) {
        throw InstallError(e.text);
    }
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return kept;
}

int restoreCommand(const QString& file, const QString& dir)
{
    QTextStream err(stderr);
    if (file.isEmpty() || dir.isEmpty()) {
        err << "shopdesk-setup: --restore needs a backup file and --dir (see --help)\n";
        return 2;
    }
    try {
        const QString kept = restore(file, dir);
        QTextStream out(stdout);
        if (!kept.isEmpty()) out << "previous data.db kept as " << kept << "\n";
        out << "restored " << file << " into " << QDir(dir).filePath(QStringLiteral("data.db")) << "\n";
        return 0;
    } catch (const InstallError& e) {
        err << "shopdesk-setup: " << e.text << "\n";
        return 1;
    }
}

}  // namespace sd::install
