// Journal of the trader's own actions in a run: one JSON object per line in one file per
// application session, read back by time window for replay and analytics.
#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <limits>

namespace quorvane {

enum class SessionEventKind : int32_t {
    Arm = 0,
    Disarm = 1,
    OrderSubmit = 2,
    OrderCancel = 3,
    Flatten = 4,
    SymbolSwitch = 5,
    TfSwitch = 6,
    PanelFocus = 7,
    Note = 8,
    Fill = 9,
    QtyChange = 10,
    OrderModify = 11,
    Unknown = 12,
};

// Market context at the moment of an event; NaN means not known.
struct SessionEventCtx {
    double last = std::numeric_limits<double>::quiet_NaN();
    double bid = std::numeric_limits<double>::quiet_NaN();
    double ask = std::numeric_limits<double>::quiet_NaN();
};

struct SessionEvent {
    int64_t tMs = 0;
    SessionEventKind kind = SessionEventKind::Unknown;
    QString sym;
    QString detail;
    SessionEventCtx ctx;
};

QString sessionEventKindKey(SessionEventKind kind);
SessionEventKind sessionEventKindFromKey(const QString& key);

class SessionEventLog {
public:
    static SessionEventLog& instance();

    // Starts a new session file; an empty folder override selects the default folder.
    void beginSession(int64_t startMs, const QString& folderOverride = QString());
    void record(const SessionEvent& event);
    void record(SessionEventKind kind, const QString& sym, const QString& detail,
                const SessionEventCtx& ctx = SessionEventCtx());
    // Events of every stored session with fromMs <= tMs <= toMs, optionally of one symbol.
    QVector<SessionEvent> eventsInRange(int64_t fromMs, int64_t toMs, const QString& symbolFilter = QString()) const;

    int64_t sessionStartMs() const { return m_startMs; }
    QString sessionDir() const { return m_dir; }
    int64_t eventCount() const { return m_count; }

private:
    SessionEventLog() = default;
    void ensureDir() const;
    void pruneOldSessions() const;

    QString m_dir;
    QString m_path;
    int64_t m_startMs = 0;
    int64_t m_count = 0;
    // The last write to the current file was refused part way (a full disk).
    bool m_lineCut = false;
};

} // namespace quorvane
