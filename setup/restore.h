#pragma once
// Restoring a backup of the main database (standalone mode) into an installation.
#include <QString>

namespace sd::install {

// Why `file` is not a backup of this system's main database (not a SQLite
// file, damaged, or without the shop's tables); empty when it is one.
QString backupRefusal(const QString& file);

// Restores `file` into the installation in `dir`: the current data.db is first
// kept beside it as data-恢复前-yyyyMMdd-HHmmss.db, then the backup is copied
// into data.db with SQLite's online backup (a damaged data.db is kept file by
// file and replaced whole). Returns the kept file's path
// (empty when the installation had no data.db). Throws InstallError and then
// leaves data.db as it was.
QString restore(const QString& file, const QString& dir);

// `shopdesk-setup --restore FILE --dir DIR`: prints the outcome, returns the exit code.
int restoreCommand(const QString& file, const QString& dir);

}  // namespace sd::install
