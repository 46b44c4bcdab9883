#include "Udm.h"
#include "schema.h"

#include "offlinestate.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <applog.h>
#include <kfini.h>
#include <paths.h>
#include <ui.h>

namespace sd {

TDM* DM = nullptr;

namespace {
// A data.db without these is not this system's database.
const QStringList MainTablesRequired = {QStringLiteral("登陆"), QStringLiteral("商品列表")};
// Nor a buding.db without this.
const QStringList PatchTablesRequired = {QStringLiteral("命令表")};
}  // namespace

TDM::TDM() : main_(std::make_unique<Db>())
{
    patchFile_ = Paths::dataFile(QStringLiteral("buding.db"));
    tempFile_ = Paths::dataFile(QStringLiteral("temp.db"));
    if (!launchLinkconf) {
        launchLinkconf = [] {
            QString program = Paths::programFile(QStringLiteral("linkconf"));
            // A packaged installation keeps its settings apart from the programs.
            if (!QFile::exists(program)) program = QCoreApplication::applicationDirPath() + QStringLiteral("/linkconf");
            QProcess::startDetached(program, {}, Paths::programDir());
        };
    }
}

TDM::~TDM()
{
    if (DM == this) DM = nullptr;
}

Db& TDM::ADObuding()
{
    if (!patch_) {
        auto db = std::make_unique<Db>();
        // Only read: a zero-length or foreign file is never turned into a database.
        db->openSqliteReadOnly(patchFile_, PatchTablesRequired);
        patch_ = std::move(db);
    }
    return *patch_;
}

Db& TDM::ADOtemp()
{
    if (!temp_) {
        auto db = std::make_unique<Db>();
        db->openExistingSqlite(tempFile_);
        // Scratch lines live only while a window is open (every window empties
        // its tables when it opens), so they need no flush to disk at each
        // line: WAL keeps the file whole after a power failure, and the till's
        // confirmation no longer waits for the disk to empty its ticket.
        db->execRaw(QStringLiteral("pragma synchronous=NORMAL"));
        temp_ = std::move(db);
    }
    return *temp_;
}

void TDM::openMainSqlite(const QString& file)
{
    network_ = false;
    main_->openExistingSqlite(file);
}

void TDM::startOffline(const PgParams& p)
{
    network_ = true;
    pgParams_ = p;
    main_->openPostgresLater(p);
    startedOffline_ = upgradePending_ = true;
}

void TDM::runPendingUpgrade()
{
    if (!upgradePending_) return;
    upgradePending_ = false;
    upgradeSchema(*main_, ADObuding(), kindName());
}

void TDM::openMainPostgres(const PgParams& p)
{
    network_ = true;
    pgParams_ = p;
    main_->openPostgres(p);
}

bool TDM::create()
{
    try {
        const KfIni kf(settings::kfIniPath());
        network_ = kf.network();
        Db::setDefaultWaitLimit(kf.waitSeconds());
        if (network_) {
            try {
                const KfIni::Connection c = kf.connection();
                main_->close();
                pgParams_ = PgParams::fromServer(c.server, c.database, c.user, c.password);
                main_->openPostgres(pgParams_);
            } catch (const DbError&) {
                // A workstation that has a local copy sells on without the
                // server; the first start of one still needs it.
                if (offline::hasLocalCopy(Paths::dataDir())) {
                    AppLog::write(QStringLiteral("启动时服务器无法连接，离线启动"));
                    startOffline(pgParams_);
                    return true;
                }
                ui::showMessage(QStringLiteral("连接失败，请您先进行数据库设置！！"));
                launchLinkconf();
                return false;
            }
        } else {
            main_->openExistingSqlite(Paths::dataFile(QStringLiteral("data.db")), MainTablesRequired);
        }
    } catch (const DbError& e) {
        ui::showError(e.text);
        return false;
    } catch (const IniError& e) {
        // kf.ini cannot be used: starting in the standalone mode instead
        // could run a network workstation on a stray local data.db.
        ui::showError(e.text);
        return false;
    }
    try {
        ADObuding();
    } catch (const DbError& e) {
        // A buding.db that is there but cannot be read ends the start: which
        // upgrade the database needs cannot be known. A missing one is told,
        // and the shop works on as the database is.
        if (!QFile::exists(patchFile_)) {
            ui::showError(e.text);
            return true;
        }
        ui::showError(e.text + QStringLiteral("\n程序没有启动。可以用 shopdesk-setup --upgrade --dir 安装文件夹 重新生成 buding.db。"));
        return false;
    }
    ui::guarded([this] { upgradeSchema(*main_, ADObuding(), kindName()); });
    return true;
}

namespace {

bool hasColumn(Db& db, const QString& table, const QString& column)
{
    Query q(db);
    q.setSql(QStringLiteral("select 1 from pragma_table_info(:t) where name=:c"));
    q.bind(QStringLiteral("t"), table);
    q.bind(QStringLiteral("c"), column);
    q.open();
    return !q.eof();
}

}  // namespace

QStringList upgradeSchema(Db& main, Db& patch, const QString& kind)
{
    const auto noDots = [](QString v) { return v.remove(u'.'); };
    const QString kindLiteral = u'\'' + kind + u'\'';

    Query q1(patch);
    q1.setSql(QStringLiteral("select max(版本号) as cc from 命令表 where 1=1") + QStringLiteral(" and 数据库=")
              + kindLiteral);
    q1.open();
    const QString newest = noDots(q1.str(QStringLiteral("cc")));

    Query q2(main);
    q2.setSql(QStringLiteral("select * from 版本号"));
    q2.open();
    const QString current = q2.eof() ? QString() : noDots(q2.str(QStringLiteral("版本号")));

    q1.setSql(QStringLiteral("select * from 命令表 where 版本号>:版本号1 and 版本号<=:版本号2")
              + QStringLiteral(" and 数据库=") + kindLiteral);
    q1.bind(QStringLiteral("版本号1"), current);
    q1.bind(QStringLiteral("版本号2"), newest);
    q1.open();
    QStringList statements;
    for (; !q1.eof(); q1.next()) statements << q1.str(QStringLiteral("sql语句"));
    q1.close();

    QStringList notes;
    // Filling a table added for older data (the character pairs of every
    // article, a summary of every sale) takes minutes in a large shop: the
    // wait limit meant for a till's statements would cancel it, and the
    // version would move on with the table left empty.
    const int waitLimit = main.waitLimit();
    if (!statements.isEmpty()) main.setWaitLimit(UpgradeWaitLimit);
    const auto restore = qScopeGuard([&] { main.setWaitLimit(waitLimit); });
    for (const QString& sql : statements) {
        // SQLite has no "add column if not exists": a column that is there
        // already is what the statement wants.
        const schema::AddedColumn added = schema::addedColumn(sql);
        if (!added.table.isEmpty() && !main.isPostgres() && hasColumn(main, added.table, added.column)) {
            notes << QStringLiteral("已有：") + sql;
            continue;
        }
        try {
            main.execRaw(sql);
            notes << QStringLiteral("成功执行：") + sql;
        } catch (const DbError&) {
            notes << QStringLiteral("失败：") + sql;
        }
    }
    if (!notes.isEmpty()) AppLog::writeAll(notes);

    q2.setSql(QStringLiteral("delete from 版本号"));
    q2.exec();
    q2.setSql(QStringLiteral("insert into 版本号 (版本号) values (:版本号)"));
    q2.bind(QStringLiteral("版本号"), newest);
    q2.exec();
    return notes;
}

}  // namespace sd
