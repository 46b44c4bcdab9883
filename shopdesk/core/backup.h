#pragma once
// Automatic backups of the main database.
//
// A copy is written a minute after the first start of each day and when the
// main window closes, into the backup folder: sz.ini [备份文件夹] 类型, a folder relative
// to the installation (or absolute, e.g. a USB disk), by default "backup".
// One file per day:
//   data-yyyy-MM-dd.db    standalone mode: SQLite's online backup, a consistent
//                         copy taken while the tills keep selling (WAL readers
//                         never wait for writers), made self-contained
//                         (rollback journal) and checked with
//                         pragma integrity_check;
//   data-yyyy-MM-dd.dump  network mode: pg_dump's custom format, when pg_dump
//                         is installed, checked by listing it with pg_restore.
//                         The password reaches pg_dump only through its
//                         environment.
// A copy is written beside its final name and renamed over the day's file only
// once checked, so a failure never spoils the copy already there. Then older
// copies are pruned: the newest 14 are kept, and the newest copy of each of
// the newest 12 months. Copies are readable by their owner only.
//
// A failed backup is written to shopdesk.log and told once per run in the
// main window's status bar; it never stops the shop.
#include "settings.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <db.h>
#include <optional>
#include <stdexcept>

class QLabel;
class QMainWindow;
class QThread;
class QTimer;

namespace sd::backup {

inline constexpr settings::SzSetting Folder{"备份文件夹", "backup"};
inline constexpr int KeepDaily = 14;
inline constexpr int KeepMonthly = 12;
inline constexpr int StartDelayMs = 60 * 1000;

class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& m) : std::runtime_error(m.toStdString()), text(m) {}
    QString text;
};

// What is backed up: the main database's file, or its PostgreSQL connection.
struct Source {
    bool postgres = false;
    QString file;  // SQLite
    PgParams pg;   // PostgreSQL
    static Source of(Db& main);
};

// The backup folder, absolute.
QString folder();
// The day's copy, and the day a copy's file name stands for.
QString fileName(const QDate& day, bool postgres);
std::optional<QDate> dayOf(const QString& fileName, bool postgres);
// Days of `days` whose copies are deleted: all but the newest KeepDaily, the
// newest day of each of the newest KeepMonthly months, and `keep`.
QList<QDate> expired(QList<QDate> days, const QDate& keep);
// No copy of `day` in `dir` yet: the first start of the day backs up.
bool dueAtStart(const QString& dir, const QDate& day, bool postgres);

// A consistent copy of the SQLite database `source` into `target` (created
// or overwritten in place) with the online backup API: all pages at once, or
// `pagesPerStep` pages at a time with `betweenSteps` called after each step.
// All steps read one snapshot of the source: commits of other connections
// meanwhile are not in the copy and do not make it start over.
void copySqlite(const QString& source, const QString& target, int pagesPerStep = -1,
                const std::function<void()>& betweenSteps = {});
// The pace of the background backup, which runs while the tills sell: 1 MB
// of 4 KB pages a step, then a pause.
inline constexpr int PagesPerStep = 256;
inline constexpr int PauseMs = 5;
// Switches a copied database file to a rollback journal, so that it is one
// self-contained file.
void makeSelfContained(const QString& file);
// The problems pragma integrity_check reports; empty for an intact file.
QString integrityProblem(const QString& file);
// The tables of a SQLite database file, opened read-only. Throws BackupError.
QStringList tableNames(const QString& file);
// Why a SQLite file does not hold this system's main database: the tables of
// the schema description (but those later versions add at start) each with
// all its columns. Empty when it does. Throws BackupError.
QString schemaMismatch(const QString& file);
// copySqlite (all at once, or in steps of `pagesPerStep` pages with a pause
// of PauseMs after each and the copy flushed to the disk every 4 steps) +
// makeSelfContained + integrityProblem into target + ".part", renamed to
// `target` only when intact; owner-only. Throws BackupError.
void writeCheckedCopy(const QString& source, const QString& target, int pagesPerStep = -1);
// The calling thread at the lowest processor priority for the rest of its
// life: the background backup's, so that the tills' work comes first.
void lowerThreadPriority();

// A new, empty, owner-only file `stem` + `ext` in `dir`, or `stem`-2 + `ext`,
// `stem`-3 + `ext` … when that name is taken (also by a -wal file): it never
// replaces a file, not even one another process makes at the same moment.
// Throws BackupError.
QString reserveFile(const QString& dir, const QString& stem, const QString& ext);

// pg_dump's program, empty when it is not installed.
QString pgDumpProgram();

// One backup of `source` as the copy of `day` in `dir`, then the pruning;
// a SQLite copy in steps of `pagesPerStep` pages (all at once by default,
// for a backup someone waits for). Returns the file written. Throws BackupError.
QString run(const Source& source, const QString& dir, const QDate& day, int pagesPerStep = -1);
// A checked backup kept apart from the daily ones: `prefix` + the moment
// (yyyyMMdd-HHmmss) + .db / .dump in `dir` (made when missing), a new file
// beside any of that name (reserveFile). The pruning never takes it, and the
// day's copy never replaces it. Returns the file written. Throws BackupError.
QString runKept(const Source& source, const QString& dir, const QString& prefix);
// Folder and prefix of the backup taken before a data initialisation.
inline const QString InitialisationPrefix = QStringLiteral("初始化前-");

// The main window's side: owned by the window, reports into its status bar.
class Service : public QObject {
    Q_OBJECT
public:
    explicit Service(QMainWindow* window);
    ~Service() override;
    // The first start of a day schedules a backup in the background a
    // minute later, out of the way of the login and the first sale.
    void atStart();
    bool isScheduled() const;
    // The scheduled backup; runs on a thread of its own.
    void backupInBackground();
    // Closing: drops a scheduled backup, waits for a running one, then backs
    // up at once.
    void atClose();
    // Waits for a background backup and reports it (tests, closing).
    void waitForIdle();
    QLabel* statusLabel() const { return label_; }

private:
    void collect();
    void report(const QString& file, const QString& error);
    QMainWindow* window_;
    QLabel* label_ = nullptr;
    QTimer* timer_ = nullptr;
    QThread* thread_ = nullptr;
    QString threadFile_, threadError_;
    bool told_ = false;
    bool noPgDumpLogged_ = false;
};

// The calls of the main window: the service is created on first use as the
// window's child.
Service* service(QMainWindow* window);
inline void atStart(QMainWindow* window) { service(window)->atStart(); }
inline void atClose(QMainWindow* window) { service(window)->atClose(); }

}  // namespace sd::backup
