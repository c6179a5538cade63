// Panels whose texts ran into each other: at the size a panel opens at, no two texts it paints
// share a pixel of their boxes, on an Arabic desk as on an English one, over many days of the
// stand-in's answers or many simulations (a chart's last value moves its pill across the value
// labels, a longer history moves the "now" line). Panels whose texts were cut: none is cut by its
// room or runs into another, in the languages whose words run longest too.
#include <gtest/gtest.h>

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DataPanelTestKit.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "PanelShotRun.h"
#include "StandinBoard.h"
#include "StandinDocuments.h"
#include "StandinMarket.h"
#include "StandinMovers.h"
#include "StandinWires.h"
#include "TraderLook.h"
#include "core/Translation.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/economy/BusinessPulseWindow.h"
#include "panels/economy/EuMacroWindow.h"
#include "panels/indicators/IchimokuWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/indicators/PatternRecognitionWindow.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/scanners/FdaCatalystWindow.h"
#include "panels/scanners/IntelScreenWindow.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "panels/scanners/PennyScannerWindow.h"
#include "panels/scanners/PreMarketScannerWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "quant/MonteCarloWindow.h"
#include "quant/SymbolCompareWindow.h"

using namespace quorvane;

namespace {

constexpr int64_t kDayMs = 86'400'000;
// 2026-08-12 00:00 UTC, the day the stand-in's answers are made for, and the days before it.
constexpr int64_t kTodayMs = 1786492800000;

// Daily bars of a slow wave with a ripple, `count` of them.
std::vector<QuorvaneBar> waveBars(int count) {
    std::vector<QuorvaneBar> out;
    double close = 100;
    for (int i = 0; i < count; ++i) {
        QuorvaneBar b{};
        b.time = 1'700'000'000 + int64_t(i) * 86400;
        b.open = close;
        close += std::sin(i * 0.37) * 1.3 + std::cos(i * 0.11) * 0.6;
        b.close = close;
        b.high = std::max(b.open, b.close) + 0.6;
        b.low = std::min(b.open, b.close) - 0.6;
        b.volume = 1000 + 10 * (i % 7);
        out.push_back(b);
    }
    return out;
}

// Daily bars swinging in a range every twelve days, the highs and the lows each within a cent
// of one another: every two of them within a month make a double top or bottom.
std::vector<QuorvaneBar> rangeBars(int count) {
    std::vector<QuorvaneBar> out;
    for (int i = 0; i < count; ++i) {
        QuorvaneBar b{};
        b.time = 1'700'000'000 + int64_t(i) * 86400;
        b.close = 100 + 2 * std::sin(i * 2 * M_PI / 12) + 0.01 * (i % 3);
        b.open = b.close - 0.1;
        b.high = b.close + 0.3;
        b.low = b.open - 0.3;
        b.volume = 1000;
        out.push_back(b);
    }
    return out;
}

template <class Panel>
std::unique_ptr<QWidget> fedFromStandin(const char* path, int day) {
    auto panel = std::make_unique<Panel>(nullptr);
    panel->resize(900, 520);
    panel->onFetched(standin::generatedDocumentFor(QString::fromLatin1(path))
                         ->make(standin::DocumentClock{1, kTodayMs - day * kDayMs}));
    return panel;
}

struct PanelRow {
    const char* name;
    // The panel at its opening size on the `case`-th of the days or histories looked at.
    std::function<std::unique_ptr<QWidget>(int)> open;
};

const PanelRow kPanels[] = {
    {"netLiquidity", [](int day) { return fedFromStandin<NetLiquidityWindow>(NetLiquidityWindow::kPath, day); }},
    {"businessPulse", [](int day) { return fedFromStandin<BusinessPulseWindow>(BusinessPulseWindow::kPath, day); }},
    {"ichimoku",
     [](int day) -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<IchimokuWindow>(nullptr, nullptr);
         panel->resize(900, 520);
         // Histories of different lengths stand the "now" line at different places; each its own
         // symbol, as the bar cache keeps a symbol's bars.
         panel->setBarSourceForTest([count = 90 + 5 * day](int, uint64_t) { return waveBars(count); });
         panel->symbolEdit()->setText(QStringLiteral("WAVE%1").arg(day));
         panel->onSymbolEdited();
         EXPECT_TRUE(panel->hasData());
         return panel;
     }},
    {"patternRec",
     [](int day) -> std::unique_ptr<QWidget> {
         // Pivots a few bars apart at one price make several doubles whose labels stood at one
         // place; longer histories move them along the map.
         auto panel = std::make_unique<PatternRecognitionWindow>(nullptr, nullptr);
         panel->resize(900, 520);
         // Each its own symbol, as the bar cache keeps a symbol's bars.
         panel->setBarSourceForTest([count = 120 + 3 * day](int, uint64_t) { return rangeBars(count); });
         panel->symbolEdit()->setText(QStringLiteral("RANGE%1").arg(day));
         panel->onParamsChanged();
         EXPECT_TRUE(panel->hasData());
         EXPECT_GE(panel->patterns().size(), 10u);
         return panel;
     }},
    {"monteCarlo",
     [](int day) -> std::unique_ptr<QWidget> {
         // Each case its own stream of paths, so the fan's ends fall at other places on the scale.
         auto panel = std::make_unique<MonteCarloWindow>(nullptr);
         panel->reseedForTest(uint64_t(day) + 1);
         // RE-SIM simulates on the build pool: the fan from this seed is the one painted.
         QSignalSpy shown(panel.get(), &MonteCarloWindow::simulated);
         panel->onResimulate();
         EXPECT_TRUE(shown.wait(30000));
         panel->resize(900, 520);
         return panel;
     }},
    {"symbolCompare",
     [](int day) -> std::unique_ptr<QWidget> {
         // Two walks whose last values fall, case by case, at other places on the value scale and
         // next to each other, so their end pills pass over the scale's labels.
         auto panel = std::make_unique<SymbolCompareWindow>(nullptr);
         const uint64_t first = EngineHandle::seedForKey(QStringLiteral("WALKA"));
         const uint64_t second = EngineHandle::seedForKey(QStringLiteral("WALKB"));
         panel->setReadForTest([=](std::size_t, uint64_t id) -> std::optional<std::vector<QuorvaneBar>> {
             if (id != first && id != second)
                 return std::nullopt;
             std::vector<QuorvaneBar> bars = waveBars(80);
             for (std::size_t i = 0; i < bars.size(); ++i) {
                 const double t = double(i) / double(bars.size() - 1);
                 const double drift = id == first ? 0.03 * t * std::sin(day * 0.7) : -0.02 * t * std::cos(day * 0.45);
                 bars[i].close = 100.0 * (1.0 + drift + 0.004 * std::sin(double(i) * 0.5 + day));
             }
             return bars;
         });
         panel->resize(900, 520);
         panel->symbolField(0)->setText(QStringLiteral("WALKA"));
         panel->symbolField(1)->setText(QStringLiteral("WALKB"));
         panel->symbolField(2)->setText(QString());
         panel->onInputsChanged();
         EXPECT_GE(panel->curves()[1].size(), 2u);
         return panel;
     }},
};

constexpr int kCases = 40;

// Pairs of painted texts whose boxes meet, one line each. The same text laid twice at one place
// (a shadow) is one text.
QStringList meetingTexts(const testkit::PaintedPage& page) {
    QStringList out;
    for (qsizetype i = 0; i < page.runs.size(); ++i)
        for (qsizetype j = i + 1; j < page.runs.size(); ++j) {
            const testkit::PaintedRun& a = page.runs.at(i);
            const testkit::PaintedRun& b = page.runs.at(j);
            if (a.text.trimmed().isEmpty() || b.text.trimmed().isEmpty())
                continue;
            if (a.text == b.text && (a.box.topLeft() - b.box.topLeft()).manhattanLength() < 1)
                continue;
            const QRectF both = a.box.intersected(b.box);
            if (both.width() > 0 && both.height() > 0)
                out << QStringLiteral("\"%1\" meets \"%2\" (%3 x %4 px)")
                           .arg(a.text, b.text)
                           .arg(both.width(), 0, 'f', 1)
                           .arg(both.height(), 0, 'f', 1);
        }
    return out;
}

class TextsApart : public ::testing::TestWithParam<PanelRow> {};

TEST_P(TextsApart, NoTwoTextsOfThePanelMeetInEitherDirection) {
    const PanelRow& row = GetParam();
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"ar", "en"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        const testkit::TraderLook look;
        for (int day = 0; day < kCases; ++day) {
            const std::unique_ptr<QWidget> panel = row.open(day);
            const QStringList meeting = meetingTexts(testkit::paintedPage(panel.get()));
            // A person looks at the first case, and at any whose texts meet.
            if (day == 0 || !meeting.isEmpty())
                testkit::keepPanelShot(
                    paneltest::picture(panel.get()),
                    QStringLiteral("apart-%1-%2-%3").arg(QLatin1String(row.name)).arg(locale).arg(day));
            EXPECT_TRUE(meeting.isEmpty()) << "case " << day << ":\n" << meeting.join(QLatin1Char('\n')).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, TextsApart, ::testing::ValuesIn(kPanels),
                         [](const ::testing::TestParamInfo<PanelRow>& info) { return std::string(info.param.name); });

// The stand-in's equities at one instant of the day the answers are made for.
struct StandinEquities {
    standin::Market market{[] {
        standin::MarketOptions options;
        options.startNs = (kTodayMs + 14 * 3600000LL) * 1000000;
        return options;
    }()};
    QList<standin::EquitySnapshot> snapshots;
    StandinEquities() {
        standin::EquityBoard board(market);
        snapshots = board.snapshots(kTodayMs + 15 * 3600000LL);
    }
};
StandinEquities& equities() {
    static StandinEquities shared;
    return shared;
}

struct WholeRow {
    const char* name;
    // The panel at its opening size with the stand-in's answer.
    std::function<std::unique_ptr<QWidget>()> open;
};

const WholeRow kWholePanels[] = {
    {"fdaCatalysts",
     []() -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<FdaCatalystWindow>(nullptr);
         panel->resize(900, 520);
         panel->onFetched(standin::fdaCatalystsJson(kTodayMs));
         return panel;
     }},
    {"pennyScanner",
     []() -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<PennyScannerWindow>(nullptr);
         panel->resize(900, 520);
         panel->onFetched(standin::pennyScannerJson(equities().snapshots, kTodayMs));
         return panel;
     }},
    {"marketBoard",
     []() -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<MarketBoardWindow>(nullptr);
         panel->resize(900, 520);
         panel->onFetched(standin::boardCatalogueJson());
         panel->onFetched(standin::boardJson(QStringLiteral("us-live"), {}, equities().snapshots, equities().market,
                                             (kTodayMs + 15 * 3600000LL) * 1000000));
         return panel;
     }},
    {"tipsBreakeven",
     []() -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<TipsBreakevenWindow>(nullptr);
         panel->resize(900, 520);
         panel->onFetched(standin::tipsBreakevenJson(standin::DocumentClock{1, kTodayMs}));
         return panel;
     }},
    {"euMacro", [] { return fedFromStandin<EuMacroWindow>(EuMacroWindow::kPath, 0); }},
    {"intelScreen",
     []() -> std::unique_ptr<QWidget> {
         QHash<QString, double> closes;
         for (const standin::EquitySnapshot& e : equities().snapshots)
             closes.insert(e.symbol, e.prevClose);
         auto panel = std::make_unique<IntelScreenWindow>(nullptr);
         panel->resize(900, 520);
         panel->onFetched(standin::intelScreenJson(kTodayMs + 20 * 3600000LL, closes));
         return panel;
     }},
    {"preMarketScanner",
     []() -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<PreMarketScannerWindow>();
         panel->resize(900, 520);
         panel->onFetched(standin::marketMoversJson(equities().snapshots));
         return panel;
     }},
    {"creditSpreads", [] { return fedFromStandin<CreditSpreadsWindow>(CreditSpreadsWindow::kPath, 0); }},
    {"cotReport", [] { return fedFromStandin<CotReportWindow>(CotReportWindow::kPath, 0); }},
    {"stockScreener",
     []() -> std::unique_ptr<QWidget> {
         auto panel = std::make_unique<StockScreenerWindow>(nullptr, nullptr);
         panel->resize(900, 520);
         panel->onRows(standin::filingScreenerJson(standin::DocumentClock{1, kTodayMs}));
         return panel;
     }},
};

// At the size a panel opens at, with the stand-in's answer, no text it paints is cut by its room
// or runs into another, in English, in Arabic and in the languages whose words run longer: a
// closing note drawn whole into its line was cut mid-word at the panel's edge in French, Italian,
// Portuguese and Spanish; an FDA action word ran into the company's name.
class TextsWhole : public ::testing::TestWithParam<WholeRow> {};

TEST_P(TextsWhole, NoTextOfThePanelIsCutOrRunsIntoAnotherInAnyLanguage) {
    const WholeRow& row = GetParam();
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar", "de", "fr", "it", "pt", "es"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        const testkit::TraderLook look;
        const std::unique_ptr<QWidget> panel = row.open();
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(panel.get()));
        if (!misfits.isEmpty())
            testkit::keepPanelShot(paneltest::picture(panel.get()),
                                   QStringLiteral("whole-%1-%2").arg(QLatin1String(row.name), QLatin1String(locale)));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, TextsWhole, ::testing::ValuesIn(kWholePanels),
                         [](const ::testing::TestParamInfo<WholeRow>& info) { return std::string(info.param.name); });

} // namespace
