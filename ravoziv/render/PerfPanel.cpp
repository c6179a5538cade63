// Cached painting and the visibility-gated recompute timer of the data panels.
#include "render/PerfPanel.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Theme.h"
#include "core/Translation.h"

namespace quorvane {

PerfPanel::PerfPanel(QWidget* parent) : QWidget(parent) {}

PerfPanel::~PerfPanel() {
    // The hook may capture state of the subclass, which is already gone: drop it before anything else.
    m_recomputeHook = nullptr;
    m_contentCache = QPixmap();
}

void PerfPanel::markContentDirty() {
    m_contentDirty = true;
    update();
}

void PerfPanel::markContentDamaged(const QRegion& region) {
    if (region.isEmpty())
        return;
    m_damage += region;
    update(region);
}

void PerfPanel::paintDamage(QPainter& painter, const QRegion&) {
    paintContent(painter, QRect(0, 0, width(), height()));
}

void PerfPanel::ensureContentCache(qreal dpr) {
    if (!(dpr > 0))
        dpr = 1.0;
    const int w = std::max(1, static_cast<int>(std::lround(width() * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(height() * dpr)));
    // A language or theme switch repaints every window: the kept picture holds the texts, the
    // reading direction and the colours of the desk it was drawn on, whatever the data.
    const QString locale = currentLocale();
    const int theme = int(currentThemeRef());
    if (locale != m_cacheLocale || theme != m_cacheTheme)
        m_contentDirty = true;
    if (!m_contentDirty && m_contentCache.width() == w && m_contentCache.height() == h) {
        if (m_damage.isEmpty())
            return;
        QPainter p(&m_contentCache);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setClipRegion(m_damage);
        // As the whole paint starts: the damaged part cleared, then drawn over.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : m_damage)
            p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintDamage(p, m_damage);
        p.end();
        m_lastRedraw = std::exchange(m_damage, QRegion());
        ++m_regenCount;
        return;
    }

    // The same pixels again when the size holds: a live panel regenerates many times a second,
    // and a new pixmap each time is a fresh allocation whose pages all fault in anew.
    if (m_contentCache.width() != w || m_contentCache.height() != h) {
        m_contentCache = QPixmap(w, h);
    }
    m_contentCache.setDevicePixelRatio(dpr);
    m_contentCache.fill(Qt::transparent);
    {
        QPainter p(&m_contentCache);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        paintContent(p, QRect(0, 0, width(), height()));
        p.end();
    }
    m_contentDirty = false;
    m_cacheLocale = locale;
    m_cacheTheme = theme;
    m_damage = QRegion();
    m_lastRedraw = QRegion(0, 0, width(), height());
    ++m_regenCount;
}

void PerfPanel::paintContentOnto(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintContent(painter, QRect(0, 0, width(), height()));
    painter.restore();
}

void PerfPanel::paintEvent(QPaintEvent*) {
    ensureContentCache(devicePixelRatioF());
    QPainter p(this);
    p.drawPixmap(QPoint(0, 0), m_contentCache);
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
}

} // namespace quorvane
