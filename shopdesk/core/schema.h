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
    // The version that added the column to a table older than it (see
    // upgrades()); empty for the table's own columns. Such columns stand
    // last in their table, oldest version first, as "alter table … add
    // column" leaves them in an older installation.
    QString since = {};
};

// An index a later version added to a table older than it. It carries its
// own name: the numbered names of the first version's indexes stay put.
struct LaterIndex {
    QString name;
    QStringList columns;
    bool unique;
    QString since;
    // A partial index: the rows it holds (a condition on the table's columns).
    QString where = {};
};

struct Table {
    QString name;
    QVector<Column> columns;
    QVector<QStringList> uniqueKeys;  // each a list of columns
    QVector<QStringList> indexes;
    QVector<LaterIndex> laterIndexes = {};
    // A key of its own: the table is stored in its order (SQLite: without
    // rowid) and needs no index beside it.
    QStringList primaryKey = {};
};

enum class Database { Main, Patch, Scratch };

const QVector<Table>& tables(Database which);
// A table's key (its id column, else its primary or first unique key) and
// the lengths of its text columns, for the data sets that edit it; empty
// when unknown.
TableInfo tableInfo(const QString& table);
// CREATE TABLE and CREATE INDEX statements for one database on one engine.
QStringList ddl(Database which, DbKind kind);
// PostgreSQL only: the trigram indexes for searching a part of 货号 in
// 库存总表 and 商品列表 (needs the pg_trgm extension), and their pair
// indexes: the trigrams of 货号 with every character twice, which find a
// part of two characters.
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
// Versions in buding.db of the later beyond-first features. Each tags the
// tables, columns and indexes it adds; upgrades() gathers them.
inline const QString SafetyUpgradeVersion = QStringLiteral("201209170003");
inline const QString BackOfficeUpgradeVersion = QStringLiteral("201209170004");
inline const QString TenderUpgradeVersion = QStringLiteral("201209170005");
inline const QString StockLedgerUpgradeVersion = QStringLiteral("201209170006");
inline const QString ReturnUpgradeVersion = QStringLiteral("201209170007");
inline const QString CostUpgradeVersion = QStringLiteral("201209170008");
inline const QString OfflineUpgradeVersion = QStringLiteral("201209170009");
inline const QString AnalysisUpgradeVersion = QStringLiteral("201209170010");
// The sales query's covering index of the sale lines (and on PostgreSQL
// once the pair indexes of the article searches, which
// PairSearchUpgradeVersion drops again).
inline const QString SearchUpgradeVersion = QStringLiteral("201209170012");
// The character pairs of 货号 (ArticlePairTable) and their triggers; on
// PostgreSQL they replace the pair indexes of SearchUpgradeVersion.
inline const QString PairSearchUpgradeVersion = QStringLiteral("201209170013");
// Every two neighbouring characters of each article's 货号, as the engine's
// case-blind "like" folds them (lower(): on SQLite ASCII letters only), kept
// in step with 商品列表 by triggers, so that a search of two characters walks
// the articles holding the pair in article order and stops when its page is
// full, however many hold it.
inline const QString ArticlePairTable = QStringLiteral("商品列表_字对");
// Every three neighbouring characters the same way, for a search of three
// characters (which matches ten times fewer articles than one of two, so the
// trigram indexes' cost of reading every match before the first page would
// grow with the shop), reaching older installations under
// TripleSearchUpgradeVersion.
inline const QString ArticleTripleTable = QStringLiteral("商品列表_三字");
inline const QString TripleSearchUpgradeVersion = QStringLiteral("201209170018");
// The table and column that hold the `length`-character pieces of 货号
// (ArticlePairTable for 2, ArticleTripleTable for 3).
struct ArticleGrams {
    QString table;
    QString column;
};
ArticleGrams articleGrams(int length);
// The daily summary of the sales (销售日汇总) that the sales query's sums and
// the day's takings read instead of the lines, and the version under which it
// reaches older installations. dailySummary(): the triggers that keep it in
// step with 销售明细表, 销售总表 and 销售支付 (on PostgreSQL with their
// functions), each statement harmless when run again; dailySummaryTriggers():
// their names (SQLite: the triggers; PostgreSQL: their functions, which "drop
// function … cascade" removes with the triggers);
// fillDailySummary(): statements that compute it afresh from those tables.
inline const QString DailySummaryUpgradeVersion = QStringLiteral("201209170014");
QStringList dailySummary(DbKind kind);
QStringList dailySummaryTriggers(DbKind kind);
QStringList fillDailySummary(DbKind kind);
// The daily summary also keeps, per day of the header and per 商品类别, 尺码
// and 颜色, the tenders of the sales with at least one line of that value
// (维度 "单含商品类别", "单含尺码", "单含颜色": the by-sale view's line
// filters); older installations get them, and the triggers that keep them,
// under this version. fillSaleValueSummary(): statements that compute those
// rows afresh, leaving the other rows alone.
inline const QString SaleValueSummaryUpgradeVersion = QStringLiteral("201209170016");
QStringList fillSaleValueSummary(DbKind kind);
// The sales query's line-side guide and its indexes (the guide's, 品名's and
// the returns'), and the version under which they reach older installations.
// lineGuides(): the triggers that keep 销售明细表.导购员 equal to the guide of
// the line's sale (the header whose LineKey is the line's 销售单号; none:
// null), each statement harmless when run again; fillLineGuides(): statements
// that set it afresh for every line that has a header.
inline const QString SalesQueryUpgradeVersion = QStringLiteral("201209170015");
QStringList lineGuides(DbKind kind);
QStringList fillLineGuides(DbKind kind);
// The day of the last purchase receipt of each stock row (库存总表.最后入库:
// the latest 填表日期 of the 采购入库 lines of its article and warehouse),
// which the stock age reads instead of grouping the receipts, and the version
// under which it reaches older installations. lastReceiptTriggers(): the
// triggers that keep it in step with 出库入库明细表 and with new or renamed
// stock rows (on PostgreSQL with their functions), each statement harmless
// when run again; fillLastReceipt(): computes it afresh for every stock row.
inline const QString LastReceiptUpgradeVersion = QStringLiteral("201209170017");
QStringList lastReceiptTriggers(DbKind kind);
QString fillLastReceipt();
// A guide's lines in the order of 编号 (index 销售明细表_导购员编号), for the
// sales query's first page of one guide, which walks them back from the
// guide's newest line instead of sorting the guide's lines of the period.
inline const QString GuideWalkUpgradeVersion = QStringLiteral("201209170019");
// The owner's tender report (经营分析 收款方式) reads the period's sales by the
// header's index of 日期时间 and their tenders from an index of 销售支付 that
// holds what it adds up (销售支付_方式), and the money received on wholesale
// documents from the wholesale headers alone (partial 销售总表_批发).
inline const QString TenderReportUpgradeVersion = QStringLiteral("201209170020");
// The main database's tables added under `version`, with their indexes, then
// the columns and indexes it added to older tables, then its data statements,
// as statements an installation may run again and again (create table /
// create unique index / create index if not exists; "alter table … add
// column", which the upgrade passes over where the column exists), generated
// from the same description as ddl().
QStringList upgradeTables(DbKind kind, const QString& version);
// Statements of `version` beyond the schema (e.g. filling a new table from
// the old ones), run after its tables and columns; each must be harmless
// when run again.
QStringList dataUpgrades(DbKind kind, const QString& version);
// The opening movements of the stock ledger (库存流水): one per unit of
// 库存尺码表 with stock, dated now, unless openings were written before.
QString openingLedger(DbKind kind);
// The table and column an "alter table T add column C …" statement adds;
// empty for any other statement.
struct AddedColumn {
    QString table;
    QString column;
};
AddedColumn addedColumn(const QString& sql);
// Whether a main table came with a later version (an older database lacks it
// until its next start), and that version (empty for a first table).
bool addedLater(const QString& table);
QString addedIn(const QString& table);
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
