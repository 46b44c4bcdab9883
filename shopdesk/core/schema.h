#pragma once
// The description of every table of the three databases, and the DDL that
// the installer generates from it for SQLite and PostgreSQL. The program
// itself never creates tables; shopdesk-setup and the tests do.
#include <QString>
#include <QStringList>
#include <QVector>
#include <dataset.h>
#include <db.h>

namespace sd::schema {

enum class ColKind { AutoId, Text, NoCaseText, Number, Integer, DateTime };

struct Column {
    QString name;
    ColKind kind;
};

struct Table {
    QString name;
    QVector<Column> columns;
    QVector<QStringList> uniqueKeys;  // each a list of columns
    QVector<QStringList> indexes;
};

enum class Database { Main, Patch, Scratch };

const QVector<Table>& tables(Database which);
// A table's key (its id column, else its first unique key) and the lengths
// of its text columns, for the data sets that edit it; empty when unknown.
TableInfo tableInfo(const QString& table);
// CREATE TABLE and CREATE INDEX statements for one database on one engine.
QStringList ddl(Database which, DbKind kind);
// PostgreSQL only: the trigram indexes for searching a part of 货号 in
// 库存总表 and 商品列表 (needs the pg_trgm extension).
QStringList substringIndexes();
// SQLite only: the FTS5 trigram index 商品列表_货号 of 商品列表.货号 and the
// triggers that keep it in step (the till's article search uses it).
QStringList articleNumberIndex();
// The indexes of the main database that later versions added, as statements
// an installation may run again and again (create index if not exists): every
// plain index, and on PostgreSQL the trigram indexes. SQLite's full-text index
// is left out: its triggers would break every new article where the library
// lacks FTS5.
QStringList upgradeIndexes(DbKind kind);
// The version in buding.db under which upgradeIndexes() reach installations
// of this version and older.
inline const QString IndexUpgradeVersion = QStringLiteral("201209170001");
// The version in buding.db under which the unit bar codes (商品条码) reach
// older installations.
inline const QString UnitCodeUpgradeVersion = QStringLiteral("201209170002");
// The main database's tables added under `version`, with their indexes, as
// statements an installation may run again and again (create table / create
// unique index / create index if not exists), generated from the same
// description as ddl().
QStringList upgradeTables(DbKind kind, const QString& version);
// Whether a main table came with a later version (an older database lacks it
// until its next start).
bool addedLater(const QString& table);
// Every later version's statements for buding.db's 命令表, oldest first.
struct Upgrade {
    QString version;
    QStringList statements;
};
QVector<Upgrade> upgrades(DbKind kind);
// Creates every table and index of `which` in `db`; also the trigram
// indexes when the server (pg_trgm) or the library (FTS5) allows them.
void create(Db& db, Database which);

// The version this build of the program knows, without dots.
inline const QString CurrentVersion = QStringLiteral("201209170000");
inline const QString CurrentVersionText = QStringLiteral("2012.09.17.00.00");

}  // namespace sd::schema
