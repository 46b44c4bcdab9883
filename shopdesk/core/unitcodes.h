#pragma once
// Bar codes of stock-keeping units: every size and colour of an article may
// have its own bar code, kept in 商品条码 (商品编码, 尺码, 颜色, 条形码; the
// bar code unique, one code per unit). Codes are either the maker's own, typed
// or scanned in, or internal EAN-13 numbers from the in-store range: a
// two-digit prefix 20-29 (sz.ini [条码前缀], default "20"), a ten-digit
// running number and the check digit computed by the bar code library.
#include <QString>
#include <QVector>
#include <db.h>
#include <optional>
#include <stdexcept>

namespace sd::unitcodes {

class UnitCodeError : public std::runtime_error {
public:
    explicit UnitCodeError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

struct Unit {
    qint64 article = 0;  // 商品列表.id
    QString size;        // 尺码
    QString colour;      // 颜色
    bool operator==(const Unit&) const = default;
};

struct UnitCode {
    Unit unit;
    QString code;
};

// The unit a scanned or typed bar code belongs to (the text trimmed), or none.
std::optional<UnitCode> find(Db& db, const QString& code);

// The codes of one article's units, by size then colour.
QVector<UnitCode> forArticle(Db& db, qint64 article);

// Gives every size x colour of the article (its 尺码规则 x 颜色组) that has no
// code yet an internal EAN-13 with `prefix` (20-29), numbers taken after the
// highest code of that prefix; safe against other workstations generating at
// the same time. Returns how many codes were made. Throws UnitCodeError for a
// prefix outside 20-29, an unknown article, or when the prefix's numbers are
// used up.
int generate(Db& db, qint64 article, int prefix);

// Sets a unit's code to `code` (trimmed; the maker's own code, any printable
// ASCII of up to 48 characters; thirteen digits must carry a right EAN-13
// check digit). An empty code removes the unit's code. A code that another
// unit has is refused with a UnitCodeError naming that article's 货号 and
// 商品名称, its size and colour.
void assign(Db& db, const Unit& unit, const QString& code);

// The prefix from sz.ini [条码前缀] (default 20); a stored value outside
// 20-29 reads as 20.
int prefixSetting();

}  // namespace sd::unitcodes
