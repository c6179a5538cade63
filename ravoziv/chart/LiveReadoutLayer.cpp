// The live readouts: the header's readout, the last price's line and pills, the time labels,
// the crosshair, a linked crosshair and the button back to the newest bars.
#include "chart/LiveReadoutLayer.h"
#include "chart/ChartBarsView.h"
#include "chart/ChartRowPrice.h"

#include "chart/ChartLines.h"
#include "chart/ChartShapedText.h"
#include "chart/ChartTextPieces.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/Viewport.h"
#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/BarTime.h"
#include "render/canvas/FrameDamage.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include "quorvane_engine.h"

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quorvane {
namespace {

SkFont readoutMono(float size) { return SkFont(monoTypeface(), size); }

// The dashes of the last price's line (3, 3) and of a linked crosshair (3, 5), made once.
const sk_sp<SkPathEffect>& readoutDash(int on, int off) {
    static const sk_sp<SkPathEffect> dash33 = [] {
        const SkScalar intervals[] = {3, 3};
        return SkDashPathEffect::Make(intervals, 2, 0);
    }();
    static const sk_sp<SkPathEffect> dash35 = [] {
        const SkScalar intervals[] = {3, 5};
        return SkDashPathEffect::Make(intervals, 2, 0);
    }();
    return on == 3 && off == 3 ? dash33 : dash35;
}

} // namespace

uint64_t LiveReadoutLayer::contentKey(const ChartLayerView&) const {
    const ChartHeaderInputs& h = m_in.header;
    const ChartCrosshairInputs& c = m_in.crosshair;
    FrameKey k;
    k.addD(h.lastTradePrice).add(uint64_t(h.decimals)).addD(h.headerRightEdge).addD(h.hintLeftEdge);
    k.add(uint64_t(h.nowMs / 1000)).flag(h.bucketCurrent, 0x42).flag(h.filmMode, 0x46).add(uint64_t(h.tfDurationMs));
    k.flag(h.loading, 0x4C).add(uint64_t(h.loadStartMs / 1000)).add(qHash(h.timeframe)).add(uint64_t(h.lastBarEndMs));
    k.add(uint64_t(int64_t(c.pointerX))).add(uint64_t(int64_t(c.pointerY))).add(uint64_t(c.canvasWidth));
    k.addD(c.devicePixelRatio).flag(c.percentScale, 0x25).flag(c.indexedScale, 0x58).addD(c.percentBase);
    k.flag(c.realFamily, 0x52);
    if (const ChartLiveBar::FormingBar* f = c.forming; f && f->seeded) {
        k.addD(f->haOpen).addD(f->haHigh).addD(f->haLow).addD(f->haClose).addD(f->volume);
        k.addD(f->buyVolume).addD(f->sellVolume).addD(f->realOpen).addD(f->realHigh).addD(f->realLow);
        k.addD(f->realClose).add(uint64_t(int64_t(f->climax))).add(uint64_t(f->time));
    }
    k.addD(m_in.lastTradePrice).addD(m_in.pocPrice).add(uint64_t(m_in.tfDurationMs)).flag(m_in.datesHidden, 0x44);
    k.addD(m_in.linkedFraction).flag(m_in.linkedAtTime, 0x54).addD(m_in.linkedX);
    return k.h;
}

ChartCrosshairInputs LiveReadoutLayer::crosshairInputs(const ChartLayerView& view) const {
    ChartCrosshairInputs in = m_in.crosshair;
    in.mapper = view.mapper;
    in.timeLabelSpans = &m_timeLabelSpans;
    return in;
}

float LiveReadoutLayer::pillWidth(const ChartLayerView& view, double price) const {
    char buf[64];
    numtext::format(buf, sizeof buf, "%.*f", view.decimals, price);
    return std::max(64.0f, m_in.text->shaped(readoutMono(10), 0, buf).width + 6);
}

struct LiveReadoutLayer::PriceLine {
    struct Pill {
        double price = 0;
        uint32_t color = 0;
        float centre = 0;
        float width = 64; // wider for a price whose digits pass the axis's (SHIB's 0.00001227)
    };
    float y = 0; // the line's row
    Pill pills[2];
    int pillCount = 0;
    int pocPill = -1;    // which of the pills is the point of control's (-1: none)
    uint64_t key = 0;    // the line and the last price's pill
    uint64_t pocKey = 0; // the point of control's pill (0: none)
};

// The last price, and the visible volume profile's point of control when that pass set one;
// upper pill first, and a pill below another is pushed down so they never overlap.
LiveReadoutLayer::PriceLine LiveReadoutLayer::priceLine(const ChartLayerView& view) const {
    const uint64_t count = view.rowCount;
    const ChartTheme& theme = *view.theme;
    const CoordinateMapper& m = *view.mapper;
    const float plotBottom = view.plotTop + view.plotHeight;
    PriceLine line;
    // Before the first print the newest bar's close stands in, as its candle shows it: over real
    // candles the smoothed close is a price no one traded, apart from the header's and the candle's.
    const ChartBarsView& bars = view.bars;
    const double p = chartprice::known(m_in.lastTradePrice) ? m_in.lastTradePrice : bars.close(count - 1);
    const double ref = count >= 2 ? bars.close(count - 2) : bars.open(count - 1);
    line.y = std::clamp(m.priceToY(p), view.plotTop + 1, plotBottom - 1);
    struct Placed {
        double price;
        uint32_t color;
        float y;
    };
    Placed placed[2] = {{p, p >= ref ? theme.up : theme.down, m.priceToY(p)}, {}};
    int n = 1;
    int poc = -1;
    if (const double pocPrice = m_in.pocPrice; pocPrice > 0) {
        poc = n;
        placed[n++] = {pocPrice, theme.accent, m.priceToY(pocPrice)};
    }
    if (n == 2 && placed[1].y < placed[0].y) {
        std::swap(placed[0], placed[1]);
        poc = 0;
    }
    float limit = -1e9f;
    for (int i = 0; i < n; ++i) {
        const float c0 = std::clamp(placed[i].y, view.plotTop + 8, plotBottom - 8);
        const float c = c0 - 8 < limit + 1 ? limit + 1 + 8 : c0;
        limit = c + 8;
        line.pills[i] = {placed[i].price, placed[i].color, c, pillWidth(view, placed[i].price)};
    }
    line.pillCount = n;
    line.pocPill = poc;
    // The point of control's pill stands still while the last price walks: keyed apart, a print
    // draws only the line and the last price's pill again (the two are placed together, so a
    // pill pushed aside by the other moves its key too).
    const auto pillKey = [&](FrameKey& k, int i) {
        k.add(uint64_t(view.width)).add(uint64_t(view.decimals));
        k.addD(line.pills[i].price).add(line.pills[i].color).addD(line.pills[i].centre);
        k.add(theme.fg).add(uint64_t(reinterpret_cast<uintptr_t>(monoTypeface().get())));
    };
    FrameKey k;
    k.addD(line.y).addD(view.plotLeft).addD(view.plotWidth).add(theme.accent);
    for (int i = 0; i < n; ++i)
        if (i != poc)
            pillKey(k, i);
    line.key = k.h == 0 ? 1 : k.h;
    if (poc >= 0) {
        FrameKey pk;
        pillKey(pk, poc);
        line.pocKey = pk.h == 0 ? 1 : pk.h;
    }
    return line;
}

void LiveReadoutLayer::drawPriceLine(SkCanvas* canvas, const ChartLayerView& view, const PriceLine& line) {
    const ChartTheme& theme = *view.theme;
    SkPaint dashed(SkColorSetA(theme.accent, 0xCC));
    dashed.setStyle(SkPaint::kStroke_Style);
    dashed.setStrokeWidth(1);
    dashed.setPathEffect(readoutDash(3, 3));
    chartHorizontalLine(canvas, view.plotLeft, view.plotLeft + view.plotWidth, line.y, dashed, 6);
    for (int i = 0; i < line.pillCount; ++i)
        if (i != line.pocPill)
            drawPill(canvas, view, line, i);
}

// The pills never share a pixel (the lower is pushed below the upper), so each is drawn on its
// own in any order.
void LiveReadoutLayer::drawPill(SkCanvas* canvas, const ChartLayerView& view, const PriceLine& line, int i) {
    const ChartTheme& theme = *view.theme;
    const float W = float(view.width);
    const SkFont font = readoutMono(10);
    SkPaint ink(theme.fg);
    ink.setAntiAlias(true);
    char buf[64];
    {
        const float c = line.pills[i].centre, w = line.pills[i].width;
        SkPaint pill(line.pills[i].color);
        pill.setAntiAlias(true);
        canvas->drawRect(SkRect::MakeLTRB(W - w, c - 8, W, c + 8), pill);
        numtext::format(buf, sizeof buf, "%.*f", view.decimals, line.pills[i].price);
        const ChartShapedText::ShapedText& text = m_in.text->shaped(font, 0, buf);
        if (text.blob)
            drawTextKept(canvas, text.blob, std::max(W - w + 3, W - w + (w - text.width) / 2), c + 3.5f, ink);
    }
}

std::array<uint64_t, 4> LiveReadoutLayer::partKeys(const ChartLayerView& view, std::array<PartReach, 4>* reaches) {
    std::array<uint64_t, 4> keys{0, 0, 0, 0};
    if (reaches)
        *reaches = {};
    if (view.visibleCount == 0 || !(view.plotWidth > 1) || !view.mapper || !view.theme || !m_in.text ||
        !view.bars.rows || view.rowCount == 0)
        return keys;
    keys[0] = ChartHeaderReadout::key(m_in.header);
    const PriceLine line = priceLine(view);
    keys[1] = line.key;
    layOutTimeLabels(view);
    FrameKey labels;
    labels.add(m_timeLabelsKey).add(uint64_t(view.theme->fgMuted)).add(uint64_t(view.height)).add(line.pocKey);
    keys[2] = labels.h;
    if (reaches) {
        // The readout's texts stand on one baseline in the header's band, the price's line
        // across the plot and its pills on the axis, the time labels on theirs below the plot:
        // a print that moves the line tells where it lands before the frame puts anything back.
        const float W = float(view.width), H = float(view.height);
        (*reaches)[0] = {{QRectF(0, 0, W, ChartHeaderReadout::kBandBottom)}, 1};
        PartReach& price = (*reaches)[1];
        price.boxes[price.count++] = QRectF(view.plotLeft, line.y - 1, view.plotWidth, 2);
        PartReach& times = (*reaches)[2];
        const float labelsTop = std::min(view.plotTop + view.plotHeight, H - kTimeLabelBand);
        times.boxes[times.count++] = QRectF(0, labelsTop, W, H - labelsTop);
        for (int i = 0; i < line.pillCount; ++i) {
            const QRectF pill(W - line.pills[i].width, line.pills[i].centre - 8, line.pills[i].width, 16);
            PartReach& owner = i == line.pocPill ? times : price;
            owner.boxes[owner.count++] = pill;
        }
    }
    if (m_in.crosshair.pointerX >= 0) {
        // The crosshair's time pill takes in the labels it meets; the point of control's pill,
        // which that part draws too, it only lies over, so a pill that moves as the prints
        // push it leaves the crosshair kept.
        FrameKey cross;
        cross.add(m_timeLabelsKey).add(uint64_t(view.theme->fgMuted)).add(uint64_t(view.height));
        cross.add(ChartCrosshair::frameKey(crosshairInputs(view)));
        keys[3] = cross.h;
    }
    return keys;
}

void LiveReadoutLayer::drawPart(SkCanvas* canvas, int part, uint64_t key, const std::function<void(SkCanvas*)>& draw) {
    if (m_parts)
        m_parts->drawPart(canvas, part, key, draw);
    else
        draw(canvas);
}

LiveReadoutLayer::LiveReadoutLayer() = default;
LiveReadoutLayer::~LiveReadoutLayer() = default;

// Seven time labels along the axis; a label on a new day carries the date. On a narrow chart the
// seven do not fit: a label that would come closer than a small gap to the one drawn before it
// is left out, so no two labels ever touch.
void LiveReadoutLayer::layOutTimeLabels(const ChartLayerView& view) {
    const QuorvaneChartV2HaBar* r = view.bars.rows;
    const CoordinateMapper& m = *view.mapper;
    const uint64_t n = view.visibleCount;
    const auto rowAt = [&](int i) {
        return view.visibleFirst + std::min<uint64_t>(n - 1, uint64_t(std::llround(double(i) / 6.0 * double(n - 1))));
    };
    FrameKey key;
    for (int i = 0; i <= 6; ++i) {
        const uint64_t idx = rowAt(i);
        key.add(uint64_t(r[idx].time)).addD(m.xForRow(double(idx)));
    }
    key.addD(view.plotLeft).addD(view.plotWidth).add(uint64_t(m_in.tfDurationMs)).flag(m_in.datesHidden, 0x44);
    key.add(qHash(currentLocale())).add(uint64_t(displayClockGeneration()));
    const SkFont font = readoutMono(10);
    key.add(uint64_t(reinterpret_cast<uintptr_t>(m_in.text)))
        .add(uint64_t(reinterpret_cast<uintptr_t>(font.getTypeface())));
    if (key.h == m_timeLabelsKey && !m_timeLabels.empty())
        return;
    m_timeLabelsKey = key.h;
    m_timeLabels.clear();
    m_timeLabelSpans.clear();
    char buf[64];
    const bool english = currentLocale() == QLatin1String("en");
    int previousDay = -1;
    float previousRight = -1e9f;
    bool first = true;
    for (int i = 0; i <= 6; ++i) {
        const uint64_t idx = rowAt(i);
        const long sec = long(barTimeSeconds(r[idx].time));
        std::tm tm{};
        displayTm(sec, &tm);
        const int day = tm.tm_yday + 1000 * tm.tm_year;
        const QDate date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        QByteArray text;
        if (m_in.tfDurationMs > 86399999) {
            if (english) {
                std::strftime(buf, sizeof buf, "%b %d", &tm);
                text = buf;
            } else {
                text = uiDate(date, QStringLiteral("MMM dd")).toUtf8();
            }
        } else if (first || day == previousDay || m_in.datesHidden) {
            std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
            text = buf;
        } else if (english) {
            std::strftime(buf, sizeof buf, "%b %d %H:%M", &tm);
            text = buf;
        } else {
            std::snprintf(buf, sizeof buf, " %02d:%02d", tm.tm_hour, tm.tm_min);
            text = uiDate(date, QStringLiteral("MMM dd")).toUtf8() + buf;
        }
        const ChartShapedText::ShapedText& shaped = m_in.text->shaped(font, 0, text.constData());
        if (!shaped.blob)
            continue;
        const float cx = m.xForRow(double(idx));
        const float x = std::clamp(cx - shaped.width / 2, view.plotLeft,
                                   std::max(view.plotLeft, view.plotLeft + view.plotWidth - shaped.width));
        if (x < previousRight + kTimeLabelGap)
            continue;
        m_timeLabels.push_back({shaped.blob, x});
        m_timeLabelSpans.append(QPair<float, float>(x, x + shaped.width));
        previousRight = x + shaped.width;
        previousDay = day;
        first = false;
    }
}

void LiveReadoutLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    if (view.visibleCount == 0 || !(view.plotWidth > 1) || !view.mapper || !view.theme || !m_in.text)
        return;
    const QuorvaneChartV2HaBar* r = view.bars.rows;
    const uint64_t count = view.rowCount;
    m_liveEdgeRect = QRectF();
    if (!r || count == 0)
        return;
    const ChartTheme& theme = *view.theme;
    const float H = float(view.height);
    const float plotBottom = view.plotTop + view.plotHeight;
    const std::array<uint64_t, 4> keys = partKeys(view);
    if (keys[0] != 0)
        drawPart(canvas, kHeaderPart, keys[0], [&](SkCanvas* k) { m_header.paint(k, m_in.header, *m_in.text); });

    // The last price: a dashed line across the plot and its pill on the axis.
    const PriceLine line = priceLine(view);
    drawPart(canvas, kPriceLinePart, keys[1], [&](SkCanvas* k) { drawPriceLine(k, view, line); });

    // The point of control's pill, the time labels and the crosshair, which a print leaves as
    // they were.
    drawPart(canvas, kTimeLabelsPart, keys[2], [&](SkCanvas* k) {
        if (line.pocPill >= 0)
            drawPill(k, view, line, line.pocPill);
        SkPaint ink(theme.fgMuted);
        ink.setAntiAlias(true);
        for (const TimeLabel& label : m_timeLabels)
            drawTextKept(k, label.blob, label.x, H - 9, ink);
    });
    if (m_in.crosshair.pointerX >= 0) {
        const ChartCrosshairInputs in = crosshairInputs(view);
        drawPart(canvas, kCrosshairPart, keys[3], [&](SkCanvas* k) { m_crosshair.paint(k, in, *m_in.text); });
    }

    // A crosshair linked from another chart, by its fraction of the plot or by its time.
    SkPaint linked(SkColorSetA(theme.accent, 0x70));
    linked.setStyle(SkPaint::kStroke_Style);
    linked.setStrokeWidth(1);
    linked.setPathEffect(readoutDash(3, 5));
    if (m_in.linkedFraction >= 0) {
        const float x = view.plotLeft + float(m_in.linkedFraction) * view.plotWidth;
        chartVerticalLine(canvas, x, view.plotTop, plotBottom, linked, 8);
    }
    if (m_in.linkedAtTime) {
        const float ex = std::clamp(m_in.linkedX, view.plotLeft, view.plotLeft + view.plotWidth);
        chartVerticalLine(canvas, ex, view.plotTop, plotBottom, linked, 8);
    }

    // The way back to the newest bars while they are out of view.
    if (view.visibleFirst + view.visibleCount < count) {
        static const QByteArray arrow = QByteArrayLiteral(" \xE2\x80\xBA");
        const QByteArray text = tr_("LIVE").toUtf8() + arrow;
        const ChartShapedText::ShapedText& shaped = m_in.text->shaped(readoutMono(9), 1, text.constData());
        const float bw = shaped.width + 14;
        const float left = view.plotLeft + view.plotWidth - bw - 8, top = plotBottom - 24;
        const SkRect box = SkRect::MakeXYWH(left, top, bw, 16);
        SkPaint fill(SkColorSetA(theme.accent, 0x30));
        fill.setAntiAlias(true);
        canvas->drawRect(box, fill);
        SkPaint rim(SkColorSetA(theme.accent, 0xA0));
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(0);
        canvas->drawRect(box, rim);
        if (shaped.blob) {
            SkPaint ink(theme.accent);
            ink.setAntiAlias(true);
            canvas->drawTextBlob(shaped.blob, left + 7, top + 11, ink);
        }
        m_liveEdgeRect = QRectF(left, top, bw, 16);
    }
}

} // namespace quorvane
