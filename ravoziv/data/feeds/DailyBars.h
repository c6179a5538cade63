// A symbol's daily history as the bar feed reads it from a chart answer: the bars under "ohlc",
// each with its time, prices, volume and aggressor split. Every symbol of the feed's universe is
// asked for its 800 days once a minute, and the answer differs from the last nearly always (the
// day's bar moves), so it is read with simdjson; a body simdjson refuses, or one whose numbers
// QJsonDocument might read otherwise, goes to QJsonDocument, the reference for what an answer
// means. The two readings agree on every body (the last of a repeated member wins, a value that
// is no number reads as 0, an element that is no object as a bar of zeros).
#pragma once

#include <QByteArray>

#include <vector>

#include "quorvane_engine.h"

namespace quorvane {

struct DailyBars {
    QByteArray digest;
    bool unchanged = false; // the digest of the last body ingested: not read
    bool object = false;    // the document is an object
    std::vector<QuorvaneBar> bars;
};

// Tells one body from another: equal bytes give equal digests, and a changed body (a day's bar
// moving by a tick) a different one but for a chance of one in 2^128. It is only compared with
// digests made in this process, never kept beyond it.
QByteArray dailyBarsDigest(const QByteArray& body);
// The body's digest, and unless it is `lastDigest` its bars.
DailyBars readDailyBars(const QByteArray& body, const QByteArray& lastDigest);
// The bars over QJsonDocument, with `digest` left empty.
DailyBars readDailyBarsReference(const QByteArray& body);

} // namespace quorvane
