#include "testsupport.h"

#include <QApplication>
#include <QAtomicInt>
#include <QKeyEvent>
#include <QTest>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <barrier>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <install.h>
#include <paths.h>
#include <winregistry.h>

namespace sd::test {

namespace {
QAtomicInt dbCounter;
QString env(const char* name, const QString& def = {})
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? def : v;
}
}  // namespace

bool usePostgres() { return env("SHOPDESK_TEST_ENGINE") == QLatin1String("pg"); }

bool pgConfigured() { return !env("SHOPDESK_TEST_PGPORT").isEmpty(); }

PgParams pgServer(const QString& database)
{
    PgParams p;
    p.host = env("SHOPDESK_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    p.port = env("SHOPDESK_TEST_PGPORT", QStringLiteral("5432")).toInt();
    p.user = env("SHOPDESK_TEST_PGUSER", QStringLiteral("postgres"));
    p.password = env("SHOPDESK_TEST_PGPASSWORD");
    p.database = database;
    return p;
}

namespace {

QString newPgDatabase(const QString& templateName)
{
    const QString name = QStringLiteral("sdt_%1_%2").arg(QCoreApplication::applicationPid()).arg(dbCounter.fetchAndAddRelaxed(1));
    Db admin;
    admin.openPostgres(pgServer());
    admin.execRaw(QStringLiteral("drop database if exists ") + name);
    admin.execRaw(QStringLiteral("create database ") + name + QStringLiteral(" encoding 'UTF8' template ") + templateName);
    return name;
}

// A main database with the schema and the operator admin, made once per test
// process and copied for every Shop: creating the tables and hashing the
// password each time would make the suite slow.
QString pgTemplate()
{
    static QString name;
    if (name.isEmpty()) {
        const QString t = newPgDatabase(QStringLiteral("template0"));
        {
            Db db;
            db.openPostgres(pgServer(t));
            install::createMainSchema(db);
            install::addAdmin(db, QStringLiteral("admin"));
        }
        name = t;
        std::atexit([] { dropPgDatabase(name); });
    }
    return name;
}

QString sqliteTemplate()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.db"));
    if (!QFile::exists(file)) {
        Db db;
        db.openSqlite(file);
        install::createMainSchema(db);
        install::addAdmin(db, QStringLiteral("admin"));
        db.execRaw(QStringLiteral("pragma wal_checkpoint(truncate)"));
        db.execRaw(QStringLiteral("pragma journal_mode=delete"));
    }
    return file;
}

}  // namespace

QString createPgDatabase() { return newPgDatabase(QStringLiteral("template0")); }

void dropPgDatabase(const QString& name)
{
    try {
        Db admin;
        admin.openPostgres(pgServer());
        admin.execRaw(QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)"));
    } catch (const DbError&) {
        // A leftover database dies with the throwaway server.
    }
}

Shop::Shop(bool demo)
{
    Paths::setHome(dir_.path());
    install::createPatchDatabase(file(QStringLiteral("buding.db")));
    install::createScratchDatabase(file(QStringLiteral("temp.db")));
    dm_ = std::make_unique<TDM>();
    dm_->setPatchFile(file(QStringLiteral("buding.db")));
    dm_->setTempFile(file(QStringLiteral("temp.db")));
    if (usePostgres()) {
        pgDb_ = newPgDatabase(pgTemplate());
        dm_->openMainPostgres(pgServer(pgDb_));
    } else {
        QFile::copy(sqliteTemplate(), file(QStringLiteral("data.db")));
        QFile::setPermissions(file(QStringLiteral("data.db")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm_->openMainSqlite(file(QStringLiteral("data.db")));
    }
    if (demo) install::loadDemo(main());
    DM = dm_.get();
}

Shop::~Shop()
{
    windows::reset();
    if (DM == dm_.get()) DM = nullptr;
    dm_.reset();
    if (!pgDb_.isEmpty()) dropPgDatabase(pgDb_);
    Paths::setHome(QString());
}

QString Shop::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

std::unique_ptr<Db> Shop::openAnotherMain()
{
    auto db = std::make_unique<Db>();
    if (usePostgres()) db->openPostgres(pgServer(pgDb_));
    else db->openExistingSqlite(file(QStringLiteral("data.db")));
    return db;
}

QStringList Shop::runWorkstations(int workstations, int rounds,
                                  const std::function<void(Db& db, int round, int workstation)>& work)
{
    std::barrier roundStart(workstations);
    std::mutex failuresLock;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < workstations; ++w) {
        threads.emplace_back([&, w] {
            try {
                auto db = openAnotherMain();  // a connection belongs to its thread
                for (int r = 0; r < rounds; ++r) {
                    roundStart.arrive_and_wait();
                    work(*db, r, w);
                }
            } catch (const std::exception& e) {
                const auto* dbe = dynamic_cast<const DbError*>(&e);
                std::lock_guard<std::mutex> g(failuresLock);
                failures << QStringLiteral("workstation %1: %2").arg(w).arg(dbe ? dbe->text : QString::fromStdString(e.what()));
                roundStart.arrive_and_drop();
            }
        });
    }
    for (auto& t : threads) t.join();
    return failures;
}

void typeInto(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
    }
}

QVariant Shop::scalar(const QString& sql, const QVariantMap& params)
{
    const DataTable t = selectAll(main(), sql, params);
    if (t.rows.isEmpty() || t.columns.isEmpty()) return {};
    return t.rows[0][0];
}

// ---- a cluster of the test's own ---------------------------------------------

PgCluster::PgCluster()
{
    QTemporaryDir parent(QDir::tempPath() + QStringLiteral("/sd-pgcluster-XXXXXX"));
    parent.setAutoRemove(false);
    dir_ = parent.path();
    QString out;
    if (!run(QStringLiteral("start"), &out)) return;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QString assignment = line.trimmed().remove(QStringLiteral("export "));
        const qsizetype eq = assignment.indexOf(u'=');
        if (eq > 0) qputenv(assignment.left(eq).toUtf8().constData(), assignment.mid(eq + 1).toUtf8());
    }
    qputenv("SHOPDESK_TEST_ENGINE", "pg");
    ok_ = pgConfigured();
}

PgCluster::~PgCluster() { run(QStringLiteral("stop")); }

void PgCluster::halt() { QVERIFY(run(QStringLiteral("halt"))); }
void PgCluster::resume() { QVERIFY(run(QStringLiteral("resume"))); }

bool PgCluster::run(const QString& command, QString* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), {env("SHOPDESK_SOURCE_DIR") +
                                         QStringLiteral("/scripts/pg-test-server.sh"),
                                     command, dir_});
    if (!p.waitForFinished(120000)) return false;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace sd::test
