#include "render/canvas/FrameDamage.h"

#include <algorithm>
#include <cstring>

#include "render/canvas/SkCanvas.h"

namespace quorvane {

void FrameDamage::resize(const QSize& size) {
    if (size == m_size)
        return;
    m_size = size;
    m_cols = (size.width() + kTile - 1) / kTile;
    m_rows = (size.height() + kTile - 1) / kTile;
    m_tiles.assign(size_t(m_cols) * size_t(m_rows), 0);
    m_changed.assign(m_tiles.size(), 0);
}

void FrameDamage::composed(uint64_t serial, const QSize& size) {
    resize(size);
    std::fill(m_tiles.begin(), m_tiles.end(), 0);
    m_serial = serial;
    m_known = true;
}

void FrameDamage::forget() {
    m_known = false;
    m_drawn.clear();
}

void FrameDamage::clearChanged() {
    std::fill(m_changed.begin(), m_changed.end(), uint8_t(0));
    m_changedAll = false;
}

std::vector<QRect> FrameDamage::changedSpans() const {
    std::vector<QRect> out;
    if (m_changed.size() != m_tiles.size())
        return out;
    struct Run {
        int x0, x1;
    };
    std::vector<Run> open, row;
    std::vector<int> openTop;
    const auto closeRuns = [&](int bottomRow) {
        for (size_t i = 0; i < open.size(); ++i) {
            const int x0 = open[i].x0 * kTile, x1 = std::min(open[i].x1 * kTile, m_size.width());
            const int y0 = openTop[i] * kTile, y1 = std::min(bottomRow * kTile, m_size.height());
            out.push_back(QRect(x0, y0, x1 - x0, y1 - y0));
        }
        open.clear();
        openTop.clear();
    };
    for (int ty = 0; ty <= m_rows; ++ty) {
        row.clear();
        if (ty < m_rows) {
            const uint8_t* tiles = m_changed.data() + size_t(ty) * size_t(m_cols);
            for (int tx = 0; tx < m_cols;) {
                if (!tiles[tx]) {
                    ++tx;
                    continue;
                }
                int end = tx;
                while (end < m_cols && tiles[end])
                    ++end;
                row.push_back({tx, end});
                tx = end;
            }
        }
        // A band goes on while its row repeats the runs exactly; otherwise it ends here.
        bool same = row.size() == open.size();
        for (size_t i = 0; same && i < row.size(); ++i)
            same = row[i].x0 == open[i].x0 && row[i].x1 == open[i].x1;
        if (same && !open.empty())
            continue;
        closeRuns(ty);
        open = row;
        openTop.assign(row.size(), ty);
    }
    return out;
}

void FrameDamage::restore(QImage& target, const QImage& snapshot, uint64_t serial) {
    const bool fits = snapshot.size() == target.size() && snapshot.format() == target.format() &&
                      snapshot.depth() == 32 && target.isDetached();
    if (!fits) {
        // Not a copy this can make row by row: the caller's own way, everywhere.
        m_known = false;
        m_restoredPixels = -1;
        m_changedAll = true;
        return;
    }
    uchar* dst = target.bits();
    const uchar* src = snapshot.constBits();
    const qsizetype dstStride = target.bytesPerLine(), srcStride = snapshot.bytesPerLine();
    if (!m_known || serial != m_serial || target.size() != m_size) {
        resize(target.size());
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(target.width()) * 4);
        m_restoredPixels = qint64(target.width()) * target.height();
        m_changedAll = true;
    } else {
        m_restoredPixels = 0;
        for (int ty = 0; ty < m_rows; ++ty) {
            const uint8_t* row = m_tiles.data() + size_t(ty) * size_t(m_cols);
            const int y0 = ty * kTile, y1 = std::min(y0 + kTile, target.height());
            for (int tx = 0; tx < m_cols;) {
                if (!row[tx]) {
                    ++tx;
                    continue;
                }
                int end = tx;
                while (end < m_cols && row[end])
                    ++end;
                const int x0 = tx * kTile, x1 = std::min(end * kTile, target.width());
                for (int y = y0; y < y1; ++y)
                    std::memcpy(dst + y * dstStride + x0 * 4, src + y * srcStride + x0 * 4, size_t(x1 - x0) * 4);
                m_restoredPixels += qint64(x1 - x0) * (y1 - y0);
                std::fill_n(m_changed.data() + size_t(ty) * size_t(m_cols) + tx, end - tx, uint8_t(1));
                tx = end;
            }
        }
    }
    std::fill(m_tiles.begin(), m_tiles.end(), 0);
    m_serial = serial;
    m_known = true;
}

void FrameDamage::record(SkCanvas* canvas) {
    m_drawn.clear();
    if (canvas)
        canvas->setDamageSink(&m_drawn);
}

void FrameDamage::finish(SkCanvas* canvas) {
    if (canvas)
        canvas->setDamageSink(nullptr);
    if (!m_known) {
        m_drawn.clear();
        return;
    }
    for (const QRect& r : m_drawn) {
        const int c0 = std::max(0, r.left() / kTile), c1 = std::min(m_cols - 1, r.right() / kTile);
        const int r0 = std::max(0, r.top() / kTile), r1 = std::min(m_rows - 1, r.bottom() / kTile);
        for (int ty = r0; ty <= r1; ++ty) {
            std::fill_n(m_tiles.data() + size_t(ty) * size_t(m_cols) + c0, std::max(0, c1 - c0 + 1), uint8_t(1));
            std::fill_n(m_changed.data() + size_t(ty) * size_t(m_cols) + c0, std::max(0, c1 - c0 + 1), uint8_t(1));
        }
    }
    m_drawn.clear();
}

} // namespace quorvane
