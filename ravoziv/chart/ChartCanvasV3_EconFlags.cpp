// The economic calendar on the chart: a pennant at the bottom of the price pane at each event's
// time, a card with its figures while the pointer rests on it, and a countdown chip in the last
// half hour before the next high-impact release.
#include "chart/ChartCanvasV3.h"

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkRRect.h"
#include "render/canvas/skia_text.h"
#include "selftest/FixedClock.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quorvane {

namespace {

// One rule for shortening an event title: a title holding `contains` anywhere is shown as `tag`.
struct EconTagRow {
    const char* contains;
    const char* tag;
};

// Rows are tried from the top and the first hit wins, so a title that matches two rows takes the
// tag of the upper one. Matching is case-sensitive, so "ISM" is not found inside a word like
// "Tourism".
constexpr EconTagRow kEconTags[] = {
    {"FOMC", "FOMC"},
    {"Employment Situation", "NFP"},
    {"Consumer Price", "CPI"},
    {"Producer Price", "PPI"},
    {"Gross Domestic", "GDP"},
    {"Personal Income", "PCE"},
    {"Personal Consumption", "PCE"},
    {"Retail", "RETAIL"},
    {"ISM", "ISM"},
    {"Job Openings", "JOLTS"},
    {"Unemployment Insurance", "CLAIMS"},
    {"Michigan", "UMICH"},
};

// A non-zero fixed clock replaces the system time, which keeps the countdown repeatable; zero
// means no clock is pinned.
int64_t econNowMs() {
    const int64_t fixed = fixedNowMsRef();
    return fixed != 0 ? fixed : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QByteArray ChartCanvasV3::econChipTag(const QString& title) {
    for (const EconTagRow& row : kEconTags)
        if (title.contains(QLatin1String(row.contains), Qt::CaseSensitive))
            return QByteArray(row.tag);
    // With no matching row the first word stands in, upper-cased and cut to 10 characters before
    // the UTF-8 conversion, so the cut counts characters of the QString and not bytes. A blank
    // title gives an empty tag.
    const QString first = title.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return first.toUpper().left(10).toUtf8();
}

// Scans the whole list, so the events need no particular order. Returns 0 when no high-impact
// event lies strictly after now; an event due at this very millisecond no longer counts.
int64_t ChartCanvasV3::nextRedTierEconMs() const {
    const int64_t now = econNowMs();
    int64_t best = 0;
    for (const ChartEconEvent& e : m_econEvents)
        if (e.highImpact() && e.timeMs > now && (best == 0 || e.timeMs < best))
            best = e.timeMs;
    return best;
}

QByteArray ChartCanvasV3::econCountdownText() const {
    const int64_t next = nextRedTierEconMs(), now = econNowMs();
    // The clock is read a second time after the search, so `next` may already lie slightly in the
    // past. -1998 is the lowest difference that the rounding below still turns into 0: (-1998 +
    // 999) / 1000 truncates to 0, while -1999 would give -1.
    if (next <= 0 || next - now < -1998)
        return {};
    // Rounds up to whole seconds, so 61001 ms reads T-1:02 and 1 ms still reads T-0:01. 1800000 ms
    // is the first value shown, as T-30:00; one millisecond more makes 1801 and hides the chip.
    const long long s = (next - now + 999) / 1000;
    if (s > 1800)
        return {};
    QByteArray tag = tr_("ECON").toUtf8();
    // When several high-impact events share the time, the first in the list names the chip.
    for (const ChartEconEvent& e : m_econEvents)
        if (e.highImpact() && e.timeMs == next) {
            tag = econChipTag(e.title);
            break;
        }
    char clock[32];
    std::snprintf(clock, sizeof clock, " T-%lld:%02lld", s / 60, s % 60);
    return tag + clock;
}

void ChartCanvasV3::drawEconFlags(SkCanvas* c) const {
    // The negated comparisons also turn away a NaN plot size.
    if (m_econEvents.isEmpty() || rowCount() == 0 || m_visibleCount == 0 || !(m_plotWidth > 1) || !(m_plotHeight > 0))
        return;
    const SkFont font(monoTypeface(), 9);
    const float L = m_plotLeft, R = m_plotLeft + m_plotWidth, T = m_plotTop, b = m_plotTop + m_plotHeight;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    const ChartEconEvent* hovered = nullptr;
    float hoveredX = 0;
    for (const ChartEconEvent& e : m_econEvents) {
        if (e.timeMs <= 0)
            continue;
        bool inside = false;
        const float x = levelTimeToXUnclamped(e.timeMs, m, inside);
        // The right margin leaves room for the pennant, whose tip lies at most 7.5 px right of x.
        // Events outside the plot are skipped, not pinned to its edge.
        if (!(x >= L + 2 && x <= R - 8))
            continue;
        SkPaint ink(e.highImpact() ? SkColorSetA(m_theme.down, 0xe0) : SkColorSetA(m_theme.fgMuted, 0xa0));
        // The half pixel centres the 1 px pole on a pixel column: x = 99.7 gives 100.5, which
        // fills column 100 alone.
        const float t = std::round(x) + 0.5f;
        SkPaint pole(ink);
        pole.setStyle(SkPaint::kStroke_Style);
        pole.setStrokeWidth(1);
        c->drawLine(t, b - 11, t, b - 1, pole);
        SkPath pennant;
        pennant.moveTo(t + 0.5f, b - 11).lineTo(t + 6.5f, b - 8.5f).lineTo(t + 0.5f, b - 6).close();
        ink.setAntiAlias(true);
        c->drawPath(pennant, ink);
        // The hover area is larger than the flag itself. Where areas overlap the later event wins,
        // which is also the one painted on top.
        if (m_mouse.x() >= x - 4 && m_mouse.x() <= x + 9 && m_mouse.y() >= b - 14 && m_mouse.y() <= b) {
            hovered = &e;
            hoveredX = x;
        }
    }
    // Drawn after the loop so that the card covers every pennant.
    if (hovered) {
        std::tm tm{};
        const long sec = long(hovered->timeMs / 1000);
        displayTm(sec, &tm);
        char suffix[16] = {};
        displaySuffix(sec, suffix, sizeof suffix);
        char when[48];
        std::snprintf(when, sizeof when, "%02d:%02d %s", tm.tm_hour, tm.tm_min, suffix);
        const QByteArray header = hovered->title.toUtf8() + " \xc2\xb7 " + when;
        const QByteArray dash("\xe2\x80\x94");
        const QByteArray labels[3] = {tr_("EXP").toUtf8(), tr_("PRIOR").toUtf8(), tr_("ACT").toUtf8()};
        // Must stay in the order of `labels`, as both are read by the same index.
        const QString* figures[3] = {&hovered->expected, &hovered->prior, &hovered->actual};
        QByteArray values[3];
        float wl = 0, wv = 0;
        for (int i = 0; i < 3; ++i) {
            values[i] = figures[i]->trimmed().isEmpty() ? dash : figures[i]->toUtf8();
            wl = std::max(wl, measureAscii(font, labels[i].constData(), size_t(labels[i].size())));
            wv = std::max(wv, measureAscii(font, values[i].constData(), size_t(values[i].size())));
        }
        const float hw = measureAscii(font, header.constData(), size_t(header.size()));
        // 7 px of padding on each side, and at least 7 px between label and value. A header of 120
        // with columns of 30 and 40 gives max(120, 77) + 14 = 134.
        const float W = std::max(hw, wl + wv + 7) + 14, H = 62;
        // Also guards the clamp below, whose lower bound must not exceed its upper one; that takes
        // a plot at least W + 4 wide.
        if (m_plotWidth >= W + 6) {
            const float left = std::clamp(hoveredX - W / 2, L + 2, R - W - 2);
            // Normally the card ends at b - 16, just above the hover area; in a low pane it is
            // held at the top and reaches further down.
            const float top = std::max(T + 2, b - 78);
            const SkRect card = SkRect::MakeXYWH(left, top, W, H);
            SkPaint fill(SkColorSetA(m_theme.bgPanel, 0xe6));
            c->drawRect(card, fill);
            SkPaint rim(m_theme.borderStrong);
            rim.setStyle(SkPaint::kStroke_Style);
            rim.setStrokeWidth(1);
            c->drawRect(card, rim);
            SkPaint head(hovered->highImpact() ? m_theme.down : m_theme.fgSecondary);
            head.setAntiAlias(true);
            drawCachedText(c, header.constData(), left + 7, top + 14.5f, font, head);
            SkPaint labelInk(SkColorSetA(m_theme.fgMuted, 0xe6));
            labelInk.setAntiAlias(true);
            SkPaint valueInk(m_theme.fgSecondary);
            valueInk.setAntiAlias(true);
            for (int i = 0; i < 3; ++i) {
                const float y = top + 27.5f + 13.0f * float(i);
                drawCachedText(c, labels[i].constData(), left + 7, y, font, labelInk);
                const float vw = measureAscii(font, values[i].constData(), size_t(values[i].size()));
                drawCachedText(c, values[i].constData(), left + W - 7 - vw, y, font, valueInk);
            }
        }
    }
    const QByteArray text = econCountdownText();
    if (text.isEmpty())
        return;
    // `anchor` is the right end of the text. The chip extends 5 px past it, so an offset of 6
    // leaves a 1 px gap to the plot edge or the ladder.
    float anchor = R - 6;
    const EdgeLanes lanes = arbitrateEdgeLanes();
    if (lanes.mode != 0 && lanes.ladderRect[0] < lanes.ladderRect[2] && lanes.ladderRect[2] >= R - 1)
        anchor = lanes.ladderRect[0] - 6;
    // The status text can only push the chip further left, never back over the ladder.
    if (m_gexEnabled && m_gexLevels.isEmpty() && !m_gexStatus.isEmpty()) {
        const QByteArray status = m_gexStatus.toUtf8();
        anchor = std::min(
            anchor, R - 11 - measureAscii(SkFont(monoTypeface(), 9), status.constData(), size_t(status.size())) - 6);
    }
    const float tw = measureAscii(font, text.constData(), size_t(text.size()));
    const float left = anchor - tw;
    // Without enough room the chip is left out instead of being cut off.
    if (left < L + 2)
        return;
    SkPaint chip(SkColorSetA(m_theme.bgPanel, 0xe6));
    chip.setAntiAlias(true);
    c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(left - 5, T + 3, left + tw + 5, T + 18), 3, 3), chip);
    SkPaint ink(m_theme.down);
    ink.setAntiAlias(true);
    drawCachedText(c, text.constData(), left, T + 13, font, ink);
}

} // namespace quorvane
