// The volume-bucket strip beside the side column: the last four buckets of traded volume
// (each a few bars of prints) as columns of net volume at each row, the busiest rows brightest.
#include "orderflow/LadderVolumeBucketsStrip.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;
using VolumeBucket = DomLadderTypes::VolumeBucket;

namespace {
// Nets signed prints by price key into an open bucket, moves it to a short queue once it holds
// enough volume, and draws closed and open buckets as side-by-side columns. The queue holds three
// so that the forming bucket makes the fourth. Rows are worked out in paintOverlay from the
// frame's centre, step and scroll, so stored buckets need no change when the view moves.
constexpr size_t kVolumeBucketCap = 3;
} // namespace

// A print is never split: with perBucket 1000 and 990 gathered, a print of 50 closes the bucket at
// 1040 and the next starts from zero.
void LadderVolumeBucketsStrip::addPrint(qint64 key, int32_t signedSize, int32_t whole, int64_t perBucket) {
    m_open.levels[key] += signedSize;
    m_open.volume += whole;
    if (m_open.volume >= perBucket) {
        m_buckets.push_back(std::move(m_open));
        m_open = VolumeBucket{};
        while (m_buckets.size() > kVolumeBucketCap)
            m_buckets.pop_front();
    }
}

void LadderVolumeBucketsStrip::clear() {
    m_buckets.clear();
    m_open = VolumeBucket{};
}

void LadderVolumeBucketsStrip::paintOverlay(SkCanvas* c, const LadderFrameView& f) {
    const DomCol& col = place();
    const float availH = float(f.H - 86);
    const double step = f.rowStep;
    const SkFont cellFont(monoTypeface(), std::min(f.rowHeight - 1.5f, 10.0f));
    std::vector<const VolumeBucket*> kept;
    for (const VolumeBucket& b : m_buckets)
        kept.push_back(&b);
    if (m_open.volume >= 1)
        kept.push_back(&m_open);
    if (kept.size() > 4)
        kept.erase(kept.begin(), kept.end() - 4);
    const int m = int(kept.size());
    char buf[16];
    QHash<int, int64_t> rowSums;
    for (int j = 0; j < m; ++j) {
        // Fewer than four buckets sit against the right: two of them start at 88 and 132 from
        // col.x, the newest last.
        const float colX = col.x + 44.0f * float(j + 4 - m);
        c->drawRect(SkRect::MakeLTRB(colX - 0.5f, f.rowsTop, colX + 0.5f, f.rowsTop + availH), SkPaint(pal(32)));
        rowSums.clear();
        for (auto it = kept[size_t(j)]->levels.cbegin(); it != kept[size_t(j)]->levels.cend(); ++it) {
            const double price = domKeyPrice(it.key());
            if (it.value() == 0 || price == 0 || !f.centred || !(step > 0))
                continue;
            // Higher prices get lower row numbers: with 40 rows, no scroll and a price two steps
            // above the centre, v is 18.
            const double v = f.rowCount / 2 + f.scrollTicks - (price - f.centerPrice) / step;
            if (v < -1e8)
                continue;
            const long long row = std::llround(v);
            if (row < 0 || row >= f.rowCount)
                continue;
            // Keys that round to the same row are netted together, so buys and sells can cancel to
            // zero; such a row is skipped below.
            rowSums[int(row)] += it.value();
        }
        // Starting at 1 keeps the ratio's divisor above zero. The scale is this bucket's own, over
        // visible rows only.
        int64_t maxAbs = 1;
        for (int64_t v : rowSums)
            maxAbs = std::max<int64_t>(maxAbs, std::llabs(v));
        for (auto it = rowSums.cbegin(); it != rowSums.cend(); ++it) {
            if (it.value() == 0)
                continue;
            const double ratio = std::min(double(std::llabs(it.value())) / double(maxAbs), 1.0);
            // With maxAbs 300, a net of 90 takes the first colour, 150 the second and -240 the
            // third; the sign shows only in the number.
            const uint32_t colour = ratio < 0.33   ? withAlpha(pal(33), 0x96)
                                    : ratio < 0.66 ? withAlpha(pal(34), 0xC3)
                                                   : withAlpha(pal(35), 0xE6);
            const float top = f.rowsTop + float(it.key()) * f.rowHeight;
            c->drawRect(SkRect::MakeLTRB(colX + 1, top + 0.5f, colX + 43, top + 0.5f + f.rowHeight - 1),
                        SkPaint(colour));
            if (f.rowHeight >= 9) {
                std::snprintf(buf, sizeof buf, "%d", int(it.value()));
                SkPaint tp(0xFFFFD9FB);
                tp.setAntiAlias(true);
                drawCachedText(c, buf, std::round(colX + 4), std::round(top + 0.7f * f.rowHeight), cellFont, tp);
            }
        }
    }
    SkPaint tp(pal(14));
    tp.setAntiAlias(true);
    const QByteArray t = tr_("Δ Vol Buckets").toUtf8();
    c->drawSimpleText(t.constData(), size_t(t.size()), SkTextEncoding::kUTF8, std::round(col.x + 2),
                      std::round(f.rowsTop - 2), SkFont(monoTypeface(), 8.5f), tp);
}

} // namespace quorvane
