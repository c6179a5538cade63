// The indicator windows on their frame, against the real engine's bar registry (bars stored
// under the symbol's FNV-1a id) or a failing stand-in for it: the symbol from the edit and the
// bus, the recompute gated on visibility, the minimum bars of every window at its boundary,
// the empty note after an engine error, the stale state by pixels, and the pictures.
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "PaintedPlaces.h"
#include "KeptPictures.h"
#include "TraderLook.h"
#include "WidgetCaptionFit.h"
#include "panels/indicators/AnchoredVwapWindow.h"
#include "panels/indicators/ChoppinessWindow.h"
#include "panels/indicators/CvdWindow.h"
#include "panels/indicators/DonchianWindow.h"
#include "panels/indicators/FibonacciWindow.h"
#include "panels/indicators/IchimokuWindow.h"
#include "panels/indicators/LevelRails.h"
#include "panels/indicators/ObvWindow.h"
#include "panels/indicators/PatternRecognitionWindow.h"
#include "panels/indicators/PivotPointsWindow.h"
#include "panels/indicators/SRDetectorWindow.h"
#include "panels/indicators/SqueezeWindow.h"
#include "panels/indicators/WilliamsRWindow.h"

#include "app/switches/PaintedTextReport.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "render/dense.h"
#include "render/tests/TextRecorder.h"
#include "shell/SymbolBus.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace quorvane;

namespace {

// A gentle walk with an aggressor split, so that every indicator has something to say.
std::vector<QuorvaneBar> walkBars(int n, double start = 100.0, bool split = true) {
    std::vector<QuorvaneBar> out;
    double close = start;
    for (int i = 0; i < n; ++i) {
        QuorvaneBar b{};
        b.time = 1'700'000'000 + int64_t(i) * 86400;
        b.open = close;
        close += std::sin(i * 0.37) * 1.3 + std::cos(i * 0.11) * 0.6;
        b.close = close;
        b.high = std::max(b.open, b.close) + 0.4 + 0.2 * std::fabs(std::sin(i * 1.7));
        b.low = std::min(b.open, b.close) - 0.4 - 0.2 * std::fabs(std::cos(i * 1.3));
        b.volume = 1000 + 100 * (i % 7);
        if (split) {
            b.buy_volume = b.volume * (b.close >= b.open ? 0.6 : 0.4);
            b.sell_volume = b.volume - b.buy_volume;
        }
        out.push_back(b);
    }
    return out;
}

int countPixels(const QImage& img, const QRect& area, const std::function<bool(QColor)>& pick) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pick(img.pixelColor(x, y)))
                ++n;
    return n;
}

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

bool isColour(QColor c, QColor want) { return c.rgb() == want.rgb(); }

// A window of type W on the engine, made afresh by each call.
template <class W>
std::function<std::unique_ptr<IndicatorWindow>()> maker(EngineHandle* engine) {
    return [engine] { return std::make_unique<W>(engine, nullptr); };
}

class IndicatorWindows : public ::testing::Test {
protected:
    void SetUp() override { BarCache::instance().clearForTest(); }
    void TearDown() override { BarCache::instance().clearForTest(); }

    // Stores bars for a symbol under the id the windows ask for.
    void store(const QString& symbol, const std::vector<QuorvaneBar>& bars) {
        engine.ingestBars(IndicatorWindow::symbolIdOf(symbol), bars);
        BarCache::instance().clearForTest();
    }

    EngineHandle engine;
};

TEST_F(IndicatorWindows, TheSymbolFollowsTheEditAndTheBus) {
    store(QStringLiteral("ESZ5"), walkBars(120));
    SymbolBus bus;
    DonchianWindow w(&engine, &bus);
    EXPECT_EQ(w.symbol(), QStringLiteral("AAPL"));
    EXPECT_FALSE(w.hasData()); // no bars for AAPL: the awaiting note
    EXPECT_EQ(w.headerStatus().text, QStringLiteral("AAPL · —"));
    EXPECT_EQ(w.bodyNote(), QStringLiteral("Awaiting bars for AAPL…"));
    bus.setSymbol(QStringLiteral("ESZ5"));
    EXPECT_EQ(w.symbol(), QStringLiteral("ESZ5"));
    EXPECT_EQ(w.symbolEdit()->text(), QStringLiteral("ESZ5"));
    EXPECT_TRUE(w.hasData());
    EXPECT_TRUE(w.headerStatus().text.startsWith(QStringLiteral("ESZ5 · ")));
    EXPECT_EQ(w.barsTimeMs(), (1'700'000'000LL + 119 * 86400) * 1000);
    const int before = w.recomputeCount();
    emit bus.symbolChanged(QString()); // an empty symbol changes nothing
    EXPECT_EQ(w.recomputeCount(), before);
    w.symbolEdit()->setText(QStringLiteral("  esz5 "));
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("ESZ5"));
    w.symbolEdit()->setText(QStringLiteral("   "));
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("AAPL"));
    EXPECT_EQ(w.symbolEdit()->text(), QStringLiteral("AAPL"));
    EXPECT_EQ(w.symbolEdit()->maxLength(), 8);
    // A spin-box step recomputes at once, shown or not.
    const int count = w.recomputeCount();
    static_cast<QSpinBox*>(w.paramInput(0))->setValue(25);
    EXPECT_EQ(w.recomputeCount(), count + 1);
    EXPECT_EQ(w.entryPeriod(), 25);
}

// A symbol whose bars never moved (halted, untraded) shows a channel with no range, not a long
// breakout to act on.
TEST_F(IndicatorWindows, AHaltedSymbolsChannelReadsNoRange) {
    std::vector<QuorvaneBar> bars = walkBars(120);
    for (QuorvaneBar& b : bars)
        b.open = b.high = b.low = b.close = 42.0;
    store(QStringLiteral("HALTED"), bars);
    DonchianWindow w(&engine, nullptr);
    w.symbolEdit()->setText(QStringLiteral("HALTED"));
    w.onSymbolEdited();
    ASSERT_TRUE(w.hasData());
    EXPECT_EQ(w.headerStatus().text, QStringLiteral("HALTED · NO RANGE"));
    EXPECT_EQ(w.headerStatus().colour, kTextMuted);
}

TEST_F(IndicatorWindows, AHaltedSymbolsSqueezeHasNoMomentumAtAnyPrice) {
    // Every bar at one price: the mean of the window is that price, so the momentum is 0 and
    // reads "waning −" in the long colour. Summed as written, twenty closes of 101.37 or of an
    // index at 98765.43 come out a hair off their own price and a halted symbol read "rising +".
    for (const double price : {101.37, 98765.43, 0.00000003, 42.0}) {
        SCOPED_TRACE(price);
        std::vector<QuorvaneBar> bars = walkBars(120);
        for (QuorvaneBar& b : bars)
            b.open = b.high = b.low = b.close = price;
        store(QStringLiteral("HALTED"), bars);
        SqueezeWindow w(&engine, nullptr);
        w.symbolEdit()->setText(QStringLiteral("HALTED"));
        w.onParamsChanged();
        ASSERT_TRUE(w.hasData());
        EXPECT_EQ(w.result().momentum.back(), 0.0);
        EXPECT_EQ(w.result().bbUpper.back(), price);
        EXPECT_TRUE(w.headerStatus().text.contains(QStringLiteral(" waning − · ")))
            << w.headerStatus().text.toStdString();
        EXPECT_TRUE(w.headerStatus().text.startsWith(QStringLiteral("HALTED · SQUEEZE OFF · mom 0.000")))
            << w.headerStatus().text.toStdString();
        EXPECT_EQ(w.headerStatus().colour, kLong);
    }
}

TEST_F(IndicatorWindows, AHiddenWindowAsksTheEngineNothingAndShowingRecomputesAtOnce) {
    int calls = 0;
    SqueezeWindow w(nullptr, nullptr);
    w.setBarSourceForTest([&](int, uint64_t) {
        ++calls;
        return walkBars(100);
    });
    w.onTick();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(w.gatedRecomputeActive()); // hidden: the 5 s timer does not run
    w.resize(700, 520);
    w.show();
    EXPECT_TRUE(w.gatedRecomputeActive());
    EXPECT_EQ(w.recomputeCount(), 3); // construction, the tick, the show
    w.hide();
    EXPECT_FALSE(w.gatedRecomputeActive());
}

TEST_F(IndicatorWindows, AnEngineErrorGivesTheEmptyNoteAndAStoredCopyTheStaleState) {
    bool fail = true;
    int64_t nowNs = 10'000'000'000;
    BarCache::instance().setClockForTest([&] { return nowNs; });
    AnchoredVwapWindow w(nullptr, nullptr);
    w.resize(700, 480);
    w.setBarSourceForTest([&](int, uint64_t) -> std::vector<QuorvaneBar> {
        if (fail)
            throw EngineError(QuorvaneResult(5), QStringLiteral("getDecimatedBars: registry offline"));
        return walkBars(200);
    });
    w.onTick();
    EXPECT_FALSE(w.hasData());
    EXPECT_FALSE(w.isStale());
    EXPECT_EQ(w.bodyNote(), QStringLiteral("Awaiting bars for AAPL…"));
    fail = false;
    w.onTick();
    ASSERT_TRUE(w.hasData());
    const int64_t computedFrom = w.barsTimeMs();
    const QImage fresh = render(w);
    const QRect plotArea(20, 80, 600, 300);
    EXPECT_GT(countPixels(fresh, plotArea, [](QColor c) { return isColour(c, kBgChart); }), 1000);

    // The engine fails 37 s later: the cache hands out its old copy, which must not look fresh.
    fail = true;
    nowNs += 37'000'000'000;
    w.onTick();
    EXPECT_TRUE(w.isStale());
    EXPECT_FALSE(w.hasData());
    EXPECT_EQ(w.staleAgeMs(), 37'000);
    EXPECT_EQ(w.barsTimeMs(), computedFrom);
    EXPECT_EQ(w.headerStatus().text, QStringLiteral("AAPL · STALE · 37s"));
    EXPECT_EQ(w.headerStatus().colour, kLedReconnecting);
    const QImage stale = render(w);
    EXPECT_EQ(countPixels(stale, plotArea, [](QColor c) { return isColour(c, kBgChart); }), 0) << "no plot of old bars";
    // The note is drawn in the body, and the status word in its own colour in the header.
    EXPECT_GT(countPixels(stale, QRect(0, 60, 700, 420), [](QColor c) { return c.rgb() != kBgCard.rgb(); }), 20);
    EXPECT_GT(countPixels(stale, QRect(350, 28, 350, 22),
                          [](QColor c) { return c.red() > c.blue() + 40 && c.green() > c.blue(); }),
              3);
    BarCache::instance().setClockForTest({});
}

// ---- minimum bars of every window at its boundary ----

struct Boundary {
    const char* name;
    std::function<std::unique_ptr<IndicatorWindow>()> make;
    int below;
};

TEST_F(IndicatorWindows, EveryWindowNeedsItsMinimumBars) {
    const auto with = [](auto make) { return std::function<std::unique_ptr<IndicatorWindow>()>(make); };
    const auto stepped = [](auto* w, int index, int value) {
        if (auto* box = qobject_cast<QSpinBox*>(w->paramInput(index)))
            box->setValue(value);
        return std::unique_ptr<IndicatorWindow>(w);
    };
    const Boundary rows[] = {
        {"donchian 20", with([] { return std::make_unique<DonchianWindow>(nullptr, nullptr); }), 21},
        {"squeeze 20", with([] { return std::make_unique<SqueezeWindow>(nullptr, nullptr); }), 59},
        {"ichimoku", with([] { return std::make_unique<IchimokuWindow>(nullptr, nullptr); }), 79},
        {"chop 14", with([] { return std::make_unique<ChoppinessWindow>(nullptr, nullptr); }), 18},
        {"williams 14", with([] { return std::make_unique<WilliamsRWindow>(nullptr, nullptr); }), 18},
        {"williams 100", with([&] { return stepped(new WilliamsRWindow(nullptr, nullptr), 0, 100); }), 104},
        {"fibonacci 100", with([] { return std::make_unique<FibonacciWindow>(nullptr, nullptr); }), 104},
        {"fibonacci 40", with([&] { return stepped(new FibonacciWindow(nullptr, nullptr), 0, 40); }), 44},
        {"cvd", with([] { return std::make_unique<CvdWindow>(nullptr, nullptr); }), 19},
        {"obv", with([] { return std::make_unique<ObvWindow>(nullptr, nullptr); }), 19},
        {"avwap", with([] { return std::make_unique<AnchoredVwapWindow>(nullptr, nullptr); }), 19},
        {"pivots", with([] { return std::make_unique<PivotPointsWindow>(nullptr, nullptr); }), 9},
        {"s/r 5", with([] { return std::make_unique<SRDetectorWindow>(nullptr, nullptr); }), 33},
        {"s/r 20", with([&] { return stepped(new SRDetectorWindow(nullptr, nullptr), 0, 20); }), 93},
    };
    for (const Boundary& row : rows) {
        for (const int n : {row.below, row.below + 1}) {
            BarCache::instance().clearForTest();
            std::unique_ptr<IndicatorWindow> w = row.make();
            w->setBarSourceForTest([n](int, uint64_t) { return walkBars(n); });
            w->onParamsChanged();
            EXPECT_EQ(w->hasData(), n > row.below) << row.name << " with " << n << " bars";
            if (n == row.below) {
                EXPECT_FALSE(w->bodyNote().isEmpty()) << row.name;
            }
        }
    }
    BarCache::instance().clearForTest();
    SRDetectorWindow sr(nullptr, nullptr);
    sr.setBarSourceForTest([](int, uint64_t) { return walkBars(33); });
    sr.onTick();
    EXPECT_EQ(sr.statusMessage(), QStringLiteral("NOT ENOUGH BARS (33/34)"));
    EXPECT_EQ(sr.headerStatus().text, QStringLiteral("AAPL · NOT ENOUGH BARS (33/34)"));
    EXPECT_EQ(sr.bodyNote(), QStringLiteral("AAPL — not enough bars (33/34)"));
    // In another language the note reads as the desk writes it, the symbol and counts filled in.
    setCurrentLocale(QStringLiteral("ja"));
    EXPECT_EQ(sr.bodyNote(), QStringLiteral("AAPL — \u30d0\u30fc\u4e0d\u8db3 (33/34)"));
    EXPECT_EQ(dense::statusTranslation(sr.headerStatus().text),
              QStringLiteral("AAPL · \u30d0\u30fc\u4e0d\u8db3 (33/34)"));
    setCurrentLocale(QStringLiteral("en"));
}

TEST_F(IndicatorWindows, OnBalanceStatusNeedsTwentyOneBarsAndDivergenceSixty) {
    for (const auto& [n, status, signal] : {std::tuple{20, false, false}, std::tuple{21, true, false},
                                            std::tuple{59, true, false}, std::tuple{60, true, true}}) {
        BarCache::instance().clearForTest();
        ObvWindow w(nullptr, nullptr);
        w.setBarSourceForTest([n = n](int, uint64_t) { return walkBars(n); });
        w.onTick();
        EXPECT_TRUE(w.hasData()) << n;
        EXPECT_EQ(w.headerStatus().text != QStringLiteral("AAPL · —"), status) << n;
        EXPECT_EQ(w.signal() != indicators::Divergence::None, signal) << n;
        if (status && !signal) {
            EXPECT_TRUE(w.headerStatus().text.endsWith(QStringLiteral(" · —"))) << n;
        }
    }
}

TEST_F(IndicatorWindows, BarsWithoutASplitShowANoteNeverAZeroDelta) {
    store(QStringLiteral("NOSPLIT"), walkBars(120, 50, false));
    store(QStringLiteral("SPLIT"), walkBars(120, 50, true));
    CvdWindow w(&engine, nullptr);
    w.resize(700, 480);
    w.symbolEdit()->setText(QStringLiteral("NOSPLIT"));
    w.onSymbolEdited();
    EXPECT_TRUE(w.withoutSplit());
    EXPECT_EQ(w.headerStatus().text, QStringLiteral("NOSPLIT · —"));
    EXPECT_TRUE(w.bodyNote().contains(QStringLiteral("No buy and sell split")));
    const QImage none = render(w);
    EXPECT_EQ(countPixels(none, QRect(8, 60, 680, 400), [](QColor c) { return isColour(c, QColor(5, 5, 8)); }), 0);
    w.symbolEdit()->setText(QStringLiteral("SPLIT"));
    w.onSymbolEdited();
    EXPECT_FALSE(w.withoutSplit());
    EXPECT_TRUE(w.headerStatus().text.startsWith(QStringLiteral("SPLIT · ")));
    const QImage img = render(w);
    // Buy bars above the zero line and sell bars below it in the delta plot.
    // The bars' colour at alpha 200 over the plot's RGB (5, 5, 8).
    const auto tinted = [](QColor want) {
        const auto mix = [](int c, int bg) { return (c * 200 + bg * 55) / 255; };
        return [want, mix](QColor c) {
            return std::abs(c.red() - mix(want.red(), 5)) < 8 && std::abs(c.green() - mix(want.green(), 5)) < 8 &&
                   std::abs(c.blue() - mix(want.blue(), 8)) < 8;
        };
    };
    EXPECT_GT(countPixels(img, QRect(8, 300, 620, 170), tinted(kLong)), 50);
    EXPECT_GT(countPixels(img, QRect(8, 300, 620, 170), tinted(kShort)), 50);
}

TEST_F(IndicatorWindows, PicturesOfTheWindowsHoldTheirPlots) {
    store(QStringLiteral("PIX"), walkBars(250));
    const auto make = [&](const char* name) -> std::unique_ptr<IndicatorWindow> {
        const std::string n(name);
        if (n == "donchian")
            return std::make_unique<DonchianWindow>(&engine, nullptr);
        if (n == "squeeze")
            return std::make_unique<SqueezeWindow>(&engine, nullptr);
        if (n == "ichimoku")
            return std::make_unique<IchimokuWindow>(&engine, nullptr);
        if (n == "chop")
            return std::make_unique<ChoppinessWindow>(&engine, nullptr);
        if (n == "obv")
            return std::make_unique<ObvWindow>(&engine, nullptr);
        if (n == "williams")
            return std::make_unique<WilliamsRWindow>(&engine, nullptr);
        if (n == "fibonacci")
            return std::make_unique<FibonacciWindow>(&engine, nullptr);
        if (n == "pivots")
            return std::make_unique<PivotPointsWindow>(&engine, nullptr);
        return std::make_unique<SRDetectorWindow>(&engine, nullptr);
    };
    for (const char* name :
         {"donchian", "squeeze", "ichimoku", "chop", "obv", "williams", "fibonacci", "pivots", "sr"}) {
        std::unique_ptr<IndicatorWindow> w = make(name);
        w->resize(720, 520);
        w->symbolEdit()->setText(QStringLiteral("pix"));
        w->onSymbolEdited();
        ASSERT_TRUE(w->hasData()) << name;
        EXPECT_TRUE(w->bodyNote().isEmpty()) << name;
        const QImage img = render(*w);
        // Something besides the card and the plot backgrounds is drawn in the body: lines.
        const int ink = countPixels(img, QRect(8, 60, 640, 440), [](QColor c) {
            return c.rgb() != kBgCard.rgb() && c.rgb() != kBgChart.rgb() && c.rgb() != QColor(5, 5, 8).rgb() &&
                   c.rgb() != kBg.rgb();
        });
        EXPECT_GT(ink, 800) << name;
        // A window too narrow for its plot paints no plot background.
        // (The strip's layout would keep a top-level window wider; a squeezed dock need not.)
        w->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        w->setMinimumSize(0, 0);
        w->resize(75, 520);
        ASSERT_EQ(w->width(), 75);
        const QImage narrow = render(*w);
        EXPECT_EQ(countPixels(narrow, QRect(0, 60, 75, 460),
                              [](QColor c) { return isColour(c, kBgChart) || isColour(c, QColor(5, 5, 8)); }),
                  0)
            << name;
    }
}

TEST_F(IndicatorWindows, ThePricePanesCloseCaptionIsTheClosePriceNotACloseButton) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    store(QStringLiteral("PIX"), walkBars(250));
    const struct {
        const char* code;
        const char* price;  // the close price
        const char* button; // the verb a Close button says
    } cases[] = {{"de", "SCHLUSSKURS", "SCHLIESSEN"}, {"ja", "終値", "閉じる"}, {"fr", "CLÔTURE", "FERMER"}};
    for (const bool williams : {false, true}) {
        std::unique_ptr<IndicatorWindow> w;
        if (williams)
            w = std::make_unique<WilliamsRWindow>(&engine, nullptr);
        else
            w = std::make_unique<ChoppinessWindow>(&engine, nullptr);
        w->resize(720, 520);
        w->symbolEdit()->setText(QStringLiteral("pix"));
        w->onSymbolEdited();
        ASSERT_TRUE(w->hasData());
        for (const auto& c : cases) {
            setCurrentLocale(QString::fromLatin1(c.code));
            testing_support::TextRecorder recorder(w->width(), w->height());
            {
                QPainter p(&recorder);
                w->paintContentOnto(p);
            }
            const testing_support::RecordedTexts texts = recorder.snapshot();
            EXPECT_TRUE(texts.says(QString::fromUtf8(c.price)))
                << c.code << ": " << texts.all().join('|').toStdString();
            EXPECT_FALSE(texts.says(QString::fromUtf8(c.button))) << c.code;
        }
        setCurrentLocale(QStringLiteral("en"));
    }
}

// A euro future moves in 0.00005 steps around 1.08: its levels are written with the five decimals
// of its tick, as on its chart and ladder, not as "1.08" and "1.09" for the whole ledger.
TEST_F(IndicatorWindows, LevelsAreWrittenWithTheDecimalsOfTheSymbolsTick) {
    std::vector<QuorvaneBar> bars = walkBars(120);
    for (QuorvaneBar& b : bars)
        for (double* v : {&b.open, &b.high, &b.low, &b.close})
            *v = 1.08 + (*v - 100.0) * 0.0005;
    store(QStringLiteral("6E"), bars);
    const std::size_t n = bars.size();
    const auto painted = [](IndicatorWindow& w) {
        w.resize(900, 620);
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.paintContentOnto(p);
        }
        return recorder.snapshot();
    };
    const auto fifths = [](double v) { return QString::number(v, 'f', 5); };

    // Floor pivots from the prior twenty bars' high and low and the last close.
    PivotPointsWindow pivots(&engine, nullptr);
    pivots.symbolEdit()->setText(QStringLiteral("6E"));
    pivots.onSymbolEdited();
    ASSERT_TRUE(pivots.hasData());
    double high = -1e300, low = 1e300;
    for (std::size_t i = n - 21; i <= n - 2; ++i)
        high = std::max(high, bars[i].high), low = std::min(low, bars[i].low);
    const double close = bars.back().close, pivot = (high + low + close) / 3.0, range = high - low;
    const testing_support::RecordedTexts ledger = painted(pivots);
    for (const double level : {pivot + 2 * range, pivot + range, 2 * pivot - low, pivot, 2 * pivot - high,
                               pivot - range, pivot - 2 * range})
        EXPECT_TRUE(ledger.says(fifths(level))) << fifths(level).toStdString() << " among "
                                                << ledger.all().join('|').toStdString();
    EXPECT_TRUE(pivots.headerStatus().text.contains(QStringLiteral("pivot ") + fifths(pivot)))
        << pivots.headerStatus().text.toStdString();

    // The channel's edges: the highest high and lowest low of the entry window.
    DonchianWindow channel(&engine, nullptr);
    channel.symbolEdit()->setText(QStringLiteral("6E"));
    channel.onSymbolEdited();
    ASSERT_TRUE(channel.hasData());
    const std::size_t entry = std::size_t(channel.paramValue(0));
    double top = -1e300, bottom = 1e300;
    for (std::size_t i = n - entry; i < n; ++i)
        top = std::max(top, bars[i].high), bottom = std::min(bottom, bars[i].low);
    const testing_support::RecordedTexts edges = painted(channel);
    EXPECT_TRUE(edges.says(fifths(top))) << edges.all().join('|').toStdString();
    EXPECT_TRUE(edges.says(fifths(bottom))) << edges.all().join('|').toStdString();
    // Its price axis: a label a grid line, each of its own, not "1.08" ten times.
    QStringList axis;
    const QRegularExpression fifth(QStringLiteral("^1\\.0[0-9]{4}$"));
    for (const QString& t : edges.all())
        if (fifth.match(t.trimmed()).hasMatch() && !axis.contains(t.trimmed()))
            axis << t.trimmed();
    EXPECT_GE(axis.size(), 8) << axis.join('|').toStdString();

    // The swing of the Fibonacci window: the highest high and lowest low of its lookback.
    FibonacciWindow fib(&engine, nullptr);
    fib.symbolEdit()->setText(QStringLiteral("6E"));
    fib.onSymbolEdited();
    ASSERT_TRUE(fib.hasData());
    double swingHigh = -1e300, swingLow = 1e300;
    for (std::size_t i = n - std::size_t(fib.lookback()); i < n; ++i)
        swingHigh = std::max(swingHigh, bars[i].high), swingLow = std::min(swingLow, bars[i].low);
    for (const double edge : {swingHigh, swingLow})
        EXPECT_TRUE(fib.headerStatus().text.contains(fifths(edge))) << fib.headerStatus().text.toStdString();
    EXPECT_TRUE(fib.headerStatus().text.contains(QStringLiteral("range ") + fifths(swingHigh - swingLow)))
        << fib.headerStatus().text.toStdString();

    // The other price statuses write their prices to the fifth decimal too.
    const struct {
        const char* name;
        std::function<std::unique_ptr<IndicatorWindow>()> make;
        const char* pattern;
    } statuses[] = {
        {"ichimoku", [&] { return std::make_unique<IchimokuWindow>(&engine, nullptr); },
         "T 1\\.0[0-9]{4} K 1\\.0[0-9]{4} A 1\\.0[0-9]{4} B 1\\.0[0-9]{4}"},
        {"anchored VWAP", [&] { return std::make_unique<AnchoredVwapWindow>(&engine, nullptr); },
         "AVWAP \\$1\\.0[0-9]{4} · dist -?\\$0\\.[0-9]{5} \\(-?[0-9]+\\.[0-9]{2}σ\\) · ±1σ \\$0\\.[0-9]{5}"},
        {"auto S/R", [&] { return std::make_unique<SRDetectorWindow>(&engine, nullptr); },
         "spot 1\\.0[0-9]{4} · ATR 0\\.[0-9]{5} · band ±0\\.[0-9]{5}"},
        {"squeeze", [&] { return std::make_unique<SqueezeWindow>(&engine, nullptr); }, "mom -?0\\.[0-9]{5} "},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IndicatorWindow> w = c.make();
        w->symbolEdit()->setText(QStringLiteral("6E"));
        w->onSymbolEdited();
        ASSERT_TRUE(w->hasData());
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.pattern)).match(w->headerStatus().text).hasMatch())
            << w->headerStatus().text.toStdString();
    }

    // The swing map's newest pivot in its table.
    PatternRecognitionWindow swings(&engine, nullptr);
    swings.symbolEdit()->setText(QStringLiteral("6E"));
    swings.onParamsChanged();
    ASSERT_TRUE(swings.hasData());
    ASSERT_FALSE(swings.pivots().empty());
    swings.resize(900, 620);
    testing_support::TextRecorder recorder(swings.width(), swings.height());
    swings.render(&recorder);
    const testing_support::RecordedTexts table = recorder.snapshot();
    const double newest = swings.pivots().back().price;
    EXPECT_TRUE(table.says(fifths(newest))) << fifths(newest).toStdString() << " among "
                                            << table.all().join('|').toStdString();
}

// One walk of bars moved to another level and size of price: v -> level + (v - 100) * scale.
std::vector<QuorvaneBar> walkAt(int n, double level, double scale) {
    std::vector<QuorvaneBar> bars = walkBars(n);
    for (QuorvaneBar& b : bars)
        for (double* v : {&b.open, &b.high, &b.low, &b.close})
            *v = level + (*v - 100.0) * scale;
    return bars;
}

TEST_F(IndicatorWindows, PivotDistancesBelowZeroKeepTheirSideOfTheClose) {
    // Crude under zero and a share: a level above the close reads a rise, one below a fall,
    // each as its distance over the close's size.
    const struct {
        const char* symbol;
        double level;
    } rows[] = {{"CL", -40.0}, {"AAPL", 100.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.symbol);
        const QString symbol = QString::fromLatin1(row.symbol);
        store(symbol, walkAt(120, row.level, 1.0));
        PivotPointsWindow w(&engine, nullptr);
        w.symbolEdit()->setText(symbol);
        w.onSymbolEdited();
        ASSERT_TRUE(w.hasData());
        const double spot = w.result().close;
        ASSERT_EQ(spot < 0, row.level < 0);
        w.resize(900, 620);
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.paintContentOnto(p);
        }
        const testing_support::RecordedTexts ledger = recorder.snapshot();
        int above = 0, below = 0;
        for (const indicators::PivotLevel& l : w.result().levels) {
            if (!ledger.all().contains(QString::number(l.price, 'f', 2)))
                continue; // a row under the ledger's height (its rail reads "S3  77.93")
            const double d = (l.price - spot) / std::abs(spot) * 100.0;
            const QString text = (d >= 0 ? QStringLiteral("+") : QString()) + QString::number(d, 'f', 2) + "%";
            EXPECT_TRUE(ledger.all().contains(text)) << l.label << " wants " << text.toStdString() << " among "
                                           << ledger.all().join('|').toStdString();
            (l.price > spot ? above : below) += 1;
        }
        EXPECT_GE(above, 2);
        EXPECT_GE(below, 2);
    }
}

TEST_F(IndicatorWindows, AnchoredVwapBelowZeroWritesItsSignInFrontOfTheCurrency) {
    // Crude in a glut and a share: the VWAP and its distance read "-$56.16" under zero, as money
    // reads everywhere else, never "$-56.16".
    const struct {
        const char* symbol;
        double level;
    } rows[] = {{"CL", -56.0}, {"AAPL", 100.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.symbol);
        const QString symbol = QString::fromLatin1(row.symbol);
        store(symbol, walkAt(120, row.level, 1.0));
        AnchoredVwapWindow w(&engine, nullptr);
        w.symbolEdit()->setText(symbol);
        w.onSymbolEdited();
        ASSERT_TRUE(w.hasData());
        const double vwap = w.result().vwap.back();
        ASSERT_EQ(vwap < 0, row.level < 0);
        const QString status = w.headerStatus().text;
        const QString want = (vwap < 0 ? QStringLiteral("-$") : QStringLiteral("$")) +
                             QString::number(std::abs(vwap), 'f', 2);
        EXPECT_TRUE(status.contains(QStringLiteral("AVWAP ") + want + QStringLiteral(" · dist ")))
            << want.toStdString() << " in " << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("$-"))) << status.toStdString();
    }
}

TEST_F(IndicatorWindows, AutoLevelsOfAFinePriceAreTheSameLevelsAsAtAnyOtherSize) {
    // One walk at a share's size, at the yen future's and at a coin's far under a cent: the
    // band is half an ATR at every size, so each finds the same levels, touched as often.
    const struct {
        const char* symbol;
        double level, scale;
    } rows[] = {{"AAPL", 100.0, 1.0}, {"6J", 0.0068, 0.00001}, {"SHIB", 0.0000132, 0.0000001}};
    std::vector<std::pair<int, int>> reference;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.symbol);
        const QString symbol = QString::fromLatin1(row.symbol);
        store(symbol, walkAt(250, row.level, row.scale));
        SRDetectorWindow w(&engine, nullptr);
        w.symbolEdit()->setText(symbol);
        w.onParamsChanged();
        ASSERT_TRUE(w.hasData());
        const indicators::SrResult& r = w.result();
        EXPECT_NEAR(r.band, r.atr * 0.5, r.atr * 1e-9);
        std::vector<std::pair<int, int>> levels;
        for (const indicators::SrLevel& l : r.levels)
            levels.push_back({l.touches, l.lastTouch});
        if (reference.empty())
            reference = levels;
        EXPECT_GE(levels.size(), 3u);
        EXPECT_EQ(levels, reference);
    }
}

TEST_F(IndicatorWindows, ACoinsMinuteBarsUnderAMillionthAreDrawnAsTheirMoveNotFlat) {
    // SHIB at 0.0000132 moving a few of its 0.00000001 steps a bar: the whole walk spans less than
    // 0.000001. Each window's price axis reads prices of the walk, not a scale up to 1.0000132.
    const std::vector<QuorvaneBar> bars = walkAt(250, 0.0000132, 0.00000001);
    double low = 1e300, high = -1e300;
    for (const QuorvaneBar& b : bars)
        low = std::min(low, b.low), high = std::max(high, b.high);
    ASSERT_LT(high - low, 1e-6);
    store(QStringLiteral("SHIB"), bars);
    const auto with = [](auto make) { return std::function<std::unique_ptr<IndicatorWindow>()>(make); };
    const struct {
        const char* name;
        std::function<std::unique_ptr<IndicatorWindow>()> make;
    } rows[] = {
        {"donchian", with([&] { return std::make_unique<DonchianWindow>(&engine, nullptr); })},
        {"squeeze", with([&] { return std::make_unique<SqueezeWindow>(&engine, nullptr); })},
        {"ichimoku", with([&] { return std::make_unique<IchimokuWindow>(&engine, nullptr); })},
        {"williams", with([&] { return std::make_unique<WilliamsRWindow>(&engine, nullptr); })},
        {"anchored VWAP", with([&] { return std::make_unique<AnchoredVwapWindow>(&engine, nullptr); })},
        {"pivots", with([&] { return std::make_unique<PivotPointsWindow>(&engine, nullptr); })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<IndicatorWindow> w = row.make();
        w->symbolEdit()->setText(QStringLiteral("SHIB"));
        w->onParamsChanged();
        ASSERT_TRUE(w->hasData());
        w->resize(900, 620);
        testing_support::TextRecorder recorder(w->width(), w->height());
        {
            QPainter p(&recorder);
            w->paintContentOnto(p);
        }
        QStringList inside, beyond;
        for (const QString& t : recorder.snapshot().all()) {
            bool number = false;
            const double v = t.trimmed().toDouble(&number);
            if (!number || v <= 0)
                continue;
            // A flat scale of 1 labels its grid 0.2500132, 0.5000132 … (a bar count is no price).
            (v > 2 * high && v < 10 ? beyond : inside) << t.trimmed();
        }
        inside.removeDuplicates();
        EXPECT_TRUE(beyond.isEmpty()) << beyond.join('|').toStdString();
        EXPECT_GE(inside.size(), 3) << inside.join('|').toStdString();
    }
}

TEST_F(IndicatorWindows, AnOscillatorReadsTheSameOnACoinAsOnAShareOrAnIndex) {
    // %R, the choppiness index, the channel's word and the VWAP's z are ratios of price moves,
    // so the same walk read at a coin's 0.00000003, a share's 30 or an index's 30000 says the
    // same. A fixed 0.000000001 taken as "no range" (or as "on the edge") spans most of the
    // coin's whole walk: its %R read MID-ZONE at -50, its chop TRANSITIONING at 50, and every
    // close of it sat on the channel's edge as a breakout.
    const struct {
        const char* name;
        std::function<std::unique_ptr<IndicatorWindow>()> make;
    } rows[] = {
        {"williams", maker<WilliamsRWindow>(&engine)}, {"choppiness", maker<ChoppinessWindow>(&engine)},
        {"donchian", maker<DonchianWindow>(&engine)},  {"anchored VWAP", maker<AnchoredVwapWindow>(&engine)},
        {"pivots", maker<PivotPointsWindow>(&engine)},
    };
    const struct {
        const char* symbol;
        double scale;
    } sizes[] = {{"SHARE", 0.3}, {"COIN", 3e-11}, {"INDEX", 300.0}};
    for (const auto& size : sizes)
        store(QString::fromLatin1(size.symbol), walkAt(250, 100.0 * size.scale, size.scale));
    const QRegularExpression money(QStringLiteral("\\$-?[0-9.]+"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList reads;
        for (const auto& size : sizes) {
            std::unique_ptr<IndicatorWindow> w = row.make();
            w->symbolEdit()->setText(QString::fromLatin1(size.symbol));
            w->onParamsChanged();
            ASSERT_TRUE(w->hasData()) << size.symbol;
            // The VWAP's own prices differ with the size, and the pivots' (its word is last); the
            // words and the ratios must not.
            const QString status = w->headerStatus().text;
            reads << (row.name == std::string("pivots") ? status.section(QStringLiteral(" · "), -1)
                                                        : status.section(QStringLiteral(" · "), 1))
                         .replace(money, QStringLiteral("$"));
        }
        EXPECT_EQ(reads[1].toStdString(), reads[0].toStdString()) << "coin";
        EXPECT_EQ(reads[2].toStdString(), reads[0].toStdString()) << "index";
    }
}

TEST_F(IndicatorWindows, PivotMethodSwitchRecomputesFromSevenToNineLevels) {
    store(QStringLiteral("PIV"), walkBars(100));
    PivotPointsWindow w(&engine, nullptr);
    w.symbolEdit()->setText(QStringLiteral("PIV"));
    w.onParamsChanged();
    ASSERT_EQ(w.result().levels.size(), 7u);
    EXPECT_TRUE(w.headerStatus().text.startsWith(QStringLiteral("PIV · FLOOR · spot ")));
    static_cast<QComboBox*>(w.paramInput(0))->setCurrentIndex(1);
    EXPECT_EQ(w.result().levels.size(), 9u);
    EXPECT_TRUE(w.headerStatus().text.endsWith(QStringLiteral("· AT PIVOT")));
    EXPECT_EQ(PivotPointsWindow::levelColour(QStringLiteral("H3")), kShort);
    EXPECT_EQ(PivotPointsWindow::levelColour(QStringLiteral("L1")), kLong);
    EXPECT_EQ(PivotPointsWindow::levelColour(QStringLiteral("P")), kAccentMag);
}

TEST_F(IndicatorWindows, StatusWordsOfTheLastBar) {
    // The last bar closes at the highest high of the entry channel.
    std::vector<QuorvaneBar> bars = walkBars(60);
    double top = 0;
    for (std::size_t i = bars.size() - 20; i < bars.size(); ++i)
        top = std::max(top, bars[i].high);
    bars.back().high = top + 1;
    bars.back().close = top + 1;
    DonchianWindow d(nullptr, nullptr);
    d.setBarSourceForTest([&](int, uint64_t) { return bars; });
    const int count = d.recomputeCount();
    d.onTick(); // the channel's tick works only while the window is shown
    EXPECT_EQ(d.recomputeCount(), count);
    d.onParamsChanged();
    EXPECT_EQ(d.headerStatus().text, QStringLiteral("AAPL · LONG BREAKOUT"));
    EXPECT_EQ(d.headerStatus().colour, kLong);
    EXPECT_EQ(SqueezeWindow::momentumWord(0, 0), QStringLiteral("waning −"));
    EXPECT_EQ(SqueezeWindow::momentumWord(2, 1), QStringLiteral("rising +"));
    EXPECT_EQ(SqueezeWindow::momentumWord(-2, -1), QStringLiteral("rising −"));
    BarCache::instance().clearForTest();
    WilliamsRWindow r(nullptr, nullptr);
    r.setBarSourceForTest([&](int, uint64_t) { return bars; });
    r.onTick();
    EXPECT_EQ(r.headerStatus().text, QStringLiteral("AAPL · %R(14) · OVERBOUGHT · 0.0"));
}

// ---- the pattern window's own timers ----

// A pattern window on a walk of `n` bars and a clock the test sets, computed once.
struct WalkedPatternWindow {
    int n = 120;
    int64_t now = 1'800'000'000'000;
    PatternRecognitionWindow w{nullptr, nullptr};
    WalkedPatternWindow() {
        w.setClockForTest([this] { return now; });
        w.setBarSourceForTest([this](int, uint64_t) { return walkBars(n); });
        w.recompute();
    }
};

TEST_F(IndicatorWindows, PatternWindowRecomputesEveryFifthTickWhileShownAndFlashesNewPivots) {
    WalkedPatternWindow walked;
    int& n = walked.n;
    int64_t& now = walked.now;
    PatternRecognitionWindow& w = walked.w;
    ASSERT_TRUE(w.hasData());
    ASSERT_FALSE(w.pivots().empty());
    EXPECT_TRUE(w.flashDeadlines().isEmpty()); // the first computation flashes nothing
    const int start = w.recomputeCount();
    for (int i = 0; i < 10; ++i)
        w.secondTick(); // hidden: nothing
    EXPECT_EQ(w.recomputeCount(), start);
    EXPECT_EQ(w.tickCount(), 0);
    w.resize(700, 520);
    w.show();
    for (int i = 0; i < 4; ++i)
        w.secondTick();
    EXPECT_EQ(w.recomputeCount(), start);
    // More bars: the fifth tick recomputes and the pivots not seen before flash.
    n = 160;
    BarCache::instance().clearForTest();
    w.secondTick();
    EXPECT_EQ(w.recomputeCount(), start + 1);
    ASSERT_FALSE(w.flashDeadlines().isEmpty());
    EXPECT_TRUE(w.flashRunning());
    for (auto it = w.flashDeadlines().cbegin(); it != w.flashDeadlines().cend(); ++it)
        EXPECT_EQ(it.value(), now + 120);
    // The flash timer stops itself once every deadline has passed.
    now += 200;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.flashRunning(); }, 2000));
    const QImage img = render(w);
    EXPECT_GT(countPixels(img, QRect(10, 92, 680, 200), [](QColor c) { return c.rgb() != kBg.rgb(); }), 500);
    // The symbol edit upper-cases and trims; a blank edit is AAPL again.
    w.symbolEdit()->setText(QStringLiteral("  es "));
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("ES"));
    w.symbolEdit()->setText(QString());
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("AAPL"));
    // Below 4 × pivot length + 5 bars the window waits.
    n = 24;
    BarCache::instance().clearForTest();
    w.recompute();
    EXPECT_FALSE(w.hasData());
    n = 25;
    BarCache::instance().clearForTest();
    w.recompute();
    EXPECT_TRUE(w.hasData());
}

// New pivots that flash just before the machine's clock is set back an hour stop flashing as
// they would have: their rows were washed, and the 33 ms repaint ran, for the hour.
TEST_F(IndicatorWindows, PatternWindowsFlashEndsWhenTheClockIsSetBack) {
    WalkedPatternWindow walked;
    PatternRecognitionWindow& w = walked.w;
    w.resize(700, 520);
    w.show();
    walked.n = 160;
    BarCache::instance().clearForTest();
    for (int i = 0; i < 5 && !w.flashRunning(); ++i)
        w.secondTick();
    ASSERT_TRUE(w.flashRunning()) << "the new pivots flash";
    walked.now -= 3'600'000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.flashRunning(); }, 60000)) << "the flash's repaint stops";
}

} // namespace

namespace {

// A window destroyed while a trader is typing into its symbol edit: the edit reports editingFinished as
// the base widget hides it, after the window itself is gone; that must not reach the window.
TEST_F(IndicatorWindows, ClosingAWindowWithItsSymbolEditFocusedReachesNothingGone) {
    int fetches = 0;
    const auto focusAndDestroy = [&](QWidget* w, QLineEdit* edit) {
        w->resize(700, 520);
        w->show();
        QApplication::setActiveWindow(w);
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
        QTest::keyClicks(edit, QStringLiteral("x")); // typed, not yet finished
        const int before = fetches;
        delete w;
        EXPECT_EQ(fetches, before);
    };
    auto* squeeze = new SqueezeWindow(nullptr, nullptr);
    squeeze->setBarSourceForTest([&](int, uint64_t) {
        ++fetches;
        return walkBars(100);
    });
    focusAndDestroy(squeeze, squeeze->symbolEdit());
    auto* patterns = new PatternRecognitionWindow(nullptr, nullptr);
    patterns->setBarSourceForTest([&](int, uint64_t) {
        ++fetches;
        return walkBars(100);
    });
    focusAndDestroy(patterns, patterns->symbolEdit());
}

} // namespace

// The pattern window's structure word is its own, not data: the trader reads it in his language.
TEST_F(IndicatorWindows, ThePatternWindowsStructureReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    PatternRecognitionWindow w(nullptr, nullptr);
    w.setBarSourceForTest([](int, uint64_t) { return walkBars(120); });
    w.resize(900, 520);
    w.recompute();
    ASSERT_TRUE(w.hasData());
    const QStringList words = {QStringLiteral("UPTREND"), QStringLiteral("DOWNTREND"), QStringLiteral("RANGING")};
    for (const char* code : {"ja", "de", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(w);
        int shown = 0;
        for (const QString& word : words) {
            EXPECT_FALSE(texts.says(word)) << "painted in English: " << word.toStdString();
            shown += texts.says(tr_(word)) ? 1 : 0;
        }
        EXPECT_EQ(shown, 1) << texts.all().join('|').toStdString();
    }
}

// ---- the status lines in the trader's language ----

namespace {

// A window's own words in its status: the state words (each a row of its own) and the English
// around the figures that a composed line must never keep in another language.
struct StatusWords {
    const char* name;
    std::function<std::unique_ptr<IndicatorWindow>()> make;
    QStringList states;
    QStringList fragments;
};

// Whether the painted runs say the text. Right-to-left text is laid out in runs of one script
// and direction, in visual order, so there each word in a script other than Latin is looked for
// on its own; a text all in Latin letters is looked for whole.
bool saysInItsScript(const testing_support::RecordedTexts& texts, const QString& text) {
    QStringList ownScript;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (std::any_of(word.begin(), word.end(),
                        [](QChar ch) { return ch.isLetter() && ch.script() != QChar::Script_Latin; }))
            ownScript << word;
    if (ownScript.isEmpty() || texts.says(text))
        return texts.says(text);
    return std::all_of(ownScript.begin(), ownScript.end(), [&](const QString& w) { return texts.says(w); });
}

} // namespace

TEST_F(IndicatorWindows, EveryStatusLineReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    store(QStringLiteral("AAPL"), walkBars(250));
    const StatusWords cases[] = {
        {"anchored VWAP",
         maker<AnchoredVwapWindow>(&engine),
         {QStringLiteral("ABOVE"), QStringLiteral("BELOW"), QStringLiteral("AT VWAP")},
         {QStringLiteral("dist $"), QStringLiteral("bars")}},
        {"ichimoku",
         maker<IchimokuWindow>(&engine),
         {QStringLiteral("STRONG BULL"), QStringLiteral("STRONG BEAR"), QStringLiteral("ABOVE CLOUD"),
          QStringLiteral("BELOW CLOUD"), QStringLiteral("IN CLOUD")},
         {QStringLiteral("cloud b")}},
        {"williams %R",
         maker<WilliamsRWindow>(&engine),
         {QStringLiteral("OVERBOUGHT"), QStringLiteral("OVERSOLD"), QStringLiteral("MID-ZONE")},
         {}},
        {"squeeze",
         maker<SqueezeWindow>(&engine),
         {QStringLiteral("SQUEEZE ON"), QStringLiteral("SQUEEZE OFF"), QStringLiteral("rising +"),
          QStringLiteral("waning +"), QStringLiteral("rising −"), QStringLiteral("waning −")},
         {QStringLiteral("mom "), QStringLiteral("bars")}},
        {"auto S/R",
         maker<SRDetectorWindow>(&engine),
         {QStringLiteral("MID-RANGE"), QStringLiteral("ABOVE SUPPORT"), QStringLiteral("INTO RESISTANCE")},
         {QStringLiteral("spot "), QStringLiteral("band ±"), QStringLiteral("levels")}},
        {"OBV",
         maker<ObvWindow>(&engine),
         {QStringLiteral("BEARISH — price HH, OBV LH (distribution)"),
          QStringLiteral("BULLISH — price LL, OBV HL (accumulation)"), QStringLiteral("In-line")},
         {}},
        {"CVD",
         maker<CvdWindow>(&engine),
         {QStringLiteral("BEARISH DIV"), QStringLiteral("BULLISH DIV"), QStringLiteral("BUY FLOW"),
          QStringLiteral("SELL FLOW"), QStringLiteral("FLAT")},
         {QStringLiteral("cum Δ"), QStringLiteral("last "), QStringLiteral("bars")}},
        {"choppiness",
         maker<ChoppinessWindow>(&engine),
         {QStringLiteral("STRONG TREND"), QStringLiteral("CHOPPY"), QStringLiteral("TRANSITIONING")},
         {}},
        {"donchian",
         maker<DonchianWindow>(&engine),
         {QStringLiteral("LONG BREAKOUT"), QStringLiteral("SHORT BREAKOUT"), QStringLiteral("TRAIL CEILING"),
          QStringLiteral("TRAIL FLOOR"), QStringLiteral("INSIDE")},
         {}},
        {"fibonacci",
         maker<FibonacciWindow>(&engine),
         {QStringLiteral("UPTREND"), QStringLiteral("DOWNTREND")},
         {QStringLiteral("swing "), QStringLiteral("range ")}},
    };
    for (const StatusWords& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IndicatorWindow> w = c.make();
        // Wide enough that the header shows the whole status rather than its elided head.
        w->resize(1800, 520);
        ASSERT_TRUE(w->hasData());
        const QString english = w->headerStatus().text;
        QStringList states, fragments;
        for (const QString& s : c.states)
            if (english.contains(s))
                states << s;
        for (const QString& f : c.fragments)
            if (english.contains(f))
                fragments << f;
        ASSERT_FALSE(states.isEmpty()) << english.toStdString();
        for (const char* code : {"ja", "de", "ar"}) {
            SCOPED_TRACE(code);
            setCurrentLocale(QString::fromLatin1(code));
            testing_support::TextRecorder recorder(w->width(), w->height());
            {
                QPainter p(&recorder);
                w->paintContentOnto(p);
            }
            const testing_support::RecordedTexts texts = recorder.snapshot();
            const std::string seen = texts.all().join('|').toStdString();
            // The window composes its status in the language itself: the header's reading of a
            // line by its " · " parts is only the fallback for service sentences.
            const QString status = w->headerStatus().text;
            for (const QString& s : states) {
                const QString shown = tr_(s);
                if (QLatin1String(code) != QLatin1String("de"))
                    EXPECT_NE(shown, s) << "no row for " << s.toStdString();
                EXPECT_TRUE(saysInItsScript(texts, shown)) << shown.toStdString() << " in " << seen;
                if (shown != s) {
                    EXPECT_FALSE(texts.says(s)) << "painted in English: " << s.toStdString() << " in " << seen;
                    EXPECT_FALSE(status.contains(s)) << status.toStdString();
                }
            }
            for (const QString& f : fragments) {
                EXPECT_FALSE(texts.says(f)) << "painted in English: " << f.toStdString() << " in " << seen;
                EXPECT_FALSE(status.contains(f)) << status.toStdString();
            }
            // The level rails name support and resistance in the trader's words, not by English initials.
            for (const QString& t : texts.all())
                EXPECT_FALSE(QRegularExpression(QStringLiteral("^[SR] \\d")).match(t).hasMatch())
                    << t.toStdString();
        }
        setCurrentLocale(QStringLiteral("en"));
    }
}

// The cloud's "now" names the last bar's line, which the time axis places left to right on every
// desk: the places report marks it so, while the key over the plot and the header are laid against
// the panel.
TEST_F(IndicatorWindows, TheCloudsNowIsMarkedAsPlacedByItsTimeAxis) {
    store(QStringLiteral("AAPL"), walkBars(250));
    IchimokuWindow ichimoku(&engine, nullptr);
    CvdWindow cvd(&engine, nullptr);
    // What each text of a panel is laid against, by its text (a plot's frame left out).
    const auto placesOf = [](QWidget& w) {
        w.resize(900, 520);
        w.show(); // the report reads a panel as a trader has it open
        QHash<QString, QStringList> places;
        for (const testkit::PlacedRun& r : testkit::placedRuns(&w))
            places[r.text.trimmed()] << r.place.section(QLatin1Char(' '), 0, 0);
        return places;
    };
    ASSERT_TRUE(ichimoku.hasData());
    const QHash<QString, QStringList> places = placesOf(ichimoku);
    const std::string all = QStringList(places.keys()).join('|').toStdString();
    EXPECT_EQ(places.value(QStringLiteral("now")), QStringList{QStringLiteral("axis")}) << all;
    EXPECT_EQ(places.value(QStringLiteral("ICHIMOKU CLOUD")), QStringList{QStringLiteral("panel")}) << all;
    // A key stands at its plot's edge: in a pane under another, or beside the price scale, that is
    // not the panel's, and an Arabic key is measured from where the plot ends.
    EXPECT_EQ(places.value(QStringLiteral("close white · A/B blue/red · Tenkan magenta · Kijun/Chikou dim")),
              QStringList{QStringLiteral("plot")})
        << all;
    ASSERT_TRUE(cvd.hasData());
    const QHash<QString, QStringList> cvdPlaces = placesOf(cvd);
    const std::string cvdAll = QStringList(cvdPlaces.keys()).join('|').toStdString();
    // (The key's Greek letter is a run of its own, as in the header.)
    for (const char* run : {"cum", "white · close grey"})
        EXPECT_EQ(cvdPlaces.value(QString::fromUtf8(run)).value(0), QStringLiteral("plot")) << run << " in " << cvdAll;
    EXPECT_EQ(cvdPlaces.value(QStringLiteral("per-bar delta · buy blue / sell red")), QStringList{QStringLiteral("plot")})
        << cvdAll;
}

// The stale state of the frame reads in the trader's language, its age in his unit of seconds.
TEST_F(IndicatorWindows, TheStaleStateReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    bool fail = false;
    int64_t nowNs = 10'000'000'000;
    BarCache::instance().setClockForTest([&] { return nowNs; });
    ChoppinessWindow w(nullptr, nullptr);
    w.resize(1200, 480);
    w.setBarSourceForTest([&](int, uint64_t) -> std::vector<QuorvaneBar> {
        if (fail)
            throw EngineError(QuorvaneResult(5), QStringLiteral("getDecimatedBars: registry offline"));
        return walkBars(200);
    });
    w.onTick();
    ASSERT_TRUE(w.hasData());
    fail = true;
    nowNs += 37'000'000'000;
    w.onTick();
    ASSERT_TRUE(w.isStale());
    const struct {
        const char* code;
        const char* status;
    } cases[] = {{"ja", "AAPL · 古い · 37秒"}, {"de", "AAPL · VERALTET · 37 s"}, {"ar", "AAPL · قديم · 37 ث"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(w.headerStatus().text, QString::fromUtf8(c.status));
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        EXPECT_TRUE(saysInItsScript(texts, QString::fromUtf8(c.status))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.says(QStringLiteral("STALE"))) << texts.all().join('|').toStdString();
    }
    BarCache::instance().setClockForTest({});
}

// The level ledger names each level's side in the trader's words, and the longest of them is
// painted whole: no "レジスタンス" cut to "レジスタン" by a column made for "RESIST".
TEST_F(IndicatorWindows, TheLevelLedgersSideIsPaintedWholeInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    store(QStringLiteral("AAPL"), walkBars(250));
    SRDetectorWindow w(&engine, nullptr);
    w.resize(900, 520);
    ASSERT_TRUE(w.hasData());
    ASSERT_FALSE(w.result().levels.empty());
    const struct {
        const char* code;
        const char* word; // the longer of the two sides in that language
        bool support;
    } cases[] = {{"ja", "レジスタンス", false}, {"de", "UNTERSTÜTZUNG", true}, {"fr", "RÉSISTANCE", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        const QString word = QString::fromUtf8(c.word);
        ASSERT_EQ(tr_(c.support ? "SUPPORT" : "RESIST"), word);
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.paintContentOnto(p);
        }
        const testing_support::RecordedText* run = recorder.snapshot().find(word);
        ASSERT_NE(run, nullptr) << recorder.snapshot().all().join('|').toStdString();
        // The ink of the word reaches as far right as the whole word is wide, not to an elision before it.
        QImage img(w.size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            w.paintContentOnto(p);
        }
        const QColor side = c.support ? kLong : kShort;
        const int baseline = int(run->pos.y());
        const int right = 12 + QFontMetrics(monoFont(8, true), &img).horizontalAdvance(word);
        EXPECT_GT(countPixels(img, QRect(QPoint(right - 8, baseline - 10), QPoint(right, baseline + 1)),
                              [&](QColor px) { return std::abs(px.red() - side.red()) + std::abs(px.green() - side.green()) +
                                                          std::abs(px.blue() - side.blue()) < 120; }),
                  3)
            << "the end of " << c.word << " at x " << right;
    }
}

// The retracement levels' labels and the caption under them read from the plot's right edge on an
// Arabic desk, from its left edge on an English one; the labels' figures keep their order.
TEST_F(IndicatorWindows, AnArabicDeskReadsTheRetracementLabelsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    store(QStringLiteral("AAPL"), walkBars(250));
    FibonacciWindow w(&engine, nullptr);
    w.resize(900, 520);
    ASSERT_TRUE(w.hasData());
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            w.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        // A person looks at the levels the way the check saw them.
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty()) {
            QImage picture(w.size(), QImage::Format_ARGB32);
            picture.fill(Qt::black);
            QPainter p(&picture);
            w.paintContentOnto(p);
            picture.save(QDir(dir).filePath(QStringLiteral("fibonacci-%1.png").arg(arabic ? "ar" : "en")));
        }
        const QString caption = tr_("fib retracements · blue low · red high · magenta 50/61.8");
        int levels = 0, captions = 0;
        for (const testing_support::RecordedText& t : texts.texts()) {
            const bool level = t.text.startsWith(QStringLiteral("61.8% \u2014 ")) ||
                               t.text.startsWith(QStringLiteral("50.0% \u2014 "));
            const bool ofCaption = t.text.trimmed().size() >= 3 && caption.contains(t.text.trimmed());
            if (!level && !ofCaption)
                continue;
            (level ? levels : captions) += 1;
            EXPECT_EQ(t.pos.x() + t.width / 2 > w.width() / 2.0, arabic) << t.text.toStdString() << " at " << t.pos.x();
        }
        EXPECT_EQ(levels, 2) << texts.all().join('|').toStdString();
        EXPECT_GT(captions, 0) << texts.all().join('|').toStdString();
    }
}

// The indicators' titles in Arabic name the study in Arabic words, the desk abbreviation kept
// beside it where traders use one.
TEST_F(IndicatorWindows, TheStudiesTitlesReadInArabic) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    store(QStringLiteral("AAPL"), walkBars(250));
    const struct {
        const char* name;
        std::function<std::unique_ptr<IndicatorWindow>()> make;
        const char* english;
        const char* arabic;
    } cases[] = {
        {"squeeze", maker<SqueezeWindow>(&engine), "Squeeze", "الانضغاط"},
        {"choppiness", maker<ChoppinessWindow>(&engine), "Choppiness", "مؤشر التذبذب"},
        {"OBV", maker<ObvWindow>(&engine), "On-Balance Volume", "حجم التداول المتوازن (OBV)"},
    };
    setCurrentLocale(QStringLiteral("ar"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IndicatorWindow> w = c.make();
        w->resize(900, 520);
        testing_support::TextRecorder recorder(w->width(), w->height());
        {
            QPainter p(&recorder);
            w->paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        EXPECT_TRUE(saysInItsScript(texts, QString::fromUtf8(c.arabic))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.all().join(QString()).contains(QString::fromLatin1(c.english), Qt::CaseInsensitive))
            << texts.all().join('|').toStdString();
    }
}

// A ledger caption longer in the trader's language than its column ("BERÜHRUNGEN" over a
// column of touch counts) is elided at its end, so that its start still names the column.
TEST(LedgerCaptions, ACaptionWiderThanItsColumnIsElidedAtItsEnd) {
    const struct {
        const char* caption;
        int width; // of the column
        Qt::Alignment align;
    } cases[] = {{"BERÜHRUNGEN", 30, Qt::AlignRight}, {"UNTERSTÜTZUNG", 40, Qt::AlignLeft}, {"レジスタンス", 20, Qt::AlignLeft}};
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        testing_support::TextRecorder recorder(400, 40);
        {
            QPainter p(&recorder);
            paintLedgerCaptions(p, 400, 0, {{caption, 100, 100 + c.width, c.align}});
        }
        const QStringList texts = recorder.snapshot().all();
        ASSERT_EQ(texts.size(), 1) << c.caption;
        EXPECT_NE(texts.front(), caption) << c.caption;
        EXPECT_TRUE(texts.front().endsWith(QChar(0x2026))) << texts.front().toStdString();
        EXPECT_TRUE(caption.startsWith(texts.front().chopped(1))) << texts.front().toStdString();
    }
}

// Daily bars swinging in a range every twelve days, each bar's high and low a third of a point past
// its close: the pivots stand beyond the closes' reach, and every two highs or lows within a month
// make a double.
std::vector<QuorvaneBar> wideRangeBars(int count) {
    std::vector<QuorvaneBar> out;
    for (int i = 0; i < count; ++i) {
        QuorvaneBar b{};
        b.time = 1'700'000'000 + int64_t(i) * 86400;
        b.close = 100 + 2 * std::sin(i * 2 * M_PI / 12) + 0.01 * (i % 3);
        b.open = b.close;
        b.high = b.close + 0.35;
        b.low = b.close - 0.35;
        b.volume = 1000;
        out.push_back(b);
    }
    return out;
}

// The swing map holds its pivots: the dots of the highest highs and the lowest lows, and their
// doubles' lines, stand inside the map, none on the banner over it; and the doubles are labelled
// apart from the tags, the latest top and bottom at least, on either desk.
// The swing map's tags and its doubles' labels stand at their pivots' bars and prices, where the
// map's time puts them on every desk: the places report says so for the mirror scan, while the
// pivots' table above reads from the panel's edges.
// The status's distance from the VWAP reads as the desk writes an amount: "dist -$…" for a
// close under it, never "$-…".
TEST_F(IndicatorWindows, TheVwapDistanceKeepsItsSignInFrontOfTheCurrency) {
    const struct {
        double lastClose;
        const char* reads;
    } rows[] = {{20.0, "dist -$"}, {400.0, "dist $"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.lastClose);
        BarCache::instance().clearForTest(); // each row's own bars, not the last row's copy
        std::vector<QuorvaneBar> bars = walkBars(200);
        bars.back().close = r.lastClose;
        bars.back().high = std::max(bars.back().high, r.lastClose);
        bars.back().low = std::min(bars.back().low, r.lastClose);
        AnchoredVwapWindow w(nullptr, nullptr);
        w.resize(700, 480);
        w.setBarSourceForTest([&](int, uint64_t) { return bars; });
        w.onTick();
        ASSERT_TRUE(w.hasData());
        const QString status = w.headerStatus().text;
        EXPECT_TRUE(status.contains(QLatin1String(r.reads))) << status.toStdString();
        EXPECT_FALSE(status.contains(QLatin1String("$-"))) << status.toStdString();
    }
}

// A chart key's band on an Arabic desk reads "±1σ/±2σ" with each sign in front of its figure,
// as the English key does: the sign's glyph stands left of the 1 it belongs to.
TEST_F(IndicatorWindows, AnArabicKeysBandKeepsItsSignInFront) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    AnchoredVwapWindow w(nullptr, nullptr);
    w.resize(700, 480);
    w.setBarSourceForTest([](int, uint64_t) { return walkBars(200); });
    w.onTick();
    ASSERT_TRUE(w.hasData());
    const QList<testkit::PaintedRun> runs = testkit::paintedPage(&w).runs;
    QStringList all;
    for (const testkit::PaintedRun& r : runs)
        all << r.text;
    const auto sign = std::find_if(runs.cbegin(), runs.cend(),
                                   [](const testkit::PaintedRun& r) { return r.text.contains(QChar(0x00b1)); });
    ASSERT_NE(sign, runs.cend()) << all.join('|').toStdString();
    if (sign->text.contains(QStringLiteral("\u00b11")))
        return;
    const auto one = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
        return r.text.startsWith(QLatin1Char('1')) && std::abs(r.box.top() - sign->box.top()) < 2;
    });
    ASSERT_NE(one, runs.cend()) << all.join('|').toStdString();
    EXPECT_LE(sign->box.right(), one->box.left() + 0.5)
        << "the sign at " << sign->box.left() << ", its figure at " << one->box.left();
}

TEST_F(IndicatorWindows, TheSwingMapsTagsAndLabelsAreMarkedAsPlacedByItsBars) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        PatternRecognitionWindow w(nullptr, nullptr);
        w.setBarSourceForTest([](int, uint64_t) { return wideRangeBars(120); });
        w.resize(900, 560);
        w.symbolEdit()->setText(arabic ? QStringLiteral("WIDEAR") : QStringLiteral("WIDEEN"));
        w.onParamsChanged();
        ASSERT_TRUE(w.hasData());
        w.show();
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(&w);
        const QString banner = tr_("CLOSE + SWING MAP");
        const auto map = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PlacedRun& r) {
            return r.text.trimmed().size() >= 3 && banner.contains(r.text.trimmed());
        });
        ASSERT_NE(map, runs.cend());
        EXPECT_EQ(map->place.toStdString(), "panel");
        int inMap = 0;
        for (const testkit::PlacedRun& r : runs)
            if (r.box.top() > map->box.bottom() && r.box.bottom() < w.height() - 22 && !r.text.trimmed().isEmpty()) {
                ++inMap;
                EXPECT_EQ(r.place.toStdString(), "axis") << r.text.toStdString();
            }
        EXPECT_GT(inMap, 6);
        for (const QString& text : {tr_("TAG"), tr_("RANGE POSITION"), tr_("RECENT SWING PIVOTS")})
            EXPECT_EQ(testkit::placesOf(runs, text), QStringList{QStringLiteral("panel")}) << text.toStdString();
    }
}

// The pivot table's heads stand apart enough to read as five heads on either desk: the price's
// head, set against its figures' end, and the range position's, over its bars, read as one
// "PRICE RANGE POSITION" when they stood 5 px apart.
TEST_F(IndicatorWindows, ThePivotTablesHeadsReadApartOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        PatternRecognitionWindow w(nullptr, nullptr);
        w.setBarSourceForTest([](int, uint64_t) { return wideRangeBars(120); });
        w.resize(900, 560);
        w.symbolEdit()->setText(arabic ? QStringLiteral("HEADSAR") : QStringLiteral("HEADSEN"));
        w.onParamsChanged();
        ASSERT_TRUE(w.hasData());
        w.show();
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(&w);
        QList<QRect> heads;
        for (const char* head : {"TAG", "SIDE", "BAR", "PRICE", "RANGE POSITION"}) {
            const QString shown = tr_(head);
            // The table's head row: below the banner, above the first row (the header's fields
            // and the swing map's tags hold some of these words too).
            const auto it = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PlacedRun& r) {
                return r.text.trimmed() == shown && r.box.top() > 80 && r.box.bottom() < 110;
            });
            ASSERT_NE(it, runs.cend()) << head;
            heads << it->box;
        }
        std::sort(heads.begin(), heads.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        // Two letters of the heads' face between any two of them.
        const int apart = 2 * QFontMetrics(monoFont(7.5, true)).horizontalAdvance(QLatin1Char('M'));
        for (qsizetype i = 1; i < heads.size(); ++i)
            EXPECT_GE(heads[i].left() - heads[i - 1].right() - 1, apart)
                << "heads at x " << heads[i - 1].left() << " and " << heads[i].left();
    }
}

TEST_F(IndicatorWindows, TheSwingMapHoldsItsPivotsAndLabelsItsDoubles) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        PatternRecognitionWindow w(nullptr, nullptr);
        w.setBarSourceForTest([](int, uint64_t) { return wideRangeBars(120); });
        w.resize(900, 560);
        // A symbol of its own, as the bar cache keeps a symbol's bars.
        w.symbolEdit()->setText(arabic ? QStringLiteral("WIDEAR") : QStringLiteral("WIDEEN"));
        w.onParamsChanged();
        ASSERT_TRUE(w.hasData());
        ASSERT_GE(w.patterns().size(), 6u);
        const QList<testkit::PaintedRun> runs = testkit::paintedPage(&w).runs;
        for (const char* label : {"DOUBLE TOP", "DOUBLE BOTTOM"}) {
            const QString shown = tr_(label);
            EXPECT_TRUE(std::any_of(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
                return r.text.trimmed() == shown;
            })) << label;
        }
        const QString banner = tr_("CLOSE + SWING MAP");
        const auto map = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
            return r.text.trimmed().size() >= 3 && banner.contains(r.text.trimmed());
        });
        ASSERT_NE(map, runs.cend());
        QImage picture(w.size(), QImage::Format_ARGB32_Premultiplied);
        w.render(&picture);
        const auto like = [](QRgb a, const QColor& b) {
            return std::abs(qRed(a) - b.red()) <= 24 && std::abs(qGreen(a) - b.green()) <= 24 &&
                   std::abs(qBlue(a) - b.blue()) <= 24;
        };
        // The banner's band beside its own words.
        int onBanner = 0;
        for (int y = int(map->box.top()); y <= int(map->box.bottom()); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (x >= map->box.left() - 2 && x <= map->box.right() + 2)
                    continue;
                const QRgb px = picture.pixel(x, y);
                onBanner += like(px, kLong) || like(px, kShort) || like(px, kChart4) ? 1 : 0;
            }
        EXPECT_EQ(onBanner, 0) << "pivots' pixels on the banner";
    }
}

// The swing map keeps time left to right on an Arabic desk, and each pivot's tag stands on the
// reading side of its dot: after it in English, ending before it in Arabic.
TEST_F(IndicatorWindows, AnArabicDeskReadsEachSwingTagBeforeItsDot) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QList<QRectF> tags[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        PatternRecognitionWindow w(nullptr, nullptr);
        w.setBarSourceForTest([](int, uint64_t) { return walkBars(120); });
        w.resize(900, 560);
        w.recompute();
        ASSERT_TRUE(w.hasData());
        const QList<testkit::PaintedRun> runs = testkit::paintedPage(&w).runs;
        const QString banner = tr_("CLOSE + SWING MAP");
        const auto map = std::find_if(runs.cbegin(), runs.cend(), [&](const testkit::PaintedRun& r) {
            return r.text.trimmed().size() >= 3 && banner.contains(r.text.trimmed());
        });
        ASSERT_NE(map, runs.cend());
        for (auto it = map; it != runs.cend(); ++it) {
            const bool tag = it->text == QLatin1String("HH") || it->text == QLatin1String("HL") ||
                             it->text == QLatin1String("LH") || it->text == QLatin1String("LL");
            if (tag && it->box.top() > map->box.bottom() && it->box.bottom() < w.height() - 23)
                tags[arabic] << it->box;
        }
    }
    ASSERT_GT(tags[0].size(), 2);
    ASSERT_EQ(tags[1].size(), tags[0].size());
    for (qsizetype i = 0; i < tags[0].size(); ++i)
        EXPECT_NEAR(tags[1][i].right(), tags[0][i].left() - 8, 1.5) << "tag " << i << " at " << tags[0][i].left();
}

namespace {

// Where a series through slots 0..n-1 passes, sampled along its segments, in the plot's pixels.
QList<QPointF> tracePoints(const graph::Plot& plot, const std::vector<double>& values) {
    QList<QPointF> out;
    const int n = int(values.size());
    for (int i = 0; i + 1 < n; ++i)
        for (int k = 0; k < 8; ++k) {
            const double t = k / 8.0;
            out << QPointF(
                IndicatorWindow::slotX(plot, i + t, n),
                IndicatorWindow::valueY(plot, values[std::size_t(i)] * (1 - t) + values[std::size_t(i + 1)] * t));
        }
    return out;
}

// Auto S/R opens into the desk's right column, 346 px at the window's opening size beside the
// panels opened there before it. Its one parameter row held it to 560 px, so the column widened
// over the chart to hold it: there its parameters wrap onto a second row, the header and the
// ledger stand under them, and every caption shown or painted reads whole, in English and in
// German (the longest labels), as on a wide window.
TEST_F(IndicatorWindows, AutoLevelsReadWholeInTheDesksRightColumn) {
    constexpr int kRightColumn = 346;
    const testkit::TraderLook look;
    const i18n_testing::EnglishAfterScope english;
    store(QStringLiteral("AAPL"), walkBars(250));
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        setCurrentLocale(QString::fromLatin1(language));
        for (const int width : {kRightColumn, 720}) {
            SCOPED_TRACE(width);
            SRDetectorWindow w(&engine, nullptr);
            EXPECT_LE(std::max(w.minimumWidth(), w.minimumSizeHint().width()), kRightColumn);
            w.resize(width, 798);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            ASSERT_TRUE(w.hasData());
            ASSERT_EQ(w.width(), width);
            const int strip = w.stripHeight();
            if (width == kRightColumn)
                EXPECT_GT(strip, IndicatorWindow::kStripHeight) << "the parameters wrap in the column";
            for (QWidget* field : w.findChildren<QWidget*>())
                if (field->isVisible() && field->parentWidget() != &w && field->window() == &w)
                    EXPECT_LE(field->mapTo(&w, QPoint(0, field->height())).y(), strip)
                        << field->metaObject()->className() << " stands below the strip";
            for (const QString& cut : testkit::captionsCutShort(w))
                ADD_FAILURE() << cut.toStdString();
            const testkit::PaintedPage page = testkit::paintedPage(&w);
            for (const QString& misfit : testkit::misfitRuns(page))
                ADD_FAILURE() << misfit.toStdString();
            int ledgerRows = 0;
            for (const testkit::PaintedRun& run : page.runs) {
                EXPECT_GE(run.box.top(), strip - 1) << "\"" << run.text.toStdString() << "\" under the strip";
                if (run.text == tr_("SUPPORT") || run.text == tr_("RESIST"))
                    ++ledgerRows;
            }
            EXPECT_GT(ledgerRows, 0) << "the ledger names each level's side whole";
            testkit::keepPicture(w.grab().toImage(), QStringLiteral("sr-detector-%1-%2.png").arg(language).arg(width));
        }
    }
}

} // namespace

// An Arabic desk reads an indicator chart's key at the plot's right edge, where the newest bars
// stand: the key takes a place the series leave free, so the latest bars are never under it
// (a close that ends at the top, at the bottom, or swings over the whole height at the end). An
// English desk keeps it in the top left corner as it always stood.
TEST(IndicatorKey, TheKeyNeverLiesOverTheNewestBars) {
    const graph::Plot plot{8, 50, 600, 200, 0, 100};
    const QString key = QStringLiteral("cum Δ white · close grey");
    const auto series = [](const std::function<double(int)>& f) {
        std::vector<double> v(120);
        for (int i = 0; i < 120; ++i)
            v[std::size_t(i)] = f(i);
        return v;
    };
    const struct {
        const char* what;
        std::vector<double> values;
    } cases[] = {
        {"ends at the top", series([](int i) { return 20 + 80.0 * i / 119; })},
        {"ends at the bottom", series([](int i) { return 100 - 100.0 * i / 119; })},
        {"swings over the whole height at the end",
         series([](int i) { return i < 80 ? 50.0 : (i % 2 ? 0.0 : 100.0); })},
        {"keeps to the middle", series([](int) { return 50.0; })},
    };
    QImage img(640, 300, QImage::Format_ARGB32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPainter p(&img);
        p.setLayoutDirection(Qt::RightToLeft);
        const QRectF box = IndicatorWindow::legendBox(p, plot, key, {5, 13}, {{&c.values, plot, 120}});
        EXPECT_GE(box.top(), plot.y);
        EXPECT_LE(box.bottom(), plot.y + plot.h);
        const QList<QPointF> trace = tracePoints(plot, c.values);
        for (qsizetype k = trace.size() * 2 / 3; k < trace.size(); ++k)
            ASSERT_FALSE(box.adjusted(-1, -1, 1, 1).contains(trace.at(k)))
                << "the key " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
                << " over the newest bars at " << trace.at(k).x() << "," << trace.at(k).y();
        if (std::string(c.what) == "keeps to the middle")
            EXPECT_NEAR(box.right(), plot.x + plot.w - 5, 1) << "a free corner keeps the key there";
        p.setLayoutDirection(Qt::LeftToRight);
        const QRectF english = IndicatorWindow::legendBox(p, plot, key, {5, 13}, {{&c.values, plot, 120}});
        EXPECT_EQ(english.topLeft(), IndicatorWindow::legendBox(p, plot, key).topLeft());
        EXPECT_EQ(english.x(), plot.x + 5);
    }
}

// The CVD panel on an Arabic desk, its cumulative delta climbing to the top at the end: no white
// pixel of that line inside its key's box, which still reads from the right half.
TEST_F(IndicatorWindows, AnArabicCvdKeyLeavesTheNewestBarsInSight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        CvdWindow w(nullptr, nullptr);
        w.resize(900, 520);
        w.setBarSourceForTest([](int, uint64_t) {
            std::vector<QuorvaneBar> bars = walkBars(160);
            // Buyers take the last fifth: the cumulative delta and the close end at their tops.
            for (std::size_t i = 128; i < bars.size(); ++i) {
                bars[i].buy_volume = bars[i].volume * 0.95;
                bars[i].sell_volume = bars[i].volume * 0.05;
                bars[i].close = bars[i - 1].close + 2.5;
                bars[i].high = bars[i].close + 0.5;
            }
            return bars;
        });
        w.show(); // the report reads a panel as a trader has it open
        w.onTick();
        ASSERT_TRUE(w.hasData());
        QImage img(w.size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            p.setLayoutDirection(w.layoutDirection());
            w.render(&p);
        }
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(&w);
        const QString said = tr_("cum Δ white · close grey");
        QRect keyBox;
        for (const testkit::PlacedRun& r : runs)
            if (r.place.startsWith(QLatin1String("plot")) && said.contains(r.text.trimmed()) &&
                !r.text.trimmed().isEmpty())
                keyBox = keyBox.united(r.box);
        ASSERT_FALSE(keyBox.isEmpty()) << said.toStdString();
        if (std::string(locale) == "en") {
            // An English desk keeps its key in the top left corner, over the oldest bars.
            EXPECT_LT(keyBox.right(), 450);
            continue;
        }
        EXPECT_GT(keyBox.left(), 450) << "read from the right";
        const int white = countPixels(img, keyBox, [](QColor c) {
            return std::min({c.red(), c.green(), c.blue()}) > 200;
        });
        EXPECT_EQ(white, 0) << "the cumulative line under the key at " << keyBox.x() << "," << keyBox.y() << " "
                            << keyBox.width() << "x" << keyBox.height();
    }
}

// An Arabic key that starts with a code reads from the right as the panel paints it (its cached
// picture has no direction of its own): the cumulative delta's "Δ" first, at the right of the
// words that follow it ("Δ التراكمي أبيض · الإغلاق رمادي"), not at their left where it is read last.
TEST_F(IndicatorWindows, AnArabicKeyStartingWithACodeReadsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    CvdWindow w(nullptr, nullptr);
    w.resize(900, 520);
    w.setBarSourceForTest([](int, uint64_t) { return walkBars(160); });
    w.onTick();
    ASSERT_TRUE(w.hasData());
    const QString key = tr_("cum Δ white · close grey");
    ASSERT_TRUE(key.startsWith(QChar(0x0394))) << "the fixture needs the Arabic row that starts with the code";
    testing_support::TextRecorder recorder(900, 520);
    {
        QPainter p(&recorder); // as the panel's cache is painted: no direction set
        w.paintContentOnto(p);
    }
    const testing_support::RecordedTexts texts = recorder.snapshot();
    const auto xOf = [&](const QString& text) {
        for (const testing_support::RecordedText& t : texts.texts())
            if (t.colour == kTextDimmed && t.text.trimmed() == text.trimmed())
                return t.pos.x();
        return -1.0;
    };
    const double delta = xOf(QStringLiteral("\u0394")), words = xOf(key.mid(1));
    ASSERT_GE(delta, 0) << texts.all().join('|').toStdString();
    ASSERT_GE(words, 0) << texts.all().join('|').toStdString();
    EXPECT_GT(delta, words) << "the code stands at the right of its words";
}
