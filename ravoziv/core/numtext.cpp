// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/bidi_runs.h"

namespace quorvane::numtext {

QString leftToRight(const QString& figure) {
    return figure.isEmpty() ? figure : leftToRight(figure, localeNeedsShaping(currentLocale()));
}

QString leftToRight(const QString& figure, bool rightToLeft) {
    if (figure.isEmpty() || !rightToLeft)
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

namespace {

bool endsTerm(QChar c) {
    return c.isSpace() || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(';') ||
           c == QChar(0x060c) || c == QChar(0x2069) || c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// Where a signed or priced term may start: the text's start, after a space, an opening bracket or
// a first-strong or right-to-left isolate's start (after a left-to-right one it is already held).
bool startsWord(const QString& text, qsizetype i) {
    if (i == 0)
        return true;
    const QChar before = text.at(i - 1);
    return before.isSpace() || before == QLatin1Char('(') || before == QChar(0x2068) || before == QChar(0x2067);
}

bool startsSignedTerm(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
    if (c == QChar(0x00b1))
        return !next.isNull() && !endsTerm(next);
    const bool digitNext = next.isDigit() || next == QLatin1Char('.');
    if (c == QLatin1Char('$'))
        return digitNext;
    if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QChar(0x2212))
        return digitNext || next == QLatin1Char('$');
    return false;
}

// A count's "×9" (not the × of "3×4", which reads between its factors).
qsizetype timesCountEnd(const QString& text, qsizetype i) {
    const qsizetype n = text.size();
    if (text.at(i) != QChar(0x00d7) || i + 1 >= n || !text.at(i + 1).isDigit() ||
        (i > 0 && text.at(i - 1).isLetterOrNumber()))
        return i;
    qsizetype end = i + 1;
    while (end < n &&
           (text.at(end).isDigit() || ((text.at(end) == QLatin1Char('.') || text.at(end) == QLatin1Char(',')) &&
                                       end + 1 < n && text.at(end + 1).isDigit())))
        ++end;
    return end;
}

// An ISO date's end ("2026-02-21"), or i when none starts there. Its hyphens are not a range:
// read as one, the day would be drawn first on a right-to-left line ("21-02-2026").
qsizetype isoDateEnd(const QString& text, qsizetype i) {
    const qsizetype n = text.size();
    const auto digitAt = [&](qsizetype k) { return k < n && text.at(k).isDigit(); };
    if (i + 10 > n || (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char('-'))))
        return i;
    for (qsizetype k = 0; k < 10; ++k) {
        const bool hyphen = k == 4 || k == 7;
        if (hyphen ? text.at(i + k) != QLatin1Char('-') : !digitAt(i + k))
            return i;
    }
    if (i + 10 < n && (text.at(i + 10).isLetterOrNumber() || text.at(i + 10) == QLatin1Char('-')))
        return i;
    return i + 10;
}

} // namespace

QString figuresLeftToRight(const QString& text) {
    if (text.isEmpty() || !localeNeedsShaping(currentLocale()))
        return text;
    const qsizetype n = text.size();
    // The runs the translation's own rows hold (codes, signed figures), a count's "×9", an ISO
    // date, and a term a sign or a currency opens ("±k·σ", "-$3.1B").
    QList<std::pair<qsizetype, qsizetype>> runs;
    bidi::forEachHeldRun(text.utf16(), std::size_t(n), [&](std::size_t from, std::size_t to) {
        runs.append({qsizetype(from), qsizetype(to)});
    });
    for (qsizetype i = 0; i < n; ++i) {
        if (const qsizetype end = timesCountEnd(text, i); end > i) {
            runs.append({i, end});
        } else if (const qsizetype date = isoDateEnd(text, i); date > i) {
            runs.append({i, date});
            i = date - 1;
        } else if (startsWord(text, i) && startsSignedTerm(text, i)) {
            qsizetype stop = i + 1;
            // A full stop ends the term unless a figure follows it ("+3." is "+3" and the
            // sentence's stop; "$134.9B" is one term).
            while (stop < n && !endsTerm(text.at(stop)) &&
                   !(text.at(stop) == QLatin1Char('.') && (stop + 1 >= n || !text.at(stop + 1).isDigit())))
                ++stop;
            runs.append({i, stop});
        }
    }
    std::sort(runs.begin(), runs.end());
    QString out;
    out.reserve(n + 2 * runs.size());
    qsizetype done = 0;
    for (qsizetype k = 0; k < runs.size(); ++k) {
        auto [from, to] = runs.at(k);
        // One the caller or the row already isolated is left as it is; one inside a run taken is
        // part of it.
        if (from < done || (from > 0 && text.at(from - 1) == QChar(0x2066)))
            continue;
        // Runs that overlap are one run ("-$3.1B" holds the held "-3.1").
        while (k + 1 < runs.size() && runs.at(k + 1).first < to)
            to = std::max(to, runs.at(++k).second);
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

QString money(const QString& figure, const QString& currency) {
    if (currency.isEmpty() || currency == QLatin1String("USD"))
        return dollars(figure);
    const int sign = signLength(figure);
    const QString unit = currency == QLatin1String("EUR") ? QStringLiteral("\u20ac") : currency + QLatin1Char(' ');
    return figure.left(sign) + unit + figure.mid(sign);
}

QString money(const MoneyByCurrency& amount) {
    return money(amount, [](double size) { return number(size, 'f', 2); });
}

QString money(const MoneyByCurrency& amount, const std::function<QString(double)>& figure) {
    // Each part is kept whole on a right-to-left desk: the rules would put a part's sign behind
    // its digits ("4.50$-"); the parts themselves follow the line's own direction.
    // A part that shows as zero in its figure (under a cent, or under a dollar in whole dollars)
    // carries no sign: "-$0.00" would read as a loss where none shows.
    const auto part = [&figure](double v, const QString& currency) {
        return leftToRight(money(signedFigure(v, figure(std::fabs(v))), currency));
    };
    const auto shows = [](double v) { return !std::isfinite(v) || std::abs(v) >= 0.005; };
    QStringList parts;
    if (amount.foreign.isEmpty() || shows(amount.dollars))
        parts << part(amount.dollars, QString());
    for (auto it = amount.foreign.cbegin(); it != amount.foreign.cend(); ++it)
        if (shows(it.value()) || (parts.isEmpty() && std::next(it) == amount.foreign.cend()))
            parts << part(it.value(), it.key());
    return parts.join(QLatin1Char(' '));
}

QString signedFigure(double value, const QString& size) {
    const bool zero =
        std::none_of(size.cbegin(), size.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (zero || !std::isfinite(value) || value == 0)
        return size;
    return (value > 0 ? QLatin1Char('+') : QLatin1Char('-')) + size;
}

QString signedFixed(double value, int decimals) {
    return asprintf("%+.*f", std::max(decimals, 0), value);
}

QString rMultiple(double r, int decimals) {
    return std::isnan(r) ? QStringLiteral("\u2014")
                         : leftToRight(number(r, 'f', std::max(decimals, 0)) + QLatin1Char('R'));
}

QString signedMoney(double amount, const QString& currency) {
    return leftToRight(money(asprintf("%+.2f", amount), currency));
}

namespace {

// The place marker QString::arg fills next: the lowest-numbered "%N" of the text, as "%N"; empty
// when it holds none.
QString nextArgMarker(const QString& text) {
    int lowest = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%') || !text.at(i + 1).isDigit())
            continue;
        int n = 0;
        qsizetype j = i + 1;
        while (j < text.size() && text.at(j).isDigit() && n < 100)
            n = n * 10 + text.at(j++).digitValue();
        if (n > 0 && (lowest == 0 || n < lowest))
            lowest = n;
        i = j - 1;
    }
    return lowest > 0 ? QStringLiteral("%%1").arg(lowest) : QString();
}

} // namespace

QString dollarsArg(const QString& text, const QString& figure) {
    const int sign = signLength(figure);
    // The marker this fills: "$%1" in a message of one figure, "$%4" when the three before it
    // were filled already.
    const QString marker = nextArgMarker(text);
    const QString slot = QLatin1Char('$') + marker;
    if (sign == 0 || marker.isEmpty() || !text.contains(slot))
        return text.arg(figure);
    QString moved;
    // Only the marker itself, not a longer one it begins ("$%1" is not "$%12").
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = i + slot.size();
        if (text.mid(i, slot.size()) == slot && (end >= text.size() || !text.at(end).isDigit())) {
            moved += figure.left(sign) + slot;
            i = end;
        } else {
            moved += text.at(i++);
        }
    }
    return moved.arg(figure.mid(sign));
}

} // namespace quorvane::numtext
