// shopdesk-setup: creates the databases and settings of an installation.
#include "install.h"
#include "restore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <optional>

namespace {

// The first line of a file ("-": the standard input), without its line end.
std::optional<QString> firstLine(const QString& file)
{
    QFile f;
    const bool open = file == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                                 : (f.setFileName(file), f.open(QIODevice::ReadOnly));
    if (!open) return std::nullopt;
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shopdesk-setup"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Creates a shopdesk installation in a folder: the main database (data.db, or the tables in an\n"
        "existing PostgreSQL database with --pg), buding.db with the upgrade commands, temp.db with the\n"
        "scratch tables, kf.ini, sz.ini, the shipped skin and receipt templates, and the operator\n"
        "\"admin\" with the password given. It refuses to touch a folder or database that already holds\n"
        "an installation. The PostgreSQL password is read from the environment variable PGPASSWORD,\n"
        "the admin password from --admin-password-file (its first line; \"-\" reads it from the standard\n"
        "input), SHOPDESK_ADMIN_PASSWORD or --admin-password (which other users see in the process list)."));
    p.addHelpOption();
    p.addOption({QStringLiteral("dir"), QStringLiteral("Installation folder."), QStringLiteral("folder")});
    p.addOption({QStringLiteral("pg"), QStringLiteral("Network mode: PostgreSQL server as host or host:port."),
                 QStringLiteral("server")});
    p.addOption({QStringLiteral("database"), QStringLiteral("PostgreSQL database name."), QStringLiteral("name")});
    p.addOption({QStringLiteral("user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user")});
    p.addOption({QStringLiteral("admin-password"), QStringLiteral("First password of the operator admin."),
                 QStringLiteral("password")});
    p.addOption({QStringLiteral("admin-password-file"),
                 QStringLiteral("File whose first line is the first password of the operator admin; \"-\" for the "
                                "standard input."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("demo"), QStringLiteral("Fill in the demo shop.")});
    p.addOption({QStringLiteral("restore"), QStringLiteral("Restores a backup of data.db into the installation in --dir, keeping "
                                                       "the current data.db beside it."), QStringLiteral("file")});
    p.addOption({QStringLiteral("upgrade"), QStringLiteral("Brings the installation in --dir up to this version: a new buding.db "
                                                       "(the database follows at the next start) and the shipped files it lacks.")});
    p.process(app);
    if (p.isSet(QStringLiteral("restore")))
        return sd::install::restoreCommand(p.value(QStringLiteral("restore")), p.value(QStringLiteral("dir")));

    QTextStream err(stderr);
    if (p.isSet(QStringLiteral("upgrade"))) {
        const QString dir = p.value(QStringLiteral("dir"));
        if (dir.isEmpty()) {
            err << "shopdesk-setup: --upgrade needs --dir\n";
            return 2;
        }
        try {
            sd::install::upgrade(dir);
        } catch (const sd::install::InstallError& e) {
            err << "shopdesk-setup: " << e.text << "\n";
            return 1;
        }
        QTextStream(stdout) << "shopdesk installation in " << dir << " upgraded; its database follows at the next start\n";
        return 0;
    }
    sd::install::Options o;
    o.dir = p.value(QStringLiteral("dir"));
    if (p.isSet(QStringLiteral("admin-password-file"))) {
        const std::optional<QString> line = firstLine(p.value(QStringLiteral("admin-password-file")));
        if (!line) {
            err << "shopdesk-setup: cannot read " << p.value(QStringLiteral("admin-password-file")) << "\n";
            return 2;
        }
        o.adminPassword = *line;
    } else {
        o.adminPassword = p.isSet(QStringLiteral("admin-password")) ? p.value(QStringLiteral("admin-password"))
                                                                    : qEnvironmentVariable("SHOPDESK_ADMIN_PASSWORD");
    }
    o.demo = p.isSet(QStringLiteral("demo"));
    if (o.dir.isEmpty() || o.adminPassword.isEmpty()) {
        err << "shopdesk-setup: --dir and an admin password are required (see --help)\n";
        return 2;
    }
    if (p.isSet(QStringLiteral("pg"))) {
        o.network = true;
        o.pg = sd::PgParams::fromServer(p.value(QStringLiteral("pg")), p.value(QStringLiteral("database")),
                                        p.value(QStringLiteral("user")), qEnvironmentVariable("PGPASSWORD"));
    }
    try {
        sd::install::create(o);
    } catch (const sd::install::InstallError& e) {
        err << "shopdesk-setup: " << e.text << "\n";
        return 1;
    }
    QTextStream(stdout) << "shopdesk installation ready in " << o.dir << "\n";
    return 0;
}
