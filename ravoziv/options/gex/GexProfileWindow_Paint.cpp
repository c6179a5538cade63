// The gamma profile panel's paint: header and status strip, the price window, plot frame and
// axes, and the strike views (bars by strike, prior-window dots, top-strike diamonds). Every
// paint is computed from the members and the clock; only the layout members are written.
#include "options/gex/GexProfileWindow.h"

#include "chart/FrameKey.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "orderflow/PanelHeader.h"
#include "render/TextPlace.h"
#include "render/WholePixels.h"
#include "render/dense.h"
#include "ui/graph.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {
namespace {

// The alpha byte is kept here; QColor's own QRgb constructor would drop it and make the colour
// opaque.
QColor gexPaintArgb(uint32_t argb) { return QColor::fromRgba(argb); }

// The alpha is replaced, not multiplied: a theme colour that is already translucent ends up with
// exactly the alpha given.
QColor gexPaintAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

bool gexPaintLight() { return currentThemeRef() == Theme::Light; }

// Changes the painter's font and leaves it changed, keeping the family. Text drawn later inherits
// it, so each block of text sets its own size first, and code that needs the caller's font must
// take it before the first call.
void gexPaintFont(QPainter& p, double points, int weight) {
    QFont f = p.font();
    f.setPointSizeF(points);
    f.setWeight(static_cast<QFont::Weight>(weight));
    p.setFont(f);
}

// The first row whose bound lies above the window's minutes wins, so the rows must stay in rising
// order. A window of 5 fails "below 2", passes "below 6" and takes the second row; one of 15 takes
// the fourth. The values carry no alpha byte because QColor(QRgb) makes them opaque.
QColor gexPriorColour(int windowMin, bool light) {
    struct Row {
        int below;
        QRgb light, dark;
    };
    static const Row rows[] = {{2, 0x1d4ed8, 0xf2f7ff},
                               {6, 0x3b6fd6, 0xc9dcf5},
                               {11, 0x6b92e0, 0x9cbce9},
                               {16, 0x9db8ea, 0x7099d9},
                               {1 << 30, 0xc3d3f2, 0x4a78c4}};
    for (const Row& r : rows)
        if (windowMin < r.below)
            return QColor(light ? r.light : r.dark);
    return QColor(rows[4].dark);
}

} // namespace

// Tries the cheap route first: copy the kept body and draw the price's marks over it. Otherwise
// the body is painted in full, either into the kept image and then copied, or straight onto the
// painter. Both routes end in paintOver, so a mark that follows each print belongs there and not
// in paintBody.
void GexProfileWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    ++m_contentPaints;
    // What this picture shows of the clock and the tick's reads, and when the tick next looks.
    const int64_t now = nowMs();
    // Recorded with the same `now` that the body is painted and keyed with, so the keys describe
    // the picture actually shown.
    m_paintedKeys = tickKeys(now);
    planTick(false);
    // A whole paint neither reads the kept picture nor makes a new one: `keep` below is false for
    // it too, and the old image is dropped.
    const bool whole = m_paintWhole || !m_keepsBody;
    if (!whole && paintOverKeptBody(p, rect, now))
        return;
    // The body is painted apart and kept only while the window holds from paint to paint: where
    // every print moves the window, a kept body would be copied for nothing.
    KeptBody& kept = m_keptBody;
    // `wanted` comes from the paint before. With a steady key, the first paint stores it in
    // lastKey, the second finds it equal and sets `wanted`, the third paints into the image, and
    // the fourth can copy it. A changed key at the second paint puts the image off again.
    const bool keep = !whole && kept.wanted && bodyKeepable(p, rect);
    bool plotted = false;
    if (keep) {
        // One factor serves both directions because bodyKeepable has already required m11 and m22
        // to be equal.
        const qreal scale = p.deviceTransform().m11();
        const QSize pixels(int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
        // The buffer is allocated again only when its size in pixels changes; otherwise the same
        // memory is painted over.
        if (kept.image.size() != pixels)
            kept.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter on the image works in the panel's logical coordinates,
        // so paintBody needs no knowledge of where it draws.
        kept.image.setDevicePixelRatio(scale);
        // Point sizes turn into pixels through the device's resolution, so the image must report
        // the panel's or its text would come out at another size. At 96 dots per inch this gives
        // 960000 / 254 = 3779 dots per metre, which reads back as 96.
        kept.image.setDotsPerMeterX(p.device()->logicalDpiX() * 10000 / 254);
        kept.image.setDotsPerMeterY(p.device()->logicalDpiY() * 10000 / 254);
        // A buffer used again still holds the last body, and translucent fills would blend with
        // it.
        kept.image.fill(Qt::transparent);
        QPainter q(&kept.image);
        // A new painter starts from defaults. Hints, font and layout direction are carried over so
        // that the image matches a direct paint; the font and the direction are also part of the
        // body's key.
        q.setRenderHints(p.renderHints());
        q.setFont(p.font());
        q.setLayoutDirection(p.layoutDirection());
        plotted = paintBody(q, rect, now);
        q.end();
        p.drawImage(rect.topLeft(), kept.image);
    } else {
        // Frees the buffer while it is not in use; the body goes straight to the panel.
        kept.image = QImage();
        plotted = paintBody(p, rect, now);
    }
    // A body that returned early is not valid, even if it was painted into the image, so the
    // empty-state messages are painted afresh each time.
    kept.valid = keep && plotted;
    // paintBody sets the key to 0 and fills it in only at its end. Testing `plotted` first keeps
    // two empty paints, both with key 0, from counting as a steady body.
    kept.wanted = plotted && kept.key == kept.lastKey;
    kept.lastKey = kept.key;
    if (plotted) {
        // Taken between the body and the marks over it: the reuse route puts back just the body's
        // zones and then runs paintOver again.
        kept.jargonZones = m_jargonZones;
        paintOver(p, rect.width(), spotForPaint());
    }
}

// Paints all that holds still between prints and returns true only when a plot was drawn. On false
// the key stays 0, the hover stays off and paintContent skips paintOver. The hit areas are emptied
// before any early return, so a click cannot land on a button of an earlier picture.
bool GexProfileWindow::paintBody(QPainter& p, const QRect& rect, int64_t now) {
    using namespace gexprofile;
    // Taken before the first gexPaintFont call. paintOverKeptBody builds its key from the
    // painter's untouched font, so the key made at the end here must use that same font to match
    // it.
    const QFont baseFont = p.font();
    p.fillRect(rect, gexPaintArgb(m_theme.bg));
    m_hoverRows.clear();
    m_jargonZones.clear();
    m_hoverReady = false;
    for (QRect& r : m_viewButtonRects)
        r = QRect();
    for (QRect& r : m_quickSymbolRects)
        r = QRect();
    m_lensAllRect = m_lensZeroDteRect = m_zoomResetRect = m_zoomInRect = m_zoomOutRect = QRect();
    m_alertsButtonRect = m_scrubTrackRect = m_scrubHitRect = m_liveButtonRect = m_symbolMenuRect = QRect();
    // bodyKey tests the price tag against labelRows, so the last body's rows must be gone before
    // this body's key is made.
    m_keptBody.key = 0;
    m_keptBody.labelRows.clear();

    const int W = rect.width();
    const int H = rect.height();
    const bool wide = W >= 700;
    const bool historyShown = showsHistory(W);
    const double spotPrice = spotForPaint();
    const QColor dimmed = gexPaintArgb(m_theme.fgDimmed);
    const bool light = gexPaintLight();

    // Header.
    const Pill pill = headerPill(historyShown, m_view, m_summary.updatedAt, now,
                                 qEnvironmentVariableIsSet("QUORVANE_GEXPROFILESHOT"));
    // The header spec holds bare char pointers. These byte arrays are named locals so that their
    // text outlives the header's drawing; a temporary in their place would leave the pointers
    // dangling.
    const QByteArray symbolUtf8 = m_symbol.toUtf8();
    // The panel's name is the same on every desk, as its dock title keeps "Gamma Stream".
    const QByteArray subtitleUtf8 = QByteArrayLiteral("GAMMA STREAM");
    const QByteArray pillUtf8 = pill.text.toUtf8();
    const QByteArray minusGamma = QString::fromUtf8("\u2212\u03b3").toUtf8();
    const QByteArray plusGamma = QString::fromUtf8("+\u03b3").toUtf8();
    // The price line's chip is a word the trader reads, so it follows the desk's language; the
    // Greek-letter chips are symbols and stay.
    const QByteArray priceChip = trSense(QStringLiteral("px"), QStringLiteral("px/price line")).toUtf8();
    const hdr::HeaderItem items[3] = {{1, hdr::Chip, priceChip.constData(), 0xFF45C8D8u, 0},
                                      {2, hdr::Chip, minusGamma.constData(), kShort.rgba(), 0},
                                      {3, hdr::Chip, plusGamma.constData(), kLong.rgba(), 0}};
    hdr::HeaderSpec spec;
    spec.symbol = symbolUtf8.constData();
    spec.subtitle = subtitleUtf8.constData();
    spec.background = m_theme.bgPanel;
    spec.symbolColor = m_theme.accent;
    spec.pillText = pill.text.isEmpty() ? nullptr : pillUtf8.constData();
    spec.pillColor = pill.colour.rgba();
    spec.items = items;
    spec.itemCount = 3;
    spec.bottomRule = 1;
    // An Arabic desk reads the panel from the right: the header and the status strip start at
    // the right edge, and the section caption reads from the plot's right edge. The plot keeps
    // its price scale and its bars, as every chart of the desk keeps its axes.
    const dense::TableSpan strip = dense::tableSpan(p, 0, W);
    spec.mirrored = strip.mirrored ? 1 : 0;
    hdr::HeaderHits hits;
    // An image's cache key changes when its pixels are drawn again. Comparing it before and after
    // tells a real redraw from a cache hit, and only the former is counted.
    const qint64 shownHeader = m_header.image.cacheKey();
    qreal headerBottom = 0;
    // When the cache cannot serve, the header is painted into a local image. Both branches must
    // set `hits` and headerBottom, which the chip's hit area and the session band below depend on.
    if (hdr::refreshPanelHeaderCache(float(W), spec, m_header)) {
        if (m_header.image.cacheKey() != shownHeader)
            ++m_headerDraws;
        hits = m_header.hits;
        p.drawImage(QPoint(0, 0), m_header.image);
        headerBottom = m_header.image.deviceIndependentSize().height();
    } else {
        QImage header;
        hits = hdr::paintPanelHeaderToImage(header, W, spec);
        ++m_headerDraws;
        p.drawImage(QPoint(0, 0), header);
        headerBottom = header.deviceIndependentSize().height();
    }
    m_symbolChipRect = QRectF(hits.symbolRect.x, hits.symbolRect.y, hits.symbolRect.w, hits.symbolRect.h);

    // Status strip.
    QString asOfClock;
    int64_t updateSecs = 0;
    stripTimes(&asOfClock, &updateSecs);
    const QList<Chip> chips = stripChips(historyShown, spotPrice);
    // The strip takes rows 23 to 40, and without chips it is not drawn and the plot may start
    // higher. paintOverKeptBody uses the same two numbers; the value goes into the layout and so
    // into the key, and a difference would stop every reuse.
    const int stripBottom = chips.isEmpty() ? 22 : 40;
    paintStatusStrip(p, W, chips, asOfClock, updateSecs, now);

    // Anything to plot?
    const bool projectionPlot = m_view == 5 && m_projection.present && m_projection.spotAxis.size() > 1;
    // A session path alone is enough to go on, and so is a stored ladder, even an empty one: that
    // case gets its own message when no price window can be found.
    if (!historyShown && !projectionPlot && m_strikes.isEmpty() && m_sessionPath.isEmpty()) {
        gexPaintFont(p, 11, 700);
        p.setPen(QColor(0xf5, 0x9e, 0x0b));
        p.drawText(rect.translated(0, -10), Qt::AlignCenter, tr_("AWAITING GAMMA"));
        gexPaintFont(p, 8.5, 400);
        p.setPen(QColor(0x8a, 0x8a, 0x92));
        // A narrow panel sets a long translation smaller rather than cutting it at both ends.
        dense::fittedCaption(p, QRect(rect.left() + 6, rect.center().y() + 3, rect.width() - 12, 19), Qt::AlignCenter,
                             m_feedNote.isEmpty() ? tr_("Dealer positioning refreshes about every minute")
                                                  : trStatus(m_feedNote));
        return false;
    }
    // A sorted copy, so the members keep their order. The price window is given sorted strikes,
    // and the thinning of the ticks below relies on prices rising.
    QList<GexStrike> sorted = historyShown ? m_ladderHistory.strikes() : m_strikes;
    std::sort(sorted.begin(), sorted.end(), [](const GexStrike& a, const GexStrike& b) { return a.strike < b.strike; });

    // These flags look at every strike, also those outside the window, so panning or zooming does
    // not change which legs and captions the panel offers. The loop stops once all three are
    // known.
    bool hasVolumeLeg = false, hasOi = false, hasZeroDte = false;
    const bool strikeFamily = m_view != 6 && m_view != 7 && m_view != 8;
    for (const GexStrike& s : sorted) {
        const RowValues r = rowValues(s, m_view);
        if (strikeFamily && (r.callVol != 0 || r.putVol != 0 || (m_view == 4 ? s.netDexVol : s.netGexVol) != 0))
            hasVolumeLeg = true;
        // From view 6 on, a net value without a call or put leg does not count as open interest
        // here.
        if (r.call != 0 || r.put != 0 || (m_view <= 5 && r.net != 0))
            hasOi = true;
        if (s.zeroDteGex != 0)
            hasZeroDte = true;
        if (hasVolumeLeg && hasOi && hasZeroDte)
            break;
    }
    // The lens asked for takes effect only where the view supports it and at least one strike has
    // a zero-day value; otherwise the normal bars are drawn instead of an empty plot.
    const bool lens =
        m_zeroDteLens && m_view != 2 && m_view != 4 && m_view != 6 && m_view != 7 && m_view != 8 && hasZeroDte;

    BodyPlan plan;
    // The whole paint passes the member itself, so the held window moves on with this picture. The
    // reuse route passes a copy and commits it only on a match.
    if (!planBody(sorted, historyShown, spotPrice, W, H, stripBottom, &m_heldWindow, &plan)) {
        graph::honestEmpty(p, QRectF(rect), historyShown ? tr_("NO STORED LADDER") : tr_("AWAITING GAMMA"));
        return false;
    }
    const PlotLayout L = plan.layout;
    const gexprofile::PixelWindow window = plan.window;
    const double lo = window.lo, hi = window.hi;

    // Magnitudes over the strikes inside the window.
    double oiMax = 1e-9, volMax = 1e-9;
    int beyond = 0;
    for (const GexStrike& s : sorted) {
        // Strikes outside the window do not set the scale, so zooming in lets the visible bars
        // grow to full length. They are counted for the caption's "beyond view" note.
        if (s.strike < lo || s.strike > hi) {
            ++beyond;
            continue;
        }
        const RowValues r = rowValues(s, m_view);
        if (lens)
            oiMax = std::max(oiMax, std::fabs(s.zeroDteGex));
        else if (m_view == 7 || m_view == 8)
            oiMax = std::max(oiMax, std::fabs(r.net));
        else
            oiMax = std::max({oiMax, std::fabs(r.call), std::fabs(r.put), std::fabs(r.net)});
        if (strikeFamily && !lens)
            volMax = std::max({volMax, std::fabs(r.callVol), std::fabs(r.putVol)});
    }
    // Prior windows share the bars' scale and may widen it: with a largest bar of 4 and a prior
    // value of 5, oiMax becomes 5 and that bar is drawn at 80% of full length. The lens leaves
    // them out because its scale is zero-day only and no prior dots are drawn with it.
    if (!lens && (m_view <= 3 || m_view == 5)) {
        for (const GexPriorWindow& w : m_priors)
            for (const auto& pt : w.strikes)
                if (pt.first >= lo && pt.first <= hi)
                    oiMax = std::max(oiMax, std::fabs(pt.second));
    }
    // Brings volume onto the bars' scale so that the largest volume leg is as long as oiMax. With
    // oiMax 200 and volMax 50 the factor is 4, and a leg of 25 becomes 100, half of full length.
    // The caption along the top gives volMax, since the ticks read in oiMax.
    const double volScale = volMax > 1e-9 ? oiMax / volMax : 1.0;

    // Tested before the layout members are written, so they keep the last usable plot;
    // m_hoverReady is already false, which marks them as not belonging to this picture.
    if (!L.usable())
        return false;
    // paintStrikeViews reads m_layout, m_priceLo and m_priceHi rather than taking them as
    // arguments, so they must be set before it is called.
    m_layout = L;
    m_window = window;
    m_plotRect = QRect(L.left, L.top, L.width(), L.height());
    m_priceLo = lo;
    m_priceHi = hi;
    m_hoverReady = true;
    // The hovered strike was picked among another view's rows, so a change of view drops it.
    if (m_hoverView != m_view) {
        m_hoverActive = false;
        m_hoverStrike = 0;
        m_hoverView = m_view;
    }
    m_historyShown = historyShown;
    m_hasVolumeLeg = hasVolumeLeg;
    m_hasZeroDte = hasZeroDte;
    m_zeroDteLensActive = lens;
    m_hasLegs = hasVolumeLeg || hasOi;
    // Prices rise upwards while y grows downwards. With the top at 60, a height of 400 and a
    // window of 100 to 200, the price 175 lands at 60 + 25 / 100 * 400 = 160.
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };

    // The session time axis and, in the views that read the clock across, the regular session.
    m_axis = gexprofile::sessionAxis(m_view, m_sessionPath, m_wallTrail);
    // Divides by the axis span, so it may be called only once m_axis.valid has been checked, as
    // the condition below does first.
    const auto xOf = [&](double t) {
        return L.left + (t - m_axis.startMs) / (m_axis.endMs - m_axis.startMs) * L.width();
    };
    double bandFirst = 0, bandLast = 0;
    if (m_axis.valid && (m_view == 0 || m_view == 2 || m_view >= 6) && regularSessionBand(&bandFirst, &bandLast)) {
        const QRectF band(xOf(bandFirst), L.top, xOf(bandLast) - xOf(bandFirst), L.height());
        const QColor colour = gexPaintAlpha(QColor(0xd4, 0xdf, 0xe8), 0.028);
        // By the paint order only the panel's ground lies under the plot: the header and the
        // status strip end above it.
        if (band.top() > stripBottom && band.top() >= headerBottom && band.left() >= 0 && band.right() <= W)
            dense::fillBandOverGround(p, band, colour, gexPaintArgb(m_theme.bg));
        else
            graph::fillTall(p, band, colour);
    }

    // Grid and price labels.
    double minStep = m_strikeStep > 0 ? m_strikeStep : 1;
    // These two symbols have fixed grid steps that override the strike spacing; for others the
    // spacing is used, or 1 while it is unknown.
    if (m_symbol.compare(QLatin1String("NQ"), Qt::CaseInsensitive) == 0)
        minStep = 25;
    else if (m_symbol.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0)
        minStep = 5;
    const graph::Plot plot{double(L.left), double(L.top), double(L.width()), double(L.height()), lo, hi};
    const QList<double> gridPrices = graph::drawGrid(p, plot, minStep);
    const double labelStep = gridPrices.size() >= 2 ? gridPrices[1] - gridPrices[0] : minStep;
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    gexPaintFont(p, 7, 400);
    p.setPen(dimmed);
    {
        // The price scale stays at the plot's left on every desk, as the chart keeps its time.
        const TextPlaceScope onScale(p, TextPlaceKind::Axis);
        for (double price : gridPrices)
            m_texts.draw(p, QRectF(0, yOf(price) - 7, L.left - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                         numtext::fixed(us, price, labelStep < 2 ? 1 : 0));
    }

    const bool strikeView = m_view == 0 || m_view == 1 || m_view == 4 || m_view >= 6;
    if (strikeView) {
        p.save();
        // Without antialiasing the one-pixel ticks stay sharp instead of smearing over two rows.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(
            QPen(light ? kBorderStrong : QColor(0x2a, 0x30, 0x3a), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        double lastTick = 1e18;
        for (const GexStrike& s : sorted) {
            if (s.strike < lo || s.strike > hi)
                continue;
            const double y = yOf(s.strike);
            // Strikes rise, so y falls from tick to tick, and one closer than 4 pixels to the last
            // drawn is left out. At y 300, 298 and 295 the first and third are drawn. The huge
            // start value lets the first one through.
            if (lastTick - y >= 4 || lastTick > 1e17) {
                p.drawLine(QPointF(L.left, y), QPointF(L.left + 3, y));
                lastTick = y;
            }
        }
        p.restore();
    }

    if (wide && strikeView) {
        // Magnitude ticks along the top edge and the volume-scale caption: the bars grow from the
        // plot's left edge on every desk, so their scale and its caption stay where it puts them.
        const TextPlaceScope onScale(p, TextPlaceKind::Axis);
        gexPaintFont(p, 6.6, 400);
        const QFontMetricsF fm(p.font());
        const bool volCaption = volMax > 1e-9 && hasVolumeLeg && !lens;
        const QString volText = tr_("VOL scale %1").arg(dense::fmtCompactCount(volMax));
        // Where the volume caption begins. A tick whose label would run into it keeps its mark and
        // loses its label.
        const double captionLeft = L.right - 4 - fm.horizontalAdvance(volText) - 2;
        const bool twoSided = m_view == 1 || m_view == 4;
        const double cx = L.left + L.width() / 2.0;
        const QPen tickPen(gexPaintArgb(m_theme.borderStrong), 1);
        const auto tick = [&](double x, const QString& label) {
            p.setPen(tickPen);
            p.drawLine(QPointF(x, L.top - 4), QPointF(x, L.top));
            if (volCaption && x + fm.horizontalAdvance(label) / 2 > captionLeft)
                return;
            p.setPen(dimmed);
            m_texts.draw(p, QRectF(x - 26, L.top - 15, 52, 10), Qt::AlignHCenter | Qt::AlignBottom, label);
        };
        if (twoSided) {
            // The shares must match those in paintStrikeViews: oiMax lies at 0.46 of the width on
            // either side of the centre. For a plot 500 wide, k = 1 stands 115 pixels right of the
            // centre and reads half of oiMax.
            for (int k = -2; k <= 2; ++k)
                tick(cx + k / 2.0 * 0.46 * L.width(),
                     k == 0  ? QStringLiteral("0")
                     : k < 0 ? QString::fromUtf8("\u2212") + dense::fmtCompactCount(-k / 2.0 * oiMax)
                             : dense::fmtCompactCount(k / 2.0 * oiMax));
        } else {
            tick(L.left, QStringLiteral("0"));
            // One-sided bars reach 0.92 of the width at oiMax, so k = 4 stands there, not on the
            // plot's right edge.
            for (int k = 1; k <= 4; ++k)
                tick(L.left + k / 4.0 * L.width() * 0.92, dense::fmtCompactCount(k / 4.0 * oiMax));
        }
        if (volCaption) {
            p.setPen(dimmed);
            p.drawText(QRectF(L.right - 150, L.top - 15, 146, 10), Qt::AlignRight | Qt::AlignBottom, volText);
        }
    }
    if (wide) {
        gexPaintFont(p, 6.6, 400);
        p.setPen(dimmed);
        QString caption = m_view == 3 ? tr_("POSITIONING (DELAYED est.) \u2014 session signed option volume \u00b7 + "
                                            "buy-pressure est. right \u00b7 \u2212 sell-pressure est. left \u00b7 "
                                            "vwap-vs-mid heuristic \u00b7 %1")
                                            .arg(posScaleToken(m_positioning, true))
                          : m_view == 5 && m_projection.present
                              ? projectionCaption(m_projection, spotPrice, priceDecimalsFor(m_symbol))
                              : sectionTitle(m_view, lens, hasVolumeLeg, m_projection);
        if (m_view != 2 && m_view != 3 && m_view != 5 && beyond >= 1)
            caption +=
                QStringLiteral(" \u00b7 ") + trCountArg("%1 strike beyond view", "%1 strikes beyond view", beyond);
        // Cut to width before the pieces are isolated for a mirrored desk, so the cut falls in the
        // plain text and not among the marks added for direction.
        const QString elided = QFontMetricsF(p.font()).elidedText(caption, Qt::ElideRight, L.width());
        // The caption reads from the plot's edge the desk reads first.
        const TextPlaceScope onPlot(p, TextPlaceKind::Plot, QRectF(L.left, L.top, L.width(), L.height()));
        // In a right-to-left layout Qt swaps left and right alignment; AlignAbsolute keeps the
        // mirrored caption at the right edge.
        p.drawText(QRectF(L.left, L.top - 26, L.width(), 10),
                   strip.mirrored ? Qt::AlignRight | Qt::AlignBottom | Qt::AlignAbsolute
                                  : Qt::AlignLeft | Qt::AlignBottom,
                   strip.mirrored ? dense::isolatedPieces(elided) : elided);
        if (m_view == 1 || m_view == 4) {
            p.setPen(light ? kBorder : QColor(0x24, 0x28, 0x30));
            const double cx = L.left + L.width() / 2.0;
            p.drawLine(QPointF(cx, L.top), QPointF(cx, L.bottom));
        }
    }

    // Frame.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gexPaintArgb(m_theme.borderStrong), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRect(QRect(L.left, L.top, L.width(), L.height()));
    p.restore();

    if (m_view == 5)
        paintProjection(p);
    if (strikeView)
        paintStrikeViews(p, sorted, oiMax, volScale, hasVolumeLeg, lens);

    if (m_view == 4 && !sorted.isEmpty() && !(hasVolumeLeg || hasOi)) {
        gexPaintFont(p, 8, 400);
        p.setPen(kTextDimmed);
        p.drawText(m_plotRect, Qt::AlignCenter,
                   historyShown ? tr_("This stored cycle carries no \u0394 legs")
                                : tr_("\u0394 legs pending \u2014 this payload carries \u03b3 only"));
    }
    if (m_view == 3)
        paintPositioning(p, wide);
    if (m_view == 2)
        paintLevelHistory(p);
    // The button cluster is laid out before the levels' labels, which move aside of it, and
    // drawn over the plot after them and the session's path.
    KeptBody& kept = m_keptBody;
    kept.buttons = layOutButtons(p);
    if (!historyShown)
        paintLevelLines(p, wide, spotPrice);
    // What the price's marks over the body are drawn from, and what the body was.
    kept.sorted = sorted;
    kept.hasOi = hasOi;
    // Made last, once the levels' labels are placed: the key asks whether the price tag touches
    // their rows.
    kept.key = bodyKey(p, baseFont, rect, plan, now);
    return true;
}

// Runs after a fresh body and over a copied one alike. It may use only the members, the kept
// fields and its arguments, and must draw the same in both cases.
void GexProfileWindow::paintOver(QPainter& p, int W, double spotPrice) {
    // From the price line on, in the order a whole paint draws them: the price line, the
    // session's path and the button cluster over it, the boxes, the tags, the time and the footer.
    const bool wide = W >= 700;
    QString asOfClock;
    int64_t updateSecs = 0;
    stripTimes(&asOfClock, &updateSecs);
    if (wide && !m_historyShown)
        paintSpotLine(p, spotPrice);
    paintSessionPath(p);
    // The two routes arrive with different fonts set on the painter, so the buttons' font is set
    // here and not taken over.
    gexPaintFont(p, 6.6, 700);
    drawButtonFaces(p, m_keptBody.buttons);
    paintStatBoxes(p, wide, spotPrice, m_keptBody.sorted, m_keptBody.hasOi);
    paintTagsFooterScrub(p, W, wide, spotPrice, m_keptBody.sorted, asOfClock, updateSecs);
}

// Works out where the plot and its price window lie without drawing, so that the reuse route can
// ask what a whole paint would do. It writes only through `held` and `plan`; on false, when there
// is no price window, both are left as they were.
bool GexProfileWindow::planBody(const QList<GexStrike>& sorted, bool historyShown, double spotPrice, int W, int H,
                                int stripBottom, gexprofile::HeldWindow* held, BodyPlan* plan) const {
    gexprofile::WindowInputs wi;
    wi.view = m_view;
    wi.historyShown = historyShown;
    wi.sortedStrikes = sorted;
    wi.spotPrice = spotPrice;
    wi.levels = m_levels;
    wi.wallTrail = m_wallTrail;
    wi.sessionPath = m_sessionPath;
    wi.projection = m_projection;
    wi.zoom = m_zoom;
    wi.pan = m_pan;
    double lo = 0, hi = 0;
    if (!gexprofile::priceWindow(wi, &lo, &hi))
        return false;
    plan->wide = W >= 700;
    plan->historyShown = historyShown;
    plan->spotPrice = spotPrice;
    plan->layout = gexprofile::plotLayout(W, H, stripBottom);
    if (!m_keepsEarlierSpans)
        held->earlier = {};
    plan->window = gexprofile::pixelWindow(lo, hi, plan->layout.height(), held);
    return true;
}

// Hashes what the body's pixels depend on. Anything new that paintBody draws from must enter here,
// or a copied body would go on showing the old state. Whatever follows each print must stay out,
// or no key would ever repeat.
uint64_t GexProfileWindow::bodyKey(const QPainter& p, const QFont& font, const QRect& rect, const BodyPlan& plan,
                                   int64_t now) {
    FrameKey k;
    const QTransform t = p.deviceTransform();
    k.addD(t.m11()).addD(t.m22()).add(uint64_t(rect.width())).add(uint64_t(rect.height()));
    k.add(uint64_t(p.device()->logicalDpiX())).add(uint64_t(p.device()->logicalDpiY()));
    // Every mark but a print's own: a change of data, view, zoom, theme or symbol.
    k.add(uint64_t(contentMarks() - m_spotMarks));
    k.add(tickKeys(now).header).add(uint64_t(displayClockGeneration()));
    k.add(qHash(currentLocale())).add(uint64_t(currentThemeRef())).add(uint64_t(p.layoutDirection()));
    k.add(qHash(font.key()));
    // The engine's path is taken on the tick without a mark of its own.
    k.add(uint64_t(quintptr(m_sessionPath.constData()))).add(uint64_t(m_sessionPath.size()));
    const gexprofile::PlotLayout& L = plan.layout;
    for (int v : {L.left, L.top, L.right, L.bottom, L.footerTop, L.stripBottom})
        k.add(uint64_t(int64_t(v)));
    const gexprofile::PixelWindow& w = plan.window;
    k.addD(w.lo).addD(w.hi).addD(w.pricePerPixel).addD(w.heldCentre).add(uint64_t(int64_t(w.slidePixels)));
    k.flag(plan.wide, 1).flag(plan.historyShown, 2);
    // What else in the body follows the price: the narrow levels' labels stand clear of its tag
    // where it comes into their rows, and the projection's caption says where it stands against
    // the grid.
    if (!plan.wide) {
        // A tag clear of every label row is keyed as an empty rectangle, so the price can move
        // there without a repaint. Over a label on rows 230 to 240, a tag on 200 to 212 leaves the
        // key alone, while one on 225 to 237 overlaps and enters with its exact place.
        QRect cover = narrowSpotCover(font, plan.spotPrice, w.lo, w.hi, L);
        if (std::none_of(m_keptBody.labelRows.cbegin(), m_keptBody.labelRows.cend(), [&](const QPair<int, int>& rows) {
                return !cover.isNull() && cover.bottom() >= rows.first && cover.top() <= rows.second;
            }))
            cover = QRect();
        k.add(uint64_t(int64_t(cover.x()))).add(uint64_t(int64_t(cover.y())));
        k.add(uint64_t(int64_t(cover.width()))).add(uint64_t(int64_t(cover.height())));
    } else if (m_view == 5 && m_projection.present) {
        // Keyed by the finished text rather than the price, so prints that leave the caption's
        // wording alone leave the key alone too.
        k.add(
            qHash(gexprofile::projectionCaption(m_projection, plan.spotPrice, gexprofile::priceDecimalsFor(m_symbol))));
    }
    return k.h;
}

// The kept image is copied pixel for pixel, so this allows only cases where the copy equals a
// direct paint: a raster target, the panel at the origin, plain opaque drawing, and one scale of
// at least 1 that lands on whole pixels. Otherwise the copy would be resampled or blended
// differently.
bool GexProfileWindow::bodyKeepable(const QPainter& p, const QRect& rect) const {
    const QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* device = p.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || rect.topLeft() != QPoint(0, 0))
        return false;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
        return false;
    const QTransform t = p.deviceTransform();
    return mapsToWholePixels(t) && t.m11() == t.m22() && t.m11() >= 1;
}

// Draws nothing and leaves m_heldWindow alone until the key has matched, so on false the caller
// can start a whole paint from an unchanged state.
bool GexProfileWindow::paintOverKeptBody(QPainter& p, const QRect& rect, int64_t now) {
    KeptBody& kept = m_keptBody;
    if (!kept.valid || !bodyKeepable(p, rect))
        return false;
    const int W = rect.width();
    const bool historyShown = showsHistory(W);
    const double spotPrice = spotForPaint();
    const QList<gexprofile::Chip> chips = stripChips(historyShown, spotPrice);
    // A trial copy: planning moves the held window, and on a mismatch the whole paint plans again
    // from the member.
    gexprofile::HeldWindow held = m_heldWindow;
    BodyPlan plan;
    if (!planBody(kept.sorted, historyShown, spotPrice, W, rect.height(), chips.isEmpty() ? 22 : 40, &held, &plan) ||
        bodyKey(p, p.font(), rect, plan, now) != kept.key)
        return false;
    m_heldWindow = held;
    ++m_keptBodyReuses;
    p.drawImage(rect.topLeft(), kept.image);
    QString asOfClock;
    int64_t updateSecs = 0;
    stripTimes(&asOfClock, &updateSecs);
    // The strip shows the price and the clock, which the key leaves out, so it is drawn again over
    // the picture's old one.
    paintStatusStrip(p, W, chips, asOfClock, updateSecs, now);
    m_jargonZones = kept.jargonZones;
    // Emptied as paintBody does, because they belong to the marks drawn after the body. The view
    // buttons and other areas laid out with the body still fit the copied picture and are kept.
    m_scrubTrackRect = m_scrubHitRect = m_liveButtonRect = QRect();
    paintOver(p, W, spotPrice);
    return true;
}

// Both outputs are left untouched when there is no update time or it cannot be read, so callers
// start them as an empty text and 0; the strip then shows no time.
void GexProfileWindow::stripTimes(QString* asOfClock, int64_t* updateSecs) const {
    if (m_summary.updatedAt.isEmpty())
        return;
    QDateTime t = QDateTime::fromString(m_summary.updatedAt, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(m_summary.updatedAt, Qt::ISODate);
    if (t.isValid()) {
        *asOfClock = displayDateTime(t).toString(QStringLiteral("HH:mm"));
        *updateSecs = t.toSecsSinceEpoch();
    }
}

// Called before the layout is known, because whether there are chips decides how high the plot may
// start; the same list is then drawn.
QList<gexprofile::Chip> GexProfileWindow::stripChips(bool historyShown, double spotPrice) const {
    gexprofile::ChipInputs ci;
    ci.historyShown = historyShown;
    ci.historyComputedMs = m_ladderHistory.computedMs();
    ci.view = m_view;
    ci.symbol = m_symbol;
    ci.spotPrice = spotPrice;
    ci.levels = m_levels;
    ci.summary = m_summary;
    ci.positioning = m_positioning;
    ci.accent = gexPaintArgb(m_theme.accent);
    ci.dimmed = gexPaintArgb(m_theme.fgDimmed);
    return gexprofile::statusChips(ci);
}

// Its rows are filled opaque first, and nothing else draws in them: drawn again alone over a
// kept picture, it gives the pixels a whole paint gives.
void GexProfileWindow::paintStatusStrip(QPainter& p, int W, const QList<gexprofile::Chip>& chips,
                                        const QString& asOfClock, int64_t updateSecs, int64_t now) {
    using gexprofile::Chip;
    const bool wide = W >= 700;
    const bool light = gexPaintLight();
    const QColor dimmed = gexPaintArgb(m_theme.fgDimmed);
    if (chips.isEmpty())
        return;
    const dense::TableSpan strip = dense::tableSpan(p, 0, W);
    p.fillRect(QRect(0, 23, W, 18), light ? kBgInput : QColor(0x07, 0x09, 0x0d));
    // The rule lies on row 40, the last row of the fill above, so it has to be drawn after it.
    p.fillRect(QRect(0, 40, W, 1), light ? kBorder : QColor(0x1a, 0x1f, 0x27));
    int rightLimit = W - 8;
    if (!asOfClock.isEmpty()) {
        gexPaintFont(p, 7.4, 400);
        // The suffix is taken at the moment of the update shown, and the paint's clock stands in
        // when that second is not above 0.
        const long secs = updateSecs > 0 ? long(updateSecs) : long(now / 1000);
        const QString caption = (wide ? tr_("OI-derived \u00b7 ~60s \u00b7 as of %1 %2") : tr_("as of %1 %2"))
                                    .arg(asOfClock, displaySuffixQ(secs));
        const int tw = int(std::ceil(m_texts.advance(p.font(), caption)));
        p.setPen(dimmed);
        m_texts.draw(p, strip.box(QRect(W - tw - 9, 23, tw, 18)), strip.align(Qt::AlignLeft | Qt::AlignVCenter),
                     strip.mirrored ? dense::isolatedPieces(caption) : caption);
        // Keeps 9 pixels between the chips and the caption. With W = 800 and a caption 150 wide,
        // the caption starts at 641 and the chips must end by 632.
        rightLimit = W - tw - 18;
    }
    int x = 9;
    for (const Chip& c : chips) {
        gexPaintFont(p, 7.8, 400);
        const double lw = m_texts.advance(p.font(), c.label);
        QFont bold = p.font();
        bold.setWeight(QFont::Bold);
        const double vw = m_texts.advance(bold, c.value);
        // Stops at the first chip that does not fit, even if a shorter one follows, so the list's
        // order is its priority on a narrow panel.
        if (x + lw + vw + 5 > rightLimit)
            break;
        p.setPen(QColor(0x8a, 0x92, 0x9c));
        // Each run is measured where it stands left to right and drawn at its mirrored place;
        // the value keeps its sign in front.
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute;
        const QRect bounds = m_texts.bounds(p, QRect(x, 23, 200, 18), flags, c.label);
        m_texts.draw(p, strip.box(bounds), flags, c.label);
        p.setFont(bold);
        p.setPen(c.colour);
        const QRect vb = m_texts.bounds(p, QRect(bounds.right() + 5, 23, 200, 18), flags, c.value);
        const Qt::LayoutDirection desk = p.layoutDirection();
        // A right-to-left paragraph could move a leading minus or plus to the other end of the
        // number. The desk's direction is put back right after for the next label.
        p.setLayoutDirection(Qt::LeftToRight);
        m_texts.draw(p, strip.box(vb), flags, c.value);
        p.setLayoutDirection(desk);
        x = vb.right() + 14;
    }
}

bool GexProfileWindow::regularSessionBand(double* first, double* last) {
    // Each point's New York minute is a time-zone lookup: a day of closes read on every print
    // costs more than drawing the band. The path is compared point by point and exactly.
    SessionBand& b = m_sessionBand;
    bool same = b.read && b.path.size() == m_sessionPath.size();
    // Two lists that share one array are equal without looking at the points. The cache holds its
    // own reference, so a write to the member's list moves that list to a new array and the
    // point-by-point comparison runs.
    if (same && b.path.constData() != m_sessionPath.constData())
        for (qsizetype i = 0; same && i < b.path.size(); ++i)
            same = b.path.at(i).x() == m_sessionPath.at(i).x() && b.path.at(i).y() == m_sessionPath.at(i).y();
    if (!same) {
        b.path = m_sessionPath;
        b.valid = gexprofile::regularSessionBand(b.path, &b.first, &b.last);
        b.read = true;
        ++b.reads;
    }
    // The outputs are written only for a valid band; callers must look at the result before using
    // them.
    if (b.valid) {
        *first = b.first;
        *last = b.last;
    }
    return b.valid;
}

void GexProfileWindow::paintStrikeViews(QPainter& p, const QList<GexStrike>& sorted, double oiMax, double volScale,
                                        bool hasVolumeLeg, bool lens) {
    using namespace gexprofile;
    const PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };
    const bool twoSided = m_view == 1 || m_view == 4;
    const double centreX = L.left + L.width() / 2.0;

    QList<double> inside;
    for (const GexStrike& s : sorted)
        if (s.strike >= lo && s.strike <= hi)
            inside.append(s.strike);
    // Row heights come from the strikes inside the window, so bars and hover rows grow as the
    // panel is zoomed in.
    const RowGeometry g = rowGeometry(inside, lo, hi, L.height());
    // One hover row per visible strike, across the full width and centred on its bar. paintBody
    // has emptied the list; calling this without that would double the rows.
    for (double strike : inside)
        m_hoverRows.append(HoverRow{QRectF(L.left, yOf(strike) - g.bandHeight / 2, L.width(), g.bandHeight), strike});

    const QColor oiUp(0x1e, 0x4f, 0xa6), oiDown(0xa0, 0x2e, 0x38), volUp(0x6c, 0xb2, 0xff), volDown(0xff, 0x6c, 0x7a);
    // Full length is 0.46 of the width when bars go both ways and 0.92 when they go one way. At
    // width 500 and oiMax 200, a value of -50 gives 57.5 or 115 pixels. The 1.2 floor keeps tiny
    // values visible; zero is dropped by `bar` before it gets here.
    const auto length = [&](double v) {
        return std::max(1.2, std::fabs(v) / oiMax * (twoSided ? 0.46 : 0.92) * L.width());
    };
    // A bar of value v, right of the centre (or from the left edge) unless `left`.
    const auto bar = [&](double strike, double v, bool left, const QColor& colour, double alpha, double thickness) {
        if (v == 0)
            return;
        const double len = length(v);
        const double y = yOf(strike) - thickness / 2;
        double x = L.left;
        if (twoSided)
            x = left ? centreX - len : centreX;
        p.fillRect(QRectF(x, y, len, thickness), gexPaintAlpha(colour, alpha));
    };

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const GexStrike& s : sorted) {
        if (s.strike < lo || s.strike > hi)
            continue;
        // With the lens on, the zero-day bar replaces the open-interest and volume bars, and oiMax
        // was measured on zero-day values to match.
        if (lens) {
            const double z = s.zeroDteGex;
            bar(s.strike, z, z < 0, z >= 0 ? volUp : volDown, 0.95, g.oiThickness);
            continue;
        }
        const RowValues r = rowValues(s, m_view);
        if (twoSided) {
            // With legs the side says call or put, whatever the sign: calls right, puts left.
            // Without legs the sign of the net picks both side and colour.
            if (r.byLegs) {
                bar(s.strike, r.call, false, oiUp, 0.85, g.oiThickness);
                bar(s.strike, r.put, true, oiDown, 0.85, g.oiThickness);
            } else {
                bar(s.strike, r.net, r.net < 0, r.net >= 0 ? oiUp : oiDown, 0.85, g.oiThickness);
            }
        } else if (r.byLegs) {
            // Both legs start at the left edge, so the longer is drawn first and the shorter stays
            // visible on top of it.
            const bool callFirst = std::fabs(r.call) >= std::fabs(r.put);
            if (callFirst) {
                bar(s.strike, r.call, false, oiUp, 0.85, g.oiThickness);
                bar(s.strike, r.put, false, oiDown, 0.85, g.oiThickness);
            } else {
                bar(s.strike, r.put, false, oiDown, 0.85, g.oiThickness);
                bar(s.strike, r.call, false, oiUp, 0.85, g.oiThickness);
            }
        } else {
            bar(s.strike, r.net, false, r.net >= 0 ? oiUp : oiDown, 0.85, g.oiThickness);
        }
        // Drawn after the open-interest bars of the same strike, so the volume lies over them.
        if (hasVolumeLeg && (m_view == 0 || m_view == 1 || m_view == 4)) {
            const double cv = r.callVol * volScale, pv = r.putVol * volScale;
            if (twoSided) {
                bar(s.strike, cv, false, volUp, 0.95, g.volThickness);
                bar(s.strike, pv, true, volDown, 0.95, g.volThickness);
            } else if (std::fabs(cv) >= std::fabs(pv)) {
                bar(s.strike, cv, false, volUp, 0.95, g.volThickness);
                bar(s.strike, pv, false, volDown, 0.95, g.volThickness);
            } else {
                bar(s.strike, pv, false, volDown, 0.95, g.volThickness);
                bar(s.strike, cv, false, volUp, 0.95, g.volThickness);
            }
        }
    }
    p.restore();

    // The dots need the scale that includes the prior windows, which the lens does not use; a
    // stored ladder shows none, as the priors do not belong to it.
    if ((m_view == 0 || m_view == 1) && !lens && !m_historyShown) {
        p.save();
        p.setPen(Qt::NoPen);
        const bool light = gexPaintLight();
        for (const GexPriorWindow& w : m_priors) {
            p.setBrush(gexPaintAlpha(gexPriorColour(w.windowMin, light), 0.88));
            for (const auto& pt : w.strikes) {
                if (pt.first < lo || pt.first > hi || pt.second == 0)
                    continue;
                double x = 0;
                // View 1 places the dot by sign around the centre, while view 0 uses the length
                // alone, so a negative value also runs right from the edge. Both stop 2 pixels
                // inside the frame, so a dot at the limit is not cut by it.
                if (m_view == 1)
                    x = std::clamp(centreX + pt.second / oiMax * 0.46 * L.width(), L.left + 2.0, L.right - 2.0);
                else
                    x = std::min(L.left + length(pt.second), L.right - 2.0);
                p.drawEllipse(QRectF(x - 1.5, yOf(pt.first) - 1.5, 3, 3));
            }
        }
        p.restore();
    }
    if ((m_view == 0 || m_view == 1) && !m_historyShown) {
        p.save();
        p.setBrush(QColor(0xf2, 0xd4, 0x8a));
        p.setPen(QPen(gexPaintArgb(m_theme.bgPanel), 1));
        // x is the strike. The diamond is centred on the plot's left edge, 4 pixels to each side,
        // so it stays visible beside bars that start there. It depends on no magnitude, so it is
        // drawn with the lens on as well.
        for (const QPointF& t : m_topStrikes) {
            if (t.x() < lo || t.x() > hi)
                continue;
            const double y = yOf(t.x());
            QPainterPath d;
            d.moveTo(L.left + 4, y);
            d.lineTo(L.left, y - 3.4);
            d.lineTo(L.left - 4, y);
            d.lineTo(L.left, y + 3.4);
            d.closeSubpath();
            p.drawPath(d);
        }
        p.restore();
    }
}

} // namespace quorvane
