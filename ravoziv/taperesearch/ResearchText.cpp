// The research windows' shared texts; see ResearchText.h.
#include "taperesearch/ResearchText.h"

#include <QLocale>

#include <cmath>

#include "core/Theme.h"
#include "core/numtext.h"

namespace quorvane::research {

// Turns numbers into the short texts and colours the research windows show, with a separate answer
// for values that are not finite.
QString signedPts(double x) {
    if (!std::isfinite(x))
        return QStringLiteral("\u2014");
    if (std::fabs(x) < 0.005)
        return QStringLiteral("0.00");
    // The sign is written by hand, so the magnitude goes in unsigned; the check above keeps -0.004
    // from showing as a signed zero.
    return (x > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + numtext::number(std::fabs(x), 'f', 2);
}

QString pctWhole(double x) {
    if (!std::isfinite(x))
        return QStringLiteral("\u2014");
    // Rounding to an integer turns -0.001 into "0%", with no minus sign.
    return QStringLiteral("%1%").arg(qlonglong(std::round(x * 100)));
}

QString pctOneDecimal(double x) {
    if (!std::isfinite(x))
        return QStringLiteral("\u2014");
    return numtext::number(x * 100, 'f', 1) + QLatin1Char('%');
}

QColor signColour(double x, const QColor& notFinite) {
    if (!std::isfinite(x))
        return notFinite;
    if (std::fabs(x) < 0.005)
        return kTextMuted;
    return x > 0 ? kLong : kShort;
}

QString englishGrouped(qint64 n) { return QLocale(QLocale::English).toString(qlonglong(n)); }

} // namespace quorvane::research
