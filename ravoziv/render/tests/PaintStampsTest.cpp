// Kept drawing operations against the same operations drawn directly, pixel for pixel: a stroke
// and a filled polygon at fractional positions, on devices of pixel ratio 1 and 2, drawn again
// from their stamps; a line traced in from the stamp of the whole line; a stroke fading in from
// its kept coverage; an opaque base; and the direct drawing a stamp falls back to.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstring>
#include <functional>

#include "render/PaintStamps.h"

using namespace quorvane;

namespace {

QImage canvas(const QSize& size, double dpr) {
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A background with some texture, so a blend that goes wrong shows.
    image.fill(QColor(18, 20, 26));
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 70, 90), 1));
    for (int y = 0; y < size.height(); y += 7)
        p.drawLine(0, y, size.width(), y + 3);
    return image;
}

bool same(const QImage& a, const QImage& b) {
    return a.size() == b.size() && std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0;
}

QPainterPath lineThrough(const QList<QPointF>& points) {
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

QList<QPointF> wave(int n, double width, double phase) {
    QList<QPointF> points;
    for (int i = 0; i < n; ++i)
        points << QPointF(12.3 + width * i / (n - 1), 150 + 90 * std::sin(i * 0.7 + phase) + 0.37 * i);
    return points;
}

// The line through points cut at x: the points left of it and the crossing.
QList<QPointF> cutAt(const QList<QPointF>& points, double x) {
    QList<QPointF> out;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (points[i].x() <= x) {
            out << points[i];
            continue;
        }
        const QPointF a = points[i - 1];
        const double f = (x - a.x()) / (points[i].x() - a.x());
        out << QPointF(x, a.y() + (points[i].y() - a.y()) * f);
        break;
    }
    return out;
}

QPen roundPen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(QBrush(colour), width, style, Qt::RoundCap, Qt::RoundJoin);
}

// Paints `draw` twice onto the same background, once with stamps kept between two frames and
// once directly, and says whether every pixel agrees.
bool keptMatchesDirect(double dpr, const std::function<void(QPainter&, PaintStamps&)>& draw) {
    const QSize size(640, 320);
    PaintStamps stamps;
    QImage kept;
    for (int frame = 0; frame < 2; ++frame) { // the second frame draws from the stamps made by the first
        kept = canvas(size, dpr);
        QPainter p(&kept);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, stamps);
    }
    PaintStamps::bypassedRef() = true;
    QImage direct = canvas(size, dpr);
    {
        QPainter p(&direct);
        p.setRenderHint(QPainter::Antialiasing);
        PaintStamps unused;
        draw(p, unused);
    }
    PaintStamps::bypassedRef() = false;
    return same(kept, direct);
}

const QRectF kTarget(0, 0, 640, 320);

} // namespace

TEST(PaintStamps, AStrokeAndAPolygonFromTheirStampsAreTheDirectPixels) {
    for (const double dpr : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(dpr);
        const QPainterPath path = lineThrough(wave(11, 600, 0.3));
        const QPolygonF polygon{QPointF(40.25, 30.5), QPointF(300.7, 60.1), QPointF(260.3, 290.9),
                                QPointF(70.1, 250.2)};
        EXPECT_TRUE(keptMatchesDirect(dpr, [&](QPainter& p, PaintStamps& stamps) {
            PaintStamps::Signature sig;
            sig.add(int64_t(1));
            for (const auto& [width, alpha] : {std::pair{1.2, 60}, std::pair{3.6, 96}, std::pair{7.0, 34}}) {
                const QPen pen = roundPen(QColor(80, 170, 255, alpha), width);
                stamps.draw(p, QStringLiteral("stroke%1").arg(width), sig,
                            path.boundingRect().adjusted(-width, -width, width, width), kTarget, [&](QPainter& q) {
                                q.setBrush(Qt::NoBrush);
                                q.setPen(pen);
                                q.drawPath(path);
                            });
            }
            stamps.draw(p, QStringLiteral("polygon"), sig, polygon.boundingRect(), kTarget, [&](QPainter& q) {
                q.setPen(Qt::NoPen);
                q.setBrush(QColor(220, 60, 60, 53));
                q.drawPolygon(polygon);
            });
        }));
    }
    // A transform a stamp cannot follow draws directly.
    PaintStamps stamps;
    QImage image = canvas(QSize(200, 200), 1.0);
    QPainter p(&image);
    p.rotate(10);
    stamps.draw(p, QStringLiteral("rotated"), {}, QRectF(0, 0, 50, 50), kTarget,
                [](QPainter& q) { q.fillRect(QRectF(10, 10, 20, 20), Qt::red); });
    EXPECT_EQ(stamps.size(), 0);
}

// A thin line across a wide, tall box keeps its inked tiles only.
TEST(PaintStamps, AThinLineKeepsLittleOfItsBox) {
    PaintStamps stamps;
    QImage image = canvas(QSize(640, 320), 2.0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = lineThrough(wave(11, 600, 0.0));
    stamps.draw(p, QStringLiteral("line"), {}, path.boundingRect().adjusted(-2, -2, 2, 2), kTarget, [&](QPainter& q) {
        q.setPen(roundPen(QColor(200, 200, 210, 120), 1.2));
        q.drawPath(path);
    });
    const qint64 box = qint64(path.boundingRect().width() * 2) * qint64(path.boundingRect().height() * 2) * 4;
    EXPECT_GT(stamps.bytes(), 0);
    EXPECT_LT(stamps.bytes(), box / 3);
}

TEST(PaintStamps, ALineTracingInFromTheWholeLinesStampIsItsDirectStroke) {
    const QList<QPointF> whole = wave(11, 600, 1.1);
    for (const double dpr : {1.0, 2.0}) {
        for (const double cut : {150.0, 333.3, 471.9, 598.0}) {
            SCOPED_TRACE(QStringLiteral("dpr %1 cut %2").arg(dpr).arg(cut).toStdString());
            const QList<QPointF> part = cutAt(whole, cut);
            EXPECT_TRUE(keptMatchesDirect(dpr, [&](QPainter& p, PaintStamps& stamps) {
                for (const double width : {1.2, 2.0, 7.0})
                    stamps.drawLineUpTo(p, QStringLiteral("line%1").arg(width), {}, whole, part, &lineThrough,
                                        roundPen(QColor(80, 170, 255, 96), width), kTarget);
            }));
        }
    }
}

TEST(PaintStamps, AFadingStrokeFromItsKeptCoverageIsItsDirectStroke) {
    const QPainterPath path = lineThrough(wave(11, 600, 2.0));
    for (const double dpr : {1.0, 2.0}) {
        for (const int alpha : {1, 37, 128, 200, 255}) {
            SCOPED_TRACE(QStringLiteral("dpr %1 alpha %2").arg(dpr).arg(alpha).toStdString());
            EXPECT_TRUE(keptMatchesDirect(dpr, [&](QPainter& p, PaintStamps& stamps) {
                stamps.drawStrokeTinted(p, QStringLiteral("fade"), {}, path,
                                        roundPen(QColor(150, 150, 160, alpha), 1.4, Qt::DashLine), kTarget);
            }));
        }
    }
}

TEST(PaintStamps, AnOpaqueBaseIsCopiedWholeAndANewSignatureRendersAgain) {
    PaintStamps stamps;
    const auto base = [](QPainter& q) {
        q.fillRect(QRectF(0, 0, 640, 320), QColor(10, 10, 13));
        q.setPen(QColor(200, 200, 210));
        q.drawText(QRectF(20, 20, 300, 40), Qt::AlignLeft, QStringLiteral("TREASURY YIELD CURVE"));
        q.fillRect(QRectF(10, 90, 500, 200), QColor(14, 14, 20));
    };
    EXPECT_TRUE(keptMatchesDirect(
        2.0, [&](QPainter& p, PaintStamps& s) { s.drawOpaqueBase(p, QStringLiteral("base"), {}, kTarget, base); }));
    QImage image = canvas(QSize(640, 320), 1.0);
    QPainter p(&image);
    PaintStamps::Signature one;
    one.add(int64_t(1));
    PaintStamps::Signature two;
    two.add(int64_t(2));
    stamps.drawOpaqueBase(p, QStringLiteral("base"), one, kTarget, base);
    stamps.drawOpaqueBase(p, QStringLiteral("base"), one, kTarget, base);
    EXPECT_EQ(stamps.renders(), 1);
    stamps.drawOpaqueBase(p, QStringLiteral("base"), two, kTarget, base);
    EXPECT_EQ(stamps.renders(), 2);
}
