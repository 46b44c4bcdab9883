#include "backup.h"
#include "offlinestate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <Udm.h>
#include <algorithm>
#include <applog.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <paths.h>
#include <schema.h>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sqlite3.h>
#include <unistd.h>

namespace sd::backup {

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// One sqlite3 connection of our own (the backups may run off the GUI thread).
class Conn {
public:
    Conn(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString m = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(db_);
            throw BackupError(file + QStringLiteral("：") + m);
        }
        sqlite3_busy_timeout(db_, 10000);
    }
    ~Conn() { sqlite3_close(db_); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    sqlite3* handle() const { return db_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    // The first column of every row of a statement.
    QStringList column(const char* sql, const QString& param = QString())
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) throw BackupError(error());
        const QByteArray bound = param.toUtf8();
        if (!param.isNull()) sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw BackupError(error());
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// An empty file readable by its owner only, before anything is written into it.
void createOwnerOnly(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackupError(QStringLiteral("无法写入 %1：%2").arg(file, f.errorString()));
    f.setPermissions(OwnerOnly);
}

void renameOver(const QString& from, const QString& to)
{
    // rename(2) replaces the old copy in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        throw BackupError(QStringLiteral("无法改名为 %1").arg(to));
    }
}

QString runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted()) return QStringLiteral("无法启动 %1").arg(program);
    if (!p.waitForFinished(30 * 60 * 1000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("%1 超时").arg(QFileInfo(program).fileName());
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return QStringLiteral("%1 失败：%2").arg(QFileInfo(program).fileName(), err.isEmpty() ? QStringLiteral("退出码 %1").arg(p.exitCode()) : err);
}

void dumpPostgres(const PgParams& pg, const QString& target)
{
    const QString pgDump = pgDumpProgram();
    if (pgDump.isEmpty()) throw BackupError(QStringLiteral("未安装 pg_dump"));
    // Everything about the connection goes through the environment: nothing
    // secret on a command line, and no database name read as options.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), pg.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(pg.port));
    env.insert(QStringLiteral("PGDATABASE"), pg.database);
    env.insert(QStringLiteral("PGUSER"), pg.user);
    env.insert(QStringLiteral("PGPASSWORD"), pg.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    createOwnerOnly(target);
    if (const QString e = runTool(pgDump, {QStringLiteral("-Fc"), QStringLiteral("-w"), QStringLiteral("-f"), target}, env);
        !e.isEmpty())
        throw BackupError(e);
    const QString pgRestore = QFileInfo(pgDump).dir().filePath(QStringLiteral("pg_restore"));
    if (QFileInfo(pgRestore).isExecutable()) {
        if (const QString e = runTool(pgRestore, {QStringLiteral("--list"), target}, env); !e.isEmpty())
            throw BackupError(QStringLiteral("备份文件检查未通过：") + e);
    }
}

}  // namespace

Source Source::of(Db& main)
{
    Source s;
    s.postgres = main.isPostgres();
    if (s.postgres) {
        const QSqlDatabase& h = main.handle();
        s.pg.host = h.hostName();
        s.pg.port = h.port() > 0 ? h.port() : 5432;
        s.pg.database = h.databaseName();
        s.pg.user = h.userName();
        s.pg.password = h.password();
    } else {
        s.file = QFileInfo(main.fileName()).absoluteFilePath();
    }
    return s;
}

QString folder()
{
    QString f = settings::read(Folder).trimmed();
    if (f.isEmpty()) f = QString::fromUtf8(Folder.def);
    return QDir::cleanPath(QDir(Paths::dataDir()).absoluteFilePath(f));
}

QString fileName(const QDate& day, bool postgres)
{
    return QStringLiteral("data-") + day.toString(QStringLiteral("yyyy-MM-dd"))
           + (postgres ? QStringLiteral(".dump") : QStringLiteral(".db"));
}

std::optional<QDate> dayOf(const QString& name, bool postgres)
{
    static const QRegularExpression db(QRegularExpression::anchoredPattern(QStringLiteral("data-(\\d{4}-\\d{2}-\\d{2})\\.db")));
    static const QRegularExpression dump(QRegularExpression::anchoredPattern(QStringLiteral("data-(\\d{4}-\\d{2}-\\d{2})\\.dump")));
    const auto m = (postgres ? dump : db).match(name);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

QList<QDate> expired(QList<QDate> days, const QDate& keep)
{
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    std::set<QDate> kept{keep};
    std::set<int> months;  // year * 12 + month of the months that keep a copy
    for (int i = 0; i < days.size(); ++i) {
        if (i < KeepDaily) kept.insert(days[i]);
        const int month = days[i].year() * 12 + days[i].month();
        if (!months.count(month) && int(months.size()) < KeepMonthly) {
            months.insert(month);
            kept.insert(days[i]);  // the newest copy of the month
        }
    }
    QList<QDate> out;
    for (const QDate& d : days)
        if (!kept.count(d)) out << d;
    std::sort(out.begin(), out.end());
    return out;
}

bool dueAtStart(const QString& dir, const QDate& day, bool postgres)
{
    return !QFile::exists(QDir(dir).filePath(fileName(day, postgres)));
}

void copySqlite(const QString& source, const QString& target, int pagesPerStep, const std::function<void()>& betweenSteps)
{
    if (!QFile::exists(source)) throw BackupError(QStringLiteral("找不到数据库 ") + source);
    Conn src(source, SQLITE_OPEN_READWRITE);
    Conn dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // One read transaction over all the steps: every page comes from the same
    // snapshot of the source, so the copy is never torn and never starts over
    // when a till commits meanwhile; writers on other connections go on (WAL).
    if (sqlite3_exec(src.handle(), "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw BackupError(src.error());
    sqlite3_backup* b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
    if (!b) throw BackupError(dst.error());
    int rc, waits = 0;
    while ((rc = sqlite3_backup_step(b, pagesPerStep > 0 ? pagesPerStep : -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc == SQLITE_OK && betweenSteps) betweenSteps();
        else if (rc != SQLITE_OK && ++waits <= 1000) QThread::msleep(10);
        else if (rc != SQLITE_OK) break;
    }
    sqlite3_backup_finish(b);
    sqlite3_exec(src.handle(), "commit", nullptr, nullptr, nullptr);
    if (rc != SQLITE_DONE) throw BackupError(QStringLiteral("复制数据库失败：") + QString::fromUtf8(sqlite3_errstr(rc)));
}

void makeSelfContained(const QString& file)
{
    Conn c(file, SQLITE_OPEN_READWRITE);
    const QStringList mode = c.column("pragma journal_mode=delete");
    if (mode.value(0) != QStringLiteral("delete")) throw BackupError(QStringLiteral("无法设置日志模式：") + file);
}

QString integrityProblem(const QString& file)
{
    try {
        Conn c(file, SQLITE_OPEN_READONLY);
        const QStringList rows = c.column("pragma integrity_check");
        return rows == QStringList{QStringLiteral("ok")} ? QString() : rows.join(u'\n');
    } catch (const BackupError& e) {
        return e.text;
    }
}

QStringList tableNames(const QString& file)
{
    Conn c(file, SQLITE_OPEN_READONLY);
    return c.column("select name from sqlite_master where type='table'");
}

QString schemaMismatch(const QString& file)
{
    Conn c(file, SQLITE_OPEN_READONLY);
    QStringList missingTables, missingColumns;
    for (const schema::Table& t : schema::tables(schema::Database::Main)) {
        // SQLite compares names without regard to ASCII case.
        const QStringList have = c.column("select name from pragma_table_info(?1)", t.name);
        if (have.isEmpty()) {
            if (!schema::addedLater(t.name)) missingTables << t.name;
            continue;
        }
        // Columns of later versions come with the next start, like their tables.
        for (const schema::Column& col : t.columns)
            if (col.since.isEmpty() && !have.contains(col.name, Qt::CaseInsensitive))
                missingColumns << t.name + u'.' + col.name;
    }
    QStringList why;
    if (!missingTables.isEmpty()) why << QStringLiteral("缺少表：") + missingTables.join(QStringLiteral("、"));
    if (!missingColumns.isEmpty()) why << QStringLiteral("缺少列：") + missingColumns.join(QStringLiteral("、"));
    return why.join(QStringLiteral("；"));
}

QString reserveFile(const QString& dir, const QString& stem, const QString& ext)
{
    for (int n = 1; n <= 1000; ++n) {
        const QString path = QDir(dir).filePath(n == 1 ? stem + ext : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(ext));
        if (QFileInfo::exists(path + QStringLiteral("-wal"))) continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            throw BackupError(QStringLiteral("无法创建 %1：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    throw BackupError(QStringLiteral("%1 里以 %2 开头的文件太多，请先整理").arg(dir, stem));
}

void writeCheckedCopy(const QString& source, const QString& target, int pagesPerStep)
{
    const QString part = target + QStringLiteral(".part");
    try {
        createOwnerOnly(part);
        // Between steps the disk is the tills'. The copy's pages go to the
        // disk a few megabytes at a time: a till's commit never waits behind
        // gigabytes of the copy in the file system's journal.
        QFile flushed(part);
        const bool canFlush = pagesPerStep > 0 && flushed.open(QIODevice::ReadOnly);
        int steps = 0;
        copySqlite(source, part, pagesPerStep, [&] {
            if (canFlush && ++steps % 4 == 0) ::fdatasync(flushed.handle());
            QThread::msleep(PauseMs);
        });
        makeSelfContained(part);
        if (const QString bad = integrityProblem(part); !bad.isEmpty())
            throw BackupError(QStringLiteral("完整性检查未通过：") + bad);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    renameOver(part, target);
}

void lowerThreadPriority()
{
    // Linux: a thread's id as a process id sets that thread's niceness only.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 19);
}

QString pgDumpProgram() { return QStandardPaths::findExecutable(QStringLiteral("pg_dump")); }

namespace {

void makeFolder(const QString& dir)
{
    if (!QDir().mkpath(dir)) throw BackupError(QStringLiteral("无法创建备份文件夹 ") + dir);
}

// A checked copy beside `target`, renamed to it once checked.
void writeCopy(const Source& source, const QString& target, int pagesPerStep = -1)
{
    if (!source.postgres) {
        writeCheckedCopy(source.file, target, pagesPerStep);
        return;
    }
    const QString part = target + QStringLiteral(".part");
    try {
        dumpPostgres(source.pg, part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    renameOver(part, target);
}

}  // namespace

QString runKept(const Source& source, const QString& dir, const QString& prefix)
{
    makeFolder(dir);
    const QString target =
        reserveFile(dir, prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                    source.postgres ? QStringLiteral(".dump") : QStringLiteral(".db"));
    try {
        writeCopy(source, target);
    } catch (...) {
        QFile::remove(target);
        throw;
    }
    return target;
}

QString run(const Source& source, const QString& dir, const QDate& day, int pagesPerStep)
{
    makeFolder(dir);
    const QString target = QDir(dir).filePath(fileName(day, source.postgres));
    writeCopy(source, target, pagesPerStep);
    QList<QDate> days;
    const QStringList names = QDir(dir).entryList(QDir::Files);
    for (const QString& n : names)
        if (const auto d = dayOf(n, source.postgres)) days << *d;
    for (const QDate& d : expired(days, day)) QFile::remove(QDir(dir).filePath(fileName(d, source.postgres)));
    return target;
}

// ---- the main window's side ---------------------------------------------------

Service::Service(QMainWindow* window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("backupService"));
    label_ = new QLabel(window->statusBar());
    label_->setObjectName(QStringLiteral("backupStatus"));
    label_->setVisible(false);
    window->statusBar()->addPermanentWidget(label_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Service::backupInBackground);
}

Service::~Service()
{
    if (thread_) thread_->wait();
}

void Service::atStart()
{
    // Offline the server cannot be dumped; the next start backs up.
    if (!DM || thread_ || isScheduled() || offline::isOffline()) return;
    const Source source = Source::of(DM->ADOConnection1());
    if (source.postgres && pgDumpProgram().isEmpty()) {
        if (!noPgDumpLogged_)
            AppLog::write(QStringLiteral("未安装 pg_dump，网络版数据没有自动备份；请用数据库服务器自己的备份。"));
        noPgDumpLogged_ = true;
        return;
    }
    if (!dueAtStart(folder(), QDate::currentDate(), source.postgres)) return;
    timer_->start(StartDelayMs);
}

bool Service::isScheduled() const { return timer_->isActive(); }

void Service::backupInBackground()
{
    timer_->stop();
    if (!DM || thread_) return;
    const Source source = Source::of(DM->ADOConnection1());
    const QString dir = folder();
    const QDate today = QDate::currentDate();
    thread_ = QThread::create([this, source, dir, today] {
        try {
            lowerThreadPriority();
            threadFile_ = run(source, dir, today, PagesPerStep);
        } catch (const BackupError& e) {
            threadError_ = e.text;
        } catch (const std::exception& e) {
            threadError_ = QString::fromLocal8Bit(e.what());
        }
    });
    connect(thread_, &QThread::finished, this, &Service::collect, Qt::QueuedConnection);
    thread_->start(QThread::LowPriority);
}

void Service::collect()
{
    if (!thread_ || !thread_->isFinished()) return;
    delete thread_;
    thread_ = nullptr;
    report(std::exchange(threadFile_, {}), std::exchange(threadError_, {}));
}

void Service::waitForIdle()
{
    if (!thread_) return;
    thread_->wait();
    collect();
}

void Service::atClose()
{
    timer_->stop();
    waitForIdle();
    if (!DM || offline::isOffline()) return;
    const Source source = Source::of(DM->ADOConnection1());
    if (source.postgres && pgDumpProgram().isEmpty()) return;
    window_->statusBar()->showMessage(QStringLiteral("正在备份数据…"));
    window_->statusBar()->repaint();
    QString file, error;
    try {
        file = run(source, folder(), QDate::currentDate());
    } catch (const BackupError& e) {
        error = e.text;
    }
    window_->statusBar()->clearMessage();
    report(file, error);
}

void Service::report(const QString& file, const QString& error)
{
    if (error.isEmpty()) {
        AppLog::write(QStringLiteral("数据备份完成：") + file);
        return;
    }
    AppLog::write(QStringLiteral("数据备份失败：") + error);
    if (told_) return;
    told_ = true;
    label_->setText(QStringLiteral("数据备份失败：%1（详见 shopdesk.log）").arg(error));
    label_->setToolTip(error);
    label_->setVisible(true);
}

Service* service(QMainWindow* window)
{
    if (auto* s = window->findChild<Service*>(QStringLiteral("backupService"), Qt::FindDirectChildrenOnly)) return s;
    return new Service(window);
}

}  // namespace sd::backup
