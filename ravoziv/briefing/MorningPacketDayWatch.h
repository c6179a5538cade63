// When the morning packet opens by itself, once each weekday: at the workspace restore of a
// weekday it has not been shown on yet, and in a terminal left running, on the status bar's
// first tick of a new desk day. Without the second a terminal started on Monday never
// opened Tuesday's packet. One per main window, a child of it, reading a clock of its own.
#pragma once

#include <QDate>
#include <QObject>

#include <cstdint>
#include <functional>

namespace quorvane {

class ShellHost;

class MorningPacketDayWatch : public QObject {
    Q_OBJECT
public:
    explicit MorningPacketDayWatch(ShellHost& window);

    // The window's watch, or null before the restore or the first tick made it.
    static MorningPacketDayWatch* of(const ShellHost& window);
    static MorningPacketDayWatch& ensure(ShellHost& window);

    // Milliseconds since the epoch; the pinned or wall clock unless set (tests).
    void setClock(std::function<int64_t()> clockMs) { m_clock = std::move(clockMs); }
    int64_t nowMs() const;

    // The restore's turn: the packet surfaces when today is a weekday it was not shown on.
    void atRestore();
    // The tick's turn: the first tick on a later desk day gives the packet the same chance; the
    // first tick of all only learns the date, and a clock set back to an earlier one opens nothing.
    void onTick();
    // The desk day the watch last saw (invalid before its first turn).
    QDate day() const { return m_day; }

private:
    void surfaceIfDue(int64_t now);

    ShellHost& m_window;
    std::function<int64_t()> m_clock;
    QDate m_day;
};

} // namespace quorvane
