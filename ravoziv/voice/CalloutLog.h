// The session's record of spoken call-outs, newest 500, never saved: session marks, narration,
// the paper desk's lines ("desk"). Read by the call-out window and the self-checks.
#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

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

    // Test seam: the wall clock of the duplicate rule.
    void setClockForTest(std::function<qint64()> nowMs) { clockOverride = std::move(nowMs); }

signals:
    void appended();

private:
    std::deque<CalloutEntry> entries;
    std::function<qint64()> clockOverride;
};

} // namespace quorvane
