// The regime sheet painter and its row sparklines.
#include "render/sheet.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"
#include "render/trace.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace quorvane::sheet {
namespace {

// Paints a comparison table in one pass down the area: an optional regime strip, a title banner,
// column headers, then the rows. Every frame repaints everything from the caller's progress, and
// nothing is kept between calls. Progress times run length gives elapsed milliseconds, from which
// each row derives its own eased share; that share drives its name colour, bar and sparkline.
// Boxes are computed left to right and mirrored only when painted. The strip and the rows share
// drawSeries, which expects its caller to pick the value range.
double ease(double x) {
    // Clamping first lets callers pass times before the start or past the end: a negative x gives
    // 0, which draw reads as a row not yet begun. Halfway gives 1 - 0.125 = 0.875, so most of the
    // movement comes early.
    const double c = 1.0 - std::clamp(x, 0.0, 1.0);
    return 1.0 - c * c * c;
}

QColor sheetAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// Blends each channel separately and drops alpha, so the result is opaque.
QColor towards(const QColor& from, const QColor& to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
    return QColor(ch(from.red(), to.red()), ch(from.green(), to.green()), ch(from.blue(), to.blue()));
}

// Both corners are inclusive, so box(0, 0, 9, 9) is 10 pixels wide; hence the "- 1" on right and
// bottom edges below.
QRect box(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

void text(QPainter& p, const QRect& r, Qt::Alignment align, const QString& s) {
    p.drawText(r, align | Qt::AlignVCenter, s);
}

// Column headers and notes come from the caller, some already translated and some in English:
// an English one with a row is shown translated; anything else as given, and nothing is
// recorded as missing (a header may be a symbol).
QString shownLabel(const QString& s) {
    const QString translated = trProbe(s);
    return translated.isEmpty() ? s : translated;
}

QString stripSigns(QString s) {
    s.remove(QLatin1Char('+'));
    s.remove(QChar(0x2212));
    s.remove(QLatin1Char('-'));
    return s;
}

} // namespace

// Must outlast the row timing in draw: row i starts at 253 + 46 * i ms and takes 300. With 5 rows
// the last ends at 737 ms and the run at 827. No rows counts as one.
double runMsFor(int rows) { return 643.0 + 46.0 * (std::max(rows, 1) - 1); }

void drawSeries(QPainter& p, const QRectF& rect, const QList<double>& series, double lo, double hi, double progress,
                const QColor& lineColour, const QColor& upDotColour, const QColor& downDotColour, bool zeroLine) {
    const qsizetype n = series.size();
    // Written as a negated comparison so that a NaN bound is turned away along with an empty or
    // reversed range, before yOf divides by it.
    if (n < 2 || rect.width() < 6 || !(hi - lo >= 1e-9))
        return;
    const double bottom = rect.top() + rect.height();
    auto yOf = [&](double v) { return bottom - (std::clamp(v, lo, hi) - lo) / (hi - lo) * rect.height(); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    if (zeroLine && lo < 0 && hi > 0) {
        p.setPen(QPen(sheetAlpha(kTextMuted, 60), 1, Qt::DotLine));
        p.drawLine(QPointF(rect.left(), yOf(0)), QPointF(rect.left() + rect.width(), yOf(0)));
    }
    // Index of the last point drawn, at least 1 so there is always a segment and at most n - 1.
    // With 11 points at progress 0.25, ceil(2.5) = 3 draws points 0 to 3. The x step uses the full
    // n, so drawn points stay put as the line grows.
    const qsizetype m =
        std::max<qsizetype>(static_cast<qsizetype>(std::ceil(std::clamp(progress, 0.0, 1.0) * (n - 1))), 1);
    QPolygonF line;
    for (qsizetype i = 0; i <= m; ++i)
        line.append(QPointF(rect.left() + rect.width() * i / (n - 1), yOf(series.at(i))));
    p.setPen(QPen(lineColour, 1.1));
    p.drawPolyline(line);
    p.setPen(Qt::NoPen);
    // The dot takes its colour from the sign of the last point drawn so far, so it can change
    // during the reveal.
    p.setBrush(series.at(m) >= 0 ? upDotColour : downDotColour);
    p.drawEllipse(line.last(), 1.9, 1.9);
    p.restore();
}

int draw(QPainter& p, const QRect& area, int top, int bottomReserve, const Config& config, const Regime& regime,
         const QList<Row>& rows, double progress, double runMs, int selected, QList<QRectF>* hitRects) {
    if (hitRects)
        hitRects->clear();
    p.save();
    const int ax = area.left();
    const int W = area.width();
    const double elapsed = progress * runMs;
    // Capture mode paints the finished sheet whatever the progress.
    const bool pinned = progress >= 1.0 || trace::captureMode();
    int y = top;
    // Laid out left to right once; a right-to-left desk reads the sheet from the right: each box
    // mirrored within the area and its alignment turned, each cell's own text setting its
    // direction (a figure keeps its sign in front). The sparklines keep time running left to right.
    const dense::TableSpan side = dense::tableSpan(p, ax, W);
    const auto put = [&](const QRect& r, Qt::Alignment align, const QString& s) {
        text(p, side.box(r), side.align(align), s);
    };
    // Moves the rectangle to its mirrored place without flipping its contents: with ax 0 and W
    // 400, left 300 and width 60 lands at left 40.
    const auto series = [&](const QRectF& r) {
        return side.mirrored ? QRectF(2 * ax + W - r.left() - r.width(), r.top(), r.width(), r.height()) : r;
    };

    if (!regime.title.isEmpty()) {
        dense::sectionBanner(p, ax + 10, y, W - 19, regime.title, 15);
        const QRect S = box(ax + 10, y + 15, ax + W - 10, y + 48);
        dense::zebraRow(p, S, 0);
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setFont(uiFont(12, QFont::Bold));
        p.setPen(kTextPrimary);
        put(box(S.left() + 6, S.top(), S.left() + 59, S.bottom()), Qt::AlignLeft, regime.label);
        p.setFont(uiFont(8, QFont::Normal));
        p.setPen(kTextMuted);
        put(box(S.left() + 62, S.top(), S.left() + 181, S.bottom()), Qt::AlignLeft, shownLabel(regime.note));
        p.setFont(uiFont(9, QFont::Bold));
        p.setPen(regime.colour);
        put(box(S.left() + 186, S.top(), S.left() + 315, S.bottom()), Qt::AlignLeft, regime.value);
        // The line starts 322 pixels in and leaves 10 at the right, so a narrower strip has no
        // useful room for it.
        if (regime.series.size() > 1 && S.width() > 340) {
            const auto [mn, mx] = std::minmax_element(regime.series.begin(), regime.series.end());
            // The floor of 0.02 keeps a flat series drawable: all values at 1.0 give a range of
            // 0.98 to 1.02 and a line across the middle.
            const double pad = std::max((*mx - *mn) * 0.15, 0.02);
            drawSeries(p, series(QRectF(S.left() + 322, S.top() + 5, S.width() - 332, S.height() - 10)), regime.series,
                       *mn - pad, *mx + pad, pinned ? 1.0 : ease(elapsed / 460.0), kAccent, kAccent, kAccent, false);
        }
        y += 53;
    }
    if (!config.title.isEmpty()) {
        dense::sectionBanner(p, ax + 10, y, W - 19, config.title, 15, config.titleIsFinal);
        y += 15;
    }

    int extraSum = 0;
    for (const Column& c : config.extra)
        extraSum += c.width;
    // Width shared by the bar and sparkline columns, never under 80. The 19 and 14 cover the
    // margins and the 8-pixel gap before c5, so the extra columns end inside the row.
    const int flex = std::max(W - (extraSum + config.col1Width + config.col2Width + config.col3Width + 19), 94) - 14;
    int D = static_cast<int>(config.barFraction * flex);
    // The minimums win over the available width: at flex 80 and a fraction of 0.5, D becomes 52
    // and P 70, which pushes the extra columns right by 42.
    if (D < 53)
        D = 52;
    int P = flex - D;
    if (P < 71)
        P = 70;
    const int c1 = ax + 10;
    const int c2 = ax + config.col1Width + 10;
    const int c3 = c2 + config.col2Width;
    const int c4 = c3 + config.col3Width;
    const int c5 = c4 + D + 8;
    const int c6 = c5 + P;
    const int name1Right = ax + config.col1Width + 9;

    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setFont(uiFont(8, QFont::Bold));
    p.setPen(kTextMuted);
    put(box(c1, y, name1Right, y + 12), Qt::AlignLeft, shownLabel(config.col1));
    put(box(c2, y, c3 - 1, y + 12), Qt::AlignLeft, shownLabel(config.col2));
    put(box(c3, y, c4 - 1, y + 12), Qt::AlignRight, shownLabel(config.col3));
    // Centred text needs no alignment turned, only its box mirrored, so these two headers bypass
    // put.
    p.drawText(side.box(box(c4, y, c4 + D + 7, y + 12)), Qt::AlignCenter, shownLabel(config.col4));
    p.drawText(side.box(box(c5, y, c6 - 1, y + 12)), Qt::AlignCenter, shownLabel(config.col5));
    {
        int cx = c6;
        for (const Column& c : config.extra) {
            put(QRect(cx, y, c.width, 13), Qt::AlignRight, shownLabel(c.label));
            cx += c.width;
        }
    }

    // Widest integer part and widest fraction, so every value lines up on its decimal point.
    const QFont valueFont = uiFont(9, QFont::Bold);
    const QFontMetrics vfm(valueFont);
    int intW = 0;
    int fracW = 0;
    // Measures every row, including those that will not fit. Signs are left out and the point
    // belongs to the fraction: "-12.50" counts "12" and ".50". A value without a point is all
    // integer part.
    for (const Row& r : rows) {
        const QString v = stripSigns(r.value);
        const int dot = v.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            intW = std::max(intW, vfm.horizontalAdvance(v.left(dot)));
            fracW = std::max(fracW, vfm.horizontalAdvance(v.mid(dot)));
        } else {
            intW = std::max(intW, vfm.horizontalAdvance(v));
        }
    }

    if (rows.isEmpty()) {
        p.restore();
        return y + 14;
    }

    // Shares the remaining height among the rows after 17 pixels for the header and slack: 217
    // free pixels and 10 rows give 20 each.
    const int H = std::clamp((area.height() - y - bottomReserve - 17) / std::max<int>(rows.size(), 1), 15, 34);
    int r = y + 14;
    const int limit = area.height() - bottomReserve - 1;
    for (int i = 0; i < rows.size(); ++i) {
        // Only whole rows are painted; the rest are dropped, so hitRects can be shorter than rows.
        if (r + H - 1 > limit)
            break;
        const Row& row = rows.at(i);
        // Added before the reveal test, so a waiting row already has its rectangle and index k in
        // hitRects is row k.
        if (hitRects)
            hitRects->append(QRectF(ax + 10, r, W - 19, H));
        // Row 3 starts at 391 ms and is complete at 691.
        const double g = pinned ? 1.0 : ease((elapsed - 253.0 - 46.0 * i) / 300.0);
        if (g <= 0) {
            // A waiting row still takes its height, which keeps the returned y the same throughout
            // the animation.
            r += H;
            continue;
        }
        const QRect R = box(ax + 10, r, ax + W - 10, r + H - 1);
        dense::zebraRow(p, R, i);
        const bool isSelected = i == selected;
        if (isSelected)
            p.fillRect(R, sheetAlpha(kAccent, 26));
        const QColor textColour = isSelected ? kAccent : kTextPrimary;
        const QColor nameColour = pinned ? textColour : towards(textColour, kAccent, 1.0 - g);

        p.setFont(uiFont(9, QFont::Bold));
        p.setPen(nameColour);
        put(box(c1, r, name1Right, r + H - 1), Qt::AlignLeft, row.name);
        p.setFont(uiFont(8, QFont::Normal));
        p.setPen(kTextMuted);
        // A group's name wider than its column ("Equity index", longer still in Arabic) is set
        // smaller, then cut, never run into the figure beside it.
        dense::fittedCaption(p, side.box(box(c2, r, c3 - 1, r + H - 1)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             row.description);

        p.save();
        p.setFont(valueFont);
        // The colour follows row.sign, not the text of the value; zero counts as long.
        dense::drawDecimalAligned(p, side.box(box(c3, r, c4 - 1, r + H - 1)), row.value, intW, fracW,
                                  row.muted ? kTextMuted : (row.sign >= 0 ? kLong : kShort));
        p.restore();

        const QRect B = box(c4 + 4, r + 3, c4 + D + 3, r + H - 4);
        if (row.muted) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(sheetAlpha(kTextMuted, 70), 1));
            const QRect placed = side.box(B);
            const int cx = (placed.left() + placed.right()) / 2;
            p.drawLine(cx, placed.top(), cx, placed.bottom());
            p.restore();
        } else {
            // std::clamp lets NaN through, so it is replaced by an empty bar first.
            const double bar = std::isnan(row.bar) ? 0.0 : std::clamp(row.bar, -1.0, 1.0);
            // Against and with read from the right too: the bar grows the way the row reads.
            side.paintTurned(p, B, [&](const QRect& placed) { dense::divergingBar(p, placed, g * bar); });
        }

        if (row.series.size() > 1) {
            const auto [mn, mx] = std::minmax_element(row.series.begin(), row.series.end());
            const double mid = (*mn + *mx) / 2;
            // Values from 2 to 4 get a span of 2.7 around 3, so 1.65 to 4.35. A flat series relies
            // on sparkMinSpan; with that at zero, drawSeries returns without drawing.
            const double span = std::max(config.sparkMinSpan, (*mx - *mn) * 1.35);
            drawSeries(p, series(QRectF(c4 + D + 11, r + 2.5, P - 6, H - 5)), row.series, mid - span / 2,
                       mid + span / 2, g, sheetAlpha(kTextMuted, isSelected ? 230 : 155), kLong, kShort,
                       config.sparkZeroLine);
        }

        p.setFont(uiFont(8, QFont::Normal));
        int cx = c6;
        for (int j = 0; j < config.extra.size(); ++j) {
            // A row may carry fewer cells than there are extra columns; the missing ones stay
            // blank.
            const QString cell = j < row.cells.size() ? row.cells.at(j) : QString();
            p.setPen(cell.isEmpty() || cell == QLatin1String("--") ? kTextMuted : kTextPrimary);
            put(QRect(cx, r, config.extra.at(j).width, H), Qt::AlignRight, cell);
            cx += config.extra.at(j).width;
        }
        r += H;
    }
    p.restore();
    return r;
}

} // namespace quorvane::sheet
