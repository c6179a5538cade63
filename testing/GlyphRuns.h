// The painted glyphs of a line of text, found by pixels: runs of columns holding ink, each with
// its ink's bounding box, left to right. A test reads the order a text was painted in from them
// (a sign's short run left of the digits' tall ones) without comparing fonts.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <vector>

namespace quorvane::testkit {

// Ink is a pixel at least `threshold` away from the background in one of its channels.
inline std::vector<QRect> glyphRuns(const QImage& picture, QRgb background, int threshold = 80) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const auto ink = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::abs(qRed(p) - qRed(background)) >= threshold ||
               std::abs(qGreen(p) - qGreen(background)) >= threshold ||
               std::abs(qBlue(p) - qBlue(background)) >= threshold;
    };
    std::vector<QRect> runs;
    QRect run;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (ink(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top < 0) {
            if (!run.isNull())
                runs.push_back(run);
            run = QRect();
            continue;
        }
        const QRect column(x, top, 1, bottom - top + 1);
        run = run.isNull() ? column : run.united(column);
    }
    if (!run.isNull())
        runs.push_back(run);
    return runs;
}

} // namespace quorvane::testkit
