// Texts laid from their kept coverage: over every ground a ladder paints on, in every pen and
// fade, on both image formats and at device pixel ratios 1 and 2, at whole and fractional
// origins, clipped or not, a text laid from its coverage is what Qt's own drawing of it gives to
// the pixel, and every coverage from 0 to 255 is met on the way.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <bitset>
#include <functional>
#include <memory>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/TextCoverage.h"
#include "render/canvas/skia_text.h"

using namespace quorvane;

// Named, so that the batch this file is built in shares none of its names.
namespace textcoverage {

constexpr int kWidth = 300, kHeight = 150;

enum class Ground { DarkRows, LightRows, Bars, SeeThrough, Noise, Clear };

// The ladder's grounds: its dark and light themes' row colours with a translucent depth bar over
// part of each, a layer of see-through premultiplied pixels of every alpha, random pixels, and
// a cleared layer.
QImage groundOf(Ground kind, QImage::Format format, int ratio) {
    QImage image(kWidth * ratio, kHeight * ratio, format);
    std::mt19937 rng(23);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t v = rng();
            const bool bar = (x / 5 + y / 7) % 3 == 0;
            QRgb p = 0;
            switch (kind) {
            case Ground::DarkRows:
                p = bar ? 0xff1d3a2c : ((y / (12 * ratio)) % 2 ? 0xff0b0e14 : 0xff11151c);
                break;
            case Ground::LightRows:
                p = bar ? 0xffc9e7d3 : ((y / (12 * ratio)) % 2 ? 0xfff4f5f7 : 0xffe9ebee);
                break;
            case Ground::Bars:
                p = bar ? qPremultiply(qRgba(40, 180, 90, int(v >> 24))) : 0xff0b0e14;
                break;
            case Ground::SeeThrough:
                p = qPremultiply(qRgba(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24)));
                break;
            case Ground::Noise:
                p = 0xff000000u | v;
                break;
            case Ground::Clear:
                p = 0;
                break;
            }
            row[x] = format == QImage::Format_RGB32 ? (0xff000000u | p) : p;
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

struct Face {
    const char* what;
    bool bold;
    bool crisp; // the ladder's face: no sub-pixel placement, full hinting
};

SkFont fontOf(const Face& face, float size) {
    if (face.crisp) {
        SkFont f(monoTypefaceCrisp(face.bold), size);
        f.setEdging(SkFont::Edging::kAntiAlias);
        f.setSubpixel(false);
        f.setHinting(SkFontHinting::kFull);
        return f;
    }
    SkFont f(face.bold ? monoTypefaceBold() : defaultTypeface(), size);
    f.setEdging(SkFont::Edging::kAntiAlias);
    f.setSubpixel(true);
    return f;
}

const char* const kTexts[] = {"5123.25", "0987654321", "12.5K", "-3.2M", "BID ASK", "VWAP POC %", "Wg@&Mj|", "7/32'"};
const float kSizes[] = {7, 8, 8.5f, 9, 9.5f, 11, 14, 23};
// Opaque pens and the fades of a row's figure, down to nearly clear.
const uint32_t kPens[] = {0xffffffff, 0xffe0b040, 0xff000000, 0xd1ffffff, 0x8ee0b040,
                          0x40ffffff, 0x2148c0ff, 0x01ffffff, 0xfe808080};

// Lays every text of a face in every size and pen onto the ground, at whole and fractional
// origins, with the coverage path on or off, after `clip` has clipped the canvas.
void drawAll(QImage& image, const Face& face, bool byCoverage, const std::function<void(SkCanvas&)>& clip = {},
             QPainter* onto = nullptr) {
    const std::unique_ptr<SkCanvas> made =
        onto ? std::make_unique<SkCanvas>(onto) : std::make_unique<SkCanvas>(static_cast<QPaintDevice*>(&image));
    SkCanvas& canvas = *made;
    canvas.setTextByCoverage(byCoverage);
    if (clip)
        clip(canvas);
    float y = 10;
    int n = 0;
    for (const float size : kSizes) {
        const SkFont font = fontOf(face, size);
        for (const char* text : kTexts) {
            const sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromString(text, font);
            const uint32_t pen = kPens[size_t(n++) % std::size(kPens)];
            // A whole origin, and one between pixels (a fraction the keys must tell apart).
            const float x = float((n * 37) % 180);
            const float frac = n % 3 == 0 ? 0.0f : n % 3 == 1 ? 0.25f : 0.625f;
            canvas.drawTextBlob(blob, x + frac, y + (n % 2 ? 0.0f : frac), SkPaint(pen));
            // Again on top, as a row painted twice: the kept coverage is laid over its own ink.
            canvas.drawTextBlob(blob, x + frac, y + (n % 2 ? 0.0f : frac),
                                SkPaint(kPens[size_t(n + 3) % std::size(kPens)]));
            y += size * 0.6f;
            if (y > kHeight - 4)
                y = 10 + float(n % 5);
        }
    }
}

int pixelsApart(const QImage& a, const QImage& b, QString& first) {
    int apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x]) {
                if (!apart)
                    first = QString("(%1,%2) laid %3 Qt %4").arg(x).arg(y).arg(ra[x], 8, 16).arg(rb[x], 8, 16);
                ++apart;
            }
    }
    return apart;
}

// Every coverage Qt gives the texts' glyphs: white through them onto a cleared layer.
void coveragesOf(const Face& face, int ratio, std::bitset<256>& seen) {
    QImage image(kWidth * ratio, kHeight * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    image.setDevicePixelRatio(ratio);
    {
        SkCanvas canvas(&image);
        float y = 20;
        for (const float size : kSizes)
            for (const char* text : kTexts) {
                canvas.drawTextBlob(SkTextBlob::MakeFromString(text, fontOf(face, size)), 4, y, SkPaint(SK_ColorWHITE));
                y += 3;
            }
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.set(qBlue(image.pixel(x, y)));
}

TEST(TextByCoverage, EveryGroundPenAndFormatIsWhatQtDrawsAtRatiosOneAndTwo) {
    const Face faces[] = {{"ladder", false, true},
                          {"ladder bold", true, true},
                          {"sub-pixel", false, false},
                          {"sub-pixel bold", true, false}};
    const Ground grounds[] = {Ground::DarkRows,   Ground::LightRows, Ground::Bars,
                              Ground::SeeThrough, Ground::Noise,     Ground::Clear};
    std::bitset<256> seen;
    canvas_detail::forgetTextCoverages();
    const uint64_t laidBefore = canvas_detail::textsLaidFromCoverage();
    for (const int ratio : {1, 2})
        for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
            for (const Ground ground : grounds)
                for (const Face& face : faces) {
                    if (format == QImage::Format_RGB32 && (ground == Ground::SeeThrough || ground == Ground::Clear))
                        continue; // no see-through pixels in that format
                    QImage laid = groundOf(ground, format, ratio);
                    QImage qt = laid.copy();
                    drawAll(laid, face, true);
                    drawAll(qt, face, false);
                    QString first;
                    EXPECT_EQ(pixelsApart(laid, qt, first), 0)
                        << face.what << " ratio " << ratio << " format " << int(format) << " ground " << int(ground)
                        << ": " << first.toStdString();
                }
    for (const Face& face : faces)
        for (const int ratio : {1, 2})
            coveragesOf(face, ratio, seen);
    EXPECT_EQ(seen.count(), 256u) << "coverages met";
    // Most texts were laid from their coverage, not left to Qt.
    EXPECT_GT(canvas_detail::textsLaidFromCoverage() - laidBefore, 2000u);
}

// Clips that cut the texts: a rectangle on whole pixels and a kept frame's region of tiles, alone
// and together (laid from the coverage within them); a rectangle whose edges fall between pixels,
// smoothed or not, a path, and a painter handed over already clipped (left to Qt): each as Qt
// gives it.
TEST(TextByCoverage, ClippedTextsAreWhatQtDraws) {
    const QRegion tiles = QRegion(8, 8, 64, 40) + QRegion(96, 40, 64, 64) + QRegion(8, 104, 200, 16);
    const auto rect = [](float x, float y, float w, float h, bool smooth) {
        return [=](SkCanvas& c) { c.clipRect(SkRect::MakeXYWH(x, y, w, h), SkClipOp::kIntersect, smooth); };
    };
    struct Case {
        const char* what;
        std::function<void(SkCanvas&)> clip;
        bool handedClipped; // the painter comes clipped to the tiles
        bool laid;
    };
    const Case cases[] = {
        {"whole rectangle", rect(37, 21, 150, 80, true), false, true},
        {"region of tiles", [&](SkCanvas& c) { c.qpainter()->setClipRegion(tiles, Qt::IntersectClip); }, false, true},
        {"tiles within a rectangle",
         [&](SkCanvas& c) {
             c.clipRect(SkRect::MakeXYWH(20, 0, 180, 150));
             c.qpainter()->setClipRegion(tiles, Qt::IntersectClip);
         },
         false, true},
        {"smoothed fractional rectangle", rect(37.5f, 21.25f, 150.5f, 80, true), false, false},
        {"fractional rectangle", rect(37.5f, 21.25f, 150.5f, 80, false), false, false},
        {"path", [](SkCanvas& c) { c.clipPath(SkPath::Oval(SkRect::MakeXYWH(20, 10, 200, 110))); }, false, false},
        {"painter handed over clipped", {}, true, false},
    };
    const Face face{"ladder", false, true};
    for (const int ratio : {1, 2})
        for (const Case& c : cases) {
            QImage laid = groundOf(Ground::Bars, QImage::Format_ARGB32_Premultiplied, ratio);
            QImage qt = laid.copy();
            const auto draw = [&](QImage& image, bool byCoverage) {
                if (!c.handedClipped) {
                    drawAll(image, face, byCoverage, c.clip);
                    return;
                }
                QPainter p(&image);
                p.setClipRegion(tiles);
                drawAll(image, face, byCoverage, {}, &p);
            };
            const uint64_t before = canvas_detail::textsLaidFromCoverage();
            draw(laid, true);
            const bool wasLaid = canvas_detail::textsLaidFromCoverage() > before;
            draw(qt, false);
            QString first;
            EXPECT_EQ(pixelsApart(laid, qt, first), 0) << c.what << " ratio " << ratio << ": " << first.toStdString();
            EXPECT_EQ(wasLaid, c.laid) << c.what << " ratio " << ratio;
        }
}

} // namespace textcoverage
