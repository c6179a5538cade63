// The text of a figure a window paints. A figure derived from finite inputs can still be no
// number (1e308 + 1e308, a change over a zero base); printf and QString::number would write it
// as "nan", "inf" or "+nan". Written through these, it shows the missing mark instead.
#pragma once

#include <QString>

#include <cmath>
#include <type_traits>

namespace quorvane::numtext {

// What a figure without a value shows: one em dash, as the panels mark a missing value.
QString missing();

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

// QString::asprintf, or missing() when a floating value among the arguments is NaN or infinite:
// the whole text stands for one figure, so none of it is written.
template <typename... Args>
QString asprintf(const char* format, Args... args) {
    if (!finite(args...))
        return missing();
    return QString::asprintf(format, args...);
}

// The figure kept left to right where the interface reads right to left: inside Arabic text
// (and in a right-to-left cell or label) a bidirectional run would move a leading sign behind
// the digits ("+19.50" drawn "19.50+"), so the figure is wrapped in a left-to-right isolate
// (U+2066 ... U+2069). Unchanged in the left-to-right languages.
QString leftToRight(const QString& figure);

// QString::number of a floating value, or missing().
QString number(double value, char format = 'g', int precision = 6);

// The text a site builds for a value (its own sign and unit rule), or missing() when the value
// is no number.
template <typename Text>
QString orMissing(double value, Text&& text) {
    return std::isfinite(value) ? QString(text()) : missing();
}

} // namespace quorvane::numtext
