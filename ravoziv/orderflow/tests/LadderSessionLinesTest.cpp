// The session lines by themselves: the VWAP and point-of-control lines at their rows across
// the core, their labels above and below the lines, and the seed's state the labels carry.
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderColumn.h"
#include "orderflow/LadderPriceLines.h"
#include "orderflow/LadderSessionLines.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

// 50 rows a quarter apart from 5006.25 down, 10 px high from y 30; the core from x 50 to 500,
// all of it the labels' lane.
struct SessionLinesScene {
    std::vector<DomLadderTypes::LadderRow> rows;
    LadderFrameView view;
    LadderPriceLines lines;

    SessionLinesScene() {
        rows.resize(50);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].price = 5006.25 - 0.25 * double(i);
        view.W = 600;
        view.H = 600;
        view.rowsTop = 30;
        view.rowHeight = 10;
        view.rowCount = 50;
        view.rowStep = 0.25;
        view.coreX0 = 50;
        view.coreEnd = 500;
        // No column takes clicks here: the whole core is the labels' lane.
        view.labelX0 = view.coreX0;
        view.labelX1 = view.coreEnd;
        view.rows = &rows;
    }
    // `figures`: white digits across the core on the row above the baseline given, as the
    // columns' cells paint them before the lines.
    QImage paint(const LadderSessionLines& sessionLines, double vwap, double poc, float figures = 0) {
        QImage image(view.W, view.H, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(image.width(), image.height()),
                                                          image.bits(), size_t(image.bytesPerLine()));
        if (figures > 0) {
            SkPaint white(0xFFFFFFFF);
            for (float x = view.coreX0 + 2; x + 30 < view.coreEnd; x += 34)
                drawCachedText(surface->getCanvas(), "8888", x, figures, SkFont(monoTypeface(), 9), white);
        }
        sessionLines.paint(surface->getCanvas(), view, lines, vwap, poc);
        surface->endPainting();
        return image;
    }
};

// The rightmost lit pixel of a band of rows (the label's end), -1 when the band is dark.
int labelEnd(const QImage& image, int top, int bottom) {
    int end = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QRgb(0xFF000000))
                end = std::max(end, x);
    return end;
}

TEST(LadderSessionLinesTest, LinesStandAtTheirRowsWithTheSeedStateInTheirLabels) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    SessionLinesScene scene;
    LadderSessionLines sessionLines;
    // 5001.00 is row 21 (y 240), 4999.00 row 29 (y 320).
    const QImage idle = scene.paint(sessionLines, 5001.00, 4999.00);
    EXPECT_EQ(idle.pixel(300, 240), QRgb(pal(22))) << "the VWAP line across the core";
    EXPECT_EQ(idle.pixel(300, 320), QRgb(pal(23))) << "the point of control's";
    EXPECT_EQ(idle.pixel(520, 240), QRgb(0xFF000000)) << "not beyond the core";
    EXPECT_EQ(idle.pixel(300, 280), QRgb(0xFF000000));
    // The VWAP label's tag ends a pixel past its line.
    const int vwapAbove = labelEnd(idle, 228, 240), vwapBelow = labelEnd(idle, 242, 252);
    const int pocBelow = labelEnd(idle, 321, 332), pocAbove = labelEnd(idle, 308, 320);
    EXPECT_GT(vwapAbove, 100) << "the VWAP's label above its line";
    EXPECT_EQ(vwapBelow, -1);
    EXPECT_GT(pocBelow, 100) << "the POC's label below its line";
    EXPECT_EQ(pocAbove, -1);

    // The latch's seed state follows the price in both labels.
    struct Case {
        DomLadderTypes::SessSeed state;
        int64_t spanMs;
        bool suffixed;
    };
    const Case cases[] = {
        {DomLadderTypes::SessSeed::Seeding, 0, true},
        {DomLadderTypes::SessSeed::Partial, 3 * 3600000, true},
        {DomLadderTypes::SessSeed::SinceOpen, 0, true},
        {DomLadderTypes::SessSeed::Complete, 0, false},
        {DomLadderTypes::SessSeed::Idle, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        sessionLines.latch(c.state, c.spanMs);
        const QImage shown = scene.paint(sessionLines, 5001.00, 4999.00);
        const int vwapEnd = labelEnd(shown, 228, 240), pocEnd = labelEnd(shown, 321, 332);
        if (c.suffixed) {
            EXPECT_GT(vwapEnd, vwapAbove + 20) << "the state follows the VWAP";
            EXPECT_GT(pocEnd, pocBelow + 20) << "and the POC";
        } else {
            EXPECT_EQ(vwapEnd, vwapAbove);
            EXPECT_EQ(pocEnd, pocBelow);
        }
    }

    // No price yet: no line.
    const QImage none = scene.paint(sessionLines, 0.0, 0.0);
    EXPECT_EQ(labelEnd(none, 0, none.height()), -1);
}

// Lines that labelled the seed's state in English label it in the desk's language once it is
// switched, as lines that never drew in English do.
TEST(LadderSessionLinesTest, TheSeedStateReadsInTheDesksLanguageAfterASwitch) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    for (const char* language : {"de", "ja", "ar"}) {
        SCOPED_TRACE(language);
        setCurrentLocale(QStringLiteral("en"));
        SessionLinesScene scene;
        LadderSessionLines switched;
        switched.latch(DomLadderTypes::SessSeed::Partial, 3 * 3600000);
        scene.paint(switched, 5001.00, 4999.00);
        setCurrentLocale(QString::fromLatin1(language));
        LadderSessionLines fresh;
        fresh.latch(DomLadderTypes::SessSeed::Partial, 3 * 3600000);
        EXPECT_EQ(scene.paint(switched, 5001.00, 4999.00), scene.paint(fresh, 5001.00, 4999.00))
            << "the switched lines' labels read otherwise than the fresh ones'";
    }
    setCurrentLocale(QStringLiteral("en"));
}

// The VWAP label lies over the row above its line, where the columns' figures are: on its tag
// no figure shows through the label (the label's pixels are its colour over the ladder's
// background), the figures beyond the tag stay as they were, and in a core narrower than the
// label the label is set smaller and elided, tag and all within the core.
TEST(LadderSessionLinesTest, LabelsSitOnATagThatHidesNoFigureBeyondItAndStayInTheCore) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    SessionLinesScene scene;
    LadderSessionLines sessionLines;
    // The VWAP line at y 240; the figures of the row above stand on the baseline 238.
    const QImage shown = scene.paint(sessionLines, 5001.00, 4999.00, 238);
    const QRgb line = pal(22), backing = pal(7);
    ASSERT_GT(qBlue(0xFFFFFFFF), qBlue(line) + 200) << "the figures are told from the label by their blue";
    // The tag's right border, in the line's colour, on a row the label's letters leave free.
    int tagRight = -1;
    for (int x = 51; x < 500; ++x)
        if (shown.pixel(x, 232) == line)
            tagRight = x;
    ASSERT_GT(tagRight, 100) << "a tag bordered in the line's colour";
    ASSERT_LT(tagRight, 200) << "sized to its label";
    EXPECT_EQ(shown.pixel(52, 236), backing) << "the tag is the ladder's background";
    int figureInk = 0, labelInk = 0;
    for (int y = 232; y < 240; ++y) {
        for (int x = 52; x < tagRight; ++x) {
            const QRgb p = shown.pixel(x, y);
            figureInk += qBlue(p) > qBlue(line) + 16;
            labelInk += qGreen(p) > 0x60;
        }
    }
    EXPECT_EQ(figureInk, 0) << "no figure shows through the label";
    EXPECT_GT(labelInk, 40) << "the label reads on its tag";
    int beyond = 0;
    for (int y = 230; y < 239; ++y)
        for (int x = tagRight + 2; x < 500; ++x)
            beyond += qBlue(shown.pixel(x, y)) > 200;
    EXPECT_GT(beyond, 100) << "the figures beyond the tag are untouched";
    EXPECT_EQ(shown.pixel(300, 240), line) << "the line stays across the core";
    EXPECT_EQ(shown.pixel(tagRight - 4, 240), line) << "also under the tag";

    // A core of 70 px: the label set smaller, and with the seed's state elided, within the core.
    scene.view.coreEnd = 120;
    scene.view.labelX1 = 120;
    for (const auto state : {DomLadderTypes::SessSeed::Idle, DomLadderTypes::SessSeed::Seeding}) {
        SCOPED_TRACE(int(state));
        sessionLines.latch(state, 0);
        const QImage narrow = scene.paint(sessionLines, 5001.00, 4999.00);
        EXPECT_EQ(labelEnd(narrow.copy(120, 0, 480, 600), 228, 252), -1) << "nothing past the core";
        EXPECT_GT(labelEnd(narrow, 228, 240), 110) << "the tag spans the core";
        int ink = 0;
        for (int y = 232; y < 240; ++y)
            for (int x = 100; x < 117; ++x)
                ink += qGreen(narrow.pixel(x, y)) > 0x60;
        EXPECT_GT(ink, 4) << "the label runs to the tag's end";
    }
}

} // namespace

namespace {

void ignoreTagText(const SkDrawnText&) {}

// The tags as drawn on the canvas, letter by letter: a caption check watching the canvas gets
// them so.
QImage drawnStraight(const SessionLinesScene& shown, const LadderSessionLines& sessionLines, double vwap, double poc) {
    SessionLinesScene straight;
    straight.view = shown.view;
    straight.view.rows = &straight.rows;
    SkSetDrawnTextWatch(&ignoreTagText);
    const QImage image = straight.paint(sessionLines, vwap, poc, 238);
    SkSetDrawnTextWatch(nullptr);
    return image;
}

// A tag's label is written (formatted, fitted to the lane) and its picture drawn only when what
// it shows changes; a frame that lays the tag again lays the picture, which is the tag drawn
// on the canvas pixel for pixel, over the figures of the row beside it.
TEST(LadderSessionLinesTest, ATagIsWrittenAndDrawnOnlyWhenWhatItShowsChanges) {
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    setCurrentLocale(QStringLiteral("en"));
    SessionLinesScene scene;
    LadderSessionLines sessionLines;
    struct Step {
        const char* what;
        double vwap, poc;
        int written, drawn; // labels written and pictures drawn by this frame
        void (*change)(SessionLinesScene&, LadderSessionLines&);
    };
    const Step steps[] = {
        {"the first frame", 5001.00, 4999.00, 2, 2, nullptr},
        {"the same again", 5001.00, 4999.00, 0, 0, nullptr},
        {"the VWAP a row up", 5001.25, 4999.00, 1, 1, nullptr},
        {"a VWAP that reads the same", 5001.2510, 4999.00, 1, 0, nullptr},
        {"the same once more", 5001.2510, 4999.00, 0, 0, nullptr},
        {"the seed's state in both labels", 5001.2510, 4999.00, 2, 2,
         [](SessionLinesScene&, LadderSessionLines& lines) { lines.latch(DomLadderTypes::SessSeed::Seeding, 0); }},
        {"the light theme", 5001.2510, 4999.00, 0, 2,
         [](SessionLinesScene&, LadderSessionLines&) {
             applyTheme(Theme::Light);
             applyDomPalette(true);
         }},
        {"the German desk", 5001.2510, 4999.00, 2, 2,
         [](SessionLinesScene&, LadderSessionLines&) { setCurrentLocale(QStringLiteral("de")); }},
        {"a narrower lane elides them", 5001.2510, 4999.00, 2, 2,
         [](SessionLinesScene& s, LadderSessionLines&) {
             s.view.coreEnd = 130;
             s.view.labelX1 = 130;
         }},
        {"the dark theme again", 5001.2510, 4999.00, 0, 2,
         [](SessionLinesScene&, LadderSessionLines&) {
             applyTheme(Theme::Dark);
             applyDomPalette(false);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change)
            step.change(scene, sessionLines);
        const int written = scene.lines.labelsWritten(), drawn = scene.lines.picturesMade();
        const QImage shown = scene.paint(sessionLines, step.vwap, step.poc, 238);
        EXPECT_EQ(scene.lines.labelsWritten() - written, step.written) << "labels written";
        EXPECT_EQ(scene.lines.picturesMade() - drawn, step.drawn) << "pictures drawn";
        const QImage straight = drawnStraight(scene, sessionLines, step.vwap, step.poc);
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differ += shown.pixel(x, y) != straight.pixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels apart from the tags drawn on the canvas";
        EXPECT_GT(labelEnd(shown, 228, 240), 100) << "the VWAP's tag shows";
    }
    setCurrentLocale(QStringLiteral("en"));
    applyTheme(Theme::Dark);
    applyDomPalette(false);
}

} // namespace
