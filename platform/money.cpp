#include "money.h"

#include <cmath>

namespace sd {

namespace {

[[noreturn]] void tooLarge() { throw MoneyError(Money::tooLargeText()); }

constexpr __int128 kMaxRaw = INT64_MAX;

enum class Parsed { Ok, Invalid, TooLarge };

// Reads user text into ten-thousandths; the fifth and later decimals round
// half to even. The range is checked on the scaled and rounded value.
Parsed parseRaw(const QString& input, int64_t& out)
{
    const QString t = input.trimmed();
    if (t.isEmpty()) return Parsed::Invalid;
    qsizetype i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    __int128 whole = 0, frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, point = false, huge = false;
    int extraFirst = -1;
    bool extraNonZero = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point) return Parsed::Invalid;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return Parsed::Invalid;
        anyDigit = true;
        const int d = c.unicode() - '0';
        if (!point) {
            if (!huge) whole = whole * 10 + d;
            if (whole > kMaxRaw) huge = true;  // keep reading: the rest may still be no number
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (extraFirst < 0) {
            extraFirst = d;
        } else if (d != 0) {
            extraNonZero = true;
        }
    }
    if (!anyDigit) return Parsed::Invalid;
    if (huge) return Parsed::TooLarge;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = whole * Money::Scale + frac;
    if (extraFirst > 5 || (extraFirst == 5 && (extraNonZero || raw % 2 != 0))) ++raw;
    if (raw > kMaxRaw) return Parsed::TooLarge;
    out = int64_t(neg ? -raw : raw);
    return Parsed::Ok;
}

}  // namespace

QString Money::tooLargeText() { return QStringLiteral("数值太大，超出了可以处理的范围"); }

QString Money::tooLargeText(const QString& typed)
{
    return QStringLiteral("“%1”数值太大，超出了可以处理的范围").arg(typed.trimmed());
}

int64_t roundDivHalfEven(__int128 num, __int128 den)
{
    if (den == 0) throw MoneyError(QStringLiteral("除数不能为零"));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r != 0) {
        const __int128 twice = (r < 0 ? -r : r) * 2;
        const bool away = twice > den || (twice == den && (q % 2 != 0));
        if (away) q += (num < 0) ? -1 : 1;
    }
    if (q > INT64_MAX || q < INT64_MIN) tooLarge();
    return int64_t(q);
}

Money operator+(Money a, Money b)
{
    int64_t r;
    if (__builtin_add_overflow(a.v_, b.v_, &r)) tooLarge();
    return Money::fromRaw(r);
}

Money operator-(Money a, Money b)
{
    int64_t r;
    if (__builtin_sub_overflow(a.v_, b.v_, &r)) tooLarge();
    return Money::fromRaw(r);
}

Money Money::operator-() const { return Money() - *this; }

Money operator*(Money a, Money b)
{
    return Money::fromRaw(roundDivHalfEven(__int128(a.v_) * b.v_, Money::Scale));
}

Money operator/(Money a, Money b)
{
    return Money::fromRaw(roundDivHalfEven(__int128(a.v_) * Money::Scale, b.v_));
}

Money Money::fromDouble(double d)
{
    if (std::isnan(d)) throw MoneyError(QStringLiteral("无效的数值"));
    if (std::isinf(d) || std::fabs(d) >= 1e15) tooLarge();
    // Through decimal text, so that 0.1 stays 0.1 exactly.
    int64_t raw = 0;
    if (parseRaw(QString::number(d, 'f', 8), raw) != Parsed::Ok) tooLarge();
    return fromRaw(raw);
}

std::optional<Money> Money::tryParse(const QString& input)
{
    int64_t raw = 0;
    if (parseRaw(input, raw) != Parsed::Ok) return std::nullopt;
    return fromRaw(raw);
}

Money Money::parse(const QString& text)
{
    int64_t raw = 0;
    switch (parseRaw(text, raw)) {
    case Parsed::Ok: return fromRaw(raw);
    case Parsed::TooLarge: throw MoneyError(tooLargeText(text));
    case Parsed::Invalid: break;
    }
    throw MoneyError(QStringLiteral("“%1”不是有效的数字").arg(text));
}

Money Money::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Money();
    int64_t raw = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::ULongLong:
        if (v.toULongLong() > uint64_t(INT64_MAX)) tooLarge();
        [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        if (__builtin_mul_overflow(v.toLongLong(), Scale, &raw)) tooLarge();
        return fromRaw(raw);
    default:
        break;
    }
    if (v.typeId() == QMetaType::fromType<Money>().id()) return v.value<Money>();
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return Money();
    switch (parseRaw(s, raw)) {
    case Parsed::Ok: return fromRaw(raw);
    case Parsed::TooLarge: throw MoneyError(tooLargeText(s));
    case Parsed::Invalid: break;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);  // SQLite may print 1e-05
    if (ok) return fromDouble(d);
    throw MoneyError(QStringLiteral("“%1”不是有效的数字").arg(s));
}

QString Money::toString() const
{
    const bool neg = v_ < 0;
    const uint64_t a = neg ? uint64_t(-(v_ + 1)) + 1 : uint64_t(v_);
    QString s = QString::number(a / Scale);
    uint64_t f = a % Scale;
    if (f) {
        QString fs = QString::number(f).rightJustified(4, u'0');
        while (fs.endsWith(u'0')) fs.chop(1);
        s += u'.' + fs;
    }
    return neg ? u'-' + s : s;
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    int64_t unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    int64_t raw = 0;
    if (__builtin_mul_overflow(roundDivHalfEven(v_, unit), unit, &raw)) tooLarge();
    return fromRaw(raw);
}

}  // namespace sd
