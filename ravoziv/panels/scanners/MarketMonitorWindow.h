// A replay board of recorded exchange sessions: the service's session list, the first session
// loaded, and its prints replayed name by name on a playhead that runs at 1x, 5x or 20x from 35 %
// into the session, fetched in windows of at most 20 s of session time that never pass the
// playhead. Each released print sets its name's last price, change against the session's first
// price and size, and flashes the row.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "render/PerfPanel.h"

class QJsonArray;
class QJsonObject;
class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class MarketMonitorWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double open = 0;
        double last = 0;
        double previousLast = 0;
        int size = 0;
        qint64 flashMs = 0; // monotonic; 0 never
        int tick = 0;       // +1 up, -1 down, 0 unchanged or first
    };
    // One print of a window reply, read whole before any of it becomes an integer.
    struct Print {
        int row = 0;
        double price = 0;
        int size = 0;
    };
    static constexpr int kTimeoutMs = 20000;
    static constexpr int kTickMs = 100;
    static constexpr int kWindowMs = 20000;
    static constexpr int kFlashMs = 420;
    static constexpr int kMaxFilter = 8;

    explicit MarketMonitorWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // A print of the "prints" array for a session of `rowCount` names: null for an entry that
    // is not an array of at least four numbers, whose row index is not a whole number inside the
    // names, or whose price is not above 0. The size is clamped into an int.
    static std::optional<Print> readPrint(const QJsonValue& entry, int rowCount);
    // "—" below 1, the integer below 1 000, "%.1fK", "%.1fM".
    static QString sizeText(int size);
    // The columns and rows per column of the name grid for a panel size and header bottom.
    static int gridColumns(int width);
    static int gridRowsPerColumn(int height, int headerBottom);

    // The monotonic clock in milliseconds; a test pins it.
    void setClockForTest(std::function<qint64()> nowMs) { m_clockOverride = std::move(nowMs); }

    // For the tests and the shot harness.
    const std::vector<Row>& rows() const { return m_rows; }
    QString status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString sessionDate() const { return m_sessionDate; }
    const QStringList& sessions() const { return m_sessions; }
    int sessionIndex() const { return m_sessionIndex; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    qint64 sessionStartNs() const { return m_sessionStartNs; }
    int durationMs() const { return m_durationMs; }
    double playhead() const { return m_playhead; }
    int fetchedTo() const { return m_fetchedTo; }
    int speed() const { return m_speed; }
    QString filter() const { return m_filter; }
    int printsApplied() const { return m_printsApplied; }
    int lastWindowCount() const { return m_lastWindowCount; }
    const std::array<QRect, 3>& speedChipRects() const { return m_speedChips; }
    QRect nextSessionRect() const { return m_nextSessionRect; }
    QRect previousSessionRect() const { return m_previousSessionRect; }
    QTimer* replayTimer() const { return m_replayTimer; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }

public slots:
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);
    void onTick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    qint64 nowMs() const;
    void requestList();
    void requestHeader();
    void requestWindow();
    void switchSession(int step);
    void readList(const QJsonObject& root);
    void readHeader(const QJsonObject& root);
    void readWindow(const QJsonObject& root);
    void paintGrid(QPainter& p, int width, int height, int top);

    EngineHandle* m_engine = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_replayTimer = nullptr;
    QElapsedTimer m_clock;
    std::function<qint64()> m_clockOverride;
    QString m_sessionDate;
    QString m_status;
    QString m_error;
    std::vector<Row> m_rows;
    bool m_loaded = false;
    bool m_busy = false;
    qint64 m_sessionStartNs = 0;
    int m_durationMs = 0;
    double m_playhead = 0;
    qint64 m_lastTick = 0;
    int m_fetchedTo = 0;
    int m_requestedTo = 0; // end of the window in flight
    int m_speed = 1;
    std::array<QRect, 3> m_speedChips{};
    QString m_filter;
    QStringList m_sessions;
    int m_sessionIndex = 0;
    QRect m_nextSessionRect;
    QRect m_previousSessionRect;
    bool m_listed = false;
    int m_clockMark = 0;
    int m_printsApplied = 0;
    int m_lastWindowCount = 0;
};

} // namespace quorvane
