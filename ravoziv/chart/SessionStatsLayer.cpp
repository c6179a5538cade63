// The session statistics box: its figures from the bars, its rows and its cached image.
#include "chart/SessionStatsLayer.h"
#include "chart/ChartRowPrice.h"

#include "chart/FrameKey.h"
#include "chart/ChartCornerBox.h"
#include "chart/ChartTheme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "market/SessionClock.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>

namespace quorvane {

namespace {

// The label stays a proper em dash in every language.
const QString& sessionBoxDash() {
    static const QString dash(QChar(0x2014));
    return dash;
}

uint64_t sessionBoxMix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

uint64_t sessionBoxFnv(const QByteArray& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char ch : bytes)
        h = sessionBoxMix(h, uint8_t(ch));
    return h;
}

// The day's average range written with one decimal, in the form the language gives that number
// ("1,5 tick" in French); a form that says a whole count in words keeps no place for it.
QString sessionAverageRange(double ticks) {
    const QString form = trCountDecimal("%1 tick", "%1 ticks", ticks, 1);
    return form.contains(QLatin1String("%1")) ? form.arg(numtext::number(ticks, 'f', 1)) : form;
}

} // namespace

SessionStatsLayer::SessionStatsLayer() = default;
SessionStatsLayer::~SessionStatsLayer() = default;

void SessionStatsLayer::dropCache() {
    m_image.reset();
    m_imageKey = 0;
}

bool SessionStatsLayer::hitTest(const ChartLayerView&, float x, float y) const {
    return m_box[0] < m_box[2] && x >= m_box[0] && x <= m_box[2] && y >= m_box[1] && y <= m_box[3];
}

// The day whose 18:00 New York reopen starts the futures session (the day before its trade day).
int64_t SessionStatsLayer::sessionDayOf(int64_t startSec) {
    return std::chrono::sys_days{futuresTradeDay(startSec)}.time_since_epoch().count() - 1;
}

int64_t SessionStatsLayer::SessionDays::dayOf(int64_t startSec) {
    if (m_from <= startSec && startSec < m_to)
        return m_day;
    m_day = sessionDayOf(startSec);
    // The day runs from its own 18:00 reopen to the next day's; kept only when the clock agrees.
    const int64_t from = newYorkInstant(m_day, kFuturesReopenMinute);
    const int64_t to = newYorkInstant(m_day + 1, kFuturesReopenMinute);
    if (from <= startSec && startSec < to) {
        m_from = from;
        m_to = to;
    } else {
        m_from = 1;
        m_to = 0;
    }
    return m_day;
}

SessionStatsLayer::Figures SessionStatsLayer::computeFigures(const QuorvaneChartV2HaBar* r, uint64_t n, double tick) {
    Figures f;
    if (!r || n < 15)
        return f;
    const auto hiOf = [&](uint64_t i) { return chartprice::realOr(r[i].high, r[i].ha_high); };
    const auto loOf = [&](uint64_t i) { return chartprice::realOr(r[i].low, r[i].ha_low); };
    const auto sec = [&](uint64_t i) { return r[i].time > 1000000000000LL ? r[i].time / 1000 : r[i].time; };

    // Average range over the 20 bars before the last.
    const uint64_t from = n < 21 ? 0 : n - 21;
    double sum = 0;
    int count = 0;
    for (uint64_t i = from; i < n - 1; ++i)
        if (hiOf(i) >= loOf(i)) {
            sum += hiOf(i) - loOf(i);
            ++count;
        }
    if (count > 0 && tick > 0)
        f.averageRangeTicks = sum / count / tick;

    // Average true range of the last 14 bars as a share of the last close.
    const double lastClose = r[n - 1].ha_close;
    if (lastClose > 0) {
        double trSum = 0;
        int trCount = 0;
        for (uint64_t k = n - 15 == 0 ? 1 : n - 15; k <= n - 2; ++k) {
            const double prev = chartprice::realOr(r[k - 1].close, r[k - 1].ha_close);
            const double tr = std::max({hiOf(k) - loOf(k), std::abs(hiOf(k) - prev), std::abs(loOf(k) - prev)});
            if (tr >= 0) {
                trSum += tr;
                ++trCount;
            }
        }
        if (trCount > 0)
            f.volatilityPct = trSum / trCount / lastClose * 100;
    }

    // Today's volume against the same stretch of the earlier session days.
    SessionDays days;
    const auto dayOf = [&](uint64_t i) { return days.dayOf(sec(i)); };
    const int64_t today = dayOf(n - 1);
    double todayVolume = 0;
    uint64_t todayFirst = n - 1;
    for (uint64_t i = n; i-- > 0 && dayOf(i) == today;) {
        todayVolume += r[i].volume;
        todayFirst = i;
    }
    const int64_t elapsed = sec(n - 1) - sec(todayFirst);
    double total = 0;
    int earlierDays = 0;
    uint64_t i = 0;
    while (i < todayFirst) {
        const int64_t day = dayOf(i);
        const int64_t dayStart = sec(i);
        double acc = 0;
        while (i < todayFirst && dayOf(i) == day && sec(i) - dayStart <= elapsed)
            acc += r[i++].volume;
        total += acc;
        ++earlierDays;
        while (i < todayFirst && dayOf(i) == day) // the day's later bars
            ++i;
    }
    if (earlierDays >= 2 && total > 0 && todayVolume > 0)
        f.relativeVolume = todayVolume / (total / earlierDays) * 100;
    return f;
}

QStringList SessionStatsLayer::values(const Figures& f, double vix) {
    const QString& dash = sessionBoxDash();
    return {f.relativeVolume >= 0 ? numtext::number(f.relativeVolume, 'f', 0) : dash,
            vix > 0 ? numtext::number(vix, 'f', 2) : dash,
            f.averageRangeTicks >= 0 ? sessionAverageRange(f.averageRangeTicks) : dash,
            f.volatilityPct >= 0 ? QStringLiteral("%1%").arg(numtext::number(f.volatilityPct, 'f', 2)) : dash};
}

uint64_t SessionStatsLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    k.flag(m_in.shown, 0x53).add(m_in.dataGeneration).add(uint64_t(reinterpret_cast<uintptr_t>(m_in.rows)));
    k.add(m_in.rowCount).addD(m_in.tickSize).add(uint64_t(m_in.nowMs / 60000)).addD(m_in.vix);
    k.flag(m_in.folded, 0x46).addD(m_in.right).addD(m_in.left);
    return k.h;
}

uint64_t SessionStatsLayer::keptKey(const ChartLayerView& view) const {
    if (!m_in.shown || !view.theme)
        return 0;
    FrameKey k;
    k.add(contentKey(view)).add(view.themeSignature).add(uint64_t(reinterpret_cast<uintptr_t>(view.theme)));
    k.addD(view.plotLeft).addD(view.plotTop).addD(view.plotWidth).addD(view.plotHeight).addD(view.deviceScale);
    k.add(uint64_t(qHash(currentLocale(), 0))).add(uint64_t(reinterpret_cast<uintptr_t>(monoTypeface().get())));
    return k.h == 0 ? 1 : k.h;
}

bool SessionStatsLayer::place(float plotLeft, float plotTop, float plotWidth, float plotHeight) {
    std::fill(std::begin(m_box), std::end(m_box), 0.0f);
    m_title = QRectF();
    if (!m_in.shown || !(plotWidth > 0))
        return false;
    const uint64_t key = sessionBoxMix(sessionBoxMix(0x5e55, m_in.dataGeneration), uint64_t(m_in.nowMs / 60000));
    if (key != m_figuresKey) {
        m_figuresKey = key;
        m_figures = computeFigures(m_in.rows, m_in.rowCount, m_in.tickSize);
    }
    const SkFont font(monoTypeface(), 9);
    // The rows' words and figures change with the figures, the VIX and the language, not with
    // the frames a print or a pointer move brings: they are written and measured once for each.
    const uint64_t textKey = sessionBoxMix(sessionBoxMix(m_figuresKey, std::bit_cast<uint64_t>(m_in.vix)),
                                           uint64_t(qHash(currentLocale(), 0)));
    if (!m_text.valid || textKey != m_text.key) {
        const QStringList shown = values(m_figures, m_in.vix);
        const QStringList labels = {QStringLiteral("RVOL"), QStringLiteral("VIX"), tr_("Avg Range"), tr_("Volatility")};
        m_text.title = tr_("Session Stats").toUtf8();
        m_text.labelWidth = m_text.valueWidth = 0;
        m_text.hash = sessionBoxFnv(m_text.title);
        for (int i = 0; i < 4; ++i) {
            QByteArray& l = m_text.labels[size_t(i)];
            QByteArray& v = m_text.values[size_t(i)];
            l = labels[i].toUtf8();
            v = shown[i].toUtf8();
            m_text.labelWidth = std::max(m_text.labelWidth, measureAscii(font, l.constData(), size_t(l.size())));
            m_text.valueWidth = std::max(m_text.valueWidth, measureAscii(font, v.constData(), size_t(v.size())));
            m_text.hash = sessionBoxMix(sessionBoxMix(m_text.hash, sessionBoxFnv(l)), sessionBoxFnv(v));
        }
        m_text.titleWidth = measureAscii(font, m_text.title.constData(), size_t(m_text.title.size()));
        m_text.key = textKey;
        m_text.valid = true;
    }
    const float wl = m_text.labelWidth, wv = m_text.valueWidth;
    const float w = std::max(wl + wv + 21, m_text.titleWidth + 14);
    const float h = m_in.folded ? kTitleHeight : kTitleHeight + 4 * 13 + 5;
    // Its corner of the plot at most; on a chart too small for that the box is left out rather
    // than laid over the candles.
    if (!fitsChartCorner(w, h, plotWidth, plotHeight))
        return false;
    float left = m_in.right - kChartBoxGap - w;
    const float top = plotTop + 24;
    // Beside the newest bars on a narrow plot the box stood over its middle, over the bars the
    // trader reads the session's turn by: there it gives way to the top left corner, over the
    // oldest bars, and the trend table takes the room under it.
    if (left < plotLeft + 0.5f * plotWidth)
        left = std::max(plotLeft, m_in.left) + kChartBoxGap;
    if (left + w > m_in.right - kChartBoxGap)
        return false;
    m_box[0] = left;
    m_box[1] = top;
    m_box[2] = left + w;
    m_box[3] = top + h;
    m_title = QRectF(left, top, w, kTitleHeight);
    m_width = w;
    m_height = h;
    return true;
}

void SessionStatsLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    if (!place(view.plotLeft, view.plotTop, view.plotWidth, view.plotHeight) || !view.theme) {
        std::fill(std::begin(m_box), std::end(m_box), 0.0f);
        m_title = QRectF();
        return;
    }
    const ChartTheme& theme = *view.theme;
    const SkFont font(monoTypeface(), 9);
    const std::array<QByteArray, 4>& l8 = m_text.labels;
    const std::array<QByteArray, 4>& v8 = m_text.values;
    const QByteArray& title8 = m_text.title;
    // A title row the trader clicks to fold the box to it; folded, only that row is drawn.
    constexpr float titleH = kTitleHeight;
    const bool folded = m_in.folded;
    const float left = m_box[0], top = m_box[1], w = m_width, h = m_height;
    const auto paintBox = [&](SkCanvas* canvas) {
        SkPaint fill(SkColorSetA(theme.bgPanel, 0xe6));
        canvas->drawRect(SkRect::MakeLTRB(left, top, left + w, top + h), fill);
        SkPaint rim(theme.borderStrong);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(1);
        canvas->drawRect(SkRect::MakeLTRB(left, top, left + w, top + h), rim);
        SkPaint titleInk(theme.fgSecondary);
        titleInk.setAntiAlias(true);
        drawCachedText(canvas, title8.constData(), left + 7, top + 12.5f, font, titleInk);
        if (folded)
            return;
        canvas->drawRect(SkRect::MakeLTRB(left + 1, top + titleH - 1, left + w - 1, top + titleH),
                         SkPaint(theme.borderStrong));
        SkPaint labelInk(SkColorSetA(theme.fgMuted, 0xe6));
        labelInk.setAntiAlias(true);
        SkPaint valueInk(theme.fgSecondary);
        valueInk.setAntiAlias(true);
        for (int i = 0; i < 4; ++i) {
            const float y = top + titleH + 11.5f + 13.0f * float(i);
            drawCachedText(canvas, l8[size_t(i)].constData(), left + 7, y, font, labelInk);
            const float vw = measureAscii(font, v8[size_t(i)].constData(), size_t(v8[size_t(i)].size()));
            drawCachedText(canvas, v8[size_t(i)].constData(), left + w - 7 - vw, y, font, valueInk);
        }
    };
    // Painted once into an image of its own at the canvas's device scale and whole-pixel origin
    // (so its pixels are those painted in place), then only copied on every frame.
    const SkMatrix matrix = c->getTotalMatrix();
    const float kx = matrix.getScaleX(), ky = matrix.getScaleY();
    const bool plainScale = matrix.qtransform().type() <= QTransform::TxScale && kx > 0 && ky > 0 &&
                            matrix.getTranslateX() == 0 && matrix.getTranslateY() == 0;
    if (!plainScale) {
        paintBox(c);
        return;
    }
    const int ox = int(std::floor(left * kx)) - 1, oy = int(std::floor(top * ky)) - 1;
    const int iw = int(std::ceil((left + w) * kx)) + 2 - ox, ih = int(std::ceil((top + h) * ky)) + 2 - oy;
    uint64_t imageKey = sessionBoxMix(sessionBoxMix(1469598103934665603ull, view.themeSignature), m_text.hash);
    for (const float v : {left, top, w, h, kx, ky})
        imageKey = sessionBoxMix(imageKey, uint64_t(std::bit_cast<uint32_t>(v)));
    if (!m_image || imageKey != m_imageKey) {
        m_image.reset();
        QImage pixels(iw, ih, QImage::Format_ARGB32_Premultiplied);
        if (!pixels.isNull()) {
            pixels.fill(Qt::transparent);
            if (sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(iw, ih), pixels.bits(),
                                                                  size_t(pixels.bytesPerLine()))) {
                SkCanvas* box = surface->getCanvas();
                box->translate(-float(ox), -float(oy));
                box->scale(kx, ky);
                paintBox(box);
                surface->endPainting();
                surface.reset();
                m_image = SkImage::adopt(std::move(pixels));
                m_imageKey = imageKey;
            }
        }
    }
    if (!m_image) {
        paintBox(c);
        return;
    }
    c->save();
    c->resetMatrix();
    c->drawImage(m_image, float(ox), float(oy));
    c->restore();
}

} // namespace quorvane
