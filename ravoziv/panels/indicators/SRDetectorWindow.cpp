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
                      QSize(320, 460)) {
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

// The ledger's columns as inclusive x spans. A wide window keeps the type column to kTypeRight
// and the counts' columns 87 and 83 px wide; where the price lacks room (the desk's right
// column), the counts' columns narrow to what their caption or figures take, then the type
// column gives up to the price what its words do not need.
struct LedgerSpans {
    int typeRight, priceLeft, priceRight, touchesLeft, touchesRight, agoLeft, agoRight;
};

LedgerSpans ledgerSpans(int w, int typeNeed, int priceNeed, int touchesNeed, int agoNeed) {
    constexpr int kGap = 9, kTypeLeft = 12;
    int agoW = 87, touchesW = 83, typeRight = kTypeRight;
    const auto priceRoom = [&] { return (w - 13 - agoW - kGap - touchesW - kGap) - (typeRight + 5); };
    if (int short_ = priceNeed - priceRoom(); short_ > 0) {
        const int fromCounts = std::min(short_, std::max(0, agoW - agoNeed) + std::max(0, touchesW - touchesNeed));
        const int fromAgo = std::min(fromCounts, std::max(0, agoW - agoNeed));
        agoW -= fromAgo;
        touchesW -= fromCounts - fromAgo;
        typeRight -= std::min(std::max(0, priceNeed - priceRoom()), std::max(0, typeRight - (kTypeLeft + typeNeed)));
    }
    const int agoRight = w - 13, agoLeft = agoRight - agoW;
    const int touchesRight = agoLeft - kGap, touchesLeft = touchesRight - touchesW;
    return {typeRight, typeRight + 5, touchesLeft - kGap, touchesLeft, touchesRight, agoLeft, agoRight};
}

} // namespace

void SRDetectorWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int w = rect.width(), ht = rect.height(), y0 = kStripHeight + h;
    if (w < 96 || ht - y0 < 105)
        return;
    const int yb = dense::sectionBanner(p, 8, y0, w - 16, QStringLiteral("DETECTED LEVELS"), 15);
    const int count = int(m_result.levels.size());
    const int budget = std::min(16 * count + 20, int(0.48 * (ht - y0 - 25)));
    const int n = int(closes().size());
    const QString support = tr_("SUPPORT"), resist = tr_("RESIST"), touches = tr_("TOUCHES"), ago = tr_("BARS AGO");
    const QFontMetrics captionMetrics(monoFont(7.5, true)), typeMetrics(monoFont(8, true)),
        cellMetrics(monoFont(8, false));
    int priceNeed = 0, touchesNeed = captionMetrics.horizontalAdvance(touches),
        agoNeed = captionMetrics.horizontalAdvance(ago);
    for (const indicators::SrLevel& l : m_result.levels) {
        priceNeed = std::max(priceNeed, cellMetrics.horizontalAdvance(priceText(l.price)));
        touchesNeed = std::max(touchesNeed, cellMetrics.horizontalAdvance(QString::number(l.touches)));
        agoNeed = std::max(agoNeed, cellMetrics.horizontalAdvance(QString::number(n - 1 - l.lastTouch)));
    }
    const int typeNeed = std::max(typeMetrics.horizontalAdvance(support), typeMetrics.horizontalAdvance(resist));
    const LedgerSpans at = ledgerSpans(w, typeNeed, std::max(priceNeed, captionMetrics.horizontalAdvance(tr_("PRICE"))),
                                       touchesNeed + 2, agoNeed + 2);
    paintLedgerCaptions(p, w, yb,
                        {{tr_("TYPE"), 12, at.typeRight, Qt::AlignLeft},
                         {tr_("PRICE"), at.priceLeft, at.priceRight, Qt::AlignRight},
                         {touches, at.touchesLeft, at.touchesRight, Qt::AlignRight},
                         {ago, at.agoLeft, at.agoRight, Qt::AlignRight}});
    // The rows read from the right on an Arabic desk, under their captions; each text's own
    // letters set its direction, so a distance keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    for (int r = 0; r < count && yb + 31 + 16 * r <= y0 + budget; ++r) {
        const indicators::SrLevel& l = m_result.levels[std::size_t(r)];
        const int top = yb + 15 + 16 * r, bottom = yb + 30 + 16 * r;
        dense::zebraRow(p, QRect(QPoint(8, top), QPoint(w - 9, bottom)), r);
        const auto cell = [&](int left, int right) { return side.box(QRect(QPoint(left, top), QPoint(right, bottom))); };
        p.save();
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setFont(monoFont(8, true));
        p.setPen(l.support ? kLong : kShort);
        const QRect type = cell(12, at.typeRight);
        p.drawText(type, side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(l.support ? support : resist, Qt::ElideRight, type.width()));
        p.setFont(monoFont(8, false));
        p.setPen(kTextPrimary);
        p.drawText(cell(at.priceLeft, at.priceRight), side.align(Qt::AlignRight | Qt::AlignVCenter), priceText(l.price));
        p.setPen(kTextMuted);
        p.drawText(cell(at.touchesLeft, at.touchesRight), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   QString::number(l.touches));
        p.setPen(kTextDimmed);
        p.drawText(cell(at.agoLeft, at.agoRight), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   QString::number(n - 1 - l.lastTouch));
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
