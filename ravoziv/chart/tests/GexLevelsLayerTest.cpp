// The key gamma levels on their own, handed pushed levels and a frame as the chart hands them: a
// line in the level's colour from the plot's left (or the ladder's lane) to its plate at the right
// limit, the plate kept off the session box, a marker at the edge for a level beyond the view, and
// the status line in place of levels that did not come; the plates and markers in the trader's
// language while the levels keep their English keys.
#include "chart/ChartEdgeLanes.h"
#include "chart/ChartGexData.h"
#include "chart/ChartTheme.h"
#include "chart/DepthHeatLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/Viewport.h"
#include "chart/VolumeProfileLayer.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

#include <QImage>
#include <QRectF>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kPlateWidth = 800, kPlateHeight = 400;
constexpr uint32_t kCallWall = 0x4090e0, kPutWall = 0xe04060;

QRgb plateRgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// Prices 90..110 over the plot's 400 pixels: 105 sits at y 100, 95 at y 300.
struct Levels {
    ChartGexData data;
    GexLevelsLayer layer{data};
    VolumeProfileLayer profiles; // no bars: no profile to agree
    DepthHeatLayer heat;         // an empty book: no shelves
    ChartTheme theme;
    GexLevelsLayer::Inputs in;

    Levels() {
        in.plotWidth = kPlateWidth;
        in.plotHeight = kPlateHeight;
        in.shownLo = 90;
        in.shownHi = 110;
        in.visibleCount = 100;
        in.tickSize = 0.25;
        in.decimals = 2;
        in.symbol = QStringLiteral("ES");
        in.lanes = lanes(false);
        in.profiles = &profiles;
        in.heat = &heat;
        in.theme = &theme;
    }
    static ChartEdgeLanes lanes(bool ladder) {
        ChartEdgeLaneWishes w;
        w.plotWidth = kPlateWidth;
        w.plotHeight = kPlateHeight;
        w.ladder = ladder;
        w.ladderPos = 2;
        return arbitrateEdgeLanes(w);
    }
    QImage paint(Qt::GlobalColor under = Qt::transparent) {
        layer.setInputs(in);
        CoordinateMapper m;
        m.plotHeight = kPlateHeight;
        m.priceHi = 110;
        m.priceSpan = 20;
        QImage img(kPlateWidth, kPlateHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(under);
        sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kPlateWidth, kPlateHeight),
                                                          img.bits(), size_t(img.bytesPerLine()));
        layer.paint(surface->getCanvas(), m);
        surface->endPainting();
        return img;
    }
};

} // namespace

TEST(GexLevels, ALevelInViewIsALineToItsPlateAtTheRightLimit) {
    struct Case {
        const char* what;
        bool ladder;            // a ladder lane on the left
        float box[4];           // the session box of the last frame
        int lineFrom;           // the first x the line covers
        float plateRight;       // the plate's right edge
        int clearX;             // an x on the level's row left untouched
    };
    const Case cases[] = {
        {"across the plot to the right limit", false, {0, 0, 0, 0}, 0, 796, -1},
        {"from the ladder's lane", true, {0, 0, 0, 0}, 274, 796, 200},
        {"left of the session box", false, {600, 80, 796, 160}, 0, 596, 700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Levels l;
        l.in.lanes = Levels::lanes(k.ladder);
        std::copy_n(k.box, 4, l.in.sessionBox);
        l.data.setLevels({RavozivGexLevel{105, QStringLiteral("CALL WALL"), 0}});
        const QImage img = l.paint();
        ASSERT_EQ(l.layer.plates().size(), 1u);
        const GexLevelsLayer::PlateHit& plate = l.layer.plates()[0];
        EXPECT_TRUE(plate.shown);
        EXPECT_FLOAT_EQ(plate.lineY, 100);
        EXPECT_FLOAT_EQ(plate.right, k.plateRight);
        EXPECT_EQ(plateRgb(img, k.lineFrom + 2, 100), kCallWall);
        EXPECT_EQ(plateRgb(img, int(plate.left) - 6, 100), kCallWall) << "up to the plate";
        EXPECT_EQ(plateRgb(img, int(plate.right) - 1, 95), l.theme.bgPanel & 0xFFFFFF) << "the plate's ground";
        EXPECT_EQ(qAlpha(img.pixel(int(plate.right) + 1, 100)), 0);
        if (k.clearX >= 0)
            EXPECT_EQ(qAlpha(img.pixel(k.clearX, 100)), 0);
    }
}

TEST(GexLevels, BeyondTheViewAMarkerAndWithoutLevelsTheStatusLine) {
    {
        SCOPED_TRACE("a level above the view");
        Levels l;
        l.data.setLevels({RavozivGexLevel{130, QStringLiteral("PUT WALL"), 1}});
        const QImage img = l.paint();
        EXPECT_TRUE(l.layer.plates().empty());
        int marked = 0, below = 0;
        for (int y = 0; y < kPlateHeight; ++y)
            for (int x = 0; x < kPlateWidth; ++x)
                if (std::abs(qRed(img.pixel(x, y)) - 0xe0) <= 8 && std::abs(qGreen(img.pixel(x, y)) - 0x40) <= 8 &&
                    std::abs(qBlue(img.pixel(x, y)) - 0x60) <= 8)
                    (y < 30 ? marked : below) += 1;
        EXPECT_GT(marked, 0) << "the marker at the top edge in the level's colour";
        EXPECT_EQ(below, 0);
    }
    {
        SCOPED_TRACE("no levels: the status in its box at the top right");
        Levels l;
        l.data.setStatus(QStringLiteral("GEX: sign in"));
        // Over black the box is its colour at 80 %.
        const QImage img = l.paint(Qt::black);
        const QRgb box = img.pixel(kPlateWidth - 8, 5);
        EXPECT_NEAR(qRed(box), 0x1e * 0xcc / 255, 2);
        EXPECT_NEAR(qGreen(box), 0x14 * 0xcc / 255, 2);
        EXPECT_NEAR(qBlue(box), 0x10 * 0xcc / 255, 2);
        EXPECT_EQ(plateRgb(img, kPlateWidth - 8, 25), 0u) << "one line high";
        l.data.setStatus(QString());
        EXPECT_EQ(plateRgb(l.paint(Qt::black), kPlateWidth - 8, 5), 0u);
    }
    {
        SCOPED_TRACE("levels stand in for the status");
        Levels l;
        l.data.setStatus(QStringLiteral("GEX: sign in"));
        l.data.setLevels({RavozivGexLevel{95, QStringLiteral("PUT WALL"), 1}});
        const QImage img = l.paint();
        EXPECT_EQ(qAlpha(img.pixel(kPlateWidth - 8, 5)), 0);
        EXPECT_EQ(plateRgb(img, 10, 300), kPutWall);
    }
}

namespace {

// The runs a canvas drew while a paint was watched.
struct DrawnRun {
    std::string text;
    QRectF box;
    int missingGlyphs = 0;
};
std::vector<DrawnRun>& drawnRuns() {
    static std::vector<DrawnRun> runs;
    return runs;
}
void keepDrawnRun(const SkDrawnText& drawn) {
    drawnRuns().push_back({std::string(drawn.text), drawn.box, drawn.missingGlyphs});
}
// The runs a canvas draws while a test watches, their texts copied.
std::vector<SkDrawnText>& watchedRuns() {
    static std::vector<SkDrawnText> runs;
    return runs;
}
std::vector<std::string>& watchedTexts() {
    static std::vector<std::string> texts;
    return texts;
}
void watchRun(const SkDrawnText& drawn) {
    watchedRuns().push_back(drawn);
    watchedTexts().emplace_back(drawn.text);
}

} // namespace

// A level's label is the key that alerts, the journal and the chart's menu read and keep English;
// the plate at the right limit and the marker of a level beyond the view say it in the trader's
// words, shaped and in a face that has their letters, and still inside the plot.
TEST(GexLevels, PlatesAndMarkersSayTheLevelInTheTradersLanguage) {
    struct Restore {
        ~Restore() {
            SkSetDrawnTextWatch(nullptr);
            setCurrentLocale(QStringLiteral("en"));
        }
    } restore;
    struct Case {
        const char* locale;
        const char* label;
        int kind;
        double price; // 105 and 95 in view, 130 above it, 80 below
        const char* caption;
    };
    const Case cases[] = {
        {"ar", "CALL WALL", 0, 105, "جدار خيارات الشراء"},
        {"ar", "MAX PAIN", 3, 130, "نقطة الألم القصوى"},
        {"ar", "EM+", 5, 95, "سقف الحركة المتوقعة"},
        {"ar", "PUT WALL", 1, 80, "جدار خيارات البيع"},
        {"ja", "PUT WALL", 1, 95, "プットウォール"},
        {"ja", "MAX PAIN", 3, 105, "マックスペイン"},
        {"ja", "GEX FLIP", 2, 130, "GEX フリップ"},
        {"ja", "VOL TRG", 4, 80, "ボラトリガー"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.locale << " " << k.label << " at " << k.price);
        setCurrentLocale(QString::fromLatin1(k.locale));
        Levels l;
        const QString label = QString::fromUtf8(k.label);
        l.data.setLevels({RavozivGexLevel{k.price, label, k.kind}});
        drawnRuns().clear();
        SkSetDrawnTextWatch(&keepDrawnRun);
        l.paint();
        SkSetDrawnTextWatch(nullptr);
        const bool inView = k.price > 90 && k.price < 110;
        const std::string shown = skiaVisual(
            (QString::fromUtf8(k.caption) + QStringLiteral(" %1").arg(k.price, 0, 'f', 2)).toUtf8().constData());
        const auto run = std::find_if(drawnRuns().begin(), drawnRuns().end(),
                                      [&](const DrawnRun& r) { return r.text == shown; });
        if (run == drawnRuns().end()) {
            ADD_FAILURE() << "painted: " << (drawnRuns().empty() ? "nothing" : drawnRuns().front().text);
            continue;
        }
        EXPECT_EQ(run->missingGlyphs, 0);
        if (inView) {
            ASSERT_EQ(l.layer.plates().size(), 1u);
            const GexLevelsLayer::PlateHit& plate = l.layer.plates()[0];
            ASSERT_TRUE(plate.shown);
            EXPECT_GE(run->box.left(), plate.left - 0.5) << "the caption stays on its plate";
            EXPECT_LE(run->box.right(), plate.right + 0.5);
        } else {
            EXPECT_GE(run->box.left(), 0);
            EXPECT_LE(run->box.right(), kPlateWidth);
        }
        ASSERT_EQ(l.data.levels().size(), 1);
        EXPECT_EQ(l.data.levels()[0].label, label) << "the level keeps its English key";
        const QStringList alerts = l.layer.alertEntries();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].startsWith(label + QLatin1Char(' '))) << alerts[0].toStdString();
    }
}

// A level beyond the view over the chart's candles: its marker's text sits on a plate of the
// panel's colour as a plate in view does, so no candle shows through behind it, while the chart
// beside the marker stays as it was; a long name (a translation) is set smaller and elided inside
// the plot, its price kept whole, rather than run out of the plot's left edge.
TEST(GexLevels, AMarkerBeyondTheViewReadsOnItsPlate) {
    constexpr uint32_t ground = 0xffffff; // a white candle body under the marker
    struct Case {
        const char* what;
        double price;
        const char* label;
        float plotLeft;
        const char* shows; // how the marker's text ends
        uint32_t panel = 0; // the theme's panel colour, 0 for the default theme's
    };
    const Case cases[] = {
        {"above the view", 130, "PUT WALL", 0, "PUT WALL 130.00"},
        {"below the view", 70, "PUT WALL", 0, "PUT WALL 70.00"},
        {"a long name in a narrow plot", 130, "MUR DE PUTS DES TENEURS DE MARCHÉ SUR L'ÉCHÉANCE LA PLUS PROCHE", 560,
         "\u2026 130.00"},
        {"a theme of its own", 70, "PUT WALL", 0, "PUT WALL 70.00", 0xFF2A1E3C},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Levels l;
        if (k.panel)
            l.theme.bgPanel = k.panel; // the marker's plate is the level plates' colour, not the app's card
        l.in.plotLeft = k.plotLeft;
        l.data.setLevels({RavozivGexLevel{k.price, QString::fromUtf8(k.label), 1}});
        watchedRuns().clear();
        watchedTexts().clear();
        SkSetDrawnTextWatch(watchRun);
        const QImage img = l.paint(Qt::white);
        SkSetDrawnTextWatch(nullptr);
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            img.save(dir + QStringLiteral("/gex-marker-%1.png").arg(&k - cases));
        ASSERT_EQ(watchedRuns().size(), 1u);
        const std::string& text = watchedTexts().front();
        const std::string tail(k.shows);
        EXPECT_TRUE(text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            << text;
        EXPECT_GE(watchedRuns().front().box.left(), k.plotLeft) << "the text runs out of the plot's left edge";
        const bool above = k.price > 110;
        const float right = l.in.lanes.rightLimitX;
        // The marker's text line: its baseline 9.5 px below the line above the view, 3 px above it
        // below; the plate spans it.
        const int line = above ? 2 : kPlateHeight - 2;
        const int baseline = above ? line + 10 : line - 3;
        int throughPlate = 0, onPlate = 0;
        for (int y = baseline - 7; y <= baseline + 1; ++y)
            for (int x = int(right) - 40; x < int(right); ++x) {
                throughPlate += plateRgb(img, x, y) == ground;
                onPlate += plateRgb(img, x, y) == (l.theme.bgPanel & 0xFFFFFF);
            }
        EXPECT_EQ(throughPlate, 0) << "the candle shows behind the marker's text";
        EXPECT_GT(onPlate, 40) << "the plate in the panel's colour";
        EXPECT_EQ(plateRgb(img, 2, baseline - 3), ground) << "the chart left of the marker (or of the plot)";
        int putInk = 0, outside = 0;
        for (int y = 0; y < kPlateHeight; ++y)
            for (int x = 0; x < kPlateWidth; ++x) {
                const QRgb c = img.pixel(x, y);
                const bool put = std::abs(qRed(c) - 0xe0) <= 24 && std::abs(qGreen(c) - 0x40) <= 24 &&
                                 std::abs(qBlue(c) - 0x60) <= 24;
                putInk += put;
                outside += put && x < int(k.plotLeft);
            }
        EXPECT_GT(putInk, 0) << "the marker in the level's colour";
        EXPECT_EQ(outside, 0) << "the marker's ink left of the plot";
    }
}
