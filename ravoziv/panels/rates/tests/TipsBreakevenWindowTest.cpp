// The breakeven table: a row flashes for 400 ms on any exact change of its tenor's breakeven
// (never on the first reply, not on an equal one), in the direction of the move, with the timer
// stopping after; fractional changes read as 0; hero values sent as text show dashes; the range
// column leaves below 338 pixels and shows a dash when the curve is flat; rows that do not fit
// are left out; the footer without a date.
#include <QJsonArray>

#include "RatesTestKit.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

QJsonObject tenor(const QString& label, double nominal, double real, double breakeven, const QJsonValue& change = 1) {
    return QJsonObject{
        {"tenor", label}, {"nominal", nominal}, {"real", real}, {"breakeven", breakeven}, {"change_bps", change}};
}

QByteArray curve(const QList<QJsonObject>& rows,
                 const QJsonObject& extra = {{"hero_breakeven", 2.32}, {"hero_real", 1.79}, {"date", "2026-08-12"}}) {
    QJsonArray a;
    for (const QJsonObject& r : rows)
        a.append(r);
    QJsonObject o = extra;
    o.insert("rows", a);
    return doc(o);
}

} // namespace

class TipsBreakeven : public RatesPanel {};

TEST_F(TipsBreakeven, ARowFlashesOnAnExactChangeFor400Ms) {
    TipsBreakevenWindow panel(nullptr);
    panel.resize(600, 320);
    panel.onFetched(curve({tenor("10Y", 4.12, 1.79, 2.33), tenor("30Y", 4.72, 2.41, 2.31)}));
    EXPECT_FALSE(panel.flashes().anyRecorded()) << "the first reply never flashes";
    panel.onFetched(curve({tenor("10Y", 4.12, 1.79, 2.33), tenor("30Y", 4.72, 2.41, 2.31)}));
    EXPECT_FALSE(panel.flashes().anyRecorded()) << "an equal breakeven does not flash";

    panel.onFetched(curve({tenor("10Y", 4.12, 1.79, 2.33 + 1e-12), tenor("30Y", 4.72, 2.41, 2.30)}));
    EXPECT_TRUE(panel.flashes().flashing("10Y", kNowMs)) << "any exact change flashes";
    EXPECT_EQ(panel.flashes().direction("10Y"), +1);
    EXPECT_EQ(panel.flashes().direction("30Y"), -1);
    EXPECT_EQ(panel.flashes().endMs("30Y"), kNowMs + 400);
    EXPECT_TRUE(panel.flashes().timerActive());

    // The row is tinted towards the move's colour while it flashes, and back after 400 ms.
    const auto rowPixel = [&] {
        const QImage image = picture(&panel);
        return image.pixel(300, 56 + 15 + 18 + 2); // the 30Y row (top 89), above its range bar
    };
    const QRgb during = rowPixel();
    fixedNowMsRef() = kNowMs + 400;
    const QRgb after = rowPixel();
    EXPECT_NE(during, after);
    EXPECT_GT(qRed(during), qRed(after)) << "a fall tints red";
    const_cast<FlashTable<QString>&>(panel.flashes()).tick();
    EXPECT_FALSE(panel.flashes().timerActive());
}

// A change that writes as zero has no sign and the colour of no change; a whole one stays whole.
TEST_F(TipsBreakeven, AChangeThatWritesAsZeroHasNoSign) {
    TipsBreakevenWindow panel(nullptr);
    panel.resize(600, 320);
    panel.onFetched(curve({tenor("5Y", 3.78, 1.2, 2.58, 0.04), tenor("7Y", 3.9, 1.5, 2.4, -3),
                           tenor("10Y", 4.1, 1.8, 2.3, -0.04), tenor("20Y", 4.3, -0.004, -0.003, 2)}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains("+0") || texts.contains("-0") || texts.contains("+0.0") || texts.contains("-0.0"));
    // A real yield and a breakeven that write as zero have no sign and no side's colour.
    const RecordedText* flatReal = texts.find("0.00");
    ASSERT_NE(flatReal, nullptr);
    EXPECT_TRUE(sameColour(flatReal->colour, kTextMuted));
    const RecordedText* flatBreakeven = texts.find("0.00%");
    ASSERT_NE(flatBreakeven, nullptr);
    EXPECT_TRUE(sameColour(flatBreakeven->colour, kTextMuted));
    const RecordedText* zero = texts.find("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(sameColour(zero->colour, kTextMuted));
    const RecordedText* fall = texts.find("-3");
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(sameColour(fall->colour, kShort));
}

TEST_F(TipsBreakeven, TextsColumnsAndTheRowsThatFit) {
    TipsBreakevenWindow panel(nullptr);
    panel.resize(600, 320);
    panel.onFetched(curve({tenor("5Y", 3.78, -0.2, 2.47, 2.5), tenor("", 4, 1, 3), tenor("7Y", 3.9, 1.5, 2.4, -3)},
                          {{"hero_breakeven", "2.32"}, {"hero_real", 1.79}}));
    ASSERT_EQ(panel.rows().size(), 2) << "a row without a tenor is dropped";
    // A fractional change is the service's figure, to its tenth: a rise of 2.5 bp read "+0" in
    // the muted colour of no change.
    EXPECT_EQ(panel.rows().at(0).changeBps, 2.5);
    EXPECT_FALSE(panel.heroValid());
    testing_support::RecordedTexts texts = recordedTexts(&panel);
    const RecordedText* rise = texts.find("+2.5");
    ASSERT_NE(rise, nullptr);
    EXPECT_TRUE(sameColour(rise->colour, kLong));
    EXPECT_FALSE(texts.says("+0"));
    const RecordedText* negativeReal = texts.find("-0.20");
    ASSERT_NE(negativeReal, nullptr);
    EXPECT_TRUE(sameColour(negativeReal->colour, kShort));
    EXPECT_FALSE(texts.says("2.32%")) << "a hero sent as text is no figure";
    EXPECT_TRUE(texts.contains("Real-Nom"));
    EXPECT_TRUE(texts.says("nominal minus real = breakeven inflation")) << "the footer without a date";
    EXPECT_FALSE(texts.says("inflation -"));

    panel.setMinimumSize(0, 0);
    panel.resize(337, 320);
    texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains("Real-Nom"));
    const RecordedText* change = texts.find("Chg bps");
    ASSERT_NE(change, nullptr);
    EXPECT_GE(change->pos.x(), 232);
    EXPECT_LT(change->pos.x(), 282);

    panel.resize(600, 320);
    panel.onFetched(curve({tenor("5Y", 2, 2, 0), tenor("7Y", 2, 2, 0)}));
    int dashes = 0;
    const auto flat = recordedTexts(&panel);
    for (const RecordedText& t : flat.texts())
        dashes += t.text == "-";
    EXPECT_EQ(dashes, 2) << "a flat curve: a dash in every range cell";

    // Rows stop before the footer strip: top + 18 <= H - 17.
    QList<QJsonObject> many;
    for (int i = 0; i < 20; ++i)
        many << tenor(QStringLiteral("T%1").arg(i), 4, 2, 2);
    panel.onFetched(curve(many));
    texts = recordedTexts(&panel);
    // y1 = 37 + 4 + 15 = 56; row i's top 71 + 18 i; fits while 89 + 18 i <= 303: i <= 11.
    EXPECT_TRUE(texts.contains("T11"));
    EXPECT_FALSE(texts.contains("T12"));
}

// A tenor the curves have no real yield or breakeven for (null, or a text) reads a dash with no
// range bar, never "0.00" or "0.00%", and the other rows' bars keep the range of the yields held
// instead of stretching down to 0.
TEST_F(TipsBreakeven, AYieldWithoutAPrintIsADashNotZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    QJsonObject thirty = tenor("30Y", 4.80, 2.40, 2.40);
    thirty.insert("real", QJsonValue::Null);
    thirty.insert("breakeven", QStringLiteral("n/a"));
    const QByteArray reply = curve({tenor("5Y", 4.10, 1.70, 2.40), tenor("10Y", 4.40, 2.05, 2.35), thirty});
    backend.service.setReply(QString::fromLatin1(TipsBreakevenWindow::kPath), testkit::HttpReply::json(reply));
    TipsBreakevenWindow panel(nullptr);
    panel.resize(600, 320);
    ASSERT_TRUE(answered(&panel));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* zero : {"0.00", "0.00%"})
        EXPECT_FALSE(texts.contains(zero)) << zero << ": " << texts.all().join('|').toStdString();
    EXPECT_GE(texts.all().count(QStringLiteral("\u2014")), 2) << "the 30Y real yield and breakeven";
    EXPECT_TRUE(texts.contains("4.80")) << "the nominal yield it has";
    EXPECT_TRUE(texts.contains("-")) << "no range bar on the 30Y row";
}

TEST_F(TipsBreakeven, EmptyAndFailedStates) {
    TipsBreakevenWindow panel(nullptr);
    panel.resize(600, 320);
    panel.onFetchFailed("timeout");
    EXPECT_TRUE(paints(&panel, QStringLiteral("OFFLINE \u2014 timeout")));
    panel.onFetched(curve({}));
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&panel, "Awaiting Treasury curves..."));
    EXPECT_FALSE(paints(&panel, "10Y BREAKEVEN")) << "no fields without rows";
    panel.onFetched(curve({tenor("10Y", 4.12, 1.79, 2.33)}));
    EXPECT_TRUE(paints(&panel, "2.32%"));
    panel.onFetchFailed("HTTP 500");
    const RecordedText* stale = recordedTexts(&panel).find(QStringLiteral("STALE \u2014 HTTP 500"));
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(sameColour(stale->colour, kTextMuted));
    EXPECT_TRUE(paints(&panel, "2.33%")) << "the curve stays";
}
