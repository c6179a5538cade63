// The economic-calendar flags, their hover card and the countdown chip.
#include "chart/EconFlagsLayer.h"

#include "chart/FrameKey.h"
#include "chart/ChartTheme.h"
#include "chart/ChartTimeAxis.h"
#include "chart/Viewport.h"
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
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quorvane {

namespace {

// Marks economic events along the bottom of the plot, with a card for the flag under the pointer
// and a chip counting down to the next high-impact one. setEvents replaces the list and advances
// the generation, which contentKey mixes with the pointer and the countdown text, so a hover or a
// tick changes the key too. paint leaves a box for each flag it draws, then puts the card and the
// chip on top. hitTest reads those boxes, so it answers for the last paint.
struct EconTagRow {
    const char* contains;
    const char* tag;
};

// Rows are tried from the top and the first whose text occurs in the title wins, so a narrower
// phrase has to stand above a broader one that would also match.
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

// A fixed time of 0 means none is set, and the system clock is used.
int64_t econNowMs() {
    const int64_t fixed = fixedNowMsRef();
    return fixed != 0 ? fixed : QDateTime::currentMSecsSinceEpoch();
}

void paintCard(SkCanvas* c, const ChartLayerView& view, const ChartEconEvent& event, float flagX) {
    const ChartTheme& theme = *view.theme;
    const SkFont font(monoTypeface(), 9);
    const float L = view.plotLeft, R = view.plotLeft + view.plotWidth, T = view.plotTop;
    const float b = view.plotTop + view.plotHeight;
    std::tm tm{};
    const long sec = long(event.timeMs / 1000);
    displayTm(sec, &tm);
    char suffix[16] = {};
    displaySuffix(sec, suffix, sizeof suffix);
    char when[48];
    std::snprintf(when, sizeof when, "%02d:%02d %s", tm.tm_hour, tm.tm_min, suffix);
    // The feed names a release in English; the terminal's own row for the name where it has one.
    const QByteArray header = trShown(event.title).toUtf8() + " \xc2\xb7 " + when;
    const QByteArray dash("\xe2\x80\x94");
    const QByteArray labels[3] = {tr_("EXP").toUtf8(), tr_("PRIOR").toUtf8(), tr_("ACT").toUtf8()};
    const QString* figures[3] = {&event.expected, &event.prior, &event.actual};
    QByteArray values[3];
    float wl = 0, wv = 0;
    for (int i = 0; i < 3; ++i) {
        values[i] = figures[i]->trimmed().isEmpty() ? dash : figures[i]->toUtf8();
        wl = std::max(wl, measureAscii(font, labels[i].constData(), size_t(labels[i].size())));
        wv = std::max(wv, measureAscii(font, values[i].constData(), size_t(values[i].size())));
    }
    const float hw = measureAscii(font, header.constData(), size_t(header.size()));
    // The wider of the header and the label and figure columns sets the width, with 7 between the
    // columns and 7 at each side: a header of 100 against columns of 30 and 40 gives max(100, 77)
    // + 14 = 114.
    const float W = std::max(hw, wl + wv + 7) + 14, H = 62;
    // Besides dropping the card on a narrow plot, this keeps the clamp below valid: with at least
    // W + 6 of room its upper bound, R - W - 2, lies above L + 2. The negated form also rejects a
    // NaN width.
    if (!(view.plotWidth >= W + 6))
        return;
    const float left = std::clamp(flagX - W / 2, L + 2, R - W - 2);
    // A right-to-left desk reads the card from its right edge: the name and the figures' labels
    // there, the figures at the left.
    const bool mirrored = QGuiApplication::isRightToLeft();
    // Takes an inset from the reading edge and the text's own width, and returns the left x to
    // draw at. With W = 114, a 20 wide label at inset 7 starts at left + 7, or at left + 87 when
    // mirrored.
    const auto from = [&](float inset, float width) { return mirrored ? left + W - inset - width : left + inset; };
    // With a height of 62 the card ends at b - 16, just above the flag boxes, which start at b -
    // 14. On a short plot it is held at the top and may cover the flags.
    const float top = std::max(T + 2, b - 78);
    const SkRect card = SkRect::MakeXYWH(left, top, W, H);
    SkPaint fill(SkColorSetA(theme.bgPanel, 0xe6));
    c->drawRect(card, fill);
    SkPaint rim(theme.borderStrong);
    rim.setStyle(SkPaint::kStroke_Style);
    rim.setStrokeWidth(1);
    c->drawRect(card, rim);
    SkPaint head(event.highImpact() ? theme.down : theme.fgSecondary);
    head.setAntiAlias(true);
    drawCachedText(c, header.constData(), from(7, hw), top + 14.5f, font, head);
    SkPaint labelInk(SkColorSetA(theme.fgMuted, 0xe6));
    labelInk.setAntiAlias(true);
    SkPaint valueInk(theme.fgSecondary);
    valueInk.setAntiAlias(true);
    for (int i = 0; i < 3; ++i) {
        const float y = top + 27.5f + 13.0f * float(i);
        const float lw = measureAscii(font, labels[i].constData(), size_t(labels[i].size()));
        drawCachedText(c, labels[i].constData(), from(7, lw), y, font, labelInk);
        const float vw = measureAscii(font, values[i].constData(), size_t(values[i].size()));
        drawCachedText(c, values[i].constData(), from(W - 7 - vw, vw), y, font, valueInk);
    }
}

} // namespace

bool EconFlagsLayer::setEvents(const QList<ChartEconEvent>& events) {
    // An identical list leaves the generation alone, so handing over the same events again does
    // not invalidate what was painted.
    if (events == m_events)
        return false;
    m_events = events;
    ++m_generation;
    changed();
    return true;
}

uint64_t EconFlagsLayer::contentKey(const ChartLayerView& view) const {
    FrameKey k;
    k.add(m_generation).addD(m_countdownRight).add(qHash(countdownText()));
    // The pointer counts in whole pixels: 10.2 and 10.9 give the same key, so movement within a
    // pixel causes no repaint.
    k.add(uint64_t(int64_t(view.pointerX))).add(uint64_t(int64_t(view.pointerY)));
    return k.h;
}

QByteArray EconFlagsLayer::chipTag(const QString& title) {
    // The table is matched against the title as delivered, case included; only the fallback below
    // goes through the translation. The cut to 10 characters comes before the UTF-8 conversion, so
    // it counts characters and not bytes.
    for (const EconTagRow& row : kEconTags)
        if (title.contains(QLatin1String(row.contains), Qt::CaseSensitive))
            return QByteArray(row.tag);
    // No short tag of its own: the first word of the name as the trader's language shows it.
    const QString first = trShown(title).trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return first.toUpper().left(10).toUtf8();
}

int64_t EconFlagsLayer::nextHighImpactMs() const {
    const int64_t now = econNowMs();
    int64_t best = 0;
    // The list need not be sorted. An event due exactly now no longer counts, and 0 is returned
    // when no high-impact event lies ahead.
    for (const ChartEconEvent& e : m_events)
        if (e.highImpact() && e.timeMs > now && (best == 0 || e.timeMs < best))
            best = e.timeMs;
    return best;
}

QByteArray EconFlagsLayer::countdownText() const {
    const int64_t next = nextHighImpactMs(), now = econNowMs();
    if (next <= 0 || next - now < -1998)
        return {};
    // Rounds up to whole seconds, so 1 ms left still reads as 1 second. The text appears from 1800
    // seconds down: 754001 ms gives 755, shown as T-12:35.
    const long long s = (next - now + 999) / 1000;
    if (s > 1800)
        return {};
    QByteArray tag = tr_("ECON").toUtf8();
    // nextHighImpactMs returns only a time, so the event is looked up again for its tag; of
    // several due at the same moment, the first in the list names the chip.
    for (const ChartEconEvent& e : m_events)
        if (e.highImpact() && e.timeMs == next) {
            tag = chipTag(e.title);
            break;
        }
    char clock[32];
    std::snprintf(clock, sizeof clock, " T-%lld:%02lld", s / 60, s % 60);
    return tag + clock;
}

void EconFlagsLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    // Cleared before the early return, so a frame that draws no flags leaves none to be hit.
    m_flagBoxes.clear();
    if (m_events.isEmpty() || view.rowCount == 0 || view.visibleCount == 0 || !(view.plotWidth > 1) ||
        !(view.plotHeight > 0) || !view.mapper || !view.theme || !view.times)
        return;
    const ChartTheme& theme = *view.theme;
    const SkFont font(monoTypeface(), 9);
    const float L = view.plotLeft, R = view.plotLeft + view.plotWidth, T = view.plotTop;
    const float b = view.plotTop + view.plotHeight;
    const ChartEconEvent* hovered = nullptr;
    float hoveredX = 0;
    for (const ChartEconEvent& e : m_events) {
        if (e.timeMs <= 0)
            continue;
        bool inside = false;
        const float x = view.times->xAcrossView(e.timeMs, *view.mapper, inside);
        // The right margin leaves room for the pennant, which reaches at most 7.5 past x once
        // rounded. The negated test also skips a NaN position.
        if (!(x >= L + 2 && x <= R - 8))
            continue;
        SkPaint ink(e.highImpact() ? SkColorSetA(theme.down, 0xe0) : SkColorSetA(theme.fgMuted, 0xa0));
        // Centres the one-pixel pole on a pixel column: x = 100.3 gives 100.5, covering 100 to
        // 101. The pole copies the ink before antialiasing is switched on for the pennant.
        const float t = std::round(x) + 0.5f;
        SkPaint pole(ink);
        pole.setStyle(SkPaint::kStroke_Style);
        pole.setStrokeWidth(1);
        c->drawLine(t, b - 11, t, b - 1, pole);
        SkPath pennant;
        pennant.moveTo(t + 0.5f, b - 11).lineTo(t + 6.5f, b - 8.5f).lineTo(t + 0.5f, b - 6).close();
        ink.setAntiAlias(true);
        c->drawPath(pennant, ink);
        const SkRect box = SkRect::MakeLTRB(x - 4, b - 14, x + 9, b);
        m_flagBoxes.push_back(box);
        if (view.pointerX >= box.fLeft && view.pointerX <= box.fRight && view.pointerY >= box.fTop &&
            view.pointerY <= box.fBottom) {
            // Where boxes overlap, the later event wins, which is also the one painted on top. The
            // pointer into m_events stays valid because the list is not changed while painting.
            hovered = &e;
            hoveredX = x;
        }
    }
    // Drawn after the loop so that no later flag covers the card.
    if (hovered)
        paintCard(c, view, *hovered, hoveredX);
    const QByteArray text = countdownText();
    if (text.isEmpty())
        return;
    // A negative m_countdownRight means no anchor, and the text then ends 6 inside the plot's
    // right edge. With R = 800 and text 60 wide, it starts at 734 and its background spans 729 to
    // 799. A chip that would cross the left margin is left out whole.
    const float anchor = m_countdownRight >= 0 ? m_countdownRight : R - 6;
    const float tw = measureAscii(font, text.constData(), size_t(text.size()));
    const float left = anchor - tw;
    if (left < L + 2)
        return;
    SkPaint chip(SkColorSetA(theme.bgPanel, 0xe6));
    chip.setAntiAlias(true);
    c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(left - 5, T + 3, left + tw + 5, T + 18), 3, 3), chip);
    SkPaint ink(theme.down);
    ink.setAntiAlias(true);
    drawCachedText(c, text.constData(), left, T + 13, font, ink);
}

bool EconFlagsLayer::hitTest(const ChartLayerView&, float x, float y) const {
    // Edges count as inside, as in paint's hover test, so a point that brings up a card also hits.
    return std::any_of(m_flagBoxes.begin(), m_flagBoxes.end(),
                       [x, y](const SkRect& r) { return x >= r.fLeft && x <= r.fRight && y >= r.fTop && y <= r.fBottom; });
}

} // namespace quorvane
