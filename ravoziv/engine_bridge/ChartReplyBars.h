// The bars of a chart answer ({"ohlc":[{"time", "open", "high", "low", "close", "volume"}, …]})
// as the engine takes them, and the rule every reader of such an answer keeps a bar by.
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>

#include <optional>
#include <vector>

class QJsonObject;
class QJsonValue;

namespace quorvane {

// Whether one bar's numbers make a bar: a time after the epoch that the bar's integer holds, four
// finite prices and a high not below its low. A price the service sent as null, as a text or left
// out is no price of 0 (a low of 0 reads as every level below the market broken, and fires a rule
// below it; a chart's scale is pulled down to it), so a reader hands it in as NaN and the bar
// fails; so does a bar whose high is under its low, which no price range holds.
bool chartBarSound(double time, double open, double high, double low, double close);
// A member of an answer's bar as a number: NaN for one left out, null, a text or anything else
// that is no number.
double chartBarNumber(const QJsonValue& value);
// One bar of an answer, none when it fails chartBarSound. A bar without its volume stays, with
// none.
std::optional<QuorvaneBar> chartReplyBar(const QJsonObject& bar);
// The bars of the answer that pass; an answer that is no object gives no bars.
std::vector<QuorvaneBar> chartReplyBars(const QByteArray& body);

} // namespace quorvane
