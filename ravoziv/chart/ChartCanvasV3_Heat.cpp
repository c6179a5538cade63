// The depth heat history and its picture: per price, the stretches of time size rested in the
// book of the chart's symbol, painted as bands behind the bars. Also the arbitration of the
// right-edge lanes (gamma ladder, visible profile) that every right-edge pass respects.
#include "chart/ChartCanvasV3.h"

#include "data/DepthBook.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/FuturesSymbols.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvane {

namespace {

// Runs shorter than this gap are one stretch; a price seen again after it starts a new one.
constexpr int64_t kHeatRunGapMs = 5000;
// A seeded episode that ended this recently is still the price's live run.
constexpr int64_t kHeatSeedLiveMs = 15000;

struct HeatLayerKey {
    uint64_t h = 0xcbf29ce484222325ull;
    HeatLayerKey& add(uint64_t v) {
        h = (h ^ v) * 1099511628211ull;
        return *this;
    }
    HeatLayerKey& addD(double v) { return add(std::bit_cast<uint64_t>(v)); }
};

} // namespace

int64_t ChartCanvasV3::heatPriceKey(double price) { return int64_t(std::llround(price * 1000000.0)); }

// ---------------------------------------------------------------- ingestion

void ChartCanvasV3::accumulateHeatAt(int64_t priceKey, uint32_t size, int64_t now, bool& changed) {
    ++m_heatChanges;
    HeatLevel& level = m_heatLevels[priceKey];
    if (level.runStartMs == 0) {
        level.runStartMs = level.runLastMs = now;
        level.runSize = size;
        changed = true;
    } else if (now - level.runLastMs < kHeatRunGapMs + 1) {
        level.runLastMs = now;
        if (size > level.runSize) {
            level.runSize = size;
            changed = true;
        }
    } else {
        if (level.episodeCount == 3) {
            level.episodes[0] = level.episodes[1];
            level.episodes[1] = level.episodes[2];
            level.episodeCount = 2;
        }
        level.episodes[level.episodeCount++] = {level.runStartMs, level.runLastMs, level.runSize};
        level.runStartMs = level.runLastMs = now;
        level.runSize = size;
        changed = true;
    }
    level.peakSize = std::max(level.peakSize, size);
}

// The smallest peaks go. A book of thousands of new prices over a full table evicts thousands
// of levels at once: one partial sort of the table, not a scan of it per evicted level (a 5,000
// price book took 150 ms that way). Equal peaks go in table order.
void ChartCanvasV3::trimHeatTable() {
    const qsizetype cap = kHeatLevelCap;
    if (m_heatLevels.size() <= cap)
        return;
    ++m_heatChanges;
    const size_t excess = size_t(m_heatLevels.size() - cap);
    struct Candidate {
        uint32_t peak;
        uint32_t order;
        int64_t key;
    };
    static thread_local std::vector<Candidate> candidates;
    candidates.clear();
    candidates.reserve(size_t(m_heatLevels.size()));
    uint32_t order = 0;
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it)
        candidates.push_back({it->peakSize, order++, it.key()});
    const auto smaller = [](const Candidate& a, const Candidate& b) {
        return a.peak != b.peak ? a.peak < b.peak : a.order < b.order;
    };
    if (excess < candidates.size())
        std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(excess), candidates.end(), smaller);
    for (size_t i = 0; i < excess; ++i)
        m_heatLevels.remove(candidates[i].key);
}

// Live depth moves many times a second; the picture follows it at most once every 5 s.
void ChartCanvasV3::finishHeatIngest(bool changed) {
    trimHeatTable();
    if (!changed || !m_heatmapEnabled)
        return;
    const int64_t now = nowMs();
    if (now - m_lastHeatBumpMs < kHeatRunGapMs)
        return;
    m_lastHeatBumpMs = now;
    ++m_heatGeneration;
    markDirty();
}

// Only books of the chart's own instrument: a contract of the root feeds the root's chart, but a
// different symbol that merely starts with the same letters ("A" and AAPL, "S" and SI) does not,
// and a book or chart without a symbol is refused.
void ChartCanvasV3::ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book) {
    if (!book || !tradeSymbolMatches(m_symbol, symbol))
        return;
    m_depthBook = std::move(book);
    const int64_t now = nowMs();
    bool changed = false;
    for (const QVector<DepthBook::Level>* side : {&m_depthBook->bids, &m_depthBook->asks})
        for (const DepthBook::Level& level : *side)
            if (level.first > 0 && level.second > 0)
                accumulateHeatAt(heatPriceKey(level.first), level.second, now, changed);
    finishHeatIngest(changed);
}

void ChartCanvasV3::ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot) {
    if (!tradeSymbolMatches(m_symbol, symbol))
        return;
    const int64_t now = nowMs();
    bool changed = false;
    for (const char* side : {"bids", "asks"}) {
        const QJsonArray rows = snapshot.value(QLatin1String(side)).toArray();
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            const double price = row.value(QLatin1String("price")).toDouble();
            const double size = std::round(row.value(QLatin1String("size")).toDouble());
            if (!(price > 0) || !(size > 0) || !std::isfinite(price))
                continue;
            const uint32_t s = size >= 4294967295.0 ? 4294967295u : uint32_t(size);
            accumulateHeatAt(heatPriceKey(price), s, now, changed);
        }
    }
    finishHeatIngest(changed);
}

// Recorded history keeps, per price, the three largest closed episodes in time order; an episode
// touching the open run is absorbed into it.
void ChartCanvasV3::seedHeatHistory(const QJsonArray& episodes) {
    if (episodes.isEmpty())
        return;
    const int64_t now = nowMs();
    QHash<int64_t, std::vector<HeatEpisode>> byKey;
    for (const QJsonValue& v : episodes) {
        const QJsonObject o = v.toObject();
        const double p = o.value(QLatin1String("p")).toDouble();
        const double s = o.value(QLatin1String("s")).toDouble();
        const double t0d = o.value(QLatin1String("t0")).toDouble();
        const double t1d = o.value(QLatin1String("t1")).toDouble();
        if (!(p > 0) || !(s > 0) || !std::isfinite(p) || !std::isfinite(t0d) || !std::isfinite(t1d) ||
            std::abs(t0d) > 9e18 || std::abs(t1d) > 9e18)
            continue;
        const int64_t t0 = int64_t(t0d), t1 = int64_t(t1d);
        if (t0 < 1 || t1 < t0 || t0 > now + kHeatSeedLiveMs)
            continue;
        const double rs = std::round(s);
        byKey[heatPriceKey(p)].push_back({t0, t1, rs >= 4294967295.0 ? 4294967295u : uint32_t(rs)});
    }
    bool changed = false;
    ++m_heatChanges;
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        std::vector<HeatEpisode>& list = it.value();
        std::stable_sort(list.begin(), list.end(),
                         [](const HeatEpisode& a, const HeatEpisode& b) { return a.startMs < b.startMs; });
        HeatLevel& level = m_heatLevels[it.key()];
        const bool hadRun = level.runStartMs != 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const HeatEpisode& e = list[i];
            level.peakSize = std::max(level.peakSize, e.size);
            if (hadRun && e.endMs + kHeatRunGapMs >= level.runStartMs) {
                level.runStartMs = std::min(level.runStartMs, e.startMs);
                level.runSize = std::max(level.runSize, e.size);
                changed = true;
                continue;
            }
            if (!hadRun && i + 1 == list.size() && now - e.endMs <= kHeatSeedLiveMs) {
                level.runStartMs = e.startMs;
                level.runLastMs = e.endMs;
                level.runSize = e.size;
                changed = true;
                continue;
            }
            if (level.episodeCount == 3) {
                int smallest = 0;
                for (int k = 1; k < 3; ++k)
                    if (level.episodes[k].size < level.episodes[smallest].size)
                        smallest = k;
                if (level.episodes[smallest].size >= e.size)
                    continue;
                for (int k = smallest; k < 2; ++k)
                    level.episodes[k] = level.episodes[k + 1];
                level.episodeCount = 2;
            }
            int at = 0;
            while (at < level.episodeCount && level.episodes[at].startMs <= e.startMs)
                ++at;
            for (int k = level.episodeCount; k > at; --k)
                level.episodes[k] = level.episodes[k - 1];
            level.episodes[at] = e;
            ++level.episodeCount;
            changed = true;
        }
    }
    trimHeatTable();
    if (changed && m_heatmapEnabled) {
        ++m_heatGeneration;
        markDirty();
        update();
    }
}

void ChartCanvasV3::clearHeatHistory() {
    ++m_heatChanges;
    m_heatLevels.clear();
    dropHeatLayer();
    ++m_heatGeneration;
}

void ChartCanvasV3::setHeatmapEnabled(bool on) {
    if (on == m_heatmapEnabled)
        return;
    m_heatmapEnabled = on;
    ++m_heatGeneration;
    dropHeatLayer();
    markDirty();
    update();
}

QByteArray ChartCanvasV3::heatFingerprintForTest() const {
    QList<int64_t> keys = m_heatLevels.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray out;
    for (const int64_t key : keys) {
        const HeatLevel& l = m_heatLevels[key];
        out += QByteArray::number(qint64(key)) + ':' + QByteArray::number(l.runSize) + '/' +
               QByteArray::number(l.peakSize) + '/' + QByteArray::number(l.episodeCount) + '[';
        for (int i = 0; i < l.episodeCount; ++i)
            out += QByteArray::number(l.episodes[i].size) + ',';
        out += "];";
    }
    return out;
}

// ---------------------------------------------------------------- painting

float ChartCanvasV3::heatTimeToX(int64_t timeMs, const CoordinateMapper& mapper) const {
    const auto* r = rows();
    const uint64_t n = rowCount();
    const float left = m_plotLeft, right = m_plotLeft + m_plotWidth;
    if (!r || n == 0)
        return left;
    const auto ms = [&](uint64_t i) { return rowTimeMs(r[i].time); };
    if (timeMs <= ms(0))
        return left;
    uint64_t index = n - 1;
    if (timeMs < ms(n - 1)) {
        uint64_t lo = 0, hi = n - 1; // first row whose time is >= timeMs
        while (lo < hi) {
            const uint64_t mid = (lo + hi) / 2;
            if (ms(mid) >= timeMs)
                hi = mid;
            else
                lo = mid + 1;
        }
        index = lo;
        if (index > 0 && timeMs - ms(index - 1) <= ms(index) - timeMs)
            --index;
    }
    return std::clamp(mapper.xForRow(double(index)), left, right);
}

namespace {

// The x of a band's end for every time, as heatTimeToX gives it, for the many ends of one picture:
// the rows whose x lies inside the plot are copied once into a flat list of times, ends before or
// after them are pinned to the plot's edges without a search, and the others search only those.
class HeatTimeColumns {
public:
    HeatTimeColumns(const QuorvaneChartV2HaBar* r, uint64_t n, int64_t (*rowTimeMs)(int64_t),
                    const CoordinateMapper& m, float left, float right)
        : m_mapper(m), m_left(left), m_right(right), m_n(n) {
        if (!r || n == 0)
            return;
        m_t0 = rowTimeMs(r[0].time);
        m_tn = rowTimeMs(r[n - 1].time);
        // Rows 0..m_pinLeft - 1 lie at or left of the plot's left edge, m_pinRight.. at or right of
        // its right edge (x grows with the row).
        const auto firstWhere = [&](auto&& pred) {
            uint64_t lo = 0, hi = n;
            while (lo < hi) {
                const uint64_t mid = (lo + hi) / 2;
                if (pred(m.xForRow(double(mid))))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        m_pinLeft = firstWhere([&](float x) { return x > left; });
        m_pinRight = firstWhere([&](float x) { return x >= right; });
        m_from = m_pinLeft == 0 ? 0 : m_pinLeft - 1;
        const uint64_t to = std::max(std::min(m_pinRight, n - 1), m_from);
        m_times.resize(size_t(to - m_from + 1));
        for (uint64_t i = m_from; i <= to; ++i)
            m_times[size_t(i - m_from)] = rowTimeMs(r[i].time);
    }

    float x(int64_t t) const {
        if (m_n == 0 || t <= m_t0)
            return m_left;
        if (m_pinLeft > 0 && t <= at(m_pinLeft - 1))
            return m_left;
        if (m_pinRight < m_n && t > at(m_pinRight))
            return m_right;
        uint64_t index = m_n - 1;
        if (t < m_tn) {
            uint64_t lo = m_pinLeft, hi = std::min(m_pinRight, m_n - 1);
            while (lo < hi) {
                const uint64_t mid = (lo + hi) / 2;
                if (at(mid) >= t)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            index = lo;
            if (index > 0 && t - at(index - 1) <= at(index) - t)
                --index;
        }
        return std::clamp(m_mapper.xForRow(double(index)), m_left, m_right);
    }

private:
    int64_t at(uint64_t i) const { return m_times[size_t(i - m_from)]; }

    CoordinateMapper m_mapper;
    float m_left, m_right;
    uint64_t m_n;
    int64_t m_t0 = 0, m_tn = 0;
    uint64_t m_pinLeft = 0, m_pinRight = 0, m_from = 0;
    std::vector<int64_t> m_times;
};

SkColor heatRampColor(const ChartTheme& theme, float t, int alpha) {
    const auto& s = theme.heatRamp;
    const auto mix = [&](int a, int b) {
        const float pa = s[a].p, pb = s[b].p;
        const float f = pb > pa ? (t - pa) / (pb - pa) : 1.0f;
        const auto ch = [&](int ca, int cb) { return int(std::lround(float(ca) + float(cb - ca) * f)); };
        return SkColorSetARGB(alpha, ch(s[a].r, s[b].r), ch(s[a].g, s[b].g), ch(s[a].b, s[b].b));
    };
    // Below the first stop a ramp that does not start at 0 shows its first colour.
    if (t <= s[0].p)
        return SkColorSetARGB(alpha, s[0].r, s[0].g, s[0].b);
    if (t <= s[1].p)
        return mix(0, 1);
    if (t <= s[2].p)
        return mix(1, 2);
    if (t <= s[3].p)
        return mix(2, 3);
    return SkColorSetARGB(alpha, s[3].r, s[3].g, s[3].b);
}

} // namespace

void ChartCanvasV3::drawHeatmap(SkCanvas* canvas, const CoordinateMapper& mapper, double lo, double hi) const {
    if (m_heatLevels.isEmpty() || !(hi - lo > 0) || rowCount() == 0)
        return;
    uint32_t norm = 1;
    for (const HeatLevel& l : m_heatLevels)
        norm = std::max(norm, l.peakSize);
    const int64_t now = nowMs();
    SkPaint fill;
    fill.setAntiAlias(false);
    const HeatTimeColumns columns(rows(), rowCount(), &rowTimeMs, mapper, m_plotLeft, m_plotLeft + m_plotWidth);
    const auto segment = [&](int64_t start, uint32_t size, int64_t end, float y) {
        const float x0 = columns.x(start), x1 = columns.x(end);
        if (x1 - x0 < 0.5f)
            return;
        const float ratio = float(size) / float(norm);
        const int a = std::clamp(int(64.0f + 184.0f * ratio), 64, 244);
        const SkColor core = heatRampColor(m_theme, std::min(ratio, 1.0f), a);
        fill.setColor(SkColorSetA(core, unsigned(a / 3)));
        canvas->drawRect(SkRect::MakeLTRB(x0, y - 4.5f, x1, y + 4.5f), fill);
        fill.setColor(core);
        canvas->drawRect(SkRect::MakeLTRB(x0, y - 2.3f, x1, y + 2.3f), fill);
    };
    std::vector<std::pair<uint32_t, double>> refs;
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it) {
        const double price = double(it.key()) / 1e6;
        if (price < lo || price > hi)
            continue;
        const HeatLevel& l = it.value();
        const float y = mapper.priceToY(price);
        for (int i = 0; i < l.episodeCount; ++i)
            segment(l.episodes[i].startMs, l.episodes[i].size, l.episodes[i].endMs, y);
        if (l.runStartMs != 0)
            segment(l.runStartMs, l.runSize, now - l.runLastMs <= kHeatRunGapMs ? now : l.runLastMs, y);
        refs.emplace_back(l.peakSize, price);
    }
    std::sort(refs.begin(), refs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    SkPaint line(m_theme.heatRefLine);
    line.setAntiAlias(false);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1);
    for (size_t i = 0; i < std::min<size_t>(3, refs.size()); ++i) {
        const float y = mapper.priceToY(refs[i].second);
        canvas->drawLine(m_plotLeft, y, m_plotLeft + m_plotWidth, y, line);
    }
}

std::vector<float> ChartCanvasV3::heatColumnsForTest(const std::vector<int64_t>& times,
                                                     const CoordinateMapper& mapper) const {
    const HeatTimeColumns columns(rows(), rowCount(), &rowTimeMs, mapper, m_plotLeft, m_plotLeft + m_plotWidth);
    std::vector<float> out;
    for (const int64_t t : times)
        out.push_back(columns.x(t));
    return out;
}

// ---------------------------------------------------------------- heat layer

// Busy: the view moves, so the layer that exists is kept (and not drawn) until it settles.
void ChartCanvasV3::refreshHeatLayer(bool busy) {
    if (!m_heatmapEnabled || m_heatLevels.isEmpty()) {
        dropHeatLayer();
        return;
    }
    if (m_visibleCount == 0 || busy)
        return;
    HeatLayerKey k;
    k.add(m_heatGeneration).add(m_themeSignature).add(uint64_t(m_canvasWidth)).add(uint64_t(m_canvasHeight));
    k.addD(m_layerPriceLo).addD(m_layerPriceHi).add(uint64_t(int(m_priceScaleMode))).add(m_priceScaleInverted);
    k.add(m_dataGeneration).add(m_viewport.first).add(m_visibleCount);
    k.add(uint64_t(std::llround(double(m_viewport.barWidth) * 100)));
    // The plot itself: a sub-pane or the spread pane taking room moves every band.
    k.addD(m_layerMapper.plotLeft).addD(m_layerMapper.plotTop).addD(m_layerMapper.plotHeight);
    k.addD(m_layerMapper.barWidth).addD(m_layerMapper.firstPos).addD(m_plotWidth);
    if (!m_heatLayerValid || k.h != m_heatLayerKey) {
        m_heatLayerKey = k.h;
        rebuildHeatLayer();
    }
}

void ChartCanvasV3::dropHeatLayer() {
    m_heatLayerValid = false;
    m_heatPicture.reset();
    m_heatImage.reset();
}

// The layer is defined here, on the chart layer's mapper and range; like the chart layer, a
// settled CPU frame paints the bands straight into the image (recording them into a picture and
// replaying it costs more than painting them), and the picture is recorded only when something
// draws the layer as a picture.
void ChartCanvasV3::rebuildHeatLayer() {
    dropHeatLayer();
    if (m_visibleCount == 0 || m_heatLevels.isEmpty())
        return;
    m_heatLayerValid = true;
    m_heatMapper = m_layerMapper;
    m_heatPriceLo = m_layerPriceLo;
    m_heatPriceHi = m_layerPriceHi;
}

const sk_sp<SkPicture>& ChartCanvasV3::heatLayerPicture() {
    if (!m_heatPicture && m_heatLayerValid) {
        SkPictureRecorder recorder;
        SkCanvas* c =
            recorder.beginRecording(SkRect::MakeWH(float(std::max(width(), 1)), float(std::max(height(), 1))));
        drawHeatmap(c, m_heatMapper, m_heatPriceLo, m_heatPriceHi);
        m_heatPicture = recorder.finishRecordingAsPicture();
    }
    return m_heatPicture;
}

// The device pixels the bands and reference lines can touch: the plot's width, between the
// outer edges of the highest and lowest shown price's band. Empty when no price is in range.
QRect ChartCanvasV3::heatContentRect() const {
    const double lo = m_heatPriceLo, hi = m_heatPriceHi;
    if (m_heatLevels.isEmpty() || !(hi - lo > 0) || rowCount() == 0)
        return {};
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it) {
        const double price = double(it.key()) / 1e6;
        if (price < lo || price > hi)
            continue;
        const float y = m_heatMapper.priceToY(price);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (!(top <= bottom))
        return {};
    // The outer band reaches 4.5 px from its price; a pixel of slack on every side for rounding.
    const float s = m_rasterScale;
    const auto lowEdge = [s](float v) { return int(std::floor(double(v) * s)) - 1; };
    const auto highEdge = [s](float v) { return int(std::ceil(double(v) * s)) + 1; };
    const QRect content(QPoint(lowEdge(m_plotLeft), lowEdge(top - 4.5f)),
                        QPoint(highEdge(m_plotLeft + m_plotWidth), highEdge(bottom + 4.5f)));
    return content.intersected(m_heatPixels.rect());
}

void ChartCanvasV3::rasterizeHeatLayer() {
    m_heatImage.reset();
    m_heatRect = {};
    if (!m_heatLayerValid)
        return;
    // Only the rectangle with content is cleared, painted and later copied: the rest of the
    // buffer is never shown, so stale pixels there cost nothing.
    m_heatImage = rasterizeLayerInto(
        m_heatPixels,
        [this](SkCanvas* c) {
            // Many short bands: one hand-off to a pool thread instead of Qt's fan-out per long band.
            runOnOnePoolThread(c->qpainter(),
                               [c, this] { drawHeatmap(c, m_heatMapper, m_heatPriceLo, m_heatPriceHi); });
        },
        [this] {
            m_heatRect = heatContentRect();
            return m_heatRect;
        });
}

bool ChartCanvasV3::heatLayerShown() const {
    return m_heatmapEnabled && m_heatLayerValid && m_visibleCount != 0 && !m_panActive && !m_priceAxisDragActive &&
           !m_kineticActive && !m_zoomAnimActive;
}

// The image is made at the widget's raster scale; another canvas (an export) takes the picture.
bool ChartCanvasV3::heatLayerAsImage(const SkCanvas* canvas, bool gpu) const {
    const bool rasterScale =
        canvas->getBaseLayerSize().width() == std::max(1, int(std::lround(m_rasterScale * width())));
    return !gpu && !m_rangeAnimating && rasterScale;
}

bool ChartCanvasV3::heatRasterDue(const SkCanvas* canvas, bool gpu) const {
    return !m_heatImage && heatLayerShown() && heatLayerAsImage(canvas, gpu);
}

// Called inside the plot clip, under the layer's vertical transform.
void ChartCanvasV3::drawHeatLayer(SkCanvas* canvas, bool gpu) {
    if (!heatLayerShown())
        return;
    if (!heatLayerAsImage(canvas, gpu)) {
        canvas->drawPicture(heatLayerPicture());
        return;
    }
    if (!m_heatImage)
        rasterizeHeatLayer();
    if (!m_heatImage) {
        canvas->drawPicture(heatLayerPicture());
        return;
    }
    if (m_heatRect.isEmpty())
        return;
    const SkMatrix keep = canvas->getTotalMatrix();
    canvas->resetMatrix();
    const SkRect src = SkRect::MakeXYWH(float(m_heatRect.x()), float(m_heatRect.y()), float(m_heatRect.width()),
                                        float(m_heatRect.height()));
    canvas->drawImageRect(m_heatImage.get(), src, src.makeOffset(float(m_scrollShiftPx) * m_rasterScale, 0),
                          SkSamplingOptions(), nullptr, SkCanvas::kFast_SrcRectConstraint);
    canvas->setMatrix(keep);
}

// ---------------------------------------------------------------- edge lanes

bool ChartCanvasV3::gammaLadderRenderable() const {
    const double lo = m_shownPriceLo, hi = m_shownPriceHi;
    if (!m_gammaLadderEnabled || m_gexStrikes.isEmpty() || m_visibleCount == 0 || !(m_plotHeight > 0) || !(hi > lo))
        return false;
    for (const GexStrike& s : m_gexStrikes)
        if (s.strike >= lo && s.strike <= hi &&
            (s.netGex != 0 || s.callGex != 0 || s.putGex != 0 || s.callGexVol != 0 || s.putGexVol != 0))
            return true;
    for (const GexPriorWindow& w : m_gexPriors)
        for (const auto& p : w.strikes)
            if (p.first >= lo && p.first <= hi && p.second != 0)
                return true;
    return false;
}

ChartCanvasV3::EdgeLanes ChartCanvasV3::arbitrateEdgeLanes() const {
    const float L = m_plotLeft, W = m_plotWidth, T = m_plotTop, H = m_plotHeight, R = L + W, B = T + H;
    EdgeLanes e;
    e.anchorX = R;
    e.rightLimitX = R - 4;
    float profileWidth = 0;
    if (m_volumeProfileEnabled) {
        profileWidth = std::floor(0.24f * W);
        if (profileWidth > 0) {
            e.profileRect[0] = R - profileWidth;
            e.profileRect[1] = T;
            e.profileRect[2] = R;
            e.profileRect[3] = B;
            e.rightLimitX = R - profileWidth - 4;
        } else {
            profileWidth = 0;
        }
    }
    if (W <= 0 || H <= 0 || !gammaLadderRenderable())
        return e;
    const float gap = profileWidth > 0 ? 6.0f : 0.0f;
    const float room = std::min(W - profileWidth - gap, 0.5f * W);
    float lane = 22;
    const int pos = std::clamp(m_gammaLadderPos, 0, 2);
    if (room < 186 || W < 372) {
        e.mode = 2;
    } else {
        e.mode = 1;
        lane = 0.34f * W < 186 ? 186.0f : std::floor(std::min(room, 0.34f * W));
        if (pos == 1) {
            const float region = std::max(R - profileWidth - gap - L, 0.0f);
            const float half = std::floor(std::min(0.5f * region - 2, 0.46f * W));
            if (half < 2) {
                e.mode = 0;
                return e;
            }
            const float cx = std::floor(L + 0.5f * region);
            e.ladderRect[0] = cx - half;
            e.ladderRect[1] = T;
            e.ladderRect[2] = cx + half;
            e.ladderRect[3] = B;
            e.anchorX = cx;
            e.growsRight = true;
            e.separatorX = cx - half - 2;
            e.secondSeparatorX = cx + half + 2;
            return e;
        }
    }
    if (pos == 2) {
        e.ladderRect[0] = L;
        e.ladderRect[1] = T;
        e.ladderRect[2] = L + lane;
        e.ladderRect[3] = B;
        e.anchorX = L;
        e.growsRight = true;
        e.separatorX = L + lane + 2;
        return e;
    }
    e.ladderRect[0] = R - lane;
    e.ladderRect[1] = T;
    e.ladderRect[2] = R;
    e.ladderRect[3] = B;
    e.anchorX = R;
    e.growsRight = false;
    e.separatorX = R - lane - 3;
    float leftmost = R - lane;
    if (profileWidth > 0) {
        e.profileRect[0] = R - lane - 6 - profileWidth;
        e.profileRect[2] = R - lane - 6;
        leftmost = e.profileRect[0];
    }
    e.rightLimitX = leftmost - 4;
    return e;
}

} // namespace quorvane
