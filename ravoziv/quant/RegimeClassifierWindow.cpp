// The regime classifier window; see RegimeClassifierWindow.h.
#include "quant/RegimeClassifierWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PriceSpan.h"
#include "market/PriceText.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

namespace quorvane {

// Turns a symbol's recent bars into a regime per bar and paints them as a header, a colour tape
// and a close line. The typed symbol, the bus, the timer and onTick all end in recompute, which
// refills m_closes and m_c and marks the content dirty; paintContent only reads them. The controls
// are built before the bus is followed, since followSymbolInto takes m_symbolField by value and
// would otherwise keep a null pointer.
RegimeClassifierWindow::RegimeClassifierWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(640, 360);
    quantstrip::fillBackground(this);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    startGatedRecompute(5000, [this] { recompute(); });
    recompute();
}

void RegimeClassifierWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this);
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    row->addStretch();
    // editingFinished comes on Enter or when focus leaves the field, so half-typed symbols are not
    // looked up.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &RegimeClassifierWindow::onSymbolEdited);
}

void RegimeClassifierWindow::onSymbolEdited() {
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    recompute();
}

void RegimeClassifierWindow::onTick() { recompute(); }

void RegimeClassifierWindow::recompute() {
    // Both results are emptied first, so each early return leaves hasData() false and the window
    // shows the waiting text instead of the last symbol's regimes.
    m_closes.clear();
    m_c = {};
    if (!m_engine) {
        markContentDirty();
        return;
    }
    // The newest 250 bars as held: thinning a longer history to 250 merges two or three sessions
    // into a bar, so the true range and with it the ATR, its rank and the ADX would measure spans
    // of another size from bar to bar.
    const std::vector<QuorvaneBar> bars =
        BarCache::instance().getRecent(m_engine, 250, EngineHandle::seedForKey(m_symbol), 2000);
    // The guard is the first bar count that classifies anything, so the waiting note's number
    // is the one that ends the wait.
    if (int(bars.size()) < regime::kMinBars) {
        markContentDirty();
        return;
    }
    std::vector<regime::Bar> hlc;
    hlc.reserve(bars.size());
    for (const QuorvaneBar& b : bars) {
        hlc.push_back({b.high, b.low, b.close});
        m_closes.push_back(b.close);
    }
    m_c = regime::compute(hlc);
    markContentDirty();
}

QString RegimeClassifierWindow::nameOf(regime::Regime r) {
    switch (r) {
    case regime::Regime::StrongTrend:
        return tr_("STRONG TREND");
    case regime::Regime::WeakTrend:
        return tr_("WEAK TREND");
    case regime::Regime::Range:
        return tr_("RANGE");
    case regime::Regime::VolatileRange:
        return tr_("VOLATILE RANGE");
    case regime::Regime::NotClassified:
        break;
    }
    return QStringLiteral("—");
}

QColor RegimeClassifierWindow::colourOf(regime::Regime r) {
    switch (r) {
    case regime::Regime::StrongTrend:
        return kLong;
    case regime::Regime::WeakTrend:
        return kAccentMag;
    case regime::Regime::Range:
        return kTextDimmed;
    case regime::Regime::VolatileRange:
        return kShort;
    case regime::Regime::NotClassified:
        break;
    }
    return kBorderStrong;
}

QString RegimeClassifierWindow::status(QColor* colour) const {
    const regime::Regime newest = m_c.regimes.empty() ? regime::Regime::NotClassified : m_c.regimes.back();
    if (newest == regime::Regime::NotClassified || m_c.classified < 1) {
        *colour = kTextMuted;
        return QStringLiteral("—");
    }
    // Confidence is the newest regime's unbroken run as a share of P bars, at most 20. A run of 15
    // with 90 classified gives 15 / 20, "conf 75%"; a run of 3 with 12 classified gives 3 / 12,
    // "conf 25%".
    const int P = std::min(m_c.classified, 20);
    int run = 0;
    // Walks back from the newest bar to the first other regime; run < P keeps a longer streak from
    // passing 100%.
    for (auto it = m_c.regimes.rbegin(); it != m_c.regimes.rend() && *it == newest && run < P; ++it)
        ++run;
    *colour = colourOf(newest);
    return tr_("conf %1%").arg(numtext::number(100.0 * run / P, 'f', 0));
}

QString RegimeClassifierWindow::emptyText() const {
    return tr_("Awaiting bars for %1 — need ≥ %2 to classify…").arg(m_symbol, QString::number(regime::kMinBars));
}

void RegimeClassifierWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int width = rect.width();
    const int height = rect.height();
    QColor statusColour;
    const QString text = status(&statusColour);
    const bool data = hasData();
    QList<dense::HeaderField> fields;
    if (data) {
        const regime::Regime newest = m_c.regimes.back();
        // The limits are strict: an ADX of exactly 25 still takes kAccentMag, one of exactly 15
        // has no colour of its own, and an ATR rank turns kShort only above 80.
        const double adx = m_c.adx.back(), atr = m_c.atr.back(), pct = m_c.percentile.back();
        fields << dense::HeaderField{tr_("REGIME"), nameOf(newest), colourOf(newest)}
               << dense::HeaderField{QStringLiteral("ADX"), numtext::number(adx, 'f', 1),
                                     adx > 25   ? kLong
                                     : adx > 15 ? kAccentMag
                                                : QColor()}
               // A range of 6E's prices keeps their fifth decimal: 0.0045 is no "0.005". A share
               // under a dollar or a coin is priced finer at its level, and so is its range.
               << dense::HeaderField{QStringLiteral("ATR"),
                                     numtext::number(atr, 'f',
                                                     std::max(3, priceRuleForSymbol(m_symbol, m_closes.back()).decimals)),
                                     QColor()}
               << dense::HeaderField{tr_("ATR %ILE"), numtext::number(pct, 'f', 0) + QStringLiteral("%"),
                                     pct > 80 ? kShort : QColor()};
    }
    p.save();
    // The header is drawn from y = 0, so the origin moves below the strip for it. After the
    // restore y counts from the window's top again, and later positions have to add the strip's
    // height to h.
    p.translate(0, quantstrip::kStripHeight);
    const int h = dense::securityHeader(p, width, tr_("MARKET REGIME"), m_symbol, fields, text, statusColour);
    p.restore();
    if (!data) {
        dense::honestEmpty(p, QRect(QPoint(0, h + quantstrip::kStripHeight), rect.bottomRight()), emptyText(), true);
        return;
    }
    // 34 is the strip's 28 pixels plus a gap of 6. A height of 360 with h = 40 leaves 286, so t is
    // capped at 28, the tape covers y 74 to 101 and the chart 109 to 335. At the smallest avail,
    // 104, t is 20.
    const int avail = height - (h + 34);
    if (avail < 104)
        return;
    const int t = std::min((avail - 24) / 4, 28);
    const QRect tape(QPoint(8, h + 34), QPoint(width - 9, h + 33 + t));
    const QRect chart(QPoint(8, h + t + 41), QPoint(width - 9, height - 25));
    // Both corners of a QRect built from points belong to it, so the chart is width - 16 wide and
    // height - h - t - 65 high; it is drawn from 60 by 40 pixels up.
    if (width < 76 || height - h - t - 65 < 40)
        return;
    p.fillRect(tape, QColor(0x05, 0x05, 0x08));
    const int n = int(m_c.regimes.size());
    const int W = tape.width();
    for (int i = 0; i < n; ++i) {
        // Each cell ends one pixel before the next begins, as both edges come from the same
        // formula: 624 pixels for 250 bars start with cells of 2, 2 and 3. With more bars than
        // pixels, max keeps a cell one pixel wide and later bars paint over earlier ones.
        const int x0 = tape.left() + int(double(i) * W / n);
        const int x1 = std::max(x0, tape.left() + int(double(i + 1) * W / n) - 1);
        p.fillRect(QRect(QPoint(x0, tape.top()), QPoint(x1, tape.bottom())), colourOf(m_c.regimes[std::size_t(i)]));
    }
    p.save();
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(tape);
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    p.drawText(QPoint(tape.left() + 5, tape.top() + 11), tr_("regime tape (oldest → newest)"));
    p.fillRect(chart, QColor(0x05, 0x05, 0x08));
    p.setPen(QPen(kBorder, 1));
    p.drawRect(chart);
    const auto [mn, mx] = std::minmax_element(m_closes.begin(), m_closes.end());
    double lo = *mn, hi = *mx;
    // A flat series would make span zero, and pt divides by span.
    if (flatPriceSpan(lo, hi))
        hi = lo + 1;
    const double pad = 0.04 * (hi - lo);
    const double span = (hi + pad) - (lo - pad);
    const std::size_t m = m_closes.size();
    // Heights are taken up from the bottom because widget y grows downward. Closes from 100 to 110
    // give pad 0.4 and span 10.8, so 110 lies 10.4 / 10.8, about 96%, up the chart. The max avoids
    // 0 / 0 for a single close.
    const auto pt = [&](std::size_t i) {
        return QPoint(chart.left() + int(double(i) / double(std::max<std::size_t>(m - 1, 1)) * chart.width()),
                      chart.bottom() - int((m_closes[i] - (lo - pad)) / span * chart.height()));
    };
    p.setPen(QPen(kTextMuted, 1));
    for (std::size_t i = 1; i < m; ++i)
        p.drawLine(pt(i - 1), pt(i));
    p.setPen(kTextDimmed);
    // The close price, not the verb of a Close button.
    p.drawText(QPoint(chart.left() + 5, chart.top() + 11),
               trSense(QStringLiteral("CLOSE"), QStringLiteral("CLOSE PRICE")));
    p.restore();
    // Each arg call fills the lowest placeholder left, so the calls must keep the text's order:
    // counts 0 to 3 are trend, weak, range and volatile.
    dense::legendFooter(p, rect,
                        trCount("%1 classified · trend %2  weak %3  range %4  volatile %5",
                                "%1 classified · trend %2  weak %3  range %4  volatile %5", m_c.classified)
                            .arg(m_c.classified)
                            .arg(m_c.counts[0])
                            .arg(m_c.counts[1])
                            .arg(m_c.counts[2])
                            .arg(m_c.counts[3]),
                        {{tr_("TREND"), kLong}, {tr_("WEAK"), kAccentMag}, {tr_("VOLATILE"), kShort}}, true);
}

} // namespace quorvane
