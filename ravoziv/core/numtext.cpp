// Figure texts; see numtext.h.
#include "core/numtext.h"

namespace quorvane::numtext {

QString missing() { return QStringLiteral("\u2014"); }

QString number(double value, char format, int precision) {
    return std::isfinite(value) ? QString::number(value, format, precision) : missing();
}

} // namespace quorvane::numtext
