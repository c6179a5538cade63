/*
 * Paints additive glows around text and rectangles and adds faint noise to dark areas. Each
 * painting call first asks gateOpen, which combines the environment, the stored preferences and
 * minimal mode. Text glows are blurred images, built once and then served from a bounded cache,
 * while rectangle glows are drawn directly as nested translucent layers. The setters store a
 * preference and drop the cached state, so the next paint reads it again. That state lives in
 * process-wide statics without a lock, so calls belong on the GUI thread.
 */
#include "PhosphorEffect.h"

#include "core/PreferenceReaders.h"
#include "core/UiPreferences.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <vector>

namespace quorvane {

namespace {

// Snapshot of the preferences, so that painting does not read QSettings on every call. The
// defaults are replaced on the first load; loadedAtMs is measured on the clock from monotonic()
// and means nothing against wall time.
struct Config {
    bool loaded = false;
    bool enabled = true;
    double intensity = 0.55;
    bool minimal = false;
    qint64 loadedAtMs = 0;
};

Config& config() {
    static Config c;
    return c;
}

// Starts on first use and is unaffected by changes to the system time, so the age of the snapshot
// cannot jump.
QElapsedTimer& monotonic() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

// The map finds a halo and the list remembers insertion order for eviction. Both must hold the
// same keys, so every insert, eviction and reset touches the two together.
struct HaloCache {
    QHash<QString, PhosphorEffect::Halo> map;
    QStringList keys;
};

HaloCache& haloCache() {
    static HaloCache cache;
    return cache;
}

void resetCaches() {
    config().loaded = false;
    haloCache().map.clear();
    haloCache().keys.clear();
}

// The environment is examined once per process; changing a variable later has no effect on the
// gate.
bool harnessSuppressed() {
    static const bool suppressed = PhosphorEffect::harnessSuppressionFromEnvironment();
    return suppressed;
}

void loadConfig() {
    QSettings s;
    Config& c = config();
    // A hand-edited "no" is off and "70.0" is 70: Qt's own reading makes them on and no glow.
    c.enabled = prefs::storedFlag(s.value(QStringLiteral("ui/phosphor")), true);
    // Stored as a whole percentage: 55, the default, becomes 0.55, and figures are kept within 0
    // to 100.
    c.intensity = prefs::storedFigureWithin(s.value(QStringLiteral("ui/phosphor_intensity")), 55, 0, 100) / 100.0;
    // Minimal mode quiets every decoration.
    c.minimal = minimalMode();
    c.loaded = true;
    c.loadedAtMs = monotonic().elapsed();
}

// Running box average over each line; edge samples repeat.
void boxBlur1D(const float* src, float* dst, int len, int lines, int stride, int r) {
    // The window covers the sample and r neighbours on each side, so r = 2 averages five values.
    const float inv = 1.0f / static_cast<float>(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const float* s = src + static_cast<size_t>(line) * stride;
        float* d = dst + static_cast<size_t>(line) * stride;
        const auto at = [&](int k) { return s[std::clamp(k, 0, len - 1)]; };
        float sum = 0.0f;
        for (int k = -r; k <= r; ++k)
            sum += at(k);
        for (int k = 0; k < len; ++k) {
            d[k] = sum * inv;
            sum -= at(k - r);
            sum += at(k + r + 1);
        }
    }
}

// The result is h wide and w high, and dst must already have w * h elements. Turning the image
// lets boxBlur1D handle columns as contiguous rows.
void transpose(const std::vector<float>& src, std::vector<float>& dst, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst[static_cast<size_t>(x) * h + y] = src[static_cast<size_t>(y) * w + x];
}

// Draws the text, blurs its coverage, scales the peak to the requested strength and tints the
// result. Text without a measurable box or any ink yields a null image, which callers must check.
PhosphorEffect::Halo buildHalo(const QString& text, const QFont& font, const QColor& colour, int r, int sixteenths,
                               int flags) {
    PhosphorEffect::Halo halo;
    const QFontMetricsF fm(font);
    // The slack of 128 gives the text room on one line. Where it lands inside depends on the
    // alignment flags, which is why the drawing below is shifted by the measured box.
    const QRectF layoutRect(0, 0, std::ceil(fm.horizontalAdvance(text)) + 128, std::ceil(fm.height()) + 128);
    const QRectF b = fm.boundingRect(layoutRect, flags, text);
    if (!(b.width() > 0) || !(b.height() > 0))
        return halo;
    // Three blur passes of radius r spread ink by up to 3r pixels, and two more are spare. For r =
    // 4 the margin is 14 and the image grows by 28 each way.
    const int w = static_cast<int>(std::ceil(b.width())) + 6 * r + 4;
    const int h = static_cast<int>(std::ceil(b.height())) + 6 * r + 4;
    const int p = 3 * r + 2;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&img);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The shift puts the text box at (p, p), the position glowText relies on when it subtracts
        // the margin.
        painter.drawText(layoutRect.translated(p - b.left(), p - b.top()), flags | Qt::TextDontClip, text);
    }
    std::vector<float> a(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[static_cast<size_t>(y) * w + x] = qAlpha(line[x]) / 255.0f;
    }
    std::vector<float> tmp(a.size());
    std::vector<float> t(a.size());
    // Three box blurs come close to a Gaussian. Each pass blurs rows, turns the image, blurs the
    // former columns and turns it back.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur1D(a.data(), tmp.data(), w, h, w, r);
        transpose(tmp, t, w, h);
        boxBlur1D(t.data(), tmp.data(), h, w, h, r);
        transpose(tmp, t, h, w);
        a.swap(t);
    }
    float m = 0.0f;
    for (float v : a)
        m = std::max(m, v);
    if (!(m > 0.0f))
        return halo;
    // Dividing by the peak makes brightness independent of stroke thickness and radius. At 16
    // sixteenths the brightest pixel gets alpha 0.6 * 255 = 153.
    const double k = std::clamp(sixteenths / 16.0, 0.0, 1.0) * 0.6 / m;
    const double rf = colour.redF(), gf = colour.greenF(), bf = colour.blueF();
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha =
                static_cast<int>(std::lround(std::clamp(k * a[static_cast<size_t>(y) * w + x], 0.0, 1.0) * 255));
            // The format is premultiplied, so each channel is scaled by alpha. The colour's own
            // alpha plays no part here.
            line[x] = qRgba(static_cast<int>(std::lround(rf * alpha)), static_cast<int>(std::lround(gf * alpha)),
                            static_cast<int>(std::lround(bf * alpha)), alpha);
        }
    }
    halo.image = img;
    halo.margin = p;
    return halo;
}

const QPixmap& ditherTile() {
    static const QPixmap tile = [] {
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A fixed seed gives the same pattern in every run. It must not be zero, since the shifts
        // and xors below would then yield only zeros.
        quint32 x = 1541459225u;
        for (int y = 0; y < 64; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int i = 0; i < 64; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                const int v = static_cast<int>(x % 3);
                // Equal channels and alpha form a valid premultiplied pixel that adds 0, 1 or 2
                // levels of grey.
                line[i] = qRgba(v, v, v, v);
            }
        }
        return QPixmap::fromImage(img);
    }();
    return tile;
}

} // namespace

// The order sets precedence: QUORVANE_PHOSPHOR keeps the effect available whatever its value and
// whatever else is set.
bool PhosphorEffect::harnessSuppressionFromEnvironment() {
    if (qEnvironmentVariableIsSet("QUORVANE_PHOSPHOR"))
        return false;
    if (qEnvironmentVariableIsSet("QUORVANE_SILENT"))
        return true;
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString& name : names)
        if (name.startsWith(QLatin1String("QUORVANE_")) && name.endsWith(QLatin1String("SHOT")))
            return true;
    return false;
}

// The snapshot is read again once it is a full second old, so a preference changed elsewhere takes
// effect without a restart.
bool PhosphorEffect::gateOpen() {
    if (harnessSuppressed())
        return false;
    Config& c = config();
    if (!c.loaded || monotonic().elapsed() - c.loadedAtMs > 999)
        loadConfig();
    return c.enabled && !c.minimal && c.intensity > 0;
}

// The value is written before the reset, so the next load picks it up. An environment suppression
// still wins.
void PhosphorEffect::setEnabled(bool enabled) {
    QSettings().setValue(QStringLiteral("ui/phosphor"), enabled);
    resetCaches();
}

void PhosphorEffect::setIntensity(double intensity) {
    QSettings().setValue(QStringLiteral("ui/phosphor_intensity"),
                         static_cast<int>(std::lround(std::clamp(intensity, 0.0, 1.0) * 100)));
    resetCaches();
}

PhosphorEffect::Halo PhosphorEffect::haloFor(const QString& text, const QFont& font, const QColor& colour, int radius,
                                             double strength, int flags) {
    // Strength is rounded to sixteenths so that small variations share one cached image: 0.55
    // gives 8.8, hence 9.
    const int sixteenths = static_cast<int>(std::lround(std::clamp(strength, 0.0, 1.0) * 16));
    // A control character separates the fields, so neighbouring values cannot run together into
    // the key of another halo.
    const QChar sep(0x1f);
    const QString key = text + sep + font.toString() + sep + QString::number(colour.rgba(), 16) + sep +
                        QString::number(radius) + sep + QString::number(sixteenths) + sep + QString::number(flags);
    HaloCache& cache = haloCache();
    const auto hit = cache.map.constFind(key);
    if (hit != cache.map.constEnd())
        return hit.value();
    // At 96 entries the 32 oldest go, leaving 64 before the new one is added. Age counts from
    // insertion, not last use. The map is cleaned first because the list supplies the keys.
    if (cache.keys.size() > 95) {
        for (int i = 0; i < 32; ++i)
            cache.map.remove(cache.keys.at(i));
        cache.keys.remove(0, 32);
    }
    Halo halo = buildHalo(text, font, colour, radius, sixteenths, flags);
    cache.map.insert(key, halo);
    cache.keys.append(key);
    return halo;
}

int PhosphorEffect::cachedHaloCount() { return static_cast<int>(haloCache().map.size()); }

// Adds only the halo; the caller draws the text itself, with the same rectangle, flags and font so
// that both line up.
void PhosphorEffect::glowText(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font,
                              const QColor& colour, double strength) {
    if (!gateOpen())
        return;
    // buildHalo lays text out on a single line, so wrapped or multi-line text would not match its
    // halo. The length limit bounds image size and build time.
    if (text.isEmpty() || !colour.isValid() || (flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere)) ||
        text.size() > 48 || text.contains(QLatin1Char('\n')) || text.contains(QChar(0x2028)) ||
        text.contains(QLatin1Char('\r')))
        return;
    const double s = std::clamp(strength, 0.0, 1.0) * config().intensity;
    if (s <= 0.02)
        return;
    const QFontMetricsF fm(font);
    const QRectF b = fm.boundingRect(rect, flags, text);
    // Text that does not fit its rectangle gets no glow; half a pixel of tolerance absorbs
    // rounding in the metrics.
    if (b.width() > 480 || !(b.width() > 0) || !(b.height() > 0) || b.width() > rect.width() + 0.5 ||
        b.height() > rect.height() + 0.5)
        return;
    // The radius follows the font: a line spacing of 20 gives 4.4, hence 4.
    const int r = std::clamp(static_cast<int>(std::lround(0.22 * fm.lineSpacing())), 2, 8);
    const Halo halo = haloFor(text, font, colour, r, s, flags);
    if (halo.image.isNull())
        return;
    painter.save();
    // Plus mode adds light, so the halo can brighten what lies beneath but not darken it.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.drawImage(QPoint(static_cast<int>(std::lround(b.left() - halo.margin)),
                             static_cast<int>(std::lround(b.top() - halo.margin))),
                      halo.image);
    painter.restore();
}

// Based on the shorter side: 4 pixels give 6, a hairline gets the minimum of 3, and large boxes
// stop at 10.
int PhosphorEffect::autoRadius(const QRectF& rect) {
    return std::clamp(static_cast<int>(std::lround(1.6 * std::min(rect.width(), rect.height()))), 3, 10);
}

void PhosphorEffect::glowRect(QPainter& painter, const QRectF& rect, const QColor& colour, double strength,
                              int radius) {
    if (!gateOpen())
        return;
    if (!(rect.width() > 0) || !(rect.height() > 0) || !colour.isValid())
        return;
    const double s = std::clamp(strength, 0.0, 1.0) * config().intensity;
    if (s <= 0.02)
        return;
    const int n = radius > 0 ? radius : autoRadius(rect);
    std::vector<double> w(static_cast<size_t>(n) + 1);
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        // The weights fall off like a Gaussian, to about 0.05 at the outermost layer. Index 0
        // stays unused.
        w[k] = std::exp(-3.0 * (static_cast<double>(k) / n) * (static_cast<double>(k) / n));
        sum += w[k];
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    for (int k = n; k >= 1; --k) {
        QColor c = colour;
        // The layers are nested, so their alphas add up to 0.6 * s inside the rectangle and fade
        // outwards. With n = 3 and s = 1 they are about 0.42, 0.15 and 0.03.
        c.setAlphaF(static_cast<float>(std::clamp(s * 0.6 / sum * w[k], 0.0, 1.0)));
        painter.setBrush(c);
        painter.drawRect(rect.adjusted(-k, -k, k, k));
    }
    painter.restore();
}

void PhosphorEffect::ditherNearBlack(QPainter& painter, const QRect& area) {
    if (!gateOpen())
        return;
    if (area.right() < area.left() || area.bottom() < area.top())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    // The offset ties the pattern to the painter's origin rather than to the area, so neighbouring
    // areas join without a seam and a partial repaint adds the same noise to each pixel.
    painter.drawTiledPixmap(area, ditherTile(), QPoint(area.left(), area.top()));
    painter.restore();
}

} // namespace quorvane
