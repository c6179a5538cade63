// Helpers both order-flow windows share: the data-truth pill that tells the trader whether
// the profile on screen is current, the long and short palette colours as Skia colours, and
// the price decimals of a symbol's tick.
#pragma once

#include <QtGlobal>

#include <cstdint>

class QString;
class QWidget;

namespace quorvane {

// Writes the pill text (NUL-terminated UTF-8, at most bufferSize - 1 bytes) and its colour;
// false when the data is live and fresh and no pill is shown.
// `lastPollMs` is on the steady clock.
bool orderflowDataTruthPill(const QString& symbol, bool hasData, bool livePollEnabled, qint64 lastPollMs,
                            bool pollFailed, char* buffer, unsigned long bufferSize, uint32_t* colour);
// The same at a given moment: `nowMs` on the wall clock (ms since the epoch), which tells a
// weekend, and `steadyNowMs` on the steady clock, which the last poll's age is measured on.
bool orderflowDataTruthPillAt(qint64 nowMs, qint64 steadyNowMs, const QString& symbol, bool hasData,
                              bool livePollEnabled, qint64 lastPollMs, bool pollFailed, char* buffer,
                              unsigned long bufferSize, uint32_t* colour);

// The pill's text and colour now, as one signature: true when it differs from `signature`,
// which then holds the new one (empty while no pill shows).
bool orderflowPillChanged(const QString& symbol, bool hasData, bool livePollEnabled, qint64 lastPollMs, bool pollFailed,
                          QString& signature);

// Keeps `said` to what the store tells of the missing profile history ("tpo") of the window's
// `symbol`: the message it shows while it has nothing to draw. A change marks `dirty` and asks
// the window to paint. The three live as long as the window.
void followProfileHistoryGap(QWidget* window, const QString* symbol, QString* said, bool* dirty);

uint32_t skShort(int alpha);
uint32_t skLong(int alpha);

// Decimals for price texts of a tick size: the fewest that show the tick exactly, at least two
// for ticks from 0.01 up to 1.
int orderflowPriceDecimals(double tick);

} // namespace quorvane
