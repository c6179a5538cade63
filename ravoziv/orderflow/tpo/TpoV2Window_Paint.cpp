// Painting of the TPO window: header, session columns (volume bars, period letters, value
// area, point of control, initial balance, footers), the newest session's level labels, the
// price axis, the last price, the gamma levels, and the composite and split overlays with the
// two merges they rest on.
#include "orderflow/tpo/TpoV2Window.h"

#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/TpoV2Workspace.h"
#include "market/Instruments.h"
#include "orderflow/PanelHeader.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "orderflow/flowkit/ProfileHistoryPoll.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace quorvane {
namespace {

// Paints the whole window from the workspace, with prices turned into pixels through the band that
// priceBandForView derives from the data, zoom and pan. paintScene draws the header first, then
// either a message and stops, or the columns followed by labels, axis, last price, gamma levels,
// overlays and the hover box, later ones covering earlier ones. On the way it stores the chip
// rectangle and column geometry that the pointer handlers read. mergeValueArea and splitVolume
// work purely on the rows passed to them and supply the numbers the two overlays draw.
constexpr float kTpoTop = 36.0f;
// Room for the four text lines under each column, whose lowest baseline is at bottom + 48. The
// context menu repeats this 62 as a literal, so the two must change together.
constexpr float kTpoFooter = 62.0f;
// The tallest a profile row grows before the trader zooms.
constexpr double kTpoTallestRowPx = 24.0;
constexpr uint32_t kTpoOrange = 0xFFF87800;
constexpr uint32_t kTpoGold = 0xFFFFE64D;
constexpr uint32_t kTpoIb = 0xC8FF8000;

// Shared by all TPO windows in the process; it serves to thin out the paint log.
std::atomic<uint64_t> gTpoPaintCount{0};

SkFont tpoMono(float size, bool bold = false) {
    SkFont f(monoTypeface(), size);
    f.setEmbolden(bold);
    return f;
}

void tpoText(SkCanvas* c, const QByteArray& text, float x, float y, const SkFont& font, uint32_t colour) {
    SkPaint p;
    p.setAntiAlias(true);
    p.setColor(colour);
    drawCachedText(c, text.constData(), x, y, font, p);
}

float tpoWidth(const SkFont& font, const QByteArray& text) { return measureAscii(font, text.constData(), text.size()); }

void tpoLine(SkCanvas* c, float x0, float y0, float x1, float y1, uint32_t colour, float width) {
    SkPaint p;
    p.setColor(colour);
    p.setStroke(true);
    p.setStrokeWidth(width);
    c->drawLine(x0, y0, x1, y1, p);
}

void tpoFill(SkCanvas* c, float l, float t, float r, float b, uint32_t colour) {
    SkPaint p;
    p.setColor(colour);
    c->drawRect(SkRect::MakeLTRB(l, t, r, b), p);
}

// Works on a copy, so the caller's paint keeps its own style and can be used again. Dashes are 5
// px with 4 px gaps.
void drawDashed(SkCanvas* c, float x1, float y, float x2, const SkPaint& paint) {
    SkPaint p = paint;
    p.setStroke(true);
    p.setStrokeWidth(1);
    const SkScalar intervals[] = {5, 4};
    p.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
    c->drawLine(x1, y, x2, y, p);
}

QByteArray tpoPrice(double price, int decimals) { return numtext::fixed(price, decimals).toUtf8(); }

// Must give the same letters as tpoInputLetter, or the hover box would name other periods than the
// cells show.
char tpoLetter(int period) {
    if (period < 26)
        return static_cast<char>('A' + period);
    if (period < 52)
        return static_cast<char>('a' + period - 26);
    return '?';
}

uint32_t tpoGexColour(int kind) {
    static constexpr uint32_t kColours[] = {0xFF4090E0, 0xFFE04060, 0xFFE08820, 0xFFA0A0A0, 0xFFE0C040,
                                            0xFF6FBFB8, 0xFF6FBFB8, 0xFFB08AE0, 0xFFD9B36B};
    // A kind outside 0 to 8 gets a neutral grey instead of reading past the table.
    return kind >= 0 && kind < 9 ? kColours[kind] : 0xFF9AA0AA;
}

} // namespace

// The day is a count of whole days since 1970-01-01, so 1 is January 2. Staying in UTC keeps the
// label from slipping to the neighbouring date in other time zones.
QString TpoV2Window::sessionDayLabelUtc(qint64 day) {
    return uiDateTime(QDateTime::fromSecsSinceEpoch(day * 86400, Qt::UTC), QStringLiteral("MMM d"));
}

// Adds up volume per row key, takes the largest row as point of control and widens from there, one
// row at a time toward the larger neighbour, until the share is covered. With keys 10 to 13
// holding 5, 20, 8 and 2 and a share of 0.7, the target is 24: it starts at 20, prefers 8 over 5,
// and stops at 28 with val at key 11 and vah at key 12.
void TpoV2Window::mergeValueArea(const std::vector<std::pair<long long, unsigned long long>>& rows, double unit,
                                 double share, double& poc, double& vah, double& val, unsigned long long& total) {
    // Cleared before the early return, because drawCompositeOverlay takes a total of 0 to mean
    // there is nothing to draw.
    poc = vah = val = 0;
    total = 0;
    if (!(unit > 0) || rows.empty())
        return;
    // The ordered map puts neighbouring keys side by side and merges duplicates from several
    // sessions. Prices without a row are skipped over, so a neighbour may lie more than one step
    // away.
    std::map<long long, unsigned long long> byKey;
    for (const auto& [key, volume] : rows)
        byKey[key] += volume;
    auto pocIt = byKey.begin();
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        total += it->second;
        // The strict comparison leaves the lowest price as point of control when volumes tie.
        if (it->second > pocIt->second)
            pocIt = it;
    }
    // The cast drops the fraction, so 24.5 becomes 24. Clamping the share to 1 keeps the target
    // from asking for more than the total.
    const auto target = static_cast<unsigned long long>(std::clamp(share, 0.0, 1.0) * static_cast<double>(total));
    auto low = pocIt, high = pocIt;
    unsigned long long covered = pocIt->second;
    while (covered < target) {
        const bool hasBelow = low != byKey.begin();
        const bool hasAbove = std::next(high) != byKey.end();
        if (!hasBelow && !hasAbove)
            break;
        const unsigned long long below = hasBelow ? std::prev(low)->second : 0;
        const unsigned long long above = hasAbove ? std::next(high)->second : 0;
        // Equal neighbours extend downward.
        if (hasAbove && (!hasBelow || below < above)) {
            ++high;
            covered += above;
        } else {
            // low has a predecessor here: the break above rules out both sides being used up, and
            // a missing lower side takes the other branch.
            --low;
            covered += below;
        }
    }
    poc = unit * static_cast<double>(pocIt->first);
    vah = unit * static_cast<double>(high->first);
    val = unit * static_cast<double>(low->first);
}

// A row exactly at the split price counts as below. Splitting 99, 100 and 101 with volumes 5, 7
// and 4 at 100 gives below 12 with its peak at 100, and above 4 with its peak at 101. On a tie the
// earlier row wins, and a side without volume keeps a peak price of 0.
void TpoV2Window::splitVolume(const std::vector<std::pair<double, unsigned long long>>& rows, double splitPrice,
                              unsigned long long& above, unsigned long long& below, double& pocAbove,
                              double& pocBelow) {
    above = below = 0;
    pocAbove = pocBelow = 0;
    unsigned long long bestAbove = 0, bestBelow = 0;
    for (const auto& [price, volume] : rows) {
        if (price > splitPrice) {
            above += volume;
            if (volume > bestAbove) {
                bestAbove = volume;
                pocAbove = price;
            }
        } else {
            below += volume;
            if (volume > bestBelow) {
                bestBelow = volume;
                pocBelow = price;
            }
        }
    }
}

// Computes the visible price range for the present size, zoom and pan; painting, hovering and the
// context menu all use it, so they agree on which price lies at which pixel. On false, lo and hi
// must not be used.
bool TpoV2Window::priceBandForView(PriceBand& band) const {
    band.top = kTpoTop;
    band.bottom = static_cast<float>(height()) - kTpoFooter;
    if (!hasProfile() || band.bottom <= kTpoTop)
        return false;
    double lo = m_workspace->raw()->price_low;
    double hi = m_workspace->raw()->price_high;
    // Prints since the build can reach beyond the profile's range, and the band widens to keep
    // them visible.
    if (m_live.valid) {
        lo = std::min(lo, m_live.low);
        hi = std::max(hi, m_live.high);
    }
    // Two percent at both ends; the 0.001 floor gives a profile with a single price some height.
    double pad = std::max(hi - lo, 0.001) * 0.02;
    // A profile of one or a few rows (a session's first minutes, a quiet symbol) spread its rows
    // over the whole plot: one row of ES was a bar 300 pixels tall. The unzoomed band holds at
    // least enough rows that none is taller than kTpoTallestRowPx.
    double row = 0;
    // Sessions may differ in row size, and the largest one sets the tallest bar.
    for (const TpoV2SessionView& view : m_workspace->sessions())
        row = std::max(row, view.session->tick_size);
    // On a 480 px plot with rows of 0.25, at least 0.25 * 480 / 24 = 5.0 of price must be in view.
    // A range of 1.0 is therefore padded by 2.0 at both ends, which makes 20 rows of 24 px.
    if (const double fewest = row * static_cast<double>(band.bottom - band.top) / kTpoTallestRowPx;
        row > 0 && (hi - lo) + 2 * pad < fewest)
        pad = (fewest - (hi - lo)) / 2;
    const double span = (hi + pad) - (lo - pad);
    // The pan shifts the centre by a part of the unzoomed span and the zoom then narrows around
    // it. With span 10, pan 0.1 and zoom 2 the centre moves by 1 and the band is 5 tall.
    const double centre = ((lo - pad) + (hi + pad)) / 2 + span * m_pan;
    const double half = span * 0.5 / std::max(m_zoom, 0.2f);
    band.lo = centre - half;
    band.hi = centre + half;
    // Also false when a value is NaN, so callers cannot divide by an empty band.
    return band.lo < band.hi;
}

void TpoV2Window::paintEvent(QPaintEvent*) {
    m_surfaceWidth = width();
    m_surfaceHeight = height();
    m_frame.paint(
        this, [this](SkCanvas* canvas, int w, int h) { paintScene(canvas, w, h); },
        currentThemeRef() == Theme::Light ? kBgInput : QColor(0x18, 0x18, 0x18));
}

// The header and its chip rectangle come before the return for missing data, so the symbol picker
// stays reachable in an empty window.
void TpoV2Window::paintScene(SkCanvas* canvas, int w, int h) {
    canvas->clear(currentThemeRef() == Theme::Light ? 0xFFFFFFFF : 0xFF181818);
    const int decimals = orderflowPriceDecimals(tickSizeForSymbol(m_symbol));
    const bool hasSessions = hasProfile() && !m_workspace->sessions().empty();
    const uint64_t painted = gTpoPaintCount.fetch_add(1);
    // Logs the first paint and then one in 40, counted over all windows together.
    if (painted % 40 == 0)
        logFormatted(LogLevel::Info, "TpoV2Window::paintEvent w={} h={} sym={} sessions={}", w, h,
                     m_symbol.toStdString(), hasSessions ? m_workspace->sessions().size() : size_t(0));

    // Header.
    char pillText[40] = {0};
    uint32_t pillColour = 0;
    if (!orderflowDataTruthPill(m_symbol, hasSessions, m_poll->enabled(), m_poll->lastMs(), m_poll->failed(), pillText,
                                sizeof pillText, &pillColour))
        pillText[0] = '\0';
    // spec holds bare pointers into this array, badge and pillText, so they must stay alive and
    // unchanged until paintPanelHeader has returned.
    const QByteArray symbolUtf8 = m_symbol.toUtf8();
    QByteArray badge;
    hdr::HeaderItem items[1];
    int itemCount = 0;
    if (hasProfile() && m_workspace->raw()->aggregation >= 2) {
        badge = tr_("AGG x%1").arg(m_workspace->raw()->aggregation).toUtf8();
        items[0].id = 1;
        items[0].text = badge.constData();
        items[0].color = hdr::kAccentMag;
        itemCount = 1;
    }
    hdr::HeaderSpec spec;
    spec.symbol = symbolUtf8.constData();
    spec.subtitle = "TPO";
    spec.background = m_theme.bgPanel;
    spec.symbolColor = m_theme.accent;
    spec.pillText = pillText;
    spec.pillColor = pillColour;
    spec.items = items;
    spec.itemCount = itemCount;
    spec.bottomRule = 1;
    const hdr::HeaderHits hits = hdr::paintPanelHeader(canvas, static_cast<float>(w), spec);
    m_symbolChipRect = QRectF(hits.symbolRect.x, hits.symbolRect.y, hits.symbolRect.w, hits.symbolRect.h);

    PriceBand band;
    if (!hasSessions || !priceBandForView(band)) {
        // Without this, updateHover would go on matching the pointer against columns that are no
        // longer on screen.
        m_columnsValid = false;
        m_hovering = false;
        // A build error outranks a gap in the history, and the waiting text is left for when
        // neither has been reported.
        const QString message = !m_buildError.isEmpty() ? m_buildError
                                : !m_historyGap.isEmpty() ? m_historyGap
                                                          : tr_("AWAITING TICK DATA");
        const QByteArray text = message.toUtf8();
        const SkFont font = cjkFontFor(tpoMono(14), text.constData());
        SkPaint ink(m_theme.fgDimmed);
        ink.setAntiAlias(true);
        // The engine's reason for refusing a history can be a long sentence: it is fitted to the
        // window (smaller, then elided at its end), never cut off at both edges.
        drawFittedText(canvas, text.constData(), 12, static_cast<float>(w) - 24, static_cast<float>(h) / 2, font, ink,
                       CaptionAlign::Centre, 0.6f);
        return;
    }

    const auto& sessions = m_workspace->sessions();
    const float W = static_cast<float>(w);
    const float inner = W - 10;
    // Starts at 6 percent of the width, up to 56 px, then grows to fit the price with the larger
    // absolute value, but not past a fifth of the width. With inner at 1000 and a text needing 70
    // px the axis becomes 70.
    float axisW = std::min(0.06f * inner, 56.0f);
    const double extent = std::max(std::fabs(m_workspace->raw()->price_low), std::fabs(m_workspace->raw()->price_high));
    if (extent > 0) {
        const float textW = tpoWidth(tpoMono(11), tpoPrice(extent, decimals)) + 10;
        axisW = std::max(axisW, std::min(textW, 0.2f * inner));
    }
    const float labelW = std::clamp(0.14f * inner, 96.0f, 160.0f);
    const int n = static_cast<int>(sessions.size());
    // The columns share what the axis and labels leave, but at least 120 px in total: 1000 - 56 -
    // 140 - 4 = 800 gives five sessions 160 each.
    const float colW = std::max(inner - axisW - labelW - 4, 120.0f) / static_cast<float>(n);
    // These members are the hit-test geometry for updateHover and drawHover. The 6 must equal the
    // left edge that paintColumns uses.
    m_columnsX = 6;
    m_columnWidth = colW;
    m_columnCount = n;
    m_columnsValid = n > 0 && colW > 0.5f;
    const float bottom = static_cast<float>(h) - kTpoFooter;
    m_plotHeightPx = bottom - kTpoTop;
    const double lo = band.lo, hi = band.hi;
    const auto yOf = [lo, hi, bottom](double p) {
        return kTpoTop + static_cast<float>((hi - p) / (hi - lo)) * (bottom - kTpoTop);
    };

    paintColumns(canvas, band, decimals, colW, W, bottom);

    // Level labels of the newest session.
    const QuorvaneTpoV2Session& last = *sessions.back().session;
    // One level label waiting to be placed; the list is sorted by price before any is drawn.
    struct Chip {
        double price;
        const char* label;
        uint32_t colour;
    };
    std::vector<Chip> chips = {{last.vah_price, "VAH", m_theme.fgMuted},
                               {last.poc_price, "VPOC", kTpoOrange},
                               {last.val_price, "VAL", m_theme.fgMuted}};
    // A value that is not finite marks an initial balance bound that the session does not have.
    if (std::isfinite(last.ib_high))
        chips.push_back({last.ib_high, "IB H", kTpoIb});
    if (std::isfinite(last.ib_low))
        chips.push_back({last.ib_low, "IB L", kTpoIb});
    // The letter-based point of control gets its own label when it is more than half a row away
    // from the volume one; otherwise two labels would name the same row.
    if (std::isfinite(last.tpo_poc_price) && last.tick_size > 0 &&
        std::fabs(last.tpo_poc_price - last.poc_price) / last.tick_size > 0.5)
        chips.push_back({last.tpo_poc_price, "TPOC", m_theme.fg});
    // Highest price first means top to bottom on screen, which the spacing below relies on. Being
    // stable, the sort keeps VAH, VPOC, VAL in that order at equal prices.
    std::stable_sort(chips.begin(), chips.end(), [](const Chip& a, const Chip& b) { return a.price > b.price; });
    const float x0 = W - axisW - labelW;
    float previous = -1e9f;
    for (const Chip& chip : chips) {
        float y = yOf(chip.price);
        if (y < 34 || y > bottom + 2)
            continue;
        // Labels keep 12 px between them by being pushed down: wanted positions 100, 105 and 130
        // become 100, 112 and 130. The tick moves along with its text, and a label pushed past the
        // bottom is dropped.
        if (y < previous + 12) {
            y = previous + 12;
            if (y > bottom)
                continue;
        }
        previous = y;
        tpoLine(canvas, x0, y, x0 + 6, y, chip.colour, 1);
        tpoText(canvas, tpoPrice(chip.price, decimals) + ' ' + chip.label, x0 + 10, y + 3.5f, tpoMono(10), chip.colour);
    }

    // Price axis.
    const float axisLeft = W - 4 - axisW;
    if (axisW > 30) {
        const double unit = m_workspace->raw()->tick_size > 0 ? m_workspace->raw()->tick_size : 1.0;
        // Aims at about six steps, counted in ticks and rounded to 1, 2, 5 or 10 times a power of
        // ten. A range of 10 with ticks of 0.25 gives 6.67, rounded to 5, so labels stand 1.25
        // apart. The floor of 1 prevents steps finer than a tick.
        const double v = std::max((hi - lo) / 6 / unit, 1.0);
        const double p = std::pow(10.0, std::floor(std::log10(v)));
        const double m = v / p >= 7.5 ? 10 : v / p >= 3.5 ? 5 : v / p >= 1.5 ? 2 : 1;
        const double step = unit * p * m;
        // Starts at the first multiple of the step inside the band. The small allowance keeps the
        // top label when repeated addition has overshot slightly.
        for (double price = step * std::ceil(lo / step); price <= hi + 1e-6; price += step) {
            const float y = yOf(price);
            if (y < kTpoTop || y > bottom)
                continue;
            tpoLine(canvas, axisLeft - 4, y, axisLeft, y, 0xFF383838, 0.75f);
            tpoText(canvas, tpoPrice(price, decimals), axisLeft + 4, y + 3.5f, tpoMono(10), m_theme.fgDimmed);
        }
    }

    // Last price: where it falls, without a test against the plot.
    {
        // Until a usable last price for this symbol is known, the newest session's point of
        // control stands in for it.
        const double price = isMarketPriceOf(m_lastPrice, m_symbol) ? m_lastPrice : last.poc_price;
        const float y = yOf(price);
        tpoLine(canvas, 6, y, axisLeft, y, kTpoGold, 1);
        tpoFill(canvas, axisLeft + 1, y - 8, axisLeft + axisW - 1, y + 8, kTpoGold);
        tpoText(canvas, tpoPrice(price, decimals), axisLeft + 5, y + 3.5f, tpoMono(11), 0xFF000000);
    }

    // Gamma levels: lines inside the band, edge triangles outside it.
    if (m_gexEnabled && !m_gexLevels.isEmpty()) {
        int above = 0, below = 0;
        const SkFont font = tpoMono(11);
        for (const RavozivGexLevel& level : m_gexLevels) {
            const uint32_t colour = tpoGexColour(level.kind);
            const QByteArray text = level.label.toUtf8() + ' ' + tpoPrice(level.price, decimals);
            const float y = yOf(level.price);
            SkPaint fill;
            fill.setAntiAlias(true);
            fill.setColor(colour);
            if (y >= kTpoTop && y <= bottom) {
                const float row = std::round(y) + 0.5f;
                tpoLine(canvas, 6, row, axisLeft, row, colour, 1);
                tpoText(canvas, text, axisLeft - 4 - tpoWidth(font, text), row - 1.5f, font, colour);
            } else if (y < kTpoTop) {
                // Levels above the band stack downward from y 38 in steps of 11 px, in list order
                // and not by price: the first at 38, the second at 49.
                const float a = 38 + 11.0f * static_cast<float>(above++);
                SkPath tri;
                tri.moveTo(11, a).lineTo(8, a + 6).lineTo(14, a + 6).close();
                canvas->drawPath(tri, fill);
                tpoText(canvas, text, 18, a + 6, font, colour);
            } else {
                // The mirror image for levels below the band, stacking upward from just over the
                // plot's bottom edge.
                const float b = (bottom - 2) - 11.0f * static_cast<float>(below++);
                SkPath tri;
                tri.moveTo(11, b).lineTo(8, b - 6).lineTo(14, b - 6).close();
                canvas->drawPath(tri, fill);
                tpoText(canvas, text, 18, b, font, colour);
            }
        }
    }

    if (m_compositeSessions > 1)
        drawCompositeOverlay(canvas, *m_workspace, yOf, 6, axisLeft, kTpoTop, bottom, decimals);
    if (isMarketPriceOf(m_splitPrice, m_symbol))
        drawSplitOverlay(canvas, sessions.back(), yOf, 6, axisLeft, kTpoTop, bottom, decimals);
    // Kept last so that no line or overlay runs across the box.
    if (m_hovering)
        drawHover(canvas, band, decimals, W, bottom);
}

// Paints the sessions from left to right. Within a column the order is single-print tint, volume
// bars, value lines, initial balance, letters and footer, so the lines stay visible over the bars.
// Prints since the build go into the live session's bars and volume total, not into its value area
// or letters.
void TpoV2Window::paintColumns(SkCanvas* canvas, const PriceBand& band, int decimals, float colW, float W,
                               float bottom) {
    (void)W;
    const double lo = band.lo, hi = band.hi;
    const auto yOf = [lo, hi, bottom](double p) {
        return kTpoTop + static_cast<float>((hi - p) / (hi - lo)) * (bottom - kTpoTop);
    };
    const auto& sessions = m_workspace->sessions();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (size_t i = 0; i < sessions.size(); ++i) {
        const QuorvaneTpoV2Session& s = *sessions[i].session;
        // Follows the live flag and not the position: if no session is live, no column is
        // highlighted.
        const bool newest = sessions[i].isLive;
        const float X = 6 + static_cast<float>(i) * colW;
        const float R = X + colW - 2;
        // A wide column gives about a third to the bars and leaves the rest to the letters: 200 px
        // gives 64. At 90 px or less the bars take 80 percent, and little or nothing is left for
        // letters.
        const float histW = colW > 90 ? std::clamp(0.32f * colW, 22.0f, 110.0f) : std::max(0.8f * colW, 20.0f);
        const double rowSize = s.tick_size;
        const QByteArray date = sessionDayLabelUtc(s.day).toUtf8();
        tpoText(canvas, date, X + 4, 33, tpoMono(10, newest), newest ? m_theme.fg : m_theme.fgDimmed);
        if (i > 0)
            tpoLine(canvas, X - 1, kTpoTop, X - 1, bottom, 0x3C3C3C41, 1);

        // The pixel extent of row key k, clipped to the plot; false when nothing is visible.
        const auto rowExtent = [&](long long key, float& top, float& bot) {
            // Row k reaches from k to k + 1 row sizes, and the higher price is the smaller y.
            top = std::max(yOf(rowSize * static_cast<double>(key + 1)), kTpoTop);
            bot = std::min(yOf(rowSize * static_cast<double>(key)), bottom);
            return bot > top;
        };

        const auto tpoRows = TpoV2Workspace::tpoRows(s);
        for (const QuorvaneTpoV2TpoRow& row : tpoRows) {
            float top, bot;
            if (row.single_print && rowExtent(row.price_ticks, top, bot))
                tpoFill(canvas, X, top, R, bot, 0x18FFC850);
        }

        // Volume bars, with the prints since the build folded into the newest column.
        const bool live = newest && m_live.valid;
        QHash<long long, double> liveBuy, liveSell;
        if (live) {
            // Copies, because the loop below removes each key it has matched; what remains is the
            // prints at prices the built profile has no row for. Taking from m_live itself would
            // lose them for the next paint.
            liveBuy = m_live.buy;
            liveSell = m_live.sell;
        }
        const auto vapRows = TpoV2Workspace::vapRows(s);
        struct Bar {
            long long key;
            double buy, sell, total;
            uint32_t index;
        };
        std::vector<Bar> bars;
        bars.reserve(vapRows.size());
        // The floor of 1 keeps the bar width from dividing by zero. Bars are collected first and
        // drawn later, since live prints may still raise this maximum and with it the scale of
        // every bar.
        double maxVolume = std::max(1.0, static_cast<double>(s.max_row_volume));
        for (uint32_t r = 0; r < vapRows.size(); ++r) {
            const QuorvaneTpoV2VapRow& row = vapRows[r];
            Bar b{row.price_ticks, static_cast<double>(row.buy_volume), static_cast<double>(row.sell_volume),
                  static_cast<double>(row.volume), r};
            if (live) {
                const double lb = liveBuy.take(row.price_ticks), ls = liveSell.take(row.price_ticks);
                b.buy += lb;
                b.sell += ls;
                b.total += lb + ls;
                maxVolume = std::max(maxVolume, b.total);
            }
            bars.push_back(b);
        }
        std::vector<Bar> liveOnly;
        if (live) {
            // The union of both sides' keys: adding 0 creates an entry for a price that saw only
            // sells, without changing one already there.
            QHash<long long, double> keys = liveBuy;
            for (auto it = liveSell.cbegin(); it != liveSell.cend(); ++it)
                keys[it.key()] += 0;
            for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
                const double b = liveBuy.value(it.key()), sl = liveSell.value(it.key());
                // These rows have no place in the built list, so the index is one that cannot
                // match the point of control, and they are drawn in the faint colours.
                liveOnly.push_back({it.key(), b, sl, b + sl, UINT32_MAX});
                maxVolume = std::max(maxVolume, b + sl);
            }
        }
        const float barW = std::max(0.85f * histW, 20.0f);
        const auto drawBar = [&](const Bar& b, bool faintOnly) {
            float top, bot;
            if (!(b.total > 0) || !rowExtent(b.key, top, bot))
                return;
            // Leaves 17.5 percent free at both edges, so a 20 px row gets a 13 px bar; the next
            // lines keep at least 1 px when rows are very thin.
            const float inset = (bot - top) * 0.175f;
            float t = top + inset, btm = bot - inset;
            if (btm - t < 1)
                btm = t + 1;
            const bool inValue = !faintOnly && b.index >= s.val_index && b.index <= s.vah_index;
            uint32_t colour;
            // The order decides: the live session's point of control first, then sells above 1.3
            // times buys, then equal sides, then everything else. With 100 bought, 131 sold turns
            // the bar red, while 120 sold still has the blue of buying.
            if (newest && !faintOnly && b.index == s.poc_index)
                colour = kTpoOrange;
            else if (b.sell > 1.3 * b.buy)
                colour = inValue ? 0xFFC83858 : 0x50C83858;
            else if (std::fabs(b.sell - b.buy) < 1e-9)
                colour = inValue ? 0x8278787D : 0x2878787D;
            else
                colour = inValue ? 0xFF1870A0 : 0x501870A0;
            tpoFill(canvas, X, t, X + std::max(static_cast<float>(b.total / maxVolume) * barW, 1.0f), btm, colour);
        };
        for (const Bar& b : bars)
            drawBar(b, false);
        for (const Bar& b : liveOnly)
            drawBar(b, true);

        // Value area and point of control, drawn at their rows even outside the plot.
        SkPaint va;
        va.setColor(0x8CB4C0C8);
        drawDashed(canvas, X, yOf(s.vah_price), R, va);
        drawDashed(canvas, X, yOf(s.val_price), R, va);
        tpoLine(canvas, X, yOf(s.poc_price), R, yOf(s.poc_price), newest ? kTpoOrange : 0xB4B4C0C8, 2);

        // Both bounds are clamped to the plot, so a bracket partly out of view ends at the edge.
        // One wholly outside collapses to zero height and fails the size test.
        if (std::isfinite(s.ib_high) && std::isfinite(s.ib_low) && s.ib_high > s.ib_low) {
            const float yh = std::clamp(yOf(s.ib_high), kTpoTop, bottom);
            const float yl = std::clamp(yOf(s.ib_low), kTpoTop, bottom);
            if (yl - yh > 2) {
                tpoLine(canvas, X + 5, yh, X + 5, yl, kTpoIb, 1);
                tpoLine(canvas, X + 2, yh, X + 8, yh, kTpoIb, 1);
                tpoLine(canvas, X + 2, yl, X + 8, yl, kTpoIb, 1);
                if (yl - yh > 18)
                    tpoText(canvas, "IB", X + 11, (yh + yl) / 2 + 3, tpoMono(10), kTpoIb);
            }
        }

        // Period letters.
        const float startX = X + histW + 2;
        const int periods = static_cast<int>(s.tpo_period_count);
        if (m_renderMode != VolumeOnly && !tpoRows.empty() && periods > 0 && R - startX > 4) {
            // Cells shrink to 4 px at the least; a row whose cells still do not fit is cut off at
            // the column's right edge.
            const float cellW = std::clamp((R - startX) / static_cast<float>(periods), 4.0f, 10.0f);
            size_t tpocRow = 0;
            // Finds the row with the highest letter count, the first one on a tie, which is
            // highlighted in the live session.
            for (size_t r = 0; r < tpoRows.size(); ++r)
                if (tpoRows[r].tpo_count > tpoRows[tpocRow].tpo_count)
                    tpocRow = r;
            // period_mask has 64 bits, and shifting by 64 or more would be undefined.
            const int shown = std::min(periods, 64);
            for (size_t r = 0; r < tpoRows.size(); ++r) {
                const QuorvaneTpoV2TpoRow& row = tpoRows[r];
                float top, bot;
                if (row.tpo_count == 0 || !rowExtent(row.price_ticks, top, bot))
                    continue;
                const float rowPx = bot - top;
                int j = 0;
                for (int period = 0; period < shown; ++period) {
                    if (!(row.period_mask >> period & 1u))
                        continue;
                    // j advances for set periods only, so the cells close up to the left: periods
                    // 0, 3 and 4 fill cells 0, 1 and 2.
                    const float x = startX + static_cast<float>(j++) * cellW;
                    if (x + cellW > R + 0.5f)
                        break;
                    // Runs from 0 for the first period to 1 for the last and makes later periods
                    // brighter: the fill's alpha goes from 10 to 28. A lone period takes the
                    // middle, which also avoids dividing by zero.
                    const float f = periods < 2 ? 0.5f : static_cast<float>(period) / static_cast<float>(periods - 1);
                    const bool tpoc = newest && r == tpocRow;
                    const bool lastPeriod = newest && period == periods - 1;
                    const uint32_t fill = tpoc         ? 0x24F87800
                                          : lastPeriod ? 0x12F8F8F8
                                                       : (static_cast<uint32_t>(10 + 18 * f) << 24 | 0x606060u);
                    tpoFill(canvas, x, top + 0.25f, x + cellW - 0.5f, top + rowPx - 0.25f, fill);
                    // Below 6 px a letter would be unreadable, so the shaded cell alone marks the
                    // period.
                    if (cellW >= 6 && rowPx >= 6) {
                        const SkFont font = tpoMono(std::clamp(0.62f * rowPx, 10.0f, 12.0f));
                        const char letter[2] = {tpoLetter(period), 0};
                        const uint32_t ink = tpoc         ? kTpoOrange
                                             : lastPeriod ? 0xFFF0F0F0
                                                          : (0xFF000000u | static_cast<uint32_t>(112 + 48 * f) << 16 |
                                                             static_cast<uint32_t>(119 + 46 * f) << 8 |
                                                             static_cast<uint32_t>(128 + 42 * f));
                        const float lw = measureAscii(font, letter, 1);
                        tpoText(canvas, QByteArray(letter), x + (cellW - lw) / 2, top + 0.7f * rowPx, font, ink);
                    }
                }
            }
        }

        // Footer.
        const double total = static_cast<double>(s.total_volume) + (live ? m_live.total : 0.0);
        tpoText(canvas, date, X + 4, bottom + 14, tpoMono(10, true), newest ? m_theme.fg : m_theme.fgMuted);
        // Includes the live prints and uses the English locale whatever language the window shows.
        tpoText(canvas, "V:" + numtext::fixed(english, std::round(total), 0).toUtf8(), X + 4, bottom + 26, tpoMono(10),
                m_theme.fgMuted);
        // This and the value area are the built session's figures, so they stay put between builds
        // while the volume above keeps growing.
        tpoText(canvas, "POC " + tpoPrice(s.poc_price, decimals), X + 4, bottom + 37, tpoMono(10),
                newest ? kTpoOrange : m_theme.fgMuted);
        tpoText(canvas, "VA " + tpoPrice(s.val_price, decimals) + '-' + tpoPrice(s.vah_price, decimals), X + 4,
                bottom + 48, tpoMono(10), m_theme.fgMuted);
    }
}

// Merges the volume rows of the last n sessions and draws their common value area and point of
// control across all columns. Live prints are not part of the merge.
void TpoV2Window::drawCompositeOverlay(SkCanvas* canvas, const TpoV2Workspace& ws,
                                       const std::function<float(double)>& yOf, float left, float right, float top,
                                       float bottom, int decimals) {
    const auto& sessions = ws.sessions();
    const int n = std::min<int>(m_compositeSessions, static_cast<int>(sessions.size()));
    if (n < 2)
        return;
    // Row keys are added up as they stand, so the result presumes that the merged sessions share
    // the newest one's row size.
    const double unit = sessions.back().session->tick_size;
    if (!(unit > 0))
        return;
    std::vector<std::pair<long long, unsigned long long>> rows;
    for (size_t i = sessions.size() - static_cast<size_t>(n); i < sessions.size(); ++i)
        for (const QuorvaneTpoV2VapRow& row : TpoV2Workspace::vapRows(*sessions[i].session))
            rows.emplace_back(row.price_ticks, row.volume);
    double poc, vah, val;
    unsigned long long total;
    mergeValueArea(rows, unit, 0.7, poc, vah, val, total);
    if (total == 0)
        return;
    // Lines outside the plot are left out, unlike the split line, while the caption gives all
    // three prices in any case.
    const auto lineAt = [&](double price, uint32_t colour, float width) {
        const float y = yOf(price);
        if (y < top || y > bottom)
            return;
        const float row = std::round(y) + 0.5f;
        tpoLine(canvas, left, row, right, row, colour, width);
    };
    lineAt(vah, 0xB08A8A9A, 1);
    lineAt(val, 0xB08A8A9A, 1);
    lineAt(poc, kTpoOrange, 1.5f);
    // Says so when fewer sessions are loaded than asked for: with 5 chosen and 3 present it reads
    // "3d of 5".
    QByteArray caption = n < m_compositeSessions
                             ? tr_("COMPOSITE  %1d of %2").arg(n).arg(m_compositeSessions).toUtf8()
                             : tr_("COMPOSITE  %1d").arg(n).toUtf8();
    caption += "  POC " + tpoPrice(poc, decimals) + "  VA " + tpoPrice(val, decimals) + '-' + tpoPrice(vah, decimals);
    const SkFont font = tpoMono(11);
    tpoFill(canvas, left + 2, top + 2, left + 2 + tpoWidth(font, caption) + 10, top + 16, 0xCC14141A);
    tpoText(canvas, caption, left + 7, top + 12, font, kTpoOrange);
}

// Divides the built volume of the session passed in at m_splitPrice, and writes each side's
// volume, share and peak price next to the line. Prints since the build are not counted.
void TpoV2Window::drawSplitOverlay(SkCanvas* canvas, const TpoV2SessionView& newest,
                                   const std::function<float(double)>& yOf, float left, float right, float top,
                                   float bottom, int decimals) {
    const QuorvaneTpoV2Session& s = *newest.session;
    std::vector<std::pair<double, unsigned long long>> rows;
    for (const QuorvaneTpoV2VapRow& row : TpoV2Workspace::vapRows(s))
        rows.emplace_back(s.tick_size * static_cast<double>(row.price_ticks), row.volume);
    unsigned long long above, below;
    double pocAbove, pocBelow;
    splitVolume(rows, m_splitPrice, above, below, pocAbove, pocBelow);
    // Clamped, so a split price outside the band still shows as a line at the nearer edge of the
    // plot.
    const float y = std::round(std::clamp(yOf(m_splitPrice), top, bottom)) + 0.5f;
    SkPaint dash;
    dash.setColor(0xFFF8C850);
    dash.setStroke(true);
    dash.setStrokeWidth(1.5f);
    const SkScalar intervals[] = {6, 4};
    dash.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
    canvas->drawLine(left, y, right, y, dash);
    const unsigned long long total = above + below;
    // The shares are rounded separately and need not add up to 100: volumes of 1 and 7 give 13 and
    // 88. Without any volume both are 0.
    const int shareAbove = total ? static_cast<int>(std::llround(above * 100.0 / total)) : 0;
    const int shareBelow = total ? static_cast<int>(std::llround(below * 100.0 / total)) : 0;
    const SkFont font = tpoMono(11);
    // Each caption is drawn only if its side of the line has room for it, so neither runs into the
    // header or the footer.
    if (y - 4 > top + 12)
        tpoText(canvas,
                tr_("^ ABOVE  vol %1 (%2%)  POC %3")
                    .arg(above)
                    .arg(shareAbove)
                    .arg(QString::fromUtf8(tpoPrice(pocAbove, decimals)))
                    .toUtf8(),
                left + 6, y - 4, font, 0xFFF8C850);
    if (bottom > y + 14)
        tpoText(canvas,
                tr_("v BELOW  vol %1 (%2%)  POC %3")
                    .arg(below)
                    .arg(shareBelow)
                    .arg(QString::fromUtf8(tpoPrice(pocBelow, decimals)))
                    .toUtf8(),
                left + 6, y + 14, font, 0xFFF8C850);
}

} // namespace quorvane
