// Text laid out once and drawn again from the glyph runs its layout handed the paint engine.
#include "render/KeptBoxText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTextItem>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qtextengine_p.h>

#include <cstring>
#include <vector>

namespace quorvane {

namespace keptboxtext {

// One run as the layout handed it to the engine: its glyphs (one font engine's, as the painter
// splits a run of several fonts before the engine sees it), its characters and where it starts
// from the box's top left. The engine is held so the font cache cannot let it go meanwhile.
struct KeptRun {
    QString chars;
    QFont font;
    QPointF at;
    std::unique_ptr<QVarLengthGlyphLayoutArray> glyphs;
    QTextItemInt item;
    KeptRun() = default;
    KeptRun(const KeptRun&) = delete;
    KeptRun& operator=(const KeptRun&) = delete;
    ~KeptRun() {
        if (item.fontEngine && !item.fontEngine->ref.deref())
            delete item.fontEngine;
    }
};

class RunRecorder : public QPaintEngine {
public:
    RunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { drawn = true; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { drawn = true; }
    void drawPath(const QPainterPath&) override { drawn = true; }
    void drawRects(const QRectF*, int) override { drawn = true; }
    void drawLines(const QLineF*, int) override { drawn = true; }
    void drawEllipse(const QRectF&) override { drawn = true; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { drawn = true; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { drawn = true; }
    void updateState(const QPaintEngineState& state) override {
        // drawText clips a text to its box only when it does not fit there, and to nothing else:
        // the clip comes before its first run, and what follows the runs is its restore.
        const QPaintEngine::DirtyFlags clip =
            QPaintEngine::DirtyClipRegion | QPaintEngine::DirtyClipPath | QPaintEngine::DirtyClipEnabled;
        if ((state.state() & clip) && (state.isClipEnabled() || state.clipOperation() != Qt::NoClip) && runs.empty())
            clipped = true;
    }
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override {
        const auto& ti = static_cast<const QTextItemInt&>(textItem);
        if (!ti.fontEngine || ti.fontEngine->type() == QFontEngine::Multi || ti.glyphs.numGlyphs <= 0 ||
            ti.underlineStyle != QTextCharFormat::NoUnderline || ti.justified) {
            drawn = true; // not kept: the text is drawn by drawText itself
            return;
        }
        auto run = std::make_unique<KeptRun>();
        run->chars = QString(ti.chars, ti.num_chars);
        run->font = ti.f ? *ti.f : QFont();
        run->at = p;
        const int n = ti.glyphs.numGlyphs;
        run->glyphs = std::make_unique<QVarLengthGlyphLayoutArray>(n);
        QGlyphLayout& g = *run->glyphs;
        std::memcpy(static_cast<void*>(g.offsets), ti.glyphs.offsets, sizeof(QFixedPoint) * size_t(n));
        std::memcpy(g.glyphs, ti.glyphs.glyphs, sizeof(glyph_t) * size_t(n));
        std::memcpy(static_cast<void*>(g.advances), ti.glyphs.advances, sizeof(QFixed) * size_t(n));
        std::memcpy(static_cast<void*>(g.justifications), ti.glyphs.justifications,
                    sizeof(QGlyphJustification) * size_t(n));
        std::memcpy(static_cast<void*>(g.attributes), ti.glyphs.attributes, sizeof(QGlyphAttributes) * size_t(n));
        QTextItemInt& item = run->item;
        item.descent = ti.descent;
        item.ascent = ti.ascent;
        item.width = ti.width;
        item.flags = ti.flags;
        item.num_chars = ti.num_chars;
        item.chars = run->chars.constData();
        item.logClusters = nullptr;
        item.f = &run->font;
        item.glyphs = g;
        item.fontEngine = ti.fontEngine;
        item.fontEngine->ref.ref();
        runs.push_back(std::move(run));
    }
    std::vector<std::unique_ptr<KeptRun>> runs;
    bool clipped = false;
    bool drawn = false;
};

// Lays a text out at the resolution of the device it is to be drawn on.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QPaintDevice* like) : m_like(like) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RunRecorder& recorder() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_like->width();
        case PdmHeight:
            return m_like->height();
        case PdmWidthMM:
            return m_like->widthMM();
        case PdmHeightMM:
            return m_like->heightMM();
        case PdmNumColors:
            return m_like->colorCount();
        case PdmDepth:
            return m_like->depth();
        case PdmDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
            return m_like->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like->physicalDpiY();
        case PdmDevicePixelRatio:
            return m_like->devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            return int(m_like->devicePixelRatioF() * QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QPaintDevice* m_like;
    mutable RunRecorder m_engine;
};

// A run of figures is kept only while the table's figures stay in sight: past this many texts
// the cache starts afresh, so a price ticking through thousands of values keeps no more.
constexpr qsizetype kMaxKeptTexts = 512;

} // namespace keptboxtext

using namespace keptboxtext;

struct KeptBoxText::Layout {
    std::vector<std::unique_ptr<KeptRun>> runs;
    bool kept = false; // false: drawn by drawText itself
    // A text wider or taller than its box, which drawText draws clipped to the box.
    bool clippedToBox = false;
};

// A table draws its texts in a font or two, and hashing a font walks its whole description (its
// families among them): it costs more than the rest of the key together. Texts alike in another
// font share a bucket and are told apart by the font's equality.
size_t qHash(const KeptBoxText::Key& k, size_t seed) {
    return qHashMulti(seed, k.text, k.width, k.height, k.flags, k.dpiX, k.dpiY, k.rtl, k.atPoint, k.placed, k.x, k.y);
}

KeptBoxText::KeptBoxText() = default;
KeptBoxText::~KeptBoxText() = default;

void KeptBoxText::clear() { m_layouts_.clear(); }

const KeptBoxText::Layout& KeptBoxText::layoutFor(QPainter& p, const Key& key) {
    auto it = m_layouts_.constFind(key);
    if (it != m_layouts_.cend())
        return **it;
    if (m_layouts_.size() >= kMaxKeptTexts)
        m_layouts_.clear();
    ++m_layouts;
    auto layout = std::make_shared<Layout>();
    RecordingDevice device(p.device());
    {
        QPainter rec(&device);
        rec.setFont(key.font);
        rec.setLayoutDirection(key.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        if (key.atPoint)
            rec.drawText(QPoint(0, 0), key.text);
        else if (key.placed)
            rec.drawText(QRectF(key.x, key.y, key.w, key.h), key.flags, key.text);
        else
            rec.drawText(QRect(0, 0, key.width, key.height), key.flags, key.text);
    }
    RunRecorder& r = device.recorder();
    layout->kept = !r.drawn;
    layout->clippedToBox = r.clipped;
    if (layout->kept)
        layout->runs = std::move(r.runs);
    return **m_layouts_.insert(key, std::move(layout));
}

void KeptBoxText::draw(QPainter& p, const QRect& box, int flags, const QString& text) {
    const QPaintDevice* device = p.device();
    if (!device) {
        p.drawText(box, flags, text);
        return;
    }
    const Key key{text,
                  p.font(),
                  box.width(),
                  box.height(),
                  flags,
                  device->logicalDpiX(),
                  device->logicalDpiY(),
                  p.layoutDirection() == Qt::RightToLeft};
    const Layout& layout = layoutFor(p, key);
    if (!layout.kept) {
        ++m_drawnByDrawText;
        p.drawText(box, flags, text);
        return;
    }
    const QPointF origin(box.topLeft());
    // As drawText clips a text that does not fit: to the box, within the painter's own clip.
    if (layout.clippedToBox) {
        p.save();
        p.setClipRect(QRectF(box), Qt::IntersectClip);
    }
    for (const std::unique_ptr<KeptRun>& run : layout.runs)
        p.drawTextItem(run->at + origin, run->item);
    if (layout.clippedToBox)
        p.restore();
}

} // namespace quorvane

namespace quorvane {

void KeptBoxText::drawAt(QPainter& p, const QPoint& at, const QString& text) {
    const QPaintDevice* device = p.device();
    if (!device) {
        p.drawText(at, text);
        return;
    }
    const Key key{text,
                  p.font(),
                  0,
                  0,
                  0,
                  device->logicalDpiX(),
                  device->logicalDpiY(),
                  p.layoutDirection() == Qt::RightToLeft,
                  true};
    const Layout& layout = layoutFor(p, key);
    if (!layout.kept) {
        ++m_drawnByDrawText;
        p.drawText(at, text);
        return;
    }
    const QPointF origin(at);
    for (const std::unique_ptr<KeptRun>& run : layout.runs)
        p.drawTextItem(run->at + origin, run->item);
}

} // namespace quorvane

namespace quorvane {

// The runs are kept where drawText put them for this box: the layout's positions and the box's
// place are one sum, taken once, as drawText takes it.
void KeptBoxText::drawIn(QPainter& p, const QRectF& box, int flags, const QString& text) {
    const QPaintDevice* device = p.device();
    if (!device) {
        p.drawText(box, flags, text);
        return;
    }
    Key key{text, p.font(), 0, 0, flags, device->logicalDpiX(), device->logicalDpiY(),
            p.layoutDirection() == Qt::RightToLeft};
    key.placed = true;
    key.x = box.x();
    key.y = box.y();
    key.w = box.width();
    key.h = box.height();
    const Layout& layout = layoutFor(p, key);
    if (!layout.kept) {
        ++m_drawnByDrawText;
        p.drawText(box, flags, text);
        return;
    }
    if (layout.clippedToBox) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (const std::unique_ptr<KeptRun>& run : layout.runs)
        p.drawTextItem(run->at, run->item);
    if (layout.clippedToBox)
        p.restore();
}

} // namespace quorvane
