// The figure rule; see FigureText.h.
#include "market/FigureText.h"

namespace quorvane::numtext {

QString missing() { return QStringLiteral("\u2014"); }

QString compact(double value, bool plus) {
    if (!std::isfinite(value))
        return missing();
    // "1.2e+308" as printf writes it, then the exponent without its plus and leading zeros.
    QString text = QString::asprintf(plus ? "%+.2g" : "%.2g", value);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (negative || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QString fixed(double value, int decimals) {
    if (!std::isfinite(value))
        return missing();
    if (!fitsFixed(value))
        return compact(value);
    return QString::number(value, 'f', decimals);
}

} // namespace quorvane::numtext
