// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <utility>

#include "core/bidi_runs.h"

namespace quorvane::numtext {

QString leftToRight(const QString& figure) {
    if (figure.isEmpty() || !localeNeedsShaping(currentLocale()))
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

QString figuresLeftToRight(const QString& text) {
    if (!localeNeedsShaping(currentLocale()))
        return text;
    const qsizetype n = text.size();
    // The runs the translation's own rows hold (codes, signed figures), and a count's "×9".
    QList<std::pair<qsizetype, qsizetype>> runs;
    bidi::forEachHeldRun(text.utf16(), std::size_t(n), [&](std::size_t from, std::size_t to) {
        runs.append({qsizetype(from), qsizetype(to)});
    });
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text.at(i) != QChar(0x00d7) || !text.at(i + 1).isDigit() || (i > 0 && text.at(i - 1).isLetterOrNumber()))
            continue;
        qsizetype end = i + 1;
        while (end < n &&
               (text.at(end).isDigit() || ((text.at(end) == QLatin1Char('.') || text.at(end) == QLatin1Char(',')) &&
                                           end + 1 < n && text.at(end + 1).isDigit())))
            ++end;
        runs.append({i, end});
    }
    std::sort(runs.begin(), runs.end());
    QString out;
    out.reserve(n + 2 * runs.size());
    qsizetype done = 0;
    for (auto [from, to] : runs) {
        // One the caller or the row already isolated is left as it is.
        if (from < done || (from > 0 && text.at(from - 1) == QChar(0x2066)))
            continue;
        // A percent reads with its figure ("-12.5%").
        if (to < n && text.at(to) == QLatin1Char('%'))
            ++to;
        out += QStringView(text).mid(done, from - done);
        out += QChar(0x2066);
        out += QStringView(text).mid(from, to - from);
        out += QChar(0x2069);
        done = to;
    }
    out += QStringView(text).mid(done);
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
