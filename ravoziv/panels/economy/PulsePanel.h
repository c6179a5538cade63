// The frame of the pulse panels: one macro indicator from one service document, asked at
// construction and on a repeating timer whether shown or not; a header with the freshness of the
// last accepted reply, a headline block, a middle section (a strip of three tiles or a table), a
// chart of the indicator's history with a read-out of the point under the pointer, and a footer.
// A reply shows data only when "data_state" is exactly "live" and its headline is a JSON number;
// a body that is not a non-empty JSON object fails as "bad json". Each member is a subclass that
// reads its keys and gives its texts, colours and chart.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>

#include "panels/economy/pulse.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

// What a member gives the frame: its path and refresh interval, its minimum size, the header's
// title and the two texts of the empty state.
struct PulsePanelFrame {
    const char* path;
    int refreshMs;
    QSize minimum;
    const char* title;
    const char* offlineText;  // after a failure (translated)
    const char* awaitingText; // before data
};

class PulsePanel : public PerfPanel {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 9000;

    // What the chart section paints: its guard and banner, the values shown, the line's colour,
    // the reference and target lines and the value formatter.
    struct Chart {
        int guard = 46;         // room kept under the banner's top
        bool bannerGap = false; // the banner sits 6 pixels below the section's y
        QString caption;        // in the trader's language already (a count is filled in): the banner paints it as it is
        QString cadence;        // how often the series prints ("weekly"): names the chart's step-change pane
        QList<double> values;   // what the chart shows
        QColor colour;
        double refLine = std::numeric_limits<double>::quiet_NaN();
        double targetLine = std::numeric_limits<double>::quiet_NaN();
        std::function<QString(double)> format;
        bool keepPlotWhenHidden = false;
    };

    EngineHandle* engine() const { return m_engine; }
    const QString& statusText() const { return m_statusText; }
    const QString& asOf() const { return m_asOf; }
    const QString& lastError() const { return m_lastError; }
    int64_t lastSuccessMs() const { return m_lastSuccess.wallMs; }
    bool isLive() const { return m_live; }
    int hoverIndex() const { return m_hoverIndex; }
    // The chart's rectangle as last painted (null before and, in most members, while the chart
    // is left out), and the plot the chart drew its line in.
    QRect plotRect() const { return m_plotRect; }
    QRectF linePlot() const { return m_linePlot; }
    const char* path() const { return m_frame.path; }
    const QTimer* refreshTimer() const { return m_refreshTimer; }

    // The chart series as read, and the values the hover counts (the shown part in a member
    // whose chart shows only part of its series).
    virtual const QList<double>& series() const = 0;
    virtual const QList<double>& hoverSeries() const { return series(); }
    // The chart section as the member would paint it now.
    virtual Chart chart() const = 0;

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);

protected:
    using Frame = PulsePanelFrame;
    struct Headline {
        QString value;
        QColor colour;
        QString side; // empty: nothing on the right
        QColor sideColour;
        double sidePt = 12;
        QString caption;     // translated when drawn
        QString captionTail; // figures after the caption, in the trader's language already
        QString unit;    // drawn after the value when not empty (translated by the member)
    };
    struct Tile {
        QString label;
        QString value;
        QColor colour;
    };
    struct Footer {
        QString note;
        QList<QPair<QString, QColor>> legend;
        bool verbatim = false;
    };

    PulsePanel(EngineHandle* engine, const Frame& frame, QWidget* parent);

    // Reads the member's keys from an accepted document (every stored value replaced).
    virtual void readIndicators(const QJsonObject& root) = 0;
    // Whether the headline number of the last document was a JSON number.
    virtual bool headlinePresent() const = 0;
    virtual Headline headline() const = 0;
    // The middle section from y0 (the header's bottom + 8); returns the y the chart starts from.
    // The frame's own is a banner and a strip of the three tiles.
    virtual int paintMiddle(QPainter& p, int W, int H, int y0);
    virtual QString stripCaption() const { return {}; }
    virtual std::array<Tile, 3> tiles() const { return {}; }
    virtual double tileLabelPt() const { return 7.5; }
    // The values the chart showed, or none when it was left out.
    virtual void shownSeriesChanged(const QList<double>& shown) { (void)shown; }
    // The footer; asOfPart is empty, or " · " and the translated "as of %1".
    virtual Footer footer(const QString& asOfPart) const = 0;

    // The frame's stat strip of the three tiles at y.
    void paintStrip(QPainter& p, int W, int y);

    void paintContent(QPainter& p, const QRect& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(int index);

    EngineHandle* m_engine;
    Frame m_frame;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QString m_asOf;
    QString m_statusText;
    OwnStamp m_lastSuccess;
    QString m_lastError;
    bool m_live = false;
    QRect m_plotRect;
    QRectF m_linePlot;
    int m_hoverIndex = -1;
};

} // namespace quorvane
