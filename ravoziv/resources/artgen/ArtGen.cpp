// Build-time painter of the brand images compiled into the resources: the round logo, the
// night skyline behind the splash card, and the splash child's animation frames. Drawn
// from code so that the repository carries no binary art.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

const QColor kAmber(0xff, 0x6b, 0x35);

// Measures are fractions of size, so the drawing scales as a whole. The disc reaches 48% of the
// size from the centre, which leaves the corners transparent; the resource test checks both a
// corner and the centre.
QImage paintLogo(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QPointF c(s / 2, s / 2);

    // The gradient's centre lies at 0.45 of the size on both axes, so the lighter spot sits
    // slightly above and left of the middle.
    QRadialGradient disc(c * 0.9, s * 0.55);
    disc.setColorAt(0, QColor(0x26, 0x26, 0x2e));
    disc.setColorAt(1, QColor(0x08, 0x08, 0x0b));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(c, s * 0.48, s * 0.48);

    // Two rings: the outer rim in amber, an inner hairline in a darker ember.
    p.setBrush(Qt::NoBrush);
    // The stroke straddles its radius: 0.46 with a width of 0.03 covers 0.445 to 0.475, just
    // inside the disc's edge at 0.48.
    p.setPen(QPen(kAmber, s * 0.03));
    p.drawEllipse(c, s * 0.46, s * 0.46);
    p.setPen(QPen(QColor(0x9a, 0x5a, 0x30), s * 0.008));
    p.drawEllipse(c, s * 0.40, s * 0.40);

    // The mark: a "Q" ring whose tail is a rising price line.
    p.setPen(QPen(QColor(0xf4, 0xf4, 0xf5), s * 0.055, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The ring
    // starts at 60 degrees and runs 300, leaving its gap at the upper right.
    p.drawArc(QRectF(c.x() - s * 0.22, c.y() - s * 0.22, s * 0.44, s * 0.44), 60 * 16, 300 * 16);
    QPainterPath tail;
    tail.moveTo(c.x() - s * 0.02, c.y() + s * 0.04);
    tail.lineTo(c.x() + s * 0.06, c.y() + s * 0.10);
    tail.lineTo(c.x() + s * 0.12, c.y() + s * 0.02);
    tail.lineTo(c.x() + s * 0.27, c.y() + s * 0.24);
    p.setPen(QPen(kAmber, s * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tail);
    return img;
}

// A city at night: gradient sky, a haze band, three depths of towers with lit windows.
void paintSkyline(QPainter& p, int w, int h, double phase) {
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x0b, 0x10, 0x1c));
    sky.setColorAt(0.55, QColor(0x24, 0x22, 0x30));
    sky.setColorAt(0.78, QColor(0x5a, 0x34, 0x28));
    sky.setColorAt(1, QColor(0x12, 0x10, 0x14));
    p.fillRect(0, 0, w, h, sky);

    // The fixed seed puts the stars in the same places on each call with the same size, so between
    // animation frames they change in brightness and do not jump.
    QRandomGenerator stars(7);
    for (int i = 0; i < w / 6; ++i) {
        // One unit of phase is about one full sine turn, and i shifts each star's turn so they do
        // not blink together. The alpha stays between 40 and 100.
        const double twinkle = 0.5 + 0.5 * std::sin(phase * 6.283 + i);
        p.setPen(QColor(255, 255, 255, static_cast<int>(40 + 60 * twinkle)));
        p.drawPoint(QPointF(stars.bounded(w), stars.bounded(h * 45 / 100)));
    }

    // Listed from far to near, since later layers paint over earlier ones. Sizes, base and drift
    // are fractions of the picture; nearer layers are darker, have brighter windows and drift
    // further.
    const struct Layer {
        double base, minH, maxH, minW, maxW;
        QColor body;
        int windowAlpha;
        double drift;
    } layers[] = {
        {0.80, 0.18, 0.42, 0.03, 0.07, QColor(0x1a, 0x1a, 0x24), 60, 0.02},
        {0.88, 0.22, 0.55, 0.04, 0.09, QColor(0x10, 0x10, 0x18), 110, 0.05},
        {0.97, 0.15, 0.38, 0.06, 0.12, QColor(0x07, 0x07, 0x0b), 170, 0.10},
    };
    int seed = 11;
    for (const Layer& L : layers) {
        // Each layer restarts its own generator from a fixed seed (11, 12, 13), so a layer keeps
        // its sequence of towers from frame to frame and phase just slides it left. An extra
        // random draw in this loop changes the towers that follow.
        QRandomGenerator rng(static_cast<quint32>(seed++));
        // Starting a tenth of the width off the left edge, and running a tenth past the right one,
        // hides the ends of the row while it drifts.
        double x = -w * L.drift * phase - w * 0.1;
        while (x < w * 1.1) {
            const double bw = w * (L.minW + (L.maxW - L.minW) * rng.generateDouble());
            const double bh = h * (L.minH + (L.maxH - L.minH) * rng.generateDouble());
            const double top = h * L.base - bh;
            // The body is filled down to the bottom of the picture, not just to the layer's base,
            // so no sky shows beneath it.
            p.fillRect(QRectF(x, top, bw, h - top), L.body);
            if (rng.bounded(3) == 0)
                p.fillRect(QRectF(x + bw * 0.45, top - h * 0.05, 2, h * 0.05), L.body);
            // The window grid has a fixed pixel pitch of 6 by 7, so a smaller picture gets fewer
            // windows, not smaller ones. The margins keep them off the tower's edges and above the
            // layer's base.
            for (double wy = top + 6; wy < h * L.base - 4; wy += 7) {
                for (double wx = x + 3; wx < x + bw - 4; wx += 6) {
                    // About a third of the windows are lit, and three in four of those are warm.
                    if (rng.bounded(100) < 34) {
                        const bool warm = rng.bounded(4) != 0;
                        QColor c = warm ? QColor(0xff, 0xc0, 0x70) : QColor(0xa8, 0xc8, 0xff);
                        c.setAlpha(L.windowAlpha);
                        p.fillRect(QRectF(wx, wy, 2.5, 3), c);
                    }
                }
            }
            x += bw + w * 0.004;
        }
    }
    // Painted last so that it tints the towers as well as the sky. Above 60% of the height it is
    // fully transparent; the orange peaks at 84% and then darkens towards the bottom.
    QLinearGradient haze(0, h * 0.6, 0, h);
    haze.setColorAt(0, QColor(255, 120, 60, 0));
    haze.setColorAt(0.6, QColor(255, 120, 60, 26));
    haze.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(0, 0, w, h, haze);
}

// The tick drawn inside a checked box: dark on the box's accent fill, transparent around it.
QImage paintCheck(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x1a, 0x0d, 0x05), size * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The round caps reach 0.08 of the size beyond the points, so the tick spans 0.12 to 0.88
    // across and is not cut off at the edges.
    const QPointF points[] = {{size * 0.2, size * 0.52}, {size * 0.42, size * 0.74}, {size * 0.8, size * 0.28}};
    p.drawPolyline(points, 3);
    return img;
}

// With no format given, Qt picks the encoder from the path's suffix; quality -1 means that
// encoder's default. A folder that cannot be created shows up as a failed save.
bool save(const QImage& img, const QString& path, int quality = -1) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, nullptr, quality)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: artgen <resource dir> <splash frame dir>\n");
        return 2;
    }
    // Must come before the application object, which loads its platform plugin while being
    // constructed. The offscreen plugin lets the tool run on a build machine with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString frames = QString::fromLocal8Bit(argv[2]);

    bool ok = save(paintLogo(256), out + QStringLiteral("/pro/logo.png"));
    // save stands to the left of &&, so each image is still attempted after an earlier failure.
    ok = save(paintCheck(32), out + QStringLiteral("/ui/check.png")) && ok;

    // The image starts with undefined pixels; the sky's opaque fill covers them all.
    QImage sky(1200, 720, QImage::Format_RGB32);
    {
        QPainter p(&sky);
        p.setRenderHint(QPainter::Antialiasing);
        paintSkyline(p, sky.width(), sky.height(), 0.0);
    }
    ok = save(sky, out + QStringLiteral("/skyline.jpg"), 88) && ok;

    constexpr int kFrames = 24;
    for (int i = 0; i < kFrames; ++i) {
        QImage f(720, 405, QImage::Format_RGB32);
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        // The phase runs from 0 to 23/24 and stops short of 1, so the stars' twinkle does not
        // repeat a frame when the sequence starts over.
        paintSkyline(p, f.width(), f.height(), static_cast<double>(i) / kFrames);
        // The painter has to finish before the image is saved, as it lives until the end of the
        // loop body.
        p.end();
        // The number is padded to three digits, giving f000.jpg to f023.jpg, so the names sort in
        // playing order.
        ok = save(f, frames + QStringLiteral("/f%1.jpg").arg(i, 3, 10, QLatin1Char('0')), 80) && ok;
    }
    return ok ? 0 : 1;
}
