// The gamma profile panel's other views inside the frame: the projection grid, the positioning
// bars, the Levels view's wall history, the key-level lines and the session price path. Each
// reads the layout the paint published (plot, price window, time axis).
#include "options/gex/GexProfileWindow.h"
#include "options/gex/GexLabelRoom.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "ui/graph.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quorvane {
namespace {

QColor gexViewsAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Changes only size and weight and keeps the painter's family. The font stays set on the painter,
// so text drawn later inherits it.
void gexViewsFont(QPainter& p, double points, int weight) {
    QFont f = p.font();
    f.setPointSizeF(points);
    f.setWeight(static_cast<QFont::Weight>(weight));
    p.setFont(f);
}

// The default square cap runs half a pen width past each end; callers whose line length carries
// meaning pass a flat cap.
QPen gexViewsPen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine,
                 Qt::PenCapStyle cap = Qt::SquareCap) {
    return QPen(c, width, style, cap, Qt::BevelJoin);
}

const QColor kGexVolUp(0x6c, 0xb2, 0xff);
const QColor kGexVolDown(0xff, 0x6c, 0x7a);
const QColor kGexAmber(0xe8, 0xb9, 0x23);

} // namespace

// Paints one column per horizon: coloured cells by spot price, then separators, the zero-gamma
// line and the column captions, each over the one before.
void GexProfileWindow::paintProjection(QPainter& p) {
    const gexprofile::PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    // Screen y grows downward, so hi lands on the plot's top and lo on its bottom. With a window
    // of 100 to 200 and a plot 400 high, 150 lands 200 below the top. The window must have hi
    // above lo.
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };
    const QRect plot(L.left, L.top, L.width(), L.height());
    if (!m_projection.present) {
        graph::honestEmpty(p, QRectF(plot), tr_("NO PROJECTION"));
        gexViewsFont(p, 8, 400);
        p.setPen(kTextDimmed);
        p.drawText(QRectF(L.left, L.top + L.height() / 2.0 + 14, L.width(), 14), Qt::AlignHCenter | Qt::AlignTop,
                   m_projection.note.isEmpty() ? tr_("the gamma feed did not publish a projection for this cycle")
                                               : m_projection.note);
        return;
    }
    const GexProjection& pr = m_projection;
    // The horizon index h also reads netGex, liveContracts and expiredOiShare, so each needs an
    // entry per horizon. A short flip list is allowed and counts as no crossing.
    const qsizetype n = pr.horizonsMin.size(), m = pr.spotAxis.size();
    const double colW = double(L.width()) / double(n);
    double gridMax = 0;
    for (const QList<double>& row : pr.netGex)
        for (double v : row)
            gridMax = std::max(gridMax, std::fabs(v));
    if (gridMax > 0) {
        p.save();
        // The outermost cells reach half a step past the price axis and may leave the plot, hence
        // the clip. Antialiasing is off so that neighbouring cells do not blend into visible
        // seams.
        p.setClipRect(plot, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QList<double>& s = pr.spotAxis;
        for (qsizetype h = 0; h < n; ++h) {
            const double x0 = L.left + h * colW;
            for (qsizetype i = 0; i < m; ++i) {
                const double v = pr.netGex[h][i];
                if (v == 0)
                    continue;
                // A cell reaches halfway to each neighbour, and the end cells mirror their only
                // neighbour's distance. On an axis of 100, 105, 110 the cell at 105 covers 102.5
                // to 107.5 and the one at 100 covers 97.5 to 102.5. This needs at least two spot
                // prices.
                const double below = i > 0 ? s[i - 1] : s[0] - (s[1] - s[0]);
                const double above = i + 1 < m ? s[i + 1] : s[m - 1] + (s[m - 1] - s[m - 2]);
                const double top = yOf((s[i] + above) / 2), bottom = yOf((s[i] + below) / 2);
                // Opacity runs from just over 0.1 to 0.9 against the largest absolute value of the
                // whole grid, so columns can be compared with each other. A cell at half the
                // maximum gets 0.5.
                p.fillRect(QRectF(x0, top, colW, bottom - top),
                           gexViewsAlpha(v > 0 ? kLong : kShort, 0.1 + 0.8 * std::min(std::fabs(v) / gridMax, 1.0)));
            }
        }
        p.restore();
    }
    const QColor border = QColor::fromRgba(m_theme.borderStrong);
    p.setPen(gexViewsPen(border, 1));
    for (qsizetype k = 1; k < n; ++k)
        p.drawLine(QPointF(L.left + k * colW, L.top), QPointF(L.left + k * colW, L.bottom));

    // The projected zero-gamma line, broken where a horizon has no crossing in the window.
    QList<QList<QPointF>> runs(1);
    for (qsizetype h = 0; h < n; ++h) {
        const double f = h < pr.flip.size() ? pr.flip[h] : 0;
        // An empty run is added only after a filled one, so several missing horizons in a row make
        // a single break. Crossings at horizons 0, 1 and 4 give one run of two points and one run
        // of one.
        if (f > 0 && f >= lo && f <= hi)
            runs.last().append(QPointF(L.left + (h + 0.5) * colW, yOf(f)));
        else if (!runs.last().isEmpty())
            runs.append(QList<QPointF>());
    }
    p.setPen(gexViewsPen(kGexAmber, 1.4));
    // A run of one point has no line to draw; the dots below still show it.
    for (const QList<QPointF>& run : runs)
        if (run.size() >= 2)
            p.drawPolyline(run.constData(), int(run.size()));
    p.setPen(Qt::NoPen);
    p.setBrush(kGexAmber);
    for (const QList<QPointF>& run : runs)
        for (const QPointF& pt : run)
            p.drawEllipse(pt, 2.4, 2.4);
    p.setBrush(Qt::NoBrush);

    gexViewsFont(p, 8, 400);
    const QColor dimmed = QColor::fromRgba(m_theme.fgDimmed);
    for (qsizetype h = 0; h < n; ++h) {
        const double cx = L.left + (h + 0.5) * colW;
        p.setPen(gexViewsPen(border, 1));
        p.drawLine(QPointF(cx, L.bottom), QPointF(cx, L.footerTop - 14));
        p.setPen(dimmed);
        p.drawText(QRectF(cx - colW / 2, L.footerTop - 13, colW, 12), Qt::AlignHCenter | Qt::AlignTop,
                   gexprofile::horizonLabel(pr.horizonsMin[h]));
        // The count is left out where the column is too narrow to hold it, under 44 pixels.
        if (colW >= 44)
            p.drawText(QRectF(cx - colW / 2, L.top + 2, colW, 11), Qt::AlignHCenter | Qt::AlignTop,
                       tr_("%1 live").arg(pr.liveContracts[h]));
        // The threshold matches the rounding to whole percents: a share at or below half a percent
        // would read as 0%, so it is not written.
        if (pr.expiredOiShare[h] > 0.005)
            p.drawText(QRectF(cx - colW / 2, L.top + 13, colW, 11), Qt::AlignHCenter | Qt::AlignTop,
                       tr_("%1% of OI settled").arg(numtext::number(pr.expiredOiShare[h] * 100, 'f', 0)));
    }
}

// Draws each strike's signed net as a bar from the plot's centre, positive to the right. The wide
// form adds a scale above the plot and a centre line.
void GexProfileWindow::paintPositioning(QPainter& p, bool wide) {
    const gexprofile::PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };
    const double cx = L.left + L.width() / 2.0;
    double posMax = 0;
    int inside = 0;
    // Only strikes inside the price window set the scale, so the bars are rescaled when the window
    // moves and the longest visible one has full length.
    for (const GexPositioningStrike& r : m_positioning.strikes)
        if (r.strike >= lo && r.strike <= hi) {
            posMax = std::max(posMax, std::fabs(r.netSigned));
            ++inside;
        }
    // posMax also stays 0 when no strike lies in the window or the visible ones all net to zero;
    // returning here keeps the division by posMax below sound.
    if (m_positioning.strikes.isEmpty() || posMax <= 0) {
        p.setPen(QColor(0x70, 0x76, 0x80));
        p.drawText(QRect(L.left, L.top, L.width(), L.height()), Qt::AlignCenter,
                   tr_("Positioning est. pending\nbuilds during equity option hours"));
        return;
    }
    if (wide) {
        gexViewsFont(p, 6.6, 400);
        // Five ticks stand at minus one, minus half, zero, half and one times posMax. The factor
        // 0.46 is the one the bars use, so a change to either must be made to both. On a plot 500
        // wide, full scale is 230 pixels from the centre.
        for (int k = -2; k <= 2; ++k) {
            const double x = cx + k / 2.0 * 0.46 * L.width();
            p.setPen(gexViewsPen(QColor::fromRgba(m_theme.borderStrong), 1));
            p.drawLine(QPointF(x, L.top - 4), QPointF(x, L.top));
            p.setPen(QColor::fromRgba(m_theme.fgDimmed));
            const QString label = k == 0  ? QStringLiteral("0")
                                  : k < 0 ? QString::fromUtf8("\u2212") + dense::fmtCompactCount(-k / 2.0 * posMax)
                                          : dense::fmtCompactCount(k / 2.0 * posMax);
            p.drawText(QRectF(x - 26, L.top - 15, 52, 10), Qt::AlignHCenter | Qt::AlignBottom, label);
        }
        p.setPen(gexViewsPen(currentThemeRef() == Theme::Light ? kBorder : QColor(0x22, 0x28, 0x32), 1));
        p.drawLine(QPointF(cx, L.top), QPointF(cx, L.bottom));
    }
    // The pitch is the average room per visible strike. At 400 pixels and 50 strikes it is 8,
    // giving bars 4.96 thick and hover bands 8 high; at 20 strikes it is 20, and the clamps hold
    // them to 5 and 16.
    const double pitch = inside > 1 ? double(L.height()) / inside : double(L.height());
    const double thickness = std::clamp(0.62 * pitch, 1.4, 5.0);
    const double band = std::clamp(pitch, 4.0, 16.0);
    // Strikes with a zero net draw no bar but still get a hover row.
    for (const GexPositioningStrike& r : m_positioning.strikes)
        if (r.strike >= lo && r.strike <= hi)
            m_hoverRows.append(HoverRow{QRectF(L.left, yOf(r.strike) - band / 2, L.width(), band), r.strike});
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const GexPositioningStrike& r : m_positioning.strikes) {
        if (r.strike < lo || r.strike > hi || r.netSigned == 0)
            continue;
        // A small but nonzero net keeps at least 1.2 pixels, so it stays visible beside a large
        // one.
        const double len = std::max(1.2, std::fabs(r.netSigned) / posMax * 0.46 * L.width());
        const double x = r.netSigned >= 0 ? cx : cx - len;
        p.fillRect(QRectF(x, yOf(r.strike) - thickness / 2, len, thickness),
                   gexViewsAlpha(r.netSigned >= 0 ? kGexVolUp : kGexVolDown, 0.9));
    }
    p.restore();
}

// Draws each wall as faint dots for the single samples under firm horizontal steps for the
// consensus, then zero gamma as dots under a median line. Without a valid time axis or any samples
// it draws nothing.
void GexProfileWindow::paintLevelHistory(QPainter& p) {
    if (!m_axis.valid || m_wallTrail.isEmpty())
        return;
    const gexprofile::PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };
    const auto xOf = [&](double t) {
        return L.left + (t - m_axis.startMs) / (m_axis.endMs - m_axis.startMs) * L.width();
    };
    const auto onAxis = [&](double t) { return t >= m_axis.startMs && t <= m_axis.endMs; };
    const auto inWindow = [&](double price) { return price >= lo && price <= hi; };
    // Walls are rounded to this step before the consensus is taken, so small wobbles fall on one
    // price. With a step of 5, a wall at 5012 becomes 5010.
    const double step = gexprofile::levelRoundingStep(m_symbol, m_strikeStep);
    const struct {
        // A pointer to member lets one loop serve the four wall series.
        double GexWallPoint::*field;
        QColor colour;
        double width;
    } series[] = {{&GexWallPoint::callWall, kLong, 2},
                  {&GexWallPoint::putWall, kShort, 2},
                  {&GexWallPoint::callWallVol, kGexVolUp, 1.4},
                  {&GexWallPoint::putWallVol, kGexVolDown, 1.4}};
    for (const auto& sr : series) {
        QList<double> times, prices;
        for (const GexWallPoint& w : m_wallTrail) {
            const double v = w.*sr.field;
            // A wall of zero or less counts as absent. Time and price are appended together, so
            // both lists share one index.
            if (onAxis(w.t) && v > 0) {
                times.append(w.t);
                prices.append(step * std::round(v / step));
            }
        }
        if (times.isEmpty())
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(gexViewsAlpha(sr.colour, 0.3));
        for (qsizetype i = 0; i < times.size(); ++i)
            if (inWindow(prices[i]))
                p.drawEllipse(QRectF(xOf(times[i]) - 1.1, yOf(prices[i]) - 1.1, 2.2, 2.2));
        p.setBrush(Qt::NoBrush);
        // The consensus is read by the index of times, so it must hold one price per sample.
        const QList<double> consensus = gexprofile::consensusPrices(prices);
        // Flat caps make a step end at its last sample instead of running past it.
        p.setPen(gexViewsPen(gexViewsAlpha(sr.colour, 0.9), sr.width, Qt::SolidLine, Qt::FlatCap));
        const auto drawStep = [&](double t0, double t1, double price) {
            if (!inWindow(price))
                return;
            const double x0 = xOf(t0);
            // A step of a single sample has no length, so it is widened to 2.5 pixels to be seen.
            const double x1 = std::max(xOf(t1), x0 + 2.5);
            p.drawLine(QPointF(x0, yOf(price)), QPointF(x1, yOf(price)));
        };
        double start = times[0], end = times[0], price = consensus[0];
        for (qsizetype i = 1; i < times.size(); ++i) {
            // A step goes on while the consensus is unchanged and samples are at most five minutes
            // apart. Samples at minutes 0, 1, 2 and 9 on one price give a step from 0 to 2 and
            // another starting at 9, so missing data is not bridged.
            if (consensus[i] == price && times[i] - times[i - 1] <= 300000) {
                end = times[i];
                continue;
            }
            drawStep(start, end, price);
            start = end = times[i];
            price = consensus[i];
        }
        // The loop draws a step only when the next one begins, so the last is still open here.
        drawStep(start, end, price);
    }

    // Zero gamma is not rounded to the strike step as the walls are.
    QList<double> times, prices;
    for (const GexWallPoint& w : m_wallTrail)
        if (onAxis(w.t) && w.zeroGamma > 0) {
            times.append(w.t);
            prices.append(w.zeroGamma);
        }
    p.setPen(Qt::NoPen);
    p.setBrush(gexViewsAlpha(kGexAmber, 0.26));
    for (qsizetype i = 0; i < times.size(); ++i)
        if (inWindow(prices[i]))
            p.drawEllipse(QRectF(xOf(times[i]) - 1, yOf(prices[i]) - 1, 2, 2));
    p.setBrush(Qt::NoBrush);
    // The medians are taken over all samples on the axis, including those outside the price
    // window; the window only decides what is drawn.
    const QList<double> medians = gexprofile::zeroGammaMedians(prices);
    p.setPen(gexViewsPen(gexViewsAlpha(kGexAmber, 0.9), 1.3));
    QList<QPointF> line;
    const auto flush = [&] {
        if (line.size() >= 2)
            p.drawPolyline(line.constData(), int(line.size()));
        line.clear();
    };
    // The gap is tested before the window, so the old line ends before the new point is added. A
    // median outside the window also ends the line; otherwise the points on either side would be
    // joined straight across the excursion.
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (i > 0 && times[i] - times[i - 1] > 300000)
            flush();
        if (!inWindow(medians[i])) {
            flush();
            continue;
        }
        line.append(QPointF(xOf(times[i]), yOf(medians[i])));
    }
    // Draws the line still open after the last sample.
    flush();
}

// The narrow form draws labelled lines and records their hover zones; the wide form draws plain
// dashed lines for a subset of the levels.
void GexProfileWindow::paintLevelLines(QPainter& p, bool wide, double spotPrice) {
    const gexprofile::PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    const auto yOf = [&](double price) { return L.top + (hi - price) / (hi - lo) * L.height(); };
    // A price of zero or less stands for a level that is not there.
    const auto usable = [&](double price) { return price > 0 && price >= lo && price <= hi; };
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const int decimals = gexprofile::priceDecimalsFor(m_symbol);
    // Kind, label pattern, narrow colour, wide colour (invalid: no wide line), wide width, hidden in Levels.
    const struct {
        int kind;
        QString label;
        QColor narrow;
        QColor wideColour;
        double wideWidth;
        bool hiddenInLevels;
    } rows[] = {{0, tr_("CALL %1"), QColor(0x8f, 0xb4, 0xf6), kLong, 1.1, true},
                {1, tr_("PUT %1"), QColor(0xf0, 0x8a, 0x8a), kShort, 1.1, true},
                {2, QStringLiteral("0\u0393 %1"), kGexAmber, kGexAmber, 0.9, true},
                {3, tr_("MP %1"), QColor(0xa0, 0xa5, 0xaa), QColor(), 0, false},
                {4, tr_("VT %1"), QColor(0xc8, 0xb0, 0x50), QColor(), 0, false},
                {5, tr_("EM+ %1"), QColor(0x6f, 0xbf, 0xb8), QColor(0x6f, 0xbf, 0xb8), 0.9, false},
                {6, tr_("EM\u2212 %1"), QColor(0x6f, 0xbf, 0xb8), QColor(0x6f, 0xbf, 0xb8), 0.9, false},
                {7, tr_("VAN %1"), QColor(0xb0, 0x8a, 0xe0), QColor(0xb0, 0x8a, 0xe0), 0.9, true},
                {8, tr_("CHM %1"), QColor(0xd9, 0xb3, 0x6b), QColor(0xd9, 0xb3, 0x6b), 0.9, true}};
    if (!wide) {
        // Each label sits over its line, right-aligned short of the spot tag. Levels close in
        // price would draw their labels over each other, so the labels are stacked as the chart's
        // gamma plates are: from the top down, a label meeting the one above moves just below it,
        // and a stack that runs past the plot's floor is pulled back up, label by label. A line
        // that a stacked label then stands on breaks under that label's text, as a chart line
        // stops short of its plate, so no line strikes through a figure.
        struct Label {
            double y;
            QString text;
            QColor colour;
            double width;
            int kind;
            bool solid;
            int top;
            double right = 0; // where the text ends
        };
        // The font must be set before the metrics and text widths are taken, since both read it
        // from the painter.
        gexViewsFont(p, 7.2, 700);
        const QFontMetricsF fm(p.font());
        QList<Label> labels;
        for (const auto& r : rows) {
            const double price = gexprofile::levelPrice(m_levels, r.kind);
            if (!usable(price))
                continue;
            const QString text = r.label.arg(numtext::fixed(us, price, decimals));
            // Only kinds 0 and 1 get a solid line. The top is a placeholder until the row height
            // is known.
            labels.append({yOf(price), text, r.narrow, m_texts.advance(p.font(), text), r.kind, r.kind <= 1, 0});
        }
        // A label's box is 12 pixels, ending 2 over its line, or the font's line where that is
        // taller; stacked labels keep a blank pixel row between them.
        const int tall = std::max(12, int(std::ceil(fm.height())));
        const int pitch = tall + 1;
        // With a height of 12, a line at y 100 gets a box on rows 87 to 98.
        for (Label& label : labels)
            label.top = int(label.y) - 1 - tall;
        // Both passes below need the labels ordered by line height. The stable sort keeps table
        // order for equal heights, so a call wall at the put wall's price stays above it.
        std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.y < b.y; });
        // Downward pass. Lines at 100 and 104 with a height of 12 start with tops 87 and 91; the
        // pitch of 13 moves the second to 100.
        for (qsizetype i = 1; i < labels.size(); ++i)
            labels[i].top = std::max(labels[i].top, labels[i - 1].top + pitch);
        // Upward pass, from the lowest label so that each one meets a neighbour already settled.
        // If the plot's bottom is 105, the second label of that example goes back to 93 and the
        // first to 80.
        for (qsizetype i = labels.size() - 1; i >= 0; --i) {
            const int floorTop = i + 1 < labels.size() ? labels[i + 1].top - pitch : L.bottom - tall;
            labels[i].top = std::min(labels[i].top, floorTop);
        }
        // A label stands right-aligned short of the spot tag, unless the button cluster or the
        // spot tag (drawn over the plot after the labels, and grown left for a wide price) would
        // stand over it there: it then moves left along its line clear of them, its text elided
        // to the room left of them where even the plot's width is not enough.
        QList<QRect> covers;
        for (const QRect& r : m_viewButtonRects)
            covers << r;
        for (const QRect& r : m_quickSymbolRects)
            covers << r;
        covers << m_symbolMenuRect << m_lensAllRect << m_lensZeroDteRect << m_zoomOutRect << m_zoomInRect
               << m_alertsButtonRect << m_zoomResetRect;
        if (const QRect spotTag = narrowSpotCover(p.font(), spotPrice, lo, hi, L); !spotTag.isNull())
            covers << spotTag;
        const double leftLimit = L.left + 2;
        // Records the rows each label takes, first and last included, once the stacking is final.
        for (const Label& label : labels)
            m_keptBody.labelRows.append({label.top, label.top + tall - 1});
        for (Label& label : labels) {
            label.right = gexprofile::labelRightClearOf(L.right - 55, label.width, label.top, label.top + tall - 1,
                                                        leftLimit, covers, 3);
            // The width is measured again after eliding because the line gaps below are computed
            // from it.
            if (label.right - leftLimit < label.width) {
                label.text = fm.elidedText(label.text, Qt::ElideRight, label.right - leftLimit);
                label.width = m_texts.advance(p.font(), label.text);
            }
        }
        for (const Label& line : labels) {
            QList<std::pair<double, double>> gaps;
            // A line breaks under whichever label's text it crosses, its own included when
            // stacking has moved that label down. In its unmoved place a label ends above its line
            // and makes no gap.
            for (const Label& other : labels) {
                const double bottom = other.top + tall - 1;
                if (line.y >= bottom - fm.height() && line.y <= bottom + 1)
                    gaps.append({other.right - other.width - 3, other.right + 3});
            }
            // Sorting by left edge lets one sweep draw the pieces, and taking the larger end
            // merges overlapping gaps. On a plot from 0 to 200 with gaps 50 to 90 and 80 to 120,
            // the line is drawn from 0 to 50 and from 120 to 200.
            std::sort(gaps.begin(), gaps.end());
            p.setPen(gexViewsPen(line.colour, line.solid ? 1.2 : 1.0, line.solid ? Qt::SolidLine : Qt::DashLine));
            double from = L.left;
            for (const auto& [gapFrom, gapTo] : gaps) {
                if (gapFrom > from)
                    p.drawLine(QPointF(from, line.y), QPointF(gapFrom, line.y));
                from = std::max(from, gapTo);
            }
            if (from < L.right)
                p.drawLine(QPointF(from, line.y), QPointF(L.right, line.y));
        }
        // Text is drawn after all the lines, so no later line covers it. The hover zone runs from
        // the plot's left edge to the end of the text, not just over the words.
        for (const Label& label : labels) {
            const QRect box(QPoint(L.left, label.top), QPoint(int(label.right), label.top + tall - 1));
            p.setPen(label.colour);
            m_texts.draw(p, box, Qt::AlignRight | Qt::AlignBottom, label.text);
            m_jargonZones.append({QRectF(box), jargonKeyForLevel(label.kind)});
        }
        return;
    }
    // The order is the paint order, so where prices coincide the later kind lies on top. Kinds 3
    // and 4 are left out because they have no wide colour.
    for (int kind : {2, 0, 1, 5, 6, 7, 8}) {
        const auto* r =
            std::find_if(std::begin(rows), std::end(rows), [kind](const auto& x) { return x.kind == kind; });
        // View 2 skips the kinds marked hidden, which leaves only 5 and 6 here.
        if (m_view == 2 && r->hiddenInLevels)
            continue;
        const double price = gexprofile::levelPrice(m_levels, kind);
        if (!usable(price))
            continue;
        p.setPen(gexViewsPen(r->wideColour, r->wideWidth, Qt::DashLine));
        p.drawLine(QPointF(L.left, yOf(price)), QPointF(L.right, yOf(price)));
    }
}

void GexProfileWindow::paintSpotLine(QPainter& p, double spotPrice) {
    const gexprofile::PlotLayout& L = m_layout;
    const double lo = m_priceLo, hi = m_priceHi;
    // Written as a negated test so that a price that is not a number is refused too.
    if (!(spotPrice > 0 && spotPrice >= lo && spotPrice <= hi))
        return;
    const double y = L.top + (hi - spotPrice) / (hi - lo) * L.height();
    p.setPen(gexViewsPen(QColor::fromRgba(m_theme.accent), 0.9, Qt::DashLine));
    p.drawLine(QPointF(L.left, y), QPointF(L.right, y));
}

// Gives the room the spot tag takes so the narrow labels can keep clear of it. The result is null
// when the spot is outside the window, and the caller then adds no cover.
QRect GexProfileWindow::narrowSpotCover(const QFont& font, double spotPrice, double lo, double hi,
                                        const gexprofile::PlotLayout& L) {
    if (!(spotPrice > 0 && spotPrice >= lo && spotPrice <= hi))
        return QRect();
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The tag's own font: the labels' bold at its size.
    QFont tagFont = font;
    // Weight and size must stay those the tag is drawn with, or the labels would clear a box of
    // the wrong width.
    tagFont.setWeight(QFont::Bold);
    tagFont.setPointSizeF(8.5);
    const double y = L.top + (hi - spotPrice) / (hi - lo) * L.height();
    return gexprofile::narrowSpotTag(
        L.right, int(y),
        m_texts.advance(tagFont, numtext::fixed(us, spotPrice, gexprofile::priceDecimalsFor(m_symbol))));
}

// Draws the session's prices over the time axis, reusing the kept runs while their inputs are
// unchanged. Views 1, 4 and 5 do not show the path.
void GexProfileWindow::paintSessionPath(QPainter& p) {
    if (m_view == 1 || m_view == 4 || m_view == 5 || !m_axis.valid || m_sessionPath.size() < 2 ||
        !(m_window.pricePerPixel > 0))
        return;
    const gexprofile::PlotLayout& L = m_layout;
    const double perPixel = m_window.pricePerPixel;
    // The path in its own coordinates, the held centre on the plot's middle row: a window that
    // slid by whole pixels hands the layer the very runs again and only a new offset.
    const double middle = L.height() / 2.0;
    // With a middle of 200, a held centre of 5000 and 0.5 per pixel, a price of 5010 lands on 180.
    const auto yOf = [&](double price) { return middle + (m_window.heldCentre - price) / perPixel; };
    const auto xOf = [&](double t) {
        return L.left + (t - m_axis.startMs) / (m_axis.endMs - m_axis.startMs) * L.width();
    };
    // The runs in those coordinates hold while the path, the time axis, the plot and the held
    // window do: a print that slides the window finds them as they were, and the layer finds
    // the very lists it stroked.
    PathRuns& kept = m_pathRuns;
    // These seven values are all that the point mapping depends on. The slide is left out on
    // purpose, as it is applied only as the paint offset; adding it would rebuild the runs on each
    // slide.
    const std::array<double, 7> frame{double(L.left), double(L.width()), double(L.height()), m_axis.startMs,
                                      m_axis.endMs,   perPixel,          m_window.heldCentre};
    bool same = kept.built && kept.frame == frame && kept.path.size() == m_sessionPath.size();
    // Qt lists share their data until one is written to, and the kept copy holds a share, so an
    // equal pointer with an equal size means equal points. Only a different buffer needs the
    // comparison point by point.
    if (same && kept.path.constData() != m_sessionPath.constData())
        for (qsizetype i = 0; same && i < m_sessionPath.size(); ++i)
            same = kept.path.at(i).x() == m_sessionPath.at(i).x() && kept.path.at(i).y() == m_sessionPath.at(i).y();
    if (!same) {
        QList<QList<QPointF>> polys(1);
        for (qsizetype i = 0; i < m_sessionPath.size(); ++i) {
            const QPointF& pt = m_sessionPath.at(i);
            // Closes more than five minutes apart start a new run, so a break in the data is left
            // open.
            if (i > 0 && pt.x() - m_sessionPath.at(i - 1).x() > 300000)
                polys.append(QList<QPointF>());
            polys.last().append(QPointF(xOf(pt.x()), yOf(pt.y())));
        }
        // A run of fewer than two points has no stroke.
        polys.removeIf([](const QList<QPointF>& poly) { return poly.size() < 2; });
        // Path, frame and runs are replaced together, because the next paint trusts the runs on
        // the strength of the other two.
        kept.path = m_sessionPath;
        kept.frame = frame;
        kept.runs = std::move(polys);
        kept.built = true;
        ++kept.builds;
    }
    const QList<QList<QPointF>>& polys = kept.runs;
    // The halo pen is twice as wide as the path's own, 2.6 against 1.3, which leaves 0.65 showing
    // on each side to set the path off from what lies behind it.
    const QColor halo = currentThemeRef() == Theme::Light ? kBg : QColor(0x04, 0x06, 0x0b);
    // A day of closes stroked twice costs more than the rest of the panel: a paint whose path is
    // the last paint's (a second's tick, a new summary, a price that slid the window) lays the
    // kept strokes back.
    m_sessionPathLayer.paint(p, QRect(L.left, L.top, L.width(), L.height()), polys,
                             {gexViewsPen(halo, 2.6), gexViewsPen(QColor(0x45, 0xc8, 0xd8), 1.3)},
                             QPoint(0, L.top + m_window.slidePixels));
    if (!m_keepsEarlierSpans)
        m_sessionPathLayer.dropEarlier();
}

} // namespace quorvane
