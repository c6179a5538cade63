// What the window asks the service for on behalf of its charts and baskets, decided as plain
// functions: the depth-heat history request and its per-chart marker, the period-levels marker
// and reply, which closed trades get automatic tags and their colours, and the rounds of the
// basket footprint backfill (a late reply of an earlier round is dropped).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "data/feeds/BasketTypes.h"
#include "market/ChartEventRecords.h"

namespace quorvane {

struct HeatHistoryRequest {
    QString marker; // the chart's new "_heatSeedSym"
    QString path;
    int timeoutMs = 0;
    int64_t fromMs = 0, toMs = 0;
};
// The request a chart's heat-history call sends, or none (heat map off, no symbol, seeded, or
// already asked in this five-minute bucket).
std::optional<HeatHistoryRequest> heatHistoryRequest(bool heatmapEnabled, const QString& marker, const QString& symbol,
                                                     int64_t nowMs, int64_t firstBarMs);
// The chart's new "_periodLvlSym" when a request goes out in this ten-minute bucket, else none.
std::optional<QString> periodLevelsMarker(const QString& marker, const QString& symbol, int64_t nowMs);
// The period-levels request for a chart symbol, the symbol percent-encoded.
QString periodLevelsPath(const QString& symbol);
// The period levels of a reply; none when the reply is not a JSON object (the chart keeps its
// levels), an empty list when the object has none of the members.
std::optional<QList<ChartPeriodLevel>> parsePeriodLevels(const QByteArray& body);

// Simulated and replayed accounts get no automatic tags.
bool accountGetsMechanicalTags(const QString& account);
int mechanicalTagColour(const QString& tagName);

// One basket footprint backfill at a time: every leg reply carries the round it was asked in,
// and a reply of an earlier round is dropped instead of landing in the new one.
class BasketBackfillRounds {
public:
    // Starts a round for the legs (1 to 7); returns its number, or 0 when nothing starts.
    int begin(const QStringList& legs);
    // A leg's ticks (or its failure, with `ok` false). True when this reply finished the round.
    bool deliver(int round, const QString& symbol, const HistoricalTickList& ticks, bool ok);
    int round() const { return m_round; }
    int pending() const { return m_pending; }
    // The collected ticks when at least four legs delivered some; empty otherwise. Clears them.
    QHash<QString, HistoricalTickList> takeIfEnough();

private:
    int m_round = 0;
    int m_pending = 0;
    QHash<QString, HistoricalTickList> m_ticks;
};

} // namespace quorvane
