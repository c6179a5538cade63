// The inflation monitor: the year-over-year rates of core PCE, core CPI, CPI, PCE and PPI over
// the last 36 months against the inflation target, with a chip per measure giving its latest
// rate and its gap to target, and a chart whose lines draw themselves while each measure's value
// chip drops from the dashed target line to its place. Asks every 15 minutes while shown, and on
// every show.
#pragma once

#include <QList>
#include <QString>

#include "render/PerfPanel.h"
#include "render/TraceRun.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class InflationMonitorWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Series {
        QString id;
        QString label;
        double penWidth = 1;
        int alpha = 255;
        QList<double> values; // year-over-year percent, oldest first; NaN for a month without a print
        // The newest print held: a month the measure has not printed yet (PCE a month behind CPI)
        // is a gap, so its chip reads the month before.
        double latest() const;
    };

    static constexpr const char* kPath = "/api/panels/inflation-monitor";

    InflationMonitorWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    // 1500 + 80 per measure: the last landing chip starts at 1080 + 80 (n - 1) and lands in 300.
    static double traceDurationFor(qsizetype measures) { return 1500.0 + 80.0 * double(measures); }
    // The banner: the first measure's latest rate after "YoY", and the target; without a measure
    // the rate's words are left out rather than printed around nothing.
    static QString bannerCaption(const QList<Series>& measures, double target);
    // The centre heights of the value chips, in measure order: each at its latest value's height,
    // at least 28 px below the one above it, the whole stack lifted to end 13 px above bottom.
    static QList<double> chipCentres(const QList<double>& heights, double bottom);

    const QList<Series>& measures() const { return m_measures; }
    double target() const { return m_target; }
    const QString& statusText() const { return m_statusText; }
    const trace::TraceRun& traceRun() const { return m_trace; }
    void pinTraceForTest(double phase) { m_trace.pin(phase); }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void startTrace();

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Series> m_measures;
    double m_target = 2.0;
    QString m_statusText;
    trace::TraceRun m_trace;
    bool m_traced = false;
};

} // namespace quorvane
