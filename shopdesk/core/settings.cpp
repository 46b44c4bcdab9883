#include "settings.h"
#include <QSysInfo>

#include "appcontext.h"

#include <QFile>
#include <escpos.h>
#include <paths.h>
#include <report.h>

namespace sd {

AppContextData AppContext;

namespace settings {

QString szIniPath() { return Paths::programFile(QStringLiteral("sz.ini")); }
QString kfIniPath() { return Paths::programFile(QStringLiteral("kf.ini")); }
QString tsyqIniPath() { return Paths::programFile(QStringLiteral("tsyq.ini")); }

QString read(const SzSetting& s)
{
    const QString v = IniFile(szIniPath())
                          .readString(QString::fromUtf8(s.section), QStringLiteral("类型"), QStringLiteral("default"));
    return v == QLatin1String("default") ? QString::fromUtf8(s.def) : v;
}

namespace {

bool isInitPassword(const SzSetting& s) { return qstrcmp(s.section, InitPassword.section) == 0; }

// Whether sz.ini holds the initialisation password (then only its owner may read it).
bool holdsSecret()
{
    const QString none = QStringLiteral("\x01");
    return IniFile(szIniPath()).readString(QString::fromUtf8(InitPassword.section), QStringLiteral("类型"), none) != none;
}

}  // namespace

void write(const SzSetting& s, const QString& value)
{
    const bool secret = isInitPassword(s) || holdsSecret();
    IniFile(szIniPath(), secret ? IniFile::Access::OwnerOnly : IniFile::Access::Shared)
        .writeString(QString::fromUtf8(s.section), QStringLiteral("类型"), value);
}

void protectSecrets()
{
    const QString file = szIniPath();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                            | QFileDevice::WriteOther;
    const QFileDevice::Permissions p = QFile::permissions(file);
    if ((p & others) && holdsSecret()) QFile::setPermissions(file, p & ~others);
}

QString workstationName()
{
    QString name = read(Workstation).trimmed();
    if (name.isEmpty()) name = QSysInfo::machineHostName().trimmed();
    if (name.isEmpty()) name = QStringLiteral("本机");
    return name;
}

std::optional<Money> parsePointsDivisor(const QString& text)
{
    auto m = Money::tryParse(text);
    if (!m || *m <= Money(0)) return std::nullopt;
    return m;
}

QStringList receiptStyles()
{
    return {QStringLiteral("样式一"), QStringLiteral("样式二"), QStringLiteral("样式三"),
            QStringLiteral("样式四"), QStringLiteral("样式五"), QStringLiteral("样式六")};
}

QString receiptTemplateFile(const QString& style)
{
    const int i = receiptStyles().indexOf(style);
    return i < 0 ? QString() : Paths::programFile(QStringLiteral("自定义报表%1.sdr").arg(i + 1));
}

report::PrinterTarget receiptPrinter()
{
    report::PrinterTarget t;
    t.kind = read(ReceiptPrinterKind) == QLatin1String("ESC/POS") ? report::PrinterTarget::EscPos
                                                                  : report::PrinterTarget::System;
    t.name = read(ReceiptPrinter).trimmed();
    t.dots = escpos::dotsForPaperWidth(read(ReceiptPaperWidth).toInt());
    return t;
}

void loadIntoAppContext()
{
    protectSecrets();
    AppContext.ReceiptStyle = read(ReceiptStyle);
    AppContext.PrintCopies = read(PrintCopies);
    AppContext.CompanyShortName = read(CompanyShortName);
    AppContext.ContactQQ = read(ContactQQ);
    AppContext.ContactEmail = read(ContactEmail);
    AppContext.ContactWeb = read(ContactWeb);
    AppContext.ContactPhone = read(ContactPhone);
    AppContext.CompanyFullName = read(CompanyFullName);
    AppContext.ProgramTitle = read(ProgramTitle);
    AppContext.ReceiptTitle = read(ReceiptTitle);
    AppContext.DrawerPort = read(DrawerPort);
    // A divisor that is no positive number would make every sale fail or
    // divide by zero; the default keeps the till working.
    AppContext.PointsDivisor = parsePointsDivisor(read(PointsDivisor)).value_or(Money(1));
    AppContext.FractionalPoints = read(FractionalPoints) == QStringLiteral("是");
}

}  // namespace settings
}  // namespace sd
