#pragma once
// Restoring a backup of the main database (standalone mode) into an installation.
#include <QString>

namespace sd::install {

// Why `file` is not a backup of this system's main database (a symbolic link,
// not a SQLite file, damaged, or without the tables and columns of the schema
// description); empty when it is one.
QString backupRefusal(const QString& file);

// Restores `file` into the installation in `dir`: the current data.db is first
// kept beside it as data-恢复前-yyyyMMdd-HHmmss.db (-2, -3 … when that name is
// taken: a kept copy never replaces another), then the backup is copied into
// data.db with SQLite's online backup (a damaged data.db is kept file by file
// and replaced whole). A data.db that is a symbolic link is refused. Returns the kept file's path
// (empty when the installation had no data.db). Throws InstallError and then
// leaves data.db as it was.
QString restore(const QString& file, const QString& dir);

// `shopdesk-setup --restore FILE --dir DIR`: prints the outcome, returns the exit code.
int restoreCommand(const QString& file, const QString& dir);

}  // namespace sd::install
