// The painted-caption fit check; see PaintedCaptionFit.h. The widget paints once more onto a
// device whose engine draws nothing and keeps each text run with the clip the painter held for
// it: QPainter::drawText into a box clips to the box only when the text overflows it, so a run
// wider than its clip is a caption cut short, and a run drawn at a point that overflows shows
// as two runs on one line that share pixels. Captions a canvas draws are handed over by the
// canvas layer's text watch, in the pixels of the image the canvas paints on, and join the page
// where the widget lays that image down; captions drawn into a cached layer that a canvas then
// blits into its frame follow the layer to where the blit puts it.
#include "PaintedCaptionFit.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>
#include <QTextItem>
#include <QThread>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "render/PerfPanel.h"
#include "render/PlainDeviceMetrics.h"
#include "render/canvas/SkCanvas.h"

namespace quorvane::testkit {

namespace {

// Less than this many pixels over is antialiasing and rounding, not a cut.
constexpr qreal kSlackPx = 1.5;
// From this opacity on a fill hides the text under it.
constexpr qreal kHidingAlpha = 0.8;

class RunKeepingEngine final : public QPaintEngine {
public:
    explicit RunKeepingEngine(QSizeF size) : QPaintEngine(QPaintEngine::AllFeatures), m_bounds(QPointF(), size) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        layDownCanvasRuns(r, pm.size(), sr);
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            keepFill(rects[i]);
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i)
            keepFill(QRectF(rects[i]));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (mode != PolylineMode)
            keepFill(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath& path) override { keepFill(path.boundingRect()); }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
        layDownCanvasRuns(r, image.size(), sr);
    }
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        const QPainter* p = painter();
        const QString text = item.text();
        if (!p || text.trimmed().isEmpty())
            return;
        const QTransform toDevice = p->deviceTransform();
        // A turned caption (an axis title) has a room of another shape; only upright text is measured.
        if (toDevice.isRotating())
            return;
        const QFontMetricsF metrics(item.font());
        // Blanks at the end of a run take no pixels.
        qsizetype kept = text.size();
        while (kept > 0 && text.at(kept - 1).isSpace())
            --kept;
        const qreal inked = kept == text.size() ? item.width() : metrics.horizontalAdvance(text.left(kept));
        const bool rightToLeft = text.isRightToLeft();
        const qreal left = rightToLeft ? origin.x() + item.width() - inked : origin.x();
        const QRectF box =
            toDevice.mapRect(QRectF(left, origin.y() - metrics.ascent(), inked, metrics.ascent() + metrics.descent()));
        QRectF room = m_bounds;
        if (p->hasClipping())
            room = room.intersected(toDevice.mapRect(p->clipBoundingRect()));
        page.runs.append({text, box, room, m_order++});
    }
    Type type() const override { return QPaintEngine::User; }

    // A run a canvas drew: straight onto this device, it is kept as it is; into an image of its
    // own, it waits until the widget lays an image of that size down and is kept where it lands.
    void keepCanvasRun(const SkDrawnText& drawn, bool onThisDevice) {
        PendingRun run{QString::fromUtf8(drawn.text.data(), qsizetype(drawn.text.size())),
                       drawn.box,
                       drawn.room,
                       QSize(drawn.device->width(), drawn.device->height()),
                       pixelsOf(drawn.device),
                       drawn.missingGlyphs};
        if (run.text.trimmed().isEmpty())
            return;
        if (onThisDevice)
            page.runs.append({run.text, run.box, run.room.intersected(m_bounds), m_order++, run.missingGlyphs});
        else
            m_pending.append(run);
    }

    // An opaque fill a canvas made, kept in the same order as its runs.
    void keepCanvasFill(const SkDrawnFill& drawn, bool onThisDevice) {
        if (drawn.alpha < kHidingAlpha || drawn.rect.isEmpty())
            return;
        if (onThisDevice) {
            page.fills.append({drawn.rect.intersected(m_bounds), m_order++});
            return;
        }
        PendingRun fill;
        fill.fill = true;
        fill.box = drawn.rect;
        fill.deviceSize = QSize(drawn.device->width(), drawn.device->height());
        fill.pixels = pixelsOf(drawn.device);
        m_pending.append(fill);
    }

    // An image a canvas laid down: what was drawn into its pixels moves to where it lands, on
    // this device or into the image of the canvas that drew it (a cached row layer blitted
    // into the frame the widget then lays down).
    void keepCanvasImage(const SkDrawnImage& drawn, bool onThisDevice) {
        if (!drawn.pixels || drawn.source.isEmpty())
            return;
        const QTransform toTarget = QTransform::fromTranslate(-drawn.source.x(), -drawn.source.y()) *
                                    QTransform::fromScale(drawn.target.width() / drawn.source.width(),
                                                          drawn.target.height() / drawn.source.height()) *
                                    QTransform::fromTranslate(drawn.target.x(), drawn.target.y());
        const QRectF shown = onThisDevice ? drawn.room.intersected(m_bounds) : drawn.room;
        QList<PendingRun> moved;
        for (qsizetype i = 0; i < m_pending.size();) {
            if (m_pending.at(i).pixels != drawn.pixels) {
                ++i;
                continue;
            }
            PendingRun run = m_pending.takeAt(i);
            run.box = toTarget.mapRect(run.box);
            run.room = toTarget.mapRect(run.room).intersected(shown);
            if (run.fill)
                run.box = run.box.intersected(shown);
            if (onThisDevice) {
                if (run.fill)
                    page.fills.append({run.box, m_order++});
                else
                    page.runs.append({run.text, run.box, run.room, m_order++, run.missingGlyphs});
                continue;
            }
            run.deviceSize = QSize(drawn.device->width(), drawn.device->height());
            run.pixels = pixelsOf(drawn.device);
            moved.append(run);
        }
        m_pending += moved;
    }

    PaintedPage page;

private:
    struct PendingRun {
        QString text;
        QRectF box;
        QRectF room;
        QSize deviceSize;
        const void* pixels = nullptr; // the device's buffer when it is an image
        int missingGlyphs = 0;
        bool fill = false; // an opaque fill of `box`, not a text
    };

    static const void* pixelsOf(const QPaintDevice* device) {
        return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->constBits()
                                                               : nullptr;
    }

    // The widget may lay down a copy of the canvas's image (a snapshot), so it is known by its size.
    void layDownCanvasRuns(const QRectF& target, QSize sourceSize, const QRectF& source) {
        const QPainter* p = painter();
        if (!p || m_pending.isEmpty() || source.isEmpty())
            return;
        const QTransform toDevice = QTransform::fromTranslate(-source.x(), -source.y()) *
                                    QTransform::fromScale(target.width() / source.width(),
                                                          target.height() / source.height()) *
                                    QTransform::fromTranslate(target.x(), target.y()) * p->deviceTransform();
        QRectF shown = toDevice.mapRect(source).intersected(m_bounds);
        if (p->hasClipping())
            shown = shown.intersected(p->deviceTransform().mapRect(p->clipBoundingRect()));
        for (qsizetype i = 0; i < m_pending.size();) {
            const PendingRun& run = m_pending.at(i);
            if (run.deviceSize != sourceSize) {
                ++i;
                continue;
            }
            if (run.fill)
                page.fills.append({toDevice.mapRect(run.box).intersected(shown), m_order++});
            else
                page.runs.append({run.text, toDevice.mapRect(run.box),
                                  toDevice.mapRect(run.room).intersected(shown), m_order++, run.missingGlyphs});
            m_pending.removeAt(i);
        }
    }

    // A solid brush hides what lies under it, and so does a nearly opaque one (a price pill at
    // four fifths leaves a label under it at a fifth of its contrast); an outline or a wash
    // does not.
    void keepFill(const QRectF& shape) {
        const QPainter* p = painter();
        if (!p || p->brush().style() != Qt::SolidPattern || p->brush().color().alphaF() * p->opacity() < kHidingAlpha)
            return;
        const QTransform toDevice = p->deviceTransform();
        QRectF rect = toDevice.mapRect(shape).intersected(m_bounds);
        if (p->hasClipping())
            rect = rect.intersected(toDevice.mapRect(p->clipBoundingRect()));
        if (!rect.isEmpty())
            page.fills.append({rect, m_order++});
    }

    QRectF m_bounds;
    int m_order = 0;
    QList<PendingRun> m_pending;
};

class RunKeepingDevice final : public QPaintDevice {
public:
    explicit RunKeepingDevice(QSize size) : m_size(size.expandedTo(QSize(1, 1))), m_engine(m_size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const PaintedPage& page() const { return m_engine.page; }
    RunKeepingEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override { return plainDeviceMetric(m, m_size); }

private:
    QSize m_size;
    mutable RunKeepingEngine m_engine;
};

qreal overlapOf(qreal a0, qreal a1, qreal b0, qreal b1) { return std::min(a1, b1) - std::max(a0, b0); }

// The device paintedPage paints on now; canvases drawing elsewhere meanwhile (a view's own image)
// are that widget's too, on the GUI thread.
RunKeepingDevice* g_keeping = nullptr;

void watchCanvasText(const SkDrawnText& drawn) {
    if (!g_keeping || !drawn.device || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    // A widget painted through QWidget::render shares the painter's engine while its own painter
    // names the widget as its device.
    g_keeping->engine().keepCanvasRun(drawn, drawn.painter && drawn.painter->paintEngine() == &g_keeping->engine());
}

void watchCanvasFill(const SkDrawnFill& drawn) {
    if (!g_keeping || !drawn.device || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    g_keeping->engine().keepCanvasFill(drawn, drawn.painter && drawn.painter->paintEngine() == &g_keeping->engine());
}

void watchCanvasImage(const SkDrawnImage& drawn) {
    if (!g_keeping || !drawn.device || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    g_keeping->engine().keepCanvasImage(drawn, drawn.painter && drawn.painter->paintEngine() == &g_keeping->engine());
}

QString quoted(const QString& text) { return QLatin1Char('"') + text.trimmed().left(60) + QLatin1Char('"'); }

} // namespace

PaintedPage paintedPage(QWidget* widget) {
    if (!widget)
        return {};
    RunKeepingDevice device(widget->size());
    g_keeping = &device;
    SkSetDrawnTextWatch(&watchCanvasText);
    SkSetDrawnFillWatch(&watchCanvasFill);
    SkSetDrawnImageWatch(&watchCanvasImage);
    QPainter painter(&device);
    if (auto* cached = qobject_cast<PerfPanel*>(widget)) {
        // Its cache is painted on a pixmap, whose painter takes nothing from the widget.
        cached->paintContentOnto(painter);
    } else {
        // As a painter begun on the widget starts: a right-to-left widget's text aligned
        // "right" lands at its left, and a caption in the widget's font is measured in it.
        painter.setLayoutDirection(widget->layoutDirection());
        painter.setFont(widget->font());
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
    painter.end();
    SkSetDrawnTextWatch(nullptr);
    SkSetDrawnFillWatch(nullptr);
    SkSetDrawnImageWatch(nullptr);
    g_keeping = nullptr;
    return device.page();
}

QStringList misfitRuns(const PaintedPage& page) {
    const QList<PaintedRun>& runs = page.runs;
    // Whether an opaque fill laid after the first run and before the second covers where they meet.
    const auto hidden = [&page](const PaintedRun& under, const PaintedRun& over, const QRectF& meeting) {
        return std::any_of(page.fills.cbegin(), page.fills.cend(), [&](const PaintedFill& f) {
            return f.order > under.order && f.order < over.order && f.rect.contains(meeting);
        });
    };
    QStringList out;
    QList<QRectF> shown; // each run's pixels on screen, empty when it shows none
    for (const PaintedRun& r : runs) {
        const qreal across = overlapOf(r.box.left(), r.box.right(), r.room.left(), r.room.right());
        const qreal down = overlapOf(r.box.top(), r.box.bottom(), r.room.top(), r.room.bottom());
        // A run its room hides entirely (a row scrolled away) is not a caption on screen.
        if (across <= 0 || down <= 0) {
            shown.append(QRectF());
            continue;
        }
        shown.append(r.box.intersected(r.room));
        if (r.missingGlyphs > 0)
            out << QStringLiteral("%1 drawn with %2 empty boxes").arg(quoted(r.text)).arg(r.missingGlyphs);
        if (r.box.width() - across > kSlackPx)
            out << QStringLiteral("cut %1 (%2 of %3 px)")
                       .arg(quoted(r.text))
                       .arg(int(across))
                       .arg(int(std::ceil(r.box.width())));
    }
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QRectF& a = shown[i];
        if (a.isEmpty())
            continue;
        for (qsizetype j = i + 1; j < runs.size(); ++j) {
            const QRectF& b = shown[j];
            if (b.isEmpty())
                continue;
            // The same text laid twice at one place is a shadow or a bolder stroke.
            if (runs[i].text == runs[j].text && (runs[i].box.topLeft() - runs[j].box.topLeft()).manhattanLength() < 4)
                continue;
            const qreal down = overlapOf(a.top(), a.bottom(), b.top(), b.bottom());
            const qreal across = overlapOf(a.left(), a.right(), b.left(), b.right());
            if (down > 0.5 * std::min(a.height(), b.height()) && across > kSlackPx &&
                !hidden(runs[i], runs[j], a.intersected(b)))
                out << QStringLiteral("%1 runs %2 px into %3")
                           .arg(quoted(runs[i].text))
                           .arg(int(std::ceil(across)))
                           .arg(quoted(runs[j].text));
        }
    }
    return out;
}

QStringList misfitCaptions(QWidget* root) {
    QStringList out;
    if (!root)
        return out;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets)) {
        // Qt's own widgets draw their captions from properties, which are measured from those.
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 ||
            !QByteArray(w->metaObject()->className()).startsWith("quorvane::"))
            continue;
        for (const QString& misfit : misfitRuns(paintedPage(w)))
            out << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), misfit);
    }
    return out;
}

QStringList wordNotWhole(const PaintedPage& page, const QString& word) {
    const auto showsWhole = [](const PaintedRun& r) {
        return r.box.width() - overlapOf(r.box.left(), r.box.right(), r.room.left(), r.room.right()) <= kSlackPx &&
               overlapOf(r.box.top(), r.box.bottom(), r.room.top(), r.room.bottom()) > 0;
    };
    const auto at = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                 [&](const PaintedRun& r) { return r.text.contains(word) && showsWhole(r); });
    if (at == page.runs.cend()) {
        QStringList near;
        for (const PaintedRun& r : page.runs)
            if (!r.text.isEmpty() && (word.startsWith(r.text.left(2)) || r.text.contains(word)))
                near << quoted(r.text) + (showsWhole(r) ? QString() : QStringLiteral(" (cut)"));
        return {QStringLiteral("no run shows %1 whole; runs like it: %2")
                    .arg(quoted(word), near.isEmpty() ? QStringLiteral("none") : near.join(QStringLiteral(", ")))};
    }
    // The word's line: every run that shares half its height with the word's.
    PaintedPage line;
    line.fills = page.fills;
    for (const PaintedRun& r : page.runs)
        if (overlapOf(r.box.top(), r.box.bottom(), at->box.top(), at->box.bottom()) >
            0.5 * std::min(r.box.height(), at->box.height()))
            line.runs << r;
    return misfitRuns(line);
}

} // namespace quorvane::testkit
