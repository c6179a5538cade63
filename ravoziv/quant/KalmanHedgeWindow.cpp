// The Kalman hedge-ratio window; see KalmanHedgeWindow.h.
#include "quant/KalmanHedgeWindow.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/QuantChart.h"
#include "quant/QuantNotes.h"
#include "quant/TwoLegDays.h"
#include "quant/pairstats.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"

namespace quorvane {

// Fits a hedge ratio that changes from day to day between two symbols with a Kalman filter and
// paints the ratio's path and the filtered spread. Field edits, spin box changes and a new bar
// source lead to onRun(), which reads the paired days, checks them, runs the filter and stores its
// series; painting works from those members. m_hasResult guards the paint path, since the chart
// methods index the series without checking for empty ones. The bar source is set before buildUi()
// and the first onRun(), and without an engine it stays empty and the waiting message remains.
KalmanHedgeWindow::KalmanHedgeWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_verdictColour(kTextMuted),
      m_message(LocaleText::fromEnglish("Awaiting engine bars…")) {
    if (m_engine)
        m_read = recentBarsOf(*m_engine);
    setMinimumSize(640, 480);
    // Qt no longer clears the background before painting, so paintContent() has to cover its whole
    // rectangle, which it does with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    quantstrip::fillBackground(this);
    buildUi();
    onRun();
}

// Takes effect at once by running the fit again; an empty source clears the result.
void KalmanHedgeWindow::setBarSource(RecentBarsRead read) {
    m_read = std::move(read);
    onRun();
}

void KalmanHedgeWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this, QString(), 420);
    QWidget* strip = row->parentWidget();
    const auto label = [row](const QString& text, const QColor& colour) {
        quantstrip::addStyledLabel(row, text, QStringLiteral("color:%1;font-weight:600;").arg(colour.name()));
    };
    const auto spin = [this, strip, row](double lo, double hi, int decimals, double step, double value, int width) {
        auto* s = new FigureSpinBox(strip);
        s->setRange(lo, hi);
        // The decimals must be set before the value: a double spin box rounds to its current
        // precision, and at the default of 2 decimals a value of 0.0001 would become 0.
        s->setDecimals(decimals);
        s->setSingleStep(step);
        s->setValue(value);
        s->setFixedWidth(width);
        // Connected after the value is set, so the setup calls above do not start a fit; later
        // each change of the value does.
        connect(s, &QDoubleSpinBox::valueChanged, this, [this](double) { onRun(); });
        row->addWidget(s);
        return s;
    };
    label(tr_("A (DEP)"), kLong);
    m_fieldA = quantstrip::addSymbolField(row, m_a, 60);
    label(tr_("B (REG)"), kAccentMag);
    m_fieldB = quantstrip::addSymbolField(row, m_b, 60);
    label(tr_("R (OBS)"), kTextMuted);
    m_r = spin(0.000001, 1, 6, 0.00001, 0.0001, 96);
    label(tr_("Q (PROC)"), kTextMuted);
    m_q = spin(0.000000001, 0.01, 9, 0.0000001, 0.000001, 112);
    row->addStretch();
    connect(m_fieldA, &QLineEdit::editingFinished, this, &KalmanHedgeWindow::onRun);
    connect(m_fieldB, &QLineEdit::editingFinished, this, &KalmanHedgeWindow::onRun);
}

// Lower limits belong to the worse class: a drift of 0.019 is stable, 0.02 is mild and 0.1 already
// asks for frequent hedging. The colour pointer may be null when just the text is wanted.
QString KalmanHedgeWindow::verdictFor(double drift, QColor* colour) {
    QColor c = kShort;
    QString text = tr_("β DRIFT · re-hedge often");
    if (drift < 0.02) {
        c = kLong;
        text = tr_("STABLE β · static OLS sufficient");
    } else if (drift < 0.1) {
        c = kAccentMag;
        text = tr_("MILD DRIFT");
    }
    if (colour)
        *colour = c;
    return text;
}

void KalmanHedgeWindow::onRun() {
    // Results are dropped before any check, so whichever way this method ends, old series cannot
    // appear under new symbols.
    m_betas.clear();
    m_betaSds.clear();
    m_innovations.clear();
    m_hasResult = false;
    // The spin boxes fire while the strip is being built; the first full run follows it.
    if (!m_read || !m_q) {
        markContentDirty();
        return;
    }
    const QString a = m_fieldA->text().trimmed().toUpper();
    const QString b = m_fieldB->text().trimmed().toUpper();
    // Writing the cleaned text back does not emit editingFinished, so this does not call onRun()
    // again.
    m_fieldA->setText(a);
    m_fieldB->setText(b);
    // A blank field stays blank on screen while the default symbol is used; the header shows the
    // pair really read.
    m_a = a.isEmpty() ? QStringLiteral("KO") : a;
    m_b = b.isEmpty() ? QStringLiteral("PEP") : b;
    const TwoLegDays legs = readTwoLegDays(m_read, EngineHandle::seedForKey(m_a), EngineHandle::seedForKey(m_b));
    m_dropped = legs.dropped;
    // Keeps the reason for painting and asks for a repaint. m_hasResult is already false, so
    // returning this call ends the run in the empty state.
    const auto fail = [this](const LocaleText& message) {
        m_message = message;
        markContentDirty();
    };
    switch (legs.state) {
    case TwoLegState::EngineError:
        return fail(LocaleText([a = m_a, b = m_b] { return tr_("Engine error fetching %1 / %2.").arg(a, b); }));
    case TwoLegState::NoOverlap:
        return fail(LocaleText([a = m_a, b = m_b] {
            return tr_("%1 and %2 have no overlapping bars — different session calendars.").arg(a, b);
        }));
    case TwoLegState::LowCoverage:
        // The values are captured by copy, as the text may be built again in another language
        // after the members have changed. Coverage is a fraction: 0.374 is shown as 37.4%.
        return fail(LocaleText([a = m_a, b = m_b, coverage = legs.coverage] {
            return tr_("%1 / %2 share only %3% of their bars — no hedge ratio to fit.")
                .arg(a, b, numtext::number(coverage * 100.0, 'f', 1));
        }));
    // An empty leg has no message of its own and goes on, like a good pair, to the length test
    // that follows.
    case TwoLegState::EmptyLeg:
    case TwoLegState::Paired:
        break;
    }
    if (legs.closesA.size() < 20)
        return fail(
            LocaleText([a = m_a, b = m_b] { return tr_("Not enough bars for %1 / %2 (need 20+).").arg(a, b); }));
    // A regressor that does not move cannot tell the hedge ratio from the intercept: the filter
    // would only spread each day's level over both and beta would stay near its prior of 1.
    if (const QString flat = quantnotes::flatLegs(m_a, legs.flatA, m_b, legs.flatB); !flat.isEmpty())
        return fail(
            LocaleText([flat] { return tr_("No movement in %1 over these days — no hedge ratio to fit.").arg(flat); }));
    // The order of the legs matters: A is the dependent leg and B the regressor, so swapping them
    // gives a different ratio, not the same one with its sign or scale kept.
    pairstats::KalmanHedge k = pairstats::kalmanHedge(legs.closesA, legs.closesB, m_r->value(), m_q->value());
    m_days = int(legs.closesA.size());
    m_alpha = k.alpha;
    m_beta = k.lastBeta;
    m_betaSd = k.lastSd;
    m_t = k.tStat;
    m_z = k.spreadZ;
    m_burnIn = k.burnIn;
    // Text and colour are stored together here, so the header's status and its colour come from
    // the same drift.
    m_verdict = verdictFor(k.drift, &m_verdictColour);
    m_betas = std::move(k.beta);
    m_betaSds = std::move(k.betaSd);
    m_innovations = std::move(k.innovation);
    // The chart code reads the first element of the series straight away, so an empty one must not
    // count as a result.
    m_hasResult = !m_betas.empty();
    markContentDirty();
}

void KalmanHedgeWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = rect.width();
    const int h = rect.height();
    p.fillRect(rect, kBg);
    const QString status = m_hasResult ? trCount("%1 · %2 bar", "%1 · %2 bars", m_days).arg(m_verdict).arg(m_days)
                                       : QStringLiteral("NO DATA");
    const QColor statusColour = m_hasResult ? m_verdictColour : kTextMuted;
    // The colour moves from plain text towards long for a score at or below zero and towards short
    // above it, reaching full strength at 3: a score of -1.5 is halfway to long, and -4 looks the
    // same as -3.
    QColor zColour = dense::mixc(kTextPrimary, m_z <= 0 ? kLong : kShort, std::min(std::abs(m_z) / 3.0, 1.0));
    zColour.setAlpha(255);
    QList<dense::HeaderField> fields;
    if (m_hasResult)
        fields << dense::HeaderField{tr_("HEDGE β"), numtext::number(m_beta, 'f', 4), QColor()}
               << dense::HeaderField{tr_("SPREAD Z"), numtext::number(m_z, 'f', 2), zColour}
               << dense::HeaderField{tr_("t-STAT"), numtext::number(m_t, 'f', 2), QColor()};
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    const int headerH = dense::securityHeader(p, w, tr_("KALMAN HEDGE"), QStringLiteral("%1 / %2").arg(m_a, m_b),
                                              fields, status, statusColour);
    p.restore();
    // The header height was measured in the shifted painter; adding the strip turns it into the
    // unshifted coordinates used from here on.
    const int H = headerH + quantstrip::kStripHeight;
    if (!m_hasResult) {
        dense::honestEmpty(p, QRect(QPoint(10, H), QPoint(w - 11, h - 18)), m_message, true);
        return;
    }
    // At a width of 640 half is 310: the left cell spans 10 to 316 and the right one 323 to 629,
    // which lines up with the charts' right edge at w - 11.
    const int half = (w - 20) / 2;
    const QRect left(QPoint(10, H + 6), QPoint(half + 6, H + 21));
    dense::zebraRow(p, left, 0);
    dense::kvRow(p, left, tr_("α̂  INTERCEPT"), numtext::number(m_alpha, 'f', 5), kTextMuted);
    const QRect right(QPoint(half + 13, H + 6), QPoint(2 * half + 9, H + 21));
    dense::zebraRow(p, right, 1);
    dense::kvRow(p, right, tr_("σ(β̂)  STD"), numtext::number(m_betaSd, 'f', 4), kTextMuted);
    const int avail = h - 45 - H;
    // With less than 100 pixels left, the two readings and a footer remain and both charts are
    // left out.
    if (avail < 100) {
        dense::legendFooter(p, rect, quantnotes::withDroppedDays(tr_("β(t) ±2σ · filtered spread mean ±1σ"), m_dropped),
                            {{QStringLiteral("β"), kAccentMag}, {tr_("+z"), kShort}, {tr_("-z"), kLong}}, true);
        return;
    }
    dense::sectionBanner(p, 10, H + 24, w - 20, tr_("TIME-VARYING β  (±2σ)"), 15);
    const QRect betaBox(QPoint(10, H + 41), QPoint(w - 11, H + 26 + avail / 2));
    // The beta chart also draws the heading of the chart below it and returns where that heading
    // ends, so it must be painted first.
    const int bannerEnd = paintBetaChart(p, betaBox);
    const QRect innovBox(QPoint(10, bannerEnd + 2), QPoint(w - 11, h - 22));
    if (innovBox.height() >= 40)
        paintInnovationChart(p, innovBox);
    dense::legendFooter(
        p, rect, quantnotes::withDroppedDays(tr_("β(t) Kalman state ±2σ · filtered spread vs its mean ±1σ"), m_dropped),
        {{QStringLiteral("β"), kAccentMag}, {tr_("spread<mean"), kLong}, {tr_("spread>mean"), kShort}}, true);
}

int KalmanHedgeWindow::paintBetaChart(QPainter& p, const QRect& box) {
    quantchart::chartBox(p, box, kBgChart, kBorder);
    const std::size_t n = m_betas.size();
    // Needs at least one day. The range covers the ±2σ band and not just the line, so the band
    // fits inside the box.
    double lo = m_betas[0] - 2 * m_betaSds[0];
    double hi = m_betas[0] + 2 * m_betaSds[0];
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, m_betas[i] - 2 * m_betaSds[i]);
        hi = std::max(hi, m_betas[i] + 2 * m_betaSds[i]);
    }
    // A range of nearly zero would leave the vertical scale with nothing to divide by.
    if (hi - lo < 1e-6)
        hi = lo + 1;
    const double pad = 0.05 * (hi - lo);
    const quantchart::Frame f{box, lo - pad, hi + pad};
    QPainterPath band;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF pt(f.x(i, n), f.y(m_betas[i] + 2 * m_betaSds[i]));
        i == 0 ? band.moveTo(pt) : band.lineTo(pt);
    }
    // The outline runs left to right along the upper edge and comes back along the lower one, so
    // closing it gives a band that does not cross itself. Testing before decrementing lets the
    // unsigned index reach 0 without wrapping.
    for (std::size_t i = n; i-- > 0;)
        band.lineTo(QPointF(f.x(i, n), f.y(m_betas[i] - 2 * m_betaSds[i])));
    band.closeSubpath();
    QColor bandColour = kAccentMag;
    bandColour.setAlpha(40);
    p.fillPath(band, bandColour);
    // The rail is drawn when 1 lies within the padded range; otherwise it would fall outside the
    // box.
    if (f.lo <= 1 && 1 <= f.hi)
        quantchart::rail(p, f, 1.0, kBorderStrong);
    quantchart::line(p, f, m_betas, kAccentMag, 1.8);
    quantchart::caption(p, QPoint(box.left() + 5, box.top() + 13), tr_("β(t) magenta · ±2σ band · β=1 rail"),
                        kTextDimmed);
    return dense::sectionBanner(p, 10, box.bottom() + 6, box.width(), tr_("FILTERED SPREAD  (mean ±1σ)"), 15);
}

void KalmanHedgeWindow::paintInnovationChart(QPainter& p, const QRect& box) {
    quantchart::chartBox(p, box, kBgChart, kBorder);
    // The burn-in days keep their places under the beta chart's days but are not drawn, and
    // neither the range, the band nor the mean counts them.
    const std::size_t n = m_innovations.size();
    // Leaves at least the last day even if the burn-in is longer than the series: 20 days and a
    // burn-in of 30 give 19, so one value remains for the extremes below. An empty series would
    // wrap n - 1, so the caller must have a result.
    const std::size_t from = std::min(m_burnIn, n - 1);
    const std::vector<double> settled(m_innovations.begin() + long(from), m_innovations.end());
    const pairstats::Moments mo = pairstats::moments(settled);
    const auto [mn, mx] = std::minmax_element(settled.begin(), settled.end());
    // The range takes in both the ±1σ band and the extremes. With mean 0, deviation 1 and values
    // from -2.1 to 1.8, it runs from -2.1 to 1.8 before padding.
    double lo = std::min(mo.mean - mo.sd, *mn);
    double hi = std::max(mo.mean + mo.sd, *mx);
    if (hi - lo < 1e-9)
        hi = lo + 1;
    const double pad = 0.05 * (hi - lo);
    const quantchart::Frame f{box, lo - pad, hi + pad};
    QColor band = kBorderStrong;
    band.setAlpha(70);
    // The band starts at the first settled day, held one pixel inside the left border.
    p.fillRect(QRect(QPoint(std::max(box.left() + 1, f.x(from, n)), f.y(mo.mean + mo.sd)),
                     QPoint(box.right() - 1, f.y(mo.mean - mo.sd))),
               band);
    quantchart::rail(p, f, mo.mean, kBorderStrong);
    // The full series is passed with a start index, not the settled copy, so that a day keeps the
    // horizontal place it has in the beta chart.
    quantchart::line(p, f, m_innovations, kTextPrimary, 1.4, from);
    // The latest day is marked in the long colour at or below the mean and in the short colour
    // above it, matching the footer's legend.
    quantchart::endDot(p, f, m_innovations.back(), m_innovations.back() <= mo.mean ? kLong : kShort, 5.2);
    quantchart::caption(p, QPoint(box.left() + 5, box.top() + 13), tr_("spread innovation · mean rail · ±1σ band"),
                        kTextDimmed);
}

} // namespace quorvane
