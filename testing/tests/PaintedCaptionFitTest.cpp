// The painted-caption fit check on a canvas view that keeps its cells' figures in a cached layer
// and blits it into its frame, as the ladder does: a label drawn over a figure of the layer is
// named where the layer lands, while a label on its own backing and a figure laid twice as a
// shadow are not.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "PaintedCaptionFit.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane::testkit {

namespace {

// The layer holds one row's figure, "88" at x 60 on the baseline 14; the frame blits the layer
// 100 px down and then draws the label on the baseline 114 from x `labelX`.
class CachedLayerView final : public QWidget {
public:
    struct Look {
        float labelX = 40;
        bool labelTag = false;       // an opaque backing under the label
        bool shadowedFigure = false; // the figure laid twice, a pixel apart
    };

    explicit CachedLayerView(Look look) : m_look(look) {
        resize(200, 200);
        m_layer = QImage(200, 20, QImage::Format_ARGB32_Premultiplied);
        m_layerSurface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(200, 20), m_layer.bits(), size_t(m_layer.bytesPerLine()));
        m_layerImage = SkImage::adopt(
            QImage(m_layer.constBits(), 200, 20, m_layer.bytesPerLine(), QImage::Format_ARGB32_Premultiplied));
        m_frame = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);
        m_frameSurface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(200, 200), m_frame.bits(),
                                                size_t(m_frame.bytesPerLine()));
        paintLayer();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // As a cached layer does: painted afresh only while a caption check watches.
        if (SkDrawnTextWatched())
            paintLayer();
        SkCanvas* c = m_frameSurface->getCanvas();
        c->clear(0xFF000000);
        c->drawImage(m_layerImage, 0, 100);
        const SkFont font(monoTypeface(), 9);
        if (m_look.labelTag)
            c->drawRect(SkRect::MakeLTRB(m_look.labelX - 2, 103, m_look.labelX + 80, 118), SkPaint(0xFF020202));
        drawCachedText(c, "VWAP  5000.23", m_look.labelX, 114, font, SkPaint(0xFF84CC16));
        m_frameSurface->endPainting();
        QPainter p(this);
        p.drawImage(0, 0, m_frame);
    }

private:
    void paintLayer() {
        SkCanvas* c = m_layerSurface->getCanvas();
        c->clear(0x00000000);
        const SkFont font(monoTypeface(), 9);
        drawCachedText(c, "88", 60, 14, font, SkPaint(0xFFFFFFFF));
        if (m_look.shadowedFigure)
            drawCachedText(c, "88", 61, 14, font, SkPaint(0xFFFFFFFF));
        m_layerSurface->endPainting();
    }

    Look m_look;
    QImage m_layer, m_frame;
    sk_sp<SkSurface> m_layerSurface, m_frameSurface;
    sk_sp<SkImage> m_layerImage;
};

TEST(PaintedCaptionFitTest, AFigureOfABlittedLayerCountsWhereTheLayerLands) {
    CachedLayerView view({});
    const PaintedPage page = paintedPage(&view);
    const auto figure = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                     [](const PaintedRun& r) { return r.text == QLatin1String("88"); });
    ASSERT_NE(figure, page.runs.cend()) << "the layer's figure is on the page";
    EXPECT_NEAR(figure->box.left(), 60, 1);
    EXPECT_GT(figure->box.top(), 100) << "where the frame blits the layer, not where the layer drew it";
    EXPECT_LT(figure->box.bottom(), 120);
}

TEST(PaintedCaptionFitTest, ALabelOverALayersFigureIsNamedUnlessItHasItsOwnBacking) {
    const struct {
        const char* name;
        CachedLayerView::Look look;
        bool named;
    } cases[] = {
        {"the label over the figure", {40, false, false}, true},
        {"the label on an opaque tag", {40, true, false}, false},
        {"the label clear of the figure", {80, false, false}, false},
        {"a figure laid twice as a shadow, the label clear", {80, false, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CachedLayerView view(c.look);
        const QStringList misfits = misfitRuns(paintedPage(&view));
        if (c.named) {
            ASSERT_EQ(misfits.size(), 1) << misfits.join('\n').toStdString();
            EXPECT_TRUE(misfits.front().startsWith(QLatin1String("\"88\" runs ")));
            EXPECT_TRUE(misfits.front().endsWith(QLatin1String("into \"VWAP  5000.23\"")));
        } else {
            EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        }
    }
}

} // namespace

} // namespace quorvane::testkit
