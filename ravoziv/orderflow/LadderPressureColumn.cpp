// The pressure band beside the asks: the basket's legs as eased imbalance bars, or the
// pressure strip of book imbalance, book flow and trade flow, both hanging from a line at the
// inside market. Brought to each frame's time before the frame is drawn and painted over the
// rows where it changed; the trade-flow scale and the eased legs are the band's own.
#include "orderflow/LadderPressureColumn.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Translation.h"
#include "data/feeds/BasketTypes.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderFrameKeep.h"
#include "render/canvas/DamageTiles.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkTextBlob.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

constexpr uint32_t kPosBase[7] = {0xFF2D5FA8, 0xFF2D5FA8, 0xFF2D5FA8, 0xFF2D5FA8, 0xFF3F8C5C, 0xFF3F8C5C, 0xFF3F8C5C};
constexpr uint32_t kNegBase[7] = {0xFFB03060, 0xFFB03060, 0xFFB03060, 0xFFB03060, 0xFFC06868, 0xFFC06868, 0xFFC06868};
constexpr double kShade[7] = {1.0, 0.55, 0.78, 1.0, 0.55, 0.78, 1.0};

} // namespace

bool LadderPressureColumn::setLegs(const QList<Mag7Leg>& legs, double legNorm) {
    const auto same = [&] {
        if (legs.size() != m_legs.size() || legNorm != m_legNorm)
            return false;
        for (qsizetype i = 0; i < legs.size(); ++i) {
            const Mag7Leg& a = legs[i];
            const Mag7Leg& b = m_legs[i];
            if (a.symbol != b.symbol || a.letter != b.letter || a.pressure != b.pressure || a.weight != b.weight ||
                a.spare != b.spare)
                return false;
        }
        return true;
    };
    if (same())
        return false;
    m_legs = legs;
    m_legNorm = legNorm;
    return true;
}

float LadderPressureColumn::width(const LadderFrameView& view, float) const {
    return view.mag7Enabled ? std::min(view.C * 0.16f, 112.0f) : clampf(view.C * 0.08f, 26, 36);
}

LadderPressureColumn::Reference LadderPressureColumn::referenceOf(const LadderFrameView& f) {
    const float ladderH = f.rowHeight * float(f.rowCount);
    const double step = f.rowStep;
    double ref = 0;
    // 0 is a side without a price; crude's inside market may be below zero.
    if (f.bestBid != 0 && f.bestAsk != 0)
        ref = (f.bestBid + f.bestAsk) / 2;
    else if (f.bestBid != 0 || f.bestAsk != 0)
        ref = f.bestBid != 0 ? f.bestBid : f.bestAsk;
    else
        ref = f.centerPrice;
    const bool usable = step > 0 && f.centred;
    const double r = usable ? f.rowCount / 2 + f.scrollTicks - (step * std::round(ref / step) - f.centerPrice) / step
                            : -1000000000.0;
    Reference out;
    out.y = f.rowsTop + f.rowHeight * float(r + 0.5) + f.rowHeight * float(f.scrollFrac);
    out.visible = usable && out.y >= f.rowsTop - 6 && out.y <= f.rowsTop + ladderH + 6;
    return out;
}

namespace {

// The leg strip's measures for a band of width `w` holding `n` legs.
struct LegGeometry {
    float s, bw, tbw, tbh;
};
LegGeometry legGeometry(float w, int n) {
    const float s = w / float(std::max(n, 1));
    const float bw = std::min(s / 2, 9.0f);
    const float tbw = std::max(bw + 3, 12.0f);
    return {s, bw, tbw, std::min(tbw, 13.0f)};
}

// Hashes the bytes of what the band's pixels are drawn from; never 0, which says "not known".
struct BandKey {
    uint64_t h = 14695981039346656037ull;
    template <class T>
    BandKey& operator<<(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
        return *this;
    }
    // An edge of a solid fill: the raster engine fills from the rounded edge, so an edge that
    // moves within a pixel leaves the pixels as they were.
    BandKey& edge(float v) { return *this << qRound(v); }
    uint64_t key() const { return h ? h : 1; }
};

// Whether a one-pixel outline of `area` would change a pixel of the tiles a kept frame is drawn
// again in (every pixel without them): it lands within a pixel of an edge.
bool outlineReaches(const SkCanvas* c, const SkRect& area, const DamageTiles* tiles) {
    if (!tiles)
        return true;
    const SkMatrix matrix = c->getTotalMatrix();
    const QRectF r = matrix.qtransform().mapRect(QRectF(area.left(), area.top(), area.width(), area.height()));
    constexpr qreal pad = 3;
    const QRectF edges[] = {
        QRectF(QPointF(r.left() - pad, r.top() - pad), QPointF(r.right() + pad, r.top() + pad)),
        QRectF(QPointF(r.left() - pad, r.bottom() - pad), QPointF(r.right() + pad, r.bottom() + pad)),
        QRectF(QPointF(r.left() - pad, r.top() - pad), QPointF(r.left() + pad, r.bottom() + pad)),
        QRectF(QPointF(r.right() - pad, r.top() - pad), QPointF(r.right() + pad, r.bottom() + pad)),
    };
    for (const QRectF& e : edges)
        if (tiles->touches(e.toAlignedRect()))
            return true;
    return false;
}

} // namespace

LadderPressureColumn::LegPixels LadderPressureColumn::legPixels(const LadderFrameView& f, float yRef, int i,
                                                                float v) const {
    const DomCol& col = place();
    const float ladderH = f.rowHeight * float(f.rowCount);
    const LegGeometry g = legGeometry(col.w, int(m_legs.size()));
    const float len = ladderH * 0.46f * std::fabs(v);
    const bool up = v >= 0;
    const float cx = col.x + g.s * (float(i) + 0.5f);
    BandKey k;
    k << up;
    float y0 = 0, y1 = 0;
    if (len >= 1) {
        const float top = up ? yRef - len : yRef;
        k.edge(top).edge(top + len);
        y0 = top;
        y1 = top + len;
    } else {
        k << -1;
    }
    const float boxTop = std::clamp(up ? yRef - len - g.tbh : yRef + len, f.rowsTop, f.rowsTop + ladderH - g.tbh);
    k.edge(boxTop).edge(boxTop + g.tbh) << std::round(boxTop + 0.74f * g.tbh);
    if (len < 1) {
        y0 = boxTop;
        y1 = boxTop + g.tbh;
    }
    y0 = std::min(y0, boxTop);
    y1 = std::max(y1, boxTop + g.tbh);
    // The bar, its box and the letter's smoothed edges, with a pixel to spare.
    const float half = std::max(g.bw, g.tbw) / 2;
    const int left = int(std::floor(cx - half)) - 2, top = int(std::floor(y0)) - 2;
    const int right = int(std::ceil(cx + half)) + 2;
    LegPixels out{k.key(), QRect(QPoint(left, top), QPoint(right, int(std::ceil(y1)) + 2)), QRect(), up};
    if (len >= 1) {
        // The bar's free end (its fill edge lands on a whole row) and the box beyond it.
        const float end = up ? yRef - len : yRef + len;
        const float m0 = std::min(end, boxTop), m1 = std::max(end, boxTop + g.tbh);
        out.moving = QRect(QPoint(left, int(std::floor(m0)) - 2), QPoint(right, int(std::ceil(m1)) + 2));
    }
    return out;
}

QRect LadderPressureColumn::legChange(const LegPixels& was, const LegPixels& is) {
    // Along the same side the bar's rows between the line and the nearer free end are the same
    // before and after: only the rows from one free end to the other, with the boxes, change.
    if (was.moving.isEmpty() || is.moving.isEmpty() || was.up != is.up)
        return was.extent | is.extent;
    return was.moving | is.moving;
}

bool LadderPressureColumn::easeLegs(std::vector<float>& display, double k) const {
    const double norm = m_legNorm > 1e-9 ? m_legNorm : 1.0;
    bool moving = false;
    for (size_t i = 0; i < display.size() && qsizetype(i) < m_legs.size(); ++i) {
        const double target = std::clamp(m_legs[qsizetype(i)].pressure / norm, -1.0, 1.0);
        const double shown = display[i];
        double d = shown + k * (target - shown);
        if (std::fabs(target - d) < 0.002)
            d = target;
        else
            moving = true;
        display[i] = float(d);
    }
    return moving;
}

uint64_t LadderPressureColumn::prepareOverlay(const LadderFrameView& f) {
    m_changes.clear();
    // The pressure values are kept current on every frame, whichever strip shows.
    {
        double bids = 0, asks = 0;
        for (const DomLadderTypes::LadderRow& r : *f.rows) {
            bids += r.bidSize;
            asks += r.askSize;
        }
        m_values[0] = bids + asks > 0 ? (bids - asks) / (bids + asks) : 0.0;
        const double flowScale = f.bookFlowScale > 0 ? f.bookFlowScale : 1.0;
        m_values[1] = std::clamp(f.bookFlowNear / flowScale, -1.0, 1.0);
        m_values[2] = std::clamp(f.bookFlowMid / flowScale, -1.0, 1.0);
        m_values[3] = std::clamp(f.bookFlowWide / flowScale, -1.0, 1.0);
        // The sums change only with the prints (up to a thousand of them), the scale on every
        // frame: a view that says the prints' version reads them again only when it moved.
        const bool known =
            f.recentPrintsVersion != 0 && f.recentPrints == m_flowPrints && f.recentPrintsVersion == m_flowVersion;
        if (!known) {
            double f50 = 0, f200 = 0, fAll = 0;
            size_t k = 0;
            for (auto it = f.recentPrints->crbegin(); it != f.recentPrints->crend(); ++it, ++k) {
                const double v = it->buy ? it->size : -it->size;
                if (k < 50)
                    f50 += v;
                if (k < 200)
                    f200 += v;
                fAll += v;
            }
            m_flowSums[0] = f50;
            m_flowSums[1] = f200;
            m_flowSums[2] = fAll;
            m_flowPrints = f.recentPrints;
            m_flowVersion = f.recentPrintsVersion;
            ++m_tradeFlowReads;
        }
        const double f50 = m_flowSums[0], f200 = m_flowSums[1], fAll = m_flowSums[2];
        m_tradeFlowScale = std::max({std::fabs(f50), std::fabs(f200), std::fabs(fAll), 0.999 * m_tradeFlowScale, 1.0});
        m_values[4] = std::clamp(f50 / m_tradeFlowScale, -1.0, 1.0);
        m_values[5] = std::clamp(f200 / m_tradeFlowScale, -1.0, 1.0);
        m_values[6] = std::clamp(fAll / m_tradeFlowScale, -1.0, 1.0);
    }
    const DomCol& col = place();
    if (col.w <= 0)
        return 1; // nothing drawn
    const Reference ref = referenceOf(f);
    const float ladderH = f.rowHeight * float(f.rowCount);
    BandKey k;
    k << col.x << col.w << f.rowsTop << ladderH << f.mag7Enabled;
    if (f.mag7Enabled) {
        k.edge(ref.y - 0.5f).edge(ref.y + 0.5f);
        const int n = int(m_legs.size());
        if (n > 0) {
            // A new number of legs jumps to their values.
            double step = 1.0;
            if (int(m_legDisplay.size()) == n) {
                // The time between frames on the age clock: a wall clock set forward would jump
                // the legs to their values in one frame, and set back hold them for one.
                double dt = m_lastAnimMs > 0 ? double(std::min<int64_t>(f.ageNow - m_lastAnimMs, 400)) : 0.0;
                if (dt < 0)
                    dt = 0;
                step = 1 - std::exp(-dt / 90);
            } else {
                m_legDisplay.assign(size_t(n), 0.0f);
            }
            m_lastAnimMs = f.ageNow;
            const bool moving = easeLegs(m_legDisplay, step);
            m_animateUntilMs = moving ? f.now + 400 : 0;
            // The band's key holds while only legs move: the frame is cut to the legs that
            // moved a pixel, where they stood and where they stand.
            for (const Mag7Leg& leg : m_legs)
                k << leg.letter;
            std::vector<LegPixels> shown(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                shown[size_t(i)] = legPixels(f, ref.y, i, m_legDisplay[size_t(i)]);
            const uint64_t band = k.key();
            if (band == m_shownBandKey && m_shownLegs.size() == shown.size()) {
                for (size_t i = 0; i < shown.size(); ++i)
                    if (shown[i].key != m_shownLegs[i].key)
                        m_changes.push_back(legChange(m_shownLegs[i], shown[i]));
            }
            m_shownLegs = std::move(shown);
            m_shownBandKey = band;
            return band;
        }
    } else if (ref.visible) {
        k.edge(ref.y - 0.5f).edge(ref.y + 0.5f).edge(ref.y).edge(ref.y + 1);
        const float s = std::max((col.w - 2) / 7, 2.0f);
        const float L = std::min(f.rowHeight * 10, ladderH * 0.42f);
        for (int i = 0; i < 7; ++i) {
            const float len = L * float(std::fabs(m_values[i]));
            if (len < 1) {
                k << -1;
                continue;
            }
            k << (m_values[i] >= 0) << s;
            if (m_values[i] >= 0)
                k.edge(ref.y - len);
            else
                k.edge(ref.y + 1 + len);
        }
    } else {
        k << -2;
    }
    return k.key();
}

int64_t LadderPressureColumn::nextChangeMs(const LadderFrameView& f) const {
    if (!(m_animateUntilMs > f.now) || !f.mag7Enabled || place().w <= 0 || m_legDisplay.empty() ||
        int(m_legDisplay.size()) != int(m_legs.size()))
        return LadderColumn::nextChangeMs(f);
    // The frame after `dt` eases the legs in one step of that length (the same as several shorter
    // ones, up to the 400 ms a step may take): the first such frame that moves a pixel or lets
    // the legs settle. Each leg only nears its value, so its edges pass each pixel once and a
    // frame that moved one stays moved: the first one is found by halving.
    // A frame moves a pixel when one leg's pixels differ: the legs are asked one by one, each
    // against its own pixels as shown, and the first that differs answers. A leg whose value the
    // step leaves as it is (one settled) lands on the same pixels and is not asked.
    const float yRef = referenceOf(f).y;
    const size_t n = m_legDisplay.size();
    std::vector<uint64_t> shown(n);
    for (size_t i = 0; i < n; ++i)
        shown[i] = legPixels(f, yRef, int(i), m_legDisplay[i]).key;
    std::vector<float> ahead;
    const auto moves = [&](int dt) {
        ahead = m_legDisplay;
        if (!easeLegs(ahead, 1 - std::exp(-double(dt) / 90)))
            return true;
        for (size_t i = 0; i < n; ++i)
            if (ahead[i] != m_legDisplay[i] && legPixels(f, yRef, int(i), ahead[i]).key != shown[i])
                return true;
        return false;
    };
    int lo = 1, hi = 400;
    if (!moves(hi))
        return f.now + hi;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (moves(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return f.now + lo;
}

void LadderPressureColumn::paintOverlay(SkCanvas* c, const LadderFrameView& f) {
    const float ladderH = f.rowHeight * float(f.rowCount);
    const DomCol& col = place();
    if (col.w <= 0)
        return;
    const Reference ref = referenceOf(f);
    const float yRef = ref.y;

    const SkRect area = SkRect::MakeLTRB(col.x, f.rowsTop, col.right(), f.rowsTop + ladderH);
    // Kept and cut, the legs' bars fill only the rows the cut reaches, and a leg that stands wholly
    // outside the cut is not drawn: its pixels there are the last frame's.
    const LadderFrameKeep* keep = f.keep;
    const DamageTiles* cut = keep ? keep->keptPartCut() : nullptr;
    // Cut, the ground and every fill that lies within the band go in pieces straight into the cut's
    // tiles, and a letter whose box lies within it is drawn under the cut's clip alone: under the
    // band's clip as well each fill and letter would walk the cut's spans. Only a draw that reaches
    // past the band (a bar hanging from a line high above the rows, an end box wider than its
    // share) takes the band's clip.
    const bool apart = cut && c->getTotalMatrix().isIdentity();
    const auto within = [&](const SkRect& r) {
        return r.left() >= area.left() && r.right() <= area.right() && r.top() >= area.top() &&
               r.bottom() <= area.bottom();
    };
    const auto fill = [&](const SkRect& r, const SkPaint& paint, bool pieces) {
        if (!apart) {
            if (pieces)
                fillWithinCut(c, r, paint, keep);
            else
                c->drawRect(r, paint);
        } else if (within(r)) {
            fillWithinCut(c, r, paint, keep);
        } else {
            c->save();
            c->clipRect(area);
            fillWithinCut(c, r, paint, keep);
            c->restore();
        }
    };
    if (apart)
        fillWithinCut(c, area, SkPaint(pal(38)), keep);
    else
        c->drawRect(area, SkPaint(pal(38)));
    if (!apart) {
        c->save();
        c->clipRect(area);
    }
    if (f.mag7Enabled) {
        fill(SkRect::MakeLTRB(col.x, yRef - 0.5f, col.right(), yRef + 0.5f), SkPaint(pal(31)), false);
        const int n = int(m_legs.size());
        if (n > 0 && int(m_legDisplay.size()) == n) {
            const LegGeometry g = legGeometry(col.w, n);
            const SkFont tagFont = makeMonoFontCrisp(9, true);
            for (int i = 0; i < n; ++i) {
                const float v = m_legDisplay[size_t(i)];
                if (cut && c->getTotalMatrix().isIdentity() && !cut->touches(legPixels(f, yRef, i, v).extent))
                    continue;
                const float len = ladderH * 0.46f * std::fabs(v);
                const float cx = col.x + g.s * (float(i) + 0.5f);
                const uint32_t colour = v >= 0 ? 0xFF2C6FE0 : 0xFFC83CD0;
                if (len >= 1) {
                    const float top = v >= 0 ? yRef - len : yRef;
                    fill(SkRect::MakeLTRB(cx - g.bw / 2, top, cx + g.bw / 2, top + len),
                         SkPaint(withAlpha(colour, 0xDA)), true);
                }
                const float boxTop =
                    std::clamp(v >= 0 ? yRef - len - g.tbh : yRef + len, f.rowsTop, f.rowsTop + ladderH - g.tbh);
                const SkRect box = SkRect::MakeXYWH(cx - g.tbw / 2, boxTop, g.tbw, g.tbh);
                fill(box, SkPaint(colour), false);
                SkPaint tp(0xFFFFFFFF);
                tp.setAntiAlias(true);
                // The letter stands within its box, so a box within the band needs no clip of it.
                const bool clipped = apart && !within(box);
                if (clipped) {
                    c->save();
                    c->clipRect(area);
                }
                const float baseline = std::round(boxTop + 0.74f * g.tbh);
                if (SkDrawnTextWatched()) {
                    // A caption check watching the canvas sees the letter written out.
                    const QByteArray tag = QString(m_legs[i].letter).toUtf8();
                    const float tagW = tagFont.measureText(tag.constData(), size_t(tag.size()), SkTextEncoding::kUTF8);
                    c->drawSimpleText(tag.constData(), size_t(tag.size()), SkTextEncoding::kUTF8,
                                      std::round(cx - tagW / 2), baseline, tagFont, tp);
                } else if (const Letter& letter = letterOf(size_t(i), tagFont); letter.blob) {
                    c->drawTextBlob(letter.blob.get(), std::round(cx - letter.width / 2), baseline, tp);
                }
                ++m_lettersDrawn;
                if (clipped)
                    c->restore();
            }
        }
    } else if (ref.visible) {
        fill(SkRect::MakeLTRB(col.x, yRef - 0.5f, col.right(), yRef + 0.5f), SkPaint(pal(31)), false);
        const float s = std::max((col.w - 2) / 7, 2.0f);
        const float bw = std::max(s - 0.5f, 1.0f);
        const float L = std::min(f.rowHeight * 10, ladderH * 0.42f);
        for (int i = 0; i < 7; ++i) {
            const double v = m_values[i];
            const float len = L * float(std::fabs(v));
            if (len < 1)
                continue;
            const uint32_t colour =
                withAlpha(domLerp(pal(0), v >= 0 ? kPosBase[i] : kNegBase[i], std::min(kShade[i], 1.0)), 0x99);
            const float x = col.x + 1 + s * float(i);
            fill(v >= 0 ? SkRect::MakeLTRB(x, yRef - len, x + bw, yRef)
                        : SkRect::MakeLTRB(x, yRef + 1, x + bw, yRef + 1 + len),
                 SkPaint(colour), false);
        }
        fill(SkRect::MakeLTRB(col.x, yRef - 0.5f, col.right(), yRef + 0.5f), SkPaint(0x7040C060), false);
    }
    if (!apart)
        c->restore();
    // The frame outline paints only along its four edges, yet its bounds are the whole band, so
    // a cut to a leg that moved would stroke it again under the cut for nothing.
    if (outlineReaches(c, area, f.keep ? f.keep->roundTiles() : nullptr)) {
        // Cut, the stroke walks the cut's spans along the whole outline, many times the work of
        // filling its few pixels in the cut: the pixels it covers are filled instead.
        if (apart && m_outline.find(area, pal(6))) {
            const SkPaint edge(pal(6));
            for (const QRect& r : m_outline.rects())
                fillWithinCut(c, SkRect::MakeXYWH(float(r.x()), float(r.y()), float(r.width()), float(r.height())),
                              edge, keep);
            ++m_outlinesLaid;
        } else {
            SkPaint border(pal(6));
            border.setStroke(true);
            border.setStrokeWidth(1);
            c->drawRect(area, border);
            ++m_outlineStrokes;
        }
    }
}

const LadderPressureColumn::Letter& LadderPressureColumn::letterOf(size_t i, const SkFont& font) {
    if (m_letters.size() <= i)
        m_letters.resize(i + 1);
    Letter& l = m_letters[i];
    const QChar letter = m_legs[qsizetype(i)].letter;
    if (!l.made || l.letter != letter || l.font.getTypeface() != font.getTypeface() ||
        l.font.getSize() != font.getSize()) {
        // The same glyphs a drawn text of it is made of, so the letter shows as it would.
        const QByteArray tag = QString(letter).toUtf8();
        l.letter = letter;
        l.font = font;
        l.blob = SkTextBlob::MakeFromText(tag.constData(), size_t(tag.size()), font, SkTextEncoding::kUTF8);
        l.width = font.measureText(tag.constData(), size_t(tag.size()), SkTextEncoding::kUTF8);
        l.made = true;
        ++m_lettersShaped;
    }
    return l;
}

LadderColumnHeader LadderPressureColumn::header(const LadderFrameView& view) const {
    // The short codes stay as traders write them.
    if (!view.mag7Enabled)
        return {QByteArray("PS"), 2, false};
    return {QByteArray(view.eurexBasket ? "EU" : "MAG7"), 2, false};
}

} // namespace quorvane
