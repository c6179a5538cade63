// The header's live readout right of the symbol line: the last price, its change since the
// first bar in view, a pill while the history loads or has gone stale, and the countdown to the
// bar's close. Painted with the tail from what the chart hands it; the texts are kept while what
// they show holds.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class SkCanvas;
struct QuorvaneChartV2HaBar;

namespace quorvane {

class ChartShapedText;
struct ChartTheme;

struct ChartHeaderInputs {
    const QuorvaneChartV2HaBar* rows = nullptr;
    uint64_t rowCount = 0;
    uint64_t visibleFirst = 0;
    double lastTradePrice = 0;
    int decimals = 2;
    // Where the symbol line ends and the view hint begins, and the widget's width.
    float headerRightEdge = 0, hintLeftEdge = 1e9f;
    int width = 0;
    int64_t nowMs = 0;
    bool bucketCurrent = false; // the newest bar's bucket is the one trading now
    bool filmMode = false;
    int64_t tfDurationMs = 0;
    bool loading = false;
    int64_t loadStartMs = 0;
    QString timeframe;
    int64_t lastBarEndMs = 0;
    const ChartTheme* theme = nullptr;
};

class ChartHeaderReadout {
public:
    ChartHeaderReadout();
    ~ChartHeaderReadout();
    ChartHeaderReadout(const ChartHeaderReadout&) = delete;
    ChartHeaderReadout& operator=(const ChartHeaderReadout&) = delete;

    // Draws the readout. Its texts are formatted and shaped again only when what they show
    // changed: a print at the price shown, or a frame within the same second of the countdown,
    // draws the texts laid out before.
    void paint(SkCanvas* canvas, const ChartHeaderInputs& in, ChartShapedText& text);
    // What the readout draws for `in`: equal keys, equal pixels; 0 when it draws nothing.
    static uint64_t key(const ChartHeaderInputs& in);
    // Every pixel the readout paints lies above this row: its texts stand on the baseline 17
    // and its pill spans 5 to 19.
    static constexpr float kBandBottom = 24.0f;
    // How many times the texts were composed.
    uint64_t compositions() const { return m_compositions; }

    // The header's market state for a symbol at an instant: "RTH", "POST", "GLOBEX", "PRE",
    // "CLOSED" or "24/7".
    static const char* headerSessionState(const QString& symbol, int64_t utcSec);
    // Whether the header calls the chart stale: its last bar not current, or older than two
    // hours and three bars. A film's chart is as old as its tape by design and never is.
    static bool headerStale(bool film, bool lastBarCurrent, int64_t tfMs, int64_t nowMs, int64_t lastBarMs);

private:
    struct Shown;
    struct Layout;
    static Shown shownFor(const ChartHeaderInputs& in);
    void compose(const Shown& shown, const ChartHeaderInputs& in, ChartShapedText& text);
    std::unique_ptr<Layout> m_layout;
    uint64_t m_key = 0;
    uint64_t m_compositions = 0;
};

} // namespace quorvane
