// The result bus and the results view: a held result beats a running one, the failure and
// running notes, "RAN %1 AGO" at its edges on a pinned clock, the header's net figure, the tile
// and row colour thresholds, the captions in the desk's language, a short panel dropping rows and
// then the curve, the symbol bus, and both themes by pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "LocaleScope.h"
#include "MachineClock.h"
#include "PaintedCaptionFit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/backtest/BacktestResultBus.h"
#include "market/SteadyClock.h"
#include "panels/backtest/BacktestResultsWindow.h"
#include "panels/backtest/BacktestStatsPanel.h"
#include "panels/backtest/backtests.h"
#include "render/tests/TextRecorder.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using quorvane::testing_support::RecordedText;
using quorvane::testing_support::RecordedTexts;
using quorvane::testing_support::TextRecorder;

namespace {

constexpr int64_t kNow = 1775044800000; // 2026-04-01 12:00 UTC

struct PinnedClock {
    PinnedClock() { fixedNowMsRef() = kNow; }
    ~PinnedClock() { fixedNowMsRef() = 0; }
};

// The panel's steady clock reads the pinned one: a run's age is the time the test lets pass.
void onPinnedClock(BacktestStatsPanel& panel) {
    panel.steady.set([] { return fixedNowMsRef(); });
}

// Every test starts from an empty bus; it lives for the process.
void resetBus() {
    BacktestResultBus& bus = BacktestResultBus::instance();
    bus.last = BacktestRunSnapshot{};
    bus.hasResult = false;
    bus.running = false;
    bus.runningSymbol.clear();
    bus.lastError.clear();
}

BacktestRunSnapshot sampleRun() {
    BacktestRunSnapshot s;
    s.symbol = QStringLiteral("ES");
    s.timeframe = QStringLiteral("15m");
    s.ranAtMs = kNow - 5000;
    s.ranAtSteadyMs = kNow - 5000;
    s.initialEquity = 100000;
    s.finalEquity = 101234.6;
    s.totalReturnPct = 1.2346;
    s.sharpe = 0.5;
    s.sortino = -0.2;
    s.maxDrawdownPct = 12.5;
    s.winRatePct = 50;
    s.profitFactor = 1;
    s.trades = 7;
    s.hasTradeStats = true;
    s.avgWin = 30;
    s.avgLoss = -12.5;
    s.avgBarsHeld = 3.25;
    s.equity = {0, 400, -300, 900, 1234.6};
    return s;
}

RecordedTexts textsOf(const BacktestStatsPanel& panel, int w = 640, int h = 480) {
    TextRecorder rec(w, h);
    {
        QPainter p(&rec);
        panel.paintStats(p, w, h);
    }
    return rec.snapshot();
}

QImage imageOf(const BacktestStatsPanel& panel, int w = 640, int h = 480) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::magenta);
    QPainter p(&img);
    panel.paintStats(p, w, h);
    return img;
}

QColor colourOf(const RecordedTexts& texts, const QString& text) {
    const RecordedText* t = texts.find(text);
    return t ? t->colour : QColor();
}

int pixelsNear(const QImage& img, const QColor& c, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <=
                tolerance)
                ++n;
        }
    return n;
}

} // namespace

TEST(BacktestResultBus, OutcomesMoveTheBusAndItsSignals) {
    resetBus();
    BacktestResultBus& bus = BacktestResultBus::instance();
    int started = 0, changed = 0;
    QObject context;
    QObject::connect(&bus, &BacktestResultBus::runStarted, &context, [&] { ++started; });
    QObject::connect(&bus, &BacktestResultBus::resultChanged, &context, [&] { ++changed; });

    bus.markRunStarted(QStringLiteral("ES"));
    EXPECT_TRUE(bus.running);
    EXPECT_EQ(bus.runningSymbol, "ES");
    bus.publishResult(sampleRun());
    EXPECT_TRUE(bus.hasResult);
    EXPECT_FALSE(bus.running);
    EXPECT_TRUE(bus.runningSymbol.isEmpty());
    // A new run keeps the held result.
    bus.markRunStarted(QStringLiteral("NQ"));
    EXPECT_TRUE(bus.hasResult);
    EXPECT_TRUE(bus.running);
    bus.publishFailed(QStringLiteral("Backtest failed (HTTP 500)."));
    EXPECT_FALSE(bus.hasResult);
    EXPECT_FALSE(bus.running);
    EXPECT_EQ(bus.last.trades, 0) << "a failure drops the held result";
    EXPECT_EQ(bus.lastError, "Backtest failed (HTTP 500).");
    EXPECT_EQ(started, 2);
    EXPECT_EQ(changed, 2);
}

TEST(BacktestResultsWindow, HeldResultBeatsARunningOneAndNotesFollowTheBus) {
    PinnedClock clock;
    resetBus();
    BacktestResultBus& bus = BacktestResultBus::instance();

    // Opened before anything ran: the honest empty note.
    BacktestResultsWindow idle(nullptr, nullptr);
    EXPECT_TRUE(textsOf(*idle.statsPanel()).says("No backtest has been run in this session."));
    EXPECT_TRUE(textsOf(*idle.statsPanel()).contains("NO RUN"));
    EXPECT_TRUE(textsOf(*idle.statsPanel()).says("BACKTEST RESULTS"));

    bus.publishResult(sampleRun());
    bus.markRunStarted(QStringLiteral("NQ"));
    // A view opened now shows the held result with its age, not "RUNNING".
    BacktestResultsWindow view(nullptr, nullptr);
    onPinnedClock(*view.statsPanel());
    RecordedTexts t = textsOf(*view.statsPanel());
    EXPECT_TRUE(t.contains("RAN 5s AGO")) << t.all().join('|').toStdString();
    EXPECT_FALSE(t.contains("RUNNING"));
    EXPECT_TRUE(t.says(QStringLiteral("BACKTEST \u00b7 ES 15m"))) << "the held run's title and subtitle";
    EXPECT_TRUE(idle.statsPanel()->hasResult) << "an open view follows the bus too";

    bus.publishFailed(QStringLiteral("Strategy error: line 7: unknown function 'ts::ema'"));
    t = textsOf(*view.statsPanel());
    EXPECT_TRUE(t.contains("FAILED"));
    EXPECT_EQ(colourOf(t, "FAILED"), kError);
    EXPECT_TRUE(t.says("line 7: unknown function 'ts::ema'"));
    BacktestResultsWindow afterFailure(nullptr, nullptr);
    EXPECT_TRUE(textsOf(*afterFailure.statsPanel()).contains("FAILED")) << "a view opened after a failure shows it";

    bus.markRunStarted(QStringLiteral("ES"));
    t = textsOf(*view.statsPanel());
    EXPECT_TRUE(t.contains("RUNNING"));
    EXPECT_EQ(colourOf(t, "RUNNING"), kWarning);
    EXPECT_TRUE(t.says("Running ES on the backtest runner. The result lands here when it returns."));
    bus.publishFailed(QStringLiteral("x"));
    bus.markRunStarted(QString());
    EXPECT_TRUE(
        textsOf(*view.statsPanel()).says("Running on the backtest runner. The result lands here when it returns."));
    resetBus();
}

TEST(BacktestResultsWindow, RanAgoAtTheEdges) {
    PinnedClock clock;
    BacktestStatsPanel panel;
    onPinnedClock(panel);
    struct Case {
        int64_t elapsed;
        const char* status;
    };
    const Case cases[] = {
        {59999, "RAN 59s AGO"}, {60000, "RAN 1m AGO"}, {3599999, "RAN 59m AGO"}, {3600000, "RAN 1h AGO"}};
    for (const Case& c : cases) {
        BacktestRunSnapshot s = sampleRun();
        s.ranAtMs = s.ranAtSteadyMs = kNow - c.elapsed;
        panel.showResult(s);
        const RecordedTexts t = textsOf(panel);
        EXPECT_TRUE(t.contains(c.status)) << c.elapsed << " " << t.all().join('|').toStdString();
        EXPECT_EQ(colourOf(t, c.status), kTextMuted);
    }
}

// How long ago a run ran is a duration: with the machine's clock set forward an hour after a
// run it read "RAN 1h AGO", and set back its age was lost, until the next run.
TEST(BacktestResultsWindow, RanAgoIgnoresAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    BacktestStatsPanel panel;
    BacktestRunSnapshot s = sampleRun();
    s.ranAtMs = fixedOrWallNowMs() - 5000;
    s.ranAtSteadyMs = steadyClockMs() - 5000;
    panel.showResult(s);
    // Five seconds on, give or take the seconds a loaded machine takes between two readings.
    static const QRegularExpression seconds(QStringLiteral("^RAN ([5-9]|[1-5][0-9])s AGO$"));
    const auto readsSeconds = [&panel] {
        const QStringList all = textsOf(panel).all();
        return std::any_of(all.begin(), all.end(), [](const QString& x) { return seconds.match(x).hasMatch(); });
    };
    ASSERT_TRUE(readsSeconds()) << textsOf(panel).all().join('|').toStdString();
    for (const int64_t stepMs : {int64_t(3600000), int64_t(-3600000), int64_t(-86400000)}) {
        SCOPED_TRACE(stepMs);
        const testkit::MachineClockStep step(stepMs);
        EXPECT_TRUE(readsSeconds()) << textsOf(panel).all().join('|').toStdString();
    }
}

// A run, the machine's clock set back an hour a few seconds later, the panel next painted an hour
// on (out of sight meanwhile): the run is an hour old. Dated by the span of the wall clock it fell
// in, it read seconds old.
TEST(BacktestResultsWindow, ARunFirstAgedLongAfterTheClockIsSetBackReadsItsWholeAge) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    BacktestStatsPanel panel;
    int64_t steadyMs = 8000000;
    panel.steady.set([&] { return steadyMs; });
    BacktestRunSnapshot s = sampleRun();
    s.ranAtMs = fixedOrWallNowMs();
    s.ranAtSteadyMs = steadyMs;
    panel.showResult(s);
    steadyMs += 5000;
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 3600000;
    const RecordedTexts t = textsOf(panel);
    EXPECT_TRUE(t.contains("RAN 1h AGO")) << t.all().join('|').toStdString();
}

TEST(BacktestResultsWindow, FiguresAndColourThresholds) {
    PinnedClock clock;
    BacktestStatsPanel panel;
    onPinnedClock(panel);
    BacktestRunSnapshot s = sampleRun();
    panel.showResult(s);
    RecordedTexts t = textsOf(panel);
    EXPECT_TRUE(t.contains("$1235")) << "+1234.6 shows $1235";
    EXPECT_EQ(colourOf(t, "50.0%"), kLong) << "a win rate of exactly 50 is long";
    EXPECT_EQ(colourOf(t, "1.00"), kLong) << "a profit factor of exactly 1 is long";
    EXPECT_EQ(colourOf(t, "0.50"), kTextPrimary) << "a Sharpe of 0.5 is primary";
    EXPECT_EQ(colourOf(t, "-0.20"), kShort) << "a Sortino of -0.2 is short";
    EXPECT_TRUE(t.contains("-12.50%"));
    EXPECT_EQ(colourOf(t, "-$12.50"), kShort);
    EXPECT_EQ(colourOf(t, "+$30.00"), kLong);
    EXPECT_TRUE(t.contains("3.2 bars") || t.contains("3.3 bars"));
    EXPECT_TRUE(t.contains("-")) << "no growth rate: Calmar has no value";
    EXPECT_EQ(colourOf(t, "-"), kTextMuted);
    EXPECT_TRUE(t.says("real run - ES 15m"));

    s.finalEquity = s.initialEquity - 1234.4;
    s.maxDrawdownPct = 0;
    s.hasTradeStats = false;
    s.hasCagr = true;
    s.cagr = 3;
    s.sharpe = std::numeric_limits<double>::infinity();
    panel.showResult(s);
    t = textsOf(panel);
    EXPECT_TRUE(t.contains("-$1234")) << "-1234.4 shows -$1234";
    EXPECT_TRUE(t.contains("0.00%"));
    EXPECT_TRUE(t.contains(QStringLiteral("\u221E"))) << "an infinite Sharpe reads as infinity";
    EXPECT_FALSE(t.says(QStringLiteral("inf")));
    EXPECT_EQ(colourOf(t, QStringLiteral("\u221E")), kLong);
    int dashes = 0;
    for (const RecordedText& r : t.texts())
        if (r.text == "-") {
            ++dashes;
            EXPECT_EQ(r.colour, kTextMuted);
        }
    // Avg Win, Avg Loss and Avg Hold without trade statistics, and Calmar with no drawdown.
    EXPECT_EQ(dashes, 4);

    // A run that ends forty cents down made nothing it shows: "$0", not a loss of "-$0".
    s.finalEquity = s.initialEquity - 0.4;
    panel.showResult(s);
    t = textsOf(panel);
    EXPECT_TRUE(t.contains("$0")) << t.all().join('|').toStdString();
    EXPECT_FALSE(t.contains("-$0")) << t.all().join('|').toStdString();
}

// Shrinking the panel drops the equity section before any trade-quality row, then rows from
// the bottom; it never draws a row that does not fit.
// Every caption of a held run in the desk's language, the average hold in the form its number
// takes, and the note with the run's symbol put into its translation.
TEST(BacktestResultsWindow, TheCaptionsOfARunReadInTheDesksLanguage) {
    PinnedClock clock;
    const i18n_testing::EnglishAfterScope backToEnglish;
    BacktestStatsPanel panel;
    onPinnedClock(panel);
    BacktestRunSnapshot s = sampleRun();
    s.ranAtMs = s.ranAtSteadyMs = kNow - 120000;
    struct Case {
        const char* code;
        double held;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {"de", 3.5,
         {"VOR 2 MIN. GELAUFEN", "GESAMTREND.", "PROFITFAKT.", "Anfangskapital", "Endkapital", "Ø Haltedauer", "3.5 Bars",
          "echter Lauf - ES 15m", "gut/Gewinn", "schlecht/Verlust"}},
        {"fr", 1.5, {"EXÉCUTÉ IL Y A 2 min", "REND. TOTAL", "Capital final", "Durée moy.", "1.5 barre", "mauvais/perte"}},
        {"ja", 3.5, {"バックテスト", "2分前に実行", "ソルティノ", "カルマー", "最終資産", "3.5 本"}},
        {"ar", 2.0, {"سورتينو", "كالمار", "معامل الربح", "رأس المال النهائي", "شمعتان", "تشغيل حقيقي - "}},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        s.avgBarsHeld = c.held;
        panel.showResult(s);
        const RecordedTexts t = textsOf(panel, 900, 520);
        for (const char* text : c.shown)
            EXPECT_TRUE(t.says(QString::fromUtf8(text))) << c.code << " " << text << "\n"
                                                          << t.all().join('|').toStdString();
        for (const char* english : {"SORTINO", "CALMAR", "Final Equity", "Avg Hold", "good/gain"})
            if (QLatin1String(c.code) != QLatin1String("de") && QLatin1String(c.code) != QLatin1String("fr"))
                EXPECT_FALSE(t.contains(QString::fromLatin1(english))) << c.code << " " << english;
    }
}

// The time since a run is written with the trader's units inside the sentence: "1s" is no
// Japanese, and "m" alone would read as a month or a metre.
TEST(BacktestResultsWindow, TheTimeSinceARunIsWrittenInTheTradersUnits) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        int64_t elapsedMs;
        const char* text;
    } cases[] = {
        {"en", 1000, "RAN 1s AGO"},
        {"en", 3 * 3600000, "RAN 3h AGO"},
        {"ja", 1000, "1秒前に実行"},
        {"ja", 120000, "2分前に実行"},
        {"ja", 3 * 3600000, "3時間前に実行"},
        {"de", 59999, "VOR 59 s GELAUFEN"},
        {"de", 3 * 3600000, "VOR 3 STD. GELAUFEN"},
        {"ar", 1000, "شُغّل قبل 1 ث"},
        {"ar", 120000, "شُغّل قبل 2 د"},
        {"zh", 3599999, "59分钟前运行"},
        {"ko", 3600000, "1시간 전 실행"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(backtests::ranAgoText(c.elapsedMs), QString::fromUtf8(c.text)) << c.code << " " << c.elapsedMs;
    }
}

TEST(BacktestResultsWindow, AShortPanelDropsRowsThenTheCurve) {
    PinnedClock clock;
    BacktestStatsPanel panel;
    onPinnedClock(panel);
    panel.showResult(sampleRun());
    const char* captions[] = {"Start Equity", "Final Equity", "Avg Win", "Avg Loss", "Avg Hold"};
    int lastRows = 5;
    bool sawAllRowsWithoutCurve = false, sawSomeRows = false;
    for (int h = 480; h >= 120; h -= 4) {
        const RecordedTexts t = textsOf(panel, 640, h);
        int rows = 0;
        for (const char* c : captions)
            rows += t.contains(c) ? 1 : 0;
        const bool curve = t.says("EQUITY CURVE");
        EXPECT_LE(rows, lastRows) << h;
        if (curve) {
            EXPECT_EQ(rows, 5) << h;
        }
        sawAllRowsWithoutCurve = sawAllRowsWithoutCurve || (rows == 5 && !curve);
        sawSomeRows = sawSomeRows || (rows > 0 && rows < 5);
        for (const RecordedText& r : t.texts()) {
            if (r.text == "Start Equity" || r.text == "Avg Hold") {
                EXPECT_LE(r.pos.y(), h - 17) << h;
            }
        }
        lastRows = rows;
    }
    EXPECT_TRUE(textsOf(panel, 640, 480).says("EQUITY CURVE"));
    EXPECT_TRUE(sawAllRowsWithoutCurve);
    EXPECT_TRUE(sawSomeRows);
}

TEST(BacktestResultsWindow, FollowsTheSymbolBus) {
    resetBus();
    SymbolBus symbols;
    symbols.setSymbol(QStringLiteral("NQ"));
    BacktestResultsWindow view(nullptr, &symbols);
    EXPECT_EQ(view.statsPanel()->symbol, "NQ");
    symbols.setSymbol(QStringLiteral("CL"));
    EXPECT_EQ(view.statsPanel()->symbol, "CL");
    EXPECT_TRUE(textsOf(*view.statsPanel()).says(QStringLiteral("BACKTEST RESULTS \u00b7 CL")));
    symbols.clear();
    EXPECT_EQ(view.currentSymbol(), "CL") << "an empty symbol is ignored";
}

TEST(BacktestResultsWindow, BothThemesByPixels) {
    PinnedClock clock;
    BacktestStatsPanel panel;
    onPinnedClock(panel);
    panel.showResult(sampleRun()); // ends up: the curve and its range in the long colour
    const Theme before = currentThemeRef();
    QImage pictures[2];
    QColor backgrounds[2], longs[2];
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        const int i = theme == Theme::Dark ? 0 : 1;
        pictures[i] = imageOf(panel);
        backgrounds[i] = kBg;
        longs[i] = kLong;
    }
    applyTheme(before);
    EXPECT_NE(backgrounds[0], backgrounds[1]);
    for (int i = 0; i < 2; ++i) {
        const QImage& img = pictures[i];
        EXPECT_EQ(pixelsNear(img, Qt::magenta, 0), 0) << "the panel paints every pixel";
        EXPECT_EQ(img.pixelColor(img.width() - 3, 150), backgrounds[i]) << i;
        EXPECT_GT(pixelsNear(img, longs[i]), 40) << "the curve and the long figures, theme " << i;
    }
    EXPECT_NE(pictures[0], pictures[1]);
}

// The equity section's range figures on either desk: the lowest point's figure keeps its sign in
// front ("-140", never "140-") and stands at the left end, where the range bar below it and the
// curve above it put the low; the highest at the right.
TEST(BacktestResultsWindow, TheCurvesRangeFiguresReadLeftToRightOnEitherDesk) {
    PinnedClock clock;
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        BacktestStatsPanel panel;
        onPinnedClock(panel);
        panel.resize(900, 520);
        BacktestRunSnapshot s = sampleRun();
        s.equity = {-140, -50, 0, 260};
        panel.showResult(s);
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        const testkit::PaintedRun* low = nullptr;
        const testkit::PaintedRun* high = nullptr;
        QStringList apart;
        for (const testkit::PaintedRun& r : page.runs) {
            const QString text = r.text.trimmed();
            if (text == QLatin1String("-140"))
                low = &r;
            if (text == QLatin1String("260"))
                high = &r;
            if (text.contains(QLatin1String("140")) && text != QLatin1String("-140"))
                apart << text;
        }
        ASSERT_NE(low, nullptr) << "the low's figure as painted: " << apart.join('|').toStdString();
        ASSERT_NE(high, nullptr);
        EXPECT_TRUE(apart.isEmpty()) << apart.join('|').toStdString();
        EXPECT_LT(low->box.center().x(), 450) << "the low at the left end";
        EXPECT_GT(high->box.center().x(), 450) << "the high at the right end";
    }
}
