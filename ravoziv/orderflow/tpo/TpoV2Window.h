// The market-profile (TPO) window: one column per recent session of a symbol with its volume
// bars, period letters, value area, point of control and initial balance, a composite over
// several sessions, a volume split at a chosen price, the gamma levels and the prints since
// the last build. The profile is built by the engine off the GUI thread; the window keeps only
// its latest job and paints onto its own raster surface.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "market/GexLevel.h"
#include "orderflow/flowkit/FlowFrame.h"
#include "orderflow/flowkit/FlowTheme.h"
#include "orderflow/tpo/TpoLiveVolume.h"
#include "render/canvas/SkRefCnt.h"

class QMenu;
class QTimer;
class SkCanvas;

namespace quorvane {

class EngineHandle;
class ProfileHistoryPoll;
class TpoV2Workspace;
struct TpoV2SessionView;

class TpoV2Window : public QWidget {
    Q_OBJECT
public:
    enum RenderMode : int { Letters = 0, VolumeOnly = 1, Blocks = 2 };

    struct PriceBand {
        double lo = 0, hi = 0;
        float top = 0, bottom = 0;
    };

    TpoV2Window(EngineHandle* engine, QWidget* parent = nullptr);
    ~TpoV2Window() override;

    void setSymbol(const QString& symbol);
    void setTimeframe(const QString& timeframe);
    void setLivePollEnabled(bool enabled);
    void setChartTheme(const FlowTheme& theme);
    const FlowTheme& chartTheme() const { return m_theme; }
    void setRenderMode(RenderMode mode);
    void setCompositeSessions(int n);
    // The gamma levels drawn over the profile (its "G" key and the panel command).
    void setGexEnabled(bool on);
    void setLastTrade(const QString& symbol, double price, double size, bool isBuy);
    void setGexLevels(const QList<RavozivGexLevel>& levels);

    const QString& symbol() const { return m_symbol; }
    int gexLevelCount() const { return static_cast<int>(m_gexLevels.size()); }
    bool gexEnabled() const { return m_gexEnabled; }
    RenderMode renderMode() const { return static_cast<RenderMode>(m_renderMode); }
    int compositeSessions() const { return m_compositeSessions; }
    double splitPrice() const { return m_splitPrice; }
    float zoom() const { return m_zoom; }
    float pan() const { return m_pan; }
    double lastPrice() const { return m_lastPrice; }
    // Test and hook views of the build state.
    bool hasProfile() const;
    int builtSessions() const { return m_builtSessions; }
    quint64 pendingJobId() const { return m_pendingJobId; }
    double liveTotal() const { return m_live.total; }
    qint64 lastPollMs() const;
    bool pollFailed() const;
    const QString& pillSignature() const { return m_pillSignature; }
    const QRectF& symbolChipRect() const { return m_symbolChipRect; }
    const TpoV2Workspace* workspace() const { return m_workspace.get(); }
    // The engine's text of the last failed build; empty once a build succeeds.
    const QString& buildError() const { return m_buildError; }
    const QString& historyGap() const { return m_historyGap; }
    // Runs one repaint-coalescer tick now (tests drive the pill without waiting a second).
    void coalescerTickForTest();

    static void mergeValueArea(const std::vector<std::pair<long long, unsigned long long>>& rows, double unit,
                               double share, double& poc, double& vah, double& val, unsigned long long& total);
    static void splitVolume(const std::vector<std::pair<double, unsigned long long>>& rows, double splitPrice,
                            unsigned long long& above, unsigned long long& below, double& pocAbove, double& pocBelow);
    static QString sessionDayLabelUtc(qint64 day);

    bool priceBandForView(PriceBand& band) const;
    // The right-click menu for a click at `at` (widget coordinates); the caller owns it.
    QMenu* buildContextMenu(const QPointF& at);

    Q_INVOKABLE QImage shotSurfaceImage() const;
    // Paints the whole scene at w × h onto `canvas`; the paint event paints it into the
    // window's frame on the frame's paint thread.
    void paintScene(SkCanvas* canvas, int w, int h);

signals:
    void userPickedSymbol(const QString& symbol);

public slots:
    void onHistoryIngested(const QString& symbol, const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuildWorkspace();
    void onWorkspaceBuilt(quint64 jobId, std::shared_ptr<void> result);
    void coalescerTick();
    long long rowKey(double price) const;
    void paintColumns(SkCanvas* canvas, const PriceBand& band, int decimals, float colW, float W, float bottom);
    void drawCompositeOverlay(SkCanvas* canvas, const TpoV2Workspace& ws, const std::function<float(double)>& yOf,
                              float left, float right, float top, float bottom, int decimals);
    void drawSplitOverlay(SkCanvas* canvas, const TpoV2SessionView& newest, const std::function<float(double)>& yOf,
                          float left, float right, float top, float bottom, int decimals);
    void drawHover(SkCanvas* canvas, const PriceBand& band, int decimals, float W, float bottom);
    // Whether the hovered session, row or position (by 4 px or more) changed.
    bool updateHover(const QPointF& pos);
    void openSymbolPicker();

    EngineHandle* m_engine = nullptr;
    FlowFrame m_frame;
    int m_surfaceWidth = 0, m_surfaceHeight = 0;
    QString m_symbol = QStringLiteral("ES");
    QRectF m_symbolChipRect;
    QString m_timeframe = QStringLiteral("1m");
    double m_lastPrice = 0;
    int m_renderMode = 0;
    FlowTheme m_theme;
    QList<RavozivGexLevel> m_gexLevels;
    bool m_gexEnabled = true;
    int m_compositeSessions = 1;
    double m_splitPrice = 0;
    std::unique_ptr<TpoV2Workspace> m_workspace;
    int m_builtSessions = 0;
    quint64 m_compositeGeneration = 0;
    TpoLiveVolume m_live;
    bool m_dirty = true;
    QByteArray m_builtJson;
    quint64 m_pendingJobId = 0;
    QString m_buildError;
    // Why the profile's history did not come (no bars for the symbol, an answer not readable):
    // said while there is nothing to draw, until a history is ingested or the symbol changes.
    QString m_historyGap;
    QByteArray m_pendingJson;
    int m_pendingSessions = 0;
    float m_pendingHeight = 0;
    bool m_pendingSameJson = false;
    TpoLiveVolume m_stash; // the live volume set aside while a re-layout builds
    quint64 m_pendingMultiplier = 1;
    ProfileHistoryPoll* m_poll = nullptr;
    int m_tickCount = 0;
    QString m_pillSignature;
    float m_builtHeight = 0;
    QTimer* m_resizeTimer = nullptr;
    float m_zoom = 1, m_pan = 0;
    bool m_dragging = false;
    float m_dragLastY = 0, m_plotHeightPx = 1;
    bool m_hovering = false;
    QPointF m_hoverPos;
    int m_hoverSession = -1;
    qint64 m_hoverRow = 0;
    bool m_columnsValid = false;
    float m_columnsX = 0, m_columnWidth = 0;
    int m_columnCount = 0;
};

} // namespace quorvane
