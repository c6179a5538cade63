// The chart's live state between two history builds: the last traded price and the newest bar
// as the live prints have grown it since it was seeded from the workspace. Folding a print is a
// rule of the bar, the price and the size alone; the chart decides when prints may fold (the
// gate) and what a fold makes it repaint.
#pragma once

#include <cstdint>

struct QuorvaneChartV2HaBar;

namespace quorvane {

class ChartLiveBar {
public:
    struct FormingBar {
        double haOpen = 0, haHigh = 0, haLow = 0, haClose = 0;
        double volume = 0, buyVolume = 0, sellVolume = 0;
        int32_t climax = 0;
        int64_t time = 0;
        bool seeded = false;
        double haCloseAtSeed = 0, realCloseAtSeed = 0;
        double realOpen = 0, realHigh = 0, realLow = 0, realClose = 0;
    };
    // What one print changed.
    struct Fold {
        bool priceMoved = false;  // the last price is another than before
        bool volumeAdded = false; // the bar took the print's size
    };

    const FormingBar& formingBar() const { return m_bar; }
    double lastTradePrice() const { return m_lastPrice; }
    // Whether prints may grow the bar: its bucket is the one trading now.
    bool foldGate() const { return m_foldGate; }
    void setFoldGate(bool on) { m_foldGate = on; }

    // A move from `from` to `to` the feed cannot have meant: more than 8 % and 200 ticks at once.
    static bool isSpike(double from, double to, double tickSize);
    // Grows `bar` by a print at `price` of `size` (the Heikin-Ashi close follows a quarter of the
    // real close's move since the seed). A bar not seeded is left alone.
    static void foldInto(FormingBar& bar, double price, double size, bool isBuy);

    // A print: the last price moves, and the bar grows while the gate is open and the print is
    // no spike.
    Fold fold(double price, double size, bool isBuy, double tickSize);
    // Seeds the bar from the newest row (null: no bars). A bar of the same time keeps the range
    // and the side volumes it had grown; a last price inside a current bucket folds in again.
    void seed(const QuorvaneChartV2HaBar* newest, bool bucketCurrent, double tickSize);
    // Another symbol or timeframe: no bar and no last price.
    void clear();
    // A replay that seeks: the bar starts over and the last price is the tape's at the new place.
    void rewind(double price);

    void setLastTradePriceForTest(double price) { m_lastPrice = price; }
    FormingBar& formingBarForTest() { return m_bar; }

private:
    FormingBar m_bar;
    double m_lastPrice = 0;
    bool m_foldGate = true;
};

} // namespace quorvane
