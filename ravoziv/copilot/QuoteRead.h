// The pure parts of the co-pilot's tools: the quote read's fact block from the engine's recent
// bars (grouped by trading session, so the previous close is always a prior session's), whether
// an instrument's market trades now, the panel a quote question opens, the alert tool's sentence
// and the age of a gamma summary. Any thread.
#pragma once

#include <QString>

#include <vector>

#include "quorvane_engine.h"

namespace quorvane::copilottools {

// The trading session a bar belongs to, as a day number: the futures trade day (18:00 New York
// reopen) for a futures symbol, the New York date for anything else. Bar times above 1e12 are
// milliseconds.
qint64 sessionDayOf(const QString& instrument, qint64 barTime);
// "open" for a crypto pair at any time, the CME session for a futures symbol, the regular cash
// session for anything else.
bool marketOpenNow(const QString& instrument, qint64 nowUtcMs);
// "volTerm" for volatility questions and VIX, else "symbolQuote".
QString quotePanelKey(const QString& tool, const QString& metric, const QString& instrument);
// The quote read's lines (each "key=value\n"). The change lines (prev_close, change_abs,
// change_pct, direction) stand only when a bar of an earlier session is among the bars.
QString composeQuoteFacts(const QString& instrument, const std::vector<QuorvaneBar>& bars, bool marketOpen);
// The sentence of the alert tool: the level named when one was read and is above 0.
QString setAlertReply(const QString& instrument, bool levelRead, double level);
// Minutes since an ISO 8601 update time (with or without milliseconds) that lies in the past;
// -1 when it does not read or lies ahead.
double dataAgeMinutes(const QString& updatedAt, qint64 nowUtcMs);

} // namespace quorvane::copilottools
