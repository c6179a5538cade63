// The one-time move of the older chart's saved price levels (settings group "drawings", one
// JSON document per symbol) into the levels store as horizontal levels. Bar-anchored drawings
// of that chart cannot be placed in time and are only counted. The done flag is
// "chart/classic_drawings_migrated"; the saved documents stay where they are.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QSettings;

namespace quorvane {

class LevelsStore;

struct ClassicPriceLevel {
    double price = 0;
    QString label; // trimmed; empty for a plain level
};

struct ClassicMigrationResult {
    bool ran = false;
    int32_t symbolsRead = 0;
    int32_t moved = 0;
    int32_t alreadyPresent = 0;
    int32_t barAnchoredSkipped = 0;
};

// The plain levels first, then the labelled ones, in document order. The counter, when given,
// is set to 0 and receives the number of bar-anchored drawings of a non-empty object.
QList<ClassicPriceLevel> classicPriceLevelsFrom(const QByteArray& document, int32_t* barAnchoredCount = nullptr);
ClassicMigrationResult migrateClassicDrawings(QSettings& settings, LevelsStore& store);
// The same with the store asked for only once a saved document holds a level to move: a start
// whose drawings moved long ago, or that never had any, leaves the store unopened.
ClassicMigrationResult migrateClassicDrawings(QSettings& settings, const std::function<LevelsStore&()>& store);
// The window's run at the end of its workspace restore: the default settings and the process
// store, with the log line when something was read.
void runClassicDrawingsMigration();

} // namespace quorvane
