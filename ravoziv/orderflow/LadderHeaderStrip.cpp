// The header strip's items in their order (the first stands rightmost) and their colours.
#include "orderflow/LadderHeaderStrip.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "market/FuturesSymbols.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"

namespace quorvane {

using dom_cells::pal;

int64_t LadderHeaderStrip::nextChangeMs(int64_t now, bool hasBook, int64_t lastBookChangeMs) {
    if (!hasBook || lastBookChangeMs <= 0)
        return INT64_MAX;
    const int64_t age = std::max<int64_t>(now - lastBookChangeMs, 0);
    int64_t next = 0;
    if (age < 10000) {
        // Tenths, rounded: the text turns over half-way through each tenth (a millisecond
        // later, clear of the rounding's tie); the colour at 2.5 s and 5 s; whole seconds at 10 s.
        next = (age + 49) / 100 * 100 + 51;
        for (const int64_t edge : {int64_t(2501), int64_t(5001), int64_t(10000)})
            if (age < edge)
                next = std::min(next, edge);
    } else {
        next = (age / 1000 + 1) * 1000;
    }
    return lastBookChangeMs + next;
}

const char* LadderHeaderStrip::ChipText::take(const char* words, const QString& value, const QString& language) {
    const bool sameWords = english == words || (english && words && std::strcmp(english, words) == 0);
    if (!known || !sameWords || figure != value || figure.isNull() != value.isNull() || locale != language) {
        english = words;
        figure = value;
        locale = language;
        utf8 = (value.isNull() ? tr_(words) : tr_(words).arg(value)).toUtf8();
        known = true;
    }
    keyed = false;
    return utf8.constData();
}

void LadderHeaderStrip::paint(SkCanvas* canvas, float width, int64_t now, const LadderHeaderInputs& in) {
    prepare(width, now, in);
    paintPrepared(canvas);
}

void LadderHeaderStrip::prepare(float width, int64_t now, const LadderHeaderInputs& in) {
    m_fresh = false;
    hdr::HeaderItem* items = m_items;
    int n = 0;
    const auto add = [&](int id, uint8_t kind, const char* text, uint32_t color, bool clickable) -> hdr::HeaderItem& {
        hdr::HeaderItem& it = items[n++];
        it = hdr::HeaderItem{};
        it.id = id;
        it.kind = kind;
        it.text = text;
        it.color = color;
        it.clickable = clickable ? 1 : 0;
        return it;
    };
    // The states stay English where the ladder decides on them; the chips show them translated.
    const QString locale = currentLocale();
    add(Follow, hdr::Chip,
        m_follow.take(!in.followPrice ? "LOCK" : (in.keepCentered ? "CENTER" : "FOLLOW"), {}, locale),
        in.followPrice ? hdr::kMuted : pal(60), true);
    // The figures' chips are written again only when their figures change.
    if (m_group[0] == 0 || in.tickGroup != m_shownGroup) {
        std::snprintf(m_group, sizeof m_group, "%dT", in.tickGroup);
        m_shownGroup = in.tickGroup;
    }
    add(TickGroup, hdr::Chip, m_group, in.tickGroup > 1 ? pal(60) : hdr::kMuted, true);
    if (in.deltaBaselineActive && in.deltaBaselineMs > 0) {
        std::tm t{};
        displayTm(long(in.deltaBaselineMs / 1000), &t);
        char hm[8];
        std::snprintf(hm, sizeof hm, "%02d:%02d", t.tm_hour, t.tm_min);
        add(DeltaReset, hdr::Chip, m_since.take("SINCE %1", QString::fromLatin1(hm), locale), pal(60), true);
    } else {
        add(DeltaReset, hdr::TrashButton, nullptr, hdr::kMuted, true);
    }
    hdr::HeaderItem& seg = add(Basket, hdr::Segmented, nullptr, 0, true);
    seg.leftText = "MAG7";
    seg.rightText = "EUREX";
    seg.leftColor = pal(60);
    seg.rightColor = pal(18);
    seg.rightSelected = isEurexSymbol(*in.symbol) ? 1 : 0;
    if (in.hasBook && in.lastBookChangeMs > 0) {
        const int64_t age = now - in.lastBookChangeMs;
        // The age reads in tenths, rounded, under ten seconds, then in whole seconds: the ages of
        // one tenth (away from the half-way tie, written every time) or one second read alike.
        const int64_t shown = std::max<int64_t>(age, 0);
        const int64_t key = age >= 10000       ? (int64_t(1) << 40) + age / 1000
                            : shown % 100 == 50 ? -1 - shown
                                                : (shown + 50) / 100;
        const auto seconds = [age] {
            return age < 10000 ? numtext::number(double(std::max<int64_t>(age, 0)) / 1000.0, 'f', 1)
                               : QString::number(static_cast<long long>(age / 1000));
        };
        add(12, hdr::Chip, m_age.takeKeyed("DD %1s", key, locale, seconds, m_figuresWritten),
            in.bookFeedDown ? pal(52)
            : age <= 2500   ? hdr::kMuted
            : age <= 5000   ? pal(61)
                            : pal(52),
            false);
    }
    if (in.tradingUiEnabled) {
        const int q = in.positionQty;
        if (m_working[0] == 0 || in.workingOrderCount != m_shownWorking || q != m_shownPosition) {
            if (q != 0)
                std::snprintf(m_working, sizeof m_working, "W%d %s%d", in.workingOrderCount, q > 0 ? "L" : "S",
                              std::abs(q));
            else
                std::snprintf(m_working, sizeof m_working, "W%d", in.workingOrderCount);
            m_shownWorking = in.workingOrderCount;
            m_shownPosition = q;
        }
        add(6, hdr::Chip, m_working, (in.workingOrderCount > 0 || q != 0) ? pal(16) : hdr::kMuted, false);
        add(Arm, hdr::Chip,
            m_arm.take(in.riskLockedOut ? "LOCKED"
                       : in.armed       ? "ARMED"
                                        : "SAFE",
                       {}, locale),
            (in.riskLockedOut || in.armed) ? hdr::kArmRed : hdr::kMuted, true);
        const auto ticks = [](int n) { return [n] { return QString::number(n); }; };
        add(Sl, hdr::Chip,
            in.slTicks >= 1 ? m_sl.takeKeyed("SL %1t", in.slTicks, locale, ticks(in.slTicks), m_figuresWritten)
                            : m_sl.take("SL \u2014", {}, locale),
            in.slTicks >= 1 ? pal(17) : hdr::kMuted, true);
        add(Tp, hdr::Chip,
            in.tpTicks >= 1 ? m_tp.takeKeyed("TP %1t", in.tpTicks, locale, ticks(in.tpTicks), m_figuresWritten)
                            : m_tp.take("TP \u2014", {}, locale),
            in.tpTicks >= 1 ? pal(16) : hdr::kMuted, true);
        add(Bracket, hdr::DropdownChip, m_bracket.take(domBracketChipLabel(in.bracketTemplateIndex), {}, locale),
            (in.tpTicks >= 1 || in.slTicks >= 1) ? hdr::kValue : hdr::kMuted, true);
        add(Qty, hdr::Chip, m_qty.takeKeyed("QTY %1", in.tradeQty, locale, ticks(in.tradeQty), m_figuresWritten),
            hdr::kValue, true);
    }
    // The capture label paints LIVE over the paper book's stamp; the routing is untouched.
    static const QString kLive = QStringLiteral("LIVE");
    const QString& mode = *in.tradeModeLabel;
    const QString& shownMode = captureLabelActiveRef() && mode == QLatin1String("PAPER") ? kLive : mode;
    if (m_modeText != shownMode || m_modeLocale != locale || m_modeUtf8.isNull()) {
        m_modeText = shownMode;
        m_modeLocale = locale;
        m_modeUtf8 = tr_(m_modeText).toUtf8();
    }
    if (m_symbolText != *in.symbol || m_symbolUtf8.isNull()) {
        m_symbolText = *in.symbol;
        m_symbolUtf8 = m_symbolText.toUtf8();
    }
    if (!m_streamMasked)
        add(11, hdr::Chip, m_modeUtf8.constData(), pal(13), false);

    hdr::HeaderSpec& spec = m_spec;
    spec = hdr::HeaderSpec{};
    spec.symbol = m_symbolUtf8.constData();
    spec.background = pal(11);
    spec.symbolColor = pal(13);
    spec.items = items;
    spec.itemCount = n;
    spec.bottomRule = 1;
    m_width = width;
}

void LadderHeaderStrip::paintPrepared(SkCanvas* canvas) {
    // The frame's key found the picture already: it is laid as the cached paint would lay it, on a
    // whole-pixel placement, unless a caption check watches the chips being drawn.
    if (m_fresh && canvas && !SkDrawnTextWatched()) {
        const SkMatrix m = canvas->getTotalMatrix();
        const QTransform& t = m.qtransform();
        if (t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())) {
            canvas->drawImage(SkImage::adopt(m_cache.image), 0, 0);
            takeHits(m_cache.hits);
            return;
        }
    }
    ++m_refreshes;
    takeHits(hdr::paintPanelHeaderCached(canvas, m_width, m_spec, m_cache));
}

namespace {

// Where two pictures of the strip differ, a rectangle for each band of `band` rows, appended to
// `out`.
void differingBands(const QImage& a, const QImage& b, int band, std::vector<QRect>& out) {
    const int w = a.width();
    constexpr size_t px = sizeof(uint32_t);
    // Runs of pixels that read alike are passed a block at a time, the rest a pixel at a time.
    constexpr int kBlock = 16;
    const auto same = [](const uint32_t* p, const uint32_t* q, int from, int n) {
        return n <= 0 || std::memcmp(p + from, q + from, size_t(n) * px) == 0;
    };
    for (int top = 0; top < a.height(); top += band) {
        int x0 = w, x1 = -1;
        const int bottom = std::min(top + band, a.height());
        for (int y = top; y < bottom; ++y) {
            const auto* pa = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
            const auto* pb = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
            if (same(pa, pb, 0, w))
                continue;
            // A chip that reads anew changes the rows of a band over much the same columns: a
            // row is searched only where it differs beyond the columns the band spans so far.
            // The part searched holds a difference, so each search stops on one.
            if (!same(pa, pb, 0, std::min(x0, w))) {
                int l = 0;
                while (l + kBlock <= w && same(pa, pb, l, kBlock))
                    l += kBlock;
                while (pa[l] == pb[l])
                    ++l;
                x0 = std::min(x0, l);
            }
            if (!same(pa, pb, x1 + 1, w - 1 - x1)) {
                int r = w - 1;
                while (r + 1 - kBlock > x1 && same(pa, pb, r + 1 - kBlock, kBlock))
                    r -= kBlock;
                while (pa[r] == pb[r])
                    --r;
                x1 = std::max(x1, r);
            }
        }
        if (x1 >= x0)
            out.push_back(QRect(x0, top, x1 - x0 + 1, bottom - top));
    }
}

} // namespace

uint64_t LadderHeaderStrip::keptKey(std::vector<QRect>& changed) {
    ++m_refreshes;
    m_fresh = false;
    if (!hdr::refreshPanelHeaderCache(m_width, m_spec, m_cache)) {
        m_shownKey.clear();
        return ++m_keptEpoch;
    }
    m_fresh = !m_cache.image.isNull();
    takeHits(m_cache.hits);
    if (m_shownKey == m_cache.key)
        return m_keptEpoch;
    // The picture shown before is among those the cache keeps right after it gave way. The key
    // is taken over in place once the pictures are compared: a steady strip copies no string.
    const QImage* shown = m_shownKey.empty() ? nullptr : hdr::cachedPanelHeader(m_cache, m_shownKey);
    const QImage& now = m_cache.image;
    const bool comparable = shown && shown->size() == now.size() && shown->format() == now.format();
    if (comparable)
        differingBands(*shown, now, 8, changed);
    m_shownKey.assign(m_cache.key);
    return comparable ? m_keptEpoch : ++m_keptEpoch;
}

void LadderHeaderStrip::takeHits(const hdr::HeaderHits& header) {
    const auto toRect = [](const hdr::HeaderRect& r) { return QRectF(r.x, r.y, r.w, r.h); };
    m_symbolRect = toRect(header.symbolRect);
    for (QRectF& r : m_itemRects)
        r = {};
    for (int i = header.hitCount - 1; i >= 0; --i) // the first hit of an id wins
        if (header.hits[i].id >= 0 && size_t(header.hits[i].id) < m_itemRects.size())
            m_itemRects[size_t(header.hits[i].id)] = toRect(header.hits[i].rect);
}

} // namespace quorvane
