// The tape lane: which tape events are spoken, how often, and in what words. A few lines an
// hour, spaced from the narrator's own lines, worded as a floor tape reader says them.
#pragma once

#include "voice/tape/TapeDetector.h"

#include <QStringList>

namespace quorvane::tape {

struct Governor {
    int64_t lastMs = 0;
    int count = 0;
    int64_t hourStartMs = 0;

    // Six lines an hour at least 45 s apart, or in the cash session (busy) twenty at least 20 s
    // apart, the gap counted from the later of its own last line and the last other narration.
    bool allow(int64_t nowMs, bool busy, int64_t lastOtherMs);
    bool capReached(int64_t nowMs, bool busy) const;
    bool floorRefuses(int64_t nowMs, bool busy, int64_t lastOtherMs) const;
    void record(int64_t nowMs);
};

struct Spoken {
    Event event;
    QString text;
};
using SpokenList = QList<Spoken>;

struct Lane {
    Thresholds thresholds;
    Governor governor;
    Event last;
    bool hasLast = false;
    Event pending;
    bool hasPending = false;
    QStringList notes;

    void reset();
    void offer(const EventList& events, int64_t nowMs, bool busy, double lastPrice, int64_t lastOtherMs,
               SpokenList* out);
    void pick(const Event& event, SpokenList* out);
};

bool isHoldingFollowUp(const Event& absorption, const Event& earlier, double tick);
QString composeLine(const Event& event, double tick, bool holding);
QString lotWords(double lots);
QString tapePriceWords(double price, double tick);
// A size in its shortest general form (80, 12.5).
QString shortNumber(double v);
// "block", "sweep" or "absorption".
QString kindWord(int kind);

} // namespace quorvane::tape
