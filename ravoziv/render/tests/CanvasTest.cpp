// The canvas primitives the views rely on, checked by pixels on a raster surface: smooth
// clip edges, dash lengths in pixels whatever the stroke width, fractional font sizes,
// snapshots that later drawing leaves alone, and paint state that never leaks between draws.
#include <QDir>
#include <QImage>
#include <QOffscreenSurface>
#include <QPainter>
#include <QOpenGLContext>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "render/canvas/GrDirectContext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/SparseImage.h"
#include "render/canvas/skia_text.h"
#include "render/gpu/SkiaGlCanvas.h"
#include "KeptPictures.h"

namespace {

int gray(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

QImage render(int w, int h, const std::function<void(SkCanvas*)>& draw) {
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    draw(surface->getCanvas());
    return surface->makeImageSnapshot()->qimage().copy();
}

// Keeps the picture for a person to look at when QUORVANE_TEST_PNG_DIR names a folder.
void savePng(const QImage& img, const char* name) { quorvane::testkit::keepPicture(img, QLatin1String(name)); }

QImage clippedCard(bool antiAlias) {
    return render(48, 48, [antiAlias](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        c->save();
        c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(4, 4, 40, 40), 12, 12), antiAlias);
        c->drawPaint(SkPaint(SK_ColorBLACK));
        c->restore();
    });
}

} // namespace

TEST(Canvas, AntiAliasedRoundedClipHasSmoothCornersAndHardClipDoesNot) {
    const QImage smooth = clippedCard(true);
    const QImage hard = clippedCard(false);
    savePng(smooth, "clip_rrect_aa.png");
    EXPECT_EQ(gray(smooth, 24, 24), 0);  // inside
    EXPECT_EQ(gray(smooth, 5, 5), 255);  // cut by the corner
    EXPECT_EQ(gray(smooth, 2, 24), 255); // outside the card
    EXPECT_EQ(gray(smooth, 24, 4), 0);   // the straight edge is inside
    auto partial = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += gray(img, x, y) > 16 && gray(img, x, y) < 239 ? 1 : 0;
        return n;
    };
    EXPECT_GT(partial(smooth), 12) << "the corners have no anti-aliased edge";
    EXPECT_EQ(partial(hard), 0);
    // Drawing after the clip's level ended is not clipped.
    const QImage after = render(48, 48, [](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        c->save();
        c->clipRRect(SkRRect::MakeOval(SkRect::MakeXYWH(10, 10, 20, 20)), true);
        c->restore();
        c->drawRect(SkRect::MakeXYWH(0, 0, 8, 8), SkPaint(SK_ColorBLACK));
    });
    EXPECT_EQ(gray(after, 2, 2), 0);
}

TEST(Canvas, DashLengthsArePixelsWhateverTheStrokeWidth) {
    for (const float width : {1.0f, 2.0f, 4.0f}) {
        const QImage img = render(64, 16, [width](SkCanvas* c) {
            c->clear(SK_ColorWHITE);
            SkPaint paint(SK_ColorBLACK);
            paint.setStyle(SkPaint::kStroke_Style);
            paint.setStrokeWidth(width);
            const SkScalar intervals[] = {6, 4};
            paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
            c->drawLine(0, 8, 64, 8, paint);
        });
        std::vector<int> runs; // alternating dark and light run lengths along the line
        bool dark = gray(img, 0, 8) < 128;
        int run = 0;
        for (int x = 0; x < 60; ++x) {
            const bool d = gray(img, x, 8) < 128;
            if (d == dark) {
                ++run;
            } else {
                runs.push_back(run);
                dark = d;
                run = 1;
            }
        }
        ASSERT_GE(runs.size(), 4u) << "width " << width;
        EXPECT_NEAR(runs[0], 6, 1) << "width " << width;
        EXPECT_NEAR(runs[1], 4, 1) << "width " << width;
        EXPECT_NEAR(runs[2], 6, 1) << "width " << width;
    }
    const SkScalar odd[] = {1, 2, 3};
    EXPECT_FALSE(SkDashPathEffect::Make(odd, 3, 0));
}

TEST(Canvas, FractionalFontSizesMeasureBetweenWholeSizes) {
    SkFont font(quorvane::monoTypeface(), 10.0f);
    const char* text = "4511.75 ES";
    const float w10 = font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
    font.setSize(10.5f);
    const float w105 = font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
    font.setSize(11.0f);
    const float w11 = font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
    EXPECT_GT(w10, 0);
    EXPECT_GT(w105, w10);
    EXPECT_LT(w105, w11);
    // A blob at a fractional size draws ink in the paint's colour.
    const QImage img = render(120, 24, [](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        const SkFont f(quorvane::monoTypeface(), 13.5f);
        c->drawTextBlob(SkTextBlob::MakeFromString("4511.75", f), 4, 17, SkPaint(SK_ColorBLUE));
    });
    savePng(img, "text_13_5.png");
    int blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            blue += qBlue(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 80 ? 1 : 0;
    EXPECT_GT(blue, 20);
}

TEST(Canvas, SnapshotIsUnchangedByLaterDrawing) {
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(8, 8));
    SkCanvas* c = surface->getCanvas();
    c->clear(SK_ColorRED);
    const sk_sp<SkImage> first = surface->makeImageSnapshot();
    c->clear(SK_ColorBLUE);
    const sk_sp<SkImage> second = surface->makeImageSnapshot();
    EXPECT_EQ(first->qimage().pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_EQ(second->qimage().pixel(3, 3), QColor(Qt::blue).rgb());
    EXPECT_NE(first->uniqueID(), second->uniqueID());
}

// A snapshot drawn into the buffer of the one it replaces holds the new pixels, is a new image,
// and never writes into a buffer someone else still holds.
TEST(Canvas, SnapshotReusesOnlyABufferNobodyElseHolds) {
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(8, 8));
    SkCanvas* c = surface->getCanvas();
    c->clear(SK_ColorRED);
    sk_sp<SkImage> first = surface->makeImageSnapshot();
    const uint32_t firstId = first->uniqueID();
    const uchar* firstBits = first->qimage().constBits();
    c->clear(SK_ColorBLUE);
    sk_sp<SkImage> second = surface->makeImageSnapshotReusing(std::move(first));
    EXPECT_EQ(second->qimage().pixel(3, 3), QColor(Qt::blue).rgb());
    EXPECT_NE(second->uniqueID(), firstId);
    EXPECT_EQ(second->qimage().constBits(), firstBits);

    // Held elsewhere, as an image or as its pixels: the old snapshot keeps its colour.
    const sk_sp<SkImage> held = second;
    c->clear(SK_ColorGREEN);
    const sk_sp<SkImage> third = surface->makeImageSnapshotReusing(second);
    EXPECT_EQ(held->qimage().pixel(3, 3), QColor(Qt::blue).rgb());
    EXPECT_EQ(third->qimage().pixel(3, 3), QColor(Qt::green).rgb());
    const QImage pixels = third->qimage();
    c->clear(SK_ColorRED);
    sk_sp<SkImage> fourth = surface->makeImageSnapshotReusing(third);
    EXPECT_EQ(pixels.pixel(3, 3), QColor(Qt::green).rgb());
    EXPECT_EQ(fourth->qimage().pixel(3, 3), QColor(Qt::red).rgb());
}

// A horizontal anti-aliased line one pixel wide or less covers its row exactly as Qt's own
// one-pixel stroke does, at a pixel centre and between two rows, and leaves the rows beside
// it alone.
TEST(Canvas, HairlineRowsCoverTheSameRowsAsQtsOnePixelStroke) {
    for (const float width : {0.0f, 0.8f, 1.0f}) {
        for (const float y : {8.5f, 8.3f}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " y " << y);
            const QImage ours = render(64, 16, [&](SkCanvas* c) {
                c->clear(SK_ColorBLACK);
                SkPaint p(0xC822C55Eu);
                p.setStyle(SkPaint::kStroke_Style);
                p.setStrokeWidth(width);
                p.setAntiAlias(true);
                c->drawLine(4, y, 60, y, p);
            });
            QImage qt(64, 16, QImage::Format_ARGB32_Premultiplied);
            qt.fill(Qt::black);
            {
                QPainter painter(&qt);
                painter.setRenderHint(QPainter::Antialiasing);
                QPen pen(QColor(0x22, 0xC5, 0x5E, 0xC8), width);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(QLineF(4, y, 60, y));
            }
            for (int row = 0; row < 16; ++row) {
                SCOPED_TRACE(testing::Message() << "row " << row);
                EXPECT_NEAR(qGreen(ours.pixel(30, row)), qGreen(qt.pixel(30, row)), 2);
            }
        }
    }
}

// Tall translucent or smoothed fills are drawn in bands of device rows (Qt would blend them on
// its worker pool); every pixel must be what one QPainter fill gives, whatever the rectangle's
// fractions, the scale and the smoothing.
TEST(Canvas, TallFillsInBandsPaintWhatOneFillPaints) {
    struct Case {
        QRectF rect;
        qreal scale;
        bool aa;
        uint32_t argb;
    };
    const Case cases[] = {
        {{3, 2, 1, 290}, 1, false, 0x88241A2Cu},           {{3.4, 2.6, 1.2, 287.3}, 1, false, 0x88241A2Cu},
        {{3.4, 2.6, 1.2, 287.3}, 1, true, 0x88241A2Cu},    {{0, 0, 40, 300}, 1, true, 0x40FF6B35u},
        {{2.25, 1.75, 7.5, 140.2}, 2, false, 0x80FF00FFu}, {{2.25, 1.75, 7.5, 140.2}, 2, true, 0x80FF00FFu},
        {{5, 10, 3, 200}, 1.5, true, 0xFF5B9DFFu},         {{5, 1.5, 3, 97}, 1, false, 0xC0C8CCD2u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << k.rect.x() << "," << k.rect.y() << " " << k.rect.width() << "x"
                                        << k.rect.height() << " scale " << k.scale << " aa " << k.aa);
        const QColor color = QColor::fromRgba(k.argb);
        const QImage ours = render(48, 310, [&](SkCanvas* c) {
            c->clear(0xFF101016u);
            c->scale(float(k.scale), float(k.scale));
            SkPaint p(k.argb);
            p.setAntiAlias(k.aa);
            c->drawRect(
                SkRect::MakeXYWH(float(k.rect.x()), float(k.rect.y()), float(k.rect.width()), float(k.rect.height())),
                p);
        });
        QImage qt(48, 310, QImage::Format_ARGB32_Premultiplied);
        qt.fill(QColor::fromRgba(0xFF101016u));
        {
            QPainter painter(&qt);
            painter.setRenderHint(QPainter::Antialiasing, k.aa);
            painter.scale(k.scale, k.scale);
            // The same float rectangle the canvas receives.
            painter.fillRect(
                QRectF(float(k.rect.x()), float(k.rect.y()), float(k.rect.width()), float(k.rect.height())), color);
        }
        int differing = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x)
                differing += ours.pixel(x, y) != qt.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// Opaque rectangles are written straight into an image's pixels; every pixel must be the one
// Qt's own fill gives, for fractional, reversed and partly outside rectangles, moved and scaled.
TEST(Canvas, OpaqueFillsWrittenDirectlyPaintWhatQtPaints) {
    struct Case {
        QRectF rect;
        qreal dx, dy, scale;
    };
    const Case cases[] = {
        {{3, 2, 1, 20}, 0, 0, 1},
        {{3.5, 2.5, 1.5, 19.5}, 0, 0, 1},
        {{3.49, 2.51, 0.02, 0.5}, 0, 0, 1},
        {{10, 10, -4, -6}, 0, 0, 1},
        {{-5, -3, 12, 9}, 0, 0, 1},
        {{40, 30, 20, 20}, 0, 0, 1},
        {{4.25, 7.75, 2.5, 3.5}, 2.5, -1.5, 1},
        {{4.25, 7.75, 2.5, 3.5}, 0.5, 0.5, 1.5},
        {{1, 1, 10, 10}, 3, 2, 2},
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " rect " << k.rect.x() << "," << k.rect.y()
                                            << " " << k.rect.width() << "x" << k.rect.height() << " at " << k.dx << ","
                                            << k.dy << " scale " << k.scale);
            QImage ours(48, 40, format), qt(48, 40, format);
            ours.fill(QColor(16, 16, 22));
            qt.fill(QColor(16, 16, 22));
            {
                SkCanvas canvas(&ours);
                canvas.translate(float(k.dx), float(k.dy));
                canvas.scale(float(k.scale), float(k.scale));
                canvas.drawRect(SkRect::MakeXYWH(float(k.rect.x()), float(k.rect.y()), float(k.rect.width()),
                                                 float(k.rect.height())),
                                SkPaint(0xFF3B82F6u));
            }
            {
                QPainter painter(&qt);
                painter.translate(float(k.dx), float(k.dy));
                painter.scale(float(k.scale), float(k.scale));
                painter.fillRect(
                    QRectF(float(k.rect.x()), float(k.rect.y()), float(k.rect.width()), float(k.rect.height())),
                    QColor(0x3B, 0x82, 0xF6));
            }
            int differing = 0;
            for (int y = 0; y < qt.height(); ++y)
                for (int x = 0; x < qt.width(); ++x)
                    differing += ours.pixel(x, y) != qt.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

// Narrow or small translucent rectangles (grid lines, profile rows) are blended straight into
// the pixels; each must be what Qt's fill gives, bit for bit, for every alpha, over opaque and
// translucent pixels (a transparent layer's) alike, at widths that take the four-pixel steps
// and the single pixels after them, for fractional, moved and scaled rectangles.
TEST(Canvas, NarrowTranslucentFillsBlendAsQtBlends) {
    // Premultiplied pixels of every kind: transparent, opaque and in between, varied per pixel.
    QImage under(72, 24, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < under.height(); ++y)
        for (int x = 0; x < under.width(); ++x) {
            const int a = (x * 37 + y * 11) % 5 == 0 ? 0 : ((x * 53 + y * 29) % 3 == 0 ? 255 : (x * 7 + y * 13) % 256);
            const auto ch = [a](int v) { return a == 0 ? 0 : v % (a + 1); };
            under.setPixel(x, y, qRgba(ch(x * 41 + y * 3), ch(x * 5 + y * 67), ch(x * 97 + y * 19), a));
        }
    struct Shape {
        QRectF rect;
        qreal dx, scale;
    };
    const Shape shapes[] = {
        {{3, 2, 1, 20}, 0, 1},
        {{3.5, 2.5, 2.5, 19.5}, 0, 1},
        {{5, 1, 8, 21}, 0, 1},
        {{5, 1, 9, 21}, 0, 1},
        {{10, 9, -3, -6}, 0, 1},
        {{-2, -3, 5, 40}, 0, 1},
        {{4.25, 7.75, 1.5, 3.5}, 2.5, 1},
        {{4.25, 3.75, 2.5, 5.5}, 0.5, 1.5},
        {{1, 1, 3, 10}, 3, 2},
        {{0, 4, 70, 3}, 0, 1},
        {{2.5, 0.5, 61.25, 2.5}, 0, 1},
        {{1, 1, 33, 9}, 0.5, 2},
    };
    const uint32_t colours[] = {0x00FFFFFFu, 0x003B82F6u, 0x00D03B3Bu, 0x00000000u, 0x00808080u};
    for (const Shape& s : shapes)
        for (const uint32_t rgb : colours)
            for (uint32_t alpha = 1; alpha < 255; alpha += (s.rect.width() == 1 ? 1 : 23)) {
                SCOPED_TRACE(testing::Message() << "rect " << s.rect.x() << "," << s.rect.y() << " " << s.rect.width()
                                                << "x" << s.rect.height() << " at " << s.dx << " scale " << s.scale
                                                << " colour " << std::hex << (rgb | alpha << 24));
                QImage ours = under.copy(), qt = under.copy();
                const SkColor colour = rgb | alpha << 24;
                const QRectF r(float(s.rect.x()), float(s.rect.y()), float(s.rect.width()), float(s.rect.height()));
                {
                    SkCanvas canvas(&ours);
                    canvas.translate(float(s.dx), 0);
                    canvas.scale(float(s.scale), float(s.scale));
                    canvas.drawRect(SkRect::MakeXYWH(float(r.x()), float(r.y()), float(r.width()), float(r.height())),
                                    SkPaint(colour));
                }
                {
                    QPainter painter(&qt);
                    painter.translate(float(s.dx), 0);
                    painter.scale(float(s.scale), float(s.scale));
                    painter.fillRect(r, QColor::fromRgba(colour));
                }
                int differing = 0;
                for (int y = 0; y < qt.height(); ++y)
                    for (int x = 0; x < qt.width(); ++x)
                        differing += ours.pixel(x, y) != qt.pixel(x, y);
                ASSERT_EQ(differing, 0);
            }
}

// A mostly empty picture placed stretched through SparseImage must look as Qt's stretched copy
// makes it: every pixel is the background with one picture pixel blended over it as Qt blends,
// that pixel being the one under the target pixel's centre or, where a stretched pixel ends, its
// neighbour (Qt's fixed-point stepping and its rounding of the target rectangle may fall the
// other way); nothing is drawn outside the clip, and only such edges differ from Qt's copy.
TEST(Canvas, SparseImageStretchesAsQtsCopyDoes) {
    QImage picture(200, 120, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.fillRect(QRect(10, 20, 150, 3), QColor(255, 140, 0, 200)); // a translucent level line
        p.fillRect(QRect(30, 60, 90, 30), QColor(59, 130, 246, 70)); // a zone
        p.fillRect(QRect(170, 5, 4, 100), QColor(208, 59, 59));      // an opaque vertical
        p.fillRect(QRect(40, 100, 60, 6), QColor(20, 200, 90));      // an opaque band
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 204, 210, 180), 1.5));
        p.drawLine(QPointF(5, 110), QPointF(190, 8)); // a trend line
    }
    const sk_sp<SkImage> image = SkImage::adopt(picture.copy());
    const quorvane::SparseImage sparse(image);
    const QColor background(16, 16, 22);
    // The background with picture pixel (c, r) blended over it by Qt (clear outside the picture).
    const auto over = [&](int c, int r) {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(background);
        if (picture.rect().contains(c, r)) {
            QImage px(1, 1, QImage::Format_ARGB32_Premultiplied);
            px.setPixel(0, 0, picture.pixel(c, r));
            QPainter p(&one);
            p.drawImage(0, 0, px);
        }
        return one.pixel(0, 0);
    };
    struct Case {
        float sx, sy, tx, ty;
    };
    const Case cases[] = {{1.3f, 1.0f, 7, 3},     {0.7f, 1.4f, 12.5f, -4.25f}, {1.0f, 1.6f, 4, 2.5f},
                          {1.9f, 0.55f, -30, 10}, {1.0f, 1.0f, 3.5f, 2},       {1.0f, 0.8f, 9, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << k.sx << "," << k.sy << " at " << k.tx << "," << k.ty);
        QImage ours(260, 180, QImage::Format_ARGB32_Premultiplied), qt(260, 180, QImage::Format_ARGB32_Premultiplied);
        ours.fill(background);
        qt.fill(background);
        const QRect clip(20, 10, 220, 150);
        {
            SkCanvas canvas(&ours);
            canvas.clipRect(SkRect::MakeXYWH(20, 10, 220, 150));
            canvas.translate(k.tx, k.ty);
            canvas.scale(k.sx, k.sy);
            sparse.draw(&canvas, 0, 0);
        }
        {
            QPainter p(&qt);
            p.setClipRect(clip);
            p.translate(k.tx, k.ty);
            p.scale(k.sx, k.sy);
            p.drawImage(0, 0, picture);
        }
        int differing = 0, unexplained = 0, drawn = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const QRgb got = ours.pixel(x, y);
                drawn += got != background.rgb() ? 1 : 0;
                if (!clip.contains(x, y)) {
                    EXPECT_EQ(got, background.rgb()) << "drawn outside the clip at " << x << "," << y;
                    continue;
                }
                if (got == qt.pixel(x, y))
                    continue;
                ++differing;
                const int c = int(std::ceil((x + 0.5 - k.tx) / k.sx)) - 1,
                          r = int(std::ceil((y + 0.5 - k.ty) / k.sy)) - 1;
                bool near = false;
                for (int oy = -1; oy <= 1 && !near; ++oy)
                    for (int ox = -1; ox <= 1 && !near; ++ox)
                        near = over(c + ox, r + oy) == got;
                unexplained += near ? 0 : 1;
            }
        EXPECT_GT(drawn, 2000) << "the picture was placed";
        EXPECT_EQ(unexplained, 0);
        EXPECT_LT(differing, drawn / 8) << "no more than the edges of stretched pixels";
    }
}

// A sparse picture placed again and again at the same columns (the chart layer while the shown
// range eases) composes its rows once over the ground most rows beneath share and copies them
// where the pixels beneath are that ground: every placement is the picture blended afresh, as a
// picture placed once draws it, over shaded columns, a rule that moves from row to row, a band
// of another colour, and a ground whose colours change.
TEST(Canvas, ASparsePictureComposedOverItsGroundIsThePictureBlended) {
    QImage picture(120, 90, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.fillRect(QRect(6, 10, 90, 3), QColor(255, 140, 0, 200));
        p.fillRect(QRect(20, 30, 70, 40), QColor(59, 130, 246, 70));
        p.fillRect(QRect(100, 5, 4, 80), QColor(208, 59, 59));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 204, 210, 180), 1.5));
        p.drawLine(QPointF(3, 85), QPointF(115, 4));
    }
    const sk_sp<SkImage> image = SkImage::adopt(std::move(picture));
    const quorvane::SparseImage kept(image);
    const struct {
        const char* what;
        float sy, ty;
        int rule;       // the row of a rule across the ground, -1 none
        bool band;      // a band of another colour under part of the picture
        bool otherTint; // the shaded columns in another colour
        bool banded;    // every row of the ground another colour, as a heat bands it
        bool copies;    // rows are copied as composed
    } placements[] = {
        // clang-format off
        {"first placed", 1.4f, -3.25f, 40, false, false, false, false},
        {"the range eases", 1.37f, -2.5f, 43, false, false, false, true},
        {"and eases on", 1.33f, -1.75f, 47, true, false, false, true},
        {"the rule leaves", 1.3f, -1.25f, -1, false, false, false, true},
        {"nearly settled", 1.29f, -1, 52, false, false, false, true},
        {"the shading changes colour", 1.28f, -1, 52, false, true, false, true},
        {"and stays so", 1.27f, -0.75f, 55, false, true, false, true},
        {"and stays so again", 1.27f, -0.5f, 55, false, true, false, true},
        {"a heat bands the ground", 1.27f, -0.5f, 55, false, true, true, false},
        {"and bands it again", 1.26f, -0.5f, 55, false, true, true, false},
        {"the heat goes", 1.26f, -0.5f, 55, false, true, false, false},
        {"settled", 1.26f, -0.5f, 55, false, true, false, false},
        // clang-format on
    };
    const auto ground = [](QImage& target, int rule, bool band, bool otherTint, bool banded) {
        target.fill(QColor(16, 16, 22));
        QPainter p(&target);
        if (banded)
            for (int y = 0; y < target.height(); ++y)
                p.fillRect(QRect(0, y, target.width(), 1), QColor(18 + y % 7, 16, 22 + y % 5));
        // Columns shaded down the whole plot, as hours outside the session are.
        p.fillRect(QRect(30, 0, 25, target.height()), otherTint ? QColor(40, 24, 30) : QColor(24, 24, 34));
        p.fillRect(QRect(90, 0, 12, target.height()), otherTint ? QColor(40, 24, 30) : QColor(24, 24, 34));
        if (rule >= 0)
            p.fillRect(QRect(0, rule, target.width(), 1), QColor(60, 60, 72));
        if (band)
            p.fillRect(QRect(10, 70, 60, 9), QColor(30, 60, 40));
    };
    const quorvane::SparseImageCounts before = quorvane::sparseImageCounts();
    uint64_t composed = before.composedQuads;
    for (const auto& k : placements) {
        SCOPED_TRACE(k.what);
        QImage ours(160, 140, QImage::Format_ARGB32_Premultiplied), once(160, 140, QImage::Format_ARGB32_Premultiplied);
        ground(ours, k.rule, k.band, k.otherTint, k.banded);
        ground(once, k.rule, k.band, k.otherTint, k.banded);
        for (QImage* target : {&ours, &once}) {
            SkCanvas canvas(target);
            canvas.clipRect(SkRect::MakeXYWH(4, 6, 150, 128));
            canvas.translate(8, k.ty);
            canvas.scale(1, k.sy);
            if (target == &ours)
                kept.draw(&canvas, 0, 0);
            else
                quorvane::SparseImage(image).draw(&canvas, 0, 0);
        }
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                differing += ours.pixel(x, y) != once.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(quorvane::sparseImageCounts().composedQuads > composed, k.copies) << "rows copied as composed";
        composed = quorvane::sparseImageCounts().composedQuads;
    }
    EXPECT_GT(quorvane::sparseImageCounts().blendedQuads, before.blendedQuads)
        << "over the rule, the band and the new colours the picture was blended";
}

// A sparse picture scanned in place of another (the chart layer rasterised again every few
// frames while the range eases) keeps only the buffers of the one before: each placement of the
// new picture, over the same ground at the same columns or elsewhere, is the new picture as one
// scanned afresh draws it, whether it is larger, smaller, or emptier than the one it replaced.
TEST(Canvas, ASparsePictureScannedInPlaceOfAnotherDrawsOnlyTheNewPicture) {
    const auto picture = [](QSize size, int shift, bool lines) {
        QImage p(size, QImage::Format_ARGB32_Premultiplied);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.fillRect(QRect(6 + shift, 10, 60, 3), QColor(255, 140, 0, 200));
        painter.fillRect(QRect(20, 30 + shift, 50, 30), QColor(59, 130, 246, 70));
        if (lines) {
            painter.fillRect(QRect(size.width() - 20, 5, 4, size.height() - 10), QColor(208, 59, 59));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(200, 204, 210, 180), 1.5));
            painter.drawLine(QPointF(3, size.height() - 5), QPointF(size.width() - 5, 4));
        }
        return SkImage::adopt(std::move(p));
    };
    const struct {
        const char* what;
        sk_sp<SkImage> image;
        float sy, ty;
        float tx;
        bool released; // handed back first, as a raster drawn into its pixels again is
    } steps[] = {
        {"first", picture(QSize(120, 90), 0, true), 1.4f, -3.25f, 8, true},
        {"the same size, moved", picture(QSize(120, 90), 7, true), 1.37f, -2.5f, 8, false},
        {"taller and wider", picture(QSize(140, 110), 3, true), 1.1f, -1.5f, 8, true},
        {"smaller and emptier", picture(QSize(100, 70), 12, false), 1.3f, -1, 8, false},
        {"at other columns", picture(QSize(120, 90), 2, true), 1.2f, -0.5f, 5, false},
        {"none", nullptr, 1.2f, -0.5f, 5, true},
        {"after nothing", picture(QSize(120, 90), 5, true), 1.25f, -0.75f, 5, false},
    };
    quorvane::SparseImage kept;
    const auto ground = [](QImage& target) {
        target.fill(QColor(16, 16, 22));
        QPainter p(&target);
        p.fillRect(QRect(30, 0, 25, target.height()), QColor(24, 24, 34));
        p.fillRect(QRect(0, 50, target.width(), 1), QColor(60, 60, 72));
    };
    for (const auto& k : steps) {
        SCOPED_TRACE(k.what);
        if (k.released)
            kept.release();
        kept.assign(k.image);
        // Twice: the first placement takes the ground, the second copies the rows composed on it.
        for (int placement = 0; placement < 2; ++placement) {
            QImage ours(180, 150, QImage::Format_ARGB32_Premultiplied),
                once(180, 150, QImage::Format_ARGB32_Premultiplied);
            ground(ours);
            ground(once);
            for (QImage* target : {&ours, &once}) {
                SkCanvas canvas(target);
                canvas.clipRect(SkRect::MakeXYWH(4, 6, 170, 138));
                canvas.translate(k.tx, k.ty);
                canvas.scale(1, k.sy);
                if (target == &ours)
                    kept.draw(&canvas, 0, 0);
                else
                    quorvane::SparseImage(k.image).draw(&canvas, 0, 0);
            }
            int differing = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x)
                    differing += ours.pixel(x, y) != once.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "placement " << placement;
        }
    }
}

// A frame that records where it draws (so the next one puts back only that) must see a sparse
// picture's placement like any other draw: written directly, it would leave stale pixels behind.
TEST(Canvas, SparsePicturesDrawnWhileDamageIsRecordedAreInTheDamage) {
    QImage picture(100, 60, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(QRect(10, 10, 60, 20), QColor(59, 130, 246, 120));
    const quorvane::SparseImage sparse(SkImage::adopt(std::move(picture)));
    QImage target(200, 120, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(16, 16, 22));
    std::vector<QRect> damage;
    {
        SkCanvas canvas(&target);
        canvas.setDamageSink(&damage);
        canvas.translate(20.5f, 8);
        canvas.scale(1.5f, 1.25f);
        sparse.draw(&canvas, 0, 0);
        canvas.setDamageSink(nullptr);
    }
    QRect drawn;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if (target.pixel(x, y) != QColor(16, 16, 22).rgb())
                drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    QRect recorded;
    for (const QRect& r : damage)
        recorded |= r;
    EXPECT_TRUE(recorded.contains(drawn))
        << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
}

// A draw the clip leaves out may be skipped, but only then: a picture being recorded has no
// size yet and room left of and above its origin, and nothing drawn there within the clip may
// be taken for clipped out.
TEST(Canvas, TheClipExcludesOnlyWhatItLeavesOutOnImagesAndOnPicturesBeingRecorded) {
    struct Case {
        const char* what;
        bool picture;
        SkRect clip; // empty: no clip
        SkRect draw;
        bool excluded;
    };
    const Case cases[] = {
        {"no clip on an image", false, SkRect::MakeEmpty(), SkRect::MakeXYWH(10, 10, 4, 4), false},
        {"inside the clip on an image", false, SkRect::MakeXYWH(0, 0, 20, 20), SkRect::MakeXYWH(10, 10, 4, 4), false},
        {"beside the clip on an image", false, SkRect::MakeXYWH(0, 0, 20, 20), SkRect::MakeXYWH(40, 10, 4, 4), true},
        {"touching the clip's edge", false, SkRect::MakeXYWH(0, 0, 20, 20), SkRect::MakeXYWH(20, 10, 4, 4), false},
        {"no clip on a picture", true, SkRect::MakeEmpty(), SkRect::MakeXYWH(-30, -30, 4, 4), false},
        {"left of the origin, inside the clip, on a picture", true, SkRect::MakeXYWH(-40, -40, 30, 30),
         SkRect::MakeXYWH(-30, -30, 4, 4), false},
        {"beside the clip on a picture", true, SkRect::MakeXYWH(-40, -40, 30, 30), SkRect::MakeXYWH(30, 30, 4, 4),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(64, 64));
        SkPictureRecorder recorder;
        SkCanvas* canvas =
            c.picture ? recorder.beginRecording(SkRect::MakeXYWH(-50, -50, 120, 120)) : surface->getCanvas();
        canvas->save();
        canvas->scale(1.5f, 1.5f);
        if (!c.clip.isEmpty())
            canvas->clipRect(c.clip);
        EXPECT_EQ(canvas->clipExcludes(c.draw), c.excluded);
        canvas->restore();
        if (c.picture)
            recorder.finishRecordingAsPicture();
    }
}

TEST(Canvas, FailuresAreNullResults) {
    EXPECT_FALSE(SkSurfaces::Raster(SkImageInfo::MakeN32Premul(0, 10)));
    EXPECT_FALSE(SkSurfaces::Raster(SkImageInfo::Make(4, 4, kUnknown_SkColorType, kPremul_SkAlphaType)));
    EXPECT_FALSE(SkImages::DeferredFromEncodedData(SkData::MakeWithCopy("not a png", 9)));
    EXPECT_FALSE(SkTextBlob::MakeFromString("", SkFont()));
    EXPECT_FALSE(SkSurfaces::RenderTarget(nullptr, skgpu::Budgeted::kYes, SkImageInfo::MakeN32Premul(8, 8)));
    // A canvas over nothing draws nothing and does not crash.
    SkCanvas none(static_cast<QPainter*>(nullptr));
    none.drawRect(SkRect::MakeWH(4, 4), SkPaint());
    none.save();
    none.restore();
}

TEST(Canvas, PaintStateNeverLeaksBetweenDraws) {
    const QImage img = render(40, 10, [](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        SkPaint fill(SK_ColorRED);
        SkPaint stroke(SK_ColorBLUE);
        stroke.setStyle(SkPaint::kStroke_Style);
        stroke.setStrokeWidth(1);
        c->drawRect(SkRect::MakeXYWH(0, 0, 10, 10), fill);
        c->drawRect(SkRect::MakeXYWH(10.5f, 0.5f, 9, 9), stroke);
        quorvane::drawCachedText(c, "x", 20, 8, SkFont(quorvane::monoTypeface(), 8), SkPaint(SK_ColorGREEN));
        SkPaint fillPath(SK_ColorRED);
        c->drawPath(SkPath::Rect(SkRect::MakeXYWH(30, 0, 10, 10)), fillPath);
    });
    EXPECT_EQ(img.pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(img.pixel(15, 5), QColor(Qt::white).rgb()) << "the stroke filled its rectangle";
    EXPECT_EQ(qBlue(img.pixel(10, 5)), 255);
    EXPECT_EQ(img.pixel(35, 5), QColor(Qt::red).rgb()) << "the text pen leaked into a fill";
}

// An image drawn without a paint, or with a plain one, blends over what is there whatever mode
// the fill just before it was drawn in.
TEST(Canvas, AnImageBlendsOverWhateverModeTheFillBeforeItUsed) {
    QImage half(4, 4, QImage::Format_ARGB32_Premultiplied);
    half.fill(QColor(0, 0, 255, 128));
    const sk_sp<SkImage> image = SkImage::adopt(half);
    const struct {
        const char* before;
        SkBlendMode mode;
        QPainter::CompositionMode qt;
    } cases[] = {{"after a plain fill", SkBlendMode::kSrcOver, QPainter::CompositionMode_SourceOver},
                 {"after a fill that replaces", SkBlendMode::kSrc, QPainter::CompositionMode_Source},
                 {"after a fill that clears", SkBlendMode::kClear, QPainter::CompositionMode_Clear}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.before);
        QImage want(8, 4, QImage::Format_ARGB32_Premultiplied);
        want.fill(Qt::white);
        {
            QPainter p(&want);
            p.setCompositionMode(test.qt);
            p.fillRect(QRect(0, 0, 8, 4), QColor(255, 0, 0, 160));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(0, 0, half);
            p.setCompositionMode(test.qt);
            p.fillRect(QRect(4, 0, 4, 4), QColor(255, 0, 0, 160));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(4, 0, half);
        }
        for (const bool plain : {false, true}) {
            SCOPED_TRACE(plain ? "with a plain paint" : "without a paint");
            const QImage got = render(8, 4, [&](SkCanvas* c) {
                c->clear(SK_ColorWHITE);
                SkPaint before(SkColorSetARGB(160, 255, 0, 0));
                before.setBlendMode(test.mode);
                c->drawRect(SkRect::MakeXYWH(0, 0, 8, 4), before);
                SkPaint paint;
                c->drawImage(image.get(), 0, 0, SkSamplingOptions(), plain ? &paint : nullptr);
                c->drawRect(SkRect::MakeXYWH(4, 0, 4, 4), before);
                c->drawImageRect(image.get(), SkRect::MakeXYWH(0, 0, 4, 4), SkRect::MakeXYWH(4, 0, 4, 4),
                                 SkSamplingOptions(), plain ? &paint : nullptr, SkCanvas::kStrict_SrcRectConstraint);
            });
            const auto argb = [](const QImage& img, int x) {
                return QColor::fromRgba(img.pixel(x, 1)).name(QColor::HexArgb).toStdString();
            };
            EXPECT_EQ(argb(got, 1), argb(want, 1)) << "drawImage";
            EXPECT_EQ(argb(got, 5), argb(want, 5)) << "drawImageRect";
        }
    }
}

// A canvas kept from one frame to the next paints the next one as a canvas made anew paints it,
// whatever state the frame before left behind; a frame that left a save level, a layer or a
// clip open is no kept canvas's, and says so.
TEST(Canvas, AKeptCanvasStartsEachFrameAsANewOneDoes) {
    const auto frame = [](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        SkPaint round(SkColorSetARGB(0xC0, 0x20, 0x60, 0xE0));
        round.setAntiAlias(true);
        c->drawCircle(12.3f, 11.7f, 7.4f, round);
        c->drawRect(SkRect::MakeXYWH(20.5f, 2.25f, 14, 9), SkPaint(SkColorSetARGB(0x80, 0xE0, 0x20, 0x20)));
        quorvane::drawCachedText(c, "5012.25", 2, 34, SkFont(quorvane::monoTypeface(), 9), SkPaint(SK_ColorBLACK));
        c->save();
        c->clipRect(SkRect::MakeXYWH(30, 20, 6, 6));
        c->drawPaint(SkPaint(SK_ColorGREEN));
        c->restore();
    };
    const QImage fresh = render(48, 40, frame);
    struct Before {
        const char* what;
        std::function<void(SkCanvas*)> leave;
        bool kept;
    };
    std::vector<QRect> sink;
    const Before befores[] = {
        {"a frame that ended balanced", [](SkCanvas* c) { c->drawRect(SkRect::MakeWH(4, 4), SkPaint(SK_ColorRED)); },
         true},
        {"a frame that left a matrix",
         [](SkCanvas* c) {
             c->translate(5, 3);
             c->scale(2, 2);
         },
         true},
        {"a frame that drew smoothed and added",
         [](SkCanvas* c) {
             SkPaint plus(SK_ColorBLUE);
             plus.setAntiAlias(true);
             plus.setBlendMode(SkBlendMode::kPlus);
             c->drawOval(SkRect::MakeXYWH(1.5f, 1.5f, 20, 9), plus);
         },
         true},
        {"a frame that recorded its damage", [&sink](SkCanvas* c) { c->setDamageSink(&sink); }, true},
        {"a frame that left a save level open", [](SkCanvas* c) { c->save(); }, false},
        {"a frame that left a clip", [](SkCanvas* c) { c->clipRect(SkRect::MakeWH(8, 8)); }, false},
    };
    for (const Before& b : befores) {
        SCOPED_TRACE(b.what);
        sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(48, 40));
        SkCanvas* c = surface->getCanvas();
        frame(c);
        b.leave(c);
        ASSERT_EQ(c->resetForFrame(), b.kept);
        if (!b.kept)
            continue;
        sink.clear();
        frame(c);
        EXPECT_TRUE(sink.empty()) << "the damage sink of the frame before";
        EXPECT_EQ(surface->makeImageSnapshot()->qimage(), fresh);
    }
}

TEST(Canvas, SaveLevelsTransformsLayersAndPictures) {
    const QImage img = render(40, 40, [](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        EXPECT_EQ(c->save(), 1);
        c->translate(10, 10);
        c->save();
        c->scale(2, 2);
        EXPECT_EQ(c->getSaveCount(), 3);
        EXPECT_EQ(c->getTotalMatrix().getScaleX(), 2.0f);
        c->restoreToCount(1);
        EXPECT_TRUE(c->getTotalMatrix().isIdentity());
        // Half-transparent layer over black: grey.
        c->drawRect(SkRect::MakeXYWH(0, 0, 10, 10), SkPaint(SK_ColorBLACK));
        c->saveLayerAlpha(nullptr, 128);
        c->drawRect(SkRect::MakeXYWH(0, 0, 10, 10), SkPaint(SK_ColorWHITE));
        c->restore();
        SkPictureRecorder recorder;
        SkCanvas* rec = recorder.beginRecording(SkRect::MakeWH(40, 40));
        rec->drawRect(SkRect::MakeXYWH(20, 20, 10, 10), SkPaint(SK_ColorBLUE));
        const sk_sp<SkPicture> picture = recorder.finishRecordingAsPicture();
        c->drawPicture(picture);
        c->save();
        c->translate(10, 0);
        c->drawPicture(picture);
        c->restore();
    });
    EXPECT_NEAR(gray(img, 5, 5), 128, 4);
    EXPECT_EQ(img.pixel(25, 25), QColor(Qt::blue).rgb());
    EXPECT_EQ(img.pixel(35, 25), QColor(Qt::blue).rgb());
}

// Raster and GL draw the same scene alike, within the GL engine's own rounding.
TEST(CanvasGl, RasterAndGlAgreeWithinTolerance) {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext gl;
    if (!gl.create() || !gl.makeCurrent(&surface))
        GTEST_SKIP() << "no OpenGL on this display";
    auto scene = [](SkCanvas* c) {
        c->clear(SK_ColorWHITE);
        for (int i = 0; i < 8; ++i) {
            SkPaint paint(i % 2 ? SK_ColorRED : SK_ColorBLUE);
            c->drawRect(SkRect::MakeXYWH(4.0f + i * 7, 10.0f + i * 3, 5, 30.0f - i * 2), paint);
        }
        SkPaint line(SK_ColorBLACK);
        line.setStrokeWidth(1);
        line.setStyle(SkPaint::kStroke_Style);
        c->drawLine(0, 50, 64, 50, line);
        c->save();
        c->clipRRect(SkRRect::MakeOval(SkRect::MakeXYWH(40, 40, 20, 20)), true);
        c->drawPaint(SkPaint(SK_ColorGREEN));
        c->restore();
    };
    const QImage raster = render(64, 64, scene);
    sk_sp<GrDirectContext> context = quorvane::SkiaGlCanvas::makeGaneshGlForCurrentContext();
    ASSERT_TRUE(context);
    sk_sp<SkSurface> target =
        SkSurfaces::RenderTarget(context.get(), skgpu::Budgeted::kYes, SkImageInfo::MakeN32Premul(64, 64));
    ASSERT_TRUE(target);
    scene(target->getCanvas());
    const sk_sp<SkImage> snapshot = target->makeImageSnapshot();
    ASSERT_TRUE(snapshot);
    const QImage glImage = snapshot->qimage().convertToFormat(QImage::Format_ARGB32);
    savePng(glImage, "gl_scene.png");
    savePng(raster, "raster_scene.png");
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = raster.pixel(x, y), b = glImage.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                std::abs(qBlue(a) - qBlue(b)) > 64)
                ++differ;
        }
    EXPECT_LT(differ, 64 * 64 * 3 / 100) << differ << " pixels differ";
    context->flushAndSubmit(target.get(), GrSyncCpu::kYes);
}
