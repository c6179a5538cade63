// The two-leg windows over the engine's bars (ingested under the symbols' FNV-1a ids): the
// fixture's figures as the reference worked them, each window's empty state and words for no
// bars, a refused read, no common day and too few days (at the exact bounds), the fields'
// defaults, and pixel probes of the painted charts (pictures saved beside the build).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "PaintedPlaces.h"
#include "QuantFixture.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/EngineHandle.h"
#include "data/BarCache.h"
#include "quant/AnomalyDetectorWindow.h"
#include "quant/CointegrationWindow.h"
#include "quant/QuantChart.h"
#include "quant/FftPeriodogramWindow.h"
#include "quant/HurstDfaWindow.h"
#include "quant/VolForecastWindow.h"
#include "quant/KalmanHedgeWindow.h"
#include "quant/PairSpreadWindow.h"
#include "quant/RegressionChannelWindow.h"

using namespace quorvane;
using namespace quanttest;

// The engine's series under the default symbols, cleared again when the case ends.
class QuantEngineLegs : public ::testing::Test {
protected:
    void TearDown() override { set({}, {}); }
    // The windows read their bars once, in the constructor, and again only when told to. Call this
    // before making the window, or follow it with recompute() or onRun().
    void set(const std::vector<QuorvaneBar>& a, const std::vector<QuorvaneBar>& b, const char* symA = "KO",
             const char* symB = "PEP") {
        // The id comes from the symbol's text, so the bars are found only by a window whose field
        // holds the same symbol.
        engine.ingestBars(EngineHandle::seedForKey(QLatin1String(symA)), a);
        engine.ingestBars(EngineHandle::seedForKey(QLatin1String(symB)), b);
    }
    void setFixture() {
        const auto bars = fixtureBars();
        set(bars.value("KO"), bars.value("PEP"));
    }
    // Both legs start on day 0 and run equally long, so every day is shared and only the count of
    // days decides whether a window computes.
    void setDays(int count) { set(dayBars(0, count, legA), dayBars(0, count, legB)); }
    EngineHandle engine;
};

namespace {

// A bar source that answers each read with nullopt, whatever the count and id. That is a refused
// read, distinct from an empty vector, which means the symbol has no bars.
RecentBarsRead refusing() {
    return [](std::size_t, std::uint64_t) -> std::optional<std::vector<QuorvaneBar>> { return std::nullopt; };
}

} // namespace

using PairSpreadWindowTest = QuantEngineLegs;
using CointegrationWindowTest = QuantEngineLegs;
using KalmanHedgeWindowTest = QuantEngineLegs;

TEST_F(PairSpreadWindowTest, FixtureFiguresAreTheReferenceOnes) {
    setFixture();
    // The expected figures come from a JSON file of reference results, compared within near()'s
    // tolerance because both sides are computed in floating point.
    const QJsonObject g = goldens().value("pairSpread").toObject();
    PairSpreadWindow w(&engine);
    ASSERT_TRUE(w.hasData()) << w.message().toStdString();
    expectSeries(w.zSeries(), g.value("z"), "z");
    EXPECT_TRUE(near(w.latestZ(), g.value("latestZ").toDouble()));
    EXPECT_TRUE(near(w.hedgeBeta(), g.value("beta").toDouble()));
    EXPECT_TRUE(near(w.halfLife(), g.value("halfLife").toDouble()));
    EXPECT_EQ(w.droppedDays(), 2u);
    // The expected text comes from the same function the window uses, so this only proves that the
    // window feeds it its own latest z. The thresholds are checked in
    // SignalsAtTheirBoundsAndClearedFields.
    EXPECT_EQ(w.signalText(), PairSpreadWindow::signalFor(w.latestZ(), nullptr));

    const QImage img = painted(w, "quant-pair-spread.png");
    // QRect built from two points includes both corners, so this area is 940 by 451 pixels. A
    // floor of 100 matching pixels proves that a line is drawn without tying the test to exact
    // antialiasing.
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 160), QPoint(949, 610)), kLong, kBgChart), 100) << "the long leg's line";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 160), QPoint(949, 610)), kShort, kBgChart), 100)
        << "the short leg's line";
    // The cell is only 12 by 30 pixels, so 20 accent pixels are enough to show an outline.
    EXPECT_GT(pixelsLike(img, QRect(QPoint(935, 100), QPoint(946, 129)), kAccent, kBg), 20)
        << "the latest cell's outline";
}

// Legs that move in a fixed proportion hold their ratio still: its latest z is no figure, so the
// header and the strip read the missing mark, never "0.00" as if the spread sat at its mean.
TEST_F(PairSpreadWindowTest, ARatioThatHeldStillHasNoZ) {
    set(dayBars(0, 90, legA), dayBars(0, 90, [](int d) { return legA(d) / 2; }));
    // One leg is exactly half the other, so both move and the window has data, yet their ratio is
    // the same on each day. Its deviation is zero and a z-score would divide by it.
    PairSpreadWindow w(&engine);
    ASSERT_TRUE(w.hasData()) << w.message().toStdString();
    EXPECT_FALSE(w.latestZMeasured());
    w.resize(960, 640);
    const testkit::PaintedPage page = testkit::paintedPage(&w);
    QStringList texts;
    // Trimmed so that the exact matches below do not fail on padding around a painted run.
    for (const testkit::PaintedRun& r : page.runs)
        texts << r.text.trimmed();
    // The header paints a figure directly after its label, so the run at head + 1 is the value.
    // The two asserts guard that index: indexOf gives -1 when the label is not there, and the
    // label could be the last run.
    const qsizetype head = texts.indexOf(tr_("Z-SCORE"));
    ASSERT_GE(head, 0) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_LT(head + 1, texts.size());
    EXPECT_EQ(texts[head + 1], numtext::missing()) << texts.join(QLatin1Char('|')).toStdString();
    const qsizetype strip = texts.indexOf(QStringLiteral("ROLLING Z-SCORE  (window 60)"));
    ASSERT_GE(strip, 0);
    ASSERT_LT(strip + 1, texts.size());
    EXPECT_EQ(texts[strip + 1], numtext::missing()) << "the strip's latest cell";
    // QStringList::contains compares whole entries, so this rejects a run that reads exactly 0.00
    // and not a longer figure that contains those characters.
    EXPECT_FALSE(texts.contains(QStringLiteral("0.00"))) << texts.join(QLatin1Char('|')).toStdString();

    // The same window then gets legs whose ratio does move, which shows that the unmeasured state
    // is worked out afresh on each run and does not stick.
    setDays(90);
    w.recompute();
    EXPECT_TRUE(w.latestZMeasured());
}

TEST_F(PairSpreadWindowTest, EmptyStatesAndTheirWords) {
    // Opened before any bars are ingested, so the first checks see the window as it stands with an
    // engine that holds nothing for either symbol.
    PairSpreadWindow w(&engine);
    EXPECT_FALSE(w.hasData());
    EXPECT_EQ(w.emptyText(), QStringLiteral("Awaiting engine bars for KO / PEP..."));
    const QImage empty = painted(w, "quant-pair-spread-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(10, 160), QPoint(949, 610)), kLong, kBg), 0);

    set(dayBars(0, 80, legA), dayBars(100, 80, legB));
    w.recompute();
    EXPECT_EQ(w.emptyText(), QStringLiteral("KO and PEP have no overlapping bars — different session calendars."));
    set(dayBars(0, 80, legA), dayBars(40, 80, legB));
    // The legs cover days 0 to 79 and 40 to 119, so 40 days are common. 40 of a leg's 80 days
    // gives the 50.0%; measured against all 120 days it would read 33.3%.
    w.recompute();
    EXPECT_EQ(w.emptyText(), QStringLiteral("KO / PEP share only 50.0% of their bars — no spread to compute."));
    set(dayBars(0, 80, legA), {});
    w.recompute();
    EXPECT_EQ(w.emptyText(), QStringLiteral("Awaiting engine bars for KO / PEP...")) << "an empty leg has no words";

    // Eighty days are enough to compute, so the loss of data below can only come from the refusing
    // source. setBarSource reads again by itself, without a recompute() call.
    setDays(80);
    w.setBarSource(refusing());
    EXPECT_FALSE(w.hasData());
    EXPECT_EQ(w.emptyText(), QStringLiteral("Awaiting engine bars for KO / PEP...")) << "an engine error is silent";
}

TEST_F(PairSpreadWindowTest, WindowPlusTwoDaysAreTheLeast) {
    PairSpreadWindow w(&engine);
    // The default window is 60 days, so 61 shared days are one short of window + 2 and 62 just
    // meet it.
    for (const auto& [days, data] : {std::pair{61, false}, std::pair{62, true}}) {
        setDays(days);
        w.recompute();
        EXPECT_EQ(w.hasData(), data) << days << " days";
    }
    // Of 300 days the window keeps the last 250. A window of 249 needs 251 and fails, while 248
    // needs exactly 250 and passes. Changing the box recomputes without a further call.
    setDays(300);
    w.windowBox()->setValue(249);
    EXPECT_FALSE(w.hasData()) << "250 kept days never meet a window of 249";
    w.windowBox()->setValue(248);
    EXPECT_TRUE(w.hasData());
    // The z series has one entry for each kept day, including the early days on which the rolling
    // window is not yet full.
    EXPECT_EQ(w.zSeries().size(), 250u);
}

TEST_F(PairSpreadWindowTest, SignalsAtTheirBoundsAndClearedFields) {
    // Both bounds are inclusive: exactly 2.0 already reads SHORT and exactly 0.5 still reads FLAT.
    // 0.5001 and 1.99 fall between them and read Hold.
    const struct {
        double z;
        const char* text;
    } cases[] = {{2.0, "SHORT spread (z >= +2s)"},
                 {-2.0, "LONG spread (z <= -2s)"},
                 {0.5, "FLAT (z within +/-0.5s)"},
                 {-0.5, "FLAT (z within +/-0.5s)"},
                 {0.5001, "Hold"},
                 {1.99, "Hold"}};
    for (const auto& c : cases)
        EXPECT_EQ(PairSpreadWindow::signalFor(c.z, nullptr), QLatin1String(c.text)) << c.z;

    PairSpreadWindow w(&engine);
    w.longField()->setText(QStringLiteral("  "));
    w.shortField()->setText(QStringLiteral(" xle "));
    // Text set from code does not count as finished editing, so the handler is called here. It
    // puts the default KO back into the blank field, and trims and uppercases " xle " to XLE.
    w.onParametersChanged();
    EXPECT_EQ(w.longField()->text(), QStringLiteral("KO"));
    EXPECT_EQ(w.shortSymbol(), QStringLiteral("XLE"));
}

TEST_F(CointegrationWindowTest, FixtureFiguresAreTheReferenceOnes) {
    setFixture();
    const QJsonObject g = goldens().value("cointegration").toObject();
    CointegrationWindow w(&engine);
    ASSERT_TRUE(w.hasResult()) << w.status().toStdString();
    EXPECT_TRUE(near(w.alpha(), g.value("alpha").toDouble()));
    EXPECT_TRUE(near(w.beta(), g.value("beta").toDouble()));
    EXPECT_TRUE(near(w.tStat(), g.value("t").toDouble()));
    EXPECT_TRUE(near(w.halfLife(), g.value("halfLife").toDouble()));
    expectSeries(w.residuals(), g.value("residuals"), "residuals");
    // t = -3.18: past the 10 % value only.
    EXPECT_EQ(w.significance(), QStringLiteral("p < 10%  (weak)"));
    // The status follows the significance band: a t that passes only the 10% value is worded as
    // weak cointegration, not as a plain yes or no.
    EXPECT_EQ(w.status(), QStringLiteral("WEAKLY COINTEGRATED"));
    EXPECT_EQ(w.droppedDays(), 2u);

    const QImage img = painted(w, "quant-cointegration.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(12, 200), QPoint(947, 610)), kTextPrimary, QColor(5, 5, 8)), 100)
        << "the residuals";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(12, 200), QPoint(947, 610)), kAccentMag, QColor(5, 5, 8)), 100)
        << "the mean rail";
}

TEST_F(CointegrationWindowTest, FailureWordsAndTheSixtyDayBound) {
    CointegrationWindow w(&engine);
    // The empty note is the failure reason followed by the two symbols, while status(), used
    // further down, gives the reason alone.
    EXPECT_EQ(w.emptyText(), QStringLiteral("NOT ENOUGH BARS — KO / PEP"));
    const QImage empty = painted(w, "quant-cointegration-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(12, 200), QPoint(947, 610)), kAccentMag, kBgCard), 0);

    const struct {
        int days;
        bool result;
    } bounds[] = {{59, false}, {60, true}};
    // onRun() is needed after each change of bars, since this window stays open through the whole
    // case and does not notice new bars by itself.
    for (const auto& b : bounds) {
        setDays(b.days);
        w.onRun();
        EXPECT_EQ(w.hasResult(), b.result) << b.days << " days: " << w.status().toStdString();
    }
    set(dayBars(0, 80, legA), dayBars(100, 80, legB));
    w.onRun();
    EXPECT_EQ(w.status(), QStringLiteral("NO SHARED BARS"));
    set(dayBars(0, 100, legA), dayBars(10, 100, legB));
    // The legs cover days 0 to 99 and 10 to 109, so 90 of each leg's 100 days are shared. The next
    // pair, shifted by 15, shares 85 and is refused. The least share allowed therefore lies above
    // 85% and at or below 90%.
    w.onRun();
    EXPECT_TRUE(w.hasResult()) << "90 of 100 days shared is enough: " << w.status().toStdString();
    set(dayBars(0, 100, legA), dayBars(15, 100, legB));
    w.onRun();
    EXPECT_EQ(w.status(), QStringLiteral("ONLY 85.0% OF BARS SHARED"));
    // The new source is read at once, without onRun(). This window names a refused read as an
    // engine error, where the pair spread window keeps its waiting text.
    w.setBarSource(refusing());
    EXPECT_EQ(w.emptyText(), QStringLiteral("ENGINE ERROR — KO / PEP"));
}

// With nothing to show, the note reads in the trader's language with the symbols after the
// reason, never the English reason because the composed note has no row.
TEST_F(CointegrationWindowTest, TheEmptyNoteReadsInTheTradersLanguage) {
    // Restores English when the scope ends, also when a failed assertion leaves the case early, so
    // the Japanese and French set below do not reach later tests.
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ja"));
    CointegrationWindow w(&engine);
    EXPECT_EQ(w.emptyText(), QStringLiteral("バー不足 — KO / PEP"));
    painted(w, "quant-cointegration-empty-ja.png");
    // emptyText() proves only that the note is composed correctly. Reading the painted words
    // proves that this note, and not the English reason, reaches the screen.
    const auto words = paintedWords(w);
    EXPECT_TRUE(words.says(QStringLiteral("バー不足 — KO / PEP"))) << words.all().join('|').toStdString();
    EXPECT_FALSE(words.says(QStringLiteral("NOT ENOUGH BARS")));

    // The window opened in Japanese stays open while the locale changes, and the next run must
    // give its note in French.
    setCurrentLocale(QStringLiteral("fr"));
    set(dayBars(0, 80, legA), dayBars(100, 80, legB));
    w.onRun();
    EXPECT_TRUE(paintedWords(w).says(QStringLiteral("AUCUNE BARRE COMMUNE — KO / PEP")))
        << paintedWords(w).all().join('|').toStdString();
    set(dayBars(0, 100, legA), dayBars(15, 100, legB));
    w.onRun();
    // The share is filled into the translated reason first and the symbols are added after it, so
    // a translation needs the %-figure but not the symbols.
    EXPECT_TRUE(paintedWords(w).says(QStringLiteral("SEULEMENT 85.0% DE BARRES COMMUNES — KO / PEP")))
        << paintedWords(w).all().join('|').toStdString();
}

TEST_F(CointegrationWindowTest, IdenticalLegsAreNotCointegratedAndAClearedFieldStaysEmpty) {
    set(dayBars(0, 80, legA), dayBars(0, 80, legA));
    CointegrationWindow w(&engine);
    // Two equal legs do move, so this counts as a result and not as a failure. The fit leaves
    // residuals of zero, which give a t of 0, no cointegration and an infinite half-life, since
    // nothing reverts.
    ASSERT_TRUE(w.hasResult());
    EXPECT_EQ(w.tStat(), 0.0);
    EXPECT_EQ(w.significance(), QStringLiteral("p >= 10%"));
    EXPECT_EQ(w.status(), QStringLiteral("NOT COINTEGRATED"));
    EXPECT_TRUE(std::isinf(w.halfLife()));
    // The residuals never move: the spread has no z, never "0.00" as if it sat at its mean.
    w.resize(960, 640);
    QStringList texts;
    for (const testkit::PaintedRun& r : testkit::paintedPage(&w).runs)
        texts << r.text.trimmed();
    // Looked up through tr_ because the header paints the translated label. The figure is the run
    // painted right after it.
    const qsizetype head = texts.indexOf(tr_("SPREAD Z"));
    ASSERT_GE(head, 0) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_LT(head + 1, texts.size());
    EXPECT_EQ(texts[head + 1], numtext::missing()) << texts.join(QLatin1Char('|')).toStdString();

    w.fieldA()->setText(QString());
    w.onRun();
    EXPECT_EQ(w.fieldA()->text(), QString());
    // This window does not put a default back into a cleared field, unlike the pair spread window.
    // The note then holds two spaces, where the missing symbol would stand.
    EXPECT_EQ(w.emptyText(), QStringLiteral("NOT ENOUGH BARS —  / PEP"));
}

TEST_F(KalmanHedgeWindowTest, FixtureFiguresAreTheReferenceOnes) {
    setFixture();
    const QJsonObject g = goldens().value("kalman").toObject();
    KalmanHedgeWindow w(&engine);
    ASSERT_TRUE(w.hasResult()) << w.message().toStdString();
    // Compared exactly, because these are the window's default settings and not computed figures.
    // If a default moves away from the noise the reference ran with, the series below no longer
    // match for that reason alone.
    EXPECT_EQ(w.observationNoise()->value(), g.value("R").toDouble());
    EXPECT_EQ(w.processNoise()->value(), g.value("Q").toDouble());
    // The filter carries its state from day to day, so whole series are compared: an error on one
    // day would show in the days that follow even if the last figures came close.
    expectSeries(w.betaSeries(), g.value("betas"), "beta");
    expectSeries(w.betaSdSeries(), g.value("betaSds"), "beta sd");
    expectSeries(w.innovations(), g.value("innovations"), "innovation");
    EXPECT_TRUE(near(w.alpha(), g.value("alpha").toDouble()));
    EXPECT_TRUE(near(w.beta(), g.value("beta").toDouble()));
    EXPECT_TRUE(near(w.tStat(), g.value("t").toDouble()));
    EXPECT_TRUE(near(w.spreadZ(), g.value("z").toDouble()));
    // The figures cover the 250 days the window keeps, the same limit the pair spread window
    // applies.
    EXPECT_EQ(w.dayCount(), 250);
    // drift 0.056
    EXPECT_EQ(w.verdict(), QStringLiteral("MILD DRIFT"));

    const QImage img = painted(w, "quant-kalman.png");
    // The beta path and the innovations are probed in separate halves of the picture, each in its
    // own colour, so one chart cannot pass for the other.
    EXPECT_GT(pixelsLike(img, QRect(QPoint(12, 120), QPoint(947, 360)), kAccentMag, kBgChart), 100) << "the beta path";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(12, 360), QPoint(947, 610)), kTextPrimary, kBgChart), 100)
        << "the innovations";
}

TEST_F(KalmanHedgeWindowTest, FailureMessagesAndTheTwentyDayBound) {
    KalmanHedgeWindow w(&engine);
    EXPECT_EQ(w.message(), QStringLiteral("Not enough bars for KO / PEP (need 20+)."));
    // This window computes from 20 shared days, fewer than the 60 the cointegration window asks
    // for.
    const struct {
        int days;
        bool result;
    } bounds[] = {{19, false}, {20, true}};
    for (const auto& b : bounds) {
        setDays(b.days);
        w.onRun();
        EXPECT_EQ(w.hasResult(), b.result) << b.days << " days";
    }
    set(dayBars(0, 80, legA), dayBars(100, 80, legB));
    w.onRun();
    EXPECT_EQ(w.message(), QStringLiteral("KO and PEP have no overlapping bars — different session calendars."));
    set(dayBars(0, 100, legA), dayBars(15, 100, legB));
    // The second leg starts 15 days later, so 85 of 100 days are shared and the hedge ratio is
    // refused, at the same share as in the cointegration window.
    w.onRun();
    EXPECT_EQ(w.message(), QStringLiteral("KO / PEP share only 85.0% of their bars — no hedge ratio to fit."));
    w.setBarSource(refusing());
    EXPECT_FALSE(w.hasResult());
    EXPECT_EQ(w.message(), QStringLiteral("Engine error fetching KO / PEP."));
    const QImage empty = painted(w, "quant-kalman-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(12, 120), QPoint(947, 360)), kAccentMag, kBg), 0);
}

TEST_F(KalmanHedgeWindowTest, VerdictsAndAClearedFieldFiltersTheDefault) {
    QColor c;
    // The lower bound of each band belongs to it: 0.0199 is still stable, 0.02 is already mild
    // drift and 0.1 is already strong drift. The colour is written through the pointer on the way.
    EXPECT_EQ(KalmanHedgeWindow::verdictFor(0.0199, &c), QStringLiteral("STABLE β · static OLS sufficient"));
    EXPECT_EQ(c, kLong);
    EXPECT_EQ(KalmanHedgeWindow::verdictFor(0.02, &c), QStringLiteral("MILD DRIFT"));
    EXPECT_EQ(KalmanHedgeWindow::verdictFor(0.1, &c), QStringLiteral("β DRIFT · re-hedge often"));
    EXPECT_EQ(c, kShort);

    setDays(60);
    KalmanHedgeWindow w(&engine);
    w.fieldA()->setText(QStringLiteral(" "));
    w.onRun();
    // A blank field is stored as empty text while symbolA() still answers KO, so the filter runs
    // on the default without writing it into the field. With 60 days ingested there is a result.
    EXPECT_EQ(w.fieldA()->text(), QString());
    EXPECT_EQ(w.symbolA(), QStringLiteral("KO"));
    EXPECT_TRUE(w.hasResult());
}

using TwoLegWindowsTest = QuantEngineLegs;

TEST_F(TwoLegWindowsTest, ALegThatDoesNotMoveIsNamedInsteadOfAHedgeRatio) {
    // Closes 50 and 70 on every day: before, the cointegration window read HEDGE β -0.2273 (100
    // days) from a determinant of rounding noise and the Kalman window a STABLE β of 0.9250
    // that was only its prior; the pair spread showed HEDGE BETA 0.000 of returns all zero.
    const auto flat = [](double v) { return [v](int) { return v; }; };
    // Covers both legs flat, only the second flat and only the first flat. The note must name just
    // the legs that stand still, in the order KO then PEP, joined by an ampersand.
    const struct {
        std::function<double(int)> a, b;
        const char* named;
    } cases[] = {
        {flat(50.0), flat(70.0), "KO & PEP"},
        {legA, flat(70.0), "PEP"},
        {flat(50.0), legB, "KO"},
    };
    for (const auto& c : cases) {
        set(dayBars(0, 100, c.a), dayBars(0, 100, c.b));
        const QString named = QLatin1String(c.named);
        // New windows are made for each case after its bars are in, so each verdict comes from the
        // constructor's own computation and no result is carried over from the case before.
        CointegrationWindow coint(&engine);
        EXPECT_FALSE(coint.hasResult()) << c.named;
        EXPECT_EQ(coint.emptyText(), QStringLiteral("NO MOVEMENT IN %1 — KO / PEP").arg(named));
        KalmanHedgeWindow kalman(&engine);
        EXPECT_FALSE(kalman.hasResult()) << c.named;
        EXPECT_EQ(kalman.message(),
                  QStringLiteral("No movement in %1 over these days — no hedge ratio to fit.").arg(named));
        PairSpreadWindow pair(&engine);
        EXPECT_FALSE(pair.hasData()) << c.named;
        EXPECT_EQ(pair.emptyText(),
                  QStringLiteral("No movement in %1 over these days — no spread to trade.").arg(named));
    }
    // Both moving: every window computes again.
    setDays(100);
    // Temporary windows suffice here, as each has already computed when its constructor returns.
    // They show that the refusals above come from the flat legs and not from the number of days.
    EXPECT_TRUE(CointegrationWindow(&engine).hasResult());
    EXPECT_TRUE(KalmanHedgeWindow(&engine).hasResult());
    EXPECT_TRUE(PairSpreadWindow(&engine).hasData());
}

TEST_F(KalmanHedgeWindowTest, TheFilteredSpreadLeavesTheBurnInOut) {
    setFixture();
    KalmanHedgeWindow w(&engine);
    ASSERT_TRUE(w.hasResult());
    // The first 10 innovations, days 0 to 9, belong to the burn-in. The pixel arithmetic below
    // relies on this count.
    EXPECT_EQ(w.burnIn(), 10u);
    const QImage img = painted(w, "quant-kalman-burn-in.png");
    // The innovation chart below the beta chart: at 960 x 640 from about y 380 to 618. With the
    // first innovation (-0.27 against later ones of a few 0.01) in its range, the later days
    // were a flat line in the chart's top tenth; now they use its height.
    const QRect chart(QPoint(11, 398), QPoint(948, 616));
    // Maps day 9, the last of the burn-in, to its x position: 250 days span 249 steps across the
    // chart's 938 pixels, so 9 / 249 * 938 = 33.9, cut to 33, and 11 + 33 = 44. A change in the
    // burn-in or in the number of kept days changes this line.
    const int burnInRight = 11 + int(9.0 / 249.0 * 938.0);
    // Counts pixel rows that hold at least one innovation pixel, to the right of the burn-in. A
    // flat line fills few rows, however many pixels it has, so rows measure how much of the height
    // is used.
    int rows = 0;
    for (int y = chart.top(); y <= chart.bottom(); ++y)
        rows += pixelsLike(img, QRect(QPoint(burnInRight + 40, y), QPoint(chart.right() - 4, y)), kTextPrimary,
                           kBgChart) > 0
                    ? 1
                    : 0;
    // The chart is 219 rows high (398 to 616), so more than 131 rows must be reached.
    EXPECT_GT(rows, chart.height() * 6 / 10) << "rows the settled innovations reach";
    // Two pixels are left free before the burn-in's edge, so the antialiased start of the line on
    // the first settled day is not counted.
    EXPECT_EQ(pixelsLike(img, QRect(QPoint(chart.left() + 1, chart.top()), QPoint(burnInRight - 2, chart.bottom())),
                         kTextPrimary, kBgChart),
              0)
        << "nothing drawn over the burn-in days";
}

// The single-symbol windows' own words around their figures read in the trader's language: the
// cycle's length takes the plural form its number reads with (8.0 is the Arabic "few"), the
// volatility's units are his, the flagged rows name their kind in his words, and the Hurst
// exponent's title is written in his script.
TEST(QuantWindowsInLocale, TheFiguresWordsReadInTheTradersLanguage) {
    // A local object whose destructor also runs when a failed ASSERT returns early, so the shared
    // locale and the one BarCache are reset for the tests that follow.
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            BarCache::instance().clearForTest();
        }
    } restore;
    EngineHandle engine;
    // A price that swings by 2% on a log scale, once every 8 days. The strongest cycle is
    // therefore known in advance: 8.0 bars, which is k = 16 when N is 128, since 16 * 8 = 128. The
    // 133 days ingested below are enough for that N.
    const auto cycle = [](int d) { return 100.0 * std::exp(0.02 * std::sin(2 * M_PI * d / 8)); };
    const std::vector<QuorvaneBar> aapl = fixtureBars("one_symbol.csv").value("AAPL");
    ASSERT_FALSE(aapl.empty());
    using Make = std::function<std::unique_ptr<PerfPanel>()>;
    // Each maker ingests its own bars under AAPL and empties the cache before it opens a window,
    // since all cases share the symbol and bars cached for one case could otherwise be used in the
    // next. The makers capture by reference, so the engine and the bars must outlive them.
    const Make fft = [&] {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), dayBars(0, 133, cycle));
        BarCache::instance().clearForTest();
        return std::make_unique<FftPeriodogramWindow>(&engine, nullptr);
    };
    const Make vol = [&] {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), aapl);
        BarCache::instance().clearForTest();
        return std::make_unique<VolForecastWindow>(&engine, nullptr);
    };
    const Make anomalies = [&] {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), aapl);
        BarCache::instance().clearForTest();
        auto w = std::make_unique<AnomalyDetectorWindow>(&engine, nullptr);
        w->windowBox()->setValue(10); // price outliers as well as volume ones
        // The two boxes are set after construction, and the window is painted only later, so the
        // rows painted are those for these settings.
        w->thresholdBox()->setValue(2.0);
        return w;
    };
    const Make hurst = [&] {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), aapl);
        BarCache::instance().clearForTest();
        return std::make_unique<HurstDfaWindow>(&engine, nullptr);
    };
    // The says and never lists are searched within the painted text, while neverRun is compared
    // with whole runs, so PRICE fails only where it is painted as a run of its own.
    const struct {
        const char* name;
        const char* code;
        const Make* make;
        QStringList says;     // as painted, in one run or (right to left) in its own runs
        QStringList never;    // the English that must be gone
        QStringList neverRun; // English words that must not be painted as a run of their own
    } cases[] = {
        {"cycle", "ja", &fft, {QStringLiteral("8.0 本 (k=16)"), QStringLiteral("パワー比 ")},
         {QStringLiteral("bars (k="), QStringLiteral("% power")}, {}},
        {"cycle", "fr", &fft, {QStringLiteral("8.0 barres (k=16)"), QStringLiteral("% de la puissance")},
         {QStringLiteral("bars (k="), QStringLiteral("% power")}, {}},
        {"cycle", "ar", &fft, {QStringLiteral("شموع"), QStringLiteral("القدرة")},
         {QStringLiteral("bars (k="), QStringLiteral("power")}, {}},
        {"volatility", "ja", &vol, {QStringLiteral("%/日 · "), QStringLiteral("%/年 · ")},
         {QStringLiteral("%/yr"), QStringLiteral("%/d ")}, {}},
        {"volatility", "ar", &vol, {QStringLiteral("يوم"), QStringLiteral("سنة")}, {QStringLiteral("%/yr"), QStringLiteral("%/d ")},
         {}},
        {"anomalies", "ja", &anomalies, {QStringLiteral("価格")}, {}, {QStringLiteral("PRICE")}},
        {"hurst", "ja", &hurst, {QStringLiteral("ハースト / DFA")}, {QStringLiteral("Hurst")}, {}},
        {"hurst", "ko", &hurst, {QStringLiteral("허스트 / DFA")}, {QStringLiteral("Hurst")}, {}},
        {"anomalies", "de", &anomalies, {QStringLiteral("PREIS")}, {}, {QStringLiteral("PRICE")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.code);
        // The window is made while the locale is still English and the language changes only
        // afterwards. Text fixed at construction would therefore come out in English and fail the
        // case.
        std::unique_ptr<PerfPanel> w = (*c.make)();
        setCurrentLocale(QString::fromLatin1(c.code));
        // Wide enough that the header shows its whole status.
        w->resize(1600, 640);
        testing_support::TextRecorder recorder(w->width(), w->height());
        {
            // The inner scope ends the painter before the snapshot is taken from its recorder.
            QPainter p(&recorder);
            w->paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        const std::string seen = texts.all().join('|').toStdString();
        for (const QString& want : c.says)
            EXPECT_TRUE(texts.says(want)) << want.toStdString() << " in " << seen;
        for (const QString& gone : c.never)
            EXPECT_FALSE(texts.says(gone)) << gone.toStdString() << " in " << seen;
        for (const QString& gone : c.neverRun)
            EXPECT_FALSE(texts.contains(gone)) << gone.toStdString() << " in " << seen;
        // Back to English inside the loop, so that the next case's window is made in English as
        // well.
        setCurrentLocale(QStringLiteral("en"));
    }
}

// A chart's key is read first: an English desk has it at the chart's top left, an Arabic desk at
// its top right, while the chart keeps time running from the left; a rail's name and a second
// line of the key follow it there.
// The regression channel's key is laid against its plot (the mirror scan measures it from the
// plot's reading side) and, on an Arabic desk, reads "±k·σ" with its sign in front; the header's
// count of bars stands beside its word, not beside the σ of the piece before it.
// The quant charts' key and caption painters draw an Arabic key's band ("نطاق ±1σ") as if its
// signed term were isolated left to right: the same picture as the key isolated by hand, which
// the plain right-to-left line does not give.
TEST(QuantWindowsInLocale, AKeysSignedTermKeepsItsSignInFront) {
    struct Restore {
        ~Restore() { setCurrentLocale(QStringLiteral("en")); }
    } restore;
    setCurrentLocale(QStringLiteral("ar"));
    // Written as escapes because mixed right-to-left text is shown reordered in an editor. The
    // signed term at the end is what the test is about.
    const QString raw = QString::fromUtf8("\u0627\u0644\u0628\u0648\u0627\u0642\u064a \u00b7 \u0646\u0637\u0627\u0642 "
                                          "\u00b11\u03c3");
    QString isolated = raw;
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the sign, digit and sigma are
    // ordered among themselves and the Arabic around them does not move the sign.
    isolated.replace(QStringLiteral("\u00b11\u03c3"), QStringLiteral("\u2066\u00b11\u03c3\u2069"));
    const QRect box(0, 0, 400, 40);
    // Paints on a fresh black image with a right-to-left painter, so two pictures differ only by
    // what was drawn. The painter is ended before the image is returned.
    const auto shot = [&](const std::function<void(QPainter&)>& paint) {
        QImage img(400, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setLayoutDirection(Qt::RightToLeft);
        paint(p);
        p.end();
        return img;
    };
    const struct {
        const char* painter;
        std::function<void(QPainter&, const QString&)> paint;
    } painters[] = {
        {"keyCaption", [&](QPainter& p, const QString& t) { quantchart::keyCaption(p, box, 6, 20, t, Qt::white); }},
        {"caption", [](QPainter& p, const QString& t) { quantchart::caption(p, QPoint(10, 20), t, Qt::white); }},
    };
    for (const auto& c : painters) {
        SCOPED_TRACE(c.painter);
        const QImage plain = shot([&](QPainter& p) {
            p.setFont(uiFont(8, QFont::Normal));
            p.setPen(Qt::white);
            p.drawText(QPoint(10, 20), raw);
        });
        const QImage byHand = shot([&](QPainter& p) {
            p.setFont(uiFont(8, QFont::Normal));
            p.setPen(Qt::white);
            p.drawText(QPoint(10, 20), isolated);
        });
        // If the plain and the isolated line looked the same in this font, the comparison below
        // would pass without proving anything, so the difference is required first.
        ASSERT_NE(plain, byHand) << "the fixture must tell the two orders apart";
        // Each painter must give one picture for both strings, which means it isolates the raw
        // term itself and that a term already isolated is not changed by it.
        EXPECT_EQ(shot([&](QPainter& p) { c.paint(p, raw); }), shot([&](QPainter& p) { c.paint(p, isolated); }));
    }
}

TEST(QuantWindowsInLocale, TheRegressionChannelsKeyAndCountReadInTheirOrder) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            BarCache::instance().clearForTest();
        }
    } restore;
    EngineHandle engine;
    const std::vector<QuorvaneBar> aapl = fixtureBars("one_symbol.csv").value("AAPL");
    ASSERT_FALSE(aapl.empty());
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), aapl);
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        // Emptied on each pass, so that both languages build their window from the bars ingested
        // above and not from what the previous pass left in the cache.
        BarCache::instance().clearForTest();
        RegressionChannelWindow w(&engine, nullptr);
        w.resize(900, 520);
        w.show();
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(&w);
        QStringList all;
        // Collected only for the failure messages, where each run is listed with its place.
        for (const testkit::PlacedRun& r : runs)
            all << r.text + QLatin1Char('@') + r.place;
        // Finds the key by its plus-minus sign, which does not change with the language, so the
        // same search serves both passes.
        const auto sign = std::find_if(runs.cbegin(), runs.cend(),
                                       [](const testkit::PlacedRun& r) { return r.text.contains(QChar(0x00b1)); });
        ASSERT_NE(sign, runs.cend()) << all.join('|').toStdString();
        EXPECT_TRUE(sign->place.startsWith(QStringLiteral("plot "))) << sign->place.toStdString();
        // The sign's glyph left of the k it belongs to: in one left-to-right run, or a run of its
        // own that ends where the k's begins.
        if (!sign->text.contains(QStringLiteral("\u00b1k"))) {
            // When the sign is a run of its own, its k must be found on the same line, hence the
            // equal top. The sign's right edge may then touch the k's left edge but not pass it.
            const auto k = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PlacedRun& r) {
                return r.text.trimmed().startsWith(QStringLiteral("k\u00b7")) && r.box.top() == sign->box.top();
            });
            ASSERT_NE(k, runs.cend()) << all.join('|').toStdString();
            EXPECT_LE(sign->box.right(), k->box.left())
                << "the sign at " << sign->box.left() << ", k at " << k->box.left();
        }
        if (!arabic)
            continue;
        // "… · 1.03σ · 100 شمعة": the count's word stands just left of it, on the header's line.
        const auto count = std::find_if(runs.cbegin(), runs.cend(), [](const testkit::PlacedRun& r) {
            return r.text.trimmed() == QLatin1String("100") && r.box.top() < 60;
        });
        ASSERT_NE(count, runs.cend()) << all.join('|').toStdString();
        // Uses the same translated pattern as the header, in the plural form for 100, and takes
        // what follows %6 as the count's word. In English that would be "bars"; the test thus
        // holds no Arabic word that a new translation could make stale.
        const QString pattern =
            trCount("%1 · %2 · %3 bps/bar · R² %4 · %5σ · %6 bar", "%1 · %2 · %3 bps/bar · R² %4 · %5σ · %6 bars", 100);
        const QString word = pattern.mid(pattern.indexOf(QStringLiteral("%6")) + 2).trimmed();
        // The word may be painted in pieces, so any right-to-left run of two or more characters
        // that occurs in it will do, if its top is within 2 pixels of the count's.
        const auto named = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PlacedRun& r) {
            return std::abs(r.box.top() - count->box.top()) <= 2 && r.text.trimmed().size() >= 2 &&
                   r.text.trimmed().isRightToLeft() && word.contains(r.text.trimmed());
        });
        ASSERT_NE(named, runs.cend()) << word.toStdString() << " among " << all.join('|').toStdString();
        // The count's left edge and the word's right edge may be at most 12 pixels apart, about a
        // space. A word placed next to another piece of the header would be farther off.
        EXPECT_LE(std::abs(count->box.left() - named->box.right()), 12)
            << "the count at " << count->box.left() << ", its word ending at " << named->box.right();
    }
}

TEST(QuantWindowsInLocale, AChartsKeyStandsAtTheSideTheDeskReadsFirst) {
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            BarCache::instance().clearForTest();
        }
    } restore;
    EngineHandle engine;
    const std::vector<QuorvaneBar> aapl = fixtureBars("one_symbol.csv").value("AAPL");
    ASSERT_FALSE(aapl.empty());
    const auto cycle = [](int d) { return 100.0 * std::exp(0.02 * std::sin(2 * M_PI * d / 8)); };
    using Make = std::function<std::unique_ptr<PerfPanel>()>;
    // Replaces the AAPL bars and empties the cache before each window is made, because the cases
    // use different series under one symbol.
    const auto oneSymbol = [&](std::vector<QuorvaneBar> bars) {
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), bars);
        BarCache::instance().clearForTest();
    };
    const struct {
        const char* name;
        Make make;
        QStringList keys; // as handed to tr_
    } cases[] = {
        {"fftPeriodogram",
         [&] {
             oneSymbol(dayBars(0, 133, cycle));
             return std::make_unique<FftPeriodogramWindow>(&engine, nullptr);
         },
         {QStringLiteral("|X(k)|² vs frequency (k = cycles per N)")}},
        {"volForecast",
         [&] {
             oneSymbol(aapl);
             return std::make_unique<VolForecastWindow>(&engine, nullptr);
         },
         {QStringLiteral("EWMA σ · white history · magenta forecast")}},
        {"regressionChannel",
         [&] {
             oneSymbol(aapl);
             return std::make_unique<RegressionChannelWindow>(&engine, nullptr);
         },
         {QStringLiteral("close white · OLS line · ±k·σ channel")}},
        {"cointegration",
         [&] {
             // This window needs two legs, so it is fed the KO and PEP fixture and not the AAPL
             // series.
             const auto legs = fixtureBars();
             engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("KO")), legs.value("KO"));
             engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("PEP")), legs.value("PEP"));
             return std::make_unique<CointegrationWindow>(&engine);
         },
         {QStringLiteral("residual · mean magenta · ±1σ band")}},
    };
    for (const auto& c : cases) {
        for (const bool arabic : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " ar" : " en"));
            // Set before the window is made, because this test is about a window opened on that
            // desk and not about one that is switched while open.
            setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
            std::unique_ptr<PerfPanel> w = c.make();
            w->resize(900, 520);
            testing_support::TextRecorder recorder(w->width(), w->height());
            {
                QPainter p(&recorder);
                w->paintContentOnto(p);
            }
            const testing_support::RecordedTexts texts = recorder.snapshot();
            for (const QString& english : c.keys) {
                // The key as painted: one run, or on a right-to-left desk its pieces on one line.
                const QString key = tr_(english);
                // A painted run counts as a piece of the key when the key contains its text.
                // Single characters are left out, since a lone separator or digit painted
                // elsewhere would match too easily.
                const auto part = [&](const testing_support::RecordedText& t) {
                    return t.text.trimmed().size() >= 2 && key.contains(t.text.trimmed());
                };
                const auto it = std::find_if(texts.texts().cbegin(), texts.texts().cend(), part);
                ASSERT_NE(it, texts.texts().cend())
                    << key.toStdString() << " in " << texts.all().join('|').toStdString();
                // Starts from the first piece found and widens to all pieces within one pixel of
                // its height, so the key is measured as a whole even where a right-to-left line is
                // painted in several runs.
                double left = it->pos.x(), right = it->pos.x() + it->width;
                for (const testing_support::RecordedText& t : texts.texts())
                    if (part(t) && std::abs(t.pos.y() - it->pos.y()) < 1) {
                        left = std::min(left, t.pos.x());
                        right = std::max(right, t.pos.x() + t.width);
                    }
                // From the edge of the chart the desk reads first (a value scale may stand beyond it).
                if (arabic)
                    EXPECT_GT(right, 0.75 * w->width()) << "the key ends at " << right;
                else
                    EXPECT_LT(left, 0.25 * w->width()) << "the key starts at " << left;
                // The side checks look at one end only, which a very long key could satisfy on
                // both desks. The key's middle must also lie in the right half in Arabic and not
                // in English: past 450 of the 900 pixels.
                EXPECT_EQ((left + right) / 2 > w->width() / 2.0, arabic) << left << ".." << right;
                // Holds on both desks: the key must end at least 8 pixels before the window's
                // right edge, at 892 or less.
                EXPECT_LE(right, w->width() - 8) << "inside the chart";
            }
        }
    }
}
