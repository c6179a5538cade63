/*
 * Paints the splash card into a fixed-size pixmap, one paint function per style, all built from
 * the same small helpers for background, glow, logo, text and progress bar. buildSplashPixmap sets
 * up the painter, picks the style and dithers the finished picture. Within a style the order of
 * calls is the stacking order: background first, then glow and logo, then texts, footer and frame.
 * The card keeps no state between calls; the one lasting effect is the display font, registered on
 * first use.
 */
#include "SplashCard.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>

#include "ui/PhosphorEffect.h"
#include "core/CompiledInFace.h"
#include "core/Translation.h"
#include "core/Theme.h"

namespace quorvane {

namespace {

const QColor kBgTop(0x15, 0x15, 0x1b);
const QColor kBgMid(0x0a, 0x0a, 0x0c);
const QColor kBgBot(0x05, 0x05, 0x07);
const QColor kWhite(0xf4, 0xf4, 0xf5);
const QColor kAmber(0xff, 0x6b, 0x35);
const QColor kMuted(0x8c, 0x91, 0x98);
const QColor kDim(0x5c, 0x60, 0x66);
const QColor kTrack(0x20, 0x20, 0x28);
const QColor kFrame(0x28, 0x28, 0x30);
const QColor kGlow(0x30, 0x30, 0x3c);
// The paint functions place their items with literal coordinates worked out for this size (300 is
// the middle column, the footer sits at 312 and 332), so changing these two constants alone would
// leave the layout off centre.
constexpr int kW = 600;
constexpr int kH = 360;

// Takes the colour by value, so the shared constants keep their own alpha.
QColor withAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// The percentage is relative to the font's normal spacing: 100 changes nothing, 122 widens it by
// about a fifth, 392 sets the letters far apart.
QFont spaced(QFont f, double percent) {
    quorvane::setTracking(f, QFont::PercentageSpacing, percent);
    return f;
}

void text(QPainter& p, const QFont& font, const QColor& colour, const QRectF& r, int align, const QString& s) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, align, s);
}

void background(QPainter& p, bool deep) {
    QLinearGradient g(0, 0, 0, kH);
    g.setColorAt(0, kBgTop);
    g.setColorAt(0.42, kBgMid);
    g.setColorAt(1, deep ? QColor(0x03, 0x03, 0x05) : kBgBot);
    p.fillRect(QRect(0, 0, kW, kH), g);
}

// The outer stop must stay fully transparent: a gradient continues its last colour beyond the
// radius, and the fill covers the whole card, so any alpha left there would tint everything
// outside the glow.
void radialGlow(QPainter& p, double cx, double cy, double radius, int alpha) {
    QRadialGradient g(cx, cy, radius);
    g.setColorAt(0, withAlpha(kGlow, alpha));
    g.setColorAt(1, withAlpha(kGlow, 0));
    p.fillRect(QRect(0, 0, kW, kH), g);
}

// Centres the logo on cx with its upper edge at top. A missing logo resource skips the halo as
// well, so no empty ring is left on the card.
void medallion(QPainter& p, double cx, double top, int size, bool halo) {
    const QPixmap logo(QStringLiteral(":/pro/logo.png"));
    if (logo.isNull())
        return;
    if (halo) {
        // The halo is a ring, not a disc: it is clear up to 0.7 of the radius, strongest at 0.84
        // and clear again at the rim. For a size of 116 the radius is about 90, so the ring runs
        // from about 63 to 90 pixels from the centre, outside the logo's half-width of 58.
        QRadialGradient g(cx, top + size / 2.0, 0.78 * size);
        g.setColorAt(0.7, withAlpha(kAmber, 0));
        g.setColorAt(0.84, withAlpha(kAmber, 60));
        g.setColorAt(1, withAlpha(kAmber, 0));
        p.fillRect(QRect(0, 0, kW, kH), g);
    }
    const QPixmap scaled = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap(QPointF(cx - scaled.width() / 2.0, top), scaled);
}

void progressBar(QPainter& p, const QRectF& r, double progress) {
    if (progress < 0)
        return;
    p.fillRect(r, kTrack);
    // The filled part follows the clamped fraction: 0.5 of a 240 pixel bar gives 120. Up to one
    // pixel nothing is drawn over the track, so 0.004 (0.96 pixels) still looks empty.
    const double filled = std::clamp(progress, 0.0, 1.0) * r.width();
    if (filled > 1) {
        // The gradient spans the filled part rather than the whole track, so the leading end has
        // the full accent colour at any progress.
        QLinearGradient g(r.left(), 0, r.left() + filled, 0);
        g.setColorAt(0, QColor(0xff, 0x82, 0x00));
        g.setColorAt(1, kAmber);
        p.fillRect(QRectF(r.left(), r.top(), filled, r.height()), g);
    }
}

void footer(QPainter& p, const QString& status, double progress) {
    if (!status.isEmpty())
        text(p, ladderFont(8, QFont::Normal), kMuted, QRectF(0, 312, kW, 14), Qt::AlignCenter, status);
    progressBar(p, QRectF(180, 332, 240, 4), progress);
}

// Called last by the styles, so that the frame and the accent line lie over whatever was painted
// up to the edges.
void chrome(QPainter& p, bool accent) {
    p.save();
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one pixel pen on the outermost pixels; on whole coordinates
    // antialiasing would smear the frame over two rows, one of them outside the card.
    p.drawRect(QRectF(0.5, 0.5, kW - 1, kH - 1));
    if (accent) {
        PhosphorEffect::glowRect(p, QRectF(0, 0, kW, 2), kAmber, 1.0, 0);
        p.setPen(QPen(kAmber, 2));
        p.drawLine(QPointF(0, 1), QPointF(kW, 1));
    }
    p.restore();
}

void rule(QPainter& p, const QPointF& a, const QPointF& b, double width) {
    p.save();
    p.setPen(QPen(kAmber, width));
    p.drawLine(a, b);
    p.restore();
}

// The face must be registered before the font is used, otherwise the family name would resolve to
// some fallback.
QFont cinzel(int pointSize, bool bold) {
    ensureSplashDisplayFont();
    QFont f(QStringLiteral("Cinzel"));
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

void paintTradingFloorBackdrop(QPainter& p) {
    p.save();
    p.setOpacity(0.06);
    p.setPen(QPen(QColor(0x7c, 0x80, 0x8a), 1));
    for (int x = 0; x <= 572; x += 44)
        p.drawLine(QPointF(x, 0), QPointF(x, kH));
    for (int y = 36; y <= 344; y += 44)
        p.drawLine(QPointF(0, y), QPointF(kW, y));
    p.restore();

    QPainterPath wave;
    wave.moveTo(0, 216);
    // The second factor swings between 0.1 and 1, so the wave stays within 46 pixels of its base
    // line at 216, that is between 170 and 262. The area gradient in this function starts at 170
    // for that reason: no crest rises above it.
    for (int i = 1; i <= 44; ++i)
        wave.lineTo(kW * i / 44.0, 216 - 46 * std::sin(0.42 * i) * (0.55 + 0.45 * std::cos(0.13 * i)));
    // The area is a copy of the open wave closed along the card's lower edge; the wave itself
    // stays open so that stroking it draws no border at the sides.
    QPainterPath area = wave;
    area.lineTo(kW, kH);
    area.lineTo(0, kH);
    area.closeSubpath();
    QLinearGradient g(0, 170, 0, kH);
    g.setColorAt(0, withAlpha(kAmber, 38));
    g.setColorAt(1, withAlpha(kAmber, 0));
    p.fillPath(area, g);
    p.save();
    p.setOpacity(0.55);
    p.setPen(QPen(kAmber, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.restore();
}

void paintRefined(QPainter& p, bool floor, const QString& version, const QString& status, double progress) {
    background(p, floor);
    if (floor)
        paintTradingFloorBackdrop(p);
    radialGlow(p, 300, 104, 170, floor ? 120 : 170);
    medallion(p, 300, 42, 116, true);
    // The vignette goes over the logo but under the texts, which therefore keep their brightness.
    // It is clear up to 198 pixels from the centre; the corners, about 350 pixels away, get an
    // alpha of about 123 of 160.
    if (floor) {
        QRadialGradient v(300, 180, 396);
        v.setColorAt(0.5, QColor(0, 0, 0, 0));
        v.setColorAt(1, QColor(0, 0, 0, 160));
        p.fillRect(QRect(0, 0, kW, kH), v);
    }
    text(p, spaced(ladderFont(31, QFont::Bold), 122), kWhite, QRectF(0, 176, kW, 44), Qt::AlignCenter,
         QStringLiteral("QUORVANE"));
    // Tracking this wide also adds space after the last letter, which would push the visible word
    // to the left. The box is centred on 305 instead of 300 to make up for it.
    text(p, spaced(ladderFont(11, QFont::Medium), 392), kAmber, QRectF(10, 220, 590, 18), Qt::AlignCenter,
         QStringLiteral("RAVOZIV"));
    rule(p, QPointF(236, 248), QPointF(364, 248), 2);
    text(p, ladderFont(9, QFont::Normal), kMuted, QRectF(0, 256, kW, 16), Qt::AlignCenter,
         tr_("Institutional trading terminal"));
    text(p, ladderFont(9, QFont::Normal), kDim, QRectF(0, 276, kW, 16), Qt::AlignCenter, splashVersionLine(version));
    footer(p, status, progress);
    chrome(p, true);
}

void paintBanner(QPainter& p, const QString& version, const QString& status, double progress) {
    background(p, false);
    radialGlow(p, 150, 170, 180, 150);
    medallion(p, 150, 91, 150, true);
    rule(p, QPointF(264, 96), QPointF(264, 264), 2);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    text(p, spaced(ladderFont(30, QFont::Bold), 116), kWhite, QRectF(296, 116, 304, 42), left,
         QStringLiteral("QUORVANE"));
    text(p, spaced(ladderFont(11, QFont::Medium), 300), kAmber, QRectF(298, 158, 304, 18), left,
         QStringLiteral("RAVOZIV"));
    text(p, ladderFont(9, QFont::Normal), kMuted, QRectF(298, 188, 304, 16), left,
         tr_("Institutional trading terminal"));
    text(p, ladderFont(9, QFont::Normal), kDim, QRectF(298, 210, 304, 16), left, splashVersionLine(version));
    footer(p, status, progress);
    chrome(p, true);
}

// Has its own status line and a narrower, lower bar instead of the shared footer, and leaves out
// the accent line at the top.
void paintMinimal(QPainter& p, const QString& version, const QString& status, double progress) {
    background(p, true);
    radialGlow(p, 300, 140, 200, 130);
    medallion(p, 300, 64, 150, false);
    text(p, spaced(ladderFont(14, QFont::Medium), 220), kWhite, QRectF(0, 240, kW, 22), Qt::AlignCenter,
         QStringLiteral("QUORVANE RAVOZIV"));
    rule(p, QPointF(212, 268), QPointF(388, 268), 1.4);
    text(p, ladderFont(9, QFont::Normal), kDim, QRectF(0, 278, kW, 16), Qt::AlignCenter,
         QStringLiteral("v%1").arg(version));
    if (!status.isEmpty())
        text(p, ladderFont(8, QFont::Normal), kMuted, QRectF(0, 326, kW, 14), Qt::AlignCenter, status);
    progressBar(p, QRectF(200, 342, 200, 3), progress);
    chrome(p, false);
}

void paintSkyline(QPainter& p, const QString& version, const QString& status, double progress) {
    const QPixmap photo(QStringLiteral(":/skyline.jpg"));
    if (photo.isNull()) {
        background(p, false);
    } else {
        const QPixmap cover = photo.scaled(kW, kH, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled photo covers the card and overhangs in one direction; the source offsets cut
        // that overhang equally from both sides. A 1920 x 1080 photo becomes 640 x 360 and loses
        // 20 pixels left and right.
        p.drawPixmap(0, 0, cover, (cover.width() - kW) / 2, (cover.height() - kH) / 2, kW, kH);
    }
    p.fillRect(QRect(0, 0, kW, kH), QColor(0, 0, 0, 56));
    // Both gradients fill the whole card yet darken only their own end, because the stop facing
    // the middle is transparent and is continued beyond the gradient's range.
    QLinearGradient top(0, 0, 0, 86.4);
    top.setColorAt(0, QColor(0, 0, 0, 130));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, 0, kW, kH), top);
    QLinearGradient bottom(0, 122.4, 0, kH);
    bottom.setColorAt(0, QColor(0, 0, 0, 0));
    bottom.setColorAt(0.55, QColor(4, 5, 7, 165));
    bottom.setColorAt(1, QColor(3, 4, 6, 240));
    p.fillRect(QRect(0, 0, kW, kH), bottom);
    medallion(p, 300, 40, 100, false);
    text(p, spaced(cinzel(33, true), 106), kWhite, QRectF(0, 172, kW, 48), Qt::AlignCenter, QStringLiteral("QUORVANE"));
    text(p, spaced(ladderFont(11, QFont::Medium), 392), kAmber, QRectF(10, 220, 590, 18), Qt::AlignCenter,
         QStringLiteral("RAVOZIV"));
    rule(p, QPointF(236, 248), QPointF(364, 248), 2);
    text(p, ladderFont(9, QFont::Normal), kMuted, QRectF(0, 258, kW, 16), Qt::AlignCenter, splashVersionLine(version));
    footer(p, status, progress);
    chrome(p, true);
}

} // namespace

QFont ladderFont(int pointSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    f.setPointSize(pointSize);
    f.setWeight(weight);
    return f;
}

// The version is filled in before the translated notice is appended, so a percent sign in a
// translation is never taken for a placeholder.
QString splashVersionLine(const QString& version) {
    return QStringLiteral("v%1   \u00b7   ").arg(version) + tr_("\u00a9 Quorvane Trading");
}

void ensureSplashDisplayFont() {
    // The static initialiser runs once per process, so the outcome of the first call stands and is
    // not retried. That call needs a running QGuiApplication, as the font database does.
    static const bool done = [] {
        if (QFontDatabase::families().contains(QStringLiteral("Cinzel")))
            return true;
        const int id = addCompiledInFace(QStringLiteral(":/fonts/Cinzel.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A face that yields no family name gets no substitution; the text is then drawn in
        // whatever font Qt falls back to.
        if (!families.isEmpty() && !families.contains(QStringLiteral("Cinzel")))
            QFont::insertSubstitution(QStringLiteral("Cinzel"), families.first());
        return true;
    }();
    (void)done;
}

QPixmap buildSplashPixmap(const QString& version, SplashStyle style, const QString& status, double progress) {
    QPixmap pm(kW, kH);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    switch (style) {
    case SplashStyle::TradingFloor:
        paintRefined(p, true, version, status, progress);
        break;
    case SplashStyle::Banner:
        paintBanner(p, version, status, progress);
        break;
    case SplashStyle::Minimal:
        paintMinimal(p, version, status, progress);
        break;
    case SplashStyle::Skyline:
        paintSkyline(p, version, status, progress);
        break;
    // A value outside the enumeration, for instance one cast from a stored number, also gets this
    // style.
    case SplashStyle::Refined:
    default:
        paintRefined(p, false, version, status, progress);
        break;
    }
    // Dithering comes last because it has to work on the finished gradients.
    PhosphorEffect::ditherNearBlack(p, QRect(0, 0, kW, kH));
    p.end();
    return pm;
}

} // namespace quorvane
