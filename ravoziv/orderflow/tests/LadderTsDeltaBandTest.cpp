// The ladder's tape-delta strip: its picture is drawn once per five-second tally and laid back
// while the book repaints the ladder, and what is laid back is what a straight paint gives.
#include "orderflow/LadderTsDeltaBand.h"

#include "PixelDifference.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>

using namespace quorvane;

namespace {

using TsTrade = DomLadderTypes::TsTrade;

void watchNothing(const SkDrawnText&) {}

// One ladder frame's bottom: the footer's backing, the band over it and the peaks under it, as
// the scene paints them.
QImage paintFrame(LadderTsDeltaBand& band, const LadderFrameView& view) {
    QImage image(view.W, view.H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(view.W, view.H), image.bits(), size_t(image.bytesPerLine()));
    SkCanvas* canvas = surface->getCanvas();
    canvas->drawRect(SkRect::MakeLTRB(0, float(view.H - 14), float(view.W), float(view.H)),
                     SkPaint(dom_cells::pal(39)));
    band.paint(canvas, view);
    LadderFooterPeaksBand peaks;
    peaks.paint(canvas, view);
    surface->endPainting();
    return image;
}

// The same frame painted straight onto the canvas: with a text watch set, the band keeps nothing.
QImage paintStraight(const LadderFrameView& view) {
    LadderTsDeltaBand fresh;
    SkSetDrawnTextWatch(&watchNothing);
    QImage image = paintFrame(fresh, view);
    SkSetDrawnTextWatch(nullptr);
    EXPECT_EQ(fresh.stripPaints(), 0);
    return image;
}

} // namespace

TEST(LadderTsDeltaBand, TheStripIsDrawnOncePerTallyAndLaidBackAsAStraightPaintDraws) {
    std::deque<TsTrade> tape;
    const int64_t t0 = 1'800'000'000'000;
    for (int i = 0; i < 120; ++i)
        tape.push_front({5000 + (i % 5) * 0.25, double(1 + i % 4 + (i % 13 == 0 ? 40 : 0)), i % 3 != 0, t0 + i * 480});
    LadderFrameView view;
    view.W = 420;
    view.H = 300;
    view.tsTrades = &tape;
    view.visiblePeakBidTotal = 160;
    view.visiblePeakAskTotal = 151;

    struct Step {
        const char* name;
        std::function<void()> change;
        int stripPaints; // after the step
    };
    const Step steps[] = {
        {"the first frame", [] {}, 1},
        {"the book moves: the peaks change below the strip", [&] { view.visiblePeakBidTotal = 171; }, 1},
        {"a frame with nothing new", [] {}, 1},
        {"a print in the newest slot",
         [&] {
             tape.push_front({5000.25, 7, true, t0 + 119 * 480 + 10});
         },
         2},
        {"the next five seconds begin",
         [&] {
             tape.push_front({5000.5, 3, false, t0 + 60'005});
         },
         3},
        {"a wider ladder", [&] { view.W = 480; }, 4},
        {"the light theme", [] { applyDomPalette(true); }, 5},
        {"back to dark, the frame of before", [] { applyDomPalette(false); }, 6},
        {"an empty tape", [&] { tape.clear(); }, 7},
    };
    LadderTsDeltaBand band;
    for (const Step& step : steps) {
        step.change();
        const QImage laid = paintFrame(band, view);
        EXPECT_EQ(band.stripPaints(), step.stripPaints) << step.name;
        EXPECT_TRUE(laid == paintStraight(view)) << step.name;
    }
}

// The ladder's tape says when it changed: the strip reads the prints again only then, or for
// another width or another tape, and what it draws is what a strip reading them afresh draws.
TEST(LadderTsDeltaBand, AVersionedTapeIsReadAgainOnlyWhenItChanges) {
    std::deque<TsTrade> tape, other;
    const int64_t t0 = 1'800'000'000'000;
    for (int i = 0; i < 300; ++i)
        tape.push_back({5000 + (i % 5) * 0.25, double(1 + i % 4 + (i % 17 == 0 ? 30 : 0)), i % 3 != 0, t0 + i * 330});
    other = tape;
    other.push_back({5000.5, 60, false, t0 + 300 * 330});
    LadderFrameView view;
    view.W = 420;
    view.H = 300;
    view.tsTrades = &tape;
    view.tsTradesVersion = 1;
    view.visiblePeakBidTotal = 160;
    view.visiblePeakAskTotal = 151;

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first frame", [] {}},
        {"a frame with nothing new", [] {}},
        {"a print in the newest slot",
         [&] {
             tape.push_back({5000.25, 9, true, t0 + 299 * 330 + 20});
             ++view.tsTradesVersion;
         }},
        {"the oldest print trimmed as a new one comes",
         [&] {
             tape.pop_front();
             tape.push_back({5000.0, 4, false, t0 + 299 * 330 + 40});
             ++view.tsTradesVersion;
         }},
        {"a wider ladder, the tape as it was", [&] { view.W = 520; }},
        {"a narrower one", [&] { view.W = 380; }},
        {"another tape whose version reads the same", [&] { view.tsTrades = &other; }},
        {"back to the first tape", [&] { view.tsTrades = &tape; }},
        {"the next five seconds begin",
         [&] {
             tape.push_back({5000.5, 3, false, t0 + 300 * 330 + 5'000});
             ++view.tsTradesVersion;
         }},
        {"the tape cleared",
         [&] {
             tape.clear();
             ++view.tsTradesVersion;
         }},
        {"a print on the cleared tape",
         [&] {
             tape.push_back({5000.25, 2, true, t0 + 400 * 330});
             ++view.tsTradesVersion;
         }},
    };
    LadderTsDeltaBand band;
    for (const Step& step : steps) {
        step.change();
        const QImage laid = paintFrame(band, view);
        LadderFrameView afresh = view;
        afresh.tsTradesVersion = 0;
        EXPECT_TRUE(laid == paintStraight(afresh)) << step.name;
    }
}

namespace {

// How many pixels of two frames of one size differ.
int differingPixels(const QImage& a, const QImage& b) { return quorvane::testkit::differ(a, b).pixels; }

// A tape whose newest slot is still filling: a run of slots behind it, sells and then buys ahead,
// so the running sum has its low and its high away from its end.
std::deque<TsTrade> fillingTape(int64_t t0) {
    std::deque<TsTrade> tape;
    for (int i = 0; i < 160; ++i) {
        const bool buy = i < 70 ? i % 4 == 0 : i < 140 ? i % 4 != 0 : i % 2 == 0;
        tape.push_front({5000 + (i % 5) * 0.25, double(2 + i % 5 + (i % 17 == 0 ? 30 : 0)), buy, t0 + i * 400});
    }
    return tape;
}

} // namespace

// Every print, resize and change of look leaves the kept strip exactly as the strip drawn whole.
TEST(LadderTsDeltaBand, EachStripAfterAPrintEqualsTheStripDrawnWhole) {
    const int64_t t0 = 1'800'000'000'000;
    std::deque<TsTrade> tape = fillingTape(t0);
    const int64_t last = tape.front().atMs;
    LadderFrameView view;
    view.W = 600;
    view.H = 320;
    view.tsTrades = &tape;
    view.visiblePeakBidTotal = 210;
    view.visiblePeakAskTotal = 190;
    const auto print = [&](double size, bool buy) { tape.push_front({5000.25, size, buy, last + 7}); };

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step prints[] = {
        {"the tape as it stands", [] {}},
        {"a buy and a sell that lift the spike line past a slot's bar",
         [&] {
             print(8, true);
             print(8, false);
         }},
        {"a small buy", [&] { print(1, true); }},
        {"a small sell", [&] { print(1, false); }},
        {"a buy that lifts the newest bar", [&] { print(4, true); }},
        {"sells that turn the newest slot's delta", [&] { print(9, false); }},
        {"a print that takes the figure to more digits", [&] { print(95, true); }},
        {"a large sell: a new low of the running sum", [&] { print(900, false); }},
        {"a buy after the low", [&] { print(2, true); }},
        {"a buy past the high", [&] { print(1500, true); }},
        {"another small sell", [&] { print(1, false); }},
        {"a buy and a sell that leave the delta: the other slots' spikes fall",
         [&] {
             print(40, true);
             print(40, false);
         }},
        {"a buy and a sell as large as the largest bars: the scale grows",
         [&] {
             print(300, true);
             print(300, false);
         }},
    };
    const Step looks[] = {
        {"the ladder as it opens", [] {}},
        {"a narrower ladder", [&] { view.W = 430; }},
        {"the light theme", [] { applyDomPalette(true); }},
        {"German", [] { setCurrentLocale(QStringLiteral("de")); }},
        {"Japanese, dark again",
         [] {
             setCurrentLocale(QStringLiteral("ja"));
             applyDomPalette(false);
         }},
        {"English, the wide ladder",
         [&] {
             setCurrentLocale(QStringLiteral("en"));
             view.W = 600;
         }},
        {"ten even slots behind the newest, one of them just past the spike line",
         [&] {
             // Each slot's delta swings the running sum by ten and the newest slot's leaves it
             // inside its range: even prints there keep the range and the scale (the spike slot's
             // sell), and only lift the spike line.
             tape.clear();
             const int64_t slot = last / 5000 * 5000;
             for (int i = 10; i >= 1; --i) {
                 const bool spike = i == 5;
                 const double big = spike ? 60 : 20, small = spike ? 50 : 10;
                 tape.push_front({5000, i % 2 != 0 ? big : small, true, slot - i * 5000 + 100});
                 tape.push_front({5000, i % 2 != 0 ? small : big, false, slot - i * 5000 + 200});
             }
             tape.push_front({5000, 5, true, slot + 1});
             tape.push_front({5000, 10, false, slot + 2});
         }},
        {"a running sum whose figure reaches past the slot before the newest",
         [&] {
             tape.push_back({5000, 2e15, true, t0 + 9'000});
             tape.push_back({5000, 1e15, false, t0 + 31'000});
             std::sort(tape.begin(), tape.end(), [](const TsTrade& a, const TsTrade& b) { return a.atMs > b.atMs; });
         }},
    };
    LadderTsDeltaBand band;
    for (const Step& look : looks) {
        look.change();
        const int endPaints = band.stripEndPaints();
        for (const Step& step : prints) {
            step.change();
            const QImage laid = paintFrame(band, view);
            LadderTsDeltaBand whole;
            EXPECT_EQ(differingPixels(laid, paintFrame(whole, view)), 0) << look.name << ", " << step.name;
            EXPECT_EQ(whole.stripPaints(), 1) << look.name << ", " << step.name;
            EXPECT_EQ(differingPixels(laid, paintStraight(view)), 0) << look.name << ", " << step.name;
        }
        EXPECT_GT(band.stripEndPaints(), endPaints) << look.name << ": no print drew only the strip's end";
        // The next look starts from a tape of its own, the prints above taken back.
        tape = fillingTape(t0);
    }
    setCurrentLocale(QStringLiteral("en"));
    applyDomPalette(false);
}

// A print that changes only the newest slot draws again only the strip's right end; one that
// moves what every slot is drawn to (the scale, the running sum's range) draws it whole.
TEST(LadderTsDeltaBand, APrintInTheNewestSlotDrawsOnlyTheStripsEnd) {
    const int64_t t0 = 1'800'000'000'000;
    std::deque<TsTrade> tape = fillingTape(t0);
    const int64_t last = tape.front().atMs;
    LadderFrameView view;
    view.W = 600;
    view.H = 320;
    view.tsTrades = &tape;
    const auto print = [&](double size, bool buy) { tape.push_front({5000.25, size, buy, last + 7}); };

    struct Step {
        const char* name;
        std::function<void()> change;
        int stripPaints, endPaints; // after the step
    };
    const Step steps[] = {
        {"the first frame", [] {}, 1, 0},
        {"a small buy", [&] { print(1, true); }, 2, 1},
        {"a small sell", [&] { print(1, false); }, 3, 2},
        {"a frame with nothing new", [] {}, 3, 2},
        {"the next five seconds begin",
         [&] {
             tape.push_front({5000.5, 3, false, last + 5'000});
         },
         4, 2},
        {"a wider ladder", [&] { view.W = 640; }, 5, 2},
        {"a small buy at the new width",
         [&] {
             tape.push_front({5000.5, 1, true, last + 5'007});
         },
         6, 3},
        {"a late print in the slot before the newest", [&] { print(1, true); }, 7, 3},
        {"a large sell: a new low of the running sum",
         [&] {
             tape.push_front({5000.5, 900, false, last + 5'009});
         },
         8, 3},
        {"a small sell at the low",
         [&] {
             tape.push_front({5000.5, 1, false, last + 5'011});
         },
         9, 3},
    };
    LadderTsDeltaBand band;
    for (const Step& step : steps) {
        step.change();
        paintFrame(band, view);
        EXPECT_EQ(band.stripPaints(), step.stripPaints) << step.name;
        EXPECT_EQ(band.stripEndPaints(), step.endPaints) << step.name;
    }
}

// The running sum's line is painted on one pool thread, where Qt blends it in one go; on the
// painting thread Qt would split a scanline of many spans over its worker pool. The strip's
// pixels must be the same either way: a quiet sum (shallow, a span a pixel), a swinging one, the
// newest slots drawn again under the clip from the slot before.
TEST(LadderTsDeltaBand, TheRunningSumOnAPoolThreadIsTheLineThePaintingThreadLays) {
    struct Line {
        const char* name;
        int slotCount;
        float rise; // pixels a slot
        int from;   // drawn again from this column on (0: whole)
    };
    const Line lines[] = {
        {"a whole strip of a quiet sum", 28, 0.4f, 0},
        {"a whole strip of a swinging sum", 28, 3.0f, 0},
        {"the newest slots again, right of the slot before", 3, 0.4f, 690},
        {"a flat sum", 28, 0.0f, 0},
    };
    const auto paint = [](const Line& line, bool onePoolThread, bool* ranOnPool) {
        QImage picture(800, 46, QImage::Format_ARGB32_Premultiplied);
        picture.fill(0xFF101418u);
        sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(800, 46), picture.bits(),
                                                          size_t(picture.bytesPerLine()));
        SkCanvas* c = surface->getCanvas();
        if (line.from > 0)
            c->clipRect(SkRect::MakeLTRB(float(line.from), 0, 800, 46));
        SkPath path;
        float x = 0, y = 0;
        for (int i = line.slotCount - 1; i >= 0; --i) {
            x = 742 - 26.0f * (float(i) + 0.5f);
            y = 40.0f - line.rise * float((line.slotCount - 1 - i) % 12);
            i == line.slotCount - 1 ? path.moveTo(x, y) : path.lineTo(x, y);
        }
        const auto pass = [&] {
            if (ranOnPool)
                *ranOnPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
            LadderTsDeltaBand::strokeRunningSum(c, path, x, y);
        };
        onePoolThread ? runOnOnePoolThread(c->qpainter(), pass) : pass();
        surface->endPainting();
        return picture;
    };
    for (const Line& line : lines) {
        bool ranOnPool = false;
        const QImage here = paint(line, false, nullptr);
        // The pass falls back to this thread when no pool thread is free; the fan-out of the
        // paint just made may still hold them on a machine of two cores.
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_TRUE(here == paint(line, true, &ranOnPool)) << line.name;
        EXPECT_TRUE(ranOnPool) << line.name;
        // The line is there: two pictures of the ground alone would be equal too.
        EXPECT_FALSE(here == paint({line.name, 1, 0, 0}, false, nullptr)) << line.name;
    }
}
