// The depth heat table (sightings, seeds, the cap), its bands and its layer: kept draw calls or an image.
#include "chart/DepthHeatLayer.h"
#include "market/Instruments.h"

#include "chart/ChartTheme.h"
#include "data/DepthBook.h"
#include "market/FuturesSymbols.h"
#include "market/PriceKey.h"
#include "render/canvas/AliasedPathRect.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPicture.h"

#include "quorvane_engine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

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

// Bar times are stored in seconds or milliseconds.
int64_t rowTimeMs(int64_t t) { return t > 1000000000000LL ? t : t * 1000; }

} // namespace

DepthHeatLayer::DepthHeatLayer() = default;
DepthHeatLayer::~DepthHeatLayer() = default;

int64_t DepthHeatLayer::heatPriceKey(double price) { return priceKey(price); }

// ---------------------------------------------------------------- ingestion

void DepthHeatLayer::accumulateHeatAt(int64_t priceKey, uint32_t size, int64_t now, bool& changed) {
    ++m_changes;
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
void DepthHeatLayer::trimHeatTable() {
    const qsizetype cap = kHeatLevelCap;
    if (m_heatLevels.size() <= cap)
        return;
    ++m_changes;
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
bool DepthHeatLayer::finishHeatIngest(bool changed, int64_t now) {
    trimHeatTable();
    if (!changed || !m_enabled)
        return false;
    if (now - m_lastBumpMs < kHeatRunGapMs)
        return false;
    m_lastBumpMs = now;
    ++m_generation;
    return true;
}

// Crude's book rests below zero; a share's never does, and no book rests at 0.
bool DepthHeatLayer::belowZeroMarket() const { return m_market.belowZero && m_market.belowZero(); }

bool DepthHeatLayer::ingestBook(const DepthBook& book, int64_t now) {
    bool changed = false;
    const bool belowZero = belowZeroMarket();
    for (const QVector<DepthBook::Level>* side : {&book.bids, &book.asks})
        for (const DepthBook::Level& level : *side)
            if (isMarketPrice(level.first, belowZero) && level.second > 0)
                accumulateHeatAt(heatPriceKey(level.first), depthLevelUnits(level.second), now, changed);
    return finishHeatIngest(changed, now);
}

bool DepthHeatLayer::ingestSnapshot(const QJsonObject& snapshot, int64_t now) {
    bool changed = false;
    const bool belowZero = belowZeroMarket();
    for (const char* side : {"bids", "asks"}) {
        const QJsonArray rows = snapshot.value(QLatin1String(side)).toArray();
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            const double price = row.value(QLatin1String("price")).toDouble();
            const double size = std::round(row.value(QLatin1String("size")).toDouble());
            if (!isMarketPrice(price, belowZero) || !(size > 0))
                continue;
            const uint32_t s = size >= 4294967295.0 ? 4294967295u : uint32_t(size);
            accumulateHeatAt(heatPriceKey(price), s, now, changed);
        }
    }
    return finishHeatIngest(changed, now);
}

// Recorded history keeps, per price, the three largest closed episodes in time order; an episode
// touching the open run is absorbed into it.
bool DepthHeatLayer::seedHistory(const QJsonArray& episodes, int64_t now) {
    if (episodes.isEmpty())
        return false;
    QHash<int64_t, std::vector<HeatEpisode>> byKey;
    const bool belowZero = belowZeroMarket();
    for (const QJsonValue& v : episodes) {
        const QJsonObject o = v.toObject();
        const double p = o.value(QLatin1String("p")).toDouble();
        const double s = o.value(QLatin1String("s")).toDouble();
        const double t0d = o.value(QLatin1String("t0")).toDouble();
        const double t1d = o.value(QLatin1String("t1")).toDouble();
        if (!isMarketPrice(p, belowZero) || !(s > 0) || !std::isfinite(t0d) || !std::isfinite(t1d) ||
            std::abs(t0d) > 9e18 || std::abs(t1d) > 9e18)
            continue;
        const int64_t t0 = int64_t(t0d), t1 = int64_t(t1d);
        if (t0 < 1 || t1 < t0 || t0 > now + kHeatSeedLiveMs)
            continue;
        const double rs = std::round(s);
        byKey[heatPriceKey(p)].push_back({t0, t1, rs >= 4294967295.0 ? 4294967295u : uint32_t(rs)});
    }
    bool changed = false;
    ++m_changes;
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
    if (!changed || !m_enabled)
        return false;
    ++m_generation;
    return true;
}

void DepthHeatLayer::clear() {
    ++m_changes;
    m_depthBook.reset();
    m_heatLevels.clear();
    dropLayer();
    ++m_generation;
}

bool DepthHeatLayer::setEnabled(bool on) {
    if (on == m_enabled)
        return false;
    m_enabled = on;
    ++m_generation;
    dropLayer();
    changed();
    return true;
}

bool DepthHeatLayer::ofMarket(const QString& symbol) const {
    return m_market.symbol && tradeSymbolMatches(m_market.symbol(), symbol);
}

void DepthHeatLayer::ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book) {
    if (!book || !ofMarket(symbol))
        return;
    m_depthBook = std::move(book);
    if (ingestBook(*m_depthBook, m_market.nowMs()))
        changed();
}

void DepthHeatLayer::ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot) {
    if (ofMarket(symbol) && ingestSnapshot(snapshot, m_market.nowMs()))
        changed();
}

void DepthHeatLayer::seedHeatHistory(const QJsonArray& episodes) {
    if (!episodes.isEmpty() && m_market.nowMs && seedHistory(episodes, m_market.nowMs()))
        changed();
}

QByteArray DepthHeatLayer::fingerprint() const {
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

// ---------------------------------------------------------------- resting liquidity

QList<DepthHeatLayer::RestingLevel> DepthHeatLayer::restingNow(double lo, double hi, int64_t now) const {
    QList<RestingLevel> out;
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it) {
        const HeatLevel& l = it.value();
        const double price = keyPrice(it.key());
        if (l.runStartMs != 0 && now - l.runLastMs <= 5000 && price >= lo && price <= hi)
            out.append({price, l.runSize});
    }
    return out;
}

const QList<DepthHeatLayer::RestingLevel>& DepthHeatLayer::shelvesInView(double lo, double hi, int64_t now) const {
    ShelvesMemo& memo = m_shelvesMemo;
    if (memo.changes == m_changes && memo.lo == lo && memo.hi == hi && memo.from <= now && now <= memo.until)
        return memo.shelves;
    memo.shelves = shelvesFrom(restingNow(lo, hi, now));
    // The runs counted now stay counted until the first of them has been quiet for 5 s; the others
    // come back only with a change of the table.
    int64_t until = std::numeric_limits<int64_t>::max();
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it) {
        const HeatLevel& l = it.value();
        const double price = keyPrice(it.key());
        if (l.runStartMs != 0 && now - l.runLastMs <= 5000 && price >= lo && price <= hi)
            until = std::min(until, l.runLastMs + 5000);
    }
    memo.changes = m_changes;
    memo.lo = lo;
    memo.hi = hi;
    memo.from = now;
    memo.until = until;
    return memo.shelves;
}

// Outsized resting size: at least three times the median and no less than the 90th percentile.
QList<DepthHeatLayer::RestingLevel> DepthHeatLayer::shelvesFrom(const QList<RestingLevel>& resting) {
    if (resting.size() < 8)
        return {};
    std::vector<uint32_t> sizes;
    sizes.reserve(size_t(resting.size()));
    for (const RestingLevel& r : resting)
        sizes.push_back(r.second);
    std::sort(sizes.begin(), sizes.end());
    const size_t n = sizes.size();
    const uint32_t median = sizes[n / 2];
    const uint32_t p90 = sizes[std::min(n - 1, 9 * n / 10)];
    const uint32_t threshold = std::max(3u * std::max(median, 1u), p90);
    QList<RestingLevel> out;
    for (const RestingLevel& r : resting)
        if (r.second >= threshold)
            out.append(r);
    return out;
}

// ---------------------------------------------------------------- painting

float DepthHeatLayer::heatTimeToX(int64_t timeMs, const CoordinateMapper& mapper) const {
    const auto* r = m_in.rows;
    const uint64_t n = m_in.rowCount;
    const float left = m_in.plotLeft, right = m_in.plotLeft + m_in.plotWidth;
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

void DepthHeatLayer::drawHeatmap(SkCanvas* canvas, const CoordinateMapper& mapper, double lo, double hi) const {
    std::vector<HeatDraw> draws;
    layHeatmap(draws, mapper, lo, hi);
    playHeatmap(canvas, draws);
}

void DepthHeatLayer::layHeatmap(std::vector<HeatDraw>& out, const CoordinateMapper& mapper, double lo,
                                double hi) const {
    out.clear();
    if (m_heatLevels.isEmpty() || !(hi - lo > 0) || m_in.rowCount == 0 || !m_in.theme)
        return;
    const ChartTheme& theme = *m_in.theme;
    uint32_t norm = 1;
    for (const HeatLevel& l : m_heatLevels)
        norm = std::max(norm, l.peakSize);
    const int64_t now = m_in.nowMs;
    const float plotLeft = m_in.plotLeft, plotRight = m_in.plotLeft + m_in.plotWidth;
    const HeatTimeColumns columns(m_in.rows, m_in.rowCount, &rowTimeMs, mapper, plotLeft, plotRight);
    const auto segment = [&](int64_t start, uint32_t size, int64_t end, float y) {
        const float x0 = columns.x(start), x1 = columns.x(end);
        if (x1 - x0 < 0.5f)
            return;
        const float ratio = float(size) / float(norm);
        const int a = std::clamp(int(64.0f + 184.0f * ratio), 64, 244);
        const SkColor core = heatRampColor(theme, std::min(ratio, 1.0f), a);
        out.push_back({SkRect::MakeLTRB(x0, y - 4.5f, x1, y + 4.5f), SkColorSetA(core, unsigned(a / 3)), false});
        out.push_back({SkRect::MakeLTRB(x0, y - 2.3f, x1, y + 2.3f), core, false});
    };
    std::vector<std::pair<uint32_t, double>> refs;
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it) {
        const double price = keyPrice(it.key());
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
    for (size_t i = 0; i < std::min<size_t>(3, refs.size()); ++i) {
        const float y = mapper.priceToY(refs[i].second);
        out.push_back({SkRect::MakeLTRB(plotLeft, y, plotRight, y), SkColor(theme.heatRefLine), true});
    }
}

void DepthHeatLayer::playHeatmap(SkCanvas* canvas, const std::vector<HeatDraw>& draws) {
    SkPaint fill;
    fill.setAntiAlias(false);
    SkPaint line;
    line.setAntiAlias(false);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1);
    for (const HeatDraw& d : draws) {
        if (d.line) {
            line.setColor(d.color);
            canvas->drawLine(d.rect.left(), d.rect.top(), d.rect.right(), d.rect.bottom(), line);
        } else {
            fill.setColor(d.color);
            canvas->drawRect(d.rect, fill);
        }
    }
}

std::vector<float> DepthHeatLayer::heatColumns(const std::vector<int64_t>& times,
                                               const CoordinateMapper& mapper) const {
    const HeatTimeColumns columns(m_in.rows, m_in.rowCount, &rowTimeMs, mapper, m_in.plotLeft,
                                  m_in.plotLeft + m_in.plotWidth);
    std::vector<float> out;
    for (const int64_t t : times)
        out.push_back(columns.x(t));
    return out;
}

// ---------------------------------------------------------------- the layer

void DepthHeatLayer::refresh(bool busy) {
    if (!m_enabled || m_heatLevels.isEmpty()) {
        dropLayer();
        return;
    }
    if (m_in.visibleCount == 0 || busy)
        return;
    const CoordinateMapper& lm = m_in.layerMapper;
    HeatLayerKey k;
    k.add(m_generation).add(m_in.themeSignature).add(uint64_t(m_in.canvasWidth)).add(uint64_t(m_in.canvasHeight));
    k.addD(m_in.layerPriceLo).addD(m_in.layerPriceHi).add(uint64_t(m_in.priceScaleMode)).add(m_in.priceScaleInverted);
    k.add(m_in.dataGeneration).add(m_in.first).add(m_in.visibleCount);
    k.add(uint64_t(std::llround(double(m_in.barWidth) * 100)));
    // The plot itself: a sub-pane or the spread pane taking room moves every band.
    k.addD(lm.plotLeft).addD(lm.plotTop).addD(lm.plotHeight);
    k.addD(lm.barWidth).addD(lm.firstPos).addD(m_in.plotWidth);
    if (!m_valid || k.h != m_layerKey) {
        m_layerKey = k.h;
        rebuild();
    }
}

void DepthHeatLayer::dropLayer() {
    m_valid = false;
    m_kept.clear();
    m_drawsKept = false;
    m_drawsBounds.reset();
    m_image.reset();
}

// Draw calls and images kept at a raster scale: another scale must not reuse them.
void DepthHeatLayer::dropCache() {
    m_kept.clear();
    m_drawsKept = false;
    m_drawsBounds.reset();
    m_image.reset();
    m_pixels = QImage();
    m_layerKey = 0;
}

// The layer is defined here, on the chart layer's mapper and range; like the chart layer, a
// settled CPU frame paints the bands straight into the image, and the draw calls are laid out
// and kept only when something draws the layer on another canvas (an easing range, an export).
void DepthHeatLayer::rebuild() {
    dropLayer();
    if (m_in.visibleCount == 0 || m_heatLevels.isEmpty())
        return;
    m_valid = true;
    m_mapper = m_in.layerMapper;
    m_priceLo = m_in.layerPriceLo;
    m_priceHi = m_in.layerPriceHi;
}

void DepthHeatLayer::drawKept(SkCanvas* canvas) {
    if (!m_valid)
        return;
    if (!m_drawsKept) {
        std::vector<HeatDraw> draws;
        layHeatmap(draws, m_mapper, m_priceLo, m_priceHi);
        m_kept.clear();
        m_kept.reserve(draws.size());
        // As a recording takes them: a fill as its rectangle (replayed as the rectangle's
        // outline), a line as a two-point polyline.
        for (const HeatDraw& d : draws) {
            KeptDraw k;
            k.color = QColor(int(SkColorGetR(d.color)), int(SkColorGetG(d.color)), int(SkColorGetB(d.color)),
                             int(SkColorGetA(d.color)));
            k.line = d.line;
            if (d.line) {
                k.ends[0] = QPointF(d.rect.left(), d.rect.top());
                k.ends[1] = QPointF(d.rect.right(), d.rect.bottom());
            } else {
                k.rect = QRectF(d.rect.fLeft, d.rect.fTop, d.rect.width(), d.rect.height());
            }
            m_kept.push_back(std::move(k));
        }
        m_drawsBounds = sk_make_sp<SkPicture>(
            QPicture(), SkRect::MakeWH(float(std::max(m_in.widgetWidth, 1)), float(std::max(m_in.widgetHeight, 1))));
        m_drawsKept = true;
    }
    // The canvas marks what the draws may change as it would for a picture of them.
    canvas->drawPicture(m_drawsBounds.get());
    QPainter* p = canvas->qpainter();
    if (!p)
        return;
    // The painter is handed what a replayed recording hands it, without anti-aliasing: the
    // raster engine rounds a path's edges its own way, so the canvas's own rectangle fills would
    // move some of them by a row. A fill is laid as the pixel rectangle the engine gives its
    // path where that is known, and drawn as the path elsewhere.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    AliasedPathRects straight(*p);
    for (KeptDraw& k : m_kept) {
        if (!k.line && straight.fill(k.rect, k.color)) {
            ++m_fillsLaid;
            continue;
        }
        straight.local();
        if (k.line) {
            QPen pen(QBrush(k.color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(SkPaint().getStrokeMiter());
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawPolyline(k.ends, 2);
        } else {
            // Made the first time the path itself is drawn: a raster painter fills the rectangle.
            if (k.outline.isEmpty()) {
                const QRectF& r = k.rect;
                k.outline.moveTo(r.x(), r.y());
                k.outline.lineTo(r.x() + r.width(), r.y());
                k.outline.lineTo(r.x() + r.width(), r.y() + r.height());
                k.outline.lineTo(r.x(), r.y() + r.height());
                k.outline.lineTo(r.x(), r.y());
            }
            p->setPen(Qt::NoPen);
            p->setBrush(k.color);
            p->drawPath(k.outline);
        }
    }
    straight.local();
    p->restore();
}

// The device pixels the bands and reference lines can touch: the plot's width, between the
// outer edges of the highest and lowest shown price's band. Empty when no price is in range.
QRect DepthHeatLayer::contentRect() const {
    const double lo = m_priceLo, hi = m_priceHi;
    if (m_heatLevels.isEmpty() || !(hi - lo > 0) || m_in.rowCount == 0)
        return {};
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (auto it = m_heatLevels.cbegin(); it != m_heatLevels.cend(); ++it) {
        const double price = keyPrice(it.key());
        if (price < lo || price > hi)
            continue;
        const float y = m_mapper.priceToY(price);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (!(top <= bottom))
        return {};
    // The outer band reaches 4.5 px from its price; a pixel of slack on every side for rounding.
    const float s = m_in.rasterScale;
    const auto lowEdge = [s](float v) { return int(std::floor(double(v) * s)) - 1; };
    const auto highEdge = [s](float v) { return int(std::ceil(double(v) * s)) + 1; };
    const QRect content(QPoint(lowEdge(m_in.plotLeft), lowEdge(top - 4.5f)),
                        QPoint(highEdge(m_in.plotLeft + m_in.plotWidth), highEdge(bottom + 4.5f)));
    return content.intersected(m_pixels.rect());
}

void DepthHeatLayer::rasterize() {
    m_image.reset();
    m_rect = {};
    if (!m_valid || !m_rasterize)
        return;
    // Only the rectangle with content is cleared, painted and later copied: the rest of the
    // buffer is never shown, so stale pixels there cost nothing.
    m_image = m_rasterize(
        m_pixels,
        [this](SkCanvas* c) {
            // Many short bands: one hand-off to a pool thread instead of Qt's fan-out per long band.
            runOnOnePoolThread(c->qpainter(), [c, this] { drawHeatmap(c, m_mapper, m_priceLo, m_priceHi); });
        },
        [this] {
            m_rect = contentRect();
            return m_rect;
        });
}

bool DepthHeatLayer::shown() const { return m_enabled && m_valid && m_in.visibleCount != 0 && m_in.settled; }

// The image is made at the widget's raster scale; another canvas (an export) takes the kept draws.
bool DepthHeatLayer::asImage(const SkCanvas* canvas) const {
    const bool rasterScale =
        canvas->getBaseLayerSize().width() == std::max(1, int(std::lround(m_in.rasterScale * m_in.widgetWidth)));
    return !m_in.gpu && !m_in.rangeAnimating && rasterScale;
}

bool DepthHeatLayer::rasterDue(const SkCanvas* canvas) const { return !m_image && shown() && asImage(canvas); }

// A layer that is not shown paints nothing, which is what it showed.
bool DepthHeatLayer::cacheValid(const ChartLayerView&) const { return !shown() || (m_valid && (m_image || m_drawsKept)); }

void DepthHeatLayer::paint(SkCanvas* canvas, const ChartLayerView&) {
    if (!shown())
        return;
    canvas->save();
    if (m_in.scrollShiftPx != 0)
        canvas->translate(float(m_in.scrollShiftPx), 0);
    canvas->translate(0, m_in.layerShiftY);
    canvas->scale(1, m_in.layerScaleY);
    if (!asImage(canvas)) {
        drawKept(canvas);
        canvas->restore();
        return;
    }
    if (!m_image)
        rasterize();
    if (!m_image) {
        drawKept(canvas);
    } else if (!m_rect.isEmpty()) {
        canvas->resetMatrix();
        const SkRect src =
            SkRect::MakeXYWH(float(m_rect.x()), float(m_rect.y()), float(m_rect.width()), float(m_rect.height()));
        canvas->drawImageRect(m_image.get(), src, src.makeOffset(float(m_in.scrollShiftPx) * m_in.rasterScale, 0),
                              SkSamplingOptions(), nullptr, SkCanvas::kFast_SrcRectConstraint);
    }
    canvas->restore();
}

} // namespace quorvane
