// The Hurst exponent window; see HurstDfaWindow.h.
#include "quant/HurstDfaWindow.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/BarTime.h"
#include "quant/PositiveBars.h"
#include "quant/QuantChart.h"
#include "quant/QuantNotes.h"
#include "quant/QuantStrip.h"

namespace quorvane {

// Estimates the Hurst exponent of a symbol's log returns in two ways and paints the figures, the
// verdict and the log-log points with their fits. Edits, the shared symbol and the 8-second timer
// run recompute(), which leaves either a valid m_e or a message; m_e.valid decides which of the
// two paintContent() shows. The 1-second timer merely repaints, as the bar's age is worked out
// from the clock while painting. buildUi() must run before followSymbolInto(), which takes the
// symbol field it creates, and recompute() comes last to fill the window at once.
HurstDfaWindow::HurstDfaWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(560, 440);
    quantstrip::fillBackground(this);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, &HurstDfaWindow::onTick);
    tick->start(8000);
    auto* age = new QTimer(this);
    connect(age, &QTimer::timeout, this, [this] { markContentDirty(); });
    age->start(1000);
    recompute();
}

void HurstDfaWindow::buildUi() {
    auto* outer = new QVBoxLayout(this);
    // The top margin of 43 leaves room for the painted header; paintContent() uses the same 43
    // when it places its content below this row, so the two must change together.
    outer->setContentsMargins(10, 43, 10, 10);
    outer->setSpacing(6);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    const QString muted = QStringLiteral("color:#a0a5aa;");
    quantstrip::addStyledLabel(row, tr_("Symbol"), muted);
    m_symbolField = new QLineEdit(m_symbol, this);
    m_symbolField->setMaxLength(8);
    m_symbolField->setFixedWidth(80);
    row->addWidget(m_symbolField);
    quantstrip::addStyledLabel(row, tr_("Lookback"), muted);
    m_lookbackBox = new CountSpinBox(this);
    m_lookbackBox->setRange(100, 1000);
    m_lookbackBox->setSingleStep(50);
    m_lookbackBox->setValue(m_lookback);
    m_lookbackBox->setFixedWidth(80);
    row->addWidget(m_lookbackBox);
    row->addStretch();
    outer->addStretch();
    // Connected after the controls have their values. Were the box connected earlier, setRange()
    // would lift its value to 100, onParamsChanged() would store that in m_lookback, and the
    // default of 250 would be lost before setValue() read it.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &HurstDfaWindow::onParamsChanged);
    connect(m_lookbackBox, &QSpinBox::valueChanged, this, &HurstDfaWindow::onParamsChanged);
}

// Serves both controls and reads both, so a symbol typed but not yet confirmed is taken up when
// the lookback changes.
void HurstDfaWindow::onParamsChanged() {
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    m_lookback = m_lookbackBox->value();
    recompute();
}

void HurstDfaWindow::onTick() {
    // A hidden window does no fetching or fitting; the 1-second repaint timer has no such test.
    if (isVisible())
        recompute();
}

void HurstDfaWindow::recompute() {
    // The old estimate is dropped before the first early return, so a failed read cannot leave
    // another symbol's figures under the new name.
    m_e.rs.clear();
    m_e.dfa.clear();
    m_e.valid = false;
    m_dropped = 0;
    if (!m_engine) {
        m_message = LocaleText::fromEnglish("No engine.");
        markContentDirty();
        return;
    }
    std::vector<QuorvaneBar> bars;
    try {
        // The newest bars as held: thinned to the lookback, a longer daily history merges days
        // into a bar and the newest bar carries the time of its first day.
        bars = BarCache::instance().getRecent(m_engine, m_lookback, EngineHandle::seedForKey(m_symbol), 2000);
    } catch (const EngineError&) {
        m_message = LocaleText::fromEnglish("Bar fetch failed.");
        markContentDirty();
        return;
    }
    quantmath::PositiveBars kept = quantmath::positiveBars(bars);
    // Counts the bars kept, not those read: 250 bars with 3 left out give 247. The newest bar's
    // time below is taken from the full read instead, so it counts even if that bar's close was
    // left out.
    m_bars = int(kept.closes.size());
    m_dropped = kept.dropped();
    // A feed that stamps its bars in milliseconds is read as such: taken for seconds, its newest
    // bar lay 50 000 years ahead and the header lost the bar's age.
    m_newestMs = bars.empty() ? 0 : barTimeMs(bars.back().time);
    if (m_bars < hurst::kMinBars) {
        // Symbol and count are captured by value because the text is built again after a language
        // switch, when the members may already hold another read.
        m_message = LocaleText([symbol = m_symbol, bars = m_bars] {
            return tr_("%1: not enough bars (got %2, need 60+)...").arg(symbol, QString::number(bars));
        });
        markContentDirty();
        return;
    }
    m_e = hurst::estimate(hurst::logReturns(kept.closes));
    // Enough bars do not guarantee an estimate, so validity is tested again here. On success
    // m_message is left as it was, since painting asks for it when the estimate is not valid.
    if (!m_e.valid)
        m_message = LocaleText([symbol = m_symbol] { return tr_("%1: too few lag windows...").arg(symbol); });
    markContentDirty();
}

// Both limits belong to the random walk: 0.45 and 0.55 give RANDOM WALK, 0.449 gives MEAN-REVERT
// and 0.551 gives TRENDING. The colour pointer is written on every path and must not be null.
QString HurstDfaWindow::verdict(double h, QColor* colour) {
    if (h < 0.45) {
        *colour = kLong;
        return tr_("MEAN-REVERT");
    }
    if (h <= 0.55) {
        *colour = kAccent;
        return tr_("RANDOM WALK");
    }
    *colour = kShort;
    return tr_("TRENDING");
}

QList<dense::HeaderField> HurstDfaWindow::fields() const {
    if (!m_e.valid)
        return {};
    // The plain mean can hide a disagreement, so both parts are shown beside it: 0.40 and 0.60
    // average to 0.50 and read as RANDOM WALK, though alone they would read as reverting and
    // trending.
    const double h = (m_e.hRs + m_e.hDfa) / 2;
    QColor colour;
    const QString word = verdict(h, &colour);
    return {{QStringLiteral("H"), numtext::number(h, 'f', 3), colour},
            {QString(), word, colour},
            {QStringLiteral("R/S"), numtext::number(m_e.hRs, 'f', 3), QColor()},
            {QStringLiteral("DFA"), numtext::number(m_e.hDfa, 'f', 3), QColor()}};
}

QString HurstDfaWindow::emptyText() const {
    // The number of bars left out is added to the message, so a shortage caused by unusable closes
    // can be told from a short history.
    return quantnotes::withDroppedBars(
        m_message.isEmpty() ? tr_("Awaiting bars for %1...").arg(m_symbol) : m_message.text(), m_dropped);
}

void HurstDfaWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBg);
    const int width = rect.width(), height = rect.height();
    dense::StatusText status{QStringLiteral("NO DATA"), kTextMuted};
    if (m_e.valid)
        status = dense::freshnessStatus(m_newestMs, true, QString(), QDateTime::currentMSecsSinceEpoch());
    const int h = dense::securityHeader(p, width, tr_("HURST / DFA"), m_symbol, fields(), status.text, status.colour);
    // Content starts 30 pixels below the header or below 43, whichever is lower, to clear the row
    // of controls: a header of 50 gives 80, one of 30 gives 73.
    const int y0 = std::max(h, 43) + 30;
    if (!m_e.valid) {
        dense::honestEmpty(
            p, QRect(QPoint(rect.left() + 16, rect.top() + y0), QPoint(rect.right() - 16, rect.bottom())), emptyText(), true);
        return;
    }
    const int y1 = dense::sectionBanner(p, 10, y0, width - 20, tr_("ESTIMATION"), 15);
    // A smallest lag below 1 means no range to show, and a dash takes its place.
    const QString range =
        m_e.minLag < 1 ? QStringLiteral("-") : QStringLiteral("%1 - %2").arg(m_e.minLag).arg(m_e.maxLag);
    const std::pair<QString, QString> rows[] = {{tr_("Bars used"), QString::number(m_bars)},
                                                {tr_("Returns sampled"), QString::number(m_e.returns)},
                                                {tr_("Lag windows"), QString::number(m_e.rs.size())},
                                                {tr_("Lag size range"), range}};
    for (int i = 0; i < 4; ++i) {
        const QRect row(QPoint(10, y1 + 16 * i), QPoint(width - 11, y1 + 16 * i + 15));
        dense::zebraRow(p, row, i, 0, 0);
        dense::kvRow(p, row, rows[i].first, rows[i].second, kTextPrimary);
    }
    // The four rows of 16 pixels take 64, and 4 more separate them from the banner; a fifth row
    // would need this offset changed as well.
    const int y2 = dense::sectionBanner(p, 10, y1 + 64 + 4, width - 20, tr_("LOG-LOG REGRESSION"), 15);
    const QRect plot(QPoint(10, y2), QPoint(width - 11, height - 22));
    // When there is no room or a series is empty the plot is left out, but the footer is still
    // drawn.
    if (width >= 80 && plot.height() >= 60 && !m_e.rs.empty() && !m_e.dfa.empty()) {
        quantchart::chartBox(p, plot, kBgChart, kBorder);
        // The extremes start inverted so that the first point replaces them. Both series share one
        // range, which lets their slopes be compared by eye.
        double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
        for (const hurst::Points* pts : {&m_e.rs, &m_e.dfa})
            for (const auto& [x, y] : *pts) {
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
                ymin = std::min(ymin, y);
                ymax = std::max(ymax, y);
            }
        // The mapping below divides by both spans, so a span of nearly zero is widened to 1.
        if (xmax - xmin < 1e-6)
            xmax = xmin + 1;
        if (ymax - ymin < 1e-6)
            ymax = ymin + 1;
        // Maps log values to whole pixels, with y subtracted from the bottom because screen rows
        // grow downwards. With x from 2 to 6, a point at 3 lands a quarter of the way across.
        const auto at = [&](double x, double y) {
            return QPointF(plot.left() + int((x - xmin) / (xmax - xmin) * plot.width()),
                           plot.bottom() - int((y - ymin) / (ymax - ymin) * plot.height()));
        };
        p.setPen(Qt::NoPen);
        for (const auto& [pts, colour] : {std::pair{&m_e.rs, kChart4}, std::pair{&m_e.dfa, kChart5}}) {
            p.setBrush(colour);
            for (const auto& [x, y] : *pts)
                p.drawEllipse(at(x, y), 3, 3);
        }
        p.setBrush(Qt::NoBrush);
        for (const auto& [pts, colour] : {std::pair{&m_e.rs, kChart4}, std::pair{&m_e.dfa, kChart5}}) {
            // A single point has no slope, so it keeps its dot and gets no line.
            if (pts->size() < 2)
                continue;
            const double b = hurst::slope(*pts);
            const double a = hurst::intercept(*pts, b);
            p.setPen(QPen(colour, 1.5, Qt::DashLine));
            // A straight line needs just its two ends, taken at the shared x limits, so both fits
            // span the whole plot even where their own points do not.
            p.drawLine(at(xmin, a + b * xmin), at(xmax, a + b * xmax));
        }
        QFont f = p.font();
        f.setWeight(QFont::Normal);
        f.setPointSizeF(8);
        p.setFont(f);
        p.setPen(kTextMuted);
        p.drawText(QPoint(plot.left() + 5, plot.top() + 14), tr_("log(k) vs log(R/S), log(F(k))"));
        p.setPen(kChart4);
        p.drawText(QRect(QPoint(plot.right() - 96, plot.top() + 3), QPoint(plot.right() - 53, plot.top() + 15)),
                   Qt::AlignRight | Qt::AlignVCenter, tr_("R/S"));
        p.setPen(kChart5);
        p.drawText(QRect(QPoint(plot.right() - 48, plot.top() + 3), QPoint(plot.right() - 5, plot.top() + 15)),
                   Qt::AlignRight | Qt::AlignVCenter, tr_("DFA"));
    }
    dense::legendFooter(p, rect,
                        quantnotes::withDroppedBars(tr_("Hurst persistence - R/S + detrended-fluctuation, computed"),
                                                    m_dropped),
                        {{tr_("revert"), kLong}, {tr_("random"), kAccent}, {QStringLiteral("trend"), kShort}});
}

} // namespace quorvane
