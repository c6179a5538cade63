// The fill list of an open-trip checkpoint: a compact JSON array of the entry fills, then the
// exit fills, each an object with "ms", "px", "qty", "fee", "oid", "intent", "src", "ikey",
// "fsrc" and "exit". The store writes it with every checkpoint and reads it back at start.
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// The key of an open trip: account and symbol trimmed and upper-cased, joined by "|", and the
// trimmed scope after a second "|" when there is one.
QString checkpointTripKey(const QString& account, const QString& symbol, const QString& scope);

QString checkpointFillsJson(const QList<TradeFill>& entryFills, const QList<TradeFill>& exitFills);

// False when the text is not an array, an element is not an object, or a fill has no
// quantity or no positive price; the lists are then left empty.
bool parseCheckpointFills(const QString& json, QList<TradeFill>* entryFills, QList<TradeFill>* exitFills);

} // namespace quorvane
