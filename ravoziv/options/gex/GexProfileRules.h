// The gamma profile panel's rules as plain functions: view cycle, symbol hash, strike step,
// the engine-bar session path, the realised-volatility throttle, the projection check, and
// what one paint shows (pill, chips, price window, plot rectangle, row geometry, titles).
// The panel and its painter call these; the tests hold them to their numbers.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

#include "data/gamma/GexPayload.h"

namespace quorvane::gexprofile {

inline constexpr int kViewCount = 9;
// The view after `view` in the cycle Spot, Full, Delta, OI, Vanna, Charm, Levels, Positioning,
// Projection; anything outside 0..8 goes to Spot.
int nextView(int view);
// The View menu's text of a view id.
QString viewName(int view);

// 64-bit FNV-1a over the symbol's UTF-8 bytes (the key of the engine's bar store).
uint64_t hashSymbol(const QString& symbol);

// The upper-median positive gap between sorted strikes; 0 with fewer than two strikes.
double strikeStepOf(const QList<GexStrike>& strikes);

// The session path from engine bars (time in seconds, close): sorted, a repeated time keeps
// the later bar, and the path starts after the last gap wider than eight times the upper
// median of the newest (at most 30) gaps.
QList<QPointF> sessionPathFromBars(const QList<QPointF>& secondsAndClose);

struct RvSample {
    int64_t timeMs = 0;
    double price = 0;
};
struct RvThrottle {
    bool valid = false;
    double ratio = 0, rvPct = 0, bookGamma = 0;
    int64_t samples = 0, spanMs = 0;
    QString note;
};
// At most one sample per wall-clock second, none older than 15 minutes.
void noteRvSample(QList<RvSample>& samples, int64_t nowMs, double price);
// The reading over the samples (drops the old ones first).
RvThrottle readThrottle(QList<RvSample>& samples, int64_t nowMs, const GexSummary& summary);

// A present projection of the wrong shape, or without its IV and OI basis, becomes a default
// record whose note says why it is not drawn.
GexProjection validatedProjection(const GexProjection& incoming);

// The header pill: "HISTORY", "DELAYED", "MODEL", "STALE" or none (empty text).
struct Pill {
    QString text;
    QColor colour;
};
Pill headerPill(bool historyShown, int view, const QString& updatedAt, int64_t nowUtcMs, bool shotSwitch);

struct Chip {
    QString label, value;
    QColor colour;
};
struct ChipInputs {
    bool historyShown = false;
    int64_t historyComputedMs = 0;
    int view = 0;
    QString symbol;
    double spotPrice = 0;
    QList<RavozivGexLevel> levels;
    GexSummary summary;
    GexPositioning positioning;
    QColor accent, dimmed;
};
QList<Chip> statusChips(const ChipInputs& in);
// Prices with two decimals for "ES" exactly, else none, in US English.
QString priceText(const QString& symbol, double price);
QString posScaleToken(const GexPositioning& p, bool longForm);
// The price of the last level of a kind, 0 when none.
double levelPrice(const QList<RavozivGexLevel>& levels, int kind);

// The price window before zoom and pan: false when there is nothing to centre on.
struct WindowInputs {
    int view = 0;
    bool historyShown = false;
    QList<GexStrike> sortedStrikes;
    double spotPrice = 0;
    QList<RavozivGexLevel> levels;
    QList<GexWallPoint> wallTrail;
    QList<QPointF> sessionPath;
    GexProjection projection;
    double zoom = 1, pan = 0;
};
bool priceWindow(const WindowInputs& in, double* lo, double* hi);

// The window a paint draws from the one asked for. Its span and a centre are held while the
// asked span stays within half a percent of the held one (a window centred on spot is a share of
// spot wide, so each tick would rescale it by a hair), and the centre slides from the held one by
// whole pixels: a price that moves slides the whole picture by whole pixels, so what is drawn
// from prices is laid back moved. A window held anew is the one held before that the asked one
// fits, so a span that bounces across a step returns to its earlier hold (and what was drawn at
// it), or else is drawn exactly as asked.
struct HeldWindow {
    double span = 0, centre = 0;
    struct Hold {
        double span = 0, centre = 0;
    };
    std::array<Hold, 7> earlier{}; // newest first
};
struct PixelWindow {
    double lo = 0, hi = 0;
    double pricePerPixel = 0; // 0: no plot to draw in
    double heldCentre = 0;    // the price the slide counts from
    int slidePixels = 0;      // pixels the centre rose from the held one (the picture moves down)
};
PixelWindow pixelWindow(double lo, double hi, int plotHeight, HeldWindow* held);

struct PlotLayout {
    int left = 0, top = 0, right = 0, bottom = 0, footerTop = 0;
    // The last row of the header and status strip above the plot.
    int stripBottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool usable() const { return width() > 20 && height() > 20; }
};
PlotLayout plotLayout(int W, int H, int stripBottom);

struct RowGeometry {
    double medianGap = 0, rowPitch = 0, oiThickness = 0, volThickness = 0, bandHeight = 0;
};
RowGeometry rowGeometry(const QList<double>& insideStrikes, double priceLo, double priceHi, double plotHeight);

// The caption-line title of a strike view, Levels, or a Projection view without a projection.
QString sectionTitle(int view, bool zeroDteLensActive, bool hasVolumeLeg, const GexProjection& projection);

// The row values of a strike view: call leg, put leg, net, call volume, put volume.
struct RowValues {
    double call = 0, put = 0, net = 0, callVol = 0, putVol = 0;
    bool byLegs = false;
};
RowValues rowValues(const GexStrike& s, int view);

// The session time axis of one paint (ms since the epoch): the path's span, else the wall
// trail's; in Levels the axis starts no earlier than 08:00 New York when more than four trail
// points lie after it, else no earlier than six hours before its end.
struct SessionAxis {
    double startMs = 0, endMs = 0;
    bool valid = false;
};
SessionAxis sessionAxis(int view, const QList<QPointF>& sessionPath, const QList<GexWallPoint>& wallTrail);
// 08:00 on the New York date of an instant, in ms since the epoch.
int64_t newYorkEightAmOf(int64_t ms);
// The first and last path times inside the regular cash session on the New York clock; false
// when there is no band.
bool regularSessionBand(const QList<QPointF>& sessionPath, double* firstMs, double* lastMs);
// The caption of a present projection (basis, rates, contracts, OI, off-grid and stale notes).
QString projectionCaption(const GexProjection& p, double spotPrice, int priceDecimals);
// "NOW", "+15m", "+1h", "+1h30", "+1h5".
QString horizonLabel(int minutes);
// The most frequent price among the last (at most) 15 points up to each point; the earliest
// in that window wins a tie.
QList<double> consensusPrices(const QList<double>& rounded);
// The upper median of the (at most) five prices around each point.
QList<double> zeroGammaMedians(const QList<double>& prices);
// The rounding step of the Levels view and the price decimals of the panel.
double levelRoundingStep(const QString& symbol, double strikeStep);
int priceDecimalsFor(const QString& symbol);

// The scrub window's start: 08:00 New York today, or six hours back while it is less than
// half an hour past that (also before 08:00).
int64_t scrubWindowStartMs(int64_t nowMs);

// One label/value row of a statistics box.
struct StatRow {
    QString label, value;
    QColor colour;
};
struct PosHistHorizon {
    int horizonMin = 0;
    int64_t n = 0, episodes = 0;
    bool enough = false;
    double medianMove = 0, q25 = 0, q75 = 0, upShare = 0;
};
struct PosHistStats {
    bool found = false;
    int64_t computedMs = 0;
    int lookbackDays = 0;
    double bandPct = 0;
    int64_t minSamples = 0, minEpisodes = 0;
    QList<PosHistHorizon> horizons;
    QString status;
};
// The statistics box of Full (1) and Delta (4); *levelHistory tells whether the level-history
// rows were added.
struct StatInputs {
    int view = 1;
    QString symbol;
    QList<GexStrike> sortedStrikes;
    bool hasLegs = false, hasOiValues = false, hasVolumeLeg = false;
    double spotPrice = 0;
    QList<RavozivGexLevel> levels;
    PosHistStats posHist;
    QColor fgDimmed, accent;
};
QList<StatRow> statisticsRows(const StatInputs& in, bool* levelHistory);
// The measured box of the Projection view.
QList<StatRow> measuredRows(const RvThrottle& v, int throttleReadings, int64_t throttleSinceMs, double throttleMin,
                            double throttleMax, const QColor& fgDimmed);
// "+" / U+2212 and the compact count of |v|.
QString signedCompact(double v);

} // namespace quorvane::gexprofile
