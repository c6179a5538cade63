// The footprint window's panels around the plot: the session volume profile with the visible
// delta beside each price, the last-price tag, time labels, the statistics table, the session
// cumulative delta line and the status line.
#include "orderflow/footprint/FootprintFrame.h"
#include "orderflow/footprint/FootprintV2Window.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "market/Instruments.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>

namespace quorvane {
namespace {

// Maps a signed value to one of four strengths of blue or red by its share of scale, with zero
// counted on the blue side. With scale 100, -50 gives 0.5 and lands in the third band, 0xffd4324f.
// The early return keeps a near-zero scale out of the division.
uint32_t fpSignedCell(double v, double scale) {
    if (scale <= 1e-9)
        return v >= 0 ? 0xff142233 : 0xff2a1418;
    const double q = std::fabs(v) / scale;
    if (q < 0.04)
        return v >= 0 ? 0xff142233 : 0xff2a1418;
    if (q < 0.3)
        return v >= 0 ? 0xff1e4f94 : 0xff8c1e38;
    if (q < 0.62)
        return v >= 0 ? 0xff2e7be0 : 0xffd4324f;
    return v >= 0 ? 0xff3e9bff : 0xffff4d6e;
}

// Unlike fpSignedCell this uses fixed limits instead of a scale: beyond 1 either way gives the
// strong colour, while exactly 1 or -1 still gets the faint one.
uint32_t fpByDelta(double d) {
    if (d < -1)
        return 0xffd4324f;
    if (d > 1)
        return 0xff2e7be0;
    return d < 0 ? 0xff2a1418 : 0xff142233;
}

// Reads the seconds as UTC and pads both parts, so the result is always five characters, the same
// length as the "00:00" sample the label spacing is measured with.
QByteArray fpHhMm(int64_t seconds) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QStringLiteral("%1:%2")
        .arg(t.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

void FootprintV2Window::paintPanels(SkCanvas* canvas, FootprintFrame& f) {
    const bool light = currentThemeRef() == Theme::Light;
    const size_t n = f.bars.size();
    // The search covers the whole series, not just the visible bars, so the profile shows the
    // newest session even when the view is scrolled back. With no boundary found it stays 0 and
    // the full series counts as one session.
    size_t sessionStart = 0;
    for (size_t j = 1; j < n; ++j)
        if (startsNewSession(f.bars[j - 1].time, f.bars[j].time))
            sessionStart = j;

    // Session volume and visible delta by tick index.
    std::map<qint64, double> sessionVolume, visibleDelta;
    // Prices become whole tick numbers so that rounding noise cannot split a level: 100.25 at tick
    // 0.25 is key 401. A zero tick would divide by zero, so both maps then stay empty and no
    // profile rows are drawn.
    if (f.tick > 0) {
        for (size_t j = sessionStart; j < n; ++j)
            for (const FootprintV2VapRowView& r : f.rowsOf(j))
                sessionVolume[std::llround(r.price / f.tick)] += r.buyVolume + r.sellVolume;
        // This sum runs over the bars on screen, which may belong to other sessions than the
        // volume above.
        for (const auto& v : f.visible)
            for (const FootprintV2VapRowView& r : f.rowsOf(v.index))
                visibleDelta[std::llround(r.price / f.tick)] += r.buyVolume - r.sellVolume;
    }
    std::vector<int64_t> times(n);
    std::vector<double> deltas(n);
    for (size_t j = 0; j < n; ++j) {
        times[j] = f.bars[j].time;
        deltas[j] = f.bars[j].delta;
    }
    // The live delta must go in before the accumulation below, or the last cumulative value would
    // lack it.
    if (m_live.active() && n > 0)
        deltas[n - 1] += m_live.delta();
    const std::vector<double> cvd = sessionCumulativeDelta(times, deltas);

    // Session volume profile.
    const float px0 = f.plotRight + 4;
    // The columns are a delta cell from px0 to c1, the volume bar from c1 to c2 and a second delta
    // cell from c2 to c3. The 67.55556 used for the bar width further down is c2 - c1, so the two
    // must change together.
    const float c1 = px0 + 39.11111f, c2 = px0 + 106.66667f, c3 = px0 + 160;
    qint64 pocKey = 0;
    // A level must exceed 1 to become the peak, and on a tie the lowest price wins because the map
    // runs upwards. Key 0 is a possible level, hence the separate hasPoc flag.
    double pocVolume = 1;
    bool hasPoc = false;
    double greatest = 0;
    for (const auto& [k, v] : sessionVolume) {
        greatest = std::max(greatest, v);
        if (v > pocVolume) {
            pocVolume = v;
            pocKey = k;
            hasPoc = true;
        }
    }
    // Bars reach full width at 65% of the greatest volume. With a peak of 1000 the scale is 650,
    // so 325 fills half the column and 800 is capped at full.
    const double barScale = std::max(0.65 * greatest, 1.0);
    double deltaScale = 1;
    for (const auto& [k, d] : visibleDelta)
        deltaScale = std::max(deltaScale, std::fabs(d));
    // Height of one tick in pixels: a 600 px plot over a range of 20 with tick 0.25 gives 7.5. The
    // floor of 1 keeps rows visible when zoomed far out.
    const float rh = std::max(static_cast<float>(f.plotHeight * f.tick / f.range), 1.0f);
    const uint32_t pocCell = light ? 0xaaf4b8a0 : 0xcc4d1c0e;
    const uint32_t volumeBar = light ? 0xffb4b8be : 0xff383838;
    const uint32_t deltaInk = light ? 0xff26211d : 0xfff5f5f5;
    const SkFont mono10 = fpMono(10);
    const auto deltaCell = [&](float l, float r, float top, double d, bool poc) {
        if (poc) {
            fpRect(canvas, l, top, r, top + rh, pocCell);
        } else {
            // The power mutes weak deltas: half of the greatest gives about 0.33 and the faintest
            // tint, 0.9 of it about 0.85 and the strongest. Below 0.25 there is no tint, but the
            // figure is still drawn.
            const double q = std::pow(std::fabs(d) / std::max(deltaScale, 1e-9), 1.6);
            if (q >= 0.25) {
                const uint32_t alpha = q > 0.8 ? 0x78 : q > 0.52 ? 0x44 : 0x2a;
                fpRect(canvas, l, top, r, top + rh, alpha << 24 | (d > 0 ? 0x3e9bffu : 0xff4d6eu));
            }
        }
        SkPaint ink(deltaInk);
        ink.setAntiAlias(true);
        drawFittedFigure(canvas, numtext::fixed(std::round(d), 0).toUtf8().constData(), l + 2, r - l - 4,
                         top + rh / 2 + 3.5f, mono10, ink);
    };
    // The profile rows share the plot's rows, so they share its clip too.
    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(px0, 28, c3, f.plotBottom));
    for (const auto& [k, v] : sessionVolume) {
        const double price = static_cast<double>(k) * f.tick;
        if (price < m_priceBottom || price > m_priceTop)
            continue;
        const float top = f.y(price) - rh;
        const bool poc = hasPoc && k == pocKey;
        // The count check comes first because indexing a missing key would insert it into the map.
        // Levels untouched by the visible bars show 0.
        const double d = visibleDelta.count(k) ? visibleDelta[k] : 0.0;
        // Rows under 9 px leave out both delta cells, tint included, and keep only the volume bar.
        if (rh >= 9)
            deltaCell(px0, c1, top, d, poc);
        const float bw = std::max(static_cast<float>(std::min(v / barScale, 1.0)) * 67.55556f, 1.0f);
        fpRect(canvas, c2 - bw, top, c2, top + rh, poc ? 0xfff45d2e : volumeBar);
        if (rh >= 9)
            deltaCell(c2, c3, top, d, poc);
    }
    // Everything below draws outside the profile columns too, so the clip has to end here.
    canvas->restore();
    fpTextRight(canvas, "1000", c2 - 2, f.plotBottom - 2, fpMono(9), m_theme.fgMuted);

    // Last-price tag and its guide.
    const double lp = isMarketPriceOf(m_lastTradePrice, m_symbol) ? m_lastTradePrice : f.visible.back().close;
    if (lp >= m_priceBottom && lp <= m_priceTop) {
        const float th = std::max(rh, 14.0f);
        // The tag is pushed back inside the plot near its edges while the guide stays at the exact
        // price. The clamp needs a plot at least th tall below y 28.
        const float top = std::clamp(f.y(lp) - th / 2, 28.0f, f.plotBottom - th);
        fpRect(canvas, c3 - 52, top, c3, top + th, 0xfffcc400);
        fpTextRight(canvas, numtext::fixed(lp, f.p).toUtf8(), c3 - 4, top + th / 2 + 3.5f, mono10, 0xff000000);
        SkPaint guide;
        guide.setColor(0x4dfcc400);
        guide.setStroke(true);
        guide.setStrokeWidth(1);
        const SkScalar dash[] = {4, 3};
        guide.setPathEffect(SkDashPathEffect::Make(dash, 2, 0));
        canvas->drawLine(8, f.y(lp), px0, f.y(lp), guide);
    }
    {
        SkPaint p;
        p.setColor(m_theme.fgDimmed);
        drawCachedText(canvas, tr_("Session VP").toUtf8().constData(), px0, 26, fpMono(8.5f), p);
    }

    // Time labels: every bar's where they fit side by side, else every k-th bar's (counted from
    // the series' first bar, so a label stays on its bar while the view scrolls).
    {
        const SkFont font = fpMono(9);
        const float label = measureAscii(font, "00:00", 5);
        // Six pixels are kept between labels: a 27 px label at a step of 10 gives 33 / 10, rounded
        // up to every 4th bar.
        const size_t every = f.step > 0 ? std::max<size_t>(1, size_t(std::ceil((label + 6) / f.step))) : 1;
        for (size_t i = 0; i < f.visible.size(); ++i)
            if (f.visible[i].index % every == 0)
                fpText(canvas, fpHhMm(f.visible[i].time), 8 + (static_cast<float>(i) + 0.5f) * f.step - label / 2,
                       f.H - 8, font, m_theme.fgDimmed);
    }

    // Statistics table.
    const float S = f.H - 156;
    fpRect(canvas, 0, S, f.W, S + 84, 0xff101014);
    const size_t m = f.visible.size();
    std::vector<double> visCvd(m), duration(m), volSec(m), range(m);
    for (size_t i = 0; i < m; ++i) {
        // cvd is indexed by position in the full series, whereas f.barVolume, f.barDelta and
        // f.finishDelta are indexed by position on screen.
        visCvd[i] = cvd[f.visible[i].index];
        // A bar lasts until the next one of its session; the last of a session (before the
        // close or an overnight gap) as long as the one before it, a lone bar five minutes.
        if (i + 1 < m && !startsNewSession(f.visible[i].time, f.visible[i + 1].time))
            duration[i] = static_cast<double>(f.visible[i + 1].time - f.visible[i].time);
        else if (i > 0 && !startsNewSession(f.visible[i - 1].time, f.visible[i].time))
            duration[i] = static_cast<double>(f.visible[i].time - f.visible[i - 1].time);
        else
            duration[i] = 300;
        // Bars with equal timestamps would give a duration of 0, so the divisor is at least one
        // second.
        volSec[i] = f.barVolume[i] / std::max(duration[i], 1.0);
        range[i] = f.visible[i].high - f.visible[i].low;
    }
    // Starting at 1 gives an empty or all-zero row a usable scale.
    const auto maxAbs = [](const std::vector<double>& v) {
        double s = 1;
        for (double x : v)
            s = std::max(s, std::fabs(x));
        return s;
    };
    // The entries point at vectors in the frame and in this function, so those must be filled
    // first. The loop's bound of 6 has to match the number of entries.
    const struct {
        const char* label;
        const std::vector<double>* values;
        int decimals;
        bool signedCell;
    } rows[] = {{QT_TR_NOOP("Delta | Bar"), &f.barDelta, 0, true},          {QT_TR_NOOP("Delta | Day"), &visCvd, 0, true},
                {QT_TR_NOOP("Total Volume | Bar"), &f.barVolume, 0, false}, {QT_TR_NOOP("Finish | Bar"), &f.finishDelta, 0, true},
                {QT_TR_NOOP("Volume/Sec | Bar"), &volSec, 2, false},        {QT_TR_NOOP("Range | Bar"), &range, f.p, false}};
    for (int r = 0; r < 6; ++r) {
        const double scale = maxAbs(*rows[r].values);
        // A row's figures are set smaller until its widest fits a bar's cell, down to 7 px; past
        // that they are left out (the cells' colours still read) rather than run into each other.
        const SkFont full = fpMono(11);
        float widest = 0;
        for (size_t i = 0; i < m; ++i) {
            const QByteArray text = numtext::fixed((*rows[r].values)[i], rows[r].decimals).toUtf8();
            widest = std::max(widest, measureAscii(full, text.constData(), size_t(text.size())));
        }
        // Text width grows in proportion to font size, so one measurement at 11 is enough. With a
        // step of 40 and a widest figure of 48, the size is 11 * 36 / 48 = 8.25.
        const float size = widest > 0 ? std::min(11.0f, 11.0f * (f.step - 4) / widest) : 11.0f;
        const SkFont figures = fpMono(size);
        for (size_t i = 0; i < m; ++i) {
            const double v = (*rows[r].values)[i];
            const float x = 8 + static_cast<float>(i) * f.step, y = S + static_cast<float>(r) * 14;
            // Signed rows are coloured by their own value against the row's peak; the others
            // borrow the colour of the bar's delta.
            fpRect(canvas, x, y, x + f.step, y + 14,
                   rows[r].signedCell ? fpSignedCell(v, scale) : fpByDelta(f.barDelta[i]));
            if (size >= 7)
                fpTextRight(canvas, numtext::fixed(v, rows[r].decimals).toUtf8(), x + f.step - 2, y + 10.5f, figures,
                            0xfff5f5f5);
        }
        const QByteArray label = QByteArray::fromStdString(skiaVisual(tr_(rows[r].label).toUtf8().constData()));
        const SkFont font = cjkFontFor(mono10, label.constData());
        fpTextRight(canvas, label, f.W - 6, S + static_cast<float>(r) * 14 + 10.5f, font, m_theme.fgMuted);
    }

    // Session cumulative delta line.
    if (m > 0) {
        double lo = visCvd[0], hi = visCvd[0];
        for (double v : visCvd) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // A flat line has no range to divide by; with 1 instead, every point lands on the bottom
        // edge.
        const double rangeV = hi - lo > 1e-9 ? hi - lo : 1;
        const auto yv = [&](double v) {
            // Maps lo to S + 130 and hi to S + 88. For -200 to 600, zero is a quarter of the way
            // up, at S + 119.5.
            return (S + 130) - static_cast<float>(std::clamp((v - lo) / rangeV, 0.0, 1.0)) * 42;
        };
        if (lo < 0 && hi > 0)
            fpLine(canvas, 8, yv(0), px0, yv(0), 0xa0606060, 0.8f);
        if (m >= 2) {
            SkPaint line;
            line.setAntiAlias(true);
            line.setColor(0xffffcf00);
            line.setStroke(true);
            line.setStrokeWidth(1.5f);
            for (size_t i = 1; i < m; ++i) {
                const size_t j = f.visible[i].index;
                if (j > 0 && startsNewSession(f.bars[j - 1].time, f.bars[j].time))
                    continue; // a new session starts: no segment into it
                // Points sit at bar centres, so the segment runs from half a step before this
                // bar's left edge to half a step after it.
                canvas->drawLine(8 + (static_cast<float>(i) - 0.5f) * f.step, yv(visCvd[i - 1]),
                                 8 + (static_cast<float>(i) + 0.5f) * f.step, yv(visCvd[i]), line);
            }
        }
        fpText(canvas, tr_("CVD").toUtf8(), 12, S + 94, fpMono(9), m_theme.fgDimmed);
    }

    const QString counts = trCountArg("%1 imbalance", "%1 imbalances", m_imbalanceMarks) + QStringLiteral("  -  ") +
                           trCountArg("1 bar", "%1 bars", qint64(m));
    fpText(canvas, counts.toUtf8(), 8, f.plotBottom - 8, fpMono(8.5f), m_theme.fgDimmed);
}

} // namespace quorvane
