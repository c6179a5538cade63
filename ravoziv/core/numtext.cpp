// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

namespace quorvane::numtext {

QString leftToRight(const QString& figure) {
    if (figure.isEmpty() || !localeNeedsShaping(currentLocale()))
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

} // namespace quorvane::numtext
