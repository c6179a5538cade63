// See ImportFixtureCheck.h.
#include "journal/import/ImportFixtureCheck.h"

#include "market/WallClockZone.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>

#include <cmath>

namespace quorvane::journal_import {

// Runs one export file through the import steps and holds each result against the expectation
// object, adding a line of text for each difference. The steps feed one another: the delimiter
// splits the text, the header row picks the preset, and the preset decides the columns and the
// zone for the parse, whose fills go to the round-trip simulation. An unreadable file, fewer than
// two rows or no detected preset ends the check early; other differences are gathered, so one run
// shows them together.
FixtureCheck checkFixtureFile(const QString& dir, const QString& fileName, const QJsonObject& expect) {
    FixtureCheck out;
    QString text;
    if (!readExportText(QDir(dir).filePath(fileName), &text, nullptr)) {
        out.mismatches << QStringLiteral("cannot open fixture");
        return out;
    }
    out.opened = true;
    const QChar delimiter = detectDelimiter(text);
    const CsvRows rows = parseCsvText(text, delimiter);
    // Row 0 is the header, so a file with a header alone stops here, even when no fills are
    // expected of it.
    if (rows.size() < 2) {
        out.mismatches << QStringLiteral("no data rows");
        return out;
    }
    if (detectReject(rows.first()))
        out.mismatches << QStringLiteral("reject rule fired");
    const ImportPreset* preset = detectPreset(rows.first());
    out.presetId = preset ? preset->id : QString();
    // A missing "preset" member reads as an empty string, which is also the id of no detection. A
    // fixture can so expect that nothing matches, and its counts are then not compared.
    const QString wantPreset = expect.value(QLatin1String("preset")).toString();
    if (out.presetId != wantPreset)
        out.mismatches << QStringLiteral("preset detect: got %1 want %2")
                              .arg(preset ? preset->id : QStringLiteral("none"), wantPreset);
    if (!preset)
        return out;
    // Of the built-in presets, ibkr-flex names a zone (New York); the other five are read as UTC
    // here.
    const QTimeZone zone =
        preset->defaultTimeZone.isEmpty() ? QTimeZone::utc() : zoneForId(preset->defaultTimeZone);
    out.parsed = parsePresetRows(rows, 1, *preset, resolveColumns(*preset, rows.first()), zone,
                                 delimiter == QLatin1Char(';'));
    out.fifo = simulateFifo(out.parsed.fills);
    // An absent count reads as 0, so leaving out "bad" demands that there are no bad rows. With
    // `optional` set, an absent member is skipped instead.
    const auto count = [&](const char* name, int got, bool optional = false) {
        const QJsonValue want = expect.value(QLatin1String(name));
        if (optional && want.isUndefined())
            return;
        if (got != want.toInt())
            out.mismatches << QStringLiteral("%1: got %2 want %3").arg(QLatin1String(name)).arg(got).arg(want.toInt());
    };
    count("fills", int(out.parsed.fills.size()));
    count("filtered", out.parsed.filtered);
    count("bad", out.parsed.bad);
    count("multiplierMismatches", out.parsed.multiplierMismatches);
    count("roundTrips", out.fifo.roundTrips);
    count("neverFlat", out.fifo.neverFlat);
    count("distinctSides", out.parsed.distinctSides, true);
    for (const QJsonValue& v : expect.value(QLatin1String("checks")).toArray()) {
        const QJsonObject c = v.toObject();
        // A check without "i" gets -1 and is reported as out of range rather than tested against
        // fill 0.
        const int i = c.value(QLatin1String("i")).toInt(-1);
        if (i < 0 || i >= out.parsed.fills.size()) {
            out.mismatches << QStringLiteral("check index %1 out of range").arg(i);
            continue;
        }
        const TradeStore::ImportedFill& f = out.parsed.fills.at(i);
        const auto textField = [&](const char* name, const QString& got) {
            if (!c.contains(QLatin1String(name)))
                return;
            const QString want = c.value(QLatin1String(name)).toString();
            if (got != want)
                out.mismatches << QStringLiteral("[%1].%2: got %3 want %4").arg(i).arg(QLatin1String(name), got, want);
        };
        const auto realField = [&](const char* name, double got) {
            if (!c.contains(QLatin1String(name)))
                return;
            const double want = c.value(QLatin1String(name)).toDouble();
            // Written as a negated "within" so that a NaN, which fails every comparison, counts as
            // a mismatch. 1.2500005 passes for 1.25; 1.25001 does not.
            if (!(std::fabs(got - want) <= 1e-6))
                out.mismatches << QStringLiteral("[%1].%2: got %3 want %4")
                                      .arg(i)
                                      .arg(QLatin1String(name), QString::number(got, 'g', 12),
                                           QString::number(want, 'g', 12));
        };
        textField("symbol", f.symbol);
        textField("side", f.side);
        textField("account", f.account);
        textField("importKey", f.importKey);
        realField("price", f.price);
        realField("fee", f.fee);
        if (c.contains(QLatin1String("qty")) && f.qty != c.value(QLatin1String("qty")).toInt())
            out.mismatches << QStringLiteral("[%1].qty: got %2 want %3").arg(i).arg(f.qty).arg(
                                  c.value(QLatin1String("qty")).toInt());
        // Compared as text, so the expectation must spell out three millisecond digits:
        // 14:30:00.000, not 14:30:00.
        textField("timeUtc", QDateTime::fromMSecsSinceEpoch(f.timeMs, QTimeZone::utc())
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    return out;
}

} // namespace quorvane::journal_import
