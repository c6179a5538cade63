// The ladder's rules that hold without a ladder: the column preferences' text form, the
// footprint merges, the session start, the price grid and the cumulative depth, the order
// quantity presets, and the feed and ordering states the window reports. A base of the window,
// so they read as its own (`DomV2Window::parseColumns`).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

struct MeasuredEdgeSet;

// The feed sign-in state the main window reports: 1 reconnecting after a session refresh,
// 2 sign-in expired, anything else no live feed.
enum DomFeedAuthState : int32_t { DomFeedNone = 0, DomFeedReconnecting = 1, DomFeedExpired = 2 };

// Ordering key of a depth frame: 0 none, 1 timestamp, 2 sequence.
enum class DepthOrderKey : uint8_t { None = 0, Timestamp = 1, Sequence = 2 };

// Quantity cap of every order the ladder emits: "risk/max_order_qty", 0 or less meaning 10.
int tradeQtyCap();
// The presets p with 0 < p < cap, then the cap; a cap below 2 counts as 1.
std::vector<int> qtyPresetLadder(const int* presets, int count, int cap);
// The header chip label of bracket template `index`, "CUSTOM" outside 0..9.
const char* domBracketChipLabel(int index);
// The ladder's colours, dark or light, process-wide; GUI thread only.
void applyDomPalette(bool light);

// The measured-edge rows and notes the stats box adds under the session rows, as text.
struct DomStatsRowText {
    QString label;
    QString value;
    uint32_t color = 0;
};
struct DomEdgeRowsText {
    QList<DomStatsRowText> rows;
    QStringList notes;
};
DomEdgeRowsText domMeasuredEdgeRows(const MeasuredEdgeSet& edge);

struct DomLadderRules : DomLadderTypes {
    // Columns.
    static QList<DomColumnPref> defaultColumns();
    static QString serializeColumns(const QList<DomColumnPref>& columns);
    // `unknown`, when given, receives each column this build does not have (its first entry only,
    // as stored), with the number of known columns read before it.
    static QList<DomColumnPref> parseColumns(const QString& text,
                                             QList<QPair<qsizetype, QString>>* unknown = nullptr);
    static std::vector<FpCandle> foldRenkoTail(double lastClose, double brick, double tick,
                                               const std::vector<RenkoPrint>& prints);
    // Footprint bars.
    static void mergeFpCandleInto(FpCandle& target, const FpCandle& source);
    // The seed status a session line carries ("SEEDING", "PARTIAL 2h", "SINCE OPEN" or empty).
    static QByteArray seedStatusSuffix(SessSeed state, int64_t coveredSpanMs);
    // Session state.
    static int64_t sessionStartMsFor(int64_t nowMs);
    static double snapPriceToRowGrid(double p, double baseTick, int group);
    // The cumulative depth column over `rows`: asks summed from the inside ask upwards, bids
    // from the inside bid downwards; -1 for a side without an inside row.
    static std::vector<double> cumulativeDepth(const std::vector<LadderRow>& rows, int& firstBidRow, int& lastAskRow);
};

} // namespace quorvane
