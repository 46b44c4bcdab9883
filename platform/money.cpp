#include "money.h"

#include <cmath>

namespace sd {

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
    return int64_t(q);
}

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
    if (!std::isfinite(d)) throw MoneyError(QStringLiteral("无效的数值"));
    // Go through the shortest decimal text so that 0.1 stays 0.1 exactly.
    return parse(QString::number(d, 'f', 8));
}

std::optional<Money> Money::tryParse(const QString& input)
{
    const QString t = input.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    __int128 whole = 0, frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, point = false, roundUp = false;
    int extraFirst = -1;
    bool extraNonZero = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        anyDigit = true;
        const int d = c.unicode() - '0';
        if (!point) {
            whole = whole * 10 + d;
            if (whole > (__int128(1) << 62)) return std::nullopt;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (extraFirst < 0) {
            extraFirst = d;
        } else if (d != 0) {
            extraNonZero = true;
        }
    }
    if (!anyDigit) return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = whole * Scale + frac;
    if (extraFirst > 5 || (extraFirst == 5 && (extraNonZero || raw % 2 != 0))) roundUp = true;
    if (roundUp) ++raw;
    return fromRaw(int64_t(neg ? -raw : raw));
}

Money Money::parse(const QString& text)
{
    if (auto m = tryParse(text)) return *m;
    throw MoneyError(QStringLiteral("“%1”不是有效的数字").arg(text));
}

Money Money::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Money();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromRaw(v.toLongLong() * Scale);
    default:
        break;
    }
    if (v.canConvert<Money>() && v.typeId() == QMetaType::fromType<Money>().id()) return v.value<Money>();
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return Money();
    if (auto m = tryParse(s)) return *m;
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
    return fromRaw(roundDivHalfEven(v_, unit) * unit);
}

}  // namespace sd
