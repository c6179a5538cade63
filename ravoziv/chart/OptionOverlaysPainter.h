// The option overlays of the price pane: the payoff at expiry of a strategy built around the
// strike nearest the price, its delta and vega under a Black-Scholes model now and near expiry,
// the chain's greeks by strike, and the risk:reward planner. They draw from the options chain
// and the frame they are handed, and keep the scales they computed while their keys hold.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class SkCanvas;

namespace quorvane {

class ChartOptionsChain;
struct CoordinateMapper;
struct StudyOverlayFrame;

class OptionOverlaysPainter {
public:
    enum PayoffKind : int32_t {
        LongCall = 1,
        LongPut,
        LongStraddle,
        LongStrangle,
        BullCallSpread,
        BearPutSpread,
        IronCondor
    };
    // A cone's curves in pixels (now and near expiry), one x per two rows of the plot.
    struct BsConeTable {
        bool valid = false;
        uint64_t key = 0;
        double maxAbs = 0;
        std::vector<float> nowXs, expiryXs;
    };

    explicit OptionOverlaysPainter(const ChartOptionsChain& chain) : m_chain(chain) {}

    void drawPayoffOverlay(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                           PayoffKind kind);
    void drawDeltaCone(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                       PayoffKind kind);
    void drawVegaCone(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                      PayoffKind kind);
    void drawGreeksOverlay(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame,
                           bool showDelta, bool showVega) const;
    // The planner's target and stop lie `ratio` and one deviation (of the visible closes) away
    // from the entry at the live price.
    void drawRrOverlay(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame, bool isLong,
                       double ratio, double stdDev) const;

    // The live price, else the newest bar's close (0 without either).
    static double spotPrice(const StudyOverlayFrame& frame);
    // The planner's entry: the live price, else the close of the newest bar in view.
    static double plannerEntry(const StudyOverlayFrame& frame);
    // What the overlays draw from besides the frame's plot, shown prices, bars and clock minute
    // (which the chrome keys on anyway): the chain, and the price an overlay is drawn about
    // (`about`, from spotPrice or plannerEntry; 0 for the greeks, drawn from the chain alone).
    // A print at the price drawn leaves it as it was.
    uint64_t chromeKey(double about) const;
    // Where the titles sit: under the greeks' caption while that study is shown.
    static float titleBaseline(const StudyOverlayFrame& frame);
    // The chain's status as the chain keeps it (English, also logged) in the current language,
    // a count of strikes in its plural form.
    static QString chainStatusShown(const QString& status);

private:
    const ChartOptionsChain& m_chain;
    bool m_payoffCacheValid = false;
    uint64_t m_payoffCacheKey = 0;
    double m_payoffMaxAbsPnl = 0;
    BsConeTable m_deltaConeCache, m_vegaConeCache;
};

} // namespace quorvane
