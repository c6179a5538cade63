// How a saved level and its price alert belong together: the note tag "level:<id>" that binds
// them, when an alert counts as orphaned (its level confirmed gone), the alert a level arms (its
// side follows the last price, so a level under the market waits for price to come down to it
// instead of firing at once), and which alerts a chart draws as lines.
#pragma once

#include "levels/alerts/AlertEntry.h"
#include "market/LevelObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace quorvane {

QString levelAlertTag(int64_t levelId);
// The id of a "level:" note (base 10, above 0, exact integer parsing); -1 for any other note.
int64_t levelAlertIdFromNote(const QString& note);
// An empty list, or a store that is not available, never proves a level gone.
bool levelAlertIsOrphaned(int64_t levelId, const QList<LevelObject>& loadedLevels, bool levelsLoaded);
// The rule a saved level arms, or none (not a plain level, no price, not armed, muted).
std::optional<AlertEntry> levelAlertFor(const LevelObject& level, double lastPrice);
// (row, threshold) of the rules a chart on `chartSymbol` draws as lines: armed, not fired, no
// conditions, not a book rule, and symbols matching as a trade of one would match the other
// (ES and ESZ5 both ways; C matches neither CL nor COIN).
QList<QPair<int, double>> alertLinesFor(const QString& chartSymbol, const QVector<AlertEntry>& rules);

} // namespace quorvane
