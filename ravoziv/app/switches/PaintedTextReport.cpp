// The painted-text report; see PaintedTextReport.h. Widget text is taken by rendering the
// panel once more onto a device whose engine keeps the text items and draws nothing (a data
// panel that shows a cached picture paints its content afresh onto it); canvas text is taken
// where every canvas text becomes a blob.
#include "app/switches/PaintedTextReport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QTextItem>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <mutex>

#include "core/Translation.h"
#include "render/PerfPanel.h"
#include "render/PlainDeviceMetrics.h"
#include "render/TextPlace.h"
#include "render/canvas/SkTextBlob.h"

namespace quorvane::switches {

namespace {

// Collects texts from two sources: a process-wide set that the canvas fills through a sink once
// capture has started, and a recording paint device onto which widgets are rendered on demand.
// paintedTexts merges both into one trimmed, sorted list, and writePaintedTextReport splits such a
// list with classifyPaintedText. writePaintedPlaces uses the device alone, taking the widgets one
// at a time and shifting each recorded box into the target's pixels. The canvas set is not emptied
// between calls, so a later list still holds the texts of earlier paints; its mutex must be held
// for each access.
struct CanvasTexts {
    std::mutex mutex;
    QSet<QString> texts;
};

// A function-local static is built on first use, and that is thread-safe, so the sink does not
// depend on the order in which globals are set up.
CanvasTexts& canvasTexts() {
    static CanvasTexts texts;
    return texts;
}

// The length is passed on, so the bytes need no closing null. The text is converted to an own copy
// before the lock is taken, which keeps the locked part down to the insertion.
void keepCanvasText(const char* text, size_t byteLength) {
    const QString s = QString::fromUtf8(text, qsizetype(byteLength));
    CanvasTexts& c = canvasTexts();
    std::lock_guard lock(c.mutex);
    c.texts.insert(s);
}

class TextKeepingEngine final : public QPaintEngine {
public:
    // All features are claimed so that QPainter does not emulate a missing one, which could reach
    // the engine as shapes instead of text.
    TextKeepingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Must be true: QPainter takes false as a failed start and would not paint at all.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The base engine's shape calls fall back on each other; nothing is drawn here.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        texts.insert(item.text());
        const QPainter* p = painter();
        // Blank runs and rotated ones, such as a vertical title, get no place, as an upright box
        // would not describe them. Their text is already in `texts` by now.
        if (!p || item.text().trimmed().isEmpty() || p->deviceTransform().isRotating())
            return;
        const QFontMetricsF metrics(item.font());
        // The origin lies on the baseline, so the top is y minus the ascent: y = 40 with ascent 12
        // and height 15 gives a box from 28 to 43, which is then mapped to device pixels. The text
        // place is read here because it is the one current while this run is painted.
        places.append({item.text(),
                       p->deviceTransform().mapRect(
                           QRectF(origin.x(), origin.y() - metrics.ascent(), item.width(), metrics.height())),
                       currentTextPlace()});
    }
    Type type() const override { return QPaintEngine::User; }
    QSet<QString> texts;
    struct Place {
        QString text;
        QRectF box;
        TextPlace laidAgainst;
    };
    QList<Place> places;
};

class TextKeepingDevice final : public QPaintDevice {
public:
    explicit TextKeepingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QSet<QString>& texts() const { return m_engine.texts; }
    const QList<TextKeepingEngine::Place>& places() const { return m_engine.places; }

protected:
    int metric(PaintDeviceMetric m) const override { return plainDeviceMetric(m, m_size); }

private:
    QSize m_size;
    // Mutable because paintEngine() is const by Qt's interface yet has to hand out a pointer
    // through which the engine is changed.
    mutable TextKeepingEngine m_engine;
};

// The place column: "panel", "axis", or "plot <left> <top> <width> <height>" in the panel's pixels.
QString placeColumn(const TextPlace& place, const QPoint& at) {
    switch (place.kind) {
    case TextPlaceKind::Axis:
        return QStringLiteral("axis");
    case TextPlaceKind::Plot: {
        // The frame is in the widget's own pixels; `at`, the widget's corner within the panel,
        // moves it into the panel's.
        const QRect frame = place.frame.translated(at).toRect();
        return QStringLiteral("plot %1 %2 %3 %4")
            .arg(frame.left())
            .arg(frame.top())
            .arg(frame.width())
            .arg(frame.height());
    }
    case TextPlaceKind::Panel:
        break;
    }
    return QStringLiteral("panel");
}

// Letters of any script count, so "5m" has letters and "1.25%" has none.
bool paintedHasLetters(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

} // namespace

void startPaintedTextCapture() { SkSetTextSink(&keepCanvasText); }

QStringList paintedTexts(QWidget* target) {
    QSet<QString> all;
    if (target) {
        // At least one pixel each way, so a target without a size still gives the painter a device
        // it can work on.
        TextKeepingDevice device(target->size().expandedTo(QSize(1, 1)));
        QPainter painter(&device);
        target->render(&painter);
        painter.end();
        all = device.texts();
        // A cached panel's render draws only its picture.
        QList<PerfPanel*> cached = target->findChildren<PerfPanel*>();
        // findChildren returns descendants only, so a target that is itself a cached panel has to
        // be added by hand.
        if (auto* self = qobject_cast<PerfPanel*>(target))
            cached.prepend(self);
        for (PerfPanel* panel : std::as_const(cached)) {
            if (!panel->isVisible())
                continue;
            TextKeepingDevice content(panel->size().expandedTo(QSize(1, 1)));
            QPainter contentPainter(&content);
            panel->paintContentOnto(contentPainter);
            contentPainter.end();
            all.unite(content.texts());
        }
    }
    {
        // Reached for a null target too, in which case the canvas texts come back alone.
        CanvasTexts& c = canvasTexts();
        std::lock_guard lock(c.mutex);
        all.unite(c.texts);
    }
    QStringList out;
    for (const QString& text : std::as_const(all)) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    // The set was distinct before trimming, not after: " Bid" and "Bid" both end as "Bid". Sorting
    // then gives a stable order, which a hash set does not have.
    out.removeDuplicates();
    out.sort();
    return out;
}

PaintedTextClass classifyPaintedText(const QString& text) {
    // The tests run from the most certain to the least and the first match decides, so a text
    // counts as English only after it was found to be neither kept in English nor a translation.
    if (!paintedHasLetters(text))
        return PaintedTextClass::NoLetters;
    if (isKeptEnglish(text) || !englishFor(text).isEmpty())
        return PaintedTextClass::Translated;
    if (hasTranslationRow(text)) {
        // A row whose translation is the English itself shows the same either way. Probed, so
        // classifying a painted number ("1T" under a "%1T" row) records no miss of its own.
        const QString direct = trProbe(text);
        // The text passes only if none of the three lookups would change it: the direct row, the
        // numbered form and the status form.
        const bool same =
            (direct.isEmpty() || direct == text) && trNumbered(text) == text && trStatus(text) == text;
        return same ? PaintedTextClass::Translated : PaintedTextClass::English;
    }
    return PaintedTextClass::NoRow;
}

bool writePaintedTextReport(const QStringList& texts, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QStringList english;
    QStringList noRow;
    int translated = 0;
    for (const QString& text : texts) {
        QString line = text;
        // A line break inside a text is written as a backslash and n, so that each text stays one
        // line; the class is taken from the unaltered text.
        line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        switch (classifyPaintedText(text)) {
        case PaintedTextClass::English:
            english << QStringLiteral("english\t") + line;
            break;
        case PaintedTextClass::NoRow:
            noRow << QStringLiteral("norow\t") + line;
            break;
        case PaintedTextClass::Translated:
            ++translated;
            break;
        case PaintedTextClass::NoLetters:
            break;
        }
    }
    // Both groups keep the order of the incoming list, so the report is sorted only if `texts`
    // was.
    const QString body = (english + noRow).join(QLatin1Char('\n'));
    file.write(body.toUtf8());
    // The body has no final line feed, so one is put before the closing line, except when the body
    // is empty and that line stands first.
    file.write(QStringLiteral("%1# translated %2\n")
                   .arg(body.isEmpty() ? QString() : QStringLiteral("\n"))
                   .arg(translated)
                   .toUtf8());
    return file.error() == QFileDevice::NoError;
}

bool writePaintedPlaces(QWidget* target, const QString& path) {
    QFile file(path);
    // A null target is refused before the file is opened, so an existing report is not truncated
    // for it.
    if (!target || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "# size " << target->width() << ' ' << target->height() << '\n';
    QList<QWidget*> widgets{target};
    widgets += target->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets)) {
        // The class name comes from Qt's meta-object, so a class without Q_OBJECT shows the name
        // of its nearest base that has one and is kept or skipped by that name.
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 ||
            !QByteArray(w->metaObject()->className()).startsWith("quorvane::"))
            continue;
        // Each widget alone, as its own painter starts (its direction and font); its children
        // are read on their own turn.
        TextKeepingDevice device(w->size());
        QPainter painter(&device);
        if (auto* cached = qobject_cast<PerfPanel*>(w)) {
            cached->paintContentOnto(painter);
        } else {
            painter.setLayoutDirection(w->layoutDirection());
            painter.setFont(w->font());
            // The flags leave out DrawChildren; with it, a child's text would be listed under its
            // parent and again under the child.
            w->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        }
        painter.end();
        // A run at left 10 in a widget that stands at 200 is reported at 210.
        const QPoint at = w == target ? QPoint() : w->mapTo(target, QPoint());
        for (const TextKeepingEngine::Place& place : device.places()) {
            QString text = place.text;
            // Tabs separate the columns, so a tab within a text becomes a space.
            text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1Char(' '));
            const QRectF box = place.box.translated(at);
            out << qRound(box.left()) << '\t' << qRound(box.top()) << '\t' << qRound(box.width()) << '\t'
                << qRound(box.height()) << '\t' << w->metaObject()->className() << '\t'
                << placeColumn(place.laidAgainst, at) << '\t' << text << '\n';
        }
    }
    // The stream buffers its output, so it is flushed before the file's error state is read.
    out.flush();
    return file.error() == QFileDevice::NoError;
}

} // namespace quorvane::switches
