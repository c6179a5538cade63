// The text of a figure a window paints. A figure derived from finite inputs can still be no
// number (1e308 + 1e308, a change over a zero base) or too large for its digits (1e308 written
// in fixed point is 309 of them); printf and QString::number would write "nan", "inf" or a row of
// digits running out of its cell. Written through these, it shows the missing mark or its
// compact form instead (market/FigureText.h holds the rule).
#pragma once

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "market/FigureText.h"

namespace quorvane::numtext {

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

template <typename T>
bool fixedWritable(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return fitsFixed(double(value));
    else
        return true;
}

// The format written conversion by conversion: each fixed-point conversion ("%f") of a value
// from kLargestFixed on as compact() keeping its sign flag, width and unit, every other
// conversion as printf writes it.
QString formatCompacting(const char* format, const FormatArg* args, std::size_t count);

} // namespace detail

// QString::asprintf, or missing() when a floating value among the arguments is NaN or infinite:
// the whole text stands for one figure, so none of it is written. A finite value too large for
// fixed point is written compact where the format writes it in fixed point ("+$1.2e308").
template <typename... Args>
QString asprintf(const char* format, Args... args) {
    if (!finite(args...))
        return missing();
    if (!(detail::fixedWritable(args) && ...)) {
        const detail::FormatArg kept[] = {detail::formatArg(args)...};
        return detail::formatCompacting(format, kept, sizeof...(Args));
    }
    return QString::asprintf(format, args...);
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
        return n < 0 ? 0 : (std::size_t(n) < size ? n : int(size) - 1);
    }
    return writeInto(buffer, size, asprintf(pattern, args...));
}

// The figure kept left to right where the interface reads right to left: inside Arabic text
// (and in a right-to-left cell or label) a bidirectional run would move a leading sign behind
// the digits ("+19.50" drawn "19.50+"), so the figure is wrapped in a left-to-right isolate
// (U+2066 ... U+2069). Unchanged in the left-to-right languages.
QString leftToRight(const QString& figure);

// QString::number of a floating value, or missing(); in fixed point ('f') compact from
// kLargestFixed on.
QString number(double value, char format = 'g', int precision = 6);

// The text a site builds for a value (its own sign and unit rule), or missing() when the value
// is no number.
template <typename Text>
QString orMissing(double value, Text&& text) {
    return std::isfinite(value) ? QString(text()) : missing();
}

} // namespace quorvane::numtext
