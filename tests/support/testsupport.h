#pragma once
// Fixtures for tests: throwaway installations on SQLite or PostgreSQL.
//
// The engine comes from SHOPDESK_TEST_ENGINE ("sqlite" or "pg"; ctest sets it
// per registration). The PostgreSQL server is the throwaway one that
// scripts/test.sh starts; it is found through SHOPDESK_TEST_PGHOST,
// SHOPDESK_TEST_PGPORT, SHOPDESK_TEST_PGUSER and SHOPDESK_TEST_PGPASSWORD.
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <Udm.h>
#include <db.h>
#include <functional>
#include <memory>
#include <ui.h>

namespace sd::test {

bool usePostgres();          // engine of this run
bool pgConfigured();         // a test server is known
PgParams pgServer(const QString& database = QStringLiteral("postgres"));
// Creates an empty database on the test server and returns its name.
QString createPgDatabase();
void dropPgDatabase(const QString& name);

// A complete installation in a temporary folder: the main database on this
// run's engine (schema, version row, operator admin with password "admin"),
// buding.db, temp.db, sz.ini defaults; DM points at it, Paths at the folder.
class Shop {
public:
    explicit Shop(bool demo = false);
    ~Shop();
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    QString dir() const { return dir_.path(); }
    QString file(const QString& name) const;
    Db& main() { return dm_->ADOConnection1(); }
    Db& temp() { return dm_->ADOtemp(); }
    Db& patch() { return dm_->ADObuding(); }
    TDM& dm() { return *dm_; }
    QString pgDatabase() const { return pgDb_; }
    // Opens a second, independent connection to the same main database.
    std::unique_ptr<Db> openAnotherMain();
    // Runs `work` on several workstations at once: one thread and one main
    // connection each, `rounds` rounds that every workstation starts together.
    // Returns what went wrong, one line per failed workstation.
    QStringList runWorkstations(int workstations, int rounds,
                                const std::function<void(Db& db, int round, int workstation)>& work);

    // Values of a one-column, one-row select (for assertions).
    QVariant scalar(const QString& sql, const QVariantMap& params = {});

private:
    QTemporaryDir dir_;
    QString pgDb_;
    std::unique_ptr<TDM> dm_;
};

// A PostgreSQL cluster of the test's own (scripts/pg-test-server.sh), which
// the test can stop and start again: a server that goes away and comes back.
// While it lives, this process's test variables point at it (and the engine
// is "pg"), so Shop and pgServer() use it. ok() is false when it could not start.
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    bool ok() const { return ok_; }
    void halt();    // the server stops at once; its clients lose their connections
    void resume();  // the same cluster, on the same port

private:
    bool run(const QString& command, QString* out = nullptr);
    QString dir_;
    bool ok_ = false;
};

// Replaces a box's text by typing, as a user does (Chinese text as the
// input method hands it over).
void typeInto(QLineEdit* box, const QString& text);

// Skips the test when it needs PostgreSQL and no server is configured.
#define SD_REQUIRE_ENGINE()                                                                  \
    do {                                                                                     \
        if (::sd::test::usePostgres() && !::sd::test::pgConfigured())                        \
            QSKIP("no PostgreSQL test server (run scripts/test.sh)");                       \
    } while (0)

}  // namespace sd::test
