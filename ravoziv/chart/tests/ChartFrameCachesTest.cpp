// The chart's frame caches: a header text is shaped once and served from the cache while it
// repeats, the cache stays bounded however many texts a session shows (prices and countdowns
// change every second), and a dropped chart layer is defined afresh by the next frame.
#include "ChartStudyFixture.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartScene.h"
#include "chart/ChartShapedText.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkTextBlob.h"

#include <string>

using namespace quorvane;
using namespace quorvane::studytest;

TEST_F(ChartStudyTest, ShapedTextsAreReusedWhileTheyRepeatAndTheCacheStaysBounded) {
    ChartShapedText caches;
    const SkFont font;
    const ChartShapedText::ShapedText first = caches.shaped(font, 0, "5013.75");
    ASSERT_TRUE(first.blob);
    EXPECT_GT(first.width, 0.0f);
    const int held = caches.count();
    struct Case {
        const char* what;
        int variant;
        const char* text;
        bool same;
    };
    const Case cases[] = {
        {"the same text again", 0, "5013.75", true},
        {"the same text in the pill's variant", 1, "5013.75", false},
        {"another price", 0, "5014.00", false},
    };
    for (const Case& c : cases) {
        const ChartShapedText::ShapedText& t = caches.shaped(font, c.variant, c.text);
        ASSERT_TRUE(t.blob) << c.what;
        EXPECT_EQ(t.blob->uniqueID() == first.blob->uniqueID(), c.same) << c.what;
    }
    EXPECT_EQ(caches.count(), held + 2) << "only the new texts were shaped";

    // A long session: every countdown second is a new text.
    for (int i = 0; i < 5000; ++i)
        caches.shaped(font, 0, ("\xC2\xB7 " + std::to_string(i / 60) + ":" + std::to_string(i % 60)).c_str());
    EXPECT_LE(caches.count(), 769);
    EXPECT_GT(caches.count(), 0);
}

TEST_F(ChartStudyTest, ADroppedChartLayerIsDefinedAgainByTheNextFrameAndChangesTheBase) {
    auto chart = loadedChart(120);
    ChartFrameCaches& caches = chart->frameCaches();
    ASSERT_TRUE(caches.layerRecorded());
    const uint64_t base = chart->scene().computeBaseKey();
    chart->invalidateLayer();
    EXPECT_FALSE(caches.layerRecorded());
    EXPECT_FALSE(caches.layerImage());
    EXPECT_NE(chart->scene().computeBaseKey(), base) << "a base composed over the old layer is never reused";
    chart->scene().prepareFrame();
    EXPECT_TRUE(caches.layerRecorded());
}
