#pragma once
// Where an installation keeps its files.
//
// The settings files (kf.ini, sz.ini, tsyq.ini, skin.skn, receipt templates)
// and linkconf live in the program's folder; the SQLite files data.db,
// buding.db and temp.db are opened relative to the working folder. The
// environment variable SHOPDESK_HOME points both at one installation folder
// (tests and the demo set-up use it); setHome() does the same in-process.
// A relative folder is taken from the working folder when first seen.
#include <QString>

namespace sd::Paths {

QString programDir();                 // settings and tools
QString dataDir();                    // database files
QString programFile(const QString& name);
QString dataFile(const QString& name);
void setHome(const QString& dir);     // both folders; empty restores the defaults

}  // namespace sd::Paths
