#pragma once
// sz.ini: the shop's company and receipt settings, one section per setting
// with the key "类型". A value read as "default" takes the setting's default;
// an empty stored value stays empty.
//
// Besides the sections the settings dialog writes, sz.ini is the home of the
// values the till needs and nothing else sets:
//   [小票标题]      ReceiptTitle      receipt heading, default empty
//   [钱箱接口]      DrawerPort        cash-drawer device, empty = no drawer
//   [积分金额]      PointsDivisor     money per point, default 1, never 0
//   [小数积分]      FractionalPoints  "是" keeps fractions of points, default "否"
//   [初始化密码]    InitPassword      data-initialisation password, default 510468;
//                                     an empty one lets no initialisation through
//   [下载地址] [升级内容地址] [网站链接]  the main window's web addresses
//   [条码前缀]      UnitCodePrefix    first two digits of generated unit bar codes, 20-29
//   [工作站]        Workstation       this installation folder's workstation name, default the host name
#include <QString>
#include <inifile.h>
#include <money.h>

namespace sd::report {
struct PrinterTarget;
}

namespace sd::settings {

QString szIniPath();
QString kfIniPath();
QString tsyqIniPath();

struct SzSetting {
    const char* section;
    const char* def;
};

// The nine values the login reads, in order.
inline constexpr SzSetting ReceiptStyle{"默认自定义打印报表样式", "样式一"};
inline constexpr SzSetting PrintCopies{"打印份数", "1"};
inline constexpr SzSetting CompanyShortName{"公司简称", "青禾"};
inline constexpr SzSetting ContactQQ{"QQ", "800012345,800054321"};
inline constexpr SzSetting ContactEmail{"EMAIL", "service@qinghe-soft.example"};
inline constexpr SzSetting ContactWeb{"网站", "https://www.qinghe-soft.example"};
inline constexpr SzSetting ContactPhone{"电话", "0571-88880000,13800000000"};
inline constexpr SzSetting CompanyFullName{"公司全称", "青禾软件开发有限公司"};
inline constexpr SzSetting ProgramTitle{"程序全称", "青禾店铺收银管理系统"};
// Homes of the values nothing else sets.
inline constexpr SzSetting ReceiptTitle{"小票标题", ""};
inline constexpr SzSetting DrawerPort{"钱箱接口", ""};
inline constexpr SzSetting PointsDivisor{"积分金额", "1"};
inline constexpr SzSetting FractionalPoints{"小数积分", "否"};
inline constexpr SzSetting InitPassword{"初始化密码", "510468"};
inline constexpr SzSetting DownloadUrl{"下载地址", ""};
inline constexpr SzSetting UpgradeNotesUrl{"升级内容地址", ""};
inline constexpr SzSetting WebLinkUrl{"网站链接", ""};
inline constexpr SzSetting UnitCodePrefix{"条码前缀", "20"};
inline constexpr SzSetting DisplayPort{"顾客显示屏接口", ""};
inline constexpr SzSetting DisplayBaud{"顾客显示屏速率", "2400"};
// The receipt printer: a system printer (empty name: the default one) or an
// ESC/POS thermal printer on a device path, with its paper width in mm.
inline constexpr SzSetting ReceiptPrinterKind{"小票打印方式", "系统打印机"};  // or "ESC/POS"
inline constexpr SzSetting ReceiptPrinter{"小票打印机", ""};
inline constexpr SzSetting ReceiptPaperWidth{"小票纸宽", "58"};  // "58" or "80"
// Hang tags: the label template last chosen (the name of a 吊牌*.sdr beside
// the program) and the system printer (empty: the default one).
inline constexpr SzSetting HangTagTemplate{"吊牌模板", "吊牌40x60"};
inline constexpr SzSetting HangTagPrinter{"吊牌打印机", ""};
// The workstation's name, which its sales and shifts carry; one per
// installation folder. Empty (or "default"): the host name.
inline constexpr SzSetting Workstation{"工作站", ""};
// Returns at the till against a receipt: sales older than this many days are
// refused; 0 sets no limit.
inline constexpr SzSetting ReturnDays{"退货天数", "0"};

QString read(const SzSetting& s);
// Throws IniError. Once sz.ini holds the initialisation password, every write
// leaves it readable and writable by its owner only.
void write(const SzSetting& s, const QString& value);
// Closes an sz.ini that holds the initialisation password (put there by hand)
// to everybody but its owner. Called with every login.
void protectSecrets();

// The workstation name: the [工作站] setting trimmed, else the host name,
// else "本机".
QString workstationName();

// Parses a money-per-point text; nullopt for anything not a positive number.
std::optional<Money> parsePointsDivisor(const QString& text);

// The six receipt styles and their template files beside the program.
QStringList receiptStyles();                            // "样式一" … "样式六"
QString receiptTemplateFile(const QString& style);      // empty for an unknown style
// Where receipts are printed, from the three receipt printer settings.
report::PrinterTarget receiptPrinter();

// Fills every sz.ini field of AppContext, in the login's order.
void loadIntoAppContext();

}  // namespace sd::settings
