#include "install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <kfini.h>
#include <password.h>
#include <schema.h>

namespace sd::install {

namespace {

void restrictToOwner(const QString& file)
{
    if (QFile::exists(file)) QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Nobody else may put files into the installation: a replaced buding.db
// would run its statements at the next start. A folder made here is
// writable by its owner only, whatever the umask; an existing folder that
// its group or anybody may write to is refused rather than changed (it may
// be shared, like /tmp).
void closeFolderToOthers(const QString& dir, bool created)
{
    const QFileDevice::Permissions p = QFile::permissions(dir);
    const QFileDevice::Permissions others = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (created) {
        const QFileDevice::Permissions closed = p & ~others;
        if (closed == p || QFile::setPermissions(dir, closed)) return;
    } else if (!(p & others)) {
        return;
    }
    throw InstallError(QStringLiteral("文件夹 %1 %2都可以写入，别人可以替换其中的数据库。"
                                      "请换一个只有本人可以写入的文件夹。没有做任何改动。")
                           .arg(dir, p & QFileDevice::WriteOther ? QStringLiteral("所有人") : QStringLiteral("同组的用户")));
}

QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) throw InstallError(QStringLiteral("missing resource ") + name);
    return QString::fromUtf8(f.readAll());
}

bool hasMainTables(Db& db)
{
    try {
        db.execRaw(QStringLiteral("select count(*) from 登陆"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace

void createMainSchema(Db& main)
{
    schema::create(main, schema::Database::Main);
    Query q(main);
    q.setSql(QStringLiteral("insert into 版本号 (版本号) values (:版本号)"));
    q.bind(QStringLiteral("版本号"), schema::CurrentVersion);
    q.exec();
}

void addAdmin(Db& main, const QString& password)
{
    Query q(main);
    q.setSql(QStringLiteral("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5,right6,right7,right8,"
                            "right9) values (:用户,:密码,:部门,:r,:r,:r,:r,:r,:r,:r,:r,:r)"));
    q.bind(QStringLiteral("用户"), QStringLiteral("admin"));
    q.bind(QStringLiteral("密码"), password::hash(password));
    q.bind(QStringLiteral("部门"), QStringLiteral("总部"));
    q.bind(QStringLiteral("r"), QStringLiteral("11111111111111111111"));
    q.exec();
}

void createPatchDatabase(const QString& file)
{
    Db db;
    db.openSqlite(file);
    schema::create(db, schema::Database::Patch);
    // The current version's rows: upgrading an installation of this version
    // finds nothing pending, and the version row is written as it is.
    Query q(db);
    q.setSql(QStringLiteral("insert into 命令表 (版本号,数据库,sql语句) values (:v,:k,:s)"));
    for (const char* kind : {"access", "sql"}) {
        q.bind(QStringLiteral("v"), schema::CurrentVersion);
        q.bind(QStringLiteral("k"), QString::fromLatin1(kind));
        q.bind(QStringLiteral("s"), QStringLiteral("update 版本号 set 版本号=版本号"));
        q.exec();
        // Tables and indexes added since the first version, for installations made before.
        for (const schema::Upgrade& u : schema::upgrades(QLatin1String(kind) == "sql" ? DbKind::Sql : DbKind::Access)) {
            for (const QString& sql : u.statements) {
                q.bind(QStringLiteral("v"), u.version);
                q.bind(QStringLiteral("k"), QString::fromLatin1(kind));
                q.bind(QStringLiteral("s"), sql);
                q.exec();
            }
        }
    }
    // One self-contained file: the program opens it read-only.
    db.execRaw(QStringLiteral("pragma journal_mode=delete"));
}

void createScratchDatabase(const QString& file)
{
    Db db;
    db.openSqlite(file);
    schema::create(db, schema::Database::Scratch);
}

void loadDemo(Db& main)
{
    Transaction tx(main);
    main.execScript(readResource(QStringLiteral(":/db/demo.sql")));
    // Stock per size and colour for every article, the same on all three levels.
    struct Art {
        int id;
        QString name, number, rule, group;
    };
    QVector<Art> arts;
    {
        Query q(main);
        q.setSql(QStringLiteral("select id,商品名称,货号,尺码规则,颜色组 from 商品列表 order by id"));
        q.open();
        for (; !q.eof(); q.next())
            arts.append({int(q.integer(QStringLiteral("id"))), q.str(QStringLiteral("商品名称")),
                         q.str(QStringLiteral("货号")), q.str(QStringLiteral("尺码规则")), q.str(QStringLiteral("颜色组"))});
    }
    const auto listOf = [&main](const QString& sql, const QString& key, const QString& field) {
        QStringList out;
        Query q(main);
        q.setSql(sql);
        q.bind(QStringLiteral("k"), key);
        q.open();
        for (; !q.eof(); q.next()) out << q.str(field);
        return out;
    };
    const QStringList warehouses = {QStringLiteral("总仓"), QStringLiteral("一号店仓")};
    Query ins(main);
    for (const Art& a : arts) {
        const QStringList sizes = listOf(QStringLiteral("select 尺码 from 商品尺码 where 尺码规则=:k"), a.rule, QStringLiteral("尺码"));
        const QStringList colours = listOf(QStringLiteral("select 颜色 from 颜色列表 where 颜色组=:k"), a.group, QStringLiteral("颜色"));
        int total = 0;
        for (int w = 0; w < warehouses.size(); ++w) {
            int inWarehouse = 0;
            for (int s = 0; s < sizes.size(); ++s) {
                for (int c = 0; c < colours.size(); ++c) {
                    const int qty = (a.id * 7 + s * 3 + c * 5 + w * 11) % 9;  // 0 … 8, repeatable
                    if (qty == 0) continue;
                    ins.setSql(QStringLiteral("insert into 库存尺码表 (商品编码,商品尺码,颜色,库房名称,数量) "
                                              "values (:id,:s,:c,:w,:q)"));
                    ins.bind(QStringLiteral("id"), a.id);
                    ins.bind(QStringLiteral("s"), sizes[s]);
                    ins.bind(QStringLiteral("c"), colours[c]);
                    ins.bind(QStringLiteral("w"), warehouses[w]);
                    ins.bind(QStringLiteral("q"), Money(qty));
                    ins.exec();
                    inWarehouse += qty;
                }
            }
            ins.setSql(QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (:id,:w,:n,:h,:q)"));
            ins.bind(QStringLiteral("id"), a.id);
            ins.bind(QStringLiteral("w"), warehouses[w]);
            ins.bind(QStringLiteral("n"), a.name);
            ins.bind(QStringLiteral("h"), a.number);
            ins.bind(QStringLiteral("q"), Money(inWarehouse));
            ins.exec();
            total += inWarehouse;
        }
        ins.setSql(QStringLiteral("update 商品列表 set 数量=:q where id=:id"));
        ins.bind(QStringLiteral("q"), Money(total));
        ins.bind(QStringLiteral("id"), a.id);
        ins.exec();
    }
    // The demo stock opens the stock ledger, as an upgrade's stock does.
    main.execRaw(schema::openingLedger(main.kind()));
    tx.commit();
}

void copyShippedFiles(const QString& dir)
{
    QDirIterator it(QStringLiteral(":/files"));
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(dir).filePath(it.fileName());
        if (!QFile::exists(dst)) {
            QFile::copy(src, dst);
            QFile::setPermissions(dst, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
        }
    }
}

void create(const Options& o)
{
    QDir dir(o.dir);
    const bool created = !dir.exists();
    if (created && !QDir().mkpath(o.dir)) throw InstallError(QStringLiteral("无法创建文件夹 ") + o.dir);
    closeFolderToOthers(o.dir, created);
    const QString dataFile = dir.filePath(QStringLiteral("data.db"));
    const QString budingFile = dir.filePath(QStringLiteral("buding.db"));
    const QString tempFile = dir.filePath(QStringLiteral("temp.db"));
    for (const QString& f : {budingFile, tempFile, dataFile}) {
        if (QFile::exists(f) && (o.network ? f != dataFile : true))
            throw InstallError(QStringLiteral("这里已经有一个安装：%1 已存在。为保护数据，不做任何改动。").arg(f));
    }

    Db main;
    try {
        if (o.network) {
            main.openPostgres(o.pg);
            if (hasMainTables(main))
                throw InstallError(QStringLiteral("数据库 %1 已经有 shopdesk 的表。为保护数据，不做任何改动。").arg(o.pg.database));
        } else {
            main.openSqlite(dataFile);
        }
        createMainSchema(main);
        addAdmin(main, o.adminPassword);
        if (o.demo) loadDemo(main);
        main.close();
        createPatchDatabase(budingFile);
        createScratchDatabase(tempFile);
    } catch (const DbError& e) {
        throw InstallError(e.text);
    }
    for (const QString& f : {dataFile, budingFile, tempFile}) restrictToOwner(f);

    try {
        KfIni kf(dir.filePath(QStringLiteral("kf.ini")));
        kf.setRunMode(o.network ? KfIni::Network : KfIni::Standalone);
        if (o.network) {
            const QString server = o.pg.port == 5432 ? o.pg.host : QStringLiteral("%1:%2").arg(o.pg.host).arg(o.pg.port);
            kf.setConnection({server, o.pg.database, o.pg.user, o.pg.password});
        }
    } catch (const IniError& e) {
        throw InstallError(e.text);
    }
    IniFile sz(dir.filePath(QStringLiteral("sz.ini")));
    if (sz.readString(QStringLiteral("默认自定义打印报表样式"), QStringLiteral("类型"), QString()).isEmpty()) {
        sz.writeString(QStringLiteral("默认自定义打印报表样式"), QStringLiteral("类型"), QStringLiteral("样式一"));
        sz.writeString(QStringLiteral("打印份数"), QStringLiteral("类型"), QStringLiteral("1"));
        if (o.demo) {
            sz.writeString(QStringLiteral("公司简称"), QStringLiteral("类型"), QStringLiteral("青禾"));
            sz.writeString(QStringLiteral("小票标题"), QStringLiteral("类型"), QStringLiteral("青禾服饰 欢迎光临"));
        }
    }
    copyShippedFiles(o.dir);
}

void upgrade(const QString& dir)
{
    const QDir d(dir);
    const QString budingFile = d.filePath(QStringLiteral("buding.db"));
    for (const QString& f : {d.filePath(QStringLiteral("kf.ini")), budingFile}) {
        if (!QFile::exists(f))
            throw InstallError(QStringLiteral("%1 里没有安装（缺少 %2），没有做任何改动。").arg(dir, QFileInfo(f).fileName()));
    }
    closeFolderToOthers(dir, false);
    // The new file is written beside the old one and then takes its name in
    // one step: a workstation starting meanwhile reads the one or the other.
    const QString fresh = d.filePath(QStringLiteral("buding.db.new"));
    QFile::remove(fresh);
    try {
        createPatchDatabase(fresh);
    } catch (const DbError& e) {
        QFile::remove(fresh);
        throw InstallError(e.text);
    }
    restrictToOwner(fresh);
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(budingFile).toStdString(), ec);
    if (ec) {
        QFile::remove(fresh);
        throw InstallError(QStringLiteral("无法替换 %1：%2").arg(budingFile, QString::fromLocal8Bit(ec.message())));
    }
    copyShippedFiles(dir);
}

}  // namespace sd::install
