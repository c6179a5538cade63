// The rules behind the small tools, as tables: picks to desk, contract card values, codex
// scoring and sections, commander profile texts, overlay percentiles, tour placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "JournalOfTrips.h"
#include "KeptPictures.h"
#include "LocaleScope.h"
#include "GlyphRuns.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "render/PerfOverlay.h"
#include "tools/CodexWindow.h"
#include "tools/CommanderProfileWindow.h"
#include "tools/ContractSpecsWindow.h"
#include "tools/FirstVoyage.h"
#include "tools/ObjectTreeWindow.h"
#include "tools/OnboardingPicks.h"
#include "tools/WelcomeChooser.h"

namespace quorvane {
namespace {

TEST(OnboardingPicks, PresetAndOpeningSymbol) {
    struct PresetCase {
        QStringList markets;
        QString preset;
    };
    const PresetCase presets[] = {
        {{"futures"}, ""},
        {{"forex"}, "fx-desk"},
        {{"options"}, "options-desk"},
        {{"stocks"}, "equity-research"},
        {{"crypto"}, "crypto-desk"},
        {{"crypto", "forex"}, ""},
        {{}, ""},
        {{"Forex"}, ""},
    };
    for (const PresetCase& c : presets)
        EXPECT_EQ(onboarding::presetForPicks(c.markets), c.preset) << c.markets.join(',').toStdString();

    struct SymbolCase {
        QStringList instruments;
        QString symbol;
    };
    const SymbolCase symbols[] = {
        {{"US", "BTC"}, "BTC-PERP"},
        {{"EUR/USD"}, "EURUSD"},
        {{"US", "EUROPE", "MOMENTUM"}, ""},
        {{"ES", "NQ"}, "ES"},
        {{"SOL"}, "SOL-PERP"},
        {{"us", "GC"}, "us"},
        {{}, ""},
    };
    for (const SymbolCase& c : symbols)
        EXPECT_EQ(onboarding::openingSymbolFor(c.instruments), c.symbol) << c.instruments.join(',').toStdString();
}

TEST(OnboardingPicks, RememberedKeysLeaveEmptyListsAlone) {
    testkit::Sandbox sandbox;
    QSettings s;
    s.setValue("prefs/board_region", "CHINA");
    onboarding::rememberInstruments({"EUR/USD", "ES"});
    EXPECT_EQ(s.value("prefs/marquee_symbols").toString(), "EURUSD,ES");
    EXPECT_EQ(s.value("prefs/board_region").toString(), "CHINA") << "no region picked: the key stays";
    onboarding::rememberInstruments({"EUROPE", "US"});
    EXPECT_EQ(s.value("prefs/board_region").toString(), "EUROPE");
    EXPECT_EQ(s.value("prefs/marquee_symbols").toString(), "EURUSD,ES") << "no marquee symbol: the key stays";
    onboarding::rememberStockStyle("value");
    EXPECT_EQ(s.value("prefs/stock_style").toString(), "value");
    onboarding::rememberStockStyle("");
    EXPECT_FALSE(s.contains("prefs/stock_style"));
}

TEST(OnboardingPicks, TheTraceFileNamesWhatWasAllocated) {
    testkit::Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("trace.txt"));
    onboarding::traceAllocation({"forex"}, {"EUR/USD"}, "", "fx-desk", "EURUSD");
    EXPECT_FALSE(QFile::exists(path)) << "no trace without the switch";
    qputenv("QUORVANE_WELCOME_TRACE", path.toUtf8());
    onboarding::traceAllocation({"stocks", "crypto"}, {"US", "BTC"}, "value", "", "BTC-PERP");
    qunsetenv("QUORVANE_WELCOME_TRACE");
    EXPECT_EQ(testkit::Sandbox::readFile(path),
              "picks=stocks,crypto\ninstruments=US,BTC\nstyle=value\npreset=\nsymbol=BTC-PERP\n");
}

TEST(WelcomeChooserPreselect, TokensPickMarketsInstrumentsExtrasAndPage) {
    testkit::Sandbox sandbox;
    struct Case {
        QString tokens;
        WelcomeChooser::Page page;
        QStringList markets;
        QStringList instruments;
        QString style;
    };
    const Case cases[] = {
        {"futures", WelcomeChooser::Page::Instruments, {"futures"}, {}, ""},
        {"FUTURES, es ,nq", WelcomeChooser::Page::Review, {"futures"}, {"ES", "NQ"}, ""},
        {"stocks,US", WelcomeChooser::Page::Style, {"stocks"}, {"US"}, ""},
        {"stocks,US,value,review", WelcomeChooser::Page::Review, {"stocks"}, {"US"}, "value"},
        {"forex,eur/usd,extras", WelcomeChooser::Page::Extras, {"forex"}, {"EUR/USD"}, ""},
        {"crypto,futures,btc,cl", WelcomeChooser::Page::Review, {"futures", "crypto"}, {"CL", "BTC"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens.toStdString());
        WelcomeChooser chooser(nullptr, {}, {}, {});
        chooser.applyPreselect(c.tokens);
        EXPECT_EQ(chooser.page(), c.page);
        const WelcomeChooser::Choice picks = chooser.collect();
        EXPECT_EQ(picks.markets, c.markets);
        EXPECT_EQ(picks.instruments, c.instruments);
        EXPECT_EQ(picks.style, c.style);
    }
    WelcomeChooser chooser(nullptr, {}, {}, {});
    chooser.applyPreselect("gamma,tpo");
    EXPECT_EQ(chooser.extrasPicks(), (QSet<int>{0, 2, WelcomeChooser::kVeylorExtra})) << "Veylor is on by default";
    chooser.applyPreselect(" , ,");
    EXPECT_EQ(chooser.page(), WelcomeChooser::Page::Splash) << "blank tokens change nothing";
}

// Right to left the chooser's header is mirrored: the counter ("step 1 of 4") at the left,
// back at the right, never drawn over each other.
TEST(WelcomeChooserHeader, ArabicMirrorsBackAndTheStepCounterApart) {
    testkit::Sandbox sandbox;
    setCurrentLocale(QStringLiteral("ar"));
    const i18n_testing::EnglishAfterScope backToEnglish;
    ASSERT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    WelcomeChooser chooser(nullptr, {}, {}, {});
    chooser.resize(560, 520);
    chooser.applyPreselect("futures");
    ASSERT_EQ(chooser.page(), WelcomeChooser::Page::Instruments);
    const QRect back = chooser.targetRect(WelcomeChooser::TargetBack);
    ASSERT_TRUE(back.isValid());
    EXPECT_GT(back.left(), chooser.width() / 2) << "back stands at the right";
    const QImage picture = chooser.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect header(QPoint(0, back.top()), QPoint(chooser.width() - 1, back.bottom()));
    const QImage row = picture.copy(header);
    const std::vector<QRect> runs = testkit::glyphRuns(row, row.pixel(row.width() / 2, row.height() - 1));
    int backInk = 0;
    int counterRight = -1;
    for (const QRect& r : runs) {
        if (r.left() >= back.left() && r.right() <= back.right())
            ++backInk;
        else
            counterRight = std::max(counterRight, r.right());
    }
    EXPECT_GT(backInk, 0) << "back is drawn in its place";
    ASSERT_GE(counterRight, 0) << "the counter is drawn";
    EXPECT_LT(counterRight, back.left() - 4) << "the counter runs into back";
}

// A language picked on the review page reaches the chooser's skip button at once, its text and
// its tip, as the chooser's painted words do: it stayed the English SKIP on an Arabic or Japanese
// chooser until the chooser closed.
TEST(WelcomeChooserReview, ALanguagePickedThereNamesTheSkipButton) {
    testkit::Sandbox sandbox;
    const i18n_testing::EnglishAfterScope backToEnglish;
    WelcomeChooser chooser(nullptr, {}, {}, {});
    chooser.resize(560, 520);
    chooser.applyPreselect("futures,ES,review");
    ASSERT_EQ(chooser.page(), WelcomeChooser::Page::Review);
    auto* skip = chooser.findChild<QToolButton*>();
    ASSERT_NE(skip, nullptr);
    ASSERT_EQ(skip->text(), QStringLiteral("SKIP"));
    for (const char* code : {"ar", "ja", "de", "en"}) {
        SCOPED_TRACE(code);
        int index = -1;
        for (int k = 0; k < kLocaleCount; ++k)
            if (QLatin1String(kLocales[k].code) == QLatin1String(code))
                index = k;
        ASSERT_GE(index, 0);
        chooser.clickTarget(WelcomeChooser::Target(WelcomeChooser::TargetLanguage0 + index));
        ASSERT_EQ(currentLocale(), QLatin1String(code));
        EXPECT_EQ(skip->text().toStdString(), tr_("SKIP").toStdString());
        EXPECT_EQ(skip->toolTip().toStdString(),
                  tr_("Keep the full desk - you can rearrange everything later").toStdString());
        if (QLatin1String(code) != QLatin1String("en"))
            EXPECT_NE(skip->text(), QStringLiteral("SKIP")) << "the language has its own word";
        EXPECT_GE(skip->width(), skip->fontMetrics().horizontalAdvance(skip->text())) << "the word fits its button";
    }
}

// Every page of the chooser a new trader walks, in the languages whose captions run longest,
// take a script of their own or run right to left: no caption it paints (the header's back and
// step counter, the cards, the pills) is cut by its box or runs into its neighbour.
TEST(WelcomeChooserHeader, EveryPaintedCaptionFitsOnEveryPageInTheLongLanguages) {
    testkit::Sandbox sandbox;
    const i18n_testing::EnglishAfterScope backToEnglish;
    const char* const walks[] = {"", "futures", "futures,nq,extras", "futures,nq,review", "stocks,US"};
    for (const char* code : {"de", "ja", "ar", "fr"}) {
        setCurrentLocale(QString::fromLatin1(code));
        for (const char* tokens : walks) {
            WelcomeChooser chooser(nullptr, {}, {}, {});
            chooser.resize(560, 520);
            chooser.applyPreselect(QString::fromLatin1(tokens));
            if (chooser.page() == WelcomeChooser::Page::Splash)
                chooser.advance();
            chooser.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
            if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
                chooser.grab().save(dir + QStringLiteral("/chooser-%1-%2.png")
                                              .arg(QLatin1String(code), QString::fromLatin1(tokens).replace(',', '-')));
            const QStringList misfits = testkit::misfitCaptions(&chooser);
            EXPECT_TRUE(misfits.isEmpty()) << code << " \"" << tokens << "\":\n"
                                           << misfits.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(PerfOverlayPercentiles, IndicesAndValues) {
    struct Case {
        int count, p50, p95;
    };
    const Case cases[] = {{0, 0, 0},  {1, 0, 0},    {2, 1, 1},     {3, 1, 2},
                          {10, 5, 9}, {20, 10, 18}, {100, 50, 94}, {256, 128, 242}};
    for (const Case& c : cases) {
        EXPECT_EQ(PerfOverlay::p50Index(c.count), c.p50) << c.count;
        EXPECT_EQ(PerfOverlay::p95Index(c.count), c.p95) << c.count;
    }
    const double samples[] = {9, 1, 8, 2, 7, 3, 6, 4, 5, 10};
    const PerfOverlay::Percentiles p = PerfOverlay::percentiles(samples, 10);
    EXPECT_DOUBLE_EQ(p.p50, 6);
    EXPECT_DOUBLE_EQ(p.p95, 10);
    EXPECT_DOUBLE_EQ(PerfOverlay::percentiles(samples, 0).p95, 0);
}

TEST(PerfOverlayHeadline, TimesTheChartsFramesNotItsOwnTick) {
    static std::int64_t now = 1'000'000;
    PerfOverlay overlay(nullptr);
    overlay.setClockForTest([] { return now; });
    overlay.tick();
    // 250 ms with 15 chart frames painted: 60 frames a second, not the tick's own 4.
    for (int i = 0; i < 15; ++i)
        PerfOverlay::recordChartPaint(2.0);
    now += 250;
    overlay.tick();
    EXPECT_NEAR(overlay.frameRate(), 60.0, 0.01);
    // An idle chart reads slow rather than keeping its busy figure.
    now += 250;
    overlay.tick();
    EXPECT_LT(overlay.frameRate(), 60.0);
    EXPECT_NEAR(overlay.smoothedIntervalMs(), 0.8 * (250.0 / 15) + 0.2 * 250.0, 1e-9);
}

// A share's card names its kind as the trader's language names a share, not as the word for an
// account's equity reads.
TEST(ContractSpecs, AShareIsNamedAsAShareInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* shown;
        const char* accountWord;
    } cases[] = {{"ja", "AAPL  \u00b7  \u682a\u5f0f", "\u8cc7\u7523"},
                 {"de", "AAPL  \u00b7  Aktie", "Equity"},
                 {"ar", "\u0633\u0647\u0645", "\u062d\u0642\u0648\u0642 \u0627\u0644\u0645\u0644\u0643\u064a\u0629"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        ContractSpecsWindow w;
        w.resize(360, 300);
        w.setSymbol(QStringLiteral("AAPL"));
        QStringList runs;
        for (const testkit::PaintedRun& run : testkit::paintedPage(&w).runs)
            runs << run.text;
        const QString all = runs.join(QString());
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.shown))) << runs.join('|').toStdString();
        EXPECT_FALSE(all.contains(QString::fromUtf8(c.accountWord))) << runs.join('|').toStdString();
    }
}

TEST(ContractSpecs, TickTextAndNotTabled) {
    struct TickCase {
        double tick;
        QString text;
    };
    const TickCase ticks[] = {{0.25, "0.25"}, {1, "1"}, {0.0000005, "0.0000005"}, {0.03125, "0.03125"}, {10, "10"}};
    for (const TickCase& c : ticks)
        EXPECT_EQ(ContractSpecsWindow::fmtTick(c.tick), c.text) << c.tick;

    const ContractSpecsWindow::Spec es = ContractSpecsWindow::specFor("ES");
    EXPECT_TRUE(es.futures);
    EXPECT_FALSE(es.notTabled);
    EXPECT_DOUBLE_EQ(es.tick * es.multiplier, 12.5);
    EXPECT_EQ(es.exchange, "CME");
    const ContractSpecsWindow::Spec fdax = ContractSpecsWindow::specFor("FDAX");
    EXPECT_EQ(fdax.exchange, "EUREX");
    EXPECT_EQ(fdax.money, "€");
    const ContractSpecsWindow::Spec cl = ContractSpecsWindow::specFor("CL");
    EXPECT_FALSE(cl.notTabled) << "tick 0.01 but multiplier 1000";
    const ContractSpecsWindow::Spec aapl = ContractSpecsWindow::specFor("AAPL");
    EXPECT_FALSE(aapl.futures);
    EXPECT_FALSE(aapl.notTabled) << "only a futures root is not tabled";
    EXPECT_EQ(aapl.exchange, "—");
    EXPECT_EQ(aapl.session, "—");
    EXPECT_DOUBLE_EQ(aapl.tickValue, 0.01);

    // The card of every root the terminal offers is the table's: the roots it once priced from
    // half-filled tables (a cent a tick times the point value, "CME" for every exchange) among them.
    struct Card {
        const char* symbol;
        const char* tickValue;
        const char* tick;
        const char* exchange;
    };
    for (const Card c : {Card{"6A", "5.00", "0.00005", "CME"}, Card{"6CZ5", "5.00", "0.00005", "CME"},
                         Card{"ZC", "12.50", "0.25", "CBOT"}, Card{"ZS", "12.50", "0.25", "CBOT"},
                         Card{"ZWH6", "12.50", "0.25", "CBOT"}, Card{"ZT", "7.8125", "0.00390625", "CBOT"},
                         Card{"ZF", "7.8125", "0.0078125", "CBOT"}, Card{"UB", "31.25", "0.03125", "CBOT"},
                         Card{"ZN", "15.625", "0.015625", "CBOT"}, Card{"CL", "10.00", "0.01", "NYMEX"},
                         Card{"GC", "10.00", "0.1", "COMEX"}, Card{"PL", "5.00", "0.1", "NYMEX"},
                         Card{"NKD", "25.00", "5", "CME"}, Card{"VX", "50.00", "0.05", "CFE"}}) {
        SCOPED_TRACE(c.symbol);
        const ContractSpecsWindow::Spec s = ContractSpecsWindow::specFor(QString::fromLatin1(c.symbol));
        EXPECT_TRUE(s.futures);
        EXPECT_FALSE(s.notTabled);
        EXPECT_EQ(ContractSpecsWindow::fmtMoney(s.tickValue), QLatin1String(c.tickValue));
        EXPECT_EQ(ContractSpecsWindow::fmtTick(s.tick), QLatin1String(c.tick));
        EXPECT_EQ(s.exchange, QLatin1String(c.exchange));
        EXPECT_EQ(s.money, "$");
        EXPECT_FALSE(s.session.isEmpty());
    }
    EXPECT_EQ(ContractSpecsWindow::specFor("ZC").session,
              QStringLiteral("Sun–Fri 19:00–07:45, Mon–Fri 08:30–13:20 CT"));
    EXPECT_EQ(ContractSpecsWindow::specFor("DX").session, "unknown") << "hours the table does not hold are not guessed";
    EXPECT_EQ(ContractSpecsWindow::fmtMoney(1000000), "1000000.00");
    EXPECT_EQ(ContractSpecsWindow::fmtMoney(0.5), "0.50");
}

// The texts a contract card paints for a symbol, at the size a side column gives it.
QStringList paintedCardRuns(const char* symbol) {
    ContractSpecsWindow w;
    w.resize(360, 300);
    w.setSymbol(QString::fromLatin1(symbol));
    QStringList runs;
    for (const testkit::PaintedRun& run : testkit::paintedPage(&w).runs)
        runs << run.text;
    return runs;
}

// Every kind of instrument is carded for what it is, never as a share at a cent a tick and a
// dollar a point. A coin's step follows a price the card does not know (a cent read SHIB at
// 0.00001234 as some 800 times its price), and an option's follows its premium (ES options tick
// 0.25, 0.05 under 5): both read "by price", an option at 100 shares or its future's point value,
// listed where its future is. A spread of two months of one root takes the root's point value,
// exchange and session, but not its tick (an ES calendar ticks 0.05, the outright 0.25); one of
// two roots is unknown. A currency pair is quoted to the tenth of a pip, a point worth one of its
// quote currency a unit: USDJPY's in yen.
TEST(ContractSpecs, EveryKindIsCardedForWhatItIs) {
    const struct {
        const char* symbol;
        const char* kind;
        const char* tickValue; // the two tiles
        const char* tickSize;
        const char* pointValue;
        const char* exchange;
        const char* currency;
        const char* footer;
    } cards[] = {
        {"SHIBUSDT", "Crypto", "by price", "by price", "$1.00 / 1.00", "—", "USD", "A coin's tick follows its price"},
        {"BTC-PERP", "Crypto", "by price", "by price", "$1.00 / 1.00", "—", "USD", "A coin's tick follows its price"},
        {"ES_CALL_7450", "Option", "by price", "by price", "$50.00 / 1.00", "CME", "USD", "An option's tick follows its premium."},
        {"AAPL_PUT_190", "Option", "by price", "by price", "$100.00 / 1.00", "—", "USD", "An option's tick follows its premium."},
        {"AAPL", "Equity", "$0.01", "0.01", "$1.00 / 1.00", "—", "USD", "1 tick = 0.01 = $0.01 per contract"},
        {"CLM6-CLN6", "Spread", "unknown", "unknown", "$1000.00 / 1.00", "NYMEX", "USD",
         "A spread's tick is set for the spread, not by its legs."},
        {"ESZ6-ESH7", "Spread", "unknown", "unknown", "$50.00 / 1.00", "CME", "USD",
         "A spread's tick is set for the spread, not by its legs."},
        {"CLM6-HOM6", "Spread", "unknown", "unknown", "unknown", "unknown", "unknown", "Spec not tabled for this root yet"},
        {"EURUSD", "Forex", "$0.00001", "0.00001", "$1.00 / 1.00", "—", "USD", "1 tick = 0.00001 = $0.00001 per unit of EUR"},
        {"USDJPY", "Forex", "JPY 0.001", "0.001", "JPY 1.00 / 1.00", "—", "JPY", "1 tick = 0.001 = JPY 0.001 per unit of USD"},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.symbol);
        const QStringList runs = paintedCardRuns(c.symbol);
        const QString all = runs.join(QLatin1Char('|'));
        EXPECT_TRUE(all.contains(QStringLiteral("%1  ·  %2").arg(QLatin1String(c.symbol), QLatin1String(c.kind))))
            << all.toStdString();
        EXPECT_TRUE(runs.contains(QString::fromUtf8(c.tickValue))) << all.toStdString();
        EXPECT_TRUE(runs.contains(QString::fromUtf8(c.tickSize))) << all.toStdString();
        if (QLatin1String(c.tickSize) == QLatin1String("by price"))
            EXPECT_EQ(runs.count(QStringLiteral("by price")), 2) << "tick value and tick size: " << all.toStdString();
        EXPECT_TRUE(runs.contains(QString::fromUtf8(c.pointValue))) << all.toStdString();
        EXPECT_TRUE(runs.contains(QString::fromUtf8(c.exchange))) << all.toStdString();
        EXPECT_TRUE(runs.contains(QString::fromUtf8(c.currency))) << all.toStdString();
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.footer))) << all.toStdString();
        if (QLatin1String(c.kind) != QLatin1String("Equity"))
            EXPECT_FALSE(runs.contains(QStringLiteral("0.01")) || all.contains(QStringLiteral("$0.01"))) << all.toStdString();
    }
}

// The roots a trader meets beyond the index and energy majors have their card; a dated contract
// of a root the table does not hold (rough rice, one-month SOFR) reads as a future whose figures
// are unknown, painted as such, never as a share at a cent a tick and a dollar a point.
TEST(ContractSpecs, AnUnknownRootIsShownUnknownAndTheNewRootsAreTabled) {
    const struct {
        const char* symbol;
        const char* tickValue; // null: unknown
        const char* tick;
        const char* exchange;
    } cards[] = {
        {"TNH7", "15.625", "0.015625", "CBOT"}, {"SR3M6", "12.50", "0.005", "CME"},
        {"ZQF7", "20.835", "0.005", "CBOT"},    {"M6EZ6", "1.25", "0.0001", "CME"},
        {"MBTF7", "0.50", "5", "CME"},          {"BZ", "10.00", "0.01", "NYMEX"},
        {"KEN6", "12.50", "0.25", "CBOT"},      {"ZRH6", nullptr, nullptr, nullptr},
        {"SR1H26", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.symbol);
        const QStringList runs = paintedCardRuns(c.symbol);
        const QString all = runs.join(QLatin1Char('|'));
        EXPECT_TRUE(all.contains(QStringLiteral("Futures"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("Equity"))) << all.toStdString();
        if (c.tickValue) {
            EXPECT_TRUE(all.contains(QStringLiteral("$") + QLatin1String(c.tickValue))) << all.toStdString();
            EXPECT_TRUE(runs.contains(QLatin1String(c.tick))) << all.toStdString();
            EXPECT_TRUE(runs.contains(QLatin1String(c.exchange))) << all.toStdString();
            continue;
        }
        EXPECT_GE(runs.count(QStringLiteral("unknown")), 4)
            << "tick value, tick size, point value, exchange: " << all.toStdString();
        EXPECT_FALSE(runs.contains(QStringLiteral("0.01")) || all.contains(QStringLiteral("$0.01")))
            << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("$1.00"))) << all.toStdString();
    }
}

TEST(Codex, ScoresAndSections) {
    EXPECT_EQ(CodexWindow::kShowThreshold, 58);
    struct Case {
        QString query, title, id;
        int atLeast, atMost;
    };
    const Case cases[] = {
        {"gam", "Gamma walls", "", 96, 100},
        {"walls", "Gamma walls", "", 82, 100},
        {"vwap", "Session anchor", "gloss_vwap", 78, 100},
        {"glo", "Session anchor", "gloss_vwap", 90, 100},
        {"gmw", "Gamma walls", "", 68, 100},
        {"zzqx", "Gamma walls", "", 0, 57},
    };
    for (const Case& c : cases) {
        const int s = CodexWindow::bestScore(c.query, c.title, c.id);
        EXPECT_GE(s, c.atLeast) << c.query.toStdString() << " / " << c.title.toStdString();
        EXPECT_LE(s, c.atMost) << c.query.toStdString() << " / " << c.title.toStdString();
    }
    EXPECT_EQ(CodexWindow::bestScore("GAM", "gamma", ""), 96) << "case does not matter";

    struct Section {
        QString id, panelKey, section;
    };
    const Section sections[] = {
        {"gloss_vwap", "", "Glossary"},   {"concept_gamma", "", "Concepts"}, {"how_arm", "", "How-To"},
        {"op_flatten", "", "How-To"},     {"hist_1987", "", "Market Lore"},  {"sym_es", "", "Symbols"},
        {"product_ship", "", "The Ship"}, {"panel_dom", "", "Panels"},       {"misc", "dom", "Panels"},
        {"misc", "", "Concepts"},         {"Gloss_x", "", "Concepts"},
    };
    for (const Section& s : sections) {
        CodexFact f;
        f.id = s.id;
        f.panelKey = s.panelKey;
        EXPECT_EQ(CodexWindow::categoryForFact(f), s.section) << s.id.toStdString();
    }
}

TEST(CommanderProfile, PercentHoldAndCallsign) {
    struct Pct {
        int count, total;
        QString text;
    };
    const Pct pcts[] = {{0, 0, "—"},     {3, -1, "—"},       {0, 5, "0%"},  {5, 5, "100%"}, {7, 5, "100%"},
                        {1, 1000, "1%"}, {999, 1000, "99%"}, {1, 3, "33%"}, {2, 3, "67%"}};
    for (const Pct& c : pcts)
        EXPECT_EQ(CommanderProfileWindow::fmtPct(c.count, c.total), c.text) << c.count << "/" << c.total;

    struct Hold {
        double ms;
        QString text;
    };
    const Hold holds[] = {{0, "—"},
                          {-5, "—"},
                          {999, "0s"},
                          {59'999, "59s"},
                          {60'000, "1m"},
                          {3'599'999, "59m"},
                          {3'600'000, "1h"},
                          {5'400'000, "1h 30m"},
                          {3'660'000, "1h 01m"},
                          {86'400'000, "1d"},
                          {90'000'000, "1d 1h"}};
    for (const Hold& c : holds)
        EXPECT_EQ(CommanderProfileWindow::fmtHold(c.ms), c.text) << c.ms;

    struct Callsign {
        QString typed, stored;
    };
    const Callsign callsigns[] = {{"  red   leader-one!!  ", "RED LEADER-ONE"},
                                  {"abcdefghijklmnopqrstu", "ABCDEFGHIJKLMNOP"},
                                  {"!!!", ""},
                                  {"  ", ""}};
    for (const Callsign& c : callsigns)
        EXPECT_EQ(CommanderProfileWindow::normalizeCallsign(c.typed), c.stored) << c.typed.toStdString();
    testkit::Sandbox sandbox;
    CommanderProfileWindow::setCallsign(" alpha 7 ");
    EXPECT_EQ(QSettings().value("commander/callsign").toString(), "ALPHA 7");
    CommanderProfileWindow::setCallsign("");
    EXPECT_EQ(CommanderProfileWindow::callsign(), "") << "an empty callsign clears it";
}

// A callsign of the sixteen characters the prompt allows reads whole in its band at the panel's
// narrowest, clear of the rename label beside it, in wide Latin letters and in wide characters,
// on a left-to-right and on a right-to-left desk: it ran under "CLICK TO RENAME" and off the band.
TEST(CommanderProfile, ALongCallsignKeepsToItsBand) {
    // The panel reads the process's journal, opened where the process's home keeps it: before this
    // test's own settings, so the journal outlives them for the tests after.
    TradeStore::instance();
    testkit::Sandbox sandbox;
    const i18n_testing::EnglishAfterScope backToEnglish;
    applyTheme(Theme::Dark);
    struct Case {
        const char* locale;
        const char* callsign;
    };
    const Case cases[] = {{"en", "WWWWWWWWWWWWWWWW"},
                          {"en", "MMMM-MMMM MMMM-M"},
                          {"ja", "東京デスク東京デスク東京デスク東"},
                          {"ar", "WWWWWWWWWWWWWWWW"},
                          {"en", "ALPHA 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.callsign);
        setCurrentLocale(QString::fromLatin1(c.locale));
        CommanderProfileWindow::setCallsign(QString::fromUtf8(c.callsign));
        ASSERT_EQ(CommanderProfileWindow::callsign(), QString::fromUtf8(c.callsign)) << "stored as typed";
        CommanderProfileWindow profile(nullptr);
        CommanderMetrics m;
        m.roundTrips = 12;
        m.daysOnTape = 3;
        m.firstDay = QDate(2024, 3, 5);
        profile.injectMetricsForTest(m, true);
        profile.resize(profile.minimumSize());
        const testkit::PaintedPage page = testkit::paintedPage(&profile);
        testkit::keepPicture(
            profile.grab().toImage(),
            QStringLiteral("commander_callsign_%1_%2.png").arg(QLatin1String(c.locale)).arg(&c - cases));
        QString drawn;
        for (const testkit::PaintedRun& run : page.runs)
            if (QString::fromUtf8(c.callsign).contains(run.text.trimmed()) && !run.text.trimmed().isEmpty())
                drawn += run.text;
        EXPECT_EQ(drawn.remove(QLatin1Char(' ')).toStdString(), QString::fromUtf8(c.callsign).remove(' ').toStdString())
            << "the whole callsign";
        QStringList callsignMisfits;
        for (const QString& line : testkit::misfitRuns(page))
            if (line.contains(QString::fromUtf8(c.callsign).left(2)))
                callsignMisfits << line;
        EXPECT_TRUE(callsignMisfits.isEmpty()) << callsignMisfits.join('\n').toStdString();
    }
}

TEST(FirstVoyageRules, CardPlacementAndWrapping) {
    const QSize card(340, 160), window(1400, 900);
    struct Case {
        QRect anchor;
        QPoint at;
    };
    const Case cases[] = {
        // Top-left anchor: to its right.
        {QRect(0, 0, 400, 300), QPoint(415, 10)},
        // A full-window anchor: inside it, 10 px from its bottom-left corner.
        {QRect(0, 0, 1400, 900), QPoint(10, 899 - 160 - 10)},
        // No anchor: the window's bottom-right corner.
        {QRect(), QPoint(1399 - 340 - 10, 899 - 160 - 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstVoyage::cardPosition(c.anchor, card, window), c.at) << c.anchor.x() << "," << c.anchor.width();
    // Inside a full-window anchor the card keeps off the anchor's buttons: a button in the
    // bottom-left corner sends it to the bottom-right, one in each bottom corner to the top.
    const struct {
        QList<QRect> controls;
        QPoint at;
    } inside[] = {
        {{QRect(8, 840, 170, 28)}, QPoint(1399 - 340 - 10, 899 - 160 - 10)},
        {{QRect(8, 840, 170, 28), QRect(1200, 860, 180, 28)}, QPoint(1399 - 340 - 10, 10)},
    };
    for (const auto& c : inside) {
        const QPoint at = FirstVoyage::cardPosition(QRect(0, 0, 1400, 900), card, window, c.controls);
        EXPECT_EQ(at, c.at);
        for (const QRect& control : c.controls)
            EXPECT_FALSE(QRect(at, card).intersects(control));
    }
    // Nothing fits: clamped at least 10 px from the left and top edges.
    EXPECT_EQ(FirstVoyage::cardPosition(QRect(), QSize(600, 600), QSize(300, 300)), QPoint(10, 10));

    const QList<VoyageStep> plan = FirstVoyage::planFor();
    ASSERT_EQ(plan.size(), 4);
    EXPECT_EQ(plan.at(0).panelKey, "chart");
    EXPECT_TRUE(plan.at(0).showsSymbol);
    EXPECT_EQ(plan.at(2).panelKey, "gexProfile");
    EXPECT_TRUE(plan.at(3).panelKey.isEmpty());
    for (const VoyageStep& step : plan) {
        const QStringList lines = FirstVoyage::wrapBody(step.body);
        EXPECT_GE(lines.size(), 2);
        EXPECT_EQ(lines.join(' '), step.body.simplified()) << "wrapping keeps every word in order";
    }
    EXPECT_EQ(FirstVoyage::wrapBody("  one   two "), QStringList{"one two"});

    // A sentence without blanks wraps too, each line inside the card; so does one overlong word.
    const QFontMetrics metrics(uiFont(9));
    const QString japanese = QString::fromUtf8(
        "実際に取引しているシンボルをチャートに表示します。板、歩み値、そしてリンクされたすべてのパネルが同じシンボルに"
        "従います。ここで一度設定するだけです。");
    const QString longWord = QString(80, QLatin1Char('W'));
    for (const QString& body : {japanese, longWord}) {
        const QStringList lines = FirstVoyage::wrapBody(body);
        EXPECT_GE(lines.size(), 2) << body.toStdString();
        EXPECT_EQ(lines.join(QString()), body) << "every character kept in order";
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), FirstVoyage::kBodyWidth) << line.toStdString();
    }
}

TEST(FirstVoyageRules, EnvironmentForcesAndHarnessSessions) {
    struct Case {
        const char* value;
        bool forced;
    };
    const Case cases[] = {{"", true},       {"1", true},   {"yes", true}, {" OFF ", false},
                          {"False", false}, {"no", false}, {"0", false}};
    for (const Case& c : cases) {
        qputenv("QUORVANE_FIRST_VOYAGE", c.value);
        EXPECT_EQ(FirstVoyage::forcedByEnvironment(), c.forced) << c.value;
    }
    qunsetenv("QUORVANE_FIRST_VOYAGE");
    EXPECT_FALSE(FirstVoyage::forcedByEnvironment());
    // A harness run is told by its own switch; these tests run offscreen, as a trader's start
    // without a screen would, and that alone is no harness.
    EXPECT_FALSE(FirstVoyage::harnessByEnvironment()) << "the tests run offscreen";
    const char* switches[] = {"QUORVANE_SILENT", "QUORVANE_NO_LIVE_REFRESH", "QUORVANE_DOMSHOT",
                              "QUORVANE_JOURNALTEST"};
    for (const char* name : switches) {
        testkit::Sandbox sandbox;
        sandbox.setEnv(name, "1");
        EXPECT_TRUE(FirstVoyage::harnessByEnvironment()) << name;
    }
    EXPECT_FALSE(FirstVoyage::harnessByEnvironment());
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The header counts the pages this trader walks: without stocks there is no style page, so
// extras and review are steps 3 and 4 of 4, never two pages reading "STEP 4 OF 4".
TEST(WelcomeChooserHeader, EachPageOfAWalkHasItsOwnStep) {
    testkit::Sandbox sandbox;
    struct Case {
        const char* tokens;
        bool extrasOnly;
        int position;
        int total;
    };
    const Case cases[] = {
        {"", false, 1, 4}, // past the splash, no market picked yet
        {"futures", false, 2, 4},
        {"futures,nq,extras", false, 3, 4},
        {"futures,nq,review", false, 4, 4},
        {"forex,eur/usd,extras", false, 3, 4},
        {"stocks", false, 2, 5},
        {"stocks,US", false, 3, 5},
        {"stocks,US,value,extras", false, 4, 5},
        {"stocks,US,value,review", false, 5, 5},
        {"extras", true, 1, 1}, // the extras question asked alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens);
        WelcomeChooser chooser(nullptr, {}, {}, {});
        chooser.setExtrasOnly(c.extrasOnly);
        chooser.applyPreselect(QString::fromLatin1(c.tokens));
        if (chooser.page() == WelcomeChooser::Page::Splash)
            chooser.advance();
        const WelcomeChooser::StepCount step = chooser.stepCount();
        EXPECT_EQ(step.position, c.position);
        EXPECT_EQ(step.total, c.total);
    }
}

// The review card's pills hold their whole text: a pill shorter than its font cut the tail
// off the Q, and the trader read "NO" for NQ. The pill's frame is found on the picture and the
// text's ink, faint edges too, lies inside it.
TEST(WelcomeChooserReview, APillHoldsItsWholeText) {
    testkit::Sandbox sandbox;
    WelcomeChooser chooser(nullptr, {}, {}, {});
    chooser.resize(900, 520);
    chooser.applyPreselect(QStringLiteral("futures,nq,review"));
    chooser.relayout();
    ASSERT_EQ(chooser.page(), WelcomeChooser::Page::Review);
    QImage shot(chooser.size(), QImage::Format_ARGB32);
    shot.fill(Qt::black);
    chooser.render(&shot);

    QFont pillFont = uiFont(9);
    pillFont.setPointSizeF(9);
    pillFont.setWeight(QFont::Weight(600));
    const int textWidth = QFontMetrics(pillFont).horizontalAdvance(QStringLiteral("NQ"));
    // The first row of the card (y 136, the next 22 px lower): the NQ pill starts at x 124.
    // Its extent is where its fill and frame differ from the card around it.
    constexpr int kPillLeft = 124;
    const QColor card = shot.pixelColor(kPillLeft + 1, 124);
    int frameTop = -1, frameBottom = -1;
    for (int y = 124; y < 155; ++y)
        if (shot.pixelColor(kPillLeft + 1, y) != card) {
            frameTop = frameTop < 0 ? y : frameTop;
            frameBottom = y;
        }
    ASSERT_GE(frameTop, 0) << "no pill at the row's start";
    int inkTop = -1, inkBottom = -1;
    for (int y = 124; y < 155; ++y)
        for (int x = kPillLeft + 2; x <= kPillLeft + textWidth + 13; ++x)
            if (qGray(shot.pixel(x, y)) > 90) {
                inkTop = inkTop < 0 ? y : inkTop;
                inkBottom = y;
            }
    ASSERT_GE(inkTop, 0) << "the NQ pill has no text";
    EXPECT_GT(inkTop, frameTop) << "the text rises over the pill's top edge";
    EXPECT_LT(inkBottom, frameBottom) << "the text hangs below the pill: ink " << inkTop << ".." << inkBottom
                                      << ", frame " << frameTop << ".." << frameBottom;
}

TEST(WelcomeChooserSwitches, PreselectClickAndAutoconfirmWriteThePrefs) {
    testkit::Sandbox sandbox;
    {
        qputenv("QUORVANE_WELCOME_PRESELECT", "forex,eur/usd,usd/jpy,gamma");
        qputenv("QUORVANE_WELCOME_AUTOCONFIRM", "1");
        QStringList markets, instruments;
        WelcomeChooser chooser(nullptr, {},
                               [&](const QStringList& m, const QStringList& i, const QString&) {
                                   markets = m;
                                   instruments = i;
                               },
                               {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.finished(); }, 2000));
        qunsetenv("QUORVANE_WELCOME_PRESELECT");
        qunsetenv("QUORVANE_WELCOME_AUTOCONFIRM");
        EXPECT_EQ(markets, QStringList{"forex"});
        EXPECT_EQ(instruments, (QStringList{"EUR/USD", "USD/JPY"}));
        QSettings s;
        EXPECT_EQ(s.value("prefs/trader_markets").toString(), "forex");
        EXPECT_EQ(s.value("prefs/trader_symbols").toString(), "EUR/USD,USD/JPY");
        EXPECT_TRUE(s.value("prefs/extras_asked").toBool());
        EXPECT_TRUE(s.value("prefs/want_gamma").toBool());
        EXPECT_FALSE(s.value("prefs/want_tpo").toBool());
        EXPECT_TRUE(s.value("squawk/shipwatch_enabled").toBool()) << "the voice is on unless taken off";
    }
    // A scripted click on the instruments page, then the trader confirms.
    qputenv("QUORVANE_WELCOME_PRESELECT", "futures");
    qputenv("QUORVANE_WELCOME_CLICK", "1");
    WelcomeChooser chooser(nullptr, {}, {}, {});
    chooser.resize(900, 520);
    chooser.relayout();
    qunsetenv("QUORVANE_WELCOME_PRESELECT");
    qunsetenv("QUORVANE_WELCOME_CLICK");
    EXPECT_EQ(chooser.page(), WelcomeChooser::Page::Instruments);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chooser.collect().instruments.isEmpty(); }, 4000));
    EXPECT_EQ(chooser.collect().instruments, QStringList{"NQ"});
    chooser.done(false);
    EXPECT_EQ(QSettings().value("prefs/trader_symbols").toString(), "NQ");
}

// The profile follows every store signal, an open trip's price ticks among them: on a journal
// of years a tick reads nothing, a fill reads it again.
TEST(CommanderProfile, APriceTickReadsNothingOfTheHistoryAFillDoes) {
    testkit::Sandbox sandbox;
    TradeStore& store = TradeStore::instance();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    testkit::TripRun history;
    history.count = 5000;
    history.symbol = QStringLiteral("XYZ");
    history.firstCloseMs = now - qint64(400) * 86400000;
    QString error;
    // Into the file the process journal has open: it may have been opened under an earlier
    // test's folder, gone since, where a write by its path makes a file nobody reads.
    ASSERT_TRUE(testkit::writeJournalOfTrips(store.database(), history, &error)) << error.toStdString();
    const QString key = QStringLiteral("commander-tick-%1").arg(now);
    ASSERT_TRUE(store.recordFillAt(QStringLiteral("NQ"), QStringLiteral("BUY"), 1, 20000, 0, QString(), 0,
                                   QStringLiteral("PAPER"), now - 60000, QString(), key + QStringLiteral(":in"), 0));
    CommanderProfileWindow profile(nullptr);
    const int trades = profile.metrics().roundTrips;
    testkit::ClosedTradeReads read(store.database());
    ASSERT_TRUE(read.counting());
    store.onTick(QStringLiteral("NQ"), 20010);
    profile.recomputeIfBookMoved();
    EXPECT_EQ(read.rows(), 0) << "a tick of the open trip";
    ASSERT_TRUE(store.recordFillAt(QStringLiteral("NQ"), QStringLiteral("SELL"), 1, 20020, 0, QString(), 0,
                                   QStringLiteral("PAPER"), now - 1000, QString(), key + QStringLiteral(":out"), 0));
    EXPECT_GT(read.rows(), 0) << "the close is read";
    EXPECT_EQ(profile.metrics().roundTrips, trades + 1);
}

// A drawing's row in the object tree writes its prices as the symbol's chart does: every digit of
// a fine-tick coin's level, never in exponent form, and a bond's in 32nds.
TEST(ObjectTreeDrawingText, PricesAreWrittenAsTheSymbolsChartWritesThem) {
    const struct {
        const char* symbol;
        int kind;
        double price1;
        double price2;
        const char* expected;
    } rows[] = {
        {"SHIB-PERP", 0, 0.00001234, 0, "H-LINE  0.00001234"},
        {"PEPE-PERP", 1, 0.00000991, 0.00000987, "ZONE  0.00000987–0.00000991"},
        {"ES", 0, 5000.25, 0, "H-LINE  5000.25"},
        {"6E", 0, 1.08455, 0, "H-LINE  1.08455"},
        {"ZB", 0, 112.25, 0, "H-LINE  112'08"},
    };
    for (const auto& row : rows) {
        LevelObject level;
        level.symbol = QString::fromLatin1(row.symbol);
        level.kind = LevelKind(row.kind);
        level.price1 = row.price1;
        level.price2 = row.price2;
        EXPECT_EQ(ObjectTreeWindow::drawingText(level), QString::fromUtf8(row.expected)) << row.symbol;
    }
}

} // namespace
} // namespace quorvane
