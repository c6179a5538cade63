// The Treasury yield curve: the current curve by tenor over its earlier curves (ghosts) and the
// curve as it stood a week (or a day) before, the 3M10Y, 2s10s and 5s30s spreads with an 18-month
// 2s10s sparkline, the 5y5y and 1y1y forwards, a pane of per-tenor changes and a line reading the
// move. The curve traces itself in on its first answer, on every show and on every press, which
// also flips the prior curve and the change pane between one week and one day. Asks every minute
// while shown, and on every show.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <utility>

#include "render/PaintStamps.h"
#include "render/PerfPanel.h"
#include "render/TraceRun.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class YieldCurveWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Point {
        QString label;
        double months = 0;
        double yield = 0;    // percent
        double change1d = 0; // basis points; NaN when the service sent none
        double change1w = 0; // basis points
    };
    struct Ghost {
        QString label;
        QList<std::pair<double, double>> points; // (months, yield percent), ascending
    };

    static constexpr const char* kPath = "/api/panels/yield-curve";

    YieldCurveWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    // A tenor text ("Y10", "m3"): its months and its label; false (outputs untouched) when the
    // text is not a unit letter M or Y followed by a number above 0.
    static bool parseTenor(const QString& text, double* months, QString* label);
    // The reading of a move from the 2-year and 10-year one-day changes ("Bear steepening"…),
    // untranslated.
    static const char* moveWord(double d2, double d10);
    // 1980 + 22 per point: the last change bar starts at 1660 + 22 (n - 1) and grows for 200 ms.
    static double traceDurationFor(qsizetype points) { return 1980.0 + 22.0 * double(points); }

    const QList<Point>& points() const { return m_points; }
    const QList<Ghost>& ghosts() const { return m_ghosts; }
    const QList<double>& spreadHistory() const { return m_spreadHistory; }
    const QString& country() const { return m_country; }
    const QString& statusText() const { return m_statusText; }
    double twoTen() const { return m_twoTen; }
    double threeMonthTen() const { return m_threeMonthTen; }
    double fiveThirty() const { return m_fiveThirty; }
    double twoTenChange1d() const { return m_twoTenChange1d; }
    double oneOne() const { return m_oneOne; }
    double fiveFive() const { return m_fiveFive; }
    bool oneDayMode() const { return m_oneDayMode; }
    double hoverX() const { return m_hoverX; }
    const trace::TraceRun& traceRun() const { return m_trace; }
    // Holds the reveal at phase and stops its timer (tests, benchmarks).
    void pinTraceForTest(double phase) { m_trace.pin(phase); }
    const PaintStamps& stamps() const { return m_stamps; }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& reason);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void startTrace();
    void onTraceTick(double t);

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Point> m_points;
    QString m_country;
    QString m_statusText;
    double m_hoverX = -1;
    QList<Ghost> m_ghosts;
    QList<double> m_spreadHistory;
    double m_oneOne;
    double m_fiveFive;
    double m_twoTen;
    double m_threeMonthTen;
    double m_fiveThirty;
    double m_twoTenChange1d;
    trace::TraceRun m_trace;
    bool m_payloadSeen = false;
    bool m_oneDayMode = false;
    QPixmap m_snapshot;
    // The parts of the picture that stopped moving during a reveal, kept between its frames; a
    // new document or a flip of the change pane starts them afresh.
    PaintStamps m_stamps;
    int64_t m_stampGeneration = 0;
};

} // namespace quorvane
