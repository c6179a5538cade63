// The CUSUM change-point window; see CusumWindow.h.
#include "quant/CusumWindow.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PriceSpan.h"
#include "quant/QuantChart.h"
#include "quant/QuantNotes.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"

namespace quorvane {

// Runs a two-sided CUSUM over one symbol's newest bars and paints the closes with their change
// points above the two running sums. Edits in the strip, the shared symbol and the gated timer all
// end in recompute(), which replaces m_kept and m_run together and marks the content dirty;
// status(), caption() and paintContent() only read those two. An empty m_run.plus is the sign of
// no run, and closes(), status() and paintContent() test it before they use the figures. Positions
// in m_run count the kept closes, so m_kept has to translate them before they are shown as bars.
CusumWindow::CusumWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent) : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(640, 460);
    quantstrip::fillBackground(this);
    QHBoxLayout* row = quantstrip::addStrip(this);
    QWidget* strip = row->parentWidget();
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    const auto doubleBox = [&](const QString& label, double lo, double hi, double step, double value) {
        quantstrip::addLabel(row, label);
        auto* box = new FigureSpinBox(strip);
        box->setRange(lo, hi);
        box->setSingleStep(step);
        box->setDecimals(2);
        box->setValue(value);
        box->setFixedWidth(56);
        row->addWidget(box);
        // Connected only after setValue(), so the starting value raises no signal.
        // onParamsChanged() reads all the boxes, and m_windowBox does not exist yet while K and H
        // are being built.
        connect(box, &QDoubleSpinBox::valueChanged, this, &CusumWindow::onParamsChanged);
        return box;
    };
    m_kBox = doubleBox(QStringLiteral("K"), 0, 3, 0.05, m_k);
    m_hBox = doubleBox(QStringLiteral("H"), 1, 20, 0.5, m_h);
    quantstrip::addLabel(row, tr_("WIN"));
    m_windowBox = new CountSpinBox(strip);
    m_windowBox->setRange(20, 250);
    m_windowBox->setValue(m_window);
    m_windowBox->setFixedWidth(56);
    row->addWidget(m_windowBox);
    row->addStretch();
    connect(m_windowBox, &QSpinBox::valueChanged, this, &CusumWindow::onParamsChanged);
    connect(m_symbolField, &QLineEdit::editingFinished, this, &CusumWindow::onParamsChanged);
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    startGatedRecompute(5000, [this] { recompute(); });
    // The first run is made here, so the panel does not depend on the timer for its first figures.
    recompute();
}

void CusumWindow::onParamsChanged() {
    // Whichever control changed, all four inputs are read again, so m_symbol, m_k, m_h and
    // m_window agree with the strip before the run is made.
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    m_k = m_kBox->value();
    m_h = m_hBox->value();
    m_window = m_windowBox->value();
    recompute();
}

void CusumWindow::onTick() { recompute(); }

void CusumWindow::recompute() {
    // Both results are emptied before anything can return, so a panel without an engine shows the
    // empty state and not the figures of an earlier symbol or setting.
    m_kept = {};
    m_run = cusum::Run();
    if (!m_engine) {
        markContentDirty();
        return;
    }
    // The newest 250 bars as held: a change point is dated in bars ago and each return is
    // compared with one sigma, and thinning a longer history to 250 makes a return span two or
    // three sessions.
    const std::vector<QuorvaneBar> bars =
        BarCache::instance().getRecent(m_engine, 250, EngineHandle::seedForKey(m_symbol), 2000);
    m_kept = quantmath::positiveBars(bars);
    // Too few closes for the window make no run: the panel then shows none of them.
    m_run = cusum::run(m_kept.closes, m_k, m_h, m_window);
    markContentDirty();
}

const std::vector<double>& CusumWindow::closes() const {
    // The method returns a reference, so the empty answer needs storage that outlives the call.
    // The other reference points into m_kept, whose closes are replaced by the next recompute().
    static const std::vector<double> none;
    return m_run.plus.empty() ? none : m_kept.closes;
}

QString CusumWindow::status(QColor* colour) const {
    // Written as a negated test so that a threshold that is not a number also ends here, along
    // with zero. The colour is set on every path, so the caller has to pass a valid pointer.
    if (m_run.plus.empty() || !(m_run.threshold > 0)) {
        *colour = kTextMuted;
        return m_symbol + QStringLiteral(" · —");
    }
    QString word = tr_("STABLE");
    *colour = kTextMuted;
    switch (cusum::classify(m_run)) {
    case cusum::State::UpShift:
        word = tr_("UP-SHIFT");
        *colour = kLong;
        break;
    case cusum::State::DownShift:
        word = tr_("DOWN-SHIFT");
        *colour = kShort;
        break;
    case cusum::State::Drift:
        word = tr_("DRIFT");
        *colour = kAccentMag;
        break;
    case cusum::State::Stable:
        break;
    }
    // The state is measured by the larger of the two latest sums as a share of the threshold: sums
    // of 0.03 and 0.01 against a threshold of 0.04 print as 75%.
    const double m = std::max(m_run.lastPlus, m_run.lastMinus);
    const QString points =
        m_run.points.empty()
            ? tr_("no CP")
            : tr_("CP %1 (%2 ago)").arg(m_run.points.size()).arg(m_kept.barsAgo(m_run.points.back()));
    return tr_("%1 · %2 · %3% of h · σ̂ %4 · %5")
        .arg(m_symbol, word, numtext::number(m / std::max(m_run.threshold, 1e-9) * 100, 'f', 0),
             numtext::number(m_run.sigma, 'f', 4), points);
}

QString CusumWindow::caption() const {
    const QString sep = QStringLiteral(" · ");
    // The bar count comes from closes() and not from m_kept, so a read too short for the window is
    // captioned as 0 bars even though some were kept.
    return quantnotes::withDroppedBars(tr_("CUSUM(k=%1, h=%2, win=%3)")
               .arg(numtext::number(m_k, 'f', 2), numtext::number(m_h, 'f', 2))
               .arg(m_window) +
           sep + trCountArg("%1 bar", "%1 bars", qint64(closes().size())) + sep +
           trCountArg("%1 change point", "%1 change points", qint64(m_run.points.size())),
                                       m_kept.dropped());
}

void CusumWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int width = rect.width(), height = rect.height();
    QColor colour;
    const QString text = status(&colour);
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    const int hh = dense::panelHeader(p, width, tr_("CUSUM CHANGE POINTS"), text, colour, QString(), false);
    p.restore();
    // The header was drawn in coordinates shifted down by the strip. From here on they are the
    // panel's own again, so v adds the strip and the header together.
    const int v = quantstrip::kStripHeight + hh;
    if (m_run.plus.empty()) {
        dense::honestEmpty(p, QRect(QPoint(0, v), QPoint(width - 1, height - 1)),
                           quantnotes::withDroppedBars(tr_("Awaiting bars for %1").arg(m_symbol) + QStringLiteral("…"),
                                                       m_kept.dropped()),
                           true);
        return;
    }
    const int A = height - v;
    if (A <= 103)
        return;
    // The price chart takes two fifths of the height left after 24 rows are set aside, and the
    // sums take the rest below a small gap. With A = 424 the price box is 160 rows high and the
    // sums box 233.
    const QRect price(QPoint(8, v), QPoint(width - 9, v + 2 * (A - 24) / 5 - 1));
    const QRect sums(QPoint(8, price.bottom() + 8), QPoint(width - 9, height - 25));
    if (width <= 75 || sums.height() <= 49)
        return;
    quantchart::chartBox(p, price, QColor(5, 5, 8), kBorder);
    quantchart::chartBox(p, sums, QColor(5, 5, 8), kBorder);
    const std::vector<double>& closes = m_kept.closes;
    const std::size_t N = closes.size();
    // Relies on the return above for an empty run: the iterators are dereferenced straight away,
    // which needs at least one close.
    const auto [mn, mx] = std::minmax_element(closes.begin(), closes.end());
    double lo = *mn, hi = *mx;
    if (flatPriceSpan(lo, hi))
        hi = lo + 1;
    const double pad = (hi - lo) * 0.04;
    const quantchart::Frame pf{price, lo - pad, hi + pad};
    quantchart::line(p, pf, closes, kTextMuted, 1);
    p.save();
    for (int c : m_run.points) {
        const int x = pf.x(std::size_t(c), N);
        p.setPen(QPen(kShort, 2));
        p.drawLine(x, price.top(), x, price.bottom());
        // A change point close to the right edge keeps its rail but gets no label, which would run
        // out of the box. The number shown is the bar's place in the read, which differs from c
        // once bars were dropped before it.
        if (x + 28 < price.right()) {
            p.setFont(monoFont(8, true));
            p.drawText(QPoint(x + 4, price.top() + 12), tr_("CP %1").arg(m_kept.readIndex(c)));
        }
    }
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    p.drawText(QPoint(price.left() + 5, price.top() + 12), tr_("CLOSE · change-point rails"));
    // The scale starts from the threshold, so its line fits even when both sums stay far below it,
    // and a tenth is added on top: a threshold of 0.04 with a highest sum of 0.05 gives 0.055.
    // Sums that are all but zero use 1.1, so the frame keeps a usable span.
    double Y = m_run.threshold;
    for (std::size_t j = 0; j < m_run.plus.size(); ++j)
        Y = std::max({Y, m_run.plus[j], m_run.minus[j]});
    const double scale = Y < 1e-9 ? 1.1 : Y * 1.1;
    const quantchart::Frame sf{sums, 0.0, scale};
    // Sum j belongs to the return that ends at close j + 1, so it is placed there among the N
    // closes. This keeps a shift in the sums directly under the price bar that caused it.
    const auto sumX = [&](std::size_t j) { return sf.x(j + 1, N); };
    for (const auto& [values, c] : {std::pair{&m_run.plus, kLong}, std::pair{&m_run.minus, kShort}}) {
        QColor fill = c;
        fill.setAlpha(38);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        for (std::size_t j = 1; j < values->size(); ++j)
            p.drawPolygon(QPolygon({QPoint(sumX(j - 1), sums.bottom()), QPoint(sumX(j - 1), sf.y((*values)[j - 1])),
                                    QPoint(sumX(j), sf.y((*values)[j])), QPoint(sumX(j), sums.bottom())}));
        // The outline goes on after the whole fill, so the translucent quadrilaterals do not tint
        // it.
        p.setPen(QPen(c, 1.5));
        for (std::size_t j = 1; j < values->size(); ++j)
            p.drawLine(QPoint(sumX(j - 1), sf.y((*values)[j - 1])), QPoint(sumX(j), sf.y((*values)[j])));
    }
    p.setPen(QPen(kTextDimmed, 1));
    p.drawLine(sums.left(), sums.bottom(), sums.right(), sums.bottom());
    if (m_run.threshold > 0 && m_run.threshold <= scale) {
        const int y = sf.y(m_run.threshold);
        p.setPen(QPen(kAccentMag, 2));
        p.drawLine(sums.left(), y, sums.right(), y);
        dense::endLabelPill(p, QRect(QPoint(sums.right() - 90, y - 7), QPoint(sums.right(), y + 6)), kAccentMag,
                            tr_("h·σ̂ %1").arg(numtext::number(m_run.threshold, 'f', 4)));
    }
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    p.drawText(QPoint(sums.left() + 5, sums.top() + 12), tr_("S+ blue · S− red · threshold magenta"));
    p.restore();
    // The caption is composed from its translations: painted as it is.
    dense::legendFooter(p, rect, caption(), {{tr_("UP"), kLong}, {tr_("DOWN"), kShort}, {tr_("h·σ̂"), kAccentMag}},
                        true);
}

} // namespace quorvane
