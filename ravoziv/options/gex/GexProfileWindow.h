// The docked gamma profile panel ("Gamma Stream"): one underlying's dealer book by strike. It
// follows the symbol bus until pinned, takes the gamma cycle's data through its setters, keeps
// a session price path and a realised-volatility reading, and paints into the panel cache.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

#include "chart/ChartTheme.h"
#include "data/gamma/GexPayload.h"
#include "options/gex/GexProfileRules.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class GexProfileWindow : public PerfPanel {
    Q_OBJECT
public:
    struct HoverRow {
        QRectF band;
        double strike = 0;
    };

    GexProfileWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~GexProfileWindow() override;

    // Data from the gamma cycle.
    void setProfile(const QList<GexStrike>& strikes, const QList<RavozivGexLevel>& levels, const QString& note);
    void setSummary(const GexSummary& summary);
    void setWallTrail(const QList<GexWallPoint>& trail);
    void setPriors(const QList<GexPriorWindow>& priors);
    void setMaxChange(const QList<GexMaxChange>& changes);
    void setTopStrikes(const QList<QPointF>& tops);
    void setPositioning(const GexPositioning& positioning);
    void setProjection(const GexProjection& projection);
    void setSessionPath(const QList<QPointF>& path);
    void injectShotPath(const QList<QPointF>& path);
    void setLastTrade(const QString& symbol, double price, double size, bool buy);
    void setPinnedSymbol(const QString& symbol);
    void noteRvSample(double price);
    void clearHover();
    void setTheme(const ChartTheme& theme);

    // View and lens, persisted in "gamma/view" and "gamma/zeroDteLens".
    void setView(int view);
    void cycleGammaView();
    void toggleZeroDteLens();
    void toggleAlertsArmed();
    void setAlertsArmed(bool armed) { m_alertsArmed = armed; }

    const QString& symbol() const { return m_symbol; }
    uint64_t symbolHash() const { return m_symbolHash; }
    bool followsBus() const { return !m_symbolBus.isNull(); }
    int view() const { return m_view; }
    bool zeroDteLens() const { return m_zeroDteLens; }
    bool alertsArmed() const { return m_alertsArmed; }
    const QList<GexStrike>& strikes() const { return m_strikes; }
    const QList<RavozivGexLevel>& levels() const { return m_levels; }
    const GexSummary& summary() const { return m_summary; }
    const GexProjection& projection() const { return m_projection; }
    const QString& feedNote() const { return m_feedNote; }
    double strikeStep() const { return m_strikeStep; }
    const QList<QPointF>& sessionPath() const { return m_sessionPath; }
    bool sessionPathExternal() const { return m_sessionPathExternal; }
    double lastPrice() const { return m_lastPrice; }
    double lastTrade() const { return m_lastTrade; }
    const QList<gexprofile::RvSample>& rvSamples() const { return m_rvSamples; }
    const gexprofile::RvThrottle& rvThrottle() const { return m_rvThrottle; }
    int throttleReadings() const { return m_throttleReadings; }
    const QList<HoverRow>& hoverRows() const { return m_hoverRows; }
    QRect plotRect() const { return m_plotRect; }
    double priceLo() const { return m_priceLo; }
    double priceHi() const { return m_priceHi; }
    bool hoverReady() const { return m_hoverReady; }
    // Wall clock in ms since the epoch; tests pin it.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    // Renders the content as the cache would hold it (tests, shots).
    QImage renderContent(const QSize& size);

signals:
    void pinnedSymbolChanged(const QString& symbol);
    void gammaAlertsToggled(const QString& symbol, bool armed);

public slots:
    void onSymbolChanged(const QString& symbol);
    // A restored extra panel is handed its symbol through this slot: it pins the panel.
    void setSymbol(const QString& symbol) { setPinnedSymbol(symbol); }
    void onTick();
    // The engine-bar session path (no repaint of its own).
    void recompute();
    void updateThrottle();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void clearThrottle();
    void persistGammaView();
    void persistGammaLens();
    int64_t nowMs() const;
    // The strike views' bars, prior dots and top-strike diamonds (GexProfileWindow_Paint.cpp).
    void paintStrikeViews(QPainter& p, const QList<GexStrike>& sorted, double oiMax, double volScale, bool hasVolumeLeg,
                          bool lens);

    EngineHandle* m_engine = nullptr;
    QPointer<SymbolBus> m_symbolBus;
    QString m_symbol;
    uint64_t m_symbolHash = 0;
    QTimer* m_tickTimer = nullptr;
    ChartTheme m_theme;
    bool m_alertsArmed = false;

    QList<GexStrike> m_strikes;
    QList<RavozivGexLevel> m_levels;
    GexSummary m_summary;
    QList<GexWallPoint> m_wallTrail;
    QList<GexPriorWindow> m_priors;
    QList<GexMaxChange> m_maxChange;
    QList<QPointF> m_topStrikes;
    GexPositioning m_positioning;
    GexProjection m_projection;
    QString m_feedNote;
    double m_strikeStep = 0;

    QList<QPointF> m_sessionPath;
    bool m_sessionPathExternal = false;
    double m_lastTrade = 0;
    double m_lastPrice = 0;

    QList<gexprofile::RvSample> m_rvSamples;
    gexprofile::RvThrottle m_rvThrottle;
    double m_throttleMin = 0, m_throttleMax = 0;
    int m_throttleReadings = 0;
    int64_t m_throttleSinceMs = 0;

    int m_view = 0;
    bool m_zeroDteLens = false;
    double m_zoom = 1.0;
    double m_pan = 0;

    bool m_hoverActive = false;
    double m_hoverStrike = 0;
    QList<HoverRow> m_hoverRows;
    bool m_hoverReady = false;
    int m_hoverView = 0;
    bool m_historyMode = false;
    bool m_historyShown = false;
    int64_t m_historyComputedMs = 0;

    QRect m_plotRect;
    double m_priceLo = 0, m_priceHi = 0;
    QRectF m_symbolChipRect;
    QImage m_headerImage;
    // The per-paint layout the strike views read.
    gexprofile::PlotLayout m_layout;

    std::function<int64_t()> m_clock;
};

} // namespace quorvane
