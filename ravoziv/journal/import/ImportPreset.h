// The trade exports of six outside platforms, described once as data: how each header is
// recognised, which header names feed which fill field, which rows are fills, how times are
// written and in which zone; and the exports of the same platforms that must be refused, with
// the one to use instead. Detection, column resolution, row parsing, the watched folder and the
// import dialog read these tables and nothing else about the platforms.
#pragma once

#include "market/NormalizedSymbol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvane::journal_import {

// How times without an explicit offset are placed in time.
enum class TimeZoneRule : int32_t {
    FromData = 0,   // the times carry their own offset; no zone is offered
    Utc = 1,        // times without an offset are UTC
    UserChosen = 2, // times without an offset are in a zone the trader picks (remembered per preset)
};

// Header names below are header tokens (headerToken): trimmed, lower case, no whitespace, no
// byte-order mark. An empty alias list means the field is not read from that export.
struct ImportPreset {
    QString id; // stable; also the import source of every fill and the key of "journal/importTz/%1"
    QString label;
    SourcePlatform platform = SourcePlatform::Generic;
    QStringList requiredHeaders; // all present
    QStringList anyOfHeaders;    // at least one present (empty: no condition)
    QStringList timeAliases;
    QStringList timeFallbackAliases; // read when the first time column gives no time
    QStringList symbolAliases;
    QStringList sideAliases;
    QStringList quantityAliases;
    QStringList priceAliases;
    QStringList commissionAliases;
    QStringList feeAliases; // a second charge, added to the commission
    QStringList accountAliases;
    QStringList execIdAliases; // its text becomes the fill's import key
    QStringList orderIdAliases;
    QStringList multiplierAliases;
    QString activityColumn;       // row-kind filter column; empty: no filter
    QStringList activityValues;   // accepted row kinds, compared ignoring case
    QString requiredColumn;       // must be non-empty for the row to count; empty: none
    QStringList dateFormats;      // QDateTime::fromString formats, tried in order
    TimeZoneRule timeZoneRule = TimeZoneRule::UserChosen;
    QString defaultTimeZone;      // IANA id offered first; empty: the machine's zone
    bool collapseWhitespace = false;      // runs of whitespace in a time cell become one blank
    bool priceIncludesMultiplier = false; // price is signed and times the multiplier
    QString hint;                         // how to produce the export
};

// An export that must not be imported: fires when every needle is a substring of some header
// token.
struct RejectRule {
    QStringList needles;
    QString message;
};

// The six presets in detection order, built once (thread-safe) and never changed.
const QList<ImportPreset>& presets();
// The preset whose id is exactly `id`, or null.
const ImportPreset* presetById(const QString& id);
// The refused exports in the order they are tried.
const QList<RejectRule>& rejectRules();

} // namespace quorvane::journal_import
