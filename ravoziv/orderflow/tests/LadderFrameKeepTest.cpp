// The ladder's kept frame: a book update draws only what it changed, and every frame equals,
// byte for byte, the frame a ladder draws whole from the same state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "LocaleScope.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "market/GexLevel.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kT0 = 1765000000000;

// A book as the trader's feed sends it: size by price on each side.
using Side = std::map<double, double>;

QJsonObject bookOf(const Side& bids, const Side& asks) {
    QJsonArray b, a;
    for (auto it = bids.rbegin(); it != bids.rend(); ++it)
        b.append(QJsonObject{{"price", it->first}, {"size", it->second}});
    for (const auto& [price, size] : asks)
        a.append(QJsonObject{{"price", price}, {"size", size}});
    return QJsonObject{{"symbol", "ES"}, {"bids", b}, {"asks", a}};
}

// As the terminal's theme switch does: the palettes, then every open ladder repaints in them.
void applyPalettes(bool light) {
    applyTheme(light ? Theme::Light : Theme::Dark);
    applyDomPalette(light);
    hdr::applyHeaderPalette(light);
    refreshAllDomPalettes();
}

class LadderFrameKeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kT0;
        applyPalettes(false);
        for (int i = 0; i < 10; ++i) {
            bids[5000.00 - 0.25 * i] = 10 + 3 * i;
            asks[5000.25 + 0.25 * i] = 12 + 2 * i;
        }
    }
    void TearDown() override {
        applyPalettes(false);
        fixedNowMsRef() = 0;
    }
    std::unique_ptr<DomV2Window> ladderOfSize(int w, int h) {
        auto ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
        ladder->resize(w, h);
        ladder->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ladder->resizeSettled(); }, 5000));
        return ladder;
    }
    void send(DomV2Window& ladder) const { ladder.ingestDepthSnapshot(QStringLiteral("ES"), bookOf(bids, asks)); }

    testkit::Sandbox sandbox;
    i18n_testing::EnglishAfterScope english;

public:
    Side bids, asks;
};

// Two ladders take the same books and prints: one keeps its frame, the other draws each frame
// whole. Each step's picture must be the same in both, pixel for pixel.
TEST_F(LadderFrameKeepTest, EachFrameAfterABookUpdateEqualsTheFrameDrawnWhole) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&, DomV2Window&)> apply; // on each ladder
        std::function<void(LadderFrameKeepTest&)> book;                // once, before
        bool cut;                                                      // drawn again in part
    };
    const auto none = [](LadderFrameKeepTest&, DomV2Window&) {};
    const auto same = [](LadderFrameKeepTest&) {};
    const Step steps[] = {
        {"the first book", none, same, false},
        {"the same book again", none, same, true},
        {"a few sizes change",
         none,
         [](LadderFrameKeepTest& t) {
             t.bids[4999.50] += 7;
             t.asks[5000.75] -= 5;
         },
         true},
        {"the best bid moves up a tick, which moves every row's fade",
         none,
         [](LadderFrameKeepTest& t) {
             t.asks.erase(5000.25);
             t.bids[5000.25] = 4;
         },
         false},
        {"a print", [](LadderFrameKeepTest&, DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.50, 3, true); },
         same, false},
        {"gamma levels arrive, one by the session lines and two beyond the view",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setGexLevels({{5000.50, QString(), 2}, {5012.00, QString(), 0}, {4980.00, QString(), 1}});
         },
         same, false},
        {"the best ask moves down a tick under the last print",
         none,
         [](LadderFrameKeepTest& t) { t.asks[5000.25] = 6; },
         true},
        {"a level empties", none, [](LadderFrameKeepTest& t) { t.bids[4999.25] = 0; }, true},
        {"a level appears beyond the view", none, [](LadderFrameKeepTest& t) { t.asks[5040.00] = 99; }, true},
        {"a size grows past every other",
         none, [](LadderFrameKeepTest& t) { t.asks[5001.00] = 400; }, false},
        {"the view recentres on the best bid",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             // As a trader does: a double click on the prices.
             const QRectF bid = l.hitRect(DomV2Window::Hit::BidColumn), ask = l.hitRect(DomV2Window::Hit::AskColumn);
             QTest::mouseDClick(&l, Qt::LeftButton, {},
                                QPoint(int((bid.right() + ask.left()) / 2), int(l.rowsTop() + 5 * l.rowHeight())));
         },
         [](LadderFrameKeepTest& t) {
             t.bids.erase(4997.75);
             t.bids[4999.00] = 0;
         },
         false},
        {"a size after the recentre", none, [](LadderFrameKeepTest& t) { t.bids[4999.75] += 1; }, true},
        {"the theme turns light", [](LadderFrameKeepTest&, DomV2Window&) {}, [](LadderFrameKeepTest&) { applyPalettes(true); },
         false},
        {"a size in the light theme", none, [](LadderFrameKeepTest& t) { t.asks[5000.50] += 2; }, true},
        {"the desk turns Arabic", none,
         [](LadderFrameKeepTest&) {
             applyPalettes(false);
             setCurrentLocale(QStringLiteral("ar"));
         },
         false},
        {"a size on the Arabic desk", none, [](LadderFrameKeepTest& t) { t.bids[4999.50] -= 2; }, true},
    };

    for (const QSize size : {QSize(420, 860), QSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        setCurrentLocale(QStringLiteral("en"));
        applyPalettes(false);
        SetUp();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // A new scale redraws the rows at most every 50 ms of the ladder's clock.
            now += 60;
            fixedNowMsRef() = now;
            step.book(*this);
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                step.apply(*this, *ladder);
                send(*ladder);
            }
            whole->forgetKeptFrame();
            ASSERT_TRUE(kept->renderRasterFrame());
            ASSERT_TRUE(whole->renderRasterFrame());
            const QImage& a = kept->rasterImage();
            const QImage& b = whole->rasterImage();
            ASSERT_EQ(a.size(), b.size());
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differing, 0) << "pixels of the kept frame that the whole frame draws otherwise";
            const qint64 all = qint64(a.width()) * a.height();
            if (step.cut)
                EXPECT_LT(kept->lastFramePixelsDrawn(), all / 2) << "a book update draws again only what it changed";
        }
    }
}

} // namespace
