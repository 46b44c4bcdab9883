#pragma once
// Creating an installation: the main database, buding.db, temp.db, the admin
// operator, the settings files, and optionally the demo shop.
#include <QString>
#include <db.h>
#include <stdexcept>

namespace sd::install {

struct Options {
    QString dir;                // installation folder (settings and SQLite files)
    bool network = false;       // PostgreSQL main database
    PgParams pg;                // when network
    QString adminPassword;
    bool demo = false;
};

class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& m) : std::runtime_error(m.toStdString()), text(m) {}
    QString text;
};

// Creates everything; refuses (InstallError) when the folder or database
// already holds an installation. Never drops or overwrites data.
void create(const Options& o);

// Brings an installation made by an older version up to this one: a new
// buding.db with every upgrade statement this version knows (the main
// database follows at the next start of shopdesk) and the shipped files the
// folder lacks (files already there are kept). Refuses (InstallError) a folder
// without an installation or one that anybody may write to. Never touches the
// main database or the settings.
void upgrade(const QString& dir);

// The pieces, for tests that build their own databases.
void createMainSchema(Db& main);  // tables, indexes, version row
void addAdmin(Db& main, const QString& password);
void createPatchDatabase(const QString& file);
void createScratchDatabase(const QString& file);
void loadDemo(Db& main);
// Copies the shipped files (skin, receipt templates) into dir, keeping files already there.
void copyShippedFiles(const QString& dir);

}  // namespace sd::install
