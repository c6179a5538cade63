// Painting of the footprint window: frame and header, the layout, the price grid, the point
// of control ribbons, the cells with their volume bars, numbers and marks, stack zones, gamma
// levels and volume spikes. Cells are clipped to the plot so that zoomed or panned rows never
// cover the header chips the trader clicks.
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/footprint/FootprintFrame.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/gamma/GexPayload.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "market/Instruments.h"
#include "orderflow/PanelHeader.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "orderflow/flowkit/ProfileHistoryPoll.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/skia_text.h"
#include "market/BarTime.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// The tallest a cell grows before the trader zooms.
constexpr double kFpTallestRowPx = 24.0;

} // namespace

SkFont fpMono(float size, bool bold) {
    SkFont f(monoTypeface(), size);
    f.setEmbolden(bold);
    return f;
}

void fpText(SkCanvas* c, const QByteArray& text, float x, float y, const SkFont& font, uint32_t colour) {
    SkPaint p;
    p.setAntiAlias(true);
    p.setColor(colour);
    drawCachedText(c, text.constData(), x, y, font, p);
}

// The width is measured with the font that draws the text, so the last glyph ends at the given
// edge.
void fpTextRight(SkCanvas* c, const QByteArray& text, float right, float y, const SkFont& font, uint32_t colour) {
    fpText(c, text, right - measureAscii(font, text.constData(), text.size()), y, font, colour);
}

void fpRect(SkCanvas* c, float l, float t, float r, float b, uint32_t colour) {
    SkPaint p;
    p.setColor(colour);
    c->drawRect(SkRect::MakeLTRB(l, t, r, b), p);
}

void fpLine(SkCanvas* c, float x0, float y0, float x1, float y1, uint32_t colour, float width) {
    SkPaint p;
    p.setColor(colour);
    p.setStroke(true);
    p.setStrokeWidth(width);
    c->drawLine(x0, y0, x1, y1, p);
}

// Rounds before testing the sign, so -0.4 gives a plain 0 and not -0, while 12.6 gives +13. A
// negative value gets its minus from the number formatting.
QByteArray fpSigned(double v) {
    const double whole = std::round(v);
    return whole == 0 ? QByteArray("0") : (whole > 0 ? "+" : "") + numtext::fixed(whole, 0).toUtf8();
}

namespace {

// The table is indexed by the level's kind; a kind outside 0 to 8 gets a neutral grey instead of
// reading past the end.
uint32_t fpGexColour(int kind) {
    static constexpr uint32_t kColours[] = {0xff4090e0, 0xffe04060, 0xffe08820, 0xffa0a0a0, 0xffe0c040,
                                            0xff6fbfb8, 0xff6fbfb8, 0xffb08ae0, 0xffd9b36b};
    return kind >= 0 && kind < 9 ? kColours[kind] : 0xff9aa0aa;
}

// Packs the colour as ARGB with the alpha given here; the QColor's own alpha is ignored.
uint32_t fpWithAlpha(const QColor& c, uint32_t alpha) {
    return alpha << 24 | static_cast<uint32_t>(c.red()) << 16 | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue());
}

// Exponential averages seeded by the running mean of their first values.
std::vector<double> fpAverage(const std::vector<double>& v, int seedLast, double k) {
    std::vector<double> out(v.size());
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // Indices 0 to seedLast hold the running mean, and later ones mix k of the new value with
        // the previous average. With seedLast 7 and k 0.2, the ninth value is the first weighted
        // one. seedLast must be at least 0, or the first step would read before the start.
        if (static_cast<int>(i) <= seedLast) {
            sum += v[i];
            out[i] = sum / static_cast<double>(i + 1);
        } else {
            out[i] = k * v[i] + (1 - k) * out[i - 1];
        }
    }
    return out;
}

} // namespace

// Gives the rows to draw for any bar: the merged forming rows for the last bar once paintScene has
// built them, otherwise a copy of the engine's rows. Calls for the last bar must therefore come
// after the forming step.
std::vector<FootprintV2VapRowView> FootprintFrame::rowsOf(size_t workspaceIndex) const {
    // Adding one to the index, rather than subtracting one from the size, avoids wrapping round
    // when there are no bars.
    if (workspaceIndex + 1 == bars.size() && formingBuilt)
        return forming;
    std::vector<FootprintV2VapRowView> rows;
    const auto engineRows = FootprintV2Workspace::rows(bars[workspaceIndex]);
    rows.reserve(engineRows.size());
    for (const QuorvaneFootprintV2VapRow& r : engineRows)
        rows.push_back({r.price, r.buy_volume, r.sell_volume, r.trade_count});
    return rows;
}

// The size is stored before the scene is painted because the hover readout places its box by it,
// and mousePressEvent later uses it to find the price axis.
void FootprintV2Window::paintEvent(QPaintEvent*) {
    m_surfaceWidth = width();
    m_surfaceHeight = height();
    m_frame.paint(
        this, [this](SkCanvas* canvas, int w, int h) { paintScene(canvas, w, h); },
        currentThemeRef() == Theme::Light ? QColor(Qt::white) : QColor(0x06, 0x06, 0x07));
}

// The order matters: visible bars, header, forming rows, layout, then drawing. On the way it
// stores the chip rectangles and the layout that the mouse handlers read until the next paint.
void FootprintV2Window::paintScene(SkCanvas* canvas, int w, int h) {
    const bool light = currentThemeRef() == Theme::Light;
    canvas->clear(light ? 0xFFFFFFFF : 0xff060607);
    FootprintFrame f;
    f.W = static_cast<float>(w);
    f.H = static_cast<float>(h);
    // The decimals come from the symbol and work without a workspace; the row height comes from
    // the workspace's own tick, which is 0 when there is none.
    f.p = orderflowPriceDecimals(tickSizeForSymbol(m_symbol));
    f.tick = hasWorkspace() ? m_workspace->tickSize() : 0;

    // Visible bars.
    if (hasWorkspace()) {
        const auto all = m_workspace->bars();
        f.bars = all;
        const qint64 n = static_cast<qint64>(all.size());
        m_barCount = n;
        const qint64 wanted = std::clamp(m_visibleBars, 4, 60);
        const qint64 m = std::min(n, wanted);
        // With 100 bars and 40 wanted, following gives 60, and a stored scroll start is held
        // within 0 to 60. When all the bars fit, the scroll start is ignored.
        f.first = (m_followLatest || wanted >= n) ? n - m : std::clamp<qint64>(m_scrollStart, 0, n - m);
        for (qint64 i = f.first; i < f.first + m; ++i) {
            const QuorvaneFootprintV2Bar& b = all[static_cast<size_t>(i)];
            FootprintFrame::Visible v;
            v.index = static_cast<size_t>(i);
            v.time = barTimeSeconds(b.time);
            v.high = b.high;
            v.low = b.low;
            v.close = b.close;
            // Only the newest bar is stretched by live prints, so a trade outside its built range
            // still falls within the plot.
            if (i == n - 1 && m_live.active()) {
                // The live range holds market prices only (crude's below zero among them).
                v.high = std::max(v.high, m_live.high());
                v.low = std::min(v.low, m_live.low());
                // The last trade becomes the close only if it passes as a price of this symbol;
                // otherwise the built close stays.
                if (isMarketPriceOf(m_lastTradePrice, m_symbol))
                    v.close = m_lastTradePrice;
            }
            f.visible.push_back(v);
        }
    } else {
        m_barCount = 0;
    }

    // Header.
    char pill[40] = {0};
    uint32_t pillColour = 0xffff6b35;
    // If no pill applies, its text is emptied, so the header gets an empty string rather than
    // whatever the buffer holds.
    if (!orderflowDataTruthPill(m_symbol, !f.visible.empty(), m_poll->enabled(), m_poll->lastMs(), m_poll->failed(), pill,
                                sizeof pill, &pillColour))
        pill[0] = '\0';
    // The header items hold bare pointers into these byte arrays, so the arrays must live until
    // paintPanelHeader returns. That is why they are declared here and not inside the branches
    // that fill them.
    QByteArray lastText, barsText;
    const QByteArray numText = tr_("NUM").toUtf8();
    const QByteArray gexText = tr_("GEX").toUtf8();
    const QByteArray filterText = tr_("FILT").toUtf8();
    const QByteArray subtitleText = tr_("VOL \u00b7 FOOTPRINT").toUtf8();
    // There is room for exactly the five possible items; a further chip needs a larger array.
    hdr::HeaderItem items[5];
    int count = 0;
    if (!f.visible.empty()) {
        lastText = tr_("LAST %1").arg(numtext::number(f.visible.back().close, 'f', f.p)).toUtf8();
        items[count++] = hdr::HeaderItem{1, hdr::Chip, lastText.constData(), hdr::kValue, 0};
    }
    // The ids 2, 3 and 4 are matched again below, where the header's hit list is turned into click
    // rectangles.
    items[count++] =
        hdr::HeaderItem{2, hdr::Chip, numText.constData(), m_numbersOnly ? hdr::kAccentMag : hdr::kMuted, 1};
    items[count++] =
        hdr::HeaderItem{3, hdr::Chip, gexText.constData(), m_gexEnabled ? hdr::kAccentMag : hdr::kMuted, 1};
    if (m_clusterFilterOn)
        items[count++] = hdr::HeaderItem{4, hdr::Chip, filterText.constData(), hdr::kAccentMag, 1};
    if (!f.visible.empty()) {
        const int bars = static_cast<int>(f.visible.size());
        barsText = (bars == 1 ? tr_("1 BAR") : trCountArg("1 BAR", "%1 BARS", bars)).toUtf8();
        items[count++] = hdr::HeaderItem{5, hdr::Chip, barsText.constData(), hdr::kMuted, 0};
    }
    const QByteArray symbolUtf8 = m_symbol.toUtf8();
    hdr::HeaderSpec spec;
    spec.symbol = symbolUtf8.constData();
    spec.subtitle = subtitleText.constData();
    spec.background = m_theme.bgPanel;
    spec.symbolColor = m_theme.accent;
    spec.pillText = pill;
    spec.pillColor = pillColour;
    spec.items = items;
    spec.itemCount = count;
    spec.bottomRule = 1;
    const hdr::HeaderHits hits = hdr::paintPanelHeader(canvas, f.W, spec);
    const auto toRect = [](const hdr::HeaderRect& r) { return QRectF(r.x, r.y, r.w, r.h); };
    m_symbolRect = toRect(hits.symbolRect);
    // Emptied first, because the filter chip is missing while the filter is off and its old
    // rectangle would go on taking clicks.
    m_numChipRect = m_gexChipRect = m_filterChipRect = QRectF();
    for (int i = 0; i < hits.hitCount; ++i) {
        const QRectF r = toRect(hits.hits[i].rect);
        if (hits.hits[i].id == 2)
            m_numChipRect = r;
        else if (hits.hits[i].id == 3)
            m_gexChipRect = r;
        else if (hits.hits[i].id == 4)
            m_filterChipRect = r;
    }

    // With nothing to draw, the stored layout no longer describes the screen, so updateHover must
    // not use it. The message prefers a build error to a missing history, and either to the plain
    // waiting text.
    if (f.visible.empty()) {
        m_layoutValid = false;
        m_hoverValid = false;
        const QString message = !m_buildError.isEmpty() ? m_buildError
                                : !m_historyGap.isEmpty() ? m_historyGap
                                                          : tr_("AWAITING TICK DATA");
        const QByteArray text = message.toUtf8();
        const SkFont font = cjkFontFor(fpMono(14), text.constData());
        SkPaint ink(m_theme.fgMuted);
        ink.setAntiAlias(true);
        // The engine's reason for refusing a history can be a long sentence: it is fitted to the
        // window (smaller, then elided at its end), never cut off at both edges.
        drawFittedText(canvas, text.constData(), 12, f.W - 24, f.H / 2, font, ink, CaptionAlign::Centre, 0.6f);
        return;
    }

    // Forming rows: the last bar's engine rows merged with the live prints.
    if (f.tick > 0 && m_live.active()) {
        // There is at least one visible bar here, so the last bar exists. The merge is done once
        // per paint and rowsOf hands out the result.
        f.forming = m_live.formingRows(FootprintV2Workspace::rows(f.bars.back()), f.tick);
        f.formingBuilt = true;
    }

    // Layout.
    const float plotHeight = f.H - 184;
    // Only the visible bars set the price range, with the live high and low already included, so
    // scrolling refits the scale.
    double hi = f.visible.front().high, lo = f.visible.front().low;
    for (const auto& v : f.visible) {
        hi = std::max(hi, v.high);
        lo = std::min(lo, v.low);
    }
    // A margin of 6 percent above and below, and never zero: a range of 10 gets 0.6 on each side.
    double pad = std::max((hi - lo) * 0.06, 0.01);
    // A bar of one or two prices (a quiet open, a thin symbol) spans less than a tick: its one
    // cell grew taller than the plot, the last-price tag with it, and the axis read the same
    // price twice at prices the market never quotes. The unzoomed plot shows at least enough
    // ticks that a row stays a row.
    if (const double fewest = f.tick * static_cast<double>(plotHeight) / kFpTallestRowPx;
        f.tick > 0 && (hi - lo) + 2 * pad < fewest)
        pad = (fewest - (hi - lo)) / 2;
    // For example, a tick of 0.25 on a plot 480 high needs at least 5 points. A bar with a single
    // price then gets a pad of 2.5, which makes 20 rows of 24 pixels.
    const double span = (hi + pad) - (lo - pad);
    // The pan shifts the centre by a share of the unzoomed span, and the zoom then narrows the
    // range around that centre, so neither setting changes the other.
    const double centre = ((hi + pad) + (lo - pad)) / 2 + m_panY * span;
    const double half = span * 0.5 / std::max(m_zoomY, 0.2f);
    m_priceTop = static_cast<float>(centre + half);
    m_priceBottom = static_cast<float>(centre - half);
    // Taken from the stored floats and not from the doubles, so that drawing and updateHover
    // convert prices with the same numbers.
    f.range = static_cast<double>(m_priceTop) - static_cast<double>(m_priceBottom);
    // 228 is the left margin of 8 and the 220 kept free on the right. The 184 taken from the
    // height is likewise the 28 above the plot and the 156 below it. These figures must change
    // together.
    const float plotWidth = f.W - 228;
    m_columnStep = plotWidth / static_cast<float>(f.visible.size());
    // With few bars the columns grow but the cells stop at 90 pixels, which leaves a gap to the
    // right of each.
    m_cellWidth = std::min(m_columnStep, 90.0f);
    m_plotLeft = 8;
    m_plotTop = 28;
    m_plotHeight = plotHeight;
    f.plotRight = f.W - 220;
    f.plotBottom = f.H - 156;
    m_panPlotHeight = m_plotHeight;
    m_visibleCols = static_cast<int>(f.visible.size());
    m_firstVisibleIndex = f.first;
    // Tells updateHover that it may divide by these values; a window too small for a plot turns
    // hovering off.
    m_layoutValid = m_cellWidth > 0.5f && f.range > 0 && m_plotHeight > 4;
    f.priceTop = m_priceTop;
    f.plotHeight = m_plotHeight;
    f.step = m_columnStep;
    f.cellW = m_cellWidth;

    // Price grid.
    for (float g : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
        // Six lines at fixed fifths of the plot; their prices follow from the range and need not
        // fall on a tick.
        const float y = 28 + m_plotHeight * g;
        fpLine(canvas, 8, y, f.W - 56, y, 0xff1a1a1f, 1);
        // The lowest price stands above its line: below it the statistics table begins.
        fpText(canvas, numtext::fixed(m_priceTop - f.range * g, f.p).toUtf8(), f.W - 50, g < 1.0f ? y + 4 : y - 3,
               fpMono(9.5f), m_theme.fgDimmed);
    }

    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(8, 28, f.plotRight, f.plotBottom));

    // Point-of-control ribbons.
    if (f.visible.size() > 1) {
        // The averages run over every bar of the workspace, not just the visible ones, so the
        // ribbons keep their values while the trader scrolls. They use the built rows, so live
        // prints do not move them.
        std::vector<double> source(f.bars.size());
        for (size_t i = 0; i < f.bars.size(); ++i) {
            const auto rows = FootprintV2Workspace::rows(f.bars[i]);
            // A bar without rows, or with an index outside them, contributes its close instead.
            source[i] =
                !rows.empty() && f.bars[i].poc_index < rows.size() ? rows[f.bars[i].poc_index].price : f.bars[i].close;
        }
        // The weights are 2 / (N + 1) for N of 9, 21 and 50: 2/10, 2/22 and 2/51.
        const std::vector<double> a9 = fpAverage(source, 7, 0.2);
        const std::vector<double> a21 = fpAverage(source, 19, 1.0 / 11.0);
        const std::vector<double> a50 = fpAverage(source, 48, 2.0 / 51.0);
        const struct {
            const std::vector<double>* a;
            const std::vector<double>* b;
            uint32_t ca, cb;
        } pairs[] = {{&a9, &a21, 0xffe0b86a, 0xffe06a6a}, {&a21, &a50, 0xff4aa8c0, 0xffb88ac8}};
        for (const auto& pr : pairs) {
            SkPaint band;
            for (size_t i = 0; i + 1 < f.visible.size(); ++i) {
                const size_t i0 = f.visible[i].index, i1 = f.visible[i + 1].index;
                const float x0 = 8 + (static_cast<float>(i) + 0.5f) * f.step, x1 = x0 + f.step;
                // A segment is blue when the faster average is above the slower one at both ends,
                // red when it is above at neither, and grey where the two cross.
                const bool up0 = (*pr.a)[i0] > (*pr.b)[i0], up1 = (*pr.a)[i1] > (*pr.b)[i1];
                band.setColor(up0 && up1 ? 0x183b82f6 : (!up0 && !up1) ? 0x18ef4444 : 0x10404050);
                SkPath path;
                path.moveTo(x0, f.y((*pr.a)[i0]))
                    .lineTo(x1, f.y((*pr.a)[i1]))
                    .lineTo(x1, f.y((*pr.b)[i1]))
                    .lineTo(x0, f.y((*pr.b)[i0]))
                    .close();
                canvas->drawPath(path, band);
            }
            for (const auto& [series, colour] : {std::pair{pr.a, pr.ca}, std::pair{pr.b, pr.cb}}) {
                SkPath line;
                for (size_t i = 0; i < f.visible.size(); ++i) {
                    const float x = 8 + (static_cast<float>(i) + 0.5f) * f.step;
                    const float y = f.y((*series)[f.visible[i].index]);
                    if (i == 0)
                        line.moveTo(x, y);
                    else
                        line.lineTo(x, y);
                }
                SkPaint stroke;
                stroke.setAntiAlias(true);
                stroke.setColor(colour);
                stroke.setStroke(true);
                stroke.setStrokeWidth(1);
                canvas->drawPath(line, stroke);
            }
        }
    }

    // Cells, bar by bar.
    m_imbalanceMarks = 0;
    struct StackZone {
        float x, top, bottom;
        bool buy;
    };
    // Collected while the cells are drawn and painted after all of them, because a zone runs right
    // across later bars whose cells would otherwise cover it.
    std::vector<StackZone> stacks;
    f.barDelta.assign(f.visible.size(), 0);
    f.barVolume.assign(f.visible.size(), 0);
    f.finishDelta.assign(f.visible.size(), 0);
    for (size_t vi = 0; vi < f.visible.size(); ++vi) {
        const float x0 = 8 + static_cast<float>(vi) * f.step;
        const std::vector<FootprintV2VapRowView> rows = f.rowsOf(f.visible[vi].index);
        std::vector<double> totals;
        double barBuy = 0, barSell = 0;
        size_t pocRow = 0;
        // Starting at -1 lets the first row count even with no volume. The strict comparison below
        // keeps the first row among equals.
        double pocTotal = -1;
        for (size_t r = 0; r < rows.size(); ++r) {
            const double t = rows[r].buyVolume + rows[r].sellVolume;
            if (t > 0)
                totals.push_back(t);
            barBuy += rows[r].buyVolume;
            barSell += rows[r].sellVolume;
            if (t > pocTotal) {
                pocTotal = t;
                pocRow = r;
            }
            // Each traded row overwrites the value, so what remains is the delta of the last row
            // that traded.
            if (t > 0)
                f.finishDelta[vi] = rows[r].buyVolume - rows[r].sellVolume;
        }
        f.barDelta[vi] = barBuy - barSell;
        f.barVolume[vi] = barBuy + barSell;
        std::sort(totals.begin(), totals.end());
        // A big print is at least three times the median traded row and at least 30. Totals of 5,
        // 12 and 40 give a limit of 36, so the 40 is marked. A bar without trades gets a limit
        // that no row reaches.
        const double bigPrint = totals.empty() ? 1e18 : std::max(totals[totals.size() / 2] * 3, 30.0);
        // Volume bars are measured against the busiest row of their own bar, so their widths do
        // not compare between bars. The floor of 1 avoids dividing by zero.
        const double scale = std::max(1.0, pocTotal);
        const std::vector<int> sides = imbalanceSides(rows, f.tick, m_imbRatio, m_imbMinVolume);
        for (size_t r = 0; r < rows.size(); ++r) {
            const FootprintV2VapRowView& row = rows[r];
            // Screen y grows downwards, so the upper edge belongs to the price one tick higher.
            // Rows squeezed below a pixel are still drawn one pixel high.
            const float top = f.y(row.price + f.tick), bottom = f.y(row.price);
            const float ch = std::max(bottom - top, 1.0f);
            const float mid = top + ch / 2;
            const double buy = row.buyVolume, sell = row.sellVolume;
            if (!m_numbersOnly && ch >= 1) {
                // The bar grows leftwards from the cell's right edge. The least width of 8 percent
                // keeps small rows visible.
                const float frac = std::max(static_cast<float>(std::clamp((buy + sell) / scale, 0.0, 1.0)), 0.08f);
                const uint32_t colour = buy > sell   ? fpWithAlpha(kLong, 0xcc)
                                        : sell > buy ? fpWithAlpha(kShort, 0xcc)
                                                     : 0x70555560;
                fpRect(canvas, x0 + f.cellW * (1 - frac), top, x0 + f.cellW, top + ch, colour);
            }
            // Figures need a cell at least 30 wide and 4.5 high. Their size follows the row, 7.5
            // for a row of 8 pixels, and stops at 11.
            if (f.cellW >= 30 && ch >= 4.5f) {
                const float size = ch >= 11.5f ? 11.0f : std::max(ch - 0.5f, 5.5f);
                const SkFont font = fpMono(size);
                const float base = mid + 0.34f * size;
                // Each figure keeps to its part of the cell: set smaller, or the missing mark, when
                // it is wider than the part (a five-digit level in a narrow column).
                SkPaint ink(0xfff5f5f5);
                ink.setAntiAlias(true);
                // The sell figure gets the left 40 percent of the cell and the buy figure the
                // rest; the other views centre one figure over the whole width.
                if (m_cellView == CellView::BidAsk) {
                    drawFittedFigure(canvas, numtext::fixed(std::round(sell), 0).toUtf8().constData(), x0 + 1,
                                     0.4f * f.cellW - 3, base, font, ink);
                    drawFittedFigure(canvas, numtext::fixed(std::round(buy), 0).toUtf8().constData(),
                                     x0 + 0.4f * f.cellW + 2, 0.6f * f.cellW - 4, base, font, ink);
                } else {
                    const QByteArray t = m_cellView == CellView::Delta
                                             ? fpSigned(buy - sell)
                                             : numtext::fixed(std::round(buy + sell), 0).toUtf8();
                    drawFittedFigure(canvas, t.constData(), x0 + 1, f.cellW - 2, base, font, ink, CaptionAlign::Centre);
                }
            }
            // Only marks really drawn are counted, so imbalanceMarks() can fall when rows shrink
            // below 3 pixels.
            if (sides[r] != 0 && ch >= 3) {
                const float s = std::min(ch - 1, 6.0f);
                fpRect(canvas, x0, mid - s / 2, x0 + s, mid + s / 2, sides[r] > 0 ? 0xff3b82f6 : 0xffef4444);
                ++m_imbalanceMarks;
            }
            if (f.cellW >= 4 && ch >= 2 && buy + sell >= bigPrint) {
                const float rad = std::clamp(0.35f * ch, 2.5f, 5.0f);
                SkPaint dot;
                dot.setAntiAlias(true);
                // One side must lead by more than 10 percent to colour the dot: 60 against 50 is a
                // buy, 52 against 50 stays yellow.
                dot.setColor(buy > 1.1 * sell ? 0xff3e9bff : sell > 1.1 * buy ? 0xffff4d6e : 0xfffcc400);
                canvas->drawCircle(x0 + rad + 1.5f, mid, rad, dot);
                dot.setColor(0x80000000);
                dot.setStroke(true);
                dot.setStrokeWidth(0.7f);
                canvas->drawCircle(x0 + rad + 1.5f, mid, rad, dot);
            }
            // This comes after the figures and marks so that the dark veil dims everything in a
            // cell that fails the filter. The outlines and zones drawn later stay bright.
            if (m_clusterFilterOn) {
                if (clusterMatches(buy, sell, m_clusterMinSize, m_clusterMinRatio)) {
                    SkPaint o;
                    o.setColor(0xff7cffb0);
                    o.setStroke(true);
                    o.setStrokeWidth(1.5f);
                    canvas->drawRect(SkRect::MakeXYWH(x0 + 0.5f, top + 0.5f, f.cellW - 1, ch - 1), o);
                } else {
                    fpRect(canvas, x0, top, x0 + f.cellW, top + ch, 0xb406060a);
                }
            }
        }
        // Rows ascend by price, so the run's last row gives the zone's top and its first row the
        // bottom. All rows of a run share a side, so the first one decides the colour.
        for (const auto& [a, b] : stackedRuns(sides)) {
            const float top = f.y(rows[static_cast<size_t>(b)].price + f.tick);
            const float bottom = f.y(rows[static_cast<size_t>(a)].price);
            stacks.push_back({x0, top, bottom, sides[static_cast<size_t>(a)] > 0});
        }
        // Marks a low or high at which both sides traded. A bar of one row is left out, since its
        // low and high are the same row.
        if (rows.size() > 1 && f.cellW >= 6) {
            const float mw = std::min(f.cellW, 14.0f);
            if (rows.front().buyVolume > 0 && rows.front().sellVolume > 0) {
                const float y = f.y(rows.front().price + f.tick) - 1;
                fpRect(canvas, x0, y, x0 + mw, y + 2, 0xffff9f40);
            }
            if (rows.back().buyVolume > 0 && rows.back().sellVolume > 0) {
                const float y = f.y(rows.back().price) - 1;
                fpRect(canvas, x0, y, x0 + mw, y + 2, 0xffff9f40);
            }
        }
        // A bar without volume has no point of control; the test also keeps pocRow from indexing
        // an empty list.
        if (pocTotal > 0) {
            const float top = f.y(rows[pocRow].price + f.tick);
            const float ch = std::max(f.y(rows[pocRow].price) - top, 1.0f);
            SkPaint o;
            o.setColor(0xffff9f40);
            o.setStroke(true);
            o.setStrokeWidth(1.5f);
            canvas->drawRect(SkRect::MakeXYWH(x0 + 0.5f, top + 0.5f, f.cellW - 1, ch - 1), o);
        }
        if (f.barVolume[vi] > 0) {
            // Each half of the column stands for the whole bar volume: 30 sold and 70 bought fill
            // 30 percent of the left half and 70 percent of the right.
            const float c = x0 + f.step / 2, hw = std::max((f.step - 2) / 2, 0.0f);
            const float sellShare = static_cast<float>(std::clamp(barSell / f.barVolume[vi], 0.0, 1.0));
            const float buyShare = static_cast<float>(std::clamp(barBuy / f.barVolume[vi], 0.0, 1.0));
            fpRect(canvas, c - hw * sellShare, f.plotBottom - 5, c, f.plotBottom - 1, 0xffff4d6e);
            fpRect(canvas, c, f.plotBottom - 5, c + hw * buyShare, f.plotBottom - 1, 0xff3e9bff);
        }
    }
    for (const StackZone& z : stacks) {
        if (z.x >= f.plotRight)
            continue;
        const uint32_t colour = z.buy ? 0xff3e9bff : 0xffff4d6e;
        const float top = std::round(z.top), bottom = std::round(z.bottom);
        fpRect(canvas, z.x, top, f.plotRight, top + 1, colour);
        // The lower edge is drawn only if the zone is at least two pixels high; otherwise it would
        // fall on the upper one.
        if (bottom - top >= 2)
            fpRect(canvas, z.x, bottom - 1, f.plotRight, bottom, colour);
    }
    canvas->restore();

    // Gamma levels.
    if (m_gexEnabled && !m_gexLevels.isEmpty()) {
        // Counts the levels beyond each edge separately, so that every marker is given its own
        // place in the row at that edge.
        int above = 0, below = 0;
        const SkFont font = fpMono(9);
        for (const RavozivGexLevel& level : m_gexLevels) {
            const uint32_t colour = fpGexColour(level.kind);
            const float y = f.y(level.price);
            // The label is the level's English key; the trader reads its words.
            const QString caption = gexLevelCaption(level.label);
            if (y >= 28 && y <= f.plotBottom) {
                const float row = std::round(y) + 0.5f;
                fpLine(canvas, 8, row, f.plotRight, row, colour, 1);
                fpTextRight(canvas, caption.toUtf8() + ' ' + numtext::fixed(level.price, f.p).toUtf8(), f.plotRight - 4,
                            row - 1.5f, font, colour);
            } else {
                const bool up = y < 28;
                drawGexEdgeMarker(canvas, font, caption, level.price, colour, up, up ? above++ : below++, 8,
                                  f.plotRight, 28, f.plotBottom, f.p);
            }
        }
    }

    // Volume spikes.
    {
        // Volumes are taken for all bars because the 20 bars before a visible one may be scrolled
        // out of view.
        const size_t n = f.bars.size();
        std::vector<double> volume(n), delta(n);
        for (size_t i = 0; i < n; ++i) {
            volume[i] = f.bars[i].buy_volume + f.bars[i].sell_volume;
            delta[i] = f.bars[i].delta;
        }
        // Live prints count towards the newest bar, so its spike can appear before the next build.
        if (m_live.active() && n > 0) {
            volume[n - 1] += m_live.volume();
            delta[n - 1] += m_live.delta();
        }
        for (size_t vi = 0; vi < f.visible.size(); ++vi) {
            const size_t i = f.visible[vi].index;
            // A bar needs 20 bars before it for the average, so the first 20 of the workspace are
            // never marked.
            if (i < 20)
                continue;
            double avg = 0;
            for (size_t k = i - 20; k < i; ++k)
                avg += volume[k];
            avg /= 20;
            // The bar itself is not part of the average. With an average of 1000, a bar of 2500
            // passes the volume test; a delta of 100 is 4 percent and leaves it unmarked, while
            // 150 is 6 percent and marks it.
            if (avg > 0 && volume[i] > 2 * avg && volume[i] > 0 && std::fabs(delta[i]) / volume[i] >= 0.05) {
                const float x0 = 8 + static_cast<float>(vi) * f.step;
                const float yh = f.y(f.visible[vi].high);
                fpRect(canvas, x0 + 1, yh - 25, x0 + f.step - 1, yh - 22, delta[i] > 0 ? 0xff3b82f6 : 0xffef4444);
            }
        }
    }

    // Called after the cell loop, which fills the per-bar delta, volume and finish values in the
    // frame.
    paintPanels(canvas, f);
    // Painted last so that the readout lies over the cells and the panels.
    if (m_hoverValid)
        paintHoverReadout(canvas, f);
}

} // namespace quorvane
