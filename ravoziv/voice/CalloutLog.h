// The session's record of spoken call-outs, newest 500, never saved: session marks, narration,
// the paper desk's lines ("desk"). Read by the call-out window and the self-checks.
#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include "market/SteadyClock.h"

namespace quorvane {

struct CalloutEntry {
    qint64 timeMs = 0; // since the epoch, UTC
    QString symbol;    // trimmed, upper-case; may be empty
    double price = 0;  // never below 0; 0 means none
    QString kind;
    QString line; // trimmed, never empty
};

class CalloutLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kCapacity = 500;

    static CalloutLog* instance();
    explicit CalloutLog(QObject* parent = nullptr) : QObject(parent) {}

    void record(const QString& kind, const QString& symbol, double price, const QString& line);
    int count() const { return int(entries.size()); }
    // Counted from the oldest.
    const CalloutEntry& at(int index) const { return entries.at(size_t(index)); }

    // The stamps of the lines recorded while set: a fetched log's own times, or a test's wall
    // clock. A line the same as the newest within 2 s of it is a repeat, measured between those
    // stamps while they are given and on the steady clock otherwise: a machine clock set back an
    // hour would have read every repeat of the last line for an hour as within the 2 s.
    // A line recorded on another clock than the newest one's is no repeat of it.
    void setClockForTest(std::function<qint64()> nowMs) {
        clockOverride = std::move(nowMs);
        newestAgeFromMs.reset();
    }
    void setSteadyClockForTest(std::function<int64_t()> clock) {
        steady.set(std::move(clock));
        newestAgeFromMs.reset();
    }

signals:
    void appended();

private:
    std::deque<CalloutEntry> entries;
    std::function<qint64()> clockOverride;
    SteadyClockSeam steady;
    std::optional<qint64> newestAgeFromMs; // the newest line's reading on the clock its repeat is measured on
};

} // namespace quorvane
