// Reading a typed figure in either convention of decimal mark.
#include "core/TypedFigure.h"

#include <QLocale>

#include "core/Translation.h"

namespace quorvane {

QChar deskDecimalMark() { return decimalMarkOf(currentLocale()); }

QChar decimalMarkOf(const QString& code) {
    if (code == QLatin1String("en"))
        return QLatin1Char('.');
    return QLocale(code).decimalPoint() == QLatin1String(",") ? QLatin1Char(',') : QLatin1Char('.');
}

namespace {

bool groupingBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009) ||
           c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isMark(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

} // namespace

TypedFigure readTypedFigure(const QString& figure, QChar deskMark, int decimals) {
    const QString t = figure.trimmed();
    TypedFigure out{t, false, false};
    QString s;
    s.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (groupingBlank(c) && i > 0 && i + 1 < t.size() && t.at(i - 1).isDigit() && t.at(i + 1).isDigit())
            continue;
        s.append(c);
    }
    const qsizetype start = !s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+')) ? 1 : 0;
    const QString body = s.mid(start);
    if (body.isEmpty())
        return out;
    for (const QChar c : body)
        if (!c.isDigit() && !isMark(c))
            return out;
    const qsizetype commas = body.count(QLatin1Char(','));
    const qsizetype points = body.count(QLatin1Char('.'));
    // The mark that stands for the decimal point, by its place; -1 when every mark groups.
    qsizetype decimalAt = -1;
    if (commas > 0 && points > 0) {
        const qsizetype last = std::max(body.lastIndexOf(QLatin1Char(',')), body.lastIndexOf(QLatin1Char('.')));
        if (body.count(body.at(last)) == 1)
            decimalAt = last;
        else
            return out; // "1,2,3.4,5": no reading; the field refuses it as it stands
    } else if (commas + points == 1) {
        const qsizetype at = body.indexOf(QLatin1Char(commas ? ',' : '.'));
        const qsizetype after = body.size() - at - 1;
        out.eitherWay = after == 3 && at >= 1 && at <= 3 && body.front() != QLatin1Char('0');
        const bool comma = commas == 1;
        if (out.eitherWay && !comma && deskMark == QLatin1Char(',') && decimals < 0)
            return out; // "18.500" on a German desk, for a price of digits not known: no reading
        const bool groups =
            out.eitherWay && (comma ? deskMark != QLatin1Char(',') : deskMark == QLatin1Char(',') && decimals < 3);
        decimalAt = groups ? -1 : at;
    }
    // Thousands group in threes: a grouping mark with other than three digits up to the next mark
    // ("2,5,0", "1.2,5") is no figure, and is left for the field to refuse as it stands.
    qsizetype run = 0;
    bool grouped = false;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        const bool end = i == body.size();
        if (!end && body.at(i).isDigit()) {
            ++run;
            continue;
        }
        if ((grouped && run != 3) || (!grouped && !end && i != decimalAt && (run < 1 || run > 3)))
            return out;
        if (end || i == decimalAt)
            break;
        grouped = true;
        run = 0;
    }
    QString read = s.left(start);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c.isDigit())
            read.append(c);
        else if (i == decimalAt)
            read.append(QLatin1Char('.'));
    }
    out.text = read;
    out.read = true;
    return out;
}

} // namespace quorvane
