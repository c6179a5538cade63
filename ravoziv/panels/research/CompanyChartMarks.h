// The company events three research panels put on the main chart: the quarter in which
// institutions added to or cut their holdings ("inst13f"), the insider transactions ("insider")
// and the buyback periods ("buyback"). A panel's marks reach the chart only while it shows the
// same symbol, compared without regard to case; an empty list takes only that key's marks off.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

#include "shell/commands/ActionTargets.h"

class QWidget;

namespace quorvane {

class ShellHost;

namespace company {

using ChartMark = ActionTargets::FilingMark;

inline constexpr const char* kOwnershipMarkKey = "inst13f";
inline constexpr const char* kInsiderMarkKey = "insider";
inline constexpr const char* kBuybackMarkKey = "buyback";

// One mark from the start to the end of the quarter, kind 3 for a rise and 4 for a fall, when
// the start is after the epoch, before the end and the change is not 0; else none.
QList<ChartMark> ownershipMarks(int64_t startMs, int64_t endMs, double netShares);
// One mark per transaction day, its kind the sale flag (1 a sale, 0 otherwise).
QList<ChartMark> insiderMarks(const QList<QPair<qint64, int>>& days);
// One buyback mark (kind 2) per period.
QList<ChartMark> buybackMarks(const QList<QPair<qint64, qint64>>& periods);

// Hands the marks to the chart under the key when the chart shows the symbol (ignoring case),
// through the core's chart hooks; false when the chart was left as it was (no chart, no hook,
// another symbol).
bool markChart(QWidget* chart, const ActionTargets* targets, const QString& symbol, const QString& key,
               const QList<ChartMark>& marks);
// The same on the window's main chart.
bool markMainChart(ShellHost& window, const QString& symbol, const QString& key, const QList<ChartMark>& marks);

} // namespace company
} // namespace quorvane
