// From split rows to journal fills: times placed in their zone, rows filtered and parsed, the
// de-duplication key of a fill without an execution id, and the round-trip preview; see
// journal_import.h.
#include "journal/import/journal_import.h"

#include "core/DeskDay.h"
#include "journal/SharedTexts.h"

#include "market/Instruments.h"
#include "market/NormalizedSymbol.h"
#include "market/WallClockZone.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace quorvane::journal_import {

namespace {

struct TimeExpressions {
    QRegularExpression whitespace{QStringLiteral("\\s+")};
    QRegularExpression offset{QStringLiteral("([+-])(\\d{2}):?(\\d{2})$")};
    // Keeps three digits and cuts the rest, so ".123456" becomes ".123"; the format sections for
    // milliseconds take no more than three.
    QRegularExpression fraction{QStringLiteral("(\\.\\d{3})\\d+$")};
};

const TimeExpressions& timeExpressions() {
    static const TimeExpressions e;
    return e;
}

// Digits at `at`: exactly `width` of them, or one or two (greedy) when `width` is 0.
bool readDigits(QStringView text, qsizetype* at, int width, int* value) {
    // Width 0 takes two digits when it can: "123" reads as 12 and leaves the 3 to the next
    // section. On failure neither the position nor the value changes.
    const int most = width > 0 ? width : 2;
    int n = 0;
    int v = 0;
    while (n < most && *at + n < text.size() && text[*at + n].unicode() >= u'0' && text[*at + n].unicode() <= u'9')
        v = v * 10 + (text[*at + n++].unicode() - u'0');
    if (n == 0 || (width > 0 && n != width))
        return false;
    *at += n;
    *value = v;
    return true;
}

// An export names a handful of symbols over and over: each is read once per desk day (the day
// decides a contract's year, as it decides every other day of the journal).
class DaySymbols {
public:
    // The returned reference holds until the next call, which may clear or grow the cache. The
    // platform is not part of the key, so one instance must serve one platform. A row without a
    // readable time passes a null day, which empties the cache like any other change of day.
    const NormalizedSymbol& of(const QString& text, SourcePlatform platform, const QDate& asOf) {
        if (asOf != day_) {
            day_ = asOf;
            read_.clear();
        }
        auto it = read_.find(text);
        if (it == read_.end())
            it = read_.insert(text, normalizeSymbol(text, platform, asOf));
        return *it;
    }

private:
    QDate day_;
    QHash<QString, NormalizedSymbol> read_;
};

} // namespace

// Walks format and text side by side, one run of equal format letters at a time. False means
// either that the text does not fit or that the format has a section unknown here; the caller then
// turns to Qt. The outputs are written on success alone.
bool readWallClockNumeric(QStringView text, QStringView format, QDate* date, QTime* time) {
    // A -1 marks a section the format did not contain. The time parts start at 0 instead, so a
    // date without a time reads as midnight.
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0, ms = 0;
    int hour12 = -1, pm = -1;
    qsizetype at = 0;
    qsizetype f = 0;
    const auto run = [&](char16_t c) {
        qsizetype n = 0;
        while (f + n < format.size() && format[f + n] == QChar(c))
            ++n;
        return n;
    };
    while (f < format.size()) {
        const char16_t c = format[f].unicode();
        const qsizetype n = run(c);
        bool ok = true;
        if (c == u'y' && n == 4)
            ok = readDigits(text, &at, 4, &year);
        else if (c == u'M' && n <= 2)
            ok = readDigits(text, &at, n == 2 ? 2 : 0, &month);
        else if (c == u'd' && n <= 2)
            ok = readDigits(text, &at, n == 2 ? 2 : 0, &day);
        else if (c == u'H' && n <= 2)
            ok = readDigits(text, &at, n == 2 ? 2 : 0, &hour);
        else if (c == u'h' && n == 1)
            ok = readDigits(text, &at, 0, &hour12) && hour12 >= 1 && hour12 <= 12;
        else if (c == u'm' && n == 2)
            ok = readDigits(text, &at, 2, &minute);
        else if (c == u's' && n == 2)
            ok = readDigits(text, &at, 2, &second);
        else if (c == u'z' && (n == 1 || n == 3)) {
            // "zzz" is three digits of milliseconds; "z" the fraction's one to three digits.
            const qsizetype start = at;
            while (at < text.size() && at - start < 3 && text[at].unicode() >= u'0' && text[at].unicode() <= u'9')
                ms = ms * 10 + (text[at++].unicode() - u'0');
            const qsizetype digits = at - start;
            ok = n == 3 ? digits == 3 : digits >= 1;
            // Scales a short fraction to milliseconds: for "z" and the text "5", 5 becomes 50 and
            // then 500.
            for (qsizetype k = digits; ok && k < 3; ++k)
                ms *= 10;
            // A further digit would be lost unseen, so it refuses the text; parsePresetTime cuts
            // long fractions beforehand.
            ok = ok && !(at < text.size() && text[at].isDigit());
        } else if ((c == u'A' || c == u'a') && n == 1 && f + 1 < format.size() &&
                   format[f + 1].toLower() == QLatin1Char('p')) {
            // The marker is two different format letters, so run() reports a length of 1 and this
            // branch steps over both itself.
            const QStringView word = text.mid(at, 2);
            ok = word.size() == 2 && word[1].toLower() == QLatin1Char('m') &&
                 (word[0].toLower() == QLatin1Char('a') || word[0].toLower() == QLatin1Char('p'));
            if (ok) {
                pm = word[0].toLower() == QLatin1Char('p');
                at += 2;
            }
            f += 2;
            if (!ok)
                return false;
            // f has already moved past both letters; the shared step at the end of the loop would
            // skip one more.
            continue;
        } else if ((QChar(c).isLetter() && c != u'T') || c == u'\'') {
            // A section this reader does not know: Qt's parser decides.
            return false;
        } else {
            // Separators, and the T between date and time, must match the text character for
            // character.
            for (qsizetype k = 0; k < n; ++k, ++at)
                if (at >= text.size() || text[at] != QChar(c))
                    return false;
        }
        if (!ok)
            return false;
        f += n;
    }
    // Leftover text, a missing date part, or a 12-hour figure without its AM or PM (or the
    // reverse) all fail, since any of them would leave the time in doubt.
    if (at != text.size() || year < 0 || month < 0 || day < 0 || (hour12 >= 0) != (pm >= 0))
        return false;
    // 12 AM becomes 0, 12 PM stays 12 and 9 PM becomes 21.
    if (hour12 >= 0)
        hour = hour12 % 12 + (pm ? 12 : 0);
    // The digits may still name no real day or time, such as 30 February or 24:00; Qt's validity
    // check refuses those.
    const QDate d(year, month, day);
    const QTime t(hour, minute, second, ms);
    if (!d.isValid() || !t.isValid())
        return false;
    *date = d;
    *time = t;
    return true;
}

namespace {

// Qt's reading of a format, on a UTC clock so that no wall time is refused for lying in the
// machine's own daylight-saving gap; the zone is applied afterwards.
QDateTime readWallClockQt(const QString& text, const QString& format) {
    return QDateTime::fromString(text + QStringLiteral(" UTC"), format + QStringLiteral(" t"));
}

// The sign of a "+hh:mm" or "-hhmm" ending stands five or six from the end: a cheap look
// before the expression is asked.
bool mayEndInOffset(const QString& text) {
    const auto signAt = [&](qsizetype back) {
        return text.size() >= back &&
               (text[text.size() - back] == QLatin1Char('+') || text[text.size() - back] == QLatin1Char('-'));
    };
    return signAt(5) || signAt(6);
}

// The cells up to the last that holds more than blanks.
qsizetype filledWidth(const QStringList& row) {
    // Blank cells at the end do not count, so a row that merely ends in surplus separators is not
    // wider than its header. Blanks between filled cells do count.
    qsizetype n = row.size();
    while (n > 0 && row.at(n - 1).trimmed().isEmpty())
        --n;
    return n;
}

QString cell(const QStringList& row, int index) { return index >= 0 && index < row.size() ? row.at(index) : QString(); }

bool allBlank(const QStringList& row) {
    for (const QString& c : row)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

// The largest quantity a fill may carry; beyond it the cell is not a fill.
constexpr double kMaxQuantity = 1e9;

} // namespace

// Returns epoch milliseconds, or 0 when the cell cannot be read. The ending that gives an offset
// is cut off first, the rest is read as a bare wall clock, and the zone is applied last. An offset
// in the text outranks the preset's UTC rule, which outranks the zone passed in.
qint64 parsePresetTime(const QString& cellText, const ImportPreset& preset, const QTimeZone& zone) {
    const TimeExpressions& re = timeExpressions();
    QString text = cellText.trimmed();
    if (text.isEmpty())
        return 0;
    if (preset.collapseWhitespace)
        text.replace(re.whitespace, QStringLiteral(" "));
    bool hasOffset = false;
    int offsetSec = 0;
    if (text.size() >= 12 && text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
        hasOffset = true;
    } else if (const auto m = mayEndInOffset(text) ? re.offset.match(text) : QRegularExpressionMatch();
               m.hasMatch() && m.capturedStart() >= 8) {
        // The match must start at index 8 or later, or the year of "01-02-2026", whose dash stands
        // at index 5, would pass for an offset.
        const int hours = m.captured(2).toInt();
        const int minutes = m.captured(3).toInt();
        if (hours <= 14 && minutes <= 59) {
            // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds.
            offsetSec = (hours * 3600 + minutes * 60) * (m.captured(1) == QLatin1String("-") ? -1 : 1);
            hasOffset = true;
            text = text.left(m.capturedStart()).trimmed();
        }
    }
    // This has to follow the removal of the offset: the expression is anchored to the end, and in
    // "09:30:00.123456-05:00" the fraction stands there only once the offset is gone.
    if (text.contains(QLatin1Char('.')))
        text.replace(re.fraction, QStringLiteral("\\1"));
    // The UTC label here is just a carrier for the wall digits, not yet a statement about the
    // zone.
    QDateTime wall;
    // Every format as digits first: Qt's parser is asked only when none of them fits.
    for (const QString& format : preset.dateFormats) {
        QDate date;
        QTime time;
        if (readWallClockNumeric(text, format, &date, &time)) {
            wall = QDateTime(date, time, QTimeZone::utc());
            break;
        }
    }
    for (qsizetype i = 0; !wall.isValid() && i < preset.dateFormats.size(); ++i)
        wall = readWallClockQt(text, preset.dateFormats[i]);
    if (!wall.isValid()) {
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Only a plain wall clock: an offset still in the text is one the rules above refused
        // (such as +15:00), and a time is not guessed from it.
        if (iso.timeSpec() == Qt::LocalTime && iso.date().isValid() && iso.time().isValid())
            wall = QDateTime(iso.date(), iso.time(), QTimeZone::utc());
    }
    if (!wall.isValid() || wall.date().year() < 1990 || wall.date().year() > 2100)
        return 0;
    // The wall time is taken as local to the offset: 09:30 with -05:00 is 14:30 UTC.
    if (hasOffset)
        return QDateTime(wall.date(), wall.time(), offsetSec == 0 ? QTimeZone::utc() : QTimeZone(offsetSec))
            .toMSecsSinceEpoch();
    if (preset.timeZoneRule == TimeZoneRule::Utc)
        return QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toMSecsSinceEpoch();
    return wallClockMs(wall.date(), wall.time(), zone);
}

namespace {

// Beyond this many different accounts a file's accounts are kept per fill as read.
constexpr int kSharedAccountsAtMost = 64;

} // namespace

FillRowParser::~FillRowParser() = default;

// Hands over the fills read so far while parsing goes on. Counts, sides and key numbering stay, so
// a duplicate in a later batch still gets its own number, and the accepted count may exceed the
// fills still held.
void FillRowParser::takeFills(QList<TradeStore::ImportedFill>* out) {
    if (out->isEmpty())
        std::swap(*out, out_.fills);
    else
        out->append(std::move(out_.fills));
    // A moved-from list has no promised content, so it is emptied before the next row is appended.
    out_.fills.clear();
}

ParsedRows FillRowParser::counts() const {
    // The copy shares the fills list, which it lets go of at once.
    ParsedRows c = out_;
    c.fills.clear();
    c.distinctSides = static_cast<int>(sides_.size());
    return c;
}

// Gives the result away and resets counts, sides and keys, so numbering starts afresh. The header
// width is kept.
ParsedRows FillRowParser::finish() {
    out_.distinctSides = static_cast<int>(sides_.size());
    ParsedRows done = std::move(out_);
    out_ = ParsedRows();
    sides_.clear();
    keys_.clear();
    return done;
}

// The fill must be complete here, because its key is hashed from its fields. Refused rows do not
// come this way and so take no occurrence number.
void FillRowParser::accept(TradeStore::ImportedFill&& f) {
    if (numberKeys_)
        keys_.assign(&f);
    sides_.insert(f.side);
    // The counter is asked and not the list, which takeFills may have emptied in between.
    if (out_.accepted++ == 0)
        out_.firstSide = f.side;
    out_.fills.append(std::move(f));
}

QString rowNumbers(const QList<int>& rows) {
    QStringList numbers;
    numbers.reserve(rows.size());
    for (const int r : rows)
        numbers << QString::number(r);
    return numbers.join(QStringLiteral(", "));
}

// Merges the three kinds of refusal into one ascending list of one-based row numbers. Each kind
// stops collecting at a limit, so the list can be shorter than the count of bad rows.
QList<int> refusedRows(const ParsedRows& counts) {
    QList<int> rows = counts.unreadableRows + counts.fractionalRows + counts.shortenedIdRows;
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every header cell counts, named or not: a column a platform leaves unnamed may hold figures.
void FillRowParser::setHeader(const QStringList& header) { headerWidth_ = header.size(); }

// A header width of 0 switches the check off.
bool FillRowParser::beyondHeader(const QStringList& row) const {
    return headerWidth_ > 0 && filledWidth(row) > headerWidth_;
}

// r is the zero-based index, stored as the row number a reader counts. The counters go on after
// the list of named rows is full, and a fractional row counts as bad as well.
void FillRowParser::refuseUnreadable(int r, bool fractional) {
    ++out_.bad;
    out_.fractional += fractional ? 1 : 0;
    QList<int>& named = fractional ? out_.fractionalRows : out_.unreadableRows;
    if (named.size() < kFractionalRowsNamed)
        named << r + 1;
}

void FillRowParser::refuseShortenedId(int r, const QString& id) {
    ++out_.bad;
    if (out_.shortenedIds++ == 0)
        out_.firstShortenedId = id;
    if (out_.shortenedIdRows.size() < kFractionalRowsNamed)
        out_.shortenedIdRows << r + 1;
}

// Gathers evidence on whether the file writes decimals with a comma. Flags are set and not taken
// back, so once both stand further cells cannot add anything. The parsers weigh them after the
// last row.
void FillRowParser::noteCommaForm(QStringView cell) {
    if (out_.decimalCommaProof && out_.decimalCommaAmbiguity)
        return;
    // These end up as the positions of the last comma and the last dot.
    qsizetype comma = -1, commas = 0, dot = -1;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == QLatin1Char(',')) {
            comma = i;
            ++commas;
        } else if (cell[i] == QLatin1Char('.')) {
            dot = i;
        }
    }
    if (commas == 0)
        return;
    // With both marks present, "1,234.50" tells nothing new and sets no flag.
    if (dot >= 0) {
        // "5.000,25": a dot groups and the comma after it is the decimal mark.
        if (commas == 1 && comma > dot)
            out_.decimalCommaProof = true;
        return;
    }
    if (commas > 1)
        return; // "1,234,567" groups either way
    qsizetype after = comma + 1;
    while (after < cell.size() && cell[after].isDigit())
        ++after;
    // For "2,10" the comma is at 1 and the scan stops at 4, which makes two decimals. Text after
    // the digits, such as a currency, does not disturb the count.
    const qsizetype decimals = after - comma - 1;
    if (decimals == 0)
        return;
    // A grouped thousand does not start with a lone zero, so a digit other than 0 is needed before
    // the comma for the grouping reading to be possible.
    bool wholePart = false;
    for (qsizetype i = 0; i < comma; ++i)
        wholePart = wholePart || (cell[i].isDigit() && cell[i] != QLatin1Char('0'));
    // "2,10" and "0,500" are decimals whatever the hint; "110,125" is a thousand and more, or
    // a hundred and ten and an eighth.
    if (decimals == 3 && wholePart)
        out_.decimalCommaAmbiguity = true;
    else
        out_.decimalCommaProof = true;
}

// Recognises a whole cell in scientific notation, such as "1.23457E+11". An execution id in that
// form has lost its last digits, so different executions can share the same text and it cannot
// serve as a key. Plain digits lack the E and pass as ids.
bool spreadsheetShortened(QStringView s) {
    qsizetype i = 0;
    const auto digits = [&s, &i] {
        const qsizetype from = i;
        while (i < s.size() && s[i].isDigit())
            ++i;
        return i > from;
    };
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    if (!digits())
        return false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        if (!digits())
            return false;
    }
    if (i >= s.size() || (s[i] != QLatin1Char('E') && s[i] != QLatin1Char('e')))
        return false;
    ++i;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    // digits() moves i, so it has to run before the comparison; the left-to-right order of the
    // operator ensures that.
    return digits() && i == s.size();
}

// Gives a copy of the preset in which formats that start month first start day first: "MM/dd/yyyy
// HH:mm" turns into "dd/MM/yyyy HH:mm". The other formats stay as they are, and with nothing to
// swap there is no twin.
std::optional<ImportPreset> dayFirstTwin(const ImportPreset& preset) {
    ImportPreset twin = preset;
    bool swapped = false;
    for (QString& format : twin.dateFormats)
        for (const auto& [monthFirst, dayFirst] : {std::pair{"MM/dd/", "dd/MM/"}, std::pair{"M/d/", "d/M/"}})
            if (format.startsWith(QLatin1String(monthFirst))) {
                format.replace(0, qsizetype(qstrlen(monthFirst)), QLatin1String(dayFirst));
                swapped = true;
                break;
            }
    if (!swapped)
        return std::nullopt;
    return twin;
}

// What one parser carries from row to row: its settings and the caches for accounts, days and
// symbols.
struct PresetRowParser::State {
    // Held by reference, so the preset must outlive the parser.
    const ImportPreset& preset;
    ColumnMap c;
    QTimeZone zone;
    bool decimalCommaHint = false;
    // The few accounts of a file, each held once for all of its fills.
    SharedTexts accounts{kSharedAccountsAtMost};
    DeskDayCursor deskDays;
    DaySymbols symbols;
    // The day-first reading of the preset's dates, for a time cell no format reads.
    std::optional<std::optional<ImportPreset>> twin;

    explicit State(const ImportPreset& p) : preset(p) {}
    // The outer optional tells whether the twin has been looked for, the inner one whether the
    // preset has one. It is therefore built once, at the first time cell that cannot be read.
    bool readsDayFirst(const QString& cellText) {
        if (!twin)
            twin = dayFirstTwin(preset);
        return *twin && parsePresetTime(cellText, **twin, zone) > 0;
    }
};

PresetRowParser::PresetRowParser(const ImportPreset& preset, const ColumnMap& columns, const QTimeZone& zone,
                                 bool decimalCommaHint, bool numberKeys)
    : FillRowParser(numberKeys), s_(std::make_unique<State>(preset)) {
    s_->c = columns;
    s_->zone = zone;
    s_->decimalCommaHint = decimalCommaHint;
}

// Defaulted here because the unique_ptr needs the complete State to destroy it.
PresetRowParser::~PresetRowParser() = default;

// A blank row is skipped uncounted; any other ends as filtered, bad or accepted, exactly one of
// them. Filters run first, so rows of another activity do not show up as errors.
void PresetRowParser::add(const QStringList& row, int r) {
    const ImportPreset& preset = s_->preset;
    const ColumnMap& c = s_->c;
    const QTimeZone& zone = s_->zone;
    const bool decimalCommaHint = s_->decimalCommaHint;
    ParsedRows& out = out_;
    if (allBlank(row))
        return;
    if (c.activity != -1 && !preset.activityValues.isEmpty()) {
        const QString kind = cell(row, c.activity).trimmed();
        bool accepted = false;
        for (const QString& v : preset.activityValues)
            if (kind.compare(v, Qt::CaseInsensitive) == 0) {
                accepted = true;
                break;
            }
        if (!accepted) {
            ++out.filtered;
            return;
        }
    }
    // An empty required cell marks a row that is not a fill, so it counts as filtered and not as
    // bad.
    if (c.required != -1 && cell(row, c.required).trimmed().isEmpty()) {
        ++out.filtered;
        return;
    }
    if (beyondHeader(row)) {
        refuseUnreadable(r, false);
        return;
    }
    TradeStore::ImportedFill f;
    f.timeMs = parsePresetTime(cell(row, c.time), preset, zone);
    // The second time column is used when the first is empty or unreadable.
    if (f.timeMs < 1 && c.timeFallback != -1)
        f.timeMs = parsePresetTime(cell(row, c.timeFallback), preset, zone);
    // One proof is enough for the file, so the extra readings stop after the first hit.
    if (f.timeMs < 1 && !out.dayFirstSeen)
        out.dayFirstSeen = s_->readsDayFirst(cell(row, c.time)) ||
                           (c.timeFallback != -1 && s_->readsDayFirst(cell(row, c.timeFallback)));

    // Evidence is taken before the row is judged, so a row refused below can still show the
    // decimal mark.
    if (!decimalCommaHint)
        for (const int col : {c.quantity, c.price, c.commission, c.fees, c.multiplier})
            if (col != -1)
                noteCommaForm(cell(row, col));
    bool qtyOk = false;
    const double rawQty = readNumber(cell(row, c.quantity), decimalCommaHint, &qtyOk);
    const int sign = !qtyOk ? 0 : rawQty < 0 ? -1 : rawQty > 0 ? 1 : 0;
    bool fractional = false;
    // The bound keeps the cast to int in range. The tolerance absorbs floating-point noise:
    // 100.0000000001 is 100, while 1.5 rounds to 2, differs by 0.5 and is fractional.
    if (qtyOk && std::isfinite(rawQty) && std::fabs(rawQty) <= kMaxQuantity) {
        const double whole = std::round(std::fabs(rawQty));
        fractional = std::fabs(std::fabs(rawQty) - whole) > 1e-9;
        f.qty = fractional ? 0 : static_cast<int>(whole);
    }
    const QString rawSide = cell(row, c.side).trimmed();
    f.side = normalizeSide(rawSide, sign);

    bool priceOk = false;
    double price = readNumber(cell(row, c.price), decimalCommaHint, &priceOk);
    bool multOk = false;
    // Without a multiplier column the figure is 0 and multOk stays false, so the multiplier counts
    // as unknown.
    const double multiplier = c.multiplier == -1 ? 0 : readNumber(cell(row, c.multiplier), decimalCommaHint, &multOk);
    const bool multiplierKnown = multOk && multiplier > 0 && std::isfinite(multiplier);
    if (preset.priceIncludesMultiplier)
        price = std::fabs(price) / (multiplierKnown ? multiplier : 1.0);
    f.price = price;
    double fee = 0;
    // Both columns add up as magnitudes, whatever sign the export uses: -1.20 and 0.85 make 2.05.
    // An unreadable one adds nothing and does not refuse the row.
    for (const int col : {c.commission, c.fees}) {
        if (col == -1)
            continue;
        bool ok = false;
        const double v = readNumber(cell(row, col), decimalCommaHint, &ok);
        if (ok && std::isfinite(v))
            fee += std::fabs(v);
    }
    f.fee = fee;
    // Upper case makes spellings that differ only in case one account. The account is part of the
    // synthetic key, so this affects duplicate detection too.
    f.account = s_->accounts.of(cell(row, c.account).trimmed().toUpper());
    f.orderId = cell(row, c.orderId).trimmed();

    const QString rawSymbol = cell(row, c.symbol).trimmed();
    const QDate asOf = f.timeMs > 0 ? s_->deskDays.dateOf(f.timeMs) : QDate();
    // The reference points into the cache and is used to the end of this row; another call to of()
    // before then could invalidate it.
    const NormalizedSymbol& n = s_->symbols.of(rawSymbol, preset.platform, asOf);
    // The contract name is preferred, then the root, then the cell's own text in upper case.
    f.symbol = !n.contract.isEmpty() ? n.contract : !n.root.isEmpty() ? n.root : rawSymbol.toUpper();

    // A future's fill below zero is its market's price (CL filled at -37.63); a share's is none.
    if (f.timeMs < 1 || f.symbol.isEmpty() || f.qty < 1 || !priceOk || !std::isfinite(f.price) ||
        !isMarketPriceOf(f.price, f.symbol) || f.side.isEmpty()) {
        refuseUnreadable(r, fractional);
        return;
    }
    // A contract size that differs from the known one is only counted; the fill is still accepted.
    if (multiplierKnown && n.assetClass == AssetClass::Future &&
        std::fabs(contractMultiplier(f.symbol) - multiplier) > 1e-9)
        ++out.multiplierMismatches;
    const QString execId = cell(row, c.execId).trimmed();
    if (c.execId != -1 && !execId.isEmpty()) {
        if (spreadsheetShortened(execId)) {
            refuseShortenedId(r, execId);
            return;
        }
        // The platform's own id becomes the key. Without one the key stays empty, and accept fills
        // it in when it numbers keys.
        f.importKey = execId;
    }
    // Unlike the generic parser, this one notes side words of accepted rows alone, again up to
    // five.
    if (!rawSide.isEmpty() && !out.sideWords.contains(rawSide) && out.sideWords.size() <= 4)
        out.sideWords << rawSide;
    accept(std::move(f));
}

ParsedRows parsePresetRows(const CsvRows& rows, int firstRow, const ImportPreset& preset, const ColumnMap& c,
                           const QTimeZone& zone, bool decimalCommaHint) {
    // Each pass gets a fresh parser, so counts, evidence and occurrence numbers of a discarded
    // pass do not leak into the next.
    const auto parse = [&](const ImportPreset& reading, bool commaHint) {
        PresetRowParser parser(reading, c, zone, commaHint);
        parser.reserve(rows.size() - firstRow);
        if (firstRow >= 1 && firstRow <= rows.size())
            parser.setHeader(rows.at(firstRow - 1));
        for (int r = std::max(0, firstRow); r < rows.size(); ++r)
            parser.add(rows.at(r), r);
        return parser.finish();
    };
    ParsedRows parsed = parse(preset, decimalCommaHint);
    // A file proved day first still needs a preset with a month-first format to swap; without one
    // the date order stays.
    const std::optional<ImportPreset> twin = parsed.dayFirstSeen ? dayFirstTwin(preset) : std::nullopt;
    const bool comma = !decimalCommaHint && parsed.decimalCommaProof && parsed.decimalCommaAmbiguity;
    if (twin || comma) {
        // One more pass covers both corrections, and its result is not examined for a third.
        parsed = parse(twin ? *twin : preset, decimalCommaHint || comma);
        parsed.dayFirst = twin.has_value();
        parsed.decimalComma = decimalCommaHint || comma;
    }
    return parsed;
}

// The same fill read again yields the same key, which is how a repeated import can be recognised.
// Field order, separator and the 12 significant digits of the price are all part of the hash, so
// changing any of them changes the keys. The fee is left out: fills that differ in fee alone count
// as identical.
QString syntheticImportKey(const TradeStore::ImportedFill& fill, int occurrence) {
    // One substitution pass: a field holding "%2" stays that text.
    QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(fill.account, fill.symbol, QString::number(fill.timeMs), fill.side,
                            QString::number(fill.qty), QString::number(fill.price, 'g', 12), fill.orderId);
    // The first of identical fills keeps the plain key; the second and later count themselves.
    if (occurrence > 1)
        text += QStringLiteral("|#%1").arg(occurrence);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void SyntheticKeys::clear() {
    seen_.clear();
    time_ = 0;
}

// A fill that already has a key is left alone and not counted. In ordered mode the fills must come
// in time order: with times 1, 2, 1 the counts of time 1 are gone when it returns, and an
// identical fill would get the first one's key again.
void SyntheticKeys::assign(TradeStore::ImportedFill* f) {
    if (!f->importKey.isEmpty())
        return;
    // Identical fills share their time: in time order, a new time ends the counts of the last.
    if (ordered_ && f->timeMs != time_ && !seen_.isEmpty())
        seen_.clear();
    time_ = f->timeMs;
    // The first of identical fills keeps the plain key, so it is hashed once.
    QString base = syntheticImportKey(*f);
    // A key not yet seen starts at 0, so the first fill gets 1 and the next identical one 2,
    // hashed again with "|#2".
    const int occurrence = ++seen_[base];
    f->importKey = occurrence == 1 ? std::move(base) : syntheticImportKey(*f, occurrence);
}

// Numbers follow list order, so among identical fills the earliest in the list has the plain key.
// A null list is ignored.
void assignSyntheticKeys(QList<TradeStore::ImportedFill>* fills) {
    if (!fills)
        return;
    SyntheticKeys keys(false);
    for (TradeStore::ImportedFill& f : *fills)
        keys.assign(&f);
}

// The keys of held must have the form add builds, account, bar and symbol, with the default
// account written out where a fill would have none; otherwise the opening quantity is not found.
FifoTally::FifoTally(QHash<QString, qint64> held, const QString& defaultAccount)
    : held_(std::move(held)), defaultAccount_(defaultAccount) {}

void FifoTally::add(const TradeStore::ImportedFill& f) {
    // Sells are negative and every other side counts as a buy. 64 bits keep the running sum of int
    // quantities from overflowing.
    const qint64 q = f.side == QLatin1String("SELL") ? -qint64(f.qty) : qint64(f.qty);
    const QString key = (f.account.isEmpty() ? defaultAccount_ : f.account) + QLatin1Char('|') + f.symbol;
    auto it = position_.find(key);
    // The first fill of a key starts from the quantity held before the import, or from 0.
    if (it == position_.end())
        it = position_.insert(key, held_.value(key));
    qint64& pos = *it;
    if (q == 0)
        return;
    if (pos == 0 || (pos > 0) == (q > 0)) {
        pos += q;
        return;
    }
    // The part of the fill that reduces the position, with the fill's sign. Long 3 and a sell of 5
    // gives -3: the position reaches 0, one round trip counts, and the remaining -2 opens a short
    // below.
    const qint64 closing = std::min(std::llabs(pos), std::llabs(q)) * (q > 0 ? 1 : -1);
    pos += closing;
    if (pos == 0)
        ++roundTrips_;
    // Adds nothing when the whole fill went into closing.
    pos += q - closing;
}

// neverFlat counts positions open at the end, even if they were flat in between. A held position
// that no fill touched is not in the map and not counted.
FifoPreview FifoTally::preview() const {
    FifoPreview out;
    out.roundTrips = roundTrips_;
    for (auto it = position_.cbegin(); it != position_.cend(); ++it)
        if (it.value() != 0)
            ++out.neverFlat;
    return out;
}

// The held quantities stay, so the next run starts from the same opening positions.
void FifoTally::clear() {
    position_.clear();
    roundTrips_ = 0;
}

// Takes its own copy to sort. The sort is stable because fills of the same millisecond must keep
// their file order; swapping a buy and a sell could change the count of round trips.
FifoPreview simulateFifo(QList<TradeStore::ImportedFill> fills) {
    const auto earlier = [](const TradeStore::ImportedFill& a, const TradeStore::ImportedFill& b) {
        return a.timeMs < b.timeMs;
    };
    // An export is mostly in time order already: sorting it anyway moved every fill.
    if (!std::is_sorted(fills.cbegin(), fills.cend(), earlier))
        std::stable_sort(fills.begin(), fills.end(), earlier);
    FifoTally tally;
    for (const TradeStore::ImportedFill& f : std::as_const(fills))
        tally.add(f);
    return tally.preview();
}

} // namespace quorvane::journal_import
