// The fiscal pulse: its number texts against printf, a tile that flashes only on a change above
// 1e-9 and never on the first reply, for 120 ms in the direction of the move, with the repaint
// timer stopping after it; a reply without figures disarming the flashes; the histories (the
// first cash history seeded with the previous balance, at most 64 values); the one-day change
// bar, the composition at zero, and failures in the hyphen form.
#include <QJsonArray>

#include "RatesTestKit.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

QJsonObject fiscal(double tga, const QJsonObject& extra = {}) {
    QJsonObject o{{"total_debt_usd", 36218000000000.0},
                  {"debt_held_public_usd", 28.9e12},
                  {"intragov_usd", 7.3e12},
                  {"tga_balance_b", tga},
                  {"avg_rate_total_pct", 3.2816},
                  {"avg_rate_date", "2026-07-31"},
                  {"as_of_ms", double(kNowMs)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QColor tgaColour(QWidget* panel, const QString& text) {
    const testing_support::RecordedTexts texts = recordedTexts(panel);
    const RecordedText* t = texts.find(text);
    return t ? t->colour : QColor();
}

QString printed(const char* pattern, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, v);
    return QString::fromLatin1(buffer);
}

} // namespace

class TreasuryFiscal : public RatesPanel {};

TEST_F(TreasuryFiscal, FiguresPrintAsPrintfDoes) {
    TreasuryFiscalWindow panel(nullptr);
    panel.resize(700, 420);
    panel.onFetched(doc(fiscal(812.34, {{"tga_change_b", -250}})));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("$36.22T"));
    EXPECT_EQ(printed("$%.2fT", 36218000000000.0 / 1e12), "$36.22T");
    EXPECT_TRUE(texts.contains("$812.3B"));
    EXPECT_TRUE(texts.contains("3.282%"));
    const RecordedText* change = texts.find("-250.0B");
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(sameColour(change->colour, kShort));
    EXPECT_TRUE(texts.says("$28.900T  (80%)"));
    EXPECT_TRUE(texts.says("Avg rate as of"));
    // The tile's value takes the sign colour of the day's change while it does not flash.
    EXPECT_TRUE(sameColour(tgaColour(&panel, "$812.3B"), kShort));

    TreasuryFiscalWindow zero(nullptr);
    zero.resize(700, 420);
    zero.onFetched(doc(fiscal(800, {{"debt_held_public_usd", 0}, {"intragov_usd", 0}})));
    const testing_support::RecordedTexts zeroTexts = recordedTexts(&zero);
    int zeros = 0;
    for (const RecordedText& t : zeroTexts.texts())
        zeros += t.text == "$0.000T";
    EXPECT_EQ(zeros, 2) << "both parts at zero, without shares";
}

TEST_F(TreasuryFiscal, ATileFlashesOnAChangeAndStopsAfter120Ms) {
    TreasuryFiscalWindow panel(nullptr);
    panel.resize(700, 420);
    panel.onFetched(doc(fiscal(812.34)));
    EXPECT_FALSE(panel.flashes().anyRecorded()) << "nothing flashes on the first reply";
    panel.onFetched(doc(fiscal(812.34 + 5e-10)));
    EXPECT_FALSE(panel.flashes().flashing(int(TreasuryFiscalWindow::Tile::Tga), kNowMs)) << "within 1e-9";
    EXPECT_FALSE(panel.flashes().timerActive());

    panel.onFetched(doc(fiscal(812.84)));
    EXPECT_TRUE(panel.flashes().flashing(int(TreasuryFiscalWindow::Tile::Tga), kNowMs));
    EXPECT_TRUE(panel.flashes().timerActive());
    EXPECT_TRUE(sameColour(tgaColour(&panel, "$812.8B"), kLong)) << "a rise flashes blue";
    EXPECT_FALSE(panel.flashes().flashing(int(TreasuryFiscalWindow::Tile::Debt), kNowMs)) << "the debt did not move";

    fixedNowMsRef() = kNowMs + 120;
    EXPECT_TRUE(sameColour(tgaColour(&panel, "$812.8B"), kTextPrimary)) << "120 ms later the tile is back";
    const_cast<FlashTable<int>&>(panel.flashes()).tick();
    EXPECT_FALSE(panel.flashes().timerActive()) << "the timer stops after the last flash";

    panel.onFetched(doc(fiscal(800.0)));
    EXPECT_TRUE(sameColour(tgaColour(&panel, "$800.0B"), kShort)) << "a fall flashes red";

    // A reply without any tile figure disarms: the next figures do not flash.
    fixedNowMsRef() = kNowMs + 1000;
    panel.onFetched(doc(QJsonObject{{"as_of_ms", double(kNowMs)}}));
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&panel, "Awaiting Treasury data..."));
    panel.onFetched(doc(fiscal(900.0)));
    EXPECT_FALSE(panel.flashes().flashing(int(TreasuryFiscalWindow::Tile::Tga), kNowMs + 1000));
}

TEST_F(TreasuryFiscal, HistoriesSeedAndCap) {
    TreasuryFiscalWindow panel(nullptr);
    panel.onFetched(doc(fiscal(812.0, {{"tga_prev_b", 790.0}})));
    EXPECT_EQ(panel.tgaHistory(), QList<double>({790.0, 812.0})) << "the first cash history starts at yesterday";
    panel.onFetched(doc(fiscal(815.0, {{"tga_prev_b", 812.0}})));
    EXPECT_EQ(panel.tgaHistory(), QList<double>({790.0, 812.0, 815.0}));
    for (int i = 0; i < 64; ++i) {
        QJsonObject reply = fiscal(800.0 + i);
        reply["total_debt_usd"] = 36e12 + i;
        panel.onFetched(doc(reply));
    }
    ASSERT_EQ(panel.debtHistory().size(), 64);
    EXPECT_EQ(panel.debtHistory().first(), 36e12) << "the 65th figure dropped the oldest";
    EXPECT_EQ(panel.debtHistory().last(), 36e12 + 63);
    EXPECT_EQ(panel.tgaHistory().size(), 64);
}

TEST_F(TreasuryFiscal, FailuresUseTheHyphenAndKeepTheTiles) {
    TreasuryFiscalWindow panel(nullptr);
    panel.resize(700, 420);
    panel.onFetchFailed("HTTP 502");
    EXPECT_EQ(panel.statusText(), "OFFLINE - HTTP 502");
    EXPECT_TRUE(paints(&panel, "OFFLINE - HTTP 502"));
    panel.onFetched(doc(fiscal(812.34)));
    panel.onFetched("[]");
    EXPECT_EQ(panel.statusText(), "STALE - bad json");
    EXPECT_TRUE(paints(&panel, "$812.3B"));
    EXPECT_TRUE(paints(&panel, "STALE"));
    QJsonObject textual = fiscal(812.34);
    textual["tga_balance_b"] = "900";
    panel.onFetched(doc(textual));
    EXPECT_FALSE(paints(&panel, "$900.0B")) << "a numeric string is no balance";
    EXPECT_FALSE(paints(&panel, "$812.3B")) << "and the balance of an earlier reply is not shown as this one's";
    EXPECT_TRUE(paints(&panel, "$36.22T"));
}

// The tile's history line starts right of its value, so the figure stays legible.
TEST_F(TreasuryFiscal, TheTileHistoryLeavesTheValueClear) {
    TreasuryFiscalWindow panel(nullptr);
    panel.resize(700, 420);
    panel.onFetched(doc(fiscal(700.0)));
    panel.onFetched(doc(fiscal(900.0)));
    fixedNowMsRef() = kNowMs + 1000; // past the flash
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const RecordedText* value = texts.find("$900.0B");
    ASSERT_NE(value, nullptr);
    const int valueRight = int(value->pos.x() + QFontMetricsF(value->font).horizontalAdvance(value->text));
    const QImage image = picture(&panel);
    // The strip: the tile's bottom - 12 to - 5; the tile runs from b + 4 = 45 to b + 49 = 90.
    const auto lineIn = [&](int x1, int x2) {
        int n = 0;
        for (int y = 90 - 12; y <= 90 - 5; ++y)
            for (int x = x1; x <= x2; ++x)
                n += nearColour(image.pixel(x, y), kAccentDim, 50);
        return n;
    };
    EXPECT_EQ(lineIn(valueRight + 2, valueRight + 9), 0);
    EXPECT_GT(lineIn(valueRight + 14, (700 - 32) / 3 * 2 + 7), 0);
}
