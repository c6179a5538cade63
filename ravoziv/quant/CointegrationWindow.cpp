// The cointegration test window; see CointegrationWindow.h.
#include "quant/CointegrationWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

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

// Tests whether two symbols' closes are cointegrated and paints the hedge ratio, the test
// statistic and the residual spread. Construction, a finished field edit, the run button and a
// replaced bar source all lead to onRun, which reads and pairs both legs, rejects unusable data
// and stores the regression. Painting then branches on m_hasResult: either the full figures or a
// note on why there are none. The reader must be set and the fields built before the first onRun,
// since it uses both.
CointegrationWindow::CointegrationWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_statusColour(kTextMuted) {
    if (m_engine)
        m_read = recentBarsOf(*m_engine);
    setMinimumSize(560, 420);
    setAttribute(Qt::WA_OpaquePaintEvent);
    quantstrip::fillBackground(this);
    buildUi();
    onRun();
}

// Swaps the source of bars and reruns at once, so figures from the old source do not stay on
// screen. An empty reader is accepted: onRun then clears the result and stops.
void CointegrationWindow::setBarSource(RecentBarsRead read) {
    m_read = std::move(read);
    onRun();
}

void CointegrationWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(
        this,
        QStringLiteral("QLabel{font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}QLineEdit{"
                       "background:#0a0a0c;color:#f0f0f0;border:1px solid #1a1a1e;border-radius:0;font-family:'Tahoma',"
                       "'Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;padding:1px 3px;}"),
        380);
    QWidget* strip = row->parentWidget();
    quantstrip::addStyledLabel(row, QStringLiteral("A"), QStringLiteral("color:%1;font-weight:600;").arg(kLong.name()));
    m_fieldA = quantstrip::addSymbolField(row, m_a, 64);
    quantstrip::addStyledLabel(row, QStringLiteral("B"),
                               QStringLiteral("color:%1;font-weight:600;").arg(kShort.name()));
    m_fieldB = quantstrip::addSymbolField(row, m_b, 64);
    m_run = quantstrip::addRunButton(row, strip);
    row->addStretch();
    // editingFinished comes with Enter or on leaving an edited field, not with each keystroke, so
    // half-typed symbols do not start a read.
    connect(m_fieldA, &QLineEdit::editingFinished, this, &CointegrationWindow::onRun);
    connect(m_fieldB, &QLineEdit::editingFinished, this, &CointegrationWindow::onRun);
    connect(m_run, &QPushButton::clicked, this, &CointegrationWindow::onRun);
}

// Depends on nothing but t, which lets the stored texts call it again later. The 5% and 1% levels
// count as cointegrated, the 10% level only as weakly so, and everything else falls through to the
// last return.
CointegrationWindow::Verdict CointegrationWindow::verdictFor(double t) {
    switch (pairstats::classifyAdf(t)) {
    case pairstats::Significance::OnePercent:
        return {tr_("p < 1%  (highly significant)"), tr_("COINTEGRATED"), kLong};
    case pairstats::Significance::FivePercent:
        return {QStringLiteral("p < 5%"), tr_("COINTEGRATED"), kLong};
    case pairstats::Significance::TenPercent:
        return {tr_("p < 10%  (weak)"), tr_("WEAKLY COINTEGRATED"), kAccentMag};
    case pairstats::Significance::None:
        break;
    }
    return {QStringLiteral("p >= 10%"), tr_("NOT COINTEGRATED"), kShort};
}

void CointegrationWindow::onRun() {
    // The old result is dropped before anything can fail, so each early return below leaves the
    // window without figures instead of with those of another pair.
    m_residuals.clear();
    m_hasResult = false;
    if (!m_read) {
        markContentDirty();
        return;
    }
    // Typed text is normalised and written back, so " msft " becomes "MSFT" in the field, the
    // title and the lookup key. setText does not emit editingFinished, so this does not start
    // onRun again.
    m_a = m_fieldA->text().trimmed().toUpper();
    m_b = m_fieldB->text().trimmed().toUpper();
    m_fieldA->setText(m_a);
    m_fieldB->setText(m_b);
    const TwoLegDays legs = readTwoLegDays(m_read, EngineHandle::seedForKey(m_a), EngineHandle::seedForKey(m_b));
    m_dropped = legs.dropped;
    switch (legs.state) {
    case TwoLegState::EngineError:
        m_status = LocaleText::fromEnglish("ENGINE ERROR");
        markContentDirty();
        return;
    case TwoLegState::NoOverlap:
        m_status = LocaleText::fromEnglish("NO SHARED BARS");
        markContentDirty();
        return;
    case TwoLegState::LowCoverage:
        // The coverage is captured by value because legs is gone once onRun returns, while the
        // text may be built later. A coverage of 0.421 reads as 42.1%.
        m_status = LocaleText([coverage = legs.coverage] {
            return tr_("ONLY %1% OF BARS SHARED").arg(numtext::number(coverage * 100.0, 'f', 1));
        });
        markContentDirty();
        return;
    // An empty leg has no message of its own; it goes on to the length check below along with
    // properly paired data.
    case TwoLegState::EmptyLeg:
    case TwoLegState::Paired:
        break;
    }
    // 59 paired closes are refused and 60 accepted. Only leg A is measured, so this relies on both
    // legs coming back with the same length.
    if (legs.closesA.size() < 60) {
        m_status = LocaleText::fromEnglish("NOT ENOUGH BARS");
        markContentDirty();
        return;
    }
    // Against a leg that does not move there is no hedge ratio: the regression's determinant is
    // rounding noise, and the ratio of noise to noise would read as a beta.
    if (const QString flat = quantnotes::flatLegs(m_a, legs.flatA, m_b, legs.flatB); !flat.isEmpty()) {
        m_status = LocaleText([flat] { return tr_("NO MOVEMENT IN %1").arg(flat); });
        markContentDirty();
        return;
    }
    // The order of the legs matters: A is the side explained and B the regressor, as in the spread
    // log A − α − β·log B, so swapping the symbols generally gives another beta and t.
    pairstats::EngleGranger eg = pairstats::engleGranger(legs.closesA, legs.closesB);
    m_alpha = eg.alpha;
    m_beta = eg.beta;
    m_t = eg.tStat;
    m_halfLife = eg.halfLife;
    m_residuals = std::move(eg.residuals);
    const Verdict v = verdictFor(m_t);
    // Both texts keep t and the way to word it, not a finished string, so the wording is not fixed
    // to the language in use when the test ran. The colour does not depend on language and is
    // copied as it is.
    m_significance = LocaleText([t = m_t] { return verdictFor(t).significance; });
    m_status = LocaleText([t = m_t] { return verdictFor(t).status; });
    m_statusColour = v.colour;
    // Set last, after the figures it vouches for; paintContent reads them only when this is true.
    m_hasResult = true;
    markContentDirty();
}

// The status is already in the trader's language when the symbols join it: the composed note
// has no row of its own, so it is painted as it is.
QString CointegrationWindow::emptyText() const {
    // The three values go in through one arg call, which substitutes them in a single pass, so a
    // percent sign inside the status or a symbol is not treated as another placeholder. Example:
    // "NOT ENOUGH BARS — AAPL / MSFT".
    if (!m_status.isEmpty())
        return QStringLiteral("%1 — %2 / %3").arg(m_status.text(), m_a, m_b);
    return tr_("Awaiting bars for %1 / %2…").arg(m_a, m_b);
}

void CointegrationWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = rect.width();
    const int h = rect.height();
    p.fillRect(rect, kBgCard);
    const QString status = m_status.isEmpty() ? QStringLiteral("NO DATA") : m_status;
    const QColor statusColour = m_hasResult ? m_statusColour : kTextMuted;
    pairstats::Moments mo;
    double z = 0.0;
    // z tells how many standard deviations the latest residual lies from the mean: with mean 0,
    // deviation 0.02 and a last residual of 0.03 it is 1.5.
    if (m_hasResult && !m_residuals.empty()) {
        mo = pairstats::moments(m_residuals);
        // Residuals that never moved (legs that track each other exactly) leave the spread no
        // deviation to be measured in: no z, where "0.00" would read as a spread at its mean.
        z = mo.sd > 1e-12 ? (m_residuals.back() - mo.mean) / mo.sd : std::numeric_limits<double>::quiet_NaN();
    }
    // Inside ±0.5 the spread counts as neutral. A NaN fails both comparisons and so ends up muted
    // as well.
    const QColor zColour = z >= 0.5 ? kLong : z <= -0.5 ? kShort : kTextMuted;
    QList<dense::HeaderField> fields;
    if (m_hasResult) {
        // A half-life that is not finite means no measurable return to the mean, and its field is
        // left blank instead of showing a number.
        fields << dense::HeaderField{tr_("HEDGE β"), numtext::number(m_beta, 'f', 4), QColor()}
               << dense::HeaderField{tr_("ADF t-STAT"), numtext::number(m_t, 'f', 3), m_statusColour}
               << dense::HeaderField{tr_("HALF-LIFE"),
                                     std::isfinite(m_halfLife) ? trCountDecimal("%1 bar", "%1 bars", m_halfLife, 1)
                                                                     .arg(numtext::number(m_halfLife, 'f', 1))
                                                               : QString(),
                                     QColor()}
               << dense::HeaderField{tr_("SPREAD Z"), numtext::number(z, 'f', 2), zColour};
    }
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    const int headerH = dense::securityHeader(p, w, tr_("COINTEGRATION"), QStringLiteral("%1 / %2").arg(m_a, m_b),
                                              fields, status, statusColour);
    p.restore();
    // From here H includes the control strip, so the positions below are measured from the top of
    // the window.
    const int H = headerH + quantstrip::kStripHeight;
    if (!m_hasResult) {
        dense::honestEmpty(p, QRect(QPoint(16, H), QPoint(w - 17, h - 18)), emptyText(), true);
        return;
    }
    // Both corners are included, so H + 4 to H + 19 is a 16-pixel row and the second one starts
    // directly beneath it at H + 20.
    const QRect row0(QPoint(10, H + 4), QPoint(w - 11, H + 19));
    dense::zebraRow(p, row0, 0);
    dense::kvRow(p, row0, tr_("α (INTERCEPT)"), numtext::number(m_alpha, 'f', 4), kTextPrimary);
    const QRect row1(QPoint(10, H + 20), QPoint(w - 11, H + 35));
    dense::zebraRow(p, row1, 1);
    dense::kvRow(p, row1, tr_("SIGNIFICANCE"), m_significance.isEmpty() ? QStringLiteral("—") : m_significance.text(),
                 m_statusColour);
    dense::sectionBanner(p, 10, H + 42, w - 20, tr_("SPREAD  e_t = log %1 − α − β·log %2").arg(m_a, m_b), 15, true);
    // Takes the height left between banner and footer: with H at 80 and a height of 420 it runs
    // from 139 to 398, or 260 pixels. Below 50 pixels the plot is skipped and the figures remain.
    const QRect box(QPoint(10, H + 59), QPoint(w - 11, h - 22));
    if (w >= 80 && box.height() >= 50)
        paintResiduals(p, box, mo.mean, mo.sd, z);
    dense::legendFooter(
        p, rect,
        quantnotes::withDroppedDays(tr_("|ADF| past crit ⇒ cointegrated; trade z back to the mean"), m_dropped),
        {{tr_("mean"), kAccentMag}, {tr_("z+"), kLong}, {tr_("z-"), kShort}}, true);
}

// m_residuals must not be empty here, as its extremes are dereferenced and its last value read.
// The mean, deviation and z are passed in from paintContent so that plot and header show the same
// numbers.
void CointegrationWindow::paintResiduals(QPainter& p, const QRect& box, double m, double s, double z) {
    quantchart::chartBox(p, box, QColor(5, 5, 8), kBorder);
    const auto [lo, hi] = std::minmax_element(m_residuals.begin(), m_residuals.end());
    // The frame covers both the band and the extremes. With mean 0, deviation 1 and residuals from
    // −2.5 to 0.8 it spans −2.5 to 1, so neither rail is cut off.
    quantchart::Frame f{box, std::min(m - s, *lo), std::max(m + s, *hi)};
    // Residuals that hardly vary would leave almost no range to scale by, so the frame is opened
    // to a height of 1.
    if (f.hi - f.lo < 1e-6)
        f.hi = f.lo + 1;
    const int top = f.y(m + s);
    // Screen y grows downwards, so the upper rail has the smaller y. When the deviation is too
    // small to separate the rails, the band is still kept two pixels high.
    const int bottom = std::max(f.y(m - s), top + 1);
    QColor band = kTextDimmed;
    band.setAlpha(36);
    // The band is filled first, then rails, curve and end dot go over it, so the latest value
    // stays visible on top.
    p.fillRect(QRect(QPoint(box.left(), top), QPoint(box.right(), bottom)), band);
    quantchart::rail(p, f, m + s, kTextDimmed);
    quantchart::rail(p, f, m - s, kTextDimmed);
    quantchart::rail(p, f, m, kAccentMag);
    quantchart::line(p, f, m_residuals, kTextPrimary, 1.5);
    // The dot changes colour at the same ±0.5 limits as the SPREAD Z field. Its neutral colour is
    // that of the curve, which also applies when z is NaN.
    quantchart::endDot(p, f, m_residuals.back(), z >= 0.5 ? kLong : z <= -0.5 ? kShort : kTextPrimary, 5.2);
    quantchart::keyCaption(p, box, 6, 13, tr_("residual · mean magenta · ±1σ band"), kTextDimmed);
}

} // namespace quorvane
