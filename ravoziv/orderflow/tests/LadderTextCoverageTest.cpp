// The ladder's figures and captions laid from their kept glyph coverage: every frame of a ladder
// fed prints bouncing between bid and ask, book changes and basket pushes, kept frame after kept
// frame, is pixel for pixel the same ladder drawn whole with every text drawn by Qt, in both
// themes and at two sizes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <map>
#include <memory>
#include <random>

#include "LadderTestBooks.h"
#include "LocaleScope.h"
#include "PixelDifference.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "data/feeds/BasketTypes.h"
#include "market/GexLevel.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/TextCoverage.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

// Named, so that the batch this file is built in shares none of its names.
namespace laddertextcoverage {

using ladderbooks::bookOf;
using ladderbooks::Side;

QList<Mag7Leg> legsOf(std::mt19937& rng) {
    QList<Mag7Leg> out;
    std::uniform_real_distribution<double> move(-1, 1);
    for (char c = 'A'; c < 'A' + 7; ++c)
        out.append({QStringLiteral("L") + QChar(c), QChar(c), move(rng), 1.0, 0.0});
    return out;
}

int pixelsApart(const QImage& a, const QImage& b) { return quorvane::testkit::differ(a, b).pixels; }

struct Case {
    const char* what;
    Theme theme;
    int w, h;
};

class LadderTextCoverage : public ::testing::TestWithParam<Case> {};

TEST_P(LadderTextCoverage, EachFrameEqualsTheLadderDrawnWholeWithQtsTexts) {
    const Case& c = GetParam();
    testkit::Sandbox sandbox;
    i18n_testing::EnglishAfterScope english;
    const bool light = c.theme == Theme::Light;
    applyTheme(c.theme);
    applyDomPalette(light);
    hdr::applyHeaderPalette(light);
    int64_t now = 1765000000000;
    fixedNowMsRef() = now;
    // The ladder as a trader runs it, and its twin drawn whole each frame with Qt's texts.
    DomV2Window ladder(nullptr, nullptr), twin(nullptr, nullptr);
    for (DomV2Window* l : {&ladder, &twin}) {
        l->resize(c.w, c.h);
        l->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return l->resizeSettled(); }, 5000));
    }
    Side bids, asks;
    const double bid = 5000.00;
    for (int i = 0; i < 40; ++i) {
        bids[bid - 0.25 * i] = 10 + (i * 7) % 23;
        asks[bid + 0.25 + 0.25 * i] = 12 + (i * 5) % 19;
    }
    std::mt19937 rng(7);
    const QList<Mag7Leg> first = legsOf(rng);
    for (DomV2Window* l : {&ladder, &twin}) {
        l->ingestDepthSnapshot(QStringLiteral("ES"), bookOf(bids, asks));
        l->setGexLevels({{5003.00, QString(), 2}, {4996.50, QString(), 0}, {5020.00, QString(), 1}});
        l->setMag7State(first, 1.0, {}, 0.5);
        for (int i = 0; i < 200; ++i)
            l->ingestTrade(QStringLiteral("ES"), (i & 1) ? bid + 0.25 : bid, 1 + i % 3, i & 1);
    }
    const uint64_t laidBefore = canvas_detail::textsLaidFromCoverage();
    for (int k = 0; k < 30; ++k) {
        now += 55;
        fixedNowMsRef() = now;
        std::mt19937 step{uint32_t(k)};
        for (int j = 0; j < 3; ++j) {
            const int level = int(step() % 12);
            (step() & 1 ? bids[bid - 0.25 * level] : asks[bid + 0.25 + 0.25 * level]) = 5 + step() % 40;
        }
        const QList<Mag7Leg> pushed = legsOf(step);
        for (DomV2Window* l : {&ladder, &twin}) {
            l->ingestDepthSnapshot(QStringLiteral("ES"), bookOf(bids, asks));
            l->ingestTrade(QStringLiteral("ES"), (k & 1) ? bid + 0.25 : bid, 1 + k % 4, k & 1);
            if (k % 9 == 0)
                l->setMag7State(pushed, 1.0, {}, 0.5);
        }
        // The print's frame, as the desk runs it; the twin forgets its kept frame and draws whole.
        const uint64_t frames = ladder.frameCount();
        ladder.tickForPrints();
        ladder.frameTick();
        if (ladder.frameCount() == frames) {
            ASSERT_TRUE(ladder.renderRasterFrame());
        }
        twin.forgetKeptFrame();
        canvas_detail::suspendTextCoverage(true);
        const bool drawn = twin.renderRasterFrame();
        canvas_detail::suspendTextCoverage(false);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(pixelsApart(ladder.rasterImage(), twin.rasterImage()), 0) << c.what << " frame " << k;
    }
    // The figures were laid from their coverage, not left to Qt.
    EXPECT_GT(canvas_detail::textsLaidFromCoverage() - laidBefore, 300u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Themes, LadderTextCoverage,
                         ::testing::Values(Case{"dark", Theme::Dark, 362, 437}, Case{"light", Theme::Light, 597, 611}));

} // namespace laddertextcoverage
