// The crosshair and its bar card (see ChartCrosshair.h).
#include "chart/ChartCrosshair.h"

#include "chart/ChartCornerBox.h"
#include "chart/ChartLines.h"
#include "chart/ChartShapedText.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/Viewport.h"
#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace quorvane {
namespace {

SkColor crosshairWithAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

SkFont crosshairMono(float size) { return SkFont(monoTypeface(), size); }

// The full card's size at its narrowest and the share of the plot it may take at most.
constexpr float kCardFullWidth = 150, kCardFullHeight = 115, kCardShare = 0.35f;

// Made on the first call and shared by later ones, since the 4 on, 4 off pattern does not change.
const sk_sp<SkPathEffect>& crosshairDash44() {
    static const sk_sp<SkPathEffect> effect = [] {
        const SkScalar intervals[] = {4, 4};
        return SkDashPathEffect::Make(intervals, 2, 0);
    }();
    return effect;
}

} // namespace

ChartCrosshair::ChartCrosshair() = default;
ChartCrosshair::~ChartCrosshair() = default;

// Fills the five values for one row, in real or Heikin Ashi prices. The last row takes them from
// the forming bar once that is seeded; other rows come from the table. The index is not checked,
// so callers must keep it below rowCount.
void ChartCrosshair::readoutValues(const ChartCrosshairInputs& in, unsigned long index, double& open, double& high,
                                   double& low, double& close, double& volume) {
    const bool real = in.realFamily;
    if (in.rowCount == index + 1 && in.forming && in.forming->seeded) {
        const ChartLiveBar::FormingBar& f = *in.forming;
        open = real ? f.realOpen : f.haOpen;
        high = real ? f.realHigh : f.haHigh;
        low = real ? f.realLow : f.haLow;
        close = real ? f.realClose : f.haClose;
        volume = f.volume;
        return;
    }
    const auto& r = in.rows[index];
    open = real ? r.open : r.ha_open;
    high = real ? r.high : r.ha_high;
    low = real ? r.low : r.ha_low;
    close = real ? r.close : r.ha_close;
    volume = r.volume;
}

// The space below the plot's top edge that the card can need: 118 px for the full card, 101 for
// the compact one with each pair on its own row. The full card needs a plot of about 429 x 329,
// where 35 % gives 150 x 115. renderCard makes the same test, so the two must stay in step.
float ChartCrosshair::cardDepth(float plotWidth, float plotHeight) {
    // At 4 px from the plot's top: the full card 114 px tall, the pairs at most seven rows of 13.
    return fitsChartCorner(kCardFullWidth, kCardFullHeight, plotWidth, plotHeight, kCardShare) ? 4 + 114
                                                                                               : 4 + 6 + 13 * 7;
}

// m_readoutKey may stay as it is: renderCard draws again whenever there is no image, whatever that
// key holds.
void ChartCrosshair::dropCache() {
    m_readoutCard.reset();
    m_readoutInputKey = 0;
}

// The row under the pointer. With firstPos 100.5, bars 8 px wide and the pointer 24 px into the
// plot, f is 103.5 and the row 103. Right of the bars the last visible row is given, but on the
// left the limit is 0 and not visibleFirst, so callers that need a visible bar test for it.
uint64_t ChartCrosshair::hoveredBar(const ChartCrosshairInputs& in) {
    const CoordinateMapper& m = *in.mapper;
    // The floor on the bar width keeps a width of zero from dividing.
    const double f = m.firstPos + (float(in.pointerX) - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
    const uint64_t idx = uint64_t(std::floor(std::max(f, 0.0)));
    return std::min<uint64_t>(idx, in.visibleFirst + in.visibleCount - 1);
}

// The card's texts are written only when what they show changed: a print elsewhere, or the
// pointer on the same bar, leaves them as they were.
uint64_t ChartCrosshair::cardInputKey(const ChartCrosshairInputs& in, uint64_t idx) {
    const auto* r = in.rows;
    const uint64_t count = in.rowCount;
    // Zero means that there is no card for this row. It also guards the reads below against a row
    // outside the table.
    if (!r || count == 0 || idx < in.visibleFirst || idx >= in.visibleFirst + in.visibleCount || idx >= count)
        return 0;
    const uint64_t j = std::min({idx, in.visibleFirst + in.visibleCount - 1, count - 1});
    // Larger numbers are milliseconds already; the others are seconds and are scaled up.
    const int64_t ms = r[j].time > 1000000000000LL ? r[j].time : r[j].time * 1000;
    const CardValues b = cardValues(in, idx);
    FrameKey inputs;
    inputs.add(idx).addD(b.open).addD(b.high).addD(b.low).addD(b.close).addD(b.volume).addD(b.previousClose);
    inputs.addD(b.buy).addD(b.sell).add(uint64_t(ms));
    inputs.add(uint64_t(in.tfDurationMs)).flag(in.datesHidden, 0x44).add(uint64_t(in.decimals)).flag(in.realFamily, 0x52);
    inputs.add(in.themeSignature).addD(in.devicePixelRatio).addD(in.plotWidth).addD(in.plotHeight);
    // The same bar reads differently after a change of language or of the display clock, so both
    // are part of the key.
    inputs.add(qHash(currentLocale())).add(uint64_t(displayClockGeneration()));
    // The typeface's address stands for the face, so another font draws the card anew.
    inputs.add(uint64_t(reinterpret_cast<uintptr_t>(crosshairMono(10).getTypeface())));
    // A hash that happens to be 0 becomes 1, so that it is not taken for "no card".
    return inputs.h == 0 ? 1 : inputs.h;
}

// Collects what the card shows for a row that the caller has already checked, prices and volumes
// from the same source.
ChartCrosshair::CardValues ChartCrosshair::cardValues(const ChartCrosshairInputs& in, uint64_t idx) {
    const auto* r = in.rows;
    CardValues b;
    readoutValues(in, idx, b.open, b.high, b.low, b.close, b.volume);
    // The first bar has no predecessor, so its change is measured from its own open.
    b.previousClose = idx > 0 ? (in.realFamily ? r[idx - 1].close : r[idx - 1].ha_close) : b.open;
    // The same test as in readoutValues; were they to differ, the delta could belong to another
    // state of the bar than its volume.
    const bool formingRow = idx + 1 == in.rowCount && in.forming && in.forming->seeded;
    b.buy = formingRow ? in.forming->buyVolume : r[idx].buy_volume;
    b.sell = formingRow ? in.forming->sellVolume : r[idx].sell_volume;
    return b;
}

// A key over what paint draws from, so that an equal key means an equal picture. Whatever paint
// comes to depend on has to be added here. It is 0 without a mapper or theme, which paint reads
// through without a test.
uint64_t ChartCrosshair::frameKey(const ChartCrosshairInputs& in) {
    if (!in.mapper || !in.theme)
        return 0;
    const CoordinateMapper& m = *in.mapper;
    const uint64_t idx = hoveredBar(in);
    FrameKey k;
    k.add(uint64_t(int64_t(in.pointerX))).add(uint64_t(int64_t(in.pointerY))).add(uint64_t(in.width));
    // The row's x is added beside its index, because a scroll can move the bar while the pointer
    // and the index stay.
    k.add(uint64_t(in.canvasWidth)).addD(in.devicePixelRatio).add(idx).addD(m.xForRow(double(idx)));
    k.addD(m.yToPrice(float(in.pointerY))).addD(in.plotLeft).addD(in.plotTop).addD(in.plotWidth).addD(in.plotHeight);
    k.add(in.visibleFirst).add(in.visibleCount).add(in.rowCount).add(uint64_t(in.decimals));
    k.flag(in.percentScale, 0x25).flag(in.indexedScale, 0x58).addD(in.percentBase).add(uint64_t(in.tfDurationMs));
    k.flag(in.datesHidden, 0x44).flag(in.realFamily, 0x52).add(in.themeSignature);
    k.add(qHash(currentLocale())).add(uint64_t(displayClockGeneration()));
    if (in.rows && in.rowCount > 0) {
        const uint64_t j = std::min({idx, in.visibleFirst + in.visibleCount - 1, in.rowCount - 1});
        k.add(uint64_t(in.rows[j].time));
    }
    // The time pill's ground grows over the labels it meets, so their positions change the picture
    // too.
    if (in.timeLabelSpans)
        for (const QPair<float, float>& span : *in.timeLabelSpans)
            k.addD(span.first).addD(span.second);
    k.add(cardInputKey(in, idx));
    return k.h == 0 ? 1 : k.h;
}

// Draws the lines, then the price pill, the time pill and last the card, which so lies on top. The
// mapper and the theme must be set. Without rows it stops after the price pill, and for a bar out
// of view after the time pill.
void ChartCrosshair::paint(SkCanvas* canvas, const ChartCrosshairInputs& in, ChartShapedText& text) {
    const ChartTheme& theme = *in.theme;
    using ShapedText = ChartShapedText::ShapedText;
    const int W = in.width;
    const CoordinateMapper& m = *in.mapper;
    const float my = float(in.pointerY);
    const uint64_t idx = hoveredBar(in);
    // The vertical line snaps to the hovered row, while the horizontal one follows the pointer.
    const float cx = m.xForRow(double(idx));
    SkPaint line(crosshairWithAlpha(theme.fgDimmed, 0xB0));
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1);
    line.setPathEffect(crosshairDash44());
    chartVerticalLine(canvas, cx, in.plotTop, in.plotTop + in.plotHeight, line, 8);
    chartHorizontalLine(canvas, in.plotLeft, in.plotLeft + in.plotWidth, my + 0.5f, line, 8);

    const SkFont font = crosshairMono(10);
    const int d = in.decimals;
    char buf[64];
    const double q = m.yToPrice(my);
    // With a base of 200 a price of 205 reads "+2.50%" on the percent scale and "102.5" on the
    // indexed one. Without a positive base both fall back to the plain price.
    if (in.percentScale && in.percentBase > 0)
        numtext::format(buf, sizeof buf, "%+.2f%%", (q / in.percentBase - 1) * 100);
    else if (in.indexedScale && in.percentBase > 0)
        numtext::format(buf, sizeof buf, "%.1f", q / in.percentBase * 100);
    else
        numtext::format(buf, sizeof buf, "%.*f", d, q);
    SkPaint fgInk(theme.fg);
    fgInk.setAntiAlias(true);
    const ShapedText pricePill = text.shaped(font, 0, buf);
    // The axis's 64 pixels, or as wide as a price whose digits pass them (SHIB's 0.00001227).
    const float pillW = std::max(64.0f, pricePill.width + 10);
    canvas->drawRect(SkRect::MakeLTRB(float(W) - pillW, my - 7, float(W), my + 7), SkPaint(theme.borderStrong));
    if (pricePill.blob)
        canvas->drawTextBlob(pricePill.blob, float(W) - pillW + 5, my + 3, fgInk);

    const auto* r = in.rows;
    const uint64_t count = in.rowCount;
    if (!r || count == 0)
        return;
    const uint64_t j = std::min({idx, in.visibleFirst + in.visibleCount - 1, count - 1});
    const int64_t ms = r[j].time > 1000000000000LL ? r[j].time : r[j].time * 1000;
    std::tm tm{};
    displayTm(long(ms / 1000), &tm);
    char suffix[16] = {0};
    displaySuffix(long(ms / 1000), suffix, sizeof suffix);
    // Bars shorter than a day show the clock, longer ones the date. strftime names months in the C
    // library's locale, so languages other than English go through uiDate.
    if (in.tfDurationMs < 86400000 || in.datesHidden)
        std::snprintf(buf, sizeof buf, "%02d:%02d %s", tm.tm_hour, tm.tm_min, suffix);
    else if (currentLocale() == QLatin1String("en"))
        std::strftime(buf, sizeof buf, "%b %d", &tm);
    else
        std::snprintf(
            buf, sizeof buf, "%s",
            uiDate(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QStringLiteral("MMM dd")).toUtf8().constData());
    const ShapedText timeText = text.shaped(font, 0, buf);
    const float bottom = in.plotTop + in.plotHeight;
    // A plot too narrow for the pill gets none. The test also keeps the clamp's upper bound above
    // its lower one.
    if (in.plotWidth > timeText.width + 12) {
        const float left =
            std::clamp(cx - (timeText.width + 10) / 2, in.plotLeft, in.plotLeft + in.plotWidth - timeText.width - 10);
        // An axis label the pill only half hides would read as part of its time ("09:37 ET 0"):
        // the pill's ground takes in every label it meets.
        float groundLeft = left, groundRight = left + timeText.width + 10;
        // With the pill at 130 to 170 and a label at 100 to 140, the ground becomes 100 to 170
        // while the time stays where it was. Each label is tested against the ground as widened so
        // far.
        if (in.timeLabelSpans)
            for (const QPair<float, float>& span : *in.timeLabelSpans)
                if (span.first < groundRight && span.second > groundLeft) {
                    groundLeft = std::min(groundLeft, span.first);
                    groundRight = std::max(groundRight, span.second);
                }
        // Down to the axis labels' descenders, so the ground hides every stroke of one it meets.
        canvas->drawRect(SkRect::MakeLTRB(groundLeft, bottom + 2, groundRight, bottom + 17),
                         SkPaint(theme.borderStrong));
        if (timeText.blob)
            canvas->drawTextBlob(timeText.blob, left + 5, bottom + 13, fgInk);
    }
    if (idx < in.visibleFirst || idx >= in.visibleFirst + in.visibleCount || idx >= count)
        return;

    // The bar readout card, rendered once per content into an image at the device ratio.
    const float dpr = in.devicePixelRatio;
    // First of two checks: equal inputs skip even the formatting. When they differ, renderCard
    // compares the finished texts before it draws.
    const uint64_t inputs = cardInputKey(in, idx);
    if (!m_readoutCard || inputs != m_readoutInputKey)
        renderCard(in, idx, cardValues(in, idx), ms, inputs);
    if (m_readoutCard) {
        const SkISize base = canvas->getBaseLayerSize();
        // The canvas's real pixel ratio, which may differ from the one the card was drawn for: a
        // base layer 1600 wide for a canvas of 800 gives 2.
        const float dev = in.canvasWidth > 0 ? float(base.width()) / float(in.canvasWidth) : dpr;
        canvas->save();
        // The image is already in device pixels. Under the canvas's own scale it would be enlarged
        // a second time, so the matrix is dropped and a scale set only where the two ratios
        // differ.
        canvas->resetMatrix();
        if (std::abs(dev - dpr) > 1e-3f)
            canvas->scale(dev / dpr, dev / dpr);
        // Rounded down to a whole logical pixel and then to a whole image pixel, so the text is
        // not smeared between pixels. With plotLeft 10.6 and a ratio of 1.25 that is 14, then 17.
        canvas->drawImage(m_readoutCard, std::floor(std::floor(in.plotLeft + 4) * dpr),
                          std::floor(std::floor(in.plotTop + 4) * dpr));
        canvas->restore();
    }
}

// Formats the texts, hashes them with the colours and the theme, and draws only if that hash is
// new or there is no image. A price change too small for the shown decimals therefore keeps the
// image and only records the new input key.
void ChartCrosshair::renderCard(const ChartCrosshairInputs& in, uint64_t idx, const CardValues& values, int64_t ms,
                                uint64_t inputKey) {
    const double o = values.open, h = values.high, l = values.low, c = values.close, v = values.volume,
                 pc = values.previousClose, buy = values.buy, sell = values.sell;
    const ChartTheme& theme = *in.theme;
    const SkFont font = crosshairMono(10);
    const int d = in.decimals;
    std::tm tm{};
    char suffix[16] = {0};
    displaySuffix(long(ms / 1000), suffix, sizeof suffix);
    // Coloured against the previous close, not the bar's own open; an unchanged close counts as
    // up.
    const uint32_t cc = c >= pc ? theme.up : theme.down;
    char texts[7][48];
    numtext::format(texts[0], 24, "%.*f", d, o);
    numtext::format(texts[1], 24, "%.*f", d, h);
    numtext::format(texts[2], 24, "%.*f", d, l);
    numtext::format(texts[3], 24, "%.*f", d, c);
    // A previous close of 50 and a close of 51 read "+1.00 (+2.00%)" at two decimals. A previous
    // close of 0 gives 0 % instead of a division by zero.
    numtext::format(texts[4], 40, "%+.*f (%+.2f%%)", d, c - pc, pc != 0 ? (c - pc) / pc * 100 : 0.0);
    numtext::format(texts[5], 24, "%.0f", v);
    const double delta = buy - sell;
    // Whole deltas are shown without decimals, others with two. The small tolerance keeps rounding
    // noise in a sum from counting as a fraction.
    const bool fractional = std::abs(delta - std::round(delta)) > 1e-9;
    // Values that would round to nothing are written as a plain "0": 0.004 would otherwise read
    // "+0.00".
    const bool zero = fractional ? std::abs(delta) < 0.005 : std::abs(delta) < 0.5;
    const bool split = std::max(buy, sell) > 0;
    uint32_t dc = theme.fgMuted;
    // Volume without any buy or sell part means that the split is not known, which is not the same
    // as a delta of zero.
    if (v > 0 && !split) {
        std::snprintf(texts[6], 24, "--");
    } else if (zero) {
        std::snprintf(texts[6], 24, "0");
    } else {
        numtext::format(texts[6], 24, "%+.*f", fractional ? 2 : 0, delta);
        if (split)
            dc = delta > 0 ? theme.up : theme.down;
    }
    char header[96];
    displayTm(long(ms / 1000), &tm);
    // Month and day names in the language of the moment; the clock as it is.
    const QDate headerDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // Intraday cards show day and clock, or the clock alone when dates are hidden. Longer bars
    // show weekday and full date.
    if (in.tfDurationMs < 86400000 || in.datesHidden) {
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
        const QByteArray day =
            in.datesHidden ? QByteArray() : uiDate(headerDate, QStringLiteral("MMM dd")).toUtf8() + "  ";
        std::snprintf(header, sizeof header, "%s%s %s", day.constData(), clock, suffix);
    } else {
        std::snprintf(header, sizeof header, "%s",
                      uiDate(headerDate, QStringLiteral("ddd MMM dd yyyy")).toUtf8().constData());
    }
    // The value names: prices keep their letters, the rest is looked up.
    static const char* const kLabels[7] = {"O", "H", "L", "C", QT_TR_NOOP("CHG"), QT_TR_NOOP("VOL"), QT_TR_NOOP("DLT")};
    QByteArray labels[7];
    for (int i = 0; i < 7; ++i)
        labels[i] = i < 4 ? QByteArray(kLabels[i]) : tr_(kLabels[i]).toUtf8();
    uint64_t key = 1469598103934665603ull;
    // The extra step after each string marks its end. Without it "1" followed by "23" would hash
    // like "12" followed by "3".
    const auto mix = [&key](const char* s) {
        for (; *s; ++s)
            key = (key ^ uint8_t(*s)) * 1099511628211ull;
        key = (key ^ 0x1F) * 1099511628211ull;
    };
    mix(header);
    for (const auto& t : texts)
        mix(t);
    for (const QByteArray& t : labels)
        mix(t.constData());
    // The colours are mixed in because they can change while each text stays the same.
    key = (key ^ cc) * 1099511628211ull;
    key = (key ^ dc) * 1099511628211ull;
    key = (key ^ in.themeSignature) * 1099511628211ull;
    const float dpr = in.devicePixelRatio;
    // A small plot gets the values in rows of pairs across its top instead of the tall card,
    // which there covered half the bars; the time stays on the axis pill.
    const bool compact = !fitsChartCorner(kCardFullWidth, kCardFullHeight, in.plotWidth, in.plotHeight, kCardShare);
    // Leaves 4 px on either side, as paint sets the card 4 px into the plot, but never less than
    // 60 to wrap in.
    const float compactRoom = std::max(60.0f, in.plotWidth - 8);
    // Only the compact card depends on the plot's width, through its wrapping. The full card mixes
    // in 0, and the + 1 keeps a compact one from ever doing so. Fractions are cut off, so rooms of
    // 300.2 and 300.7 share an image.
    key = (key ^ (compact ? uint64_t(compactRoom) + 1 : 0)) * 1099511628211ull;
    const uint32_t colors[7] = {theme.fg, theme.fg, theme.fg, cc, cc, theme.fgMuted, dc};
    if (compact && (!m_readoutCard || key != m_readoutKey)) {
        // The pairs flow left to right and wrap where the plot ends.
        float widths[7];
        int line[7];
        float at[7];
        int lines = 1;
        float x = 8, cw = 0;
        for (int i = 0; i < 7; ++i) {
            const float name = font.measureText(labels[i].constData(), size_t(labels[i].size()), SkTextEncoding::kUTF8);
            widths[i] = name + 4 + font.measureText(texts[i], std::strlen(texts[i]), SkTextEncoding::kUTF8);
            // The test x > 8 keeps the first pair of a line from wrapping. A pair wider than the
            // room stays on its line instead of leaving an empty one above it.
            if (x > 8 && x + widths[i] + 8 > compactRoom) {
                ++lines;
                x = 8;
            }
            line[i] = lines - 1;
            at[i] = x;
            x += widths[i] + 12;
            // Takes back the gap after the last pair and puts the right margin in its place. The
            // widest line sets the card's width.
            cw = std::max(cw, x - 12 + 8);
        }
        // Two lines give 32 px, with their baselines at 14 and 27.
        const float ch = 6 + 13.0f * float(lines);
        // One pixel more each way, so the rim's right and bottom strokes fall inside the image. If
        // no surface can be made, the old image and its key stay.
        if (sk_sp<SkSurface> s = SkSurfaces::Raster(
                SkImageInfo::MakeN32Premul(int(std::ceil((cw + 1) * dpr)), int(std::ceil((ch + 1) * dpr))))) {
            SkCanvas* k = s->getCanvas();
            k->clear(SK_ColorTRANSPARENT);
            k->scale(dpr, dpr);
            SkPaint panel(crosshairWithAlpha(theme.bgPanel, 0xF0));
            panel.setAntiAlias(true);
            k->drawRect(SkRect::MakeLTRB(0, 0, cw, ch), panel);
            SkPaint rim(theme.borderStrong);
            rim.setStyle(SkPaint::kStroke_Style);
            // In Skia a stroke width of 0 is a hairline, one device pixel wide at any scale.
            rim.setStrokeWidth(0);
            k->drawRect(SkRect::MakeLTRB(0, 0, cw, ch), rim);
            for (int i = 0; i < 7; ++i) {
                const float by = 14.0f + 13.0f * float(line[i]);
                SkPaint lab(theme.fgMuted);
                lab.setAntiAlias(true);
                k->drawString(labels[i].constData(), at[i], by, font, lab);
                SkPaint val(colors[i]);
                val.setAntiAlias(true);
                const float name = font.measureText(labels[i].constData(), size_t(labels[i].size()), SkTextEncoding::kUTF8);
                k->drawString(texts[i], at[i] + name + 4, by, font, val);
            }
            s->endPainting();
            m_readoutCard = s->makeImageSnapshot();
            // Set only once the image exists, so the key always describes the image held.
            m_readoutKey = key;
        }
    }
    if (!compact && (!m_readoutCard || key != m_readoutKey)) {
        float cw = measureAscii(font, header, std::strlen(header));
        for (int i = 0; i < 7; ++i) {
            // A value name longer than the English ones widens the card rather than meet its value.
            const float name = font.measureText(labels[i].constData(), size_t(labels[i].size()), SkTextEncoding::kUTF8);
            const float value = font.measureText(texts[i], std::strlen(texts[i]), SkTextEncoding::kUTF8);
            // 24 px are reserved for the name, and only the excess widens the card. A name of 30
            // and a value of 80 count as 86.
            cw = std::max(cw, value + std::max(0.0f, name - 24));
        }
        // The 16 is the two side margins, the 32 the name's 24 and a gap of 8. The row above makes
        // a card of 134: its name ends at 38 and its value starts at 46.
        cw += 32 + 16;
        if (sk_sp<SkSurface> s = SkSurfaces::Raster(
                SkImageInfo::MakeN32Premul(int(std::ceil((cw + 1) * dpr)), int(std::ceil(115 * dpr))))) {
            SkCanvas* k = s->getCanvas();
            k->clear(SK_ColorTRANSPARENT);
            k->scale(dpr, dpr);
            SkPaint panel(crosshairWithAlpha(theme.bgPanel, 0xF0));
            panel.setAntiAlias(true);
            // In bands of 38 rows: a translucent fill of more than 95 rows goes to Qt's pool.
            for (float band = 0; band < 114; band += 38)
                k->drawRect(SkRect::MakeLTRB(0, band, cw, band + 38), panel);
            SkPaint rim(theme.borderStrong);
            rim.setStyle(SkPaint::kStroke_Style);
            rim.setStrokeWidth(0);
            k->drawRect(SkRect::MakeLTRB(0, 0, cw, 114), rim);
            SkPaint accent(theme.accent);
            accent.setAntiAlias(true);
            drawCachedText(k, header, 8, 15, font, accent);
            for (int i = 0; i < 7; ++i) {
                // The seven baselines run from 29 to 107, below the header's at 15 and inside the
                // 114 px card.
                const float by = 29.0f + 13.0f * float(i);
                SkPaint lab(theme.fgMuted);
                lab.setAntiAlias(true);
                k->drawString(labels[i].constData(), 8, by, font, lab);
                SkPaint val(colors[i]);
                val.setAntiAlias(true);
                const float vw = font.measureText(texts[i], std::strlen(texts[i]), SkTextEncoding::kUTF8);
                // Set from the right edge, so the values end in one column.
                k->drawString(texts[i], cw - 8 - vw, by, font, val);
            }
            s->endPainting();
            m_readoutCard = s->makeImageSnapshot();
            m_readoutKey = key;
        }
    }
    // The inputs are remembered only if the image really shows these texts. After a failed drawing
    // the key is 0, which cardInputKey never gives for a visible bar, so the next paint tries
    // again.
    m_readoutInputKey = m_readoutCard && m_readoutKey == key ? inputKey : 0;
}

} // namespace quorvane
