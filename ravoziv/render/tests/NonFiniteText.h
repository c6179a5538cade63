// Whether a painted text shows a figure that is no number: what printf and QString::number write
// for NaN and the infinities ("nan", "-nan", "+inf", "inf"), standing as a word of its own so
// that "Financials" or "Inflation" are not taken for one.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace quorvane::testing_support {

inline bool showsNonFinite(const QString& text) {
    static const QRegularExpression kNonFinite(
        QStringLiteral("(?<![A-Za-z])[-+\\x{2212}]?(nan|inf|infinity)(?![A-Za-z])"),
        QRegularExpression::CaseInsensitiveOption);
    return kNonFinite.match(text).hasMatch();
}

// The first text of a list that shows one; empty when none does.
inline QString firstNonFinite(const QStringList& texts) {
    for (const QString& t : texts)
        if (showsNonFinite(t))
            return t;
    return {};
}

// Whether a painted text holds a figure of more digits than any figure a trader reads: 1e308
// written in fixed point (309 digits, grouped or not) or a double cast to a 64-bit integer past
// its range (-9223372036854775808, 19 digits). The guard writes such a value compact.
inline bool showsOverlongFigure(const QString& text) {
    static const QRegularExpression kFigure(QStringLiteral("[0-9](?:[0-9,.'\\x{00a0}\\x{202f}]*[0-9])?"));
    for (auto it = kFigure.globalMatch(text); it.hasNext();) {
        const QString figure = it.next().captured();
        if (std::count_if(figure.begin(), figure.end(), [](QChar c) { return c.isDigit(); }) > 18)
            return true;
    }
    return false;
}

// The first text of a list that shows a figure no number or too long to read; empty when none does.
inline QString firstUnreadableFigure(const QStringList& texts) {
    for (const QString& t : texts)
        if (showsNonFinite(t) || showsOverlongFigure(t))
            return t;
    return {};
}

} // namespace quorvane::testing_support
