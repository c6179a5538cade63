// The risk-of-ruin window; see RiskOfRuinWindow.h.
#include "quant/RiskOfRuinWindow.h"

#include "core/WrapRowLayout.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <functional>
#include <tuple>
#include <utility>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "quant/QuantChart.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"

namespace quorvane {

// Turns six typed figures into a simulated ruin estimate and paints the outcome. Control runs in a
// loop: an edit reaches recompute(), which restarts a settle timer; the timer, the RE-SIM button
// or this constructor calls simulate(), which hands a copy of the edge to the compute slot; the
// slot answers through onResult(), which stores the result and asks for a repaint. Painting reads
// the stored result, not the fields, so the figures on screen belong together even while newer
// ones are being typed. The constructor needs its order: the slot is wired and the fields exist
// before the first simulate().
RiskOfRuinWindow::RiskOfRuinWindow(QWidget* parent) : PerfPanel(parent) {
    // Docked in the desk's right column it gets what that column gives: its fields wrap and its
    // chart re-lays to that width, so only the height the chart needs to read is a floor.
    setMinimumHeight(480);
    // Qt no longer clears the background before a paint with this set, so paintContent has to
    // cover the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single shot with a restart on each edit: the timer fires once, after the last of a burst of
    // edits.
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &RiskOfRuinWindow::simulate);
    m_slot.wire(this, [this](const std::shared_ptr<ruin::Result>& r) { onResult(r); });
    buildUi();
    simulate();
}

// m_horizon is created after the five decimal fields, and recompute() and simulate() take a
// non-null m_horizon as the sign that edge() can read all six. A new input belongs before it, or
// that test no longer covers it.
void RiskOfRuinWindow::buildUi() {
    // The window docks in a side column of the desk: its six fields wrap into rows there, where
    // one strip of them cut every caption ("VERLUST-R" in 43 of 59 px).
    WrapRowLayout* row = quantstrip::addWrappingSimulatorStrip(this);
    m_strip = row->parentWidget();
    // The strip is a child widget, so its resize events reach this window only through a filter.
    m_strip->installEventFilter(this);
    const auto dspin = [&](const QString& label, double lo, double hi, double value) {
        auto* s = new FigureSpinBox(m_strip);
        s->setDecimals(2);
        // The range goes in before the value, because a Qt spin box clamps a value to the range it
        // has at that moment.
        s->setRange(lo, hi);
        s->setSingleStep(1);
        s->setValue(value);
        // Connected after setValue, so the starting figure does not count as an edit.
        connect(s, &QDoubleSpinBox::valueChanged, this, &RiskOfRuinWindow::recompute);
        row->addLabelledField(label, s);
        return s;
    };
    // WIN% and RISK% are held as percentages and become fractions in edge(); the R fields go
    // through unscaled.
    m_winRate = dspin(tr_("WIN%"), 1, 99, 55);
    m_winR = dspin(tr_("WIN-R"), 0.1, 20, 1.5);
    m_lossR = dspin(tr_("LOSS-R"), 0.1, 20, 1);
    m_risk = dspin(tr_("RISK%"), 0.05, 10, 0.5);
    m_target = dspin(tr_("TGT-R"), 1, 1000, 50);
    m_horizon = new CountSpinBox(m_strip);
    m_horizon->setRange(50, 10000);
    m_horizon->setSingleStep(100);
    m_horizon->setValue(1000);
    connect(m_horizon, &QSpinBox::valueChanged, this, &RiskOfRuinWindow::recompute);
    row->addLabelledField(tr_("HORIZON"), m_horizon);
    auto* resim = new QPushButton(QStringLiteral("RE-SIM"), m_strip);
    resim->setFixedHeight(20);
    // Bypasses the settle delay. Unless a test seed is set, each press draws a new seed, so the
    // same edge gives a fresh set of walks.
    connect(resim, &QPushButton::clicked, this, &RiskOfRuinWindow::simulate);
    row->addWidget(resim);
}

// The painting starts under the strip, whose height changes as its fields wrap.
bool RiskOfRuinWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && event->type() == QEvent::Resize)
        markContentDirty();
    // The event is passed on even after it was used here, so the strip still handles its own
    // resize.
    return PerfPanel::eventFilter(watched, event);
}

int RiskOfRuinWindow::stripHeight() const { return m_strip ? m_strip->height() : quantstrip::kStripHeight; }

// The defaults give winRate 0.55 (55 / 100) and risk 0.005 (0.5 / 100), while targetR stays 50.
ruin::Edge RiskOfRuinWindow::edge() const {
    ruin::Edge e;
    e.winRate = m_winRate->value() / 100.0;
    e.winR = m_winR->value();
    e.lossR = m_lossR->value();
    e.risk = m_risk->value() / 100.0;
    e.targetR = m_target->value();
    e.horizon = m_horizon->value();
    return e;
}

void RiskOfRuinWindow::recompute() {
    // Spin boxes announce their first values while the strip is being built.
    if (!m_horizon)
        return;
    // Starting a running QTimer restarts it: edits at 0, 100 and 200 ms lead to one simulation at
    // about 450 ms.
    m_settle.start();
}

void RiskOfRuinWindow::simulate() {
    if (!m_horizon)
        return;
    // Drops a pending settle, so pressing RE-SIM just after an edit does not run the same edge a
    // second time when the timer would have fired.
    m_settle.stop();
    // Read here, before the job is handed over: the lambda captures this copy and the seed by
    // value, so the job touches no widget and no member of the window.
    const ruin::Edge e = edge();
    const std::uint64_t seed =
        m_testSeed ? *m_testSeed : std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    ++m_submitted;
    // A job overtaken by a later edit (or the window's close) stops at its next run.
    m_slot.submitStoppable([e, seed](const std::function<bool()>& overtaken) {
        return ruin::simulate(e, seed, ruin::kRuns, overtaken);
    });
}

void RiskOfRuinWindow::onResult(const std::shared_ptr<ruin::Result>& result) {
    // A stopped run holds incomplete figures. Returning here leaves the previous result on screen
    // and m_shown unchanged, so m_shown can stay behind m_submitted.
    if (!result || result->stopped)
        return;
    // State and counter are updated before simulated() is emitted, so a listener that reads
    // result() or shown() finds the new values.
    m_result = *result;
    m_hasResult = true;
    ++m_shown;
    markContentDirty();
    emit simulated();
}

// Takes a fraction: 0.0234 with one decimal gives "2.3%". The second percent sign in the pattern
// is literal.
QString RiskOfRuinWindow::pct(double value, int decimals) {
    return QStringLiteral("%1%").arg(numtext::number(value * 100.0, 'f', decimals));
}

// The sign of the edge is tested first, so g of zero or below reads as certain ruin whatever
// closedForm holds. The threshold is inclusive: 0.05 is high risk, 0.049 is survivable.
QString RiskOfRuinWindow::statusFor(const ruin::Result& r) {
    if (r.g <= 0)
        return tr_("NEGATIVE EDGE · RUIN CERTAIN");
    if (r.closedForm >= 0.05)
        return tr_("HIGH RISK");
    return tr_("SURVIVABLE");
}

// Returns the y just below the last row, which callers use to stack the next block: three rows
// from y = 100 return 151, an empty list returns 100.
int RiskOfRuinWindow::paintRows(QPainter& p, int x, int y, int width, int firstIndex,
                                const QList<std::tuple<QString, QString, QColor>>& rows) {
    int index = firstIndex;
    for (const auto& [key, value, colour] : rows) {
        const QRect row(x, y, width, 17);
        dense::zebraRow(p, row, index++);
        // Every key here is translated by the caller, some with their figures filled in.
        dense::kvRow(p, row, key, value, colour, true);
        y += 17;
    }
    return y;
}

void RiskOfRuinWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int w = rect.width();
    const int h = rect.height();
    const ruin::Result& r = m_result;
    // An empty sample path counts as nothing to show; paintPath() relies on this, since it
    // dereferences the path's extremes and its last value.
    const bool shown = m_hasResult && !r.samplePath.empty();
    // Same conditions as statusFor(), so the colour and the status text agree. Change both
    // together.
    const QColor ruinColour = r.g <= 0 || r.closedForm >= 0.05 ? kShort : kLong;
    const QColor edgeColour = r.g > 0 ? kLong : kShort;
    QList<dense::HeaderField> fields;
    if (shown)
        fields << dense::HeaderField{tr_("P(RUIN) VINCE"), pct(r.closedForm, 3), ruinColour}
               << dense::HeaderField{tr_("WIN RATE"), pct(r.edge.winRate, 1), QColor()}
               << dense::HeaderField{tr_("EDGE / TRADE"), numtext::rMultiple(r.g, 3), edgeColour};
    const int stripH = stripHeight();
    p.save();
    // The header is drawn from the painter's origin, so the origin moves below the strip for it.
    // The height it returns is relative to that origin, hence H + stripH afterwards.
    p.translate(0, stripH);
    const int H = dense::securityHeader(p, w, QStringLiteral("Risk of Ruin"), QString(), fields,
                                        m_hasResult ? statusFor(r) : QString(), ruinColour);
    p.restore();
    if (!shown) {
        dense::honestEmpty(p, QRect(QPoint(0, H + stripH), rect.bottomRight()),
                           tr_("Set an edge to simulate ruin paths…"));
        return;
    }
    const int top = H + stripH;
    int y = dense::sectionBanner(p, 10, top + 4, w - 20, tr_("RUIN PROBABILITY"), 15);
    y = paintRows(p, 10, y, w - 20, 0,
                  {{tr_("P(ruin) · closed-form Vince"), pct(r.closedForm, 3), ruinColour},
                   {tr_("P(ruin) · Monte Carlo (10k)"), pct(r.mcRuin, 2), r.mcRuin >= 0.05 ? kShort : kLong},
                   {trCount("P(reach %1R target / %2 trade)", "P(reach %1R target / %2 trades)", r.edge.horizon)
                        .arg(numtext::number(r.edge.targetR, 'f', 0))
                        .arg(r.edge.horizon),
                    pct(r.mcTarget, 2), kLong}});
    // A negative mean marks that no walk ended that way; zero and above are printed as counts.
    const auto mean = [](std::int64_t v, const QColor& colour) {
        return v < 0 ? std::pair{tr_("none in 10k"), kTextMuted} : std::pair{QString::number(v), colour};
    };
    const auto [toRuin, toRuinColour] = mean(r.meanTradesToRuin, kShort);
    const auto [toTarget, toTargetColour] = mean(r.meanTradesToTarget, kLong);
    const QList<std::tuple<QString, QString, QColor>> profile = {
        {tr_("Edge / trade"), numtext::rMultiple(r.g, 3), edgeColour},
        {tr_("Per-trade sigma"), numtext::rMultiple(r.sigma, 3), kTextPrimary},
        {tr_("Avg win / Avg loss"),
         tr_("%1R / %2R").arg(numtext::number(r.edge.winR, 'f', 2)).arg(numtext::number(r.edge.lossR, 'f', 2)),
         kTextPrimary},
        {tr_("Risk per trade"), pct(r.edge.risk, 2), kTextPrimary}};
    const QList<std::tuple<QString, QString, QColor>> expected = {
        {tr_("E[trades to ruin | ruin]"), toRuin, toRuinColour},
        {tr_("E[trades to target | hit]"), toTarget, toTargetColour},
        {tr_("Horizon"), trCountArg("%1 trade", "%1 trades", r.edge.horizon), kTextPrimary}};
    // The two boxes stand side by side where each row reads whole in half the width; in a narrow
    // dock (the desk's right column) they stand one over the other at the whole width, where
    // half of it cut their keys ("1トレードあたりの…").
    int need = 0;
    // The widest row of both boxes decides, so they switch layout together.
    for (const auto& rows : {profile, expected})
        for (const auto& [key, value, colour] : rows)
            need = std::max(need, dense::kvRowWidth(p, key, value, true));
    // The 30 px are two outer margins and the gap, 10 each. At w = 640 a column is 305 px: a
    // widest row of 305 stands side by side, one of 306 stacks the boxes at 620.
    const bool beside = need <= (w - 30) / 2;
    const int col = beside ? (w - 30) / 2 : w - 20;
    const int colTop = y + 4;
    // An Arabic desk reads the two boxes from the right: the edge profile first, at the right.
    const bool mirrored = dense::readsRightToLeft(p);
    // With col = 305 the boxes start at x = 10 and 325, swapped when mirrored; stacked, both start
    // at 10.
    const int firstX = mirrored && beside ? col + 20 : 10, secondX = mirrored || !beside ? 10 : col + 20;
    int left = dense::sectionBanner(p, firstX, colTop, col, tr_("EDGE PROFILE"), 15);
    left = paintRows(p, firstX, left, col, 0, profile);
    int right = dense::sectionBanner(p, secondX, beside ? colTop : left + 4, col, tr_("EXPECTED TRADES"), 15);
    right = paintRows(p, secondX, right, col, 0, expected);
    const int Y = std::max(left, right);
    // The path is optional: it is left out unless more than 64 px remain above the 17 px footer.
    if (Y + 64 < h - 17)
        paintPath(p, rect, Y);
    dense::legendFooter(p, rect, tr_("gambler-ruin on a fixed edge — closed-form + 10k Monte Carlo"),
                        {{tr_("ruin / risk"), kShort}, {tr_("safe / target"), kLong}}, true);
}

void RiskOfRuinWindow::paintPath(QPainter& p, const QRect& rect, int Y) {
    const int w = rect.width();
    const int bannerBottom = dense::sectionBanner(p, 10, Y + 4, w - 20, tr_("SAMPLE EQUITY PATH (CUMULATIVE R)"), 15);
    // Height left between the banner and the footer. At 40 px or less the banner stands alone.
    const int A = rect.height() - 17 - bannerBottom;
    if (A <= 40)
        return;
    const QRect box(QPoint(12, bannerBottom), QPoint(w - 13, bannerBottom + std::min(A, 124) - 5));
    quantchart::chartBox(p, box, kBgChart, kBorder);
    const std::vector<double>& path = m_result.samplePath;
    const double T = m_result.edge.targetR;
    const auto [mn, mx] = std::minmax_element(path.begin(), path.end());
    // The range takes in half a target below zero and the target itself, and widens if the walk
    // goes further. With T = 50, a walk between -5 and 12 gives -25 to 50; a dip to -40 lowers the
    // bottom to -40.
    quantchart::Frame f{box, std::min(-0.5 * T, *mn), std::max(*mx, T)};
    if (f.hi - f.lo < 1e-6)
        f.hi = f.lo + 1;
    // Rails go down before the walk, so the walk stays visible where they cross.
    quantchart::rail(p, f, T, kLong);
    quantchart::rail(p, f, 0.0, kTextDimmed);
    quantchart::line(p, f, path, path.back() >= 0 ? kLong : kShort, 1.5);
    quantchart::caption(p, QPoint(box.left() + 5, box.top() + 13), tr_("first MC walk · target rail blue"),
                        kTextDimmed);
}

} // namespace quorvane
