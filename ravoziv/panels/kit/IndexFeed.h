// One index of the service's index feed ("/api/panels/macro-indices"), as every panel that shows
// it reads it: the breadth scanner's strip and the world map's board, ribbon and tints read the
// same element the same way, so one index never shows one change in one panel and another (or
// an unchanged 0.00%) in the next.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvane::feed {

struct IndexElement {
    QString symbol;
    double last = 0;
    // The day's change as a fraction of the previous close (0.01 is +1 %).
    double change = 0;
    // Whether the reply measured the change. One that carries neither "change" nor "change_pct"
    // as a number (left out, null, a text), or a "change" that leaves no previous close above
    // zero and no "change_pct" beside it, has none: `change` is then 0 and the painters show the
    // missing mark, never a flat day.
    bool hasChange = false;
};

// The element, or nothing when it names no symbol or carries no "last_price" number: read as 0
// such an index painted a level of 0.00 and a change over a previous close below zero as a fall
// of 100 %. The change is "change" over the previous close ("last_price" less it) when that
// close is above zero, else the fraction "change_pct" as sent.
std::optional<IndexElement> indexElementOf(const QJsonObject& o);

} // namespace quorvane::feed
