// A symbol's daily history as the bar feed reads it from a chart answer: the bars under "ohlc",
// each with its time, prices, volume and aggressor split. Every symbol of the feed's universe is
// asked for its 800 days once a minute, and the answer differs from the last nearly always (the
// day's bar moves), so it is read with simdjson; a body simdjson refuses, or one whose numbers
// QJsonDocument might read otherwise, goes to QJsonDocument, the reference for what an answer
// means. The two readings agree on every body (the last of a repeated member wins; a bar whose
// time or one of whose prices is no number, or whose high is under its low, is left out, as is an
// element that is no object; a volume that is no number reads as 0).
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "data/AnswerPrint.h"
#include "quorvane_engine.h"

namespace quorvane {

struct DailyBars {
    AnswerPrint print;
    bool unchanged = false; // the print of the last body ingested: not read
    bool object = false;    // the document is an object
    std::vector<QuorvaneBar> bars;
    int64_t unpriced = 0; // elements of the history left out as no bar
};

// A bar of the feed's: what a daily answer's bar and a quote's made-up bars are built with.
QuorvaneBar feedBar(int64_t time, double open, double high, double low, double close, double volume,
                    double buyVolume = 0.0, double sellVolume = 0.0);

// The body's print, and unless it is `last` (of a body that was not empty) its bars.
DailyBars readDailyBars(const QByteArray& body, const AnswerPrinter& printOf, const AnswerPrint& last);
// The bars over QJsonDocument, with no print.
DailyBars readDailyBarsReference(const QByteArray& body);

} // namespace quorvane
