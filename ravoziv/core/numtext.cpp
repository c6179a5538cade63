// Figure texts; see numtext.h.
#include "core/numtext.h"

#include "core/Translation.h"

namespace quorvane::numtext {

QString leftToRight(const QString& figure) {
    if (figure.isEmpty() || !localeNeedsShaping(currentLocale()))
        return figure;
    return QChar(0x2066) + figure + QChar(0x2069);
}

namespace {

bool endsTerm(QChar c) {
    return c.isSpace() || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(';') ||
           c == QChar(0x060c) || c == QChar(0x2069) || c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// Where a term may start: the text's start, after a space, an opening bracket or an isolate's start.
bool startsWord(const QString& line, qsizetype i) {
    if (i == 0)
        return true;
    const QChar before = line.at(i - 1);
    return before.isSpace() || before == QLatin1Char('(') || before == QChar(0x2068) || before == QChar(0x2067);
}

bool startsFigure(const QString& line, qsizetype i) {
    const QChar c = line.at(i);
    const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
    if (c == QChar(0x00b1))
        return !next.isNull() && !endsTerm(next);
    const bool digitNext = next.isDigit() || next == QLatin1Char('.');
    if (c == QLatin1Char('$'))
        return digitNext;
    if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QChar(0x2212))
        return digitNext || next == QLatin1Char('$');
    return false;
}

} // namespace

QString figuresInPlace(const QString& line) {
    if (line.isEmpty() || !localeNeedsShaping(currentLocale()))
        return line;
    QString out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (startsWord(line, i) && startsFigure(line, i)) {
            qsizetype end = i + 1;
            while (end < n && !endsTerm(line.at(end)))
                ++end;
            if (out.isEmpty() && i > 0)
                out = line.left(i);
            out += QChar(0x2066) + line.mid(i, end - i) + QChar(0x2069);
            i = end;
            continue;
        }
        if (!out.isEmpty())
            out += line.at(i);
        ++i;
    }
    return out.isEmpty() ? line : out;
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
