// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

namespace quorvane::numtext {

QString missing() { return QStringLiteral("\u2014"); }

QString leftToRight(const QString& figure) {
    if (figure.isEmpty() || !localeNeedsShaping(currentLocale()))
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

QString number(double value, char format, int precision) {
    return std::isfinite(value) ? QString::number(value, format, precision) : missing();
}

} // namespace quorvane::numtext
