// Whether a painted text shows a figure that is no number: what printf and QString::number write
// for NaN and the infinities ("nan", "-nan", "+inf", "inf"), standing as a word of its own so
// that "Financials" or "Inflation" are not taken for one.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

} // namespace quorvane::testing_support
