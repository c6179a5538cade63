// The pair spread window; see PairSpreadWindow.h.
#include "quant/PairSpreadWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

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
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {
// How long the z-score's figure is tinted after a move of 0.05 or more.
constexpr int64_t kZFlashMs = 400;
} // namespace

// recompute turns the bars into series, figures, a signal and perhaps a message, and paintEvent
// only draws what the last run left behind. Edited fields, the window box, the timer and a new bar
// source all go through recompute and then ask for a repaint. An empty m_z is what tells the
// painter there is nothing to show, so a run that stops early hides the older figures without
// resetting them.
PairSpreadWindow::PairSpreadWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_signalColour(kTextMuted) {
    if (m_engine)
        m_read = recentBarsOf(*m_engine);
    setMinimumSize(640, 520);
    // Qt no longer clears the background under this attribute, so paintEvent has to cover the
    // whole widget before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    quantstrip::fillBackground(this);
    buildUi();
    recompute();
    // showEvent and hideEvent use this timer without a null check, so it must exist before the
    // widget can be shown. A widget still under construction is normally not visible, which leaves
    // the start to showEvent.
    m_recomputeTimer = new QTimer(this);
    m_recomputeTimer->setInterval(5000);
    connect(m_recomputeTimer, &QTimer::timeout, this, &PairSpreadWindow::onTick);
    if (isVisible())
        m_recomputeTimer->start();
    // The freshness status depends on the age of the last run, so the header needs repainting
    // between recomputes too.
    auto* ageTimer = new QTimer(this);
    ageTimer->setInterval(1000);
    connect(ageTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    ageTimer->start();
    // About thirty ticks a second make the tint fade smoothly; outside a flash a tick costs one
    // comparison and no repaint.
    auto* flashTimer = new QTimer(this);
    flashTimer->setInterval(33);
    connect(flashTimer, &QTimer::timeout, this, [this] {
        if (dense::flashRunning(m_flashUntilMs, fixedOrWallNowMs(), kZFlashMs))
            update();
    });
    flashTimer->start();
}

void PairSpreadWindow::setBarSource(RecentBarsRead read) {
    m_read = std::move(read);
    recompute();
    update();
}

void PairSpreadWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the fields below the header, which paintEvent draws straight onto this
    // widget.
    layout->setContentsMargins(10, 41, 10, 10);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->addStretch();
    const auto label = [this](const QString& text, const QColor& colour) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(colour.name()));
        return l;
    };
    const auto field = [this](const QString& text) {
        auto* f = new QLineEdit(text, this);
        f->setMaxLength(8);
        f->setFixedWidth(70);
        // Fires on Enter or on leaving the field, not per keystroke, so a half-typed symbol is not
        // looked up.
        connect(f, &QLineEdit::editingFinished, this, &PairSpreadWindow::onParametersChanged);
        return f;
    };
    m_longField = field(m_long);
    m_shortField = field(m_short);
    m_windowBox = new CountSpinBox(this);
    m_windowBox->setRange(10, 250);
    // Set before the signal is connected, so filling in the starting value does not run recompute.
    m_windowBox->setValue(m_window);
    m_windowBox->setFixedWidth(70);
    connect(m_windowBox, &QSpinBox::valueChanged, this, [this](int value) {
        m_window = value;
        recompute();
        update();
    });
    row->addWidget(label(tr_("LONG"), kLong));
    row->addWidget(m_longField);
    row->addWidget(label(tr_("SHORT"), kShort));
    row->addWidget(m_shortField);
    row->addWidget(label(tr_("WINDOW"), kTextMuted));
    row->addWidget(m_windowBox);
    layout->addLayout(row);
    // An empty child that only holds the space open: it keeps the field row at the top while the
    // parent paints the charts beneath it.
    auto* canvas = new QWidget(this);
    canvas->setMinimumHeight(420);
    layout->addWidget(canvas, 1);
}

// Takes both symbols from their fields, so " ko " becomes "KO" and a blank field falls back to its
// default leg. The cleaned text is written back; setText does not emit editingFinished, so this
// does not call itself again.
void PairSpreadWindow::onParametersChanged() {
    m_long = m_longField->text().trimmed().toUpper();
    m_short = m_shortField->text().trimmed().toUpper();
    if (m_long.isEmpty())
        m_long = QStringLiteral("KO");
    if (m_short.isEmpty())
        m_short = QStringLiteral("PEP");
    m_longField->setText(m_long);
    m_shortField->setText(m_short);
    recompute();
    update();
}

void PairSpreadWindow::onTick() {
    recompute();
    update();
}

// Walks the rules in order and returns the text at the index of the first match, so 2.0 gives the
// short signal, 0.5 the flat one and 1.2 "Hold". The colour pointer may be null.
QString PairSpreadWindow::signalFor(double z, QColor* colour) {
    struct Rule {
        bool (*matches)(double);
        const QColor* colour;
    };
    // Rules and texts are paired by index, so both arrays must change together. The last rule
    // accepts everything, including a NaN that fails the comparisons above it, and has to stay
    // last.
    static const Rule rules[] = {
        {[](double v) { return v >= 2; }, &kShort},
        {[](double v) { return v <= -2; }, &kLong},
        {[](double v) { return std::abs(v) <= 0.5; }, &kTextMuted},
        {[](double) { return true; }, &kAccent},
    };
    // Apart from the rules, so the text collector reads them; shown in the trader's language.
    static constexpr const char* kSignalTexts[] = {"SHORT spread (z >= +2s)", "LONG spread (z <= -2s)",
                                                   "FLAT (z within +/-0.5s)", "Hold"};
    for (std::size_t i = 0; i < std::size(rules); ++i)
        if (rules[i].matches(z)) {
            if (colour)
                *colour = *rules[i].colour;
            return tr_(kSignalTexts[i]);
        }
    return {};
}

// Clears the series before anything can fail, so each early return leaves hasData() false. The
// scalar figures and m_previousZ keep their values from the last full run.
void PairSpreadWindow::recompute() {
    m_longCloses.clear();
    m_shortCloses.clear();
    m_ratio.clear();
    m_z.clear();
    if (!m_read)
        return;
    // An engine error or an empty leg sets no new message, so emptyText falls back to the waiting
    // line.
    m_message.clear();
    const TwoLegDays legs = readTwoLegDays(m_read, EngineHandle::seedForKey(m_long), EngineHandle::seedForKey(m_short));
    m_dropped = legs.dropped;
    switch (legs.state) {
    case TwoLegState::EngineError:
    case TwoLegState::EmptyLeg:
        return;
    case TwoLegState::NoOverlap:
        // The symbols are captured by value: the text can be built again later and still names the
        // legs this run compared.
        m_message = LocaleText([a = m_long, b = m_short] {
            return tr_("%1 and %2 have no overlapping bars — different session calendars.").arg(a, b);
        });
        return;
    case TwoLegState::LowCoverage:
        m_message = LocaleText([a = m_long, b = m_short, coverage = legs.coverage] {
            return tr_("%1 / %2 share only %3% of their bars — no spread to compute.")
                .arg(a, b, numtext::number(coverage * 100.0, 'f', 1));
        });
        return;
    case TwoLegState::Paired:
        break;
    }
    const std::size_t n = legs.closesA.size();
    // A window of 60 needs at least 62 paired days; with fewer, the panel stays in its empty
    // state.
    if (n < std::size_t(m_window) + 2)
        return;
    // A leg that does not move leaves no spread to revert and no hedge beta to read: the beta
    // of returns that are all zero would show as a made-up 0.000.
    if (const QString flat = quantnotes::flatLegs(m_long, legs.flatA, m_short, legs.flatB); !flat.isEmpty()) {
        m_message =
            LocaleText([flat] { return tr_("No movement in %1 over these days — no spread to trade.").arg(flat); });
        return;
    }
    const pairstats::PairSpread s = pairstats::pairSpread(legs.closesA, legs.closesB, m_window);
    m_longCloses = legs.closesA;
    m_shortCloses = legs.closesB;
    m_ratio = s.ratio;
    m_z = s.z;
    m_latestZ = s.latestZ;
    m_latestZMeasured = s.latestZMeasured;
    const std::int64_t now = fixedOrWallNowMs();
    // Compares with the previous run only: 1.20 to 1.26 starts a flash, 1.20 to 1.23 does not.
    // m_previousZ moves on either way, so a slow drift of small steps never adds up to a flash.
    if (std::abs(m_latestZ - m_previousZ) >= 0.05) {
        m_flashDirection = m_latestZ > m_previousZ ? 1 : -1;
        m_flashUntilMs = now + kZFlashMs;
    }
    m_previousZ = m_latestZ;
    m_beta = s.beta;
    m_halfLife = s.halfLife;
    m_signal = LocaleText([z = m_latestZ] {
        QColor colour;
        return signalFor(z, &colour);
    });
    // The text above is built through a stored function, so the colour is fetched separately for
    // the painter.
    signalFor(m_latestZ, &m_signalColour);
    // Stamped only at the end of a complete run, so the age shown belongs to figures that were
    // really computed.
    m_computedAt = OwnStamp::now();
}

QString PairSpreadWindow::emptyText() const {
    if (!m_message.isEmpty())
        return m_message.text();
    return tr_("Awaiting engine bars for %1 / %2...").arg(m_long, m_short);
}

void PairSpreadWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A repeated show event with the timer still running changes nothing. After a hide,
    // recomputing at once avoids showing old figures until the next tick.
    if (!m_recomputeTimer->isActive()) {
        m_recomputeTimer->start();
        recompute();
        update();
    }
}

void PairSpreadWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_recomputeTimer->stop();
}

void PairSpreadWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), kBg);
    // One clock reading serves both the flash test and the fade, so the two cannot disagree within
    // a paint.
    const std::int64_t now = fixedOrWallNowMs();
    const bool data = hasData();
    dense::StatusText status{QStringLiteral("NO DATA"), kTextMuted};
    if (data)
        status = dense::freshnessStatus(m_computedAt, true, QString());
    QColor zColour;
    if (dense::flashRunning(m_flashUntilMs, now, kZFlashMs)) {
        // The tint follows the direction of the move, as in the footer's legend, not the trade: a
        // rising z flashes in the long colour even when the signal is to short the spread.
        const QColor towards = m_flashDirection < 0 ? kShort : kLong;
        // The weight falls from 1 to 0 over the flash; with 100 ms of the 400 left it is 0.25. The
        // cap holds it at 1 if the clock steps back.
        zColour = dense::mixc(kTextPrimary, towards, std::min(double(m_flashUntilMs - now) / double(kZFlashMs), 1.0));
        zColour.setAlpha(255);
    }
    QList<dense::HeaderField> fields;
    if (data) {
        // A figure that was not measured, or a half-life that is not positive, is passed as empty
        // text instead of a number.
        fields << dense::HeaderField{tr_("Z-SCORE"), m_latestZMeasured ? numtext::number(m_latestZ, 'f', 2) : QString(),
                                     zColour}
               << dense::HeaderField{tr_("HEDGE BETA"), numtext::number(m_beta, 'f', 3), kChart4}
               << dense::HeaderField{
                      tr_("HALF-LIFE"),
                      m_halfLife > 0
                          ? trCountDecimal("%1 bar", "%1 bars", m_halfLife, 1).arg(numtext::number(m_halfLife, 'f', 1))
                          : QString(),
                      QColor()};
    }
    dense::securityHeader(p, w, tr_("PAIR SPREAD"), QStringLiteral("%1 / %2").arg(m_long, m_short), fields, status.text,
                          status.colour);
    if (!data) {
        dense::honestEmpty(p, QRect(QPoint(16, 67), QPoint(w - 17, h - 18)), emptyText(), true);
        return;
    }
    const QRect signalRow(QPoint(10, 67), QPoint(w - 11, 82));
    dense::zebraRow(p, signalRow, 0);
    dense::kvRow(p, signalRow, tr_("SIGNAL"), m_signal.isEmpty() ? QStringLiteral("-") : m_signal.text(),
                 m_signalColour);
    dense::sectionBanner(p, 10, 85, w - 20, tr_("ROLLING Z-SCORE  (window %1)").arg(m_window), 15, true);
    paintHeatStrip(p, w);
    // The non-empty checks are needed because paintLegs reads the first close and the extremes of
    // both series. At a height of 205 the chart box runs from 151 to 183.
    if (h >= 205 && !m_longCloses.empty() && !m_shortCloses.empty())
        paintLegs(p, w, h);
    dense::legendFooter(
        p, rect(), quantnotes::withDroppedDays(tr_("rolling z-score heat; |z|>=2 = mean-reversion entry"), m_dropped),
        {{tr_("-z"), kShort}, {tr_("+z"), kLong}, {tr_("now"), kAccent}}, true);
}

// Spreads the z history over equal cells, each showing the mean of its share. At a width of 640
// with 250 readings there are 620 / 9 = 68 cells of 9 pixels; the remaining 8 pixels stay blank at
// the right.
void PairSpreadWindow::paintHeatStrip(QPainter& p, int w) {
    const int strip = w - 20;
    const int count = int(m_z.size());
    const int cells = std::min(std::max(8, strip / 9), count);
    if (cells <= 0)
        return;
    const int cw = strip / cells;
    for (int i = 0; i < cells; ++i) {
        // Each cell starts where the one before it ends: with 68 cells over 250 readings, cell 0
        // averages readings 0 to 2 and cell 1 readings 3 to 6. The limits on hi give a cell at
        // least one reading and stop it at the end of the series.
        const int lo = int(std::floor(double(i) / cells * count));
        const int hi = std::min(std::max(lo + 1, int(std::floor(double(i + 1) / cells * count))), count);
        double sum = 0;
        for (int k = lo; k < hi; ++k)
            sum += m_z[std::size_t(k)];
        const double value = hi > lo ? sum / (hi - lo) : 0.0;
        // The corners are inclusive, so a cell is one pixel narrower than its step, which leaves a
        // gap before the next.
        dense::heatCellSigned(p, QRect(QPoint(10 + i * cw, 102), QPoint(8 + (i + 1) * cw, 127)), value, 3.0);
    }
    p.save();
    p.setPen(QPen(kAccent, 1));
    p.setBrush(Qt::NoBrush);
    // Frames the newest cell. The number drawn over it is the latest z itself, which can differ
    // from the cell's colour, since that is a mean.
    p.drawRect(QRect(QPoint(10 + (cells - 1) * cw, 102), QPoint(8 + cells * cw, 127)));
    QFont bold = uiFont(8, QFont::Bold);
    p.setFont(bold);
    p.setPen(kTextPrimary);
    p.drawText(QRect(QPoint(10, 102), QPoint(5 + cells * cw, 127)), Qt::AlignRight | Qt::AlignVCenter,
               m_latestZMeasured ? numtext::number(m_latestZ, 'f', 2) : numtext::missing());
    p.restore();
}

void PairSpreadWindow::paintLegs(QPainter& p, int w, int h) {
    dense::sectionBanner(p, 10, 134, w - 20, tr_("NORMALISED LEGS  (base 100)"), 15);
    const QRect box(QPoint(10, 151), QPoint(w - 11, h - 22));
    quantchart::chartBox(p, box, kBgChart, kBorder);
    // Scales a series so its first close is 100: closes of 50 and 55 become 100 and 110. The
    // series must not be empty.
    const auto normalised = [](const std::vector<double>& closes) {
        std::vector<double> out(closes.size());
        // A coin quoted below a millionth is its own base, not a millionth.
        const double base = closes.front() > 0 ? closes.front() : 1e-6;
        for (std::size_t i = 0; i < closes.size(); ++i)
            out[i] = 100.0 * closes[i] / base;
        return out;
    };
    const std::vector<double> a = normalised(m_longCloses);
    const std::vector<double> b = normalised(m_shortCloses);
    const auto [aLo, aHi] = std::minmax_element(a.begin(), a.end());
    const auto [bLo, bHi] = std::minmax_element(b.begin(), b.end());
    // Both legs share one range, so their heights can be compared directly.
    quantchart::Frame f{box, std::min(*aLo, *bLo), std::max(*aHi, *bHi)};
    // Two flat legs would give a range of zero, and Frame::y divides by it; widening the top puts
    // them on the box's bottom edge.
    if (f.hi - f.lo < 1e-6)
        f.hi = f.lo + 1;
    quantchart::line(p, f, a, kLong, 1.5);
    quantchart::line(p, f, b, kShort, 1.5);
    quantchart::caption(p, QPoint(box.left() + 8, box.top() + 14), tr_("%1 long").arg(m_long), kLong);
    quantchart::caption(p, QPoint(box.left() + 8, box.top() + 28), tr_("%1 short").arg(m_short), kShort);
}

} // namespace quorvane
