// Where a kept frame's parts drew, so that the next frame puts its snapshot back only there, and
// the overlay left in place over it.
#include "render/canvas/FrameDamage.h"

#include "render/canvas/DamageTiles.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"

namespace quorvane {

struct FrameDamage::Hook final : SkCanvas::DamageHook {
    explicit Hook(FrameDamage& d) : damage(d) {}
    void beforeDraw(const QRect& device) override { damage.beforeDraw(device); }
    FrameDamage& damage;
};

FrameDamage::FrameDamage() : m_hook(std::make_unique<Hook>(*this)) {}
FrameDamage::~FrameDamage() = default;

void FrameDamage::resize(const QSize& size) {
    if (size == m_size)
        return;
    m_size = size;
    m_cols = (size.width() + kTile - 1) / kTile;
    m_rows = (size.height() + kTile - 1) / kTile;
    m_tiles.assign(size_t(m_cols) * size_t(m_rows), 0);
    m_newTiles.assign(m_tiles.size(), 0);
    m_changed.assign(m_tiles.size(), 0);
    m_fresh.assign(m_tiles.size(), 0);
    m_lay.assign(m_tiles.size(), 0);
    m_layList.clear();
    m_tileList.clear();
    m_newTileList.clear();
    m_freshList.clear();
    m_changedLo = m_changedHi = 0;
    m_partKnown = 0;
    for (std::vector<uint32_t>& list : m_partTiles)
        list.clear();
}

void FrameDamage::clearTiles(std::vector<Owners>& tiles, std::vector<uint32_t>& list) {
    for (const uint32_t t : list)
        tiles[t] = 0;
    list.clear();
}

void FrameDamage::changedRows(int lo, int hi) {
    if (lo >= hi)
        return;
    if (m_changedLo >= m_changedHi) {
        m_changedLo = lo;
        m_changedHi = hi;
        return;
    }
    m_changedLo = std::min(m_changedLo, lo);
    m_changedHi = std::max(m_changedHi, hi);
}

void FrameDamage::composed(uint64_t serial, const QSize& size) {
    resize(size);
    clearTiles(m_tiles, m_tileList);
    m_serial = serial;
    m_known = true;
    m_allFresh = true;
    m_overlayLaid = m_overlayBroken = m_partsBroken = false;
    m_kept = 0;
    m_keptPixels = 0;
    m_declaredMask = 0;
    m_reachMask = 0;
    for (std::vector<uint32_t>& list : m_partTiles)
        list.clear();
}

void FrameDamage::forget() {
    m_known = false;
    m_drawn.clear();
    m_overlayHeld = false;
    m_partKnown = 0;
    m_kept = 0;
}

void FrameDamage::declareParts(std::span<const uint64_t> keys) {
    m_declaredMask = 0;
    for (size_t i = 0; i < keys.size() && i < size_t(kMaxParts); ++i) {
        m_declared[i + 1] = keys[i];
        m_declaredMask |= 1u << (i + 1);
    }
    m_reachMask = 0;
}

void FrameDamage::declareReach(int part, std::span<const QRect> device) {
    if (part < 1 || part > kMaxParts)
        return;
    m_reach[part].assign(device.begin(), device.end());
    m_reachMask |= 1u << part;
}

unsigned FrameDamage::reachesAt(uint32_t t, unsigned parts) const {
    const int tx = int(t % uint32_t(m_cols)), ty = int(t / uint32_t(m_cols));
    unsigned met = 0;
    for (int p = 1; p <= kMaxParts; ++p) {
        if (!(parts & (1u << p)))
            continue;
        for (const QRect& reach : m_reach[p]) {
            const QRect r = reach & QRect(QPoint(0, 0), m_size);
            if (!r.isEmpty() && tx >= r.left() / kTile && tx <= r.right() / kTile && ty >= r.top() / kTile &&
                ty <= r.bottom() / kTile) {
                met |= 1u << p;
                break;
            }
        }
    }
    return met;
}

void FrameDamage::clearChanged() {
    if (m_changedLo < m_changedHi && m_changed.size() == m_tiles.size())
        std::fill(m_changed.begin() + ptrdiff_t(m_changedLo) * m_cols, m_changed.begin() + ptrdiff_t(m_changedHi) * m_cols,
                  uint8_t(0));
    m_changedLo = m_changedHi = 0;
    m_changedAll = false;
}

std::vector<QRect> FrameDamage::changedSpans() const {
    if (m_changed.size() != m_tiles.size() || m_changedLo >= m_changedHi)
        return {};
    // Only the rows that may hold a change are read, placed back where they lie.
    const int top = m_changedLo * kTile;
    std::vector<QRect> out = tileSpans(m_changed.data() + size_t(m_changedLo) * size_t(m_cols), m_cols,
                                       m_changedHi - m_changedLo, kTile, QSize(m_size.width(), m_size.height() - top));
    for (QRect& r : out)
        r.translate(0, top);
    return out;
}

void FrameDamage::restore(QImage& target, const QImage& snapshot, uint64_t serial) {
    const bool fits = snapshot.size() == target.size() && snapshot.format() == target.format() &&
                      snapshot.depth() == 32 && target.isDetached();
    m_overlayLaid = m_overlayBroken = m_partsBroken = false;
    m_kept = 0;
    m_keptPixels = 0;
    if (!fits) {
        // Not a copy this can make row by row: the caller's own way, everywhere.
        m_known = false;
        m_restoredPixels = -1;
        m_changedAll = true;
        m_allFresh = true;
        return;
    }
    uchar* dst = target.bits();
    const uchar* src = snapshot.constBits();
    const qsizetype dstStride = target.bytesPerLine(), srcStride = snapshot.bytesPerLine();
    if (!m_known || serial != m_serial || target.size() != m_size) {
        resize(target.size());
        m_partKnown = 0;
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(target.width()) * 4);
        m_restoredPixels = qint64(target.width()) * target.height();
        m_changedAll = true;
        m_allFresh = true;
    } else {
        m_restoredPixels = 0;
        m_allFresh = false;
        // A declared part whose key holds stays where it is; everything else drawn last frame
        // comes back.
        for (int p = 1; p <= kMaxParts; ++p) {
            const unsigned bit = 1u << p;
            if ((m_declaredMask & bit) && (m_partKnown & bit) && m_declared[p] == m_partKey[p])
                m_kept |= bit;
        }
        // Only the tiles drawn on last frame can come back; last frame's marks are cleared first.
        const Owners back = Owners(~m_kept);
        for (const uint32_t t : m_freshList)
            m_fresh[t] = 0;
        m_freshList.clear();
        for (const uint32_t t : m_tileList)
            if (m_tiles[t] & back) {
                m_fresh[t] = 1;
                m_freshList.push_back(t);
            }
        // Where kept parts share a tile with a declared part drawn afresh between them, the
        // tile comes back now and they are drawn again there: the part between can then land on
        // it wherever it goes, or, when it said where it draws, anywhere within that reach.
        unsigned redrawn = 0;
        for (int p = 1; p <= kMaxParts; ++p)
            if (const unsigned bit = 1u << p; (m_declaredMask & bit) && m_declared[p] != 0 && !(m_kept & bit))
                redrawn |= bit;
        const unsigned anywhere = redrawn & ~m_reachMask;
        const bool reached = (redrawn & m_reachMask) != 0;
        for (int p = 1; p <= kMaxParts && redrawn; ++p) {
            const unsigned after = ~((2u << p) - 1), later = m_kept & after;
            if (!(m_kept & (1u << p)) || !later || !(redrawn & after))
                continue;
            for (const uint32_t t : m_partTiles[p]) {
                const unsigned shared = m_tiles[t] & later;
                if (!shared)
                    continue;
                // Any part drawn afresh between this one and the last kept part on the tile.
                const unsigned below = (1u << (31 - __builtin_clz(shared))) - 1;
                const unsigned between = redrawn & after & below;
                if (m_fresh[t])
                    continue;
                if ((between & anywhere) ||
                    (reached && (between & m_reachMask) && reachesAt(t, between & m_reachMask))) {
                    m_fresh[t] = 1;
                    m_freshList.push_back(t);
                }
            }
        }
        // The snapshot comes back in y-x order, a run of tiles in a row at a time: the tiles are
        // listed as the draws met them, and a run left in pieces costs a copy for each.
        std::sort(m_freshList.begin(), m_freshList.end());
        const uint32_t cols = uint32_t(m_cols);
        for (size_t i = 0; i < m_freshList.size();) {
            const uint32_t first = m_freshList[i];
            size_t end = i + 1;
            while (end < m_freshList.size() && m_freshList[end] == m_freshList[end - 1] + 1 && m_freshList[end] % cols != 0)
                ++end;
            const int tx = int(first % cols), ty = int(first / cols), n = int(end - i);
            const int y0 = ty * kTile, y1 = std::min(y0 + kTile, target.height());
            const int x0 = tx * kTile, x1 = std::min((tx + n) * kTile, target.width());
            for (int y = y0; y < y1; ++y)
                std::memcpy(dst + y * dstStride + x0 * 4, src + y * srcStride + x0 * 4, size_t(x1 - x0) * 4);
            m_restoredPixels += qint64(x1 - x0) * (y1 - y0);
            std::fill_n(m_changed.data() + first, n, uint8_t(1));
            changedRows(ty, ty + 1);
            i = end;
        }
    }
    if (m_kept) {
        // Each tile counted once, for the first kept part in it.
        for (int p = 1; p <= kMaxParts; ++p)
            if (m_kept & (1u << p))
                for (const uint32_t t : m_partTiles[p])
                    if (!m_fresh[t] && (m_tiles[t] & m_kept & ((2u << p) - 1)) == (1u << p))
                        m_keptPixels += qint64(kTile) * kTile;
    } else {
        clearTiles(m_tiles, m_tileList);
    }
    m_declaredMask = 0;
    m_reachMask = 0;
    m_serial = serial;
    m_known = true;
    m_target = &target;
    m_snapshot = &snapshot;
}

void FrameDamage::record(SkCanvas* canvas) {
    m_drawn.clear();
    clearTiles(m_newTiles, m_newTileList);
    m_owner = kOther;
    m_recording = true;
    m_pendingKept = m_kept;
    m_drawnKept = 0;
    m_drawnParts = 0;
    for (std::vector<uint32_t>& list : m_newPartTiles)
        list.clear();
    if (canvas) {
        canvas->setDamageSink(&m_drawn);
        canvas->setDamageHook(m_kept ? m_hook.get() : nullptr);
    }
}

void FrameDamage::flushDrawn(Owners owner) {
    if (m_known && m_newTiles.size() == m_tiles.size()) {
        std::vector<uint32_t>* list = nullptr;
        for (int p = 1; p <= kMaxParts && !list; ++p)
            if (owner == Owners(1u << p))
                list = &m_newPartTiles[p];
        for (const QRect& r : m_drawn) {
            const int c0 = std::max(0, r.left() / kTile), c1 = std::min(m_cols - 1, r.right() / kTile);
            const int r0 = std::max(0, r.top() / kTile), r1 = std::min(m_rows - 1, r.bottom() / kTile);
            for (int ty = r0; ty <= r1; ++ty) {
                const size_t row = size_t(ty) * size_t(m_cols);
                for (int tx = c0; tx <= c1; ++tx) {
                    Owners& tile = m_newTiles[row + size_t(tx)];
                    if (!tile)
                        m_newTileList.push_back(uint32_t(row + size_t(tx)));
                    if (list && !(tile & owner))
                        list->push_back(uint32_t(row + size_t(tx)));
                    tile |= owner;
                }
                std::fill_n(m_changed.data() + row + c0, std::max(0, c1 - c0 + 1), uint8_t(1));
            }
            if (c0 <= c1)
                changedRows(r0, r1 + 1);
        }
    }
    m_drawn.clear();
}

void FrameDamage::finish(SkCanvas* canvas) {
    if (canvas) {
        canvas->setDamageSink(nullptr);
        canvas->setDamageHook(nullptr);
    }
    flushDrawn(m_owner);
    m_recording = false;
    m_target = nullptr;
    m_snapshot = nullptr;
    // A kept part left out leaves its last pixels where nothing put the snapshot back.
    if (m_pendingKept) {
        m_partsBroken = true;
        m_pendingKept = 0;
    }
    // A part not drawn this frame has no pixels to keep.
    m_partKnown &= m_drawnParts;
    // A frame that did not lay the overlay may have drawn over the one kept: nothing of the
    // target is known then.
    if (m_overlayHeld && !m_overlayLaid) {
        m_overlayHeld = false;
        m_known = false;
    }
    if (!m_known)
        return;
    m_tiles.swap(m_newTiles);
    m_tileList.swap(m_newTileList);
    for (int p = 1; p <= kMaxParts; ++p)
        m_partTiles[p].swap(m_newPartTiles[p]);
}

void FrameDamage::restoreTile(size_t tile) {
    const int tx = int(tile % size_t(m_cols)), ty = int(tile / size_t(m_cols));
    const int x0 = tx * kTile, x1 = std::min(x0 + kTile, m_size.width());
    const int y0 = ty * kTile, y1 = std::min(y0 + kTile, m_size.height());
    uchar* dst = m_target->bits();
    const uchar* src = m_snapshot->constBits();
    const qsizetype dstStride = m_target->bytesPerLine(), srcStride = m_snapshot->bytesPerLine();
    for (int y = y0; y < y1; ++y)
        std::memcpy(dst + y * dstStride + x0 * 4, src + y * srcStride + x0 * 4, size_t(x1 - x0) * 4);
    m_restoredPixels += qint64(x1 - x0) * (y1 - y0);
    m_keptPixels -= qint64(kTile) * kTile;
    m_fresh[tile] = 1;
    m_freshList.push_back(uint32_t(tile));
    m_changed[tile] = 1;
    changedRows(ty, ty + 1);
}

void FrameDamage::beforeDraw(const QRect& r) {
    if (!m_pendingKept || !m_target || !m_snapshot || m_fresh.size() != m_tiles.size())
        return;
    const int c0 = std::max(0, r.left() / kTile), c1 = std::min(m_cols - 1, r.right() / kTile);
    const int r0 = std::max(0, r.top() / kTile), r1 = std::min(m_rows - 1, r.bottom() / kTile);
    for (int ty = r0; ty <= r1; ++ty)
        for (int tx = c0; tx <= c1; ++tx) {
            const size_t t = size_t(ty) * size_t(m_cols) + size_t(tx);
            if (m_fresh[t] || !(m_tiles[t] & m_pendingKept))
                continue;
            // What was drawn on this tile before, this frame, would be lost with the snapshot:
            // a kept part already drawn, the overlay already laid. Nothing else drew there, or
            // the tile would have come back then.
            if ((m_tiles[t] & m_drawnKept) || (m_overlayLaid && t < m_overlayTiles.size() && m_overlayTiles[t]))
                m_partsBroken = true;
            restoreTile(t);
        }
}

void FrameDamage::drawPart(SkCanvas* canvas, int part, uint64_t key, const std::function<void(SkCanvas*)>& draw) {
    if (!m_recording || part < 1 || part > kMaxParts || !canvas) {
        draw(canvas);
        return;
    }
    const unsigned bit = 1u << part;
    flushDrawn(m_owner);
    m_drawnParts |= bit;
    if (!(m_pendingKept & bit)) {
        m_owner = Owners(bit);
        draw(canvas);
        flushDrawn(m_owner);
        m_owner = kOther;
        m_partKey[part] = key;
        m_partKnown |= bit;
        return;
    }
    m_pendingKept &= ~bit;
    m_drawnKept |= bit;
    if (key != m_declared[part] || key != m_partKey[part]) {
        m_partsBroken = true;
        draw(canvas);
        return;
    }
    // Kept: its pixels stand wherever the snapshot did not come back under it; there it is
    // drawn again, clipped to each span of those tiles (runs in a row, runs alike in the rows
    // below joined).
    std::vector<uint32_t> back;
    for (const uint32_t t : m_partTiles[part]) {
        if (!m_newTiles[t])
            m_newTileList.push_back(t);
        m_newTiles[t] |= Owners(bit);
        if (m_fresh[t])
            back.push_back(t);
    }
    m_newPartTiles[part] = m_partTiles[part];
    std::sort(back.begin(), back.end());
    std::vector<QRect> runs;
    for (size_t i = 0; i < back.size();) {
        size_t end = i + 1;
        while (end < back.size() && back[end] == back[end - 1] + 1 && back[end] % uint32_t(m_cols) != 0)
            ++end;
        const int tx = int(back[i] % uint32_t(m_cols)), ty = int(back[i] / uint32_t(m_cols));
        const QRect run(tx * kTile, ty * kTile, int(end - i) * kTile, kTile);
        const auto above = std::find_if(runs.begin(), runs.end(), [&](const QRect& r) {
            return r.left() == run.left() && r.right() == run.right() && r.bottom() + 1 == run.top();
        });
        if (above != runs.end())
            above->setBottom(run.bottom());
        else
            runs.push_back(run);
        i = end;
    }
    for (QRect& r : runs)
        r &= QRect(QPoint(0, 0), m_size);
    if (!runs.empty()) {
        const SkMatrix matrix = canvas->getTotalMatrix();
        canvas->setDamageSink(&m_scratch);
        canvas->setDamageHook(nullptr);
        if (runs.size() > 1 && canvas->qpainter()) {
            // Drawn once under the spans together: a part drawn once per span paid its whole
            // drawing (every gamma level's marker and plate) again for each of them.
            QRegion back;
            for (const QRect& r : runs)
                back += r;
            canvas->save();
            canvas->resetMatrix();
            canvas->qpainter()->setClipRegion(back, Qt::IntersectClip);
            canvas->setMatrix(matrix);
            draw(canvas);
            canvas->restore();
        } else {
            for (const QRect& r : runs) {
                canvas->save();
                canvas->resetMatrix();
                canvas->clipRect(SkRect::MakeXYWH(float(r.x()), float(r.y()), float(r.width()), float(r.height())));
                canvas->setMatrix(matrix);
                draw(canvas);
                canvas->restore();
            }
        }
        m_scratch.clear();
        canvas->setDamageSink(&m_drawn);
        canvas->setDamageHook(m_pendingKept ? m_hook.get() : nullptr);
    }
}

void FrameDamage::markOverlayTiles(const SkImage& image, std::span<const QRect> bands, uint64_t key) {
    const bool sameBands = std::equal(bands.begin(), bands.end(), m_overlayBands.begin(), m_overlayBands.end());
    if (key == m_overlayTilesKey && sameBands && m_overlayTiles.size() == m_tiles.size())
        return;
    m_overlayTilesKey = key;
    m_overlayBands.assign(bands.begin(), bands.end());
    m_overlayTiles.assign(m_tiles.size(), 0);
    for (const uint32_t t : m_overlayTileList)
        if (t < m_lay.size())
            m_lay[t] = 0;
    m_overlayTileList.clear();
    const QImage& pixels = image.qimage();
    for (const QRect& band : bands) {
        const QRect b = band & QRect(QPoint(0, 0), m_size);
        if (b.isEmpty())
            continue;
        for (int ty = b.top() / kTile; ty <= b.bottom() / kTile; ++ty)
            for (int tx = b.left() / kTile; tx <= b.right() / kTile; ++tx) {
                uint8_t& tile = m_overlayTiles[size_t(ty) * size_t(m_cols) + size_t(tx)];
                if (tile)
                    continue;
                const QRect part = b & QRect(tx * kTile, ty * kTile, kTile, kTile);
                for (int y = part.top(); y <= part.bottom() && !tile; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
                    for (int x = part.left(); x <= part.right(); ++x)
                        if (row[x] >> 24) {
                            tile = 1;
                            break;
                        }
                }
                if (tile)
                    m_overlayTileList.push_back(uint32_t(ty) * uint32_t(m_cols) + uint32_t(tx));
            }
    }
}

void FrameDamage::layOverlay(SkCanvas* canvas, const SkImage& image, std::span<const QRect> bands, uint64_t key) {
    m_overlayLaid = true;
    const auto drawPart = [&](const QRect& r) {
        const SkRect rect = SkRect::MakeXYWH(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
        canvas->drawImageRect(&image, rect, rect, SkSamplingOptions(), nullptr, SkCanvas::kStrict_SrcRectConstraint);
    };
    const QImage& pixels = image.qimage();
    const bool fits = m_known && pixels.size() == m_size && pixels.depth() == 32 && !m_tiles.empty();
    if (!fits) {
        // Laid whole and recorded as a part: the next frame puts the snapshot back under it.
        for (const QRect& band : bands)
            if (!band.isEmpty())
                drawPart(band);
        m_overlayHeld = false;
        return;
    }
    markOverlayTiles(image, bands, key);
    const bool held = m_overlayHeld && !m_allFresh;
    if (held && m_heldKey != key)
        m_overlayBroken = true;
    // The tiles the parts drew on so far this frame are those marked since the frame began.
    flushDrawn(m_owner);
    const bool recorded = m_newTiles.size() == m_tiles.size();
    if (m_lay.size() != m_tiles.size()) {
        m_lay.assign(m_tiles.size(), 0);
        m_layList.clear();
    }
    for (const uint32_t t : m_layList)
        m_lay[t] = 0;
    m_layList.clear();
    // Laid where the target holds the snapshot or a part drew over it this frame; elsewhere it
    // is still there. A part that drew where it was lies over it: the frame is broken.
    // A kept part on a tile that did not come back drew nothing there: its pixels are last
    // frame's, under the overlay as before.
    const Owners keptHere = Owners(m_kept);
    const auto weigh = [&](uint32_t t, bool fresh) {
        const bool drawn = recorded && (m_newTiles[t] & (fresh ? Owners(~0u) : Owners(~keptHere))) != 0;
        if (!fresh && drawn)
            m_overlayBroken = true;
        if (fresh || drawn) {
            m_lay[t] = 1;
            m_layList.push_back(t);
            m_changed[t] = 1;
            changedRows(int(t / uint32_t(m_cols)), int(t / uint32_t(m_cols)) + 1);
        }
    };
    if (!held) {
        for (const uint32_t t : m_overlayTileList)
            weigh(t, true);
    } else {
        // Held, it is laid only where the snapshot came back or something drew this frame: the
        // tiles listed for those, not every tile it has ink on.
        const auto visit = [&](uint32_t t) {
            if (m_overlayTiles[t] && !m_lay[t])
                weigh(t, m_fresh[t] != 0);
        };
        for (const uint32_t t : m_freshList)
            visit(t);
        if (recorded)
            for (const uint32_t t : m_newTileList)
                visit(t);
    }
    canvas->setDamageSink(nullptr);
    for (const QRect& band : bands) {
        const QRect b = band & QRect(QPoint(0, 0), m_size);
        if (b.isEmpty())
            continue;
        // Runs of tiles in a row, a run repeated in the rows below it laid once with them.
        const int c0 = b.left() / kTile, c1 = b.right() / kTile;
        const int t0 = b.top() / kTile, t1 = b.bottom() / kTile;
        std::vector<QRect> open, row;
        const auto flush = [&] {
            for (const QRect& r : open)
                drawPart(r & b);
            open.clear();
        };
        for (int ty = t0; ty <= t1; ++ty) {
            row.clear();
            const uint8_t* tiles = m_lay.data() + size_t(ty) * size_t(m_cols);
            for (int tx = nextSetTile(tiles, c0, c1 + 1); tx <= c1; tx = nextSetTile(tiles, tx, c1 + 1)) {
                int end = tx;
                while (end <= c1 && tiles[end])
                    ++end;
                row.push_back(QRect(tx * kTile, ty * kTile, (end - tx) * kTile, kTile));
                tx = end;
            }
            bool same = row.size() == open.size();
            for (size_t i = 0; same && i < row.size(); ++i)
                same = row[i].left() == open[i].left() && row[i].right() == open[i].right();
            if (same && !open.empty()) {
                for (QRect& r : open)
                    r.setBottom(r.bottom() + kTile);
                continue;
            }
            flush();
            open = row;
        }
        flush();
    }
    canvas->setDamageSink(&m_drawn);
    m_overlayHeld = true;
    m_heldKey = key;
}

} // namespace quorvane
