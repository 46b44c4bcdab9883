#pragma once
// The data module: the three connections every window works through.
//
//   ADOConnection1  main database: data.db (SQLite, kind "access") in the
//                   standalone mode, a PostgreSQL database (kind "sql") in
//                   the network mode
//   ADObuding       buding.db, the upgrade commands; opened on first use
//   ADOtemp         temp.db, the scratch tables of documents being entered;
//                   opened on first use
#include <QString>
#include <QStringList>
#include <db.h>
#include <functional>
#include <memory>

namespace sd {

class TDM {
public:
    TDM();
    ~TDM();

    Db& ADOConnection1() { return *main_; }
    Db& ADObuding();
    Db& ADOtemp();

    bool networkMode() const { return network_; }
    // The server of the network mode, for connections of other threads.
    const PgParams& pgParams() const { return pgParams_; }
    QString kindName() const { return network_ ? QStringLiteral("sql") : QStringLiteral("access"); }

    // Start-up: read kf.ini, open the main database in the configured mode,
    // run the schema upgrade. Returns false when the program must end (the
    // failure has been shown; in the network mode linkconf has been started).
    bool create();

    // Network mode, the server away at start and this workstation has a
    // local copy: the program starts offline (login from the copy, the till
    // sells into the outbox). The main connection connects at its first
    // statement once the server answers; the schema upgrade waits until then.
    bool startedOffline() const { return startedOffline_; }
    bool upgradePending() const { return upgradePending_; }
    // Runs the upgrade skipped at an offline start (errors are thrown).
    void runPendingUpgrade();
    // Tests: start as create() does when the server is away.
    void startOffline(const PgParams& p);

    // For tests and tools: use already chosen databases.
    void openMainSqlite(const QString& file);
    void openMainPostgres(const PgParams& p);
    void setPatchFile(const QString& file) { patchFile_ = file; }
    void setTempFile(const QString& file) { tempFile_ = file; }

    // Starts linkconf from the program's folder without waiting. Replaceable
    // so that tests can see the call.
    static inline std::function<void()> launchLinkconf;

private:
    std::unique_ptr<Db> main_, patch_, temp_;
    QString patchFile_, tempFile_;
    bool network_ = false;
    bool startedOffline_ = false, upgradePending_ = false;
    PgParams pgParams_;
};

extern TDM* DM;

// The schema upgrade from buding.db. Returns the per-statement notes
// ("成功执行：…" / "失败：…") in execution order; also written to the log.
// Errors outside the per-statement protection are thrown as DbError.
// The wait limit (seconds) of the upgrade's statements.
inline constexpr int UpgradeWaitLimit = 3600;
QStringList upgradeSchema(Db& main, Db& patch, const QString& kind);

}  // namespace sd
