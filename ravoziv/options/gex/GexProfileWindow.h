// The docked gamma profile panel ("Gamma Stream"): one underlying's dealer book by strike. It
// follows the symbol bus until pinned, takes the gamma cycle's data through its setters, keeps
// a session price path and a realised-volatility reading, and paints into the panel cache.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

#include "chart/ChartTheme.h"
#include "core/LocaleText.h"
#include "data/gamma/GexPayload.h"
#include "options/gex/GexBoxedTexts.h"
#include "options/gex/GexLadderHistory.h"
#include "options/gex/GexPositioningHistory.h"
#include "options/gex/GexProfileRules.h"
#include "options/gex/GexSessionPathLayer.h"
#include "orderflow/PanelHeader.h"
#include "render/PerfPanel.h"

class QMenu;
class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

// The glossary text of a chart abbreviation ("CALL", "0\u0393", "EM\u2212", ...); empty when none.
QString jargonTip(const QString& key);
// The glossary key of a level kind's chart tag (0 call wall ... 8 charm), in whatever language
// the tag itself is shown; empty for any other kind.
QString jargonKeyForLevel(int kind);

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
    // The display clock moved to another zone: the times the picture writes are drawn again.
    void redrawTimes();

    // View and lens, persisted in "gamma/view" and "gamma/zeroDteLens".
    void setView(int view);
    void cycleGammaView();
    void toggleZeroDteLens();
    void toggleAlertsArmed();
    // The window's armed set; a stored arm shows only once something evaluates gamma alerts.
    void setAlertsArmed(bool armed);
    // Until the alerts subsystem says it evaluates gamma alerts, the toggle arms nothing and
    // says so ("Alerts are not available yet").
    static void setGammaAlertsAvailable(bool available);
    static bool gammaAlertsAvailable();
    const QString& lastNotice() const { return m_lastNotice; }

    // History scrub, positioning statistics and the symbol menu.
    void scrubToFrac();
    void exitScrubHistory();
    void maybeRefreshPosHist();
    void clearPosHist();
    void populateSymbolMenu(QMenu* menu);
    void showSymbolMenu(const QPoint& globalPos);
    void setScrubFrac(double f) { m_scrubFrac = f; }
    double scrubFrac() const { return m_scrubFrac; }
    bool historyMode() const { return m_ladderHistory.active(); }
    bool historyShown() const { return m_historyShown; }
    const QList<GexStrike>& historyStrikes() const { return m_ladderHistory.strikes(); }
    int64_t historyComputedMs() const { return m_ladderHistory.computedMs(); }
    const QString& historyStatus() const { return m_ladderHistory.status(); }
    bool scrubInFlight() const { return m_ladderHistory.inFlight(); }
    int64_t scrubRequestedMs() const { return m_ladderHistory.requestedMs(); }
    int64_t scrubPendingMs() const { return m_ladderHistory.pendingMs(); }
    const gexprofile::PosHistStats& posHist() const { return m_posHist.stats(); }
    bool posHistInFlight() const { return m_posHist.inFlight(); }
    int64_t posHistFetchedAtMs() const { return m_posHist.fetchedAtMs(); }
    // The shot switch hands a stored reply in as if this panel had asked for it.
    void notePosHistRequestSymbol(const QString& symbol) { m_posHist.noteRequestSymbol(symbol); }

    // Zoom, pan and the hover readout.
    double zoom() const { return m_zoom; }
    double pan() const { return m_pan; }
    bool zoomed() const { return m_zoomed; }
    bool hoverActive() const { return m_hoverActive; }
    double hoverStrike() const { return m_hoverStrike; }
    bool updateHover(const QPointF& pos);
    int contentPaints() const { return m_contentPaints; }
    // Times the session path was stroked anew rather than laid back from its kept images.
    int sessionPathStrokes() const { return m_sessionPathLayer.strokes(); }
    // Times the button cluster was drawn rather than laid back from its kept pixels.
    int buttonFacesDrawn() const { return m_buttonFacesDrawn; }
    // Times the header strip was drawn rather than laid back as last drawn.
    int headerDraws() const { return m_headerDraws; }
    // Times the regular session's band was read from the session path.
    int sessionBandReads() const { return m_sessionBand.reads; }
    // Texts measured rather than found among those measured before.
    int textsMeasured() const { return m_texts.measured(); }
    // Whether the status strip's and the level labels' texts are drawn from layouts kept from
    // the paints before (the default), or laid out by drawText on every paint.
    void setKeepsTextLayouts(bool on) { m_texts.setKeepsLayouts(on); }
    // How many of those texts were laid out anew.
    int keptTextLayouts() const { return m_texts.layouts(); }
    // Times the session path's runs were built from its points.
    int sessionPathRunsBuilt() const { return m_pathRuns.builds; }
    // Paints that laid the kept body back and drew only the price's marks over it.
    int keptBodyReuses() const { return m_keptBodyReuses; }
    // Whether a print that moves only the price lays the kept body back (the default), or every
    // paint draws the panel whole.
    void setKeepsBody(bool on) { m_keepsBody = on; }
    // Whether a span coming back returns to its earlier hold and strokes of the path (the
    // default), or each span is held anew and the path keeps one stroking.
    void setKeepsEarlierSpans(bool on) { m_keepsEarlierSpans = on; }
    // The bytes the session path's kept strokes hold.
    qsizetype sessionPathKeptBytes() const { return m_sessionPathLayer.keptBytes(); }

    // The layout of the last paint, for hit tests.
    QRect viewButtonRect(int view) const { return view >= 0 && view < 6 ? m_viewButtonRects[view] : QRect(); }
    QRect lensAllRect() const { return m_lensAllRect; }
    QRect lensZeroDteRect() const { return m_lensZeroDteRect; }
    QRect quickSymbolRect(int i) const { return i >= 0 && i < 2 ? m_quickSymbolRects[i] : QRect(); }
    QRect symbolMenuRect() const { return m_symbolMenuRect; }
    QRectF symbolChipRect() const { return m_symbolChipRect; }
    QRect zoomInRect() const { return m_zoomInRect; }
    QRect zoomOutRect() const { return m_zoomOutRect; }
    QRect zoomResetRect() const { return m_zoomResetRect; }
    QRect alertsButtonRect() const { return m_alertsButtonRect; }
    QRect scrubTrackRect() const { return m_scrubTrackRect; }
    QRect scrubHitRect() const { return m_scrubHitRect; }
    QRect liveButtonRect() const { return m_liveButtonRect; }
    const QList<QPair<QRectF, QString>>& jargonZones() const { return m_jargonZones; }
    const gexprofile::SessionAxis& sessionAxis() const { return m_axis; }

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
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_posHist.setSteadyClockForTest(std::move(clock)); }

    // Renders the content as the cache would hold it, painted whole (tests, shots).
    QImage renderContent(const QSize& size);

signals:
    void pinnedSymbolChanged(const QString& symbol);
    void gammaAlertsToggled(const QString& symbol, bool armed);

public slots:
    void onSymbolChanged(const QString& symbol);
    void onTick();
    void onScrubFetched(const QByteArray& bytes);
    void onScrubFailed(const QString& error);
    void onPosHistFetched(const QByteArray& bytes);
    void onPosHistFailed(const QString& error);
    // A restored extra panel is handed its symbol through this slot: it pins the panel.
    void setSymbol(const QString& symbol) { setPinnedSymbol(symbol); }
    // The engine-bar session path (no repaint of its own).
    void recompute();
    void updateThrottle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A hidden panel's picture goes (PerfPanel); the parts kept for it go with it.
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void repaintContent();
    void pinFromPanel(const QString& symbol);
    void resetZoom();
    void paintHoverReadout(QPainter& p);
    // The paint steps after the strike views (GexProfileWindow_Views.cpp, _Overlay.cpp).
    void paintProjection(QPainter& p);
    void paintPositioning(QPainter& p, bool wide);
    void paintLevelHistory(QPainter& p);
    void paintLevelLines(QPainter& p, bool wide, double spotPrice);
    // The wide plot's dashed price line.
    void paintSpotLine(QPainter& p, double spotPrice);
    // The narrow plot's price tag, which the levels' labels stand clear of; null outside the window.
    QRect narrowSpotCover(const QFont& font, double spotPrice, double lo, double hi, const gexprofile::PlotLayout& L);
    void paintSessionPath(QPainter& p);
    // One button of the cluster over the plot: its rectangle, caption, state, and the caret the
    // symbol menu's button shows in place of a caption.
    struct ButtonFace {
        QRect rect;
        QString text;
        bool selected = false;
        bool caret = false;
    };
    QList<ButtonFace> layOutButtons(QPainter& p);
    void drawButtonFaces(QPainter& p, const QList<ButtonFace>& faces);
    void paintStatBoxes(QPainter& p, bool wide, double spotPrice, const QList<GexStrike>& sorted, bool hasOiValues);
    void paintStatRows(QPainter& p, const QList<gexprofile::StatRow>& rows, int minWidth, int yOffset);
    void paintTagsFooterScrub(QPainter& p, int W, bool wide, double spotPrice, const QList<GexStrike>& sorted,
                              const QString& asOfClock, int64_t updateSecs);

    // The picture in two parts: the body, which holds while a print moves nothing but the price,
    // and the price's marks over it (its line, the tags, the strip's chips and the boxes that
    // read it) with what a whole paint draws after them. A print that leaves the window where it
    // was lays the kept body back and draws the rest: the same pixels, for a fraction of the work
    // (GexProfileWindow_Paint.cpp).
    struct BodyPlan {
        bool wide = false, historyShown = false;
        double spotPrice = 0;
        gexprofile::PlotLayout layout;
        gexprofile::PixelWindow window;
    };
    double spotForPaint() const { return m_lastPrice > 0 ? m_lastPrice : (m_summary.spot > 0 ? m_summary.spot : 0); }
    bool paintBody(QPainter& p, const QRect& rect, int64_t now);
    void paintOver(QPainter& p, int W, double spotPrice);
    bool paintOverKeptBody(QPainter& p, const QRect& rect, int64_t now);
    bool planBody(const QList<GexStrike>& sorted, bool historyShown, double spotPrice, int W, int H, int stripBottom,
                  gexprofile::HeldWindow* held, BodyPlan* plan) const;
    // Everything the body is drawn from that a print can leave alone or change.
    uint64_t bodyKey(const QPainter& p, const QFont& font, const QRect& rect, const BodyPlan& plan, int64_t now);
    bool bodyKeepable(const QPainter& p, const QRect& rect) const;
    void stripTimes(QString* asOfClock, int64_t* updateSecs) const;
    QList<gexprofile::Chip> stripChips(bool historyShown, double spotPrice) const;
    void paintStatusStrip(QPainter& p, int W, const QList<gexprofile::Chip>& chips, const QString& asOfClock,
                          int64_t updateSecs, int64_t now);

    void clearThrottle();
    // What the clock and the tick's own reads put in the picture (GexProfileWindow_Tick.cpp):
    // the header's pill, which turns stale with time, and the rest (the session path, the spot,
    // the display clock the times are written in, the measured box of the projection view).
    // Every other input is the setters' and the input handlers', which repaint themselves.
    struct TickKeys {
        uint64_t header = 0;
        uint64_t body = 0;
    };
    TickKeys tickKeys(int64_t now) const;
    // After a tick: the header band alone when only the pill changed, the whole panel when more.
    void repaintWhereChanged(int64_t now);
    // Sets the tick for the next moment something it reads can change; stopped when none can.
    void planTick(bool fromTick);
    int64_t nextTickInMs(int64_t now) const;
    bool showsHistory(int width) const;
    // The summary's "updated at" in ms since the epoch, parsed once per text.
    int64_t summaryUpdatedMs(bool* ok) const;
    void persistGammaView();
    void persistGammaLens();
    int64_t nowMs() const;
    // The regular session's first and last path times, read once per session path.
    bool regularSessionBand(double* first, double* last);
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
    bool m_zoomed = false;
    bool m_panning = false;
    QPoint m_panPressPos;
    double m_panAtPress = 0;

    bool m_hoverActive = false;
    QPointF m_hoverPos;
    double m_hoverStrike = 0;
    QList<HoverRow> m_hoverRows;
    QList<QPair<QRectF, QString>> m_jargonZones;
    bool m_hoverReady = false;
    int m_hoverView = 0;
    gexprofile::SessionAxis m_axis;
    bool m_hasVolumeLeg = false;
    bool m_hasZeroDte = false;
    bool m_zeroDteLensActive = false;
    bool m_hasLegs = false;
    int m_contentPaints = 0;
    QString m_lastNotice;

    bool m_scrubDragging = false;
    double m_scrubFrac = 1.0;
    GexLadderHistory m_ladderHistory;
    bool m_historyShown = false;

    GexPositioningHistory m_posHist;

    QRect m_viewButtonRects[6];
    QRect m_lensAllRect, m_lensZeroDteRect;
    QRect m_quickSymbolRects[2];
    QRect m_symbolMenuRect;
    QRect m_zoomResetRect, m_zoomInRect, m_zoomOutRect;
    QRect m_alertsButtonRect;
    QRect m_scrubTrackRect, m_scrubHitRect, m_liveButtonRect;

    QRect m_plotRect;
    double m_priceLo = 0, m_priceHi = 0;
    gexprofile::HeldWindow m_heldWindow;
    gexprofile::PixelWindow m_window;
    QRectF m_symbolChipRect;
    // The header strip as last drawn: its texts change with the symbol, the pill and the
    // language, not with the prints that repaint the panel.
    hdr::HeaderCache m_header;
    int m_headerDraws = 0;
    GexSessionPathLayer m_sessionPathLayer;
    // The button cluster's pixels as last drawn, one image per face, and what they were drawn
    // from; each face is opaque, so what lies under it never shows through.
    struct KeptButtons {
        QByteArray key;
        QList<QImage> pixels;
    };
    KeptButtons m_keptButtons;
    // The session path the regular session's band was read from, and what it gave.
    struct SessionBand {
        QList<QPointF> path;
        bool read = false, valid = false;
        double first = 0, last = 0;
        int reads = 0;
    };
    SessionBand m_sessionBand;
    // The captions, chip labels and level labels the panel sets on every print, kept.
    GexBoxedTexts m_texts;
    // The session path's runs in the held window's coordinates, and what they were built from
    // (the path, the plot's left, width and height, the time axis, the price per pixel and the
    // held centre).
    struct PathRuns {
        QList<QPointF> path;
        std::array<double, 7> frame{};
        QList<QList<QPointF>> runs;
        bool built = false;
        int builds = 0;
    };
    PathRuns m_pathRuns;
    int m_buttonFacesDrawn = 0;
    // The view buttons' widths at the smallest size their captions are set, per font and texts.
    struct ViewWidths {
        QFont font;
        QStringList texts;
        QList<int> widths;
    };
    ViewWidths m_viewWidths;
    // The per-paint layout the strike views read.
    gexprofile::PlotLayout m_layout;
    // The body as last painted apart, the key it was drawn from, and what the marks over it read.
    struct KeptBody {
        QImage image;
        uint64_t key = 0, lastKey = 0;
        bool valid = false;
        // The last two paints' bodies had the same key: the next is painted apart and kept.
        bool wanted = false;
        QList<GexStrike> sorted;
        bool hasOi = false;
        QList<ButtonFace> buttons;
        QList<QPair<QRectF, QString>> jargonZones;
        // The rows the narrow plot's level labels stand in: the price tag moves them only there.
        QList<QPair<int, int>> labelRows;
    };
    KeptBody m_keptBody;
    // The marks a print that moved the price made (the body's key leaves them out).
    qint64 m_spotMarks = 0;
    int m_keptBodyReuses = 0;
    bool m_paintWhole = false;
    bool m_keepsBody = true;
    bool m_keepsEarlierSpans = true;

    std::function<int64_t()> m_clock;
    TickKeys m_paintedKeys;
    mutable QString m_parsedUpdatedAt;
    mutable int64_t m_parsedUpdatedMs = 0;
    mutable bool m_parsedUpdatedOk = false;
};

} // namespace quorvane
