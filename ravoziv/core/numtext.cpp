// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

namespace quorvane::numtext {

QString leftToRight(const QString& figure) {
    if (figure.isEmpty() || !localeNeedsShaping(currentLocale()))
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

QString range(const QString& low, const QString& high) {
    const QString joined = leftToRight(low) + QStringLiteral(" - ") + leftToRight(high);
    if (!localeNeedsShaping(currentLocale()))
        return joined;
    // A right-to-left isolate reads from the right whatever the cell's own direction.
    return QChar(0x2067) + joined + QChar(0x2069);
}

} // namespace quorvane::numtext
