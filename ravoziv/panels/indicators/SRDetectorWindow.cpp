// The support and resistance detector; see SRDetectorWindow.h.
#include "panels/indicators/SRDetectorWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/indicators/LevelRails.h"
#include "core/numtext.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace quorvane {

SRDetectorWindow::SRDetectorWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("AUTO S/R"),
                      {{QStringLiteral("PIVOT"), ParamKind::Int, 2, 20, 1, 5, 48},
                       {QStringLiteral("BAND×ATR"), ParamKind::Decimal, 0.10, 3.00, 0.05, 0.50, 56, 2},
                       {QStringLiteral("LOOKBACK"), ParamKind::Int, 50, 1000, 50, 250, 64}},
                      QSize(560, 460)) {
    start();
}

SRDetectorWindow::~SRDetectorWindow() = default;

void SRDetectorWindow::clearResults() {
    m_result = {};
    m_message.clear();
    m_barsLoaded = -1;
}

void SRDetectorWindow::noteTooFewBars(int count) {
    m_message = QStringLiteral("NOT ENOUGH BARS (%1/%2)").arg(count).arg(minimumBars());
    m_barsLoaded = count;
}

void SRDetectorWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    const double tick = bars.empty() ? 0.0 : priceTick(bars.back().close);
    const double floor = tick > 0 ? std::min(indicators::kSrBandFloor, tick) : indicators::kSrBandFloor;
    m_result = indicators::supportResistance(bars, pivotStrength(), bandMultiplier(), floor);
    if (m_result.outcome == indicators::SrOutcome::NoPivots)
        m_message = QStringLiteral("NO PIVOTS DETECTED");
    else if (m_result.outcome == indicators::SrOutcome::NoMultiTouch)
        m_message = QStringLiteral("NO MULTI-TOUCH LEVELS");
}

dense::StatusText SRDetectorWindow::dataStatus() const {
    const double spot = m_result.lastClose;
    double support = 1e30, resistance = 1e30;
    for (const indicators::SrLevel& l : m_result.levels)
        if (l.price < spot)
            support = std::min(support, spot - l.price);
        else
            resistance = std::min(resistance, l.price - spot);
    QString word = tr_("MID-RANGE");
    QColor colour = kAccentMag;
    if (support < resistance)
        word = tr_("ABOVE SUPPORT"), colour = kLong;
    else if (resistance < support)
        word = tr_("INTO RESISTANCE"), colour = kShort;
    // The level count is its own phrase, so that its noun takes the plural form of the count.
    const QString sep = QStringLiteral(" · ");
    return {tr_("%1 · spot %2 · ATR %3 · band ±%4")
                    .arg(symbol(), priceText(spot), numtext::number(m_result.atr, 'f', std::max(3, priceDecimals(spot))),
                         numtext::number(m_result.band, 'f', std::max(3, priceDecimals(spot)))) +
                sep + trCountArg("%1 level", "%1 levels", qint64(m_result.levels.size())) + sep + word,
            colour};
}

dense::StatusText SRDetectorWindow::emptyStatus() const {
    // The message is kept in English (the window's record of what happened) and read as it is painted.
    QString shown = QStringLiteral("—");
    if (m_barsLoaded >= 0)
        shown = tr_("NOT ENOUGH BARS (%1/%2)").arg(m_barsLoaded).arg(minimumBars());
    else if (!m_message.isEmpty())
        shown = tr_(m_message);
    return {symbol() + QStringLiteral(" · ") + shown, kTextMuted};
}

QString SRDetectorWindow::emptyNote() const {
    // The note is painted as it is: each reason is looked up as a pattern and filled here.
    if (m_message.isEmpty())
        return IndicatorWindow::emptyNote();
    if (m_barsLoaded >= 0)
        return tr_("%1 \u2014 not enough bars (%2/%3)")
            .arg(symbol(), QString::number(m_barsLoaded), QString::number(minimumBars()));
    if (m_result.outcome == indicators::SrOutcome::NoPivots)
        return tr_("%1 \u2014 no pivots detected").arg(symbol());
    return tr_("%1 \u2014 no multi-touch levels").arg(symbol());
}

namespace {

// The right edge of the ledger's type column: wide enough for the longest word a language gives
// support or resistance ("UNTERSTÜTZUNG", "レジスタンス"), which is elided past it.
constexpr int kTypeRight = 135;

} // namespace

void SRDetectorWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int w = rect.width(), ht = rect.height(), y0 = 28 + h;
    if (w < 96 || ht - y0 < 105)
        return;
    const int yb = dense::sectionBanner(p, 8, y0, w - 16, QStringLiteral("DETECTED LEVELS"), 15);
    const int count = int(m_result.levels.size());
    const int budget = std::min(16 * count + 20, int(0.48 * (ht - y0 - 25)));
    paintLedgerCaptions(p, w, yb,
                        {{tr_("TYPE"), 12, kTypeRight, Qt::AlignLeft},
                         {tr_("PRICE"), kTypeRight + 5, w - 201, Qt::AlignRight},
                         {tr_("TOUCHES"), w - 192, w - 109, Qt::AlignRight},
                         {tr_("BARS AGO"), w - 100, w - 13, Qt::AlignRight}});
    // The rows read from the right on an Arabic desk, under their captions; each text's own
    // letters set its direction, so a distance keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const int n = int(closes().size());
    for (int r = 0; r < count && yb + 31 + 16 * r <= y0 + budget; ++r) {
        const indicators::SrLevel& l = m_result.levels[std::size_t(r)];
        const int top = yb + 15 + 16 * r, bottom = yb + 30 + 16 * r;
        dense::zebraRow(p, QRect(QPoint(8, top), QPoint(w - 9, bottom)), r);
        const auto cell = [&](int left, int right) { return side.box(QRect(QPoint(left, top), QPoint(right, bottom))); };
        p.save();
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setFont(monoFont(8, true));
        p.setPen(l.support ? kLong : kShort);
        const QRect type = cell(12, kTypeRight);
        p.drawText(type, side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(l.support ? tr_("SUPPORT") : tr_("RESIST"), Qt::ElideRight, type.width()));
        p.setFont(monoFont(8, false));
        p.setPen(kTextPrimary);
        p.drawText(cell(kTypeRight + 5, w - 201), side.align(Qt::AlignRight | Qt::AlignVCenter), priceText(l.price));
        p.setPen(kTextMuted);
        p.drawText(cell(w - 192, w - 109), side.align(Qt::AlignRight | Qt::AlignVCenter), QString::number(l.touches));
        p.setPen(kTextDimmed);
        p.drawText(cell(w - 100, w - 13), side.align(Qt::AlignRight | Qt::AlignVCenter), QString::number(n - 1 - l.lastTouch));
        p.restore();
    }
    QList<LevelRail> rails;
    for (const indicators::SrLevel& l : m_result.levels)
        rails.append({tr_(l.support ? "S %1" : "R %1").arg(priceText(l.price)), l.price,
                      l.support ? kLong : kShort});
    paintCloseAndRails(p, rect, y0 + budget, closes(), rails, QStringLiteral("pivot-cluster S/R · computed"),
                       {{QStringLiteral("SUPPORT"), kLong}, {QStringLiteral("RESIST"), kShort}});
}

} // namespace quorvane
