#include "Udm.h"

#include "settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <applog.h>
#include <inifile.h>
#include <paths.h>
#include <scramble.h>
#include <ui.h>

namespace sd {

TDM* DM = nullptr;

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
        db->openExistingSqlite(patchFile_);
        patch_ = std::move(db);
    }
    return *patch_;
}

Db& TDM::ADOtemp()
{
    if (!temp_) {
        auto db = std::make_unique<Db>();
        db->openExistingSqlite(tempFile_);
        temp_ = std::move(db);
    }
    return *temp_;
}

void TDM::openMainSqlite(const QString& file)
{
    network_ = false;
    main_->openExistingSqlite(file);
}

void TDM::openMainPostgres(const PgParams& p)
{
    network_ = true;
    main_->openPostgres(p);
}

bool TDM::create()
{
    const IniFile kf(settings::kfIniPath());
    const auto read = [&kf](const char* section) {
        return kf.readString(QString::fromUtf8(section), QStringLiteral("值"), QStringLiteral("default"));
    };
    const QString mode = read("运行模式");
    network_ = mode == QStringLiteral("网络版");
    if (network_) {
        try {
            const QString server = read("服务器");
            const QString user = read("用户名");
            const QByteArray scrambled = IniFile::toGbk(read("密码"));
            const QString password = IniFile::fromGbk(UnscramblePassword(scrambled));
            const QString database = read("数据库名");
            main_->close();
            main_->openPostgres(PgParams::fromServer(server, database, user, password));
        } catch (const DbError&) {
            ui::showMessage(QStringLiteral("连接失败，请您先进行数据库设置！！"));
            launchLinkconf();
            return false;
        }
    } else {
        try {
            main_->openExistingSqlite(Paths::dataFile(QStringLiteral("data.db")));
        } catch (const DbError& e) {
            ui::showError(e.text);
            return false;
        }
    }
    ui::guarded([this] { upgradeSchema(*main_, ADObuding(), kindName()); });
    return true;
}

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
    for (const QString& sql : statements) {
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
