// The backtest window's equity canvas: a CPU raster surface of the label's size, drawn in full
// and copied into the label only when the canvas is resized or the curve changes.
#include "panels/backtest/BacktestWindow.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/backtest/backtests.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

// Keeps the equity canvas in step with its label and its data. A resize of the label replaces the
// raster surface and redraws at once, while code that changes the curve stores it in equityPoints
// first and then calls renderEquityCurve itself. Both routes share the surface and the canvas
// width and height, which belong together: the draw trusts the sizes to describe the surface. Each
// draw starts from a cleared canvas and ends by copying the pixels into the label.
bool BacktestWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == equityLabel && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        canvasWidth = size.width();
        canvasHeight = size.height();
        // An empty label keeps the old surface, but its zero size makes renderEquityCurve return
        // early until a usable resize arrives.
        if (canvasWidth > 0 && canvasHeight > 0) {
            surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(canvasWidth, canvasHeight));
            renderEquityCurve();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BacktestWindow::renderEquityCurve() {
    if (!surface || canvasWidth <= 0 || canvasHeight <= 0)
        return;
    SkCanvas* canvas = surface->getCanvas();
    const bool light = currentThemeRef() == Theme::Light;
    canvas->clear(light ? SkColor(kBgCard.rgba()) : SkColorSetRGB(0x0a, 0x0a, 0x0c));
    const float w = float(canvasWidth - 16);
    const float h = float(canvasHeight - 16);

    SkPaint line;
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1);
    line.setColor(light ? SkColor(kBorder.rgba()) : SkColorSetRGB(0x1a, 0x1a, 0x1e));
    canvas->drawLine(8, 8 + h / 2, 8 + w, 8 + h / 2, line);

    if (equityPoints.empty()) {
        SkPaint text;
        text.setAntiAlias(true);
        text.setColor(SkColorSetRGB(0x70, 0x77, 0x7f));
        const SkFont font(defaultTypeface(), 11);
        const QByteArray hint = tr_("Click Run to backtest the selected strategy.").toUtf8();
        drawCachedText(canvas, hint.constData(), 16, 8 + h / 2 - 4, font, text);
    } else {
        const auto [lowIt, highIt] = std::minmax_element(equityPoints.begin(), equityPoints.end());
        // Zero is kept inside the scale, and the floor of 1 avoids dividing by zero on a flat zero
        // curve. Points from -50 to 150 give top 150 and range 200, so the zero line lies three
        // quarters of the way down.
        const double top = std::max(*highIt, 0.0);
        const double range = std::max(top - std::min(*lowIt, 0.0), 1.0);
        line.setColor(SkColorSetRGB(0x2a, 0x2a, 0x32));
        const float zeroY = float(8 + h * top / range);
        canvas->drawLine(8, zeroY, 8 + w, zeroY, line);

        // A long run's curve is drawn as the canvas's columns show it, so a resize stays quick.
        const std::vector<double> drawn = backtests::drawnCurve(equityPoints, std::max(1, int(w)));
        SkPath path;
        const size_t n = drawn.size();
        for (size_t i = 0; i < n; ++i) {
            // A lone point sits in the middle, since n - 1 would be zero. With w = 100, five
            // points land at 8, 33, 58, 83 and 108.
            const float x = n == 1 ? 8 + w / 2 : float(8 + double(w) * double(i) / double(n - 1));
            const float y = float(8 + h * (top - drawn[i]) / range);
            if (i == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        SkPaint curve;
        curve.setAntiAlias(true);
        curve.setStyle(SkPaint::kStroke_Style);
        curve.setStrokeWidth(1.5f);
        // The colour follows the last value of the full curve, not of the reduced one; ending
        // exactly at zero counts as a gain.
        curve.setColor(equityPoints.back() >= 0 ? SkColorSetRGB(0x3b, 0x82, 0xf6) : SkColorSetRGB(0xef, 0x44, 0x44));
        canvas->drawPath(path, curve);
    }

    const sk_sp<SkImage> snapshot = surface->makeImageSnapshot();
    QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    // When the snapshot or the pixel copy fails, the label keeps the picture it had.
    if (snapshot && snapshot->readPixels(nullptr, SkImageInfo::MakeN32Premul(canvasWidth, canvasHeight), image.bits(),
                                         size_t(image.bytesPerLine()), 0, 0))
        equityLabel->setPixmap(QPixmap::fromImage(image));
}

} // namespace quorvane
