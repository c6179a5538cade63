// The hidden-Markov regime window; see HmmRegimeWindow.h.
#include "quant/HmmRegimeWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PriceSpan.h"
#include "quant/PositiveBars.h"
#include "quant/QuantChart.h"
#include "quant/QuantNotes.h"
#include "quant/QuantStrip.h"
#include "quant/logstep.h"
#include "render/dense.h"

namespace quorvane {

namespace {

// Reads the newest bars of one symbol, fits a two-state model to their log returns and paints the
// regime decoded for those returns. Symbol edits, the shared symbol and the timer lead to
// recompute(), which fills the closes, states and model; painting works from these members and
// fetches nothing. A filled m_states marks a usable result: recompute() clears it first and sets
// it after the fit, and status() and paintContent() test its size before they read the model.
constexpr int kHmmMinBars = 40;

// State 0 is the calm one throughout: the words in status(), the rows, the strip and steady() rely
// on the same numbering.
QColor hmmStateColour(int state) { return state == 0 ? kLong : kShort; }

} // namespace

// buildUi() has to come before followSymbolInto(), which is handed the m_symbolField pointer that
// buildUi() creates. The closing recompute() fills the window at once rather than at the first
// tick, 8 seconds later.
HmmRegimeWindow::HmmRegimeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(640, 460);
    quantstrip::fillBackground(this);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &HmmRegimeWindow::onTick);
    timer->start(8000);
    recompute();
}

void HmmRegimeWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this);
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    row->addStretch();
    // The signal comes on Enter or on leaving the field, not on each keystroke, so a half-typed
    // symbol is not fetched.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &HmmRegimeWindow::onSymbolEdited);
}

void HmmRegimeWindow::onSymbolEdited() {
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    recompute();
}

void HmmRegimeWindow::onTick() {
    // A hidden window skips both the fetch and the fit.
    if (isVisible())
        recompute();
}

void HmmRegimeWindow::recompute() {
    // Cleared before the first early return, so a failed read shows the empty text instead of the
    // previous symbol's regimes. m_model and m_p0 keep their old values here, which is why readers
    // must check m_states first.
    m_closes.clear();
    m_states.clear();
    m_returns = 0;
    m_dropped = 0;
    if (!m_engine) {
        markContentDirty();
        return;
    }
    std::vector<QuorvaneBar> bars;
    try {
        // The newest 250 bars as held: thinning a longer history to 250 makes a return span two
        // or three sessions, and the fit would split the returns by their span, not the market.
        bars = BarCache::instance().getRecent(m_engine, 250, EngineHandle::seedForKey(m_symbol), 2000);
    } catch (const EngineError&) {
        markContentDirty();
        return;
    }
    quantmath::PositiveBars kept = quantmath::positiveBars(bars);
    m_dropped = kept.dropped();
    // Counted after the bars without a positive close are left out, since a log return needs two
    // positive closes. Exactly 40 kept bars pass and give 39 returns.
    if (kept.closes.size() < std::size_t(kHmmMinBars)) {
        markContentDirty();
        return;
    }
    m_closes = std::move(kept.closes);
    std::vector<double> r;
    // Writing the bound as t + 1 < size() keeps it valid for an unsigned index; size() - 1 would
    // wrap around on an empty list.
    for (std::size_t t = 0; t + 1 < m_closes.size(); ++t)
        r.push_back(quantmath::logStep(m_closes[t], m_closes[t + 1]));
    m_model = hmm::fit(r);
    m_states = hmm::viterbi(m_model, r);
    // Returns are one fewer than closes, so the last state is repeated to give one state per bar:
    // 250 closes give 249 returns and 250 states.
    m_states.push_back(m_states.back());
    m_p0 = hmm::stationaryCalm(m_model);
    m_returns = int(r.size());
    markContentDirty();
}

// The colour pointer is written on both paths and must not be null.
QString HmmRegimeWindow::status(QColor* colour) const {
    if (m_states.size() < 2 || m_returns < 1) {
        *colour = kTextMuted;
        return m_symbol + QStringLiteral(" · —");
    }
    const int s = m_states.back();
    *colour = hmmStateColour(s);
    // Index 3 * s picks entry 0 for state 0 and entry 3 for state 1, the diagonal of a 2x2 matrix:
    // the chance of staying in the state.
    return tr_("%1 · %2 · steady %3% · persist %4 · %5 ret")
        .arg(m_symbol, s == 0 ? tr_("CALM") : tr_("STRESSED"), numtext::number(steady(s) * 100, 'f', 1),
             numtext::number(m_model.A[3 * s], 'f', 3), QString::number(m_returns));
}

QString HmmRegimeWindow::stateRow(int s) const {
    return tr_("μ %1  σ %2  ·  steady %3%  ·  stay %4")
        .arg(numtext::number(m_model.mu[s], 'f', 5), numtext::number(m_model.sigma[s], 'f', 5),
             numtext::number(steady(s) * 100, 'f', 1), numtext::number(m_model.A[3 * s], 'f', 3));
}

void HmmRegimeWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int width = rect.width(), height = rect.height();
    QColor colour;
    const QString text = status(&colour);
    p.save();
    // The header is drawn below the control strip by shifting the painter, so the height it
    // returns does not include the strip.
    p.translate(0, quantstrip::kStripHeight);
    const int h = dense::panelHeader(p, width, tr_("HMM REGIME"), text, colour, QString(), false);
    p.restore();
    if (m_states.size() < 2 || m_closes.empty()) {
        dense::honestEmpty(p, QRect(QPoint(0, h + quantstrip::kStripHeight), rect.bottomRight()),
                           quantnotes::withDroppedBars(tr_("Awaiting bars for %1").arg(m_symbol) + QStringLiteral("…"),
                                                       m_dropped),
                           true);
        return;
    }
    for (int s = 0; s < 2; ++s) {
        const QRect row(QPoint(8, h + 30 + 16 * s), QPoint(width - 9, h + 45 + 16 * s));
        dense::zebraRow(p, row, s, 0, 0);
        dense::kvRow(p, row, s == 0 ? QStringLiteral("CALM · state 0") : QStringLiteral("STRESSED · state 1"),
                     stateRow(s), hmmStateColour(s));
    }
    // Last pixel row of the two 16-pixel rows: the second runs from h + 46 to h + 61, as QRect
    // corners are inclusive.
    const int c = h + 61;
    const QRect strip(QPoint(8, c + 8), QPoint(width - 9, c + 31));
    const QRect chart(QPoint(8, c + 39), QPoint(width - 9, height - 26));
    // Too small a window keeps the header and the two rows but gets neither the strip, the chart
    // nor the footer.
    if ((height - 1) - c - 8 <= 103 || width < 76 || chart.height() < 40)
        return;
    quantchart::chartBox(p, chart, QColor(0x05, 0x05, 0x08), kBorder);
    const std::size_t N = m_states.size();
    const int W = strip.width();
    // N states make N - 1 segments, one per return, so the repeated last state adds no block of
    // its own. With N = 5 and W = 100 the blocks start at 0, 25, 50 and 75.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const int x0 = strip.left() + int(double(i) / double(N - 1) * W);
        // A block ends one pixel before the next begins; the max keeps it at least one pixel wide
        // when there are more returns than pixels.
        const int x1 = std::max(x0, strip.left() + int(double(i + 1) / double(N - 1) * W) - 1);
        QColor fill = hmmStateColour(m_states[i]);
        fill.setAlpha(210);
        p.fillRect(QRect(QPoint(x0, strip.top()), QPoint(x1, strip.bottom())), fill);
    }
    p.setPen(QPen(kBorder, 1));
    // Without this a brush left on the painter would fill the rectangle over the blocks just
    // drawn.
    p.setBrush(Qt::NoBrush);
    p.drawRect(strip);
    p.setFont(monoFont(8, true));
    p.setPen(kTextDimmed);
    p.drawText(QPoint(strip.left() + 5, strip.top() + 24 / 2 + 4), tr_("VITERBI REGIME STRIP"));
    const auto [mn, mx] = std::minmax_element(m_closes.begin(), m_closes.end());
    double lo = *mn, hi = *mx;
    // A flat series would leave the chart's scale with no height to divide by, so the range is
    // opened to 1.
    if (flatPriceSpan(lo, hi))
        hi = lo + 1;
    // Closes from 100 to 110 are drawn on a scale from 99.6 to 110.4, which keeps the line off the
    // border.
    const double pad = 0.04 * (hi - lo);
    quantchart::line(p, quantchart::Frame{chart, lo - pad, hi + pad}, m_closes, kTextMuted, 1);
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    // The close price, not the verb of a Close button.
    p.drawText(QPoint(chart.left() + 5, chart.top() + 12),
               trSense(QStringLiteral("CLOSE"), QStringLiteral("CLOSE PRICE")));
    dense::legendFooter(p, rect,
                        quantnotes::withDroppedBars(
                            tr_("2-state Gaussian HMM · EM %1 iters + Viterbi").arg(hmm::kIterations) +
                                QStringLiteral(" · ") + trCountArg("%1 bar", "%1 bars", qint64(m_closes.size())) +
                                QStringLiteral(" · ") + trCountArg("%1 return", "%1 returns", qint64(m_returns)),
                            m_dropped),
                        {{tr_("CALM"), kLong}, {tr_("STRESSED"), kShort}}, true);
}

} // namespace quorvane
