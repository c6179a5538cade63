// The US equity volatility term structure from Cboe's published daily index files, read on the
// trader's own connection: the VIX family from nine days to a year as a curve, called contango,
// backwardation or flat, with vol-of-vol, skew and dispersion as tiles. A new curve traces
// itself in: a ping at the one-month point, the line drawn outwards, dots landing, the area
// filling and the tiles flying into place.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <cstdint>

#include "render/PerfPanel.h"
#include "render/TraceRun.h"

class QTimer;
class QUrl;

namespace quorvane {

class ByodFetcher;
class EngineHandle;

class VolTermWindow : public PerfPanel {
    Q_OBJECT
public:
    // A dated close of an index file.
    struct Close {
        QString date; // as the file writes it
        double value = 0;
    };
    struct Val {
        double value = 0;
        QString date;
        bool ok = false;
        // The file's last usable closes, newest first (the newest is value and date above): each
        // tenor's file is published on its own, so the curve is read on a day they share.
        QList<Close> recent;
    };
    static constexpr int kRecentCloses = 10;
    struct SourceRow {
        const char* id;    // the index symbol, also the request tag
        const char* tenor; // empty for a tile
    };
    using Point = QPair<QString, double>;

    static constexpr int kSourceCount = 8;
    static constexpr const char* kCurveTag = "CURVE";

    VolTermWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The eight sources in request order: five tenors, then the three tiles.
    static const SourceRow* sources();
    static QUrl cboeCsvUrl(const QString& symbol);
    // The last usable close of a daily history file (value, date); ok false when none.
    static Val readHistory(const QByteArray& body);
    // The fingerprint of a curve: the values to the nearest tenth, chained through FNV-1a.
    static uint64_t fingerprint(const QList<Point>& points);
    static double durationFor(int pointCount) { return 1510.0 + 150.0 * (std::max(pointCount, 2) - 1); }

    EngineHandle* engine() const { return m_engine; }
    ByodFetcher* fetcher() const { return m_fetcher; }
    const QList<Point>& points() const { return m_points; }
    QString regime() const { return m_regime; }
    QString asOfDate() const { return m_asOfDate; }
    double vvix() const { return m_vvix; }
    double skew() const { return m_skew; }
    double dspx() const { return m_dspx; }
    bool vvixOk() const { return m_vvixOk; }
    bool skewOk() const { return m_skewOk; }
    bool dspxOk() const { return m_dspxOk; }
    int pending() const { return m_pending; }
    uint64_t curveHash() const { return m_curveHash; }
    double tracePhase() const { return m_trace.progress(); }
    double traceDurationMs() const { return m_trace.durationMs(); }
    bool traceRunning() const { return m_trace.timerActive(); }
    // How many traces were started (a pinned start counts).
    int traceStarts() const { return m_traceStarts; }
    // The readout beside the regime: "VIX" and the one-month point, empty without one.
    QString readout() const;

    void ingest(const QString& id, double value, const QString& date, bool ok);
    void ingest(const QString& id, const Val& reading);
    // The newest day more than half of the tenors with closes share (else the newest of the
    // days the most share); invalid without any dated close.
    static QDate curveDay(const QList<Val>& tenors);
    // A close's date as a day, whichever way the file writes it.
    static QDate closeDay(const QString& date);
    void rebuild();
    void startTrace();
    // Freezes the trace at a phase (0..1) for a picture.
    void pinTraceForTest(double phase);

public slots:
    void refresh();
    void onFetched(const QString& tag, const QByteArray& body);
    void onFailed(const QString& tag, const QString& message);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    ByodFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QHash<QString, Val> m_values;
    int m_pending = 0;
    QList<Point> m_points;
    double m_vvix = 0, m_skew = 0, m_dspx = 0;
    bool m_vvixOk = false, m_skewOk = false, m_dspxOk = false;
    QString m_regime;
    QString m_asOfDate;
    QString m_errorText;
    trace::TraceRun m_trace;
    uint64_t m_curveHash = 0;
    int m_traceStarts = 0;
};

} // namespace quorvane
