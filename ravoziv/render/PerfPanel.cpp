// Cached painting and the visibility-gated recompute timer of the data panels.
#include "render/PerfPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRectF>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Theme.h"
#include "core/Translation.h"
#include "render/WholePixels.h"

namespace quorvane {

PerfPanel::PerfPanel(QWidget* parent) : QWidget(parent) {}

PerfPanel::~PerfPanel() {
    // The hook may capture state of the subclass, which is already gone: drop it before anything else.
    m_recomputeHook = nullptr;
    m_contentCache = QPixmap();
}

void PerfPanel::markContentDirty() {
    ++m_contentMarks;
    m_contentDirty = true;
    update();
}

void PerfPanel::markContentDamaged(const QRegion& region) {
    if (region.isEmpty())
        return;
    ++m_contentMarks;
    m_damage += region;
    // Only what shows is asked for: the window would post a repaint that paints nothing for a
    // part out of sight (scrolled out of the dock, behind a tab). The kept damage is drawn by the
    // paint that brings it into sight.
    const QRegion seen = region.intersected(visibleRegion());
    if (!seen.isEmpty())
        update(seen);
}

void PerfPanel::paintDamage(QPainter& painter, const QRegion&) {
    paintContent(painter, QRect(0, 0, width(), height()));
}

void PerfPanel::ensureContentCache(qreal dpr) { ensureCacheOver(dpr, rect()); }

// As the whole paint starts: the damaged part cleared, then drawn over. At a pixel ratio that
// puts the damage's edges inside device pixels (1.25, 1.5), such a pixel holds what both sides
// of the edge draw. A clip to the damage as the painter rounds it would leave the pixels it
// takes partly stale and clear those it only partly covers by part, and a repaint of the damage
// alone would put in them only its own side. So the paint takes every device pixel the damage
// touches, cleared whole, and redraws everything that reaches into them: the damage widened to
// the whole logical pixels those device pixels lie on.
QRegion PerfPanel::clipToDamage(QPainter& p, const QRegion& damage) const {
    const QTransform toDevice = p.deviceTransform();
    if (mapsToWholePixels(toDevice)) {
        p.setClipRegion(damage);
        // A damage paint that puts opaque paint on every pixel leaves nothing of the last frame.
        if (m_damagePaintsOpaque)
            return damage;
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : damage)
            p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return damage;
    }
    const QTransform fromDevice = toDevice.inverted();
    QRegion pixels;
    for (const QRect& r : damage)
        pixels += toDevice.mapRect(QRectF(r)).toAlignedRect();
    QRegion drawn;
    for (const QRect& r : pixels)
        drawn += fromDevice.mapRect(QRectF(r)).toAlignedRect();
    // The clip and the clear in device pixels: a world transform that undoes the pixel ratio.
    // The painter keeps its clip in device pixels when the transform is set back.
    const QTransform world = p.worldTransform();
    p.setWorldTransform(fromDevice * world);
    p.setClipRegion(pixels);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : pixels)
        p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setWorldTransform(world);
    return drawn;
}

void PerfPanel::ensureCacheOver(qreal dpr, const QRect& wanted) {
    if (!(dpr > 0))
        dpr = 1.0;
    // A language or theme switch repaints every window: the kept picture holds the texts, the
    // reading direction and the colours of the desk it was drawn on, whatever the data.
    const QString locale = currentLocale();
    const int theme = int(currentThemeRef());
    if (locale != m_cacheLocale || theme != m_cacheTheme)
        m_contentDirty = true;
    QRect area = wanted.intersected(rect());
    if (area.isEmpty())
        area = QRect(0, 0, std::max(1, width()), std::max(1, height()));
    const int cachedW = std::max(1, static_cast<int>(std::lround(m_cacheArea.width() * dpr)));
    const int cachedH = std::max(1, static_cast<int>(std::lround(m_cacheArea.height() * dpr)));
    if (!m_contentDirty && m_cachedFor == size() && m_cacheArea.contains(area) && m_contentCache.width() == cachedW &&
        m_contentCache.height() == cachedH && qFuzzyCompare(m_contentCache.devicePixelRatio(), dpr)) {
        const QRegion damage = m_damage.intersected(m_cacheArea);
        m_damage = QRegion();
        if (damage.isEmpty())
            return;
        QPainter p(&m_contentCache);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(-m_cacheArea.topLeft());
        const QRegion drawn = clipToDamage(p, damage);
        paintDamage(p, drawn);
        p.end();
        m_lastRedraw = drawn;
        ++m_regenCount;
        return;
    }

    // The same pixels again when the size holds: a live panel regenerates many times a second,
    // and a new pixmap each time is a fresh allocation whose pages all fault in anew.
    const int w = std::max(1, static_cast<int>(std::lround(area.width() * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(area.height() * dpr)));
    if (m_contentCache.width() != w || m_contentCache.height() != h) {
        // The old picture goes before the new one is made, so the two are never held at once.
        m_contentCache = QPixmap();
        m_contentCache = QPixmap(w, h);
    }
    m_contentCache.setDevicePixelRatio(dpr);
    m_contentCache.fill(Qt::transparent);
    {
        QPainter p(&m_contentCache);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // No clip beyond the picture's own edges: a clipped painter blends its edges with other
        // rounding, and the part kept must hold the very pixels a whole picture holds there.
        p.translate(-area.topLeft());
        paintContent(p, QRect(0, 0, width(), height()));
        p.end();
    }
    m_cacheArea = area;
    m_cachedFor = size();
    m_contentDirty = false;
    m_cacheLocale = locale;
    m_cacheTheme = theme;
    m_damage = QRegion();
    m_lastRedraw = QRegion(area);
    ++m_regenCount;
}

void PerfPanel::paintContentOnto(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintContent(painter, QRect(0, 0, width(), height()));
    painter.restore();
}

void PerfPanel::paintEvent(QPaintEvent* event) {
    // Only as far as a trader can see is kept: a panel larger than its dock (in the dock's
    // scroll area) would otherwise hold a picture of everything scrolled out of view. The kept
    // part reaches from the panel's corner, so nothing drawn is cut at its start, and a line
    // lands on the pixels it takes in a whole picture. A paint of more than shows (a grab, a
    // print) widens it to what that paint asks for.
    const QRect shown = visibleRegion().boundingRect().united(event->rect());
    ensureCacheOver(devicePixelRatioF(), QRect(QPoint(0, 0), shown.bottomRight()));
    QPainter p(this);
    p.drawPixmap(m_cacheArea.topLeft(), m_contentCache);
}

void PerfPanel::startGatedRecompute(int intervalMs, std::function<void()> hook) {
    m_recomputeHook = nullptr;
    m_recomputeHook = std::move(hook);
    if (!m_recomputeTimer) {
        m_recomputeTimer = new QTimer(this);
        m_recomputeTimer->setSingleShot(false);
        connect(m_recomputeTimer, &QTimer::timeout, this, &PerfPanel::runRecomputeHook);
    }
    m_recomputeTimer->setInterval(intervalMs);
    if (isVisible()) {
        if (!m_recomputeTimer->isActive())
            m_recomputeTimer->start();
    } else {
        m_recomputeTimer->stop();
    }
}

bool PerfPanel::gatedRecomputeActive() const { return m_recomputeTimer && m_recomputeTimer->isActive(); }

void PerfPanel::runRecomputeHook() {
    if (m_recomputeHook)
        m_recomputeHook();
}

void PerfPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_recomputeTimer && !m_recomputeTimer->isActive()) {
        m_recomputeTimer->start();
        runRecomputeHook();
    }
}

void PerfPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_recomputeTimer)
        m_recomputeTimer->stop();
    // A hidden panel's picture is shown to nobody (a tab behind another, a closed dock): it goes,
    // and the panel is painted anew when it shows, as its recompute on showing asks anyway.
    m_contentCache = QPixmap();
    m_cacheArea = QRect();
    m_damage = QRegion();
    m_contentDirty = true;
}

} // namespace quorvane
