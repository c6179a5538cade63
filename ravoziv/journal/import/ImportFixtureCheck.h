// One broker export held to its expectations, as the import self-test reads them from
// "expectations.json": detection, parse counts, the round-trip preview and chosen rows field by
// field. The self-test run and the tests read the same fixtures through it.
#pragma once

#include "journal/import/journal_import.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quorvane::journal_import {

struct FixtureCheck {
    bool opened = false;
    QString presetId;          // detected, empty when none
    ParsedRows parsed;         // the fills as parsed
    FifoPreview fifo;
    QStringList mismatches;    // "<what>: got <x> want <y>" and the like; empty when it holds
};

// Reads `dir`/`fileName` and compares it with `expect` (members "preset", "fills", "filtered",
// "bad", "multiplierMismatches", "roundTrips", "neverFlat", optional "distinctSides" and
// "checks"). Times without an offset are read in the preset's own zone, UTC where it has none,
// so the expectations hold on any machine.
FixtureCheck checkFixtureFile(const QString& dir, const QString& fileName, const QJsonObject& expect);

} // namespace quorvane::journal_import
