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

struct PlotLayout {
    int left = 0, top = 0, right = 0, bottom = 0, footerTop = 0;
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

} // namespace quorvane::gexprofile
