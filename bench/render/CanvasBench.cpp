// The canvas against its peer, plain QPainter, on the same QImage: a chart frame of candles,
// grid, dashed levels and labels; labels alone; the blob cache hit against shaping each
// time; a wide opaque fill; cached ASCII advances against measuring whole.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

using namespace quorvane;

namespace {

// Times canvas drawing against plain QPainter, and the cached text paths against shaping or
// measuring afresh. Each benchmark makes sure an application object exists, then builds its fonts,
// paints and strings before the timed loop. In the frame, label and fill pairs an iteration covers
// constructing the canvas or painter as well as drawing with it. The two sides of a pair repeat
// the same geometry by hand, and the chart frames also share one candle series and one price
// mapping, so a change to one side must be made to its peer or the ratio stops meaning anything.
void ensureCanvasApp() {
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must run before the QApplication is constructed, since that is when Qt picks its
        // platform plugin. A value already in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        // Qt allows one application object per process, so an existing one is kept. One made here
        // is never deleted and lasts until the process ends.
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

struct Candle {
    float open, high, low, close;
};

// The first call fills the static vector, so its n fixes the length for the whole process and
// later calls get the same series whatever they pass. Both chart benchmarks pass 5000.
const std::vector<Candle>& candles(int n) {
    static std::vector<Candle> data = [n] {
        std::vector<Candle> v;
        float price = 4500;
        for (int i = 0; i < n; ++i) {
            const float open = price;
            // No random source, so runs are comparable. The sums of both waves stay bounded, which
            // keeps the price near 4500 however long the series is. For i = 0 the step is 0 + 1:
            // open 4500, close 4501, high 4502.5, low 4498.5.
            price += std::sin(float(i) * 0.37f) * 3.0f + std::cos(float(i) * 0.11f);
            v.push_back({open, std::max(open, price) + 1.5f, std::min(open, price) - 1.5f, price});
        }
        return v;
    }();
    return data;
}

// Four labels per whole number: i = 5 gives 4400 + 1 and 1 * 25, so "4401.25". No two entries are
// equal, so a text cache cannot serve one label in place of another.
std::vector<std::string> labels(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::to_string(4400 + i / 4) + "." + std::to_string((i % 4) * 25));
    return v;
}

constexpr int kW = 1600, kH = 900;

// Two pixels per point with y growing downwards: 4300 lands on the bottom edge at 900, 4500 on 500
// and 4750 on 0. Nothing is clamped, so prices outside that range fall off the image.
float yOf(float price) { return kH - (price - 4300.0f) * 2.0f; }

// ---- a chart frame: grid, 5,000 candles (wick and body), dashed levels, axis labels ----

void chartFrameCanvas(benchmark::State& state) {
    ensureCanvasApp();
    const auto& data = candles(int(state.range(0)));
    const auto axis = labels(40);
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    const SkFont font(monoTypeface(), 10.5f);
    const SkScalar dash[] = {3, 3};
    SkPaint level(0xFFFF6B35);
    level.setStyle(SkPaint::kStroke_Style);
    level.setStrokeWidth(1);
    // Two intervals, 3 on and 3 off, starting at phase 0.
    level.setPathEffect(SkDashPathEffect::Make(dash, 2, 0));
    SkPaint grid(0xFF1A1A1E), up(0xFF3B82F6), down(0xFFEF4444), text(0xFFD0D0D0);
    grid.setStyle(SkPaint::kStroke_Style);
    grid.setStrokeWidth(1);
    // Copies, so the stroke width set on the wicks leaves the body paints as they are.
    SkPaint wickUp = up, wickDown = down;
    wickUp.setStrokeWidth(1);
    wickDown.setStrokeWidth(1);
    for (auto _ : state) {
        SkCanvas c(&image);
        c.clear(0xFF050508);
        for (int i = 0; i < 40; ++i) {
            // The half pixel centres a one-pixel stroke on a pixel row: at 20.5 it covers row 20
            // exactly instead of straddling two.
            c.drawLine(0, 20.5f + i * 22, kW, 20.5f + i * 22, grid);
            c.drawLine(40.5f + i * 40, 0, 40.5f + i * 40, kH, grid);
        }
        // Keeps 60 pixels on the right for the axis labels. With 5000 candles a step is 1540 /
        // 5000 = 0.308 pixels, so several candles share each pixel column.
        const float step = float(kW - 60) / float(data.size());
        for (int pass = 0; pass < 2; ++pass) { // up candles, then down candles: one colour per batch
            for (size_t i = 0; i < data.size(); ++i) {
                const Candle& k = data[i];
                // Draws each candle in exactly one pass. A candle that closes where it opened
                // counts as up: the test is true, which matches pass 0 and is skipped in pass 1.
                if ((k.close >= k.open) != (pass == 0))
                    continue;
                const float x = 2 + float(i) * step;
                c.drawLine(x + step * 0.5f, yOf(k.high), x + step * 0.5f, yOf(k.low), pass == 0 ? wickUp : wickDown);
                // The higher price has the smaller y, so the maximum gives the top edge. The extra
                // 1 keeps the body a pixel tall when open equals close.
                c.drawRect(SkRect::MakeLTRB(x, yOf(std::max(k.open, k.close)), x + step * 0.8f,
                                            yOf(std::min(k.open, k.close)) + 1),
                           pass == 0 ? up : down);
            }
        }
        for (int i = 0; i < 6; ++i)
            c.drawLine(0, 100.5f + i * 120, kW - 60, 100.5f + i * 120, level);
        // The 22-pixel spacing matches the horizontal grid, with each baseline 3.5 pixels below
        // its line.
        for (int i = 0; i < 40; ++i)
            drawCachedText(&c, axis[size_t(i)].c_str(), kW - 56, 24.0f + i * 22, font, text);
        // Makes the compiler treat the pixels as used, so the drawing cannot be dropped as dead
        // work.
        benchmark::DoNotOptimize(image.constBits());
    }
}
// The argument arrives as state.range(0), the number of candles.
BENCHMARK(chartFrameCanvas)->Arg(5000)->Unit(benchmark::kMillisecond);

void chartFrameQPainter(benchmark::State& state) {
    ensureCanvasApp();
    const auto& data = candles(int(state.range(0)));
    const auto axis = labels(40);
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    QFont font(monoTypeface()->familyName());
    // setPixelSize takes whole pixels, so this side draws at 10 where the canvas side asks for
    // 10.5.
    font.setPixelSize(10);
    QPen level(QColor(0xFF, 0x6B, 0x35), 1);
    // Qt measures dash patterns in pen widths. At width 1 this is 3 pixels on and 3 off, as in the
    // canvas frame; a wider pen would stretch the dashes.
    level.setDashPattern({3, 3});
    const QColor grid(0x1A, 0x1A, 0x1E), up(0x3B, 0x82, 0xF6), down(0xEF, 0x44, 0x44), text(0xD0, 0xD0, 0xD0);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(5, 5, 8));
        p.setPen(QPen(grid, 1));
        for (int i = 0; i < 40; ++i) {
            p.drawLine(QLineF(0, 20.5 + i * 22, kW, 20.5 + i * 22));
            p.drawLine(QLineF(40.5 + i * 40, 0, 40.5 + i * 40, kH));
        }
        const float step = float(kW - 60) / float(data.size());
        for (int pass = 0; pass < 2; ++pass) {
            // The pen colours the wicks only, because fillRect takes its colour as an argument.
            p.setPen(QPen(pass == 0 ? up : down, 1));
            for (size_t i = 0; i < data.size(); ++i) {
                const Candle& k = data[i];
                if ((k.close >= k.open) != (pass == 0))
                    continue;
                const float x = 2 + float(i) * step;
                p.drawLine(QLineF(x + step * 0.5f, yOf(k.high), x + step * 0.5f, yOf(k.low)));
                p.fillRect(QRectF(QPointF(x, yOf(std::max(k.open, k.close))),
                                  QPointF(x + step * 0.8f, yOf(std::min(k.open, k.close)) + 1)),
                           pass == 0 ? up : down);
            }
        }
        p.setPen(level);
        for (int i = 0; i < 6; ++i)
            p.drawLine(QLineF(0, 100.5 + i * 120, kW - 60, 100.5 + i * 120));
        p.setFont(font);
        p.setPen(text);
        // The conversion to QString happens inside the timed loop and is part of this figure,
        // whereas the canvas side passes the characters directly.
        for (int i = 0; i < 40; ++i)
            p.drawText(QPointF(kW - 56, 24.0 + i * 22), QString::fromStdString(axis[size_t(i)]));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(chartFrameQPainter)->Arg(5000)->Unit(benchmark::kMillisecond);

// ---- a panel frame: a few hundred shapes and labels ----

void shapesAndLabelsCanvas(benchmark::State& state) {
    ensureCanvasApp();
    const auto text = labels(300);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    const SkFont font(monoTypeface(), 11);
    SkPaint cell(0xFF14141A), bar(0xFF3B82F6), ink(0xFFF0F0F0);
    // Only the bars have curved corners that need smoothing; the cells lie on whole pixels. The
    // QPainter peer switches its hint on and off around the bar to match.
    bar.setAntiAlias(true);
    for (auto _ : state) {
        SkCanvas c(&image);
        c.clear(0xFF0A0A0C);
        for (int i = 0; i < 300; ++i) {
            // Six columns, with integer division giving the row: i = 7 lands at x 130, y 12. The
            // last cell, i = 299, ends at 778 by 599, inside the 800 x 600 image.
            const float x = float(i % 6) * 130, y = float(i / 6) * 12;
            c.drawRect(SkRect::MakeXYWH(x, y, 128, 11), cell);
            // Widths cycle from 0 to 49, so the longest bar ends at 119 in a cell 128 wide.
            c.drawRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(x + 70, y + 2, float(i % 50), 7), 2, 2), bar);
            drawCachedText(&c, text[size_t(i)].c_str(), x + 2, y + 10, font, ink);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(shapesAndLabelsCanvas)->Unit(benchmark::kMicrosecond);

void shapesAndLabelsQPainter(benchmark::State& state) {
    ensureCanvasApp();
    const auto text = labels(300);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    QFont font(monoTypeface()->familyName());
    font.setPixelSize(11);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(10, 10, 12));
        p.setFont(font);
        for (int i = 0; i < 300; ++i) {
            const qreal x = (i % 6) * 130, y = (i / 6) * 12;
            p.fillRect(QRectF(x, y, 128, 11), QColor(0x14, 0x14, 0x1A));
            p.setRenderHint(QPainter::Antialiasing, true);
            // Without NoPen the rounded rectangle would get an outline that the canvas side does
            // not draw. The pen has to be set again before the text, since drawText uses it.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x3B, 0x82, 0xF6));
            p.drawRoundedRect(QRectF(x + 70, y + 2, i % 50, 7), 2, 2);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QColor(0xF0, 0xF0, 0xF0));
            p.drawText(QPointF(x + 2, y + 10), QString::fromStdString(text[size_t(i)]));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(shapesAndLabelsQPainter)->Unit(benchmark::kMicrosecond);

// ---- labels: 1,000 through the blob cache against QPainter::drawText ----

void labelsDrawCachedText(benchmark::State& state) {
    ensureCanvasApp();
    const auto text = labels(1000);
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    const SkFont font(monoTypeface(), 10);
    const SkPaint ink(SK_ColorWHITE);
    for (auto _ : state) {
        SkCanvas c(&image);
        // Ten columns by a hundred rows of 10 pixels, with the baseline 9 down in each row, so the
        // last label sits at x 900, y 999.
        for (int i = 0; i < 1000; ++i)
            drawCachedText(&c, text[size_t(i)].c_str(), float(i % 10) * 100, float(i / 10) * 10 + 9, font, ink);
    }
}
BENCHMARK(labelsDrawCachedText)->Unit(benchmark::kMicrosecond);

void labelsQPainterDrawText(benchmark::State& state) {
    ensureCanvasApp();
    const auto text = labels(1000);
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    QFont font(monoTypeface()->familyName());
    font.setPixelSize(10);
    for (auto _ : state) {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        for (int i = 0; i < 1000; ++i)
            p.drawText(QPointF((i % 10) * 100, (i / 10) * 10 + 9), QString::fromStdString(text[size_t(i)]));
    }
}
BENCHMARK(labelsQPainterDrawText)->Unit(benchmark::kMicrosecond);

// ---- one label: cache hit against shaping it every time ----

void blobCacheHit(benchmark::State& state) {
    ensureCanvasApp();
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    SkCanvas c(&image);
    const SkFont font(monoTypeface(), 11);
    const SkPaint ink(SK_ColorWHITE);
    // Puts the label in the cache before timing starts, so the loop measures hits only.
    drawCachedText(&c, "ES 4511.75", 2, 14, font, ink);
    for (auto _ : state)
        drawCachedText(&c, "ES 4511.75", 2, 14, font, ink);
}
BENCHMARK(blobCacheHit);

void blobShapedEachTime(benchmark::State& state) {
    ensureCanvasApp();
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    SkCanvas c(&image);
    const SkFont font(monoTypeface(), 11);
    const SkPaint ink(SK_ColorWHITE);
    // Same text, font and position as blobCacheHit, but a new blob is made on every pass, so the
    // gap between the two is what the cache saves.
    for (auto _ : state)
        c.drawTextBlob(SkTextBlob::MakeFromString("ES 4511.75", font), 2, 14, ink);
}
BENCHMARK(blobShapedEachTime);

// ---- a wide opaque fill: a session's shading over a 320 x 600 chart's plot ----

void wideOpaqueFillCanvas(benchmark::State& state) {
    ensureCanvasApp();
    QImage image(320, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 10, 12));
    const SkPaint shade(0xFF16161Cu);
    for (auto _ : state) {
        SkCanvas c(&image);
        // Given as edges: 47 to 578 is the 531-pixel height that the QPainter peer passes as a
        // size.
        c.drawRect(SkRect::MakeLTRB(0, 47, 248, 578), shade);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(wideOpaqueFillCanvas)->Unit(benchmark::kMicrosecond);

void wideOpaqueFillQPainter(benchmark::State& state) {
    ensureCanvasApp();
    QImage image(320, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 10, 12));
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(QRectF(0, 47, 248, 531), QColor(0x16, 0x16, 0x1C));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(wideOpaqueFillQPainter)->Unit(benchmark::kMicrosecond);

// ---- widths ----

void widthMeasureAscii(benchmark::State& state) {
    ensureCanvasApp();
    const SkFont font(monoTypeface(), 11);
    // The 7 is the length of the string and must change with it. widthMeasureText measures the
    // same characters with the same font.
    for (auto _ : state)
        benchmark::DoNotOptimize(measureAscii(font, "4511.75", 7));
}
BENCHMARK(widthMeasureAscii);

void widthMeasureText(benchmark::State& state) {
    ensureCanvasApp();
    const SkFont font(monoTypeface(), 11);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.measureText("4511.75", 7, SkTextEncoding::kUTF8));
}
BENCHMARK(widthMeasureText);

} // namespace
