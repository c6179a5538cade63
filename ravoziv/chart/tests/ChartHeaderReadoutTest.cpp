// The header's live readout: the market's state word, when the chart is called stale, and the
// pill the readout paints for a stale or loading chart in its colour.
#include "ChartPixelKit.h"
#include "chart/ChartHeaderReadout.h"
#include "chart/ChartShapedText.h"
#include "chart/ChartTheme.h"
#include "render/canvas/SkCanvas.h"

#include "quorvane_engine.h"

#include <QDateTime>
#include <QImage>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

TEST(ChartHeaderReadoutTest, HeaderSessionStateByMarketAndNewYorkTime) {
    // 2025-06-11 is a Wednesday; New York is UTC-4 in June. 2025-07-04 is a market holiday.
    const auto ny = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch() + 4 * 3600;
    };
    struct Row {
        const char* symbol;
        int64_t at;
        const char* state;
    };
    const Row rows[] = {
        {"ES", ny(2025, 6, 11, 10, 0), "RTH"},      {"ES", ny(2025, 6, 11, 16, 30), "POST"},
        {"ES", ny(2025, 6, 11, 17, 30), "CLOSED"},  {"ES", ny(2025, 6, 11, 20, 0), "GLOBEX"},
        {"ES", ny(2025, 6, 15, 17, 0), "CLOSED"},   {"ES", ny(2025, 6, 15, 18, 30), "GLOBEX"},
        {"ESU5", ny(2025, 6, 13, 17, 0), "CLOSED"}, {"ES", ny(2025, 7, 4, 10, 0), "GLOBEX"},
        {"AAPL", ny(2025, 6, 11, 5, 0), "PRE"},     {"AAPL", ny(2025, 6, 11, 19, 59), "POST"},
        {"AAPL", ny(2025, 6, 11, 20, 0), "CLOSED"}, {"AAPL", ny(2025, 7, 4, 10, 0), "CLOSED"},
        {"AAPL", ny(2025, 6, 14, 12, 0), "CLOSED"}, {"BTC-USD", ny(2025, 6, 14, 12, 0), "24/7"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(ChartHeaderReadout::headerSessionState(r.symbol, r.at), r.state) << r.symbol << " " << r.at;
    // Stale is a live chart's word: a film replaying a window two years old is not stale.
    const int64_t now = ny(2025, 6, 11, 10, 0) * 1000;
    struct Stale {
        bool film, current;
        int64_t ageMs;
        bool stale;
    };
    for (const Stale s :
         {Stale{false, true, 60000, false}, Stale{false, true, 7300000, true}, Stale{false, false, 60000, true},
          Stale{true, false, 63072000000, false}, Stale{true, true, 63072000000, false}})
        EXPECT_EQ(ChartHeaderReadout::headerStale(s.film, s.current, 60000, now, now - s.ageMs), s.stale)
            << s.film << " " << s.current << " " << s.ageMs;
}

// The pill right of the price and its change: none on a current chart or a film, a stale one in
// the falling colour on a weekday, and the loading one in the accent while history is on its way.
TEST(ChartHeaderReadoutTest, TheStaleAndLoadingPillsInTheirColours) {
    const ChartTheme theme;
    constexpr QRgb ground = 0xFF020202;
    const int64_t now = 1749650430000; // Wednesday 2025-06-11, 10:00:30 in New York
    QuorvaneChartV2HaBar rows[2] = {};
    rows[0].time = 1749650340;
    rows[1].time = 1749650400; // the minute trading now
    for (auto& r : rows) {
        r.open = r.close = r.high = r.low = 5000;
        r.ha_open = r.ha_close = r.ha_high = r.ha_low = 5000;
    }
    struct Case {
        const char* what;
        bool current, film, loading;
        int64_t loadStartMs;
        uint32_t pill; // 0: no pill
    };
    const Case cases[] = {
        {"current", true, false, false, 0, 0},
        {"stale on a weekday", false, false, false, 0, theme.down},
        {"loading", false, false, true, now - 2000, theme.accent},
        {"loading for too long says stale", false, false, true, now - 15000, theme.down},
        {"a film is never stale", false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        ChartHeaderInputs in;
        in.rows = rows;
        in.rowCount = 2;
        in.headerRightEdge = 150;
        in.width = 900;
        in.nowMs = now;
        in.bucketCurrent = c.current;
        in.filmMode = c.film;
        in.tfDurationMs = 60000;
        in.loading = c.loading;
        in.loadStartMs = c.loadStartMs;
        in.timeframe = QStringLiteral("1m");
        in.lastBarEndMs = (rows[1].time + 60) * 1000;
        in.theme = &theme;
        QImage img(900, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(ground);
        SkCanvas canvas(&img);
        ChartShapedText text;
        ChartHeaderReadout header;
        header.paint(&canvas, in, text);
        // The pill's fill: its colour faint over the header, in rows 6 to 18.
        int filled = 0;
        const QRgb fill = c.pill ? studytest::inkOver(c.pill & 0xFFFFFF, 0x22, ground) : 0;
        for (int y = 7; y <= 17; ++y)
            for (int x = 150; x < 900; ++x)
                filled += c.pill && studytest::nearColour(img.pixel(x, y), fill, 2) ? 1 : 0;
        if (c.pill)
            EXPECT_GT(filled, 60) << c.what;
        int pillRim = 0;
        for (const uint32_t colour : {theme.down, theme.accent})
            for (int x = 150; x < 900; ++x)
                pillRim +=
                    studytest::nearColour(img.pixel(x, 12), studytest::inkOver(colour & 0xFFFFFF, 0x22, ground), 2);
        if (!c.pill)
            EXPECT_EQ(pillRim, 0) << c.what << ": no pill";
    }
}

// The readout keeps its texts while what they show holds: a frame at the same price and within
// the same second of the countdown draws them as laid out before, and every change that shows
// (the price, the countdown's second, the pill's age, the room it has) composes them again. Kept
// or composed, the pixels are those of a readout drawn for the first time.
TEST(ChartHeaderReadoutTest, TextsAreComposedAgainOnlyWhenWhatTheyShowChanged) {
    const ChartTheme theme;
    const int64_t now = 1749650430000; // Wednesday 2025-06-11, 10:00:30 in New York
    QuorvaneChartV2HaBar rows[2] = {};
    rows[0].time = 1749650340;
    rows[1].time = 1749650400;
    for (auto& r : rows) {
        r.open = r.close = r.high = r.low = 5000;
        r.ha_open = r.ha_close = r.ha_high = r.ha_low = 5000;
    }
    ChartHeaderInputs in;
    in.rows = rows;
    in.rowCount = 2;
    in.lastTradePrice = 5001.25;
    in.headerRightEdge = 150;
    in.width = 900;
    in.nowMs = now;
    in.bucketCurrent = true;
    in.tfDurationMs = 60000;
    in.timeframe = QStringLiteral("1m");
    in.lastBarEndMs = (rows[1].time + 60) * 1000;
    in.theme = &theme;
    struct Frame {
        const char* what;
        std::function<void(ChartHeaderInputs&)> change;
        bool composed;
    };
    const Frame frames[] = {
        {"the first frame", [](ChartHeaderInputs&) {}, true},
        {"the same frame again", [](ChartHeaderInputs&) {}, false},
        {"later within the same second", [](ChartHeaderInputs& i) { i.nowMs += 400; }, false},
        {"a print at the price shown", [](ChartHeaderInputs& i) { i.lastTradePrice = 5001.25; }, false},
        {"a new price", [](ChartHeaderInputs& i) { i.lastTradePrice = 5001.5; }, true},
        {"the countdown's next second", [](ChartHeaderInputs& i) { i.nowMs += 1000; }, true},
        {"less room for the texts", [](ChartHeaderInputs& i) { i.hintLeftEdge = 400; }, true},
        {"the bucket gone stale", [](ChartHeaderInputs& i) { i.bucketCurrent = false; }, true},
        {"a stale pill a second older", [](ChartHeaderInputs& i) { i.nowMs += 1000; }, false},
        {"a stale pill a minute older", [](ChartHeaderInputs& i) { i.nowMs += 60000; }, true},
    };
    const auto draw = [&](ChartHeaderReadout& header, ChartShapedText& text) {
        QImage img(900, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(0xFF020202);
        SkCanvas canvas(&img);
        header.paint(&canvas, in, text);
        return img;
    };
    ChartHeaderReadout header;
    ChartShapedText text;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        f.change(in);
        const uint64_t before = header.compositions();
        const QImage kept = draw(header, text);
        EXPECT_EQ(header.compositions() - before, f.composed ? 1u : 0u);
        ChartHeaderReadout fresh;
        ChartShapedText freshText;
        EXPECT_EQ(kept, draw(fresh, freshText));
    }
}

} // namespace
} // namespace quorvane
