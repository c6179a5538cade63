// A symbol's daily history as the bar feed reads it from a chart answer: the bars under "ohlc",
// each with its time, prices, volume and aggressor split. Every symbol of the feed's universe is
// asked for its 800 days once a minute, and the answer differs from the last nearly always (the
// day's bar moves), so it is read with simdjson; a body simdjson refuses, or one whose numbers
// QJsonDocument might read otherwise, goes to QJsonDocument, the reference for what an answer
// means. The two readings agree on every body (the last of a repeated member wins, a value that
// is no number reads as 0, an element that is no object as a bar of zeros).
//
// Minute to minute an answer differs in its last bar alone, the day's: all before it is the bytes
// of the answer before. What an answer read leaves for the next one is that head (its length and
// print) and the bars in it, so the next answer whose head is the same is read from its last bar on.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/AnswerPrint.h"
#include "quorvane_engine.h"

namespace quorvane {

// An answer's bytes before the place where its last bar begins, and what they hold: the bars
// before the last (the bars list is the answer's last member) and the rest of the answer as it
// came, a bar and the closing brackets.
struct DailyHead {
    qsizetype at = 0;
    AnswerPrint print; // of the bytes before `at`
    std::vector<QuorvaneBar> bars;
    QByteArray rest;
};

struct DailyBars {
    AnswerPrint print;
    bool unchanged = false; // the print of the last body ingested, or its head and rest: not read
    bool object = false;    // the document is an object
    bool restRead = false;  // the head was the last answer's: only what follows it was read
    std::vector<QuorvaneBar> bars;
    // For reading the next answer; null when this one has no head of that shape (or was no
    // history). Set on an unchanged answer too: it is the last one's.
    std::shared_ptr<const DailyHead> head;
};

// A bar of the feed's: what a daily answer's bar and a quote's made-up bars are built with.
QuorvaneBar feedBar(int64_t time, double open, double high, double low, double close, double volume,
                    double buyVolume = 0.0, double sellVolume = 0.0);

// The body's print, and unless it is `last` (of a body that was not empty) its bars. With the head
// the last answer read left, a body with that head is told unchanged by its rest, or read from
// there on; its print is then not taken.
DailyBars readDailyBars(const QByteArray& body, const AnswerPrinter& printOf, const AnswerPrint& last,
                        const std::shared_ptr<const DailyHead>& lastHead = {});
// The bars over QJsonDocument, with no print.
DailyBars readDailyBarsReference(const QByteArray& body);

} // namespace quorvane
