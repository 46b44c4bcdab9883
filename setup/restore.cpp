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

// Tables every main database of the shop has had since its first version.
const char* const ShopTables[] = {"版本号", "登陆", "商品列表", "库存总表", "库存尺码表", "零售会员", "销售总表", "销售明细表"};

}  // namespace

QString backupRefusal(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取 %1：%2").arg(file, f.errorString());
    if (f.read(16) != QByteArray("SQLite format 3", 16)) return QStringLiteral("%1 不是 SQLite 数据库文件").arg(file);
    f.close();
    if (const QString bad = backup::integrityProblem(file); !bad.isEmpty())
        return QStringLiteral("%1 已损坏（完整性检查未通过）：%2").arg(file, bad);
    QStringList tables, missing;
    try {
        tables = backup::tableNames(file);
    } catch (const backup::BackupError& e) {
        return e.text;
    }
    for (const char* t : ShopTables)
        if (!tables.contains(QString::fromUtf8(t))) missing << QString::fromUtf8(t);
    if (!missing.isEmpty())
        return QStringLiteral("%1 不是本系统的数据备份（缺少表：%2）").arg(file, missing.join(QStringLiteral("、")));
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
    if (QFileInfo(data).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        throw InstallError(QStringLiteral("备份文件就是当前的 data.db"));
    QString kept;
    try {
        if (QFile::exists(data)) {
            kept = d.filePath(QStringLiteral("data-恢复前-%1.db")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            if (backup::integrityProblem(data).isEmpty()) {
                backup::writeCheckedCopy(data, kept);
            } else {
                // A damaged database (the usual reason to restore) is kept as
                // it is, file by file, and replaced whole.
                for (const QString suffix : {QString(), QStringLiteral("-wal")}) {
                    if (QFile::exists(data + suffix) && !QFile::copy(data + suffix, kept + suffix))
                        throw InstallError(QStringLiteral("无法保留原来的 %1").arg(data + suffix));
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
