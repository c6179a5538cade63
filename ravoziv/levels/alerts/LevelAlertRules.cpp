// Level-alert rules; see LevelAlertRules.h.
#include "levels/alerts/LevelAlertRules.h"

#include "levels/alerts/AlertConditions.h"
#include "market/FuturesSymbols.h"

namespace quorvane {

QString levelAlertTag(int64_t levelId) { return QStringLiteral("level:%1").arg(levelId); }

int64_t levelAlertIdFromNote(const QString& note) {
    if (!note.startsWith(QLatin1String("level:")))
        return -1;
    bool ok = false;
    const qint64 id = QStringView(note).mid(6).toLongLong(&ok, 10);
    return ok && id > 0 ? id : -1;
}

bool levelAlertIsOrphaned(int64_t levelId, const QList<LevelObject>& loadedLevels, bool levelsLoaded) {
    if (levelId <= 0 || !levelsLoaded || loadedLevels.isEmpty())
        return false;
    for (const LevelObject& l : loadedLevels)
        if (l.id == levelId)
            return false;
    return true;
}

std::optional<AlertEntry> levelAlertFor(const LevelObject& level, double lastPrice) {
    if (level.kind != LevelKind::Horizontal || !level.alertArmed || level.muted)
        return std::nullopt;
    AlertEntry a;
    a.symbol = level.symbol;
    a.threshold = level.price1;
    // A level below zero arms where the market trades there (crude, a calendar spread), and the
    // side is taken from any last price but the feed's 0 for none: from crude at -10, a level at
    // -20 waits for the fall to it rather than firing at once as a rise past it.
    if (!alertconditions::priceRuleCanArm(a))
        return std::nullopt;
    a.op = lastPrice != 0 && level.price1 < lastPrice ? AlertEntry::Below : AlertEntry::Above;
    a.note = levelAlertTag(level.id);
    return a;
}

QList<QPair<int, double>> alertLinesFor(const QString& chartSymbol, const QVector<AlertEntry>& rules) {
    QList<QPair<int, double>> lines;
    if (chartSymbol.isEmpty())
        return lines;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const AlertEntry& a = rules[i];
        if (!a.armed || a.fired || !a.conditions.isEmpty() || AlertEntry::isBookAlert(a))
            continue;
        if (tradeSymbolMatches(chartSymbol, a.symbol) || tradeSymbolMatches(a.symbol, chartSymbol))
            lines.append({int(i), a.threshold});
    }
    return lines;
}

} // namespace quorvane
