// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

namespace quorvane::numtext {

QString leftToRight(const QString& figure) {
    if (figure.isEmpty() || !localeNeedsShaping(currentLocale()))
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

QString figuresLeftToRight(const QString& text) {
    if (!localeNeedsShaping(currentLocale()))
        return text;
    const auto isSign = [](QChar c) {
        return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QChar(0x2212) || c == QChar(0x00d7);
    };
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const bool starts = isSign(text.at(i)) && i + 1 < n && text.at(i + 1).isDigit() &&
                            (i == 0 || (!text.at(i - 1).isLetterOrNumber() && text.at(i - 1) != QChar(0x2066)));
        if (!starts) {
            out.append(text.at(i++));
            continue;
        }
        // The figure runs over its digits, the separators between them and a trailing percent.
        qsizetype end = i + 1;
        while (end < n) {
            const QChar c = text.at(end);
            if (c.isDigit() || c == QLatin1Char('%') ||
                ((c == QLatin1Char('.') || c == QLatin1Char(',')) && end + 1 < n && text.at(end + 1).isDigit()))
                ++end;
            else
                break;
        }
        out.append(QChar(0x2066)).append(text.mid(i, end - i)).append(QChar(0x2069));
        i = end;
    }
    return out;
}

QString range(const QString& low, const QString& high) {
    const QString joined = leftToRight(low) + QStringLiteral(" - ") + leftToRight(high);
    if (!localeNeedsShaping(currentLocale()))
        return joined;
    // A right-to-left isolate reads from the right whatever the cell's own direction.
    return QChar(0x2067) + joined + QChar(0x2069);
}

namespace {

// The length of the sign a figure starts with: a hyphen, a plus or a true minus.
int signLength(const QString& figure) {
    if (figure.isEmpty())
        return 0;
    const QChar c = figure.front();
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212) ? 1 : 0;
}

} // namespace

QString dollars(const QString& figure) {
    const int sign = signLength(figure);
    return figure.left(sign) + QLatin1Char('$') + figure.mid(sign);
}

QString dollarsArg(const QString& text, const QString& figure) {
    const int sign = signLength(figure);
    const QString slot = QStringLiteral("$%1");
    if (sign == 0 || !text.contains(slot))
        return text.arg(figure);
    QString moved = text;
    moved.replace(slot, figure.left(sign) + slot);
    return moved.arg(figure.mid(sign));
}

} // namespace quorvane::numtext
