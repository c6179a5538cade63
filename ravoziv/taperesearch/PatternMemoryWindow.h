// "What Happened Last Time": for one symbol at one moment, the earlier sessions whose path into
// the same time of day looked most like it, and what followed them next to the base rate of
// every session. The service searches its recorded tape; the window asks, reads and paints, and
// any match replays in the film room.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/LocaleText.h"
#include "render/PerfPanel.h"

namespace quorvane {

class PanelDataFetcher;

class PatternMemoryWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Match {
        int64_t t = 0; // seconds since the epoch
        double score = 0;
        double fwd15 = 0, fwd60 = 0, best60 = 0, worst60 = 0;
    };
    struct PathPt {
        double p25 = 0, p50 = 0, p75 = 0;
    };
    struct OutcomeStats {
        int32_t n = 0;
        double up = 0, p25 = 0, p50 = 0, p75 = 0;
    };
    enum Phase : int32_t { Idle = 0, Reading = 1, Ready = 2, Failed = 3 };

    explicit PatternMemoryWindow(QWidget* parent = nullptr);
    ~PatternMemoryWindow() override;

    void query(const QString& symbol, int64_t momentMs, const QString& caption);
    void onFetched(const QByteArray& body);
    void onFailed(int status);

    QString statusText() const;
    static QString whenText(int64_t ms, const QString& format);
    bool replayMatch(int index);
    // The path chart's value range (low, high): every finite percentile and zero, widened by
    // 8 percent of its height (a flat path reads -1.16 to +1.16).
    static std::pair<double, double> pathRange(const QList<PathPt>& path);
    // Row 0 to 3 of the outcome table as painted: "caption | UP | P25 | MEDIAN | P75 | ALL DAYS
    // UP | ALL DAYS MED".
    QString outcomeRowForTest(int row) const;

    Phase phase() const { return m_phase; }
    QString symbol() const { return m_symbol; }
    QString message() const { return m_message.text(); }
    int64_t momentMs() const { return m_momentMs; }
    const QList<Match>& matches() const { return m_matches; }
    const QList<PathPt>& path() const { return m_path; }
    int scrollRow() const { return m_scrollRow; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }
    const std::vector<QRect>& hitRects() const { return m_hitRects; }

signals:
    void replayRequested(const QString& symbol, qint64 fromMs, qint64 toMs, const QString& caption);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    int paintOutcomeTable(QPainter& p, int W, int top);
    int paintPathChart(QPainter& p, int W, int top);
    void paintMatchList(QPainter& p, int W, int H, int top);

    PanelDataFetcher* m_fetcher = nullptr;
    Phase m_phase = Idle;
    QString m_symbol;
    QString m_caption;
    LocaleText m_message; // made again in the desk's language after a switch
    int64_t m_momentMs = 0;
    int64_t m_asOfSec = 0;
    int32_t m_windowMinutes = 30;
    double m_queryClose = 0;
    int32_t m_coverageSessions = 0;
    QString m_coverageFirst, m_coverageLast;
    QList<Match> m_matches;
    OutcomeStats m_stats15, m_stats60, m_statsBest60, m_statsWorst60;
    OutcomeStats m_base15, m_base60;
    QList<PathPt> m_path;
    int32_t m_scrollRow = 0;
    std::vector<QRect> m_hitRects;
    std::vector<int32_t> m_hitRows;
};

} // namespace quorvane
