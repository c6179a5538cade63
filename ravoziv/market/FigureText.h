// The one guard under every figure the terminal writes for a trader, at the bottom floor so that
// a price's own text and a study's label keep it too: a value that is no number shows the missing
// mark, and a finite value too large to write digit by digit (1e308 is 309 digits, past any cell)
// shows in a compact form of its leading digits and power of ten. Windows reach it through
// core/numtext.h.
#pragma once

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <type_traits>

class QLocale;

namespace quorvane::numtext {

// What a figure without a value shows: one em dash, as the panels mark a missing value.
QString missing();

// From this magnitude on a value is not written in fixed point: a double no longer holds its own
// units digit there (2^53 is about 9e15), and the digits only run out of their cell. The largest
// true amounts a trader reads (a country's debt in dollars, about 4e13) stay below it.
inline constexpr double kLargestFixed = 1e15;

// Whether a value can be written in fixed point: finite and below kLargestFixed.
inline bool fitsFixed(double value) { return std::fabs(value) < kLargestFixed; }

// A finite value in two significant digits and its power of ten, without the exponent's plus
// and leading zeros: "1.2e308", "-3.4e15", "1e20"; with `plus` a positive value leads with "+".
// missing() for a value that is no number.
QString compact(double value, bool plus = false);

// The value in fixed point with `decimals` decimals (QString::number with 'f'), compact() from
// kLargestFixed on, missing() when it is no number; a negative value that rounds to zero reads
// as zero ("0.00", never "-0.00").
QString fixed(double value, int decimals);
// The same in a locale's digits and grouping (QLocale::toString with 'f'): "1,234.50".
QString fixed(const QLocale& locale, double value, int decimals);

// The value as a figure of `decimals` decimals shows it: 0 for one that rounds to zero on either
// side (-0.004 or 0.004 at two decimals), so that the sign and the colour it is given are those of
// the zero it reads as: "$0.00" muted, never "-$0.00" in a loss's red nor "+$0.00" in a gain's.
double asShown(double value, int decimals);

// Whether a value can be written as a figure: a floating value when it is finite; integers,
// characters and texts always.
template <typename T>
bool writable(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    else
        return true;
}

// Whether every one of the values can be written.
template <typename... Ts>
bool finite(const Ts&... values) {
    return (writable(values) && ...);
}

namespace detail {

// One argument of a format, kept by kind so that the format can be written conversion by
// conversion when a floating value is too large for fixed point.
struct FormatArg {
    enum class Kind : unsigned char { Signed, Unsigned, Floating, Text, Wide, Pointer } kind;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    const void* p = nullptr;
};

template <typename T>
FormatArg formatArg(const T& value) {
    using K = FormatArg::Kind;
    if constexpr (std::is_floating_point_v<T>)
        return {K::Floating, 0, 0, double(value), nullptr};
    else if constexpr (std::is_enum_v<T>)
        return {K::Signed, static_cast<long long>(value), 0, 0, nullptr};
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return {K::Signed, value, 0, 0, nullptr};
    else if constexpr (std::is_integral_v<T>)
        return {K::Unsigned, 0, value, 0, nullptr};
    else if constexpr (std::is_convertible_v<T, const char*>)
        return {K::Text, 0, 0, 0, static_cast<const char*>(value)};
    else if constexpr (std::is_convertible_v<T, const char16_t*> || std::is_convertible_v<T, const ushort*>)
        return {K::Wide, 0, 0, 0, static_cast<const void*>(value)};
    else
        return {K::Pointer, 0, 0, 0, static_cast<const void*>(value)};
}

// Whether a floating value carries a minus sign: a small loss or fall that rounds to zero at the
// format's precision would otherwise be written "-0.00".
template <typename T>
bool signedNegative(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return std::signbit(value);
    else
        return false;
}

// Whether a written text holds a zero behind a minus ("-0.00", "-0"), the only texts a rounded
// zero gives and so the only ones to write again.
bool holdsMinusZero(const QString& text);
bool holdsMinusZero(const char* text);
// Whether a format asks for a plus flag and the text written with it holds a zero behind a plus
// ("+0.00", "+0"): the texts to write again without the plus.
bool holdsPlusZero(const char* format, const QString& text);
bool holdsPlusZero(const char* format, const char* text);

template <typename T>
bool fixedWritable(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return fitsFixed(double(value));
    else
        return true;
}

// The format written conversion by conversion: each fixed-point conversion ("%f") of a value
// from kLargestFixed on as compact() keeping its sign flag, width and unit, every other
// conversion as printf writes it; a plus flag writes no plus on a figure that writes as zero
// unless `plusOnZero`.
QString formatCompacting(const char* format, const FormatArg* args, std::size_t count, bool plusOnZero = false);

template <typename... Args>
QString asprintf(bool plusOnZero, const char* format, Args... args) {
    if constexpr (sizeof...(Args) > 0) {
        if (!finite(args...))
            return missing();
        QString text;
        if ((fixedWritable(args) && ...)) {
            text = QString::asprintf(format, args...);
            if (!((signedNegative(args) || ...) && holdsMinusZero(text)) &&
                (plusOnZero || !holdsPlusZero(format, text)))
                return text;
        }
        const FormatArg kept[] = {formatArg(args)...};
        return formatCompacting(format, kept, sizeof...(Args), plusOnZero);
    }
    return QString::asprintf(format, args...);
}

} // namespace detail

// QString::asprintf, or missing() when a floating value among the arguments is NaN or infinite:
// the whole text stands for one figure, so none of it is written. A finite value too large for
// fixed point is written compact where the format writes it in fixed point ("+$1.2e308"). A
// figure that writes as zero carries no sign, whatever the value's own sign and the format's plus
// flag: "0.00" for -0.004 and for 0 under "%+.2f", never "-0.00" nor "+0.00", since a trader reads a
// sign as a side (a rise or a fall, a gain or a loss) where none shows.
template <typename... Args>
QString asprintf(const char* format, Args... args) {
    return detail::asprintf(false, format, args...);
}
// The same keeping the plus on a figure that writes as zero ("+0.00%"), for the few readouts
// whose form always shows a sign.
template <typename... Args>
QString asprintfPlusOnZero(const char* format, Args... args) {
    return detail::asprintf(true, format, args...);
}

// The same into a character buffer, as std::snprintf writes it (UTF-8, always terminated, cut
// at a whole character): for painters that keep their texts in fixed buffers. Returns the
// length written.
int writeInto(char* buffer, std::size_t size, const QString& text);
template <typename... Args>
int format(char* buffer, std::size_t size, const char* pattern, Args... args) {
    if (size == 0)
        return 0;
    if (finite(args...) && (detail::fixedWritable(args) && ...)) {
        const int n = std::snprintf(buffer, size, pattern, args...);
        if (!((detail::signedNegative(args) || ...) && detail::holdsMinusZero(buffer)) &&
            !detail::holdsPlusZero(pattern, buffer))
            return n < 0 ? 0 : (std::size_t(n) < size ? n : int(size) - 1);
    }
    return writeInto(buffer, size, asprintf(pattern, args...));
}

// QString::number of a floating value, or missing(); in fixed point ('f') as fixed().
QString number(double value, char format = 'g', int precision = 6);

} // namespace quorvane::numtext
