// The classic drawings migration; see ClassicDrawingsMigration.h.
#include "levels/ClassicDrawingsMigration.h"

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "levels/LevelsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>

namespace quorvane {

namespace {

// Reads price levels out of saved chart drawings in the settings and writes them into the levels
// store as horizontal levels, once per settings store. One function parses a single document,
// another walks the saved documents and leaves out prices the symbol already has, and the last
// runs this on the process's own settings and store and logs the counts. The done flag is written
// after the last document, so a run cut short starts over, and the price comparison then passes
// over levels already stored.
const char* const kCdmBarAnchoredKeys[] = {"trendlines", "fibs", "rects", "avwaps", "pitchforks",
                                           "channels",   "gann", "rr",    "vpvrs"};

} // namespace

QList<ClassicPriceLevel> classicPriceLevelsFrom(const QByteArray& document, int32_t* barAnchoredCount) {
    if (barAnchoredCount)
        *barAnchoredCount = 0;
    QList<ClassicPriceLevel> out;
    // Text that does not parse, or whose top level is not an object, gives an empty object here,
    // so the caller gets an empty list and a count of 0.
    const QJsonObject root = QJsonDocument::fromJson(document).object();
    if (root.isEmpty())
        return out;
    for (const QJsonValue& v : root.value(QStringLiteral("hlevels")).toArray()) {
        // A value that is not a JSON number falls back to 0 and fails the test below, so the
        // string "101.5" is dropped while the number 101.5 is kept.
        const double price = v.toDouble(0.0);
        if (price > 0 && std::isfinite(price))
            out.append({price, QString()});
    }
    for (const QJsonValue& v : root.value(QStringLiteral("annotated")).toArray()) {
        const QJsonObject o = v.toObject();
        const double price = o.value(QStringLiteral("price")).toDouble(0.0);
        if (price > 0 && std::isfinite(price))
            out.append({price, o.value(QStringLiteral("label")).toString().trimmed()});
    }
    // A key that is absent or holds no array adds 0. Two trendlines and one entry under fibs give
    // 3.
    if (barAnchoredCount)
        for (const char* key : kCdmBarAnchoredKeys)
            *barAnchoredCount += int32_t(root.value(QLatin1String(key)).toArray().size());
    return out;
}

ClassicMigrationResult migrateClassicDrawings(QSettings& settings, LevelsStore& store) {
    // The explicit reference return type matters: without it the lambda would deduce a plain
    // LevelsStore and try to return a copy.
    return migrateClassicDrawings(settings, [&store]() -> LevelsStore& { return store; });
}

ClassicMigrationResult migrateClassicDrawings(QSettings& settings, const std::function<LevelsStore&()>& storeOf) {
    ClassicMigrationResult result;
    if (settings.value(QStringLiteral("chart/classic_drawings_migrated"), false).toBool())
        return result;
    // Keys and bytes are copied out first so that the group can be closed before anything else
    // happens. With the group still open, the done flag would be written below "drawings/" and the
    // check at the top would not find it.
    QList<QPair<QString, QByteArray>> documents;
    settings.beginGroup(QStringLiteral("drawings"));
    for (const QString& key : settings.childKeys())
        documents.append({key, settings.value(key).toByteArray()});
    settings.endGroup();
    result.ran = true;
    for (const auto& [key, bytes] : documents) {
        const QString symbol = key.trimmed();
        if (symbol.isEmpty() || bytes.isEmpty())
            continue;
        ++result.symbolsRead;
        int32_t anchored = 0;
        const QList<ClassicPriceLevel> levels = classicPriceLevelsFrom(bytes, &anchored);
        result.barAnchoredSkipped += anchored;
        if (levels.isEmpty())
            continue;
        // Reached only for a document with at least one usable level; this is what keeps the store
        // unopened otherwise.
        LevelsStore& store = storeOf();
        QList<LevelObject> current = store.forSymbol(symbol);
        for (const ClassicPriceLevel& classic : levels) {
            bool present = false;
            for (const LevelObject& o : current)
                if (o.kind == LevelKind::Horizontal && std::fabs(o.price1 - classic.price) <= 1e-9) {
                    present = true;
                    break;
                }
            if (present) {
                ++result.alreadyPresent;
                continue;
            }
            LevelObject level;
            level.symbol = symbol;
            level.kind = LevelKind::Horizontal;
            level.price1 = classic.price;
            level.note = classic.label;
            level.alertArmed = false;
            const int64_t id = store.upsert(level);
            if (id > 0) {
                level.id = id;
                // The list grows with each stored level, so a price repeated within one document
                // is found on its second turn: 100 listed twice gives one moved and one already
                // present.
                current.append(level);
                ++result.moved;
            }
        }
    }
    settings.setValue(QStringLiteral("chart/classic_drawings_migrated"), true);
    return result;
}

void runClassicDrawingsMigration() {
    QSettings& settings = livesettings::writer();
    // The process store opens the journal's tables and makes their schema: the start's restore
    // runs this before the first frame, and nearly always there is nothing left to move.
    const ClassicMigrationResult r = migrateClassicDrawings(settings, &LevelsStore::instance);
    // symbolsRead also counts documents that held no price level, so a run that found only
    // bar-anchored drawings is still logged.
    if (r.ran && r.symbolsRead >= 1)
        logFormatted(LogLevel::Info,
                     "Chart Classic drawings: {} level(s) moved to Chart V3 across {} symbol(s), {} already there, {} "
                     "bar-anchored drawing(s) not movable",
                     r.moved, r.symbolsRead, r.alreadyPresent, r.barAnchoredSkipped);
}

} // namespace quorvane
