// The pixels a band's outline stroke covers, found once on a blank image.
#include "orderflow/LadderOutlineRuns.h"

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkSurface.h"

namespace quorvane {

bool LadderOutlineRuns::find(const SkRect& area, uint32_t colour) {
    if (m_known && colour == m_colour && area.left() == m_area.left() && area.top() == m_area.top() &&
        area.right() == m_area.right() && area.bottom() == m_area.bottom())
        return m_exact;
    m_known = true;
    m_area = area;
    m_colour = colour;
    m_exact = false;
    m_rects.clear();
    // Filled, a translucent pixel would blend otherwise than the pen does; an opaque one is the
    // colour either way.
    if (SkColorGetA(colour) != 0xFF || !(area.left() >= 0) || !(area.top() >= 0) || !(area.right() < 16384) ||
        !(area.bottom() < 16384))
        return false;
    // Stroked through the same canvas call at the same device coordinates as the frame strokes
    // it, so on the same pixels.
    const int w = int(std::ceil(area.right())) + 3, h = int(std::ceil(area.bottom())) + 3;
    QImage blank(w, h, QImage::Format_ARGB32_Premultiplied);
    if (blank.isNull())
        return false;
    blank.fill(0);
    {
        const sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), blank.bits(), size_t(blank.bytesPerLine()));
        if (!surface)
            return false;
        SkPaint border(colour);
        border.setStroke(true);
        border.setStrokeWidth(1);
        surface->getCanvas()->drawRect(area, border);
        surface->endPainting();
    }
    // Each row's runs of covered pixels; a run the row above had too grows down.
    std::vector<size_t> open, next;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(blank.constScanLine(y));
        next.clear();
        for (int x = 0; x < w;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && row[end] != 0) {
                if (row[end] != colour) { // a partly covered pixel
                    m_rects.clear();
                    return false;
                }
                ++end;
            }
            const auto grows = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return m_rects[i].left() == x && m_rects[i].right() == end - 1 && m_rects[i].bottom() == y - 1;
            });
            if (grows != open.end()) {
                m_rects[*grows].setBottom(y);
                next.push_back(*grows);
            } else {
                m_rects.emplace_back(QPoint(x, y), QPoint(end - 1, y));
                next.push_back(m_rects.size() - 1);
            }
            x = end;
        }
        std::swap(open, next);
    }
    m_exact = true;
    return true;
}

} // namespace quorvane
