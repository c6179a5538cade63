// The single-indicator chart: one macro series as a headline reading with its change, a short
// statistics line, a newest-first table of the latest prints and a chart of its history with
// compare lines and recession shading, zoomed with the wheel at the pointer, reset with a
// double-click, read out on hover. Asks at construction and every six hours, shown or not.
#pragma once

#include <QDate>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "data/PanelComputeSlot.h"
#include "render/PaintStamps.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FredIndicatorWindow : public PerfPanel {
    Q_OBJECT
public:
    struct CompareSeries {
        QString label;
        QList<double> values;
    };
    // The run of points the chart shows: `count` points from `first`.
    struct ShownWindow {
        int first = 0;
        int count = 0;
    };

    static constexpr int kRefreshMs = 21600000;
    static constexpr int kTimeoutMs = 9000;
    static constexpr int kMinShown = 8;
    // A reply at least this large is parsed on the workspace build pool and shown when that is
    // done; a smaller one is parsed at once.
    static constexpr qsizetype kInlineParseBytes = 256 * 1024;

    FredIndicatorWindow(EngineHandle* engine, const QString& endpoint, const QString& title, QWidget* parent = nullptr);

    // The value with prefix, decimals and unit ("$3.5 B", "1.2%").
    QString fmt(double value) const;
    // The zoom of a screenshot run, stored as given and resolved at each use.
    void shotSetView(int viewStart, int viewCount);
    // The shown run resolved against the current number of points.
    ShownWindow shownWindow() const;

    EngineHandle* engine() const { return m_engine; }
    const QString& endpoint() const { return m_endpoint; }
    const QString& title() const { return m_title; }
    const QString& statusText() const { return m_statusText; }
    bool live() const { return m_live; }
    const QString& lastError() const { return m_lastError; }
    int64_t lastSuccessMs() const { return m_lastSuccess.wallMs; }
    const QList<double>& spark() const { return m_spark; }
    const QStringList& longLabels() const { return m_longLabels; }
    const QStringList& shortLabels() const { return m_shortLabels; }
    const QList<QDate>& pointDates() const { return m_pointDates; }
    const QList<CompareSeries>& compareSeries() const { return m_compare; }
    int decimals() const { return m_decimals; }
    bool upIsGood() const { return m_upIsGood; }
    int viewStart() const { return m_viewStart; }
    int viewCount() const { return m_viewCount; }
    int hoverIndex() const { return m_hoverIndex; }
    // Where the chart was last painted (null when none), and the plot inside it the line was
    // drawn in, which the hover and the zoom map the pointer through.
    const QRect& chartRect() const { return m_chartRect; }
    const QRectF& plotRect() const { return m_plotRect; }
    // Whether the last paint drew the table of prints, and how wide.
    int tableWidth() const { return m_tableWidth; }
    const PaintStamps& stamps() const { return m_stamps; }

    // A reply read into its document (defined beside the reading).
    struct PreparedReply;

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);
    void refresh();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void apply(const PreparedReply& reply);
    // The points' dates written in the desk's language of the moment: a language switch writes
    // them again at the next paint.
    void relabel();
    void drawObservations(QPainter& p, const QRect& table, int rowHeight);
    QString axisFormat(double value) const;
    bool inHitArea(const QPoint& pixel) const;
    // The plot the pointer is read against, and the pointer's share of its width from its left
    // edge.
    QRectF hoverPlot() const;
    double plotFraction(double x) const;

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QString m_endpoint;
    QString m_title;
    double m_value = 0;
    bool m_hasValue = false;
    QString m_prefix;
    QString m_suffix;
    QString m_sub;
    int m_decimals = 1;
    double m_change = 0;
    bool m_hasChange = false;
    QString m_changeText;
    double m_yoyPct = 0;
    bool m_hasYoy = false;
    QString m_avgLabel = QStringLiteral("3M AVG");
    double m_avg = 0;
    bool m_hasAvg = false;
    double m_rangeLo = 0;
    double m_rangeHi = 0;
    bool m_hasRange = false;
    bool m_upIsGood = true;
    QList<double> m_spark;
    QStringList m_longLabels;
    QList<QDate> m_pointDates;
    int m_viewStart = 0;
    int m_viewCount = 0;
    QStringList m_shortLabels;
    QStringList m_dateTexts; // as the service sent them
    QString m_labelsLocale;  // the language the labels were written in
    QList<CompareSeries> m_compare;
    QString m_primaryLabel;
    QString m_asOf;
    QString m_statusText;
    OwnStamp m_lastSuccess;
    QString m_lastError;
    bool m_live = false;
    QRect m_chartRect;
    int m_hoverIndex = -1;
    QRectF m_plotRect;
    int m_tableWidth = 0;
    // The chart as it stands with no hover, kept while the pointer moves over it; a reply, a
    // failure or a zoom draws it afresh.
    PaintStamps m_stamps;
    int64_t m_paintGeneration = 0;
    // Raised by every reply and failure: a reply parsed off the GUI thread is shown only when
    // nothing came after it.
    uint64_t m_replySeq = 0;
    PanelComputeSlot<PreparedReply> m_prepare;
};

} // namespace quorvane
