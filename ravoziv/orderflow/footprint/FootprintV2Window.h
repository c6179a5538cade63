// The footprint window: a row of bars in which every traded price carries the volume bought
// and sold there, with imbalance, stacked-imbalance, cluster and big-print marks, a session
// volume profile, a per-bar statistics table and the cumulative delta. The engine builds the
// bars off the GUI thread; live prints grow the forming bar until the next build.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "market/GexLevel.h"
#include "orderflow/footprint/FootprintLiveBar.h"
#include "orderflow/footprint/FootprintVapRow.h"
#include "orderflow/flowkit/FlowFrame.h"
#include "orderflow/flowkit/FlowTheme.h"
#include "render/canvas/SkRefCnt.h"

class QMenu;
class QTimer;
class SkCanvas;

namespace quorvane {

class EngineHandle;
class FootprintV2Workspace;
class ProfileHistoryPoll;
struct FootprintFrame;

class FootprintV2Window : public QWidget {
    Q_OBJECT
public:
    enum class CellView : int { BidAsk = 0, Delta = 1, Total = 2 };

    FootprintV2Window(EngineHandle* engine, QWidget* parent = nullptr);
    ~FootprintV2Window() override;

    void setSymbol(const QString& symbol);
    void setTimeframe(const QString&) {}
    void setLastTrade(const QString& symbol, double price, double size, bool isBuy);
    void setLivePollEnabled(bool enabled);
    void setNumbersOnlyMode(bool on);
    void setCellView(CellView view);
    void setImbalanceThresholds(double ratio, double minVolume);
    void loadImbalanceThresholds();
    void setGexLevels(const QList<RavozivGexLevel>& levels);
    void setGexEnabled(bool on);
    void setChartTheme(const FlowTheme& theme);
    const FlowTheme& chartTheme() const { return m_theme; }
    void setClusterFilter(bool on, double minSize, double minRatio);
    void rebuildWorkspace(bool force);
    // Bars shown, clamped to 4..60; marks the window for repaint.
    void setVisibleBars(int bars);

    static bool clusterMatches(double buy, double sell, double minSize, double minRatio);
    static QString imbRatioKey(const QString& symbol);
    static QString imbMinVolKey(const QString& symbol);

    Q_INVOKABLE QImage shotSurfaceImage() const;
    // Paints the whole scene at w × h onto `canvas`; the paint event paints it into the
    // window's frame on the frame's paint thread.
    void paintScene(SkCanvas* canvas, int w, int h);

    // Read-only views for the window's owner, its test hooks and the tests.
    const QString& symbol() const { return m_symbol; }
    int gexLevelCount() const { return static_cast<int>(m_gexLevels.size()); }
    bool gexEnabled() const { return m_gexEnabled; }
    bool numbersOnly() const { return m_numbersOnly; }
    CellView cellView() const { return m_cellView; }
    double imbRatio() const { return m_imbRatio; }
    double imbMinVolume() const { return m_imbMinVolume; }
    bool clusterFilterOn() const { return m_clusterFilterOn; }
    int visibleBars() const { return m_visibleBars; }
    qint64 scrollStart() const { return m_scrollStart; }
    bool followLatest() const { return m_followLatest; }
    float zoomY() const { return m_zoomY; }
    float panY() const { return m_panY; }
    double lastTradePrice() const { return m_lastTradePrice; }
    double liveVolume() const { return m_live.volume(); }
    bool hasWorkspace() const;
    const FootprintV2Workspace* workspace() const { return m_workspace.get(); }
    quint64 pendingJobId() const { return m_pendingJobId; }
    qint64 lastPollMs() const;
    bool pollFailed() const;
    const QString& buildError() const { return m_buildError; }
    const QString& historyGap() const { return m_historyGap; }
    const QRectF& symbolRect() const { return m_symbolRect; }
    const QRectF& numChipRect() const { return m_numChipRect; }
    const QRectF& gexChipRect() const { return m_gexChipRect; }
    const QRectF& filterChipRect() const { return m_filterChipRect; }
    float plotTop() const { return m_plotTop; }
    float plotHeight() const { return m_plotHeight; }
    float columnStep() const { return m_columnStep; }
    int imbalanceMarks() const { return m_imbalanceMarks; }
    bool hoverValid() const { return m_hoverValid; }
    QMenu* buildContextMenu();

    // Whether a bar starts a new session: more than 30 minutes after the bar before it, its raw
    // time read as milliseconds above 1e12 and as seconds below, as the engine gives either.
    static bool startsNewSession(int64_t previousRawTime, int64_t rawTime);
    // Cumulative delta of a session per bar, reset where a bar starts a new session.
    static std::vector<double> sessionCumulativeDelta(const std::vector<int64_t>& rawTimes,
                                                      const std::vector<double>& deltas);
    // One imbalance flag per row (rows ascending by price): 1 buy side, -1 sell side, 0 none.
    static std::vector<int> imbalanceSides(const std::vector<FootprintV2VapRowView>& rows, double tick, double ratio,
                                           double minVolume);
    // Runs of three or more adjacent imbalanced rows of one side, as (first, last) row indices.
    static std::vector<std::pair<int, int>> stackedRuns(const std::vector<int>& sides);

signals:
    void userPickedSymbol(const QString& symbol);

public slots:
    void onHistoryIngested(const QString& symbol, const QString& timeframe);
    void onWorkspaceBuilt(quint64 jobId, std::shared_ptr<void> result);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshTick();
    void paintPanels(SkCanvas* canvas, FootprintFrame& f);
    void paintHoverReadout(SkCanvas* canvas, const FootprintFrame& f);
    bool updateHover(const QPointF& pos);
    void openSymbolPicker();

    EngineHandle* m_engine = nullptr;
    FlowFrame m_frame;
    int m_surfaceWidth = 0, m_surfaceHeight = 0;
    QString m_symbol = QStringLiteral("ES");
    bool m_dirty = true;
    QByteArray m_builtJson;
    ProfileHistoryPoll* m_poll = nullptr;
    int m_refreshTicks = 0;
    QString m_pillSignature;
    double m_lastTradePrice = 0;
    bool m_numbersOnly = false;
    FlowTheme m_theme;
    QList<RavozivGexLevel> m_gexLevels;
    bool m_gexEnabled = true;
    QRectF m_symbolRect, m_numChipRect, m_gexChipRect, m_filterChipRect;
    bool m_clusterFilterOn = false;
    double m_clusterMinSize = 0;
    double m_clusterMinRatio = 0;
    CellView m_cellView = CellView::BidAsk;
    double m_imbRatio = 3;
    double m_imbMinVolume = 50;
    int m_visibleBars = 40;
    qint64 m_scrollStart = 0;
    bool m_followLatest = true;
    bool m_dragging = false;
    float m_dragLastX = 0;
    float m_dragAccum = 0;
    float m_columnStep = 24;
    qint64 m_barCount = 0;
    float m_zoomY = 1;
    float m_panY = 0;
    bool m_dragOnPriceAxis = false;
    float m_dragLastY = 0;
    float m_panPlotHeight = 1;
    std::shared_ptr<FootprintV2Workspace> m_workspace;
    quint64 m_pendingJobId = 0;
    QByteArray m_pendingJson;
    QString m_buildError;
    // Why the profile's history did not come (no bars for the symbol, an answer not readable):
    // said while there is nothing to draw, until a history is ingested or the symbol changes.
    QString m_historyGap;
    FootprintLiveBar m_live;
    bool m_hoverValid = false;
    QPointF m_hoverPos;
    int m_hoverCol = -1;
    qint64 m_hoverTick = 0;
    bool m_layoutValid = false;
    float m_plotTop = 0, m_plotHeight = 0, m_plotLeft = 0, m_cellWidth = 0;
    int m_visibleCols = 0;
    qint64 m_firstVisibleIndex = 0;
    float m_priceBottom = 0, m_priceTop = 0;
    int m_imbalanceMarks = 0;
};

} // namespace quorvane
