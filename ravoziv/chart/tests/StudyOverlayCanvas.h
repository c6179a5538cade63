// A canvas for the painters of the chart-drawn studies in their tests: a picture of the widget's
// size filled with the theme's background, a frame over a plot that shows 570..630, and the
// mapper of those prices.
#pragma once

#include "chart/ChartTheme.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace quorvane::studytest {

struct StudyOverlayCanvas {
    static constexpr int kWidth = 900, kHeight = 600;
    StudyOverlayFrame frame;
    CoordinateMapper mapper;
    StudyOverlayCanvas() {
        frame.theme = &ChartTheme::quorvane();
        frame.plotLeft = 60;
        frame.plotTop = 20;
        frame.plotWidth = 800;
        frame.plotHeight = 560;
        frame.shownLo = 570;
        frame.shownHi = 630;
        frame.barWidth = 8;
        mapper.plotLeft = frame.plotLeft;
        mapper.plotTop = frame.plotTop;
        mapper.plotHeight = frame.plotHeight;
        mapper.priceHi = float(frame.shownHi);
        mapper.priceSpan = float(frame.shownHi - frame.shownLo);
        mapper.barWidth = frame.barWidth;
    }
    // The background alone, and what `paint` draws over it.
    QImage background() const {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromRgba(frame.theme->bg));
        return image;
    }
    QImage paint(const std::function<void(SkCanvas*)>& draw) const {
        QImage image = background();
        sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kWidth, kHeight),
                                                          image.bits(), size_t(image.bytesPerLine()));
        draw(surface->getCanvas());
        surface->endPainting();
        return image;
    }
    int y(double price) const { return int(mapper.priceToY(price)); }
};

// How many pixels of an area the picture changed from the background.
inline int painted(const QImage& image, const QImage& background, QRect area) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) != background.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace quorvane::studytest
