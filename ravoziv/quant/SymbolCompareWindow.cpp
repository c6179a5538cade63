// The symbol compare window; see SymbolCompareWindow.h.
#include "quant/SymbolCompareWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRect>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/QuantNotes.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"
#include "ui/graph.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Reads up to three symbols' bars, rebases them onto a common scale starting at 100 and paints
// them as one overlay with a legend, a note and end pills. recompute() is the one place that fills
// the symbols, curves, changes and note; it runs at construction, on an edit and on a timer tick
// while visible, and ends by marking the content dirty. subtitle(), fields() and paintContent()
// then derive their figures from that stored state. Slot number 0 to 2 ties everything together:
// the same index selects the input field, symbol, curve, change and colour.
const QColor& slotColour(int slot) {
    static const QColor colours[3] = {kLong, kShort, kAccentMag};
    return colours[slot];
}

QString signedPercent(double change) {
    if (!numtext::finite(change))
        return numtext::missing();
    return numtext::signedFixed(change, 2) + QLatin1Char('%');
}

} // namespace

SymbolCompareWindow::SymbolCompareWindow(EngineHandle* engine, QWidget* parent) : PerfPanel(parent), m_engine(engine) {
    // Without an engine m_read stays empty, and recompute() takes that as having nothing to read.
    if (engine)
        m_read = recentBarsOf(*engine);
    setMinimumSize(640, 420);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QHBoxLayout* row = quantstrip::addStrip(this);
    QWidget* strip = row->parentWidget();
    const char* defaults[3] = {"ES", "NQ", "BTC"};
    const char* names[3] = {"A", "B", "C"};
    for (int s = 0; s < 3; ++s) {
        row->addWidget(new QLabel(tr_("SYM%1").arg(QLatin1String(names[s])), strip));
        m_edits[std::size_t(s)] = quantstrip::addSymbolField(row, QLatin1String(defaults[s]), 58);
        // editingFinished comes on Enter or when the field loses focus, so half-typed symbols are
        // not looked up.
        connect(m_edits[std::size_t(s)], &QLineEdit::editingFinished, this, &SymbolCompareWindow::onInputsChanged);
    }
    quantstrip::addLabel(row, tr_("BARS"));
    m_barsBox = new CountSpinBox(strip);
    m_barsBox->setRange(20, 480);
    m_barsBox->setValue(60);
    m_barsBox->setFixedWidth(64);
    row->addWidget(m_barsBox);
    row->addStretch();
    // Connected after setValue, so the starting count does not set off a read while the window is
    // still being built.
    connect(m_barsBox, &QSpinBox::valueChanged, this, &SymbolCompareWindow::recompute);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &SymbolCompareWindow::onTick);
    m_timer->start(2000);
    // Fills the curves now; the timer's first tick is two seconds away.
    recompute();
}

void SymbolCompareWindow::onTick() {
    // The timer keeps running while the window is hidden and only the reads are skipped, so a
    // window shown again catches up at the next tick.
    if (isVisible())
        recompute();
}

void SymbolCompareWindow::onInputsChanged() { recompute(); }

// Works in three passes: read each slot's bars, rebase the legs together, then work out changes
// and reasons. The rebase needs all legs at once because the curves share their bar times.
void SymbolCompareWindow::recompute() {
    if (!m_read) {
        markContentDirty();
        return;
    }
    std::array<compare::TimedCloses, 3> legs;
    // Kept apart from the legs, because a refused read and a read without bars both leave a leg
    // empty but get different reasons.
    std::array<bool, 3> refused{};
    for (std::size_t s = 0; s < 3; ++s) {
        // " es " becomes "ES" for the lookup and the labels; the text in the field is left as
        // typed.
        m_symbols[s] = m_edits[s]->text().trimmed().toUpper();
        m_curves[s].clear();
        m_changes[s] = 0.0;
        // A blank field is a choice, not a failure: its leg stays empty and the second pass gives
        // it no reason either.
        if (m_symbols[s].isEmpty())
            continue;
        // A refused read leaves that slot out; the others go on. Millisecond stamps are brought
        // to seconds, so a leg stored in ms still meets the same days of a leg in seconds.
        const auto bars = m_read(8192, EngineHandle::seedForKey(m_symbols[s]));
        refused[s] = !bars;
        if (bars)
            for (const TimedValue& v : closeSamples(*bars))
                legs[s].push_back({v.time, v.value});
    }
    compare::Rebased rebased = compare::rebase(legs, m_barsBox->value());
    m_curves = std::move(rebased.curves);
    // The symbols left out with their reasons, kept in English and written in the desk's language
    // whenever the note is read, so a language switch rewrites it.
    std::vector<std::pair<QString, const char*>> leftOut;
    for (std::size_t s = 0; s < 3; ++s) {
        // Curves start from 100, so the last value less 100 is the change in percent: 103.5 gives
        // 3.5. A slot without a curve gets 0.
        m_changes[s] = m_curves[s].empty() ? 0.0 : m_curves[s].back() - 100.0;
        if (m_symbols[s].isEmpty())
            continue;
        // The order of the tests matters. A refused read also has an empty leg, so it has to be
        // caught before "no bars"; the fates are consulted only for legs that had data.
        const char* why = nullptr;
        if (refused[s])
            why = QT_TR_NOOP("read refused");
        else if (legs[s].empty())
            why = QT_TR_NOOP("no bars");
        else if (rebased.fates[s] == compare::Fate::Absent)
            why = QT_TR_NOOP("too few bars");
        else if (rebased.fates[s] == compare::Fate::TooFewBars)
            why = QT_TR_NOOP("too few closes above 0");
        else if (rebased.fates[s] == compare::Fate::NoCommonTimes)
            why = QT_TR_NOOP("no bar times in common");
        if (why != nullptr)
            leftOut.emplace_back(m_symbols[s], why);
    }
    // Captured by value, because the text is built again after this method has returned. The
    // reasons are pointers to string literals, which live as long as the program.
    m_note = LocaleText([leftOut, dropped = rebased.dropped] {
        QStringList parts;
        for (const auto& [symbol, why] : leftOut)
            parts.append(tr_("%1 left out: %2").arg(symbol, tr_(why)));
        return quantnotes::withDroppedBars(parts.join(QStringLiteral("  ·  ")), dropped);
    });
    markContentDirty();
}

// Writes through colour on both paths, so the caller must pass a valid pointer. The bar count is
// the one asked for in the box, which can be more than the curves hold.
QString SymbolCompareWindow::subtitle(QColor* colour) const {
    const compare::Summary s = compare::summarise(m_curves);
    const int n = m_barsBox->value();
    if (s.shown == 0) {
        *colour = kTextMuted;
        return trCountArg("— · %1 bar", "— · %1 bars", n);
    }
    const double lead = m_changes[std::size_t(s.leader)];
    *colour = lead >= 0 ? kLong : kShort;
    return tr_("LEAD %1 %2  ·  %3 · %4")
        .arg(m_symbols[std::size_t(s.leader)], signedPercent(lead), trCountArg("%1 sym", "%1 sym", s.shown),
             trCountArg("%1 bar", "%1 bars", n));
}

QList<dense::HeaderField> SymbolCompareWindow::fields() const {
    const compare::Summary s = compare::summarise(m_curves);
    if (s.shown == 0)
        return {};
    QList<dense::HeaderField> out;
    // With a single symbol there is no gap to show, so the field stays but blank. Otherwise a
    // leader at 3.5 and a laggard at -1.2 give 4.70 points.
    if (s.laggard >= 0 && s.laggard != s.leader)
        out.append({tr_("REL SPREAD %1 vs %2").arg(m_symbols[std::size_t(s.leader)], m_symbols[std::size_t(s.laggard)]),
                    tr_("%1 pp").arg(
                        numtext::number(m_changes[std::size_t(s.leader)] - m_changes[std::size_t(s.laggard)], 'f', 2)),
                    QColor(), true});
    else
        out.append({tr_("REL SPREAD"), QString(), QColor()});
    // Tests whether a correlation exists, not its value, so a correlation of exactly 0 is still
    // shown.
    if (s.minCorr)
        out.append(
            {tr_("MIN CORR %1")
                 .arg(m_symbols[std::size_t(s.pair.first)] + QLatin1Char('/') + m_symbols[std::size_t(s.pair.second)]),
             numtext::number(*s.minCorr, 'f', 2), *s.minCorr < 0 ? kAccentMag : kLong, true});
    else
        out.append({tr_("MIN CORR"), QString(), kLong});
    return out;
}

// Pills are 18 px high, 9 either side of the centre. In a plot from 0 to 100, rows 50 and 52 give
// centres 50 and 68: the first pill ends at 59, so the second moves down to start there. Results
// follow the sorted rows, not the order passed in. bottom - top must be at least 18, as std::clamp
// needs its bounds in order.
std::vector<int> SymbolCompareWindow::pillCentres(std::vector<double> ys, double top, double bottom) {
    std::sort(ys.begin(), ys.end());
    std::vector<int> centres;
    // Far above any row, so the first pill is not pushed down.
    double previousBottom = -1e300;
    for (double y : ys) {
        double c = std::clamp(y, top + 9, bottom - 9);
        if (c - 9 < previousBottom)
            c = previousBottom + 9;
        // Applied after the push, so a pill moved beyond the plot comes back to its lower edge.
        c = std::min(c, bottom - 9);
        centres.push_back(int(c));
        previousBottom = c + 9;
    }
    return centres;
}

void SymbolCompareWindow::paintNote(QPainter& p, int left, int right, int Hh) const {
    if (m_note.isEmpty() || right - left < 40)
        return;
    // Measured with the painter's current font, so callers set the legend font before calling.
    const QString text = p.fontMetrics().elidedText(m_note.text(), Qt::ElideRight, right - left);
    p.setPen(kTextMuted);
    // Past the keys: at the row's far end from where the desk starts reading.
    const dense::TableSpan side = dense::tableSpan(p, 0, width());
    p.drawText(side.box(QRect(QPoint(left, Hh + 32), QPoint(right, Hh + 49))),
               int(side.align(Qt::AlignRight | Qt::AlignVCenter)), text);
}

void SymbolCompareWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int W = rect.width(), H = rect.height();
    QColor subColour;
    const QString sub = subtitle(&subColour);
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    const int Hh = dense::securityHeader(p, W, tr_("SYMBOL COMPARE"), QString(), fields(), sub, subColour, QString());
    p.restore();
    const compare::Summary s = compare::summarise(m_curves);
    QFont legendFont = p.font();
    legendFont.setPointSizeF(7.5);
    legendFont.setWeight(QFont::Normal);
    // The note is painted here too: when no symbol could be drawn, it is where the reasons appear.
    if (s.shown == 0) {
        dense::honestEmpty(p, QRect(QPoint(0, Hh + quantstrip::kStripHeight), QPoint(W - 1, H - 1)),
                           tr_("Enter symbols above to overlay their normalized (rebased-to-100) curves."));
        p.setFont(legendFont);
        paintNote(p, 10, W - 12, Hh);
        return;
    }
    p.setFont(legendFont);
    // The keys read from the right on an Arabic desk, each swatch before its symbol; each key is
    // drawn left to right in its place, so its change keeps its sign in front. The plot keeps
    // time left to right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection desk = p.layoutDirection();
    int x = 10;
    for (int slot = 0; slot < 3; ++slot) {
        // Fewer than two points make no line, so such a slot gets no key; the curve and end-dot
        // loops below apply the same limit.
        if (m_curves[std::size_t(slot)].size() < 2)
            continue;
        const QString text =
            QStringLiteral("%1  %2").arg(m_symbols[std::size_t(slot)], signedPercent(m_changes[std::size_t(slot)]));
        const int tw = p.fontMetrics().horizontalAdvance(text);
        // Ends the legend at the first key that would cross the right margin. The curves are drawn
        // regardless.
        if (x + tw + 16 > W - 12)
            break;
        p.setPen(QPen(slotColour(slot), 2, Qt::SolidLine, Qt::RoundCap));
        const QRect swatch = side.box(QRect(QPoint(x, Hh + 41), QPoint(x + 12, Hh + 41)));
        p.drawLine(swatch.left(), Hh + 41, swatch.right(), Hh + 41);
        p.setPen(kTextMuted);
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(side.box(QRect(QPoint(x + 16, Hh + 32), QPoint(x + tw + 19, Hh + 49))),
                   int(side.align(Qt::AlignLeft | Qt::AlignVCenter)), text);
        // Put back for the note and the next key, which follow the desk's own direction.
        p.setLayoutDirection(desk);
        // 16 px to the text, the text itself, then 14 px before the next swatch.
        x += tw + 30;
    }
    paintNote(p, x, W - 12, Hh);
    QFont small = legendFont;
    small.setPointSizeF(7);
    p.setFont(small);
    // Starting both ends at 100 keeps the base line within the scale even when all curves lie on
    // one side of it.
    double lo = 100, hi = 100;
    for (const std::vector<double>& c : m_curves)
        for (double v : c) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // 8 % of the range, but at least half a point so flat curves do not fill the height. From 98
    // to 106 the pad is 0.64; from 99 to 101 it would be 0.16, so 0.5 applies.
    const double pad = std::max(0.08 * (hi - lo), 0.5);
    double top = hi + pad;
    if (top - (lo - pad) < 1e-9)
        top = lo - pad + 1;
    const graph::Plot plot = graph::layout(QRectF(6, Hh + 52, W - 8, H - 1 - (Hh + 52)), lo - pad, top, 4, 10);
    // Too small to read, so only the header and legend remain. It also gives pillCentres() the
    // height its clamp needs.
    if (plot.w < 50 || plot.h < 50)
        return;
    p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
    const QList<double> ticks = graph::drawGrid(p, plot, 0);
    if (100 > lo - pad && 100 < top) {
        // Puts the line on the middle of one pixel row, so 213.4 becomes 213.5 and the dashes stay
        // sharp.
        const double y = std::round(plot.pixelOf(100)) + 0.5;
        QColor base(160, 165, 170);
        QColor faint = base;
        faint.setAlpha(128);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(faint, 1, Qt::DashLine));
        p.drawLine(QPointF(plot.x, y), QPointF(plot.x + plot.w, y));
        p.restore();
        p.setPen(base);
        // The base line is named at the plot's reading side.
        p.drawText(QRectF(plot.x + 4, y - 13, plot.w - 8, 12), int(side.align(Qt::AlignLeft | Qt::AlignVCenter)),
                   tr_("100 base"));
    }
    p.save();
    // Two pixels of slack keep a stroke along the plot's edge at full width. The clip is lifted
    // before the pills, which lie outside the plot.
    p.setClipRect(QRectF(plot.x - 2, plot.y - 2, plot.w + 4, plot.h + 4));
    for (int slot = 0; slot < 3; ++slot)
        if (m_curves[std::size_t(slot)].size() >= 2)
            graph::drawSeries(p, plot,
                              QList<double>(m_curves[std::size_t(slot)].begin(), m_curves[std::size_t(slot)].end()),
                              slotColour(slot), graph::Series::Line, 2);
    p.restore();
    graph::drawSpine(p, plot);
    struct End {
        double y;
        int slot;
    };
    // The slot travels with the height, because after sorting the position no longer tells which
    // symbol it is.
    std::vector<End> ends;
    for (int slot = 0; slot < 3; ++slot) {
        const std::vector<double>& c = m_curves[std::size_t(slot)];
        if (c.size() >= 2)
            ends.push_back({plot.pixelOf(c.back()), slot});
    }
    // Same ascending order as pillCentres() uses, which is what lets centres[i] belong to ends[i].
    // Stable, so curves ending at the same height keep slot order.
    std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.y < b.y; });
    std::vector<double> ys;
    for (const End& e : ends)
        ys.push_back(e.y);
    const std::vector<int> centres = pillCentres(ys, plot.y, plot.y + plot.h);
    const int R = int(plot.x + plot.w);
    QList<QRectF> pills;
    // QRect corners are inclusive, so c - 9 to c + 8 is 18 rows, matching the spacing in
    // pillCentres(). The final loop draws the same rectangles; change both together.
    for (const int c : centres)
        pills << QRectF(QRect(QPoint(R + 2, c - 9), QPoint(R + 55, c + 8)));
    // The scale leaves out a value a pill is laid over: drawn, the part the pill did not hide
    // showed above or below it ("100.0" over "99.9").
    graph::drawValueLabels(p, plot, graph::valuesClearOf(plot, ticks, 1, pills), 1);
    // The dots mark the true end of each curve, even where its pill was moved. The larger disc in
    // the background colour leaves a ring that sets the dot off from lines beneath.
    for (const End& e : ends) {
        const QPointF at(plot.x + plot.w, e.y);
        p.setPen(Qt::NoPen);
        p.setBrush(kBgChart);
        p.drawEllipse(at, 3.6, 3.6);
        p.setBrush(slotColour(e.slot));
        p.drawEllipse(at, 2.2, 2.2);
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const int c = centres[i];
        dense::endLabelPill(p, QRect(QPoint(R + 2, c - 9), QPoint(R + 55, c + 8)), slotColour(ends[i].slot),
                            numtext::number(m_curves[std::size_t(ends[i].slot)].back(), 'f', 1));
    }
}

} // namespace quorvane
