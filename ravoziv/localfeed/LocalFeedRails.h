// The loopback services' own check set, run by the QUORVANE_LOCALFEEDTEST switch: verbs,
// request lines, the Host rule, redaction, provenance, the webhook's address rule and queue, the
// market cache and the "alert.fired" payload. It opens no socket and writes no file; it leaves
// the market cache closed and empty.
#pragma once

#include "data/DepthBook.h"

#include <QJsonValue>
#include <QString>

namespace quorvane {

// The number of failed cases; one line per case on standard output (passes) or error (failures).
int testLocalDataServerRails();

// Whether some object inside the value has the key (any letter case), up to 32 levels deep.
bool jsonHasKeyAnywhere(const QJsonValue& value, const QString& key, int depth);

// Bids at mid − tick·k (size 99 + k) and asks at mid + tick·k (size 119 + k), k = 1..levels.
DepthBook makeTestBook(double mid, double tick, int levels);

} // namespace quorvane
