// Base of the docked data panels: content is painted once into a cached pixmap of the part that
// shows and only regenerated when marked stale, when the pixel size changes or when more of it
// comes into view (or only where marked damaged);
// the periodic recompute timer runs only while the panel is visible, so hidden panels cost nothing.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class QTimer;

namespace quorvane {

class PerfPanel : public QWidget {
    Q_OBJECT
public:
    explicit PerfPanel(QWidget* parent = nullptr);
    ~PerfPanel() override;

    // Stale content: the next paint calls paintContent.
    void markContentDirty();
    // Stale only inside region: the next paint redraws that part through paintDamage and keeps
    // the rest of the cache (a flash frame that changes a row's wash and nothing else). Only the
    // part in sight is repainted now; the rest waits for the paint that shows it.
    void markContentDamaged(const QRegion& region);
    // Installs the recompute work and its period; it runs only while the panel is shown.
    void startGatedRecompute(int intervalMs, std::function<void()> hook);
    bool gatedRecomputeActive() const;

    // Times the content was marked stale or damaged: a subclass that keeps parts of its picture
    // tells by it whether anything it did not mark itself made them stale.
    qint64 contentMarks() const { return m_contentMarks; }
    // Cache regenerations since construction (the self-test harness checks the cache rules with it).
    int regenCount() const { return m_regenCount; }
    // What the last regeneration redrew: the whole panel, or the damaged part only.
    const QRegion& lastRedraw() const { return m_lastRedraw; }
    // The cached picture; it covers contentCacheArea() (the whole panel after ensureContentCache,
    // the part on screen after a paint).
    const QPixmap& contentCache() const { return m_contentCache; }
    const QRect& contentCacheArea() const { return m_cacheArea; }
    // Brings the cache of the whole panel up to date for a device pixel ratio; paintEvent uses
    // the widget's own and keeps only what shows.
    void ensureContentCache(qreal dpr);
    // Paints the content straight onto another device (a recording one in tests, a print),
    // leaving the cache alone.
    void paintContentOnto(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // Says that paintDamage covers every pixel of its region with opaque paint wherever the
    // painter maps the panel to whole device pixels: the damaged part is then not cleared first.
    void setDamagePaintsOpaque(bool opaque) { m_damagePaintsOpaque = opaque; }

    // The subclass draws its whole content into rect = (0, 0, width, height).
    virtual void paintContent(QPainter& painter, const QRect& rect) = 0;
    // Redraws the damaged region, the painter clipped to it; the pixels must be the ones a whole
    // paintContent puts there. By default it is that whole paint, clipped.
    virtual void paintDamage(QPainter& painter, const QRegion& region);

private:
    void runRecomputeHook();
    // Brings the cache up to date over `wanted` (panel coordinates): kept where it already
    // covers it, else painted anew over exactly that part.
    void ensureCacheOver(qreal dpr, const QRect& wanted);
    // Clips the cache's painter to the damage and clears it there; returns what the damage paint
    // must draw (the damage, or more where its edges fall inside device pixels).
    QRegion clipToDamage(QPainter& p, const QRegion& damage) const;

    // Declared in destruction order: the hook goes first, then the cache.
    QPixmap m_contentCache;
    QRect m_cacheArea;
    QSize m_cachedFor; // the panel's size the picture was painted for
    bool m_contentDirty = true;
    // The desk the cache was drawn on (see ensureContentCache).
    QString m_cacheLocale;
    int m_cacheTheme = -1;
    QRegion m_damage;
    QRegion m_lastRedraw;
    int m_regenCount = 0;
    qint64 m_contentMarks = 0;
    bool m_damagePaintsOpaque = false;
    QTimer* m_recomputeTimer = nullptr;
    std::function<void()> m_recomputeHook;
};

} // namespace quorvane
