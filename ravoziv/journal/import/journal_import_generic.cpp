// Generic CSV fills: the trader's six columns and date format, no preset.
#include "journal/import/journal_import.h"

#include "market/Instruments.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace quorvane::journal_import {

namespace {

// A column left unmapped as -1, or one past the end of a short row, reads as empty text, so the
// callers need no bounds check.
QString genericCell(const QStringList& row, int column) {
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

// Years outside 1990 to 2100 count as unread. That also leaves 0 free to mean "no time" in every
// reader below, since 1970 lies outside the window.
bool inWindow(const QDateTime& t) { return t.isValid() && t.date().year() >= 1990 && t.date().year() <= 2100; }

// The lists are built once and returned by reference. Their letters are the ones firstOf receives,
// and an unknown letter falls to the dotted list.
const QStringList& formatList(char which) {
    static const QStringList a{QStringLiteral("yyyy-M-d H:mm:ss.zzz"), QStringLiteral("yyyy-M-dTH:mm:ss.zzz"),
                               QStringLiteral("yyyy-M-dTH:mm:ss"), QStringLiteral("yyyy-M-dTH:mm")};
    static const QStringList b{QStringLiteral("yyyy-M-d H:mm:ss"), QStringLiteral("yyyy-M-d H:mm"),
                               QStringLiteral("yyyy-M-d")};
    // Slashed dates come with a 12-hour clock as often as not ("1/2/2026 9:30:00 AM").
    static const QStringList c{QStringLiteral("M/d/yyyy H:mm:ss"),    QStringLiteral("M/d/yyyy H:mm"),
                               QStringLiteral("M/d/yy H:mm"),         QStringLiteral("M/d/yyyy"),
                               QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("M/d/yyyy h:mm AP")};
    static const QStringList d{QStringLiteral("d/M/yyyy H:mm:ss"), QStringLiteral("d/M/yyyy H:mm"),
                               QStringLiteral("d/M/yyyy"), QStringLiteral("d/M/yyyy h:mm:ss AP"),
                               QStringLiteral("d/M/yyyy h:mm AP")};
    static const QStringList e{QStringLiteral("d.M.yyyy H:mm:ss"), QStringLiteral("d.M.yyyy H:mm"),
                               QStringLiteral("d.M.yyyy")};
    switch (which) {
    case 'A':
        return a;
    case 'B':
        return b;
    case 'C':
        return c;
    case 'D':
        return d;
    default:
        return e;
    }
}

// Letters are tried in the order given and the first format that reads wins, so their order
// decides a text that several would take. A format must match the whole text: "2026-1-2 9:30"
// fails the one with seconds and is taken by the next. No format names a zone, so the time is read
// on the machine's local clock.
qint64 firstOf(const QString& text, const char* lists) {
    for (const char* l = lists; *l; ++l)
        for (const QString& f : formatList(*l)) {
            const QDateTime t = QDateTime::fromString(text, f);
            if (inWindow(t))
                return t.toMSecsSinceEpoch();
        }
    return 0;
}

// An offset or Z in the text is honoured; without one the time is local.
qint64 isoWithMs(const QString& text) {
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return inWindow(t) ? t.toMSecsSinceEpoch() : 0;
}

// Empty text passes too, so both callers rule it out before they ask.
bool allDigits(const QString& s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Reads epoch seconds or milliseconds, 0 when the text is neither. A decimal fraction has to be
// digits and is then dropped, not rounded: "1767225600.75" gives 1767225600000.
qint64 parseEpochMs(const QString& text) {
    QString s = text;
    if (s.isEmpty())
        return 0;
    if (const qsizetype dot = s.indexOf(QLatin1Char('.')); dot >= 0) {
        const QString fraction = s.mid(dot + 1);
        if (fraction.isEmpty() || !allDigits(fraction))
            return 0;
        s.truncate(dot);
    }
    // Nine digits at least, so a compact date such as "20260102" is not taken for a count of
    // seconds.
    if (s.size() < 9 || !allDigits(s))
        return 0;
    bool ok = false;
    qint64 v = s.toLongLong(&ok);
    if (!ok)
        return 0;
    // Up to 11 digits are seconds and longer numbers milliseconds. With so few digits the
    // multiplication cannot overflow; a number too long for 64 bits has already failed above.
    if (s.size() <= 11)
        v *= 1000;
    return inWindow(QDateTime::fromMSecsSinceEpoch(v)) ? v : 0;
}

qint64 parseGenericTime(const QString& text, GenericDateFormat format) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    switch (format) {
    case GenericDateFormat::AutoDetect:
    case GenericDateFormat::AutoDetectDayFirst: {
        // The epoch goes first because it is the strictest shape: bare digits with at most one
        // dot.
        if (const qint64 epoch = parseEpochMs(t); epoch > 0)
            return epoch;
        if (const qint64 iso = isoWithMs(t); iso > 0)
            return iso;
        // Only the slashed list differs between the two modes: "3/4/2026" is 4 March with C and 3
        // April with D.
        return firstOf(t, format == GenericDateFormat::AutoDetect ? "ABCE" : "ABDE");
    }
    case GenericDateFormat::Iso8601: {
        if (const qint64 iso = isoWithMs(t); iso > 0)
            return iso;
        return firstOf(t, "A");
    }
    case GenericDateFormat::YearMonthDay:
        return firstOf(t, "B");
    case GenericDateFormat::UsMonthDayYear:
        return firstOf(t, "C");
    case GenericDateFormat::EuDayMonthYear:
        return firstOf(t, "D");
    case GenericDateFormat::DottedDayMonthYear:
        return firstOf(t, "E");
    case GenericDateFormat::UnixEpoch:
        return parseEpochMs(t);
    }
    return 0;
}

// Without all four required columns the row is dropped uncounted. Otherwise a row that is not
// blank ends either in accept or in refuseUnreadable.
void GenericRowParser::add(const QStringList& row, int r) {
    const GenericColumns& c = c_;
    if (c.time < 0 || c.symbol < 0 || c.quantity < 0 || c.price < 0)
        return;
    bool content = false;
    for (const QString& cell : row)
        content = content || !cell.trimmed().isEmpty();
    if (!content)
        return;
    // Extra cells mean the values may have shifted from their headings. The row is refused before
    // it can add side words or comma evidence.
    if (beyondHeader(row)) {
        refuseUnreadable(r, false);
        return;
    }
    const QString rawSide = c.side >= 0 ? genericCell(row, c.side).trimmed() : QString();
    // Up to five different spellings are kept, case and all, and rows refused further down
    // contribute too.
    if (!rawSide.isEmpty() && !out_.sideWords.contains(rawSide) && out_.sideWords.size() <= 4)
        out_.sideWords << rawSide;

    if (!c.decimalComma)
        for (const int col : {c.quantity, c.price, c.fee})
            if (col >= 0)
                noteCommaForm(genericCell(row, col));
    TradeStore::ImportedFill f;
    f.timeMs = parseGenericTime(genericCell(row, c.time), c.dateFormat);
    // Auto-detect reads a slashed date month first; one that reads only day first proves the file.
    if (f.timeMs < 1 && c.dateFormat == GenericDateFormat::AutoDetect && !out_.dayFirstSeen)
        out_.dayFirstSeen = firstOf(genericCell(row, c.time).trimmed(), "D") > 0;
    f.symbol = genericCell(row, c.symbol).trimmed().toUpper();
    bool qtyOk = false;
    const double q = readNumber(genericCell(row, c.quantity), c.decimalComma, &qtyOk);
    const bool finiteQty = qtyOk && std::isfinite(q);
    // A size that was not traded is never booked: a fractional quantity makes the row bad.
    const bool fractional = finiteQty && std::fabs(q - std::round(q)) > 1e-9;
    const double whole = finiteQty && !fractional ? std::fabs(q) : 0;
    // The range is tested before the cast, so a huge figure becomes 0 and is refused below instead
    // of overflowing the int.
    f.qty = whole >= 1 && whole <= 1e9 ? int(whole) : 0;
    const int sign = finiteQty ? (q < 0 ? -1 : q > 0 ? 1 : 0) : 0;
    f.side = normalizeSide(rawSide, sign);
    bool priceOk = false;
    f.price = readNumber(genericCell(row, c.price), c.decimalComma, &priceOk);
    if (c.fee >= 0) {
        bool feeOk = false;
        const double fee = readNumber(genericCell(row, c.fee), c.decimalComma, &feeOk);
        // The fee is kept as a magnitude, so "-2.10" and "2.10" cost the same. An unreadable fee
        // counts as 0 and does not refuse the row.
        f.fee = feeOk && std::isfinite(fee) ? std::fabs(fee) : 0;
    }
    // A future's fill below zero is its market's price (CL filled at -37.63); a share's is none.
    if (f.timeMs < 1 || f.symbol.isEmpty() || f.qty < 1 || !priceOk || !std::isfinite(f.price) ||
        !isMarketPriceOf(f.price, f.symbol) || f.side.isEmpty()) {
        refuseUnreadable(r, fractional);
        return;
    }
    accept(std::move(f));
}

// Reads the rows once, and a second time if that pass showed another date order or decimal mark.
// firstRow is the zero-based index of the first data row; the row before it is the header.
ParsedRows parseGenericRows(const CsvRows& rows, int firstRow, const GenericColumns& c) {
    const auto parse = [&](const GenericColumns& reading) {
        GenericRowParser parser(reading);
        if (firstRow >= 1 && firstRow <= rows.size())
            parser.setHeader(rows.at(firstRow - 1));
        for (int r = std::max(0, firstRow); r < rows.size(); ++r)
            parser.add(rows.at(r), r);
        return parser.finish();
    };
    ParsedRows parsed = parse(c);
    // Neither sign is enough alone. A "2,10" somewhere in the file settles how an "110,125"
    // elsewhere is to be read, so the second pass needs both.
    const bool comma = !c.decimalComma && parsed.decimalCommaProof && parsed.decimalCommaAmbiguity;
    if (parsed.dayFirstSeen || comma) {
        GenericColumns again = c;
        if (parsed.dayFirstSeen)
            again.dateFormat = GenericDateFormat::AutoDetectDayFirst;
        again.decimalComma = c.decimalComma || comma;
        // The second result replaces the first whole, so no fill is counted twice.
        parsed = parse(again);
        parsed.dayFirst = again.dateFormat == GenericDateFormat::AutoDetectDayFirst;
        parsed.decimalComma = again.decimalComma;
    }
    return parsed;
}

} // namespace quorvane::journal_import
