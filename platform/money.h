#pragma once
// Money, prices, quantities and rates: fixed point with four decimals.
//
// The value is held as a 64-bit integer count of ten-thousandths. Sums and
// differences are exact; products and quotients are rounded to four decimals,
// halves to the even neighbour. Text is the plain decimal form with at most
// four decimals and no trailing zeros ("12.5", "100", "-38").
//
// Nothing wraps: every way into and through a Money (text, doubles, database
// values, + - * /, unary minus, rounding) gives the exact value or throws
// MoneyError saying the number is too large (tooLargeText()). The largest
// magnitude is 922337203685477.5807.
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace sd {

class MoneyError : public std::runtime_error {
public:
    explicit MoneyError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

class Money {
public:
    static constexpr int64_t Scale = 10000;

    // The message of every refused number beyond the range.
    static QString tooLargeText();
    static QString tooLargeText(const QString& typed);

    constexpr Money() = default;
    constexpr Money(int whole) : v_(int64_t(whole) * Scale) {}  // NOLINT: integers are exact
    static constexpr Money fromRaw(int64_t raw) { Money m; m.v_ = raw; return m; }
    static Money fromDouble(double d);  // rounded to four decimals, half to even

    // User text: blanks around it are ignored, an optional sign, digits, one
    // point. Anything else is refused with MoneyError ("“x”不是有效的数字"),
    // a number beyond the range with tooLargeText(text).
    static Money parse(const QString& text);
    // The same without throwing: nullopt for what parse refuses.
    static std::optional<Money> tryParse(const QString& text);
    // A value read from either database engine: null and empty count as 0,
    // text (PostgreSQL numeric) is read exactly, floating point (SQLite REAL)
    // is rounded to four decimals.
    static Money fromVariant(const QVariant& v);

    constexpr int64_t raw() const { return v_; }
    double toDouble() const { return double(v_) / Scale; }
    QString toString() const;  // plain decimal, no trailing zeros
    bool isZero() const { return v_ == 0; }
    bool isWhole() const { return v_ % Scale == 0; }
    int64_t truncated() const { return v_ / Scale; }  // toward zero
    Money rounded(int decimals) const;  // half to even

    friend Money operator+(Money a, Money b);
    friend Money operator-(Money a, Money b);
    Money operator-() const;
    Money& operator+=(Money b) { return *this = *this + b; }
    Money& operator-=(Money b) { return *this = *this - b; }
    friend Money operator*(Money a, Money b);
    friend Money operator/(Money a, Money b);  // throws MoneyError on division by zero
    friend constexpr auto operator<=>(Money a, Money b) = default;
    friend constexpr bool operator==(Money a, Money b) = default;

private:
    int64_t v_ = 0;
};

// Integer division of a 128-bit value rounded half to even; MoneyError when
// the quotient does not fit 64 bits.
int64_t roundDivHalfEven(__int128 num, __int128 den);

}  // namespace sd

Q_DECLARE_METATYPE(sd::Money)
