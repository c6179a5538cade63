// The pivot points window; see PivotPointsWindow.h.
#include "panels/indicators/PivotPointsWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/indicators/LevelRails.h"
#include "core/numtext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Shows floor or Camarilla pivot levels for a symbol as a ledger above a close chart. The single
// METHOD parameter picks the formula: computeFrom stores one result in m_result, and the status
// line, the ledger and the rails all read from it. Painting therefore computes no levels, only
// each level's distance from the close. While the level list is empty, hasStatus and hasBody
// report false.
PivotPointsWindow::PivotPointsWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("PIVOT POINTS"),
                      {{QStringLiteral("METHOD"),
                        ParamKind::Choice,
                        0,
                        1,
                        1,
                        0,
                        96,
                        0,
                        {QStringLiteral(QT_TR_NOOP("Floor")), QStringLiteral(QT_TR_NOOP("Camarilla"))}}},
                      QSize(640, 460)) {
    // Called from this body, where m_result is built and virtual calls reach this class's
    // overrides; during base construction they would not.
    start();
}

PivotPointsWindow::~PivotPointsWindow() = default;

// Returns the untranslated key; both status methods pass it through tr_ when they build their
// text.
QString PivotPointsWindow::methodWord() const {
    return method() == indicators::PivotMethod::Floor ? QStringLiteral(QT_TR_NOOP("FLOOR"))
                                                      : QStringLiteral(QT_TR_NOOP("CAMARILLA"));
}

// Goes by the label's text alone, not by where the price lies. P and C match exactly, H and R by
// first letter, and whatever is left takes the support colour.
QColor PivotPointsWindow::levelColour(const QString& label) {
    if (label == QLatin1String("P") || label == QLatin1String("C"))
        return kAccentMag;
    if (label.startsWith(QLatin1Char('H')) || label.startsWith(QLatin1Char('R')))
        return kShort;
    return kLong;
}

// Replaces the whole result, reading the method afresh on each call.
void PivotPointsWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_result = indicators::pivotPoints(bars, method());
}

dense::StatusText PivotPointsWindow::dataStatus() const {
    const double spot = m_result.close, pivot = m_result.pivot;
    // A hundred-thousandth of the pivot's own size: a coin under a cent is measured by itself.
    const double t = std::fabs(pivot) * 1e-5;
    // The default stands when the close is within t of the pivot: at a pivot of 200, t is 0.002,
    // so 200.001 still reads AT PIVOT and 200.003 reads ABOVE PIVOT.
    QString word = tr_("AT PIVOT");
    QColor colour = kAccentMag;
    if (spot > pivot + t)
        word = tr_("ABOVE PIVOT"), colour = kLong;
    else if (spot < pivot - t)
        word = tr_("BELOW PIVOT"), colour = kShort;
    const auto f = [this](double v) { return priceText(v); };
    return {tr_("%1 · %2 · spot %3 · pivot %4 · prior H %5 / L %6 / C %7 · %8")
                .arg(symbol(), tr_(methodWord()), f(spot), f(pivot), f(m_result.priorHigh), f(m_result.priorLow),
                     f(m_result.close), word),
            colour};
}

dense::StatusText PivotPointsWindow::emptyStatus() const {
    return {QStringLiteral("%1 · %2 · —").arg(symbol(), tr_(methodWord())), kTextMuted};
}

void PivotPointsWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    // y0 is the first row under the strip and header. With under 96 px of width or 105 px of
    // height left, neither ledger nor chart is drawn.
    const int w = rect.width(), ht = rect.height(), y0 = kStripHeight + h;
    if (w < 96 || ht - y0 < 105)
        return;
    const int yb = dense::sectionBanner(p, 8, y0, w - 16, QStringLiteral("PIVOT LEDGER"), 15);
    const int count = int(m_result.levels.size());
    // The ledger gets at most half the remaining height, so the chart keeps its share. With seven
    // levels and ht - y0 of 225, the rows ask for 132 px but the budget is 100.
    const int budget = std::min(16 * count + 20, (ht - y0 - 25) / 2);
    paintLedgerCaptions(p, w, yb,
                        {{tr_("LEVEL"), 12, 79, Qt::AlignLeft},
                         {tr_("PRICE"), 84, w - 109, Qt::AlignRight},
                         {tr_("DIST %"), w - 100, w - 13, Qt::AlignRight}});
    // The rows read from the right on an Arabic desk, under their captions; each text's own
    // letters set its direction, so a distance keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const double spot = m_result.close;
    QList<LevelRail> rails;
    for (int r = 0; r < count; ++r) {
        const indicators::PivotLevel& l = m_result.levels[std::size_t(r)];
        const QString label = QString::fromStdString(l.label);
        const QColor colour = levelColour(label);
        rails.append({label + QStringLiteral("  ") + priceText(l.price), l.price, colour});
        // Skips only the row: the rail was appended above, so a level without room in the ledger
        // still reaches the chart. A break here would lose the later rails.
        if (yb + 31 + 16 * r > y0 + budget)
            continue;
        const int top = yb + 15 + 16 * r, bottom = yb + 30 + 16 * r;
        dense::zebraRow(p, QRect(QPoint(8, top), QPoint(w - 9, bottom)), r);
        const auto cell = [&](int left, int right) {
            return side.box(QRect(QPoint(left, top), QPoint(right, bottom)));
        };
        // Against |spot|: crude or a calendar spread below zero keeps a level above the close
        // positive and one below it negative, as it does above zero, instead of all "+0.00%".
        const double d = spot != 0 ? (l.price - spot) / std::abs(spot) * 100.0 : 0.0;
        // Confines the automatic text direction, fonts and pens to this row.
        p.save();
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setFont(monoFont(8, true));
        p.setPen(colour);
        p.drawText(cell(12, 79), side.align(Qt::AlignLeft | Qt::AlignVCenter), label);
        p.setFont(monoFont(8, false));
        p.setPen(kTextPrimary);
        p.drawText(cell(84, w - 109), side.align(Qt::AlignRight | Qt::AlignVCenter), priceText(l.price));
        // Coloured by sign, unlike the label: with a close of 100, an R level at 98 has a
        // resistance-coloured label but a support-coloured -2.00%.
        p.setPen(d >= 0 ? kShort : kLong);
        p.drawText(cell(w - 100, w - 13), side.align(Qt::AlignRight | Qt::AlignVCenter), numtext::orMissing(d, [&] {
                       return QStringLiteral("%1%2%").arg(d >= 0 ? QStringLiteral("+") : QString(),
                                                          numtext::number(d, 'f', 2));
                   }));
        p.restore();
    }
    // The chart starts at y0 + budget, the same limit that cuts off the rows, so the two must
    // change together.
    paintCloseAndRails(p, rect, y0 + budget, closes(), rails, QStringLiteral("floor / Camarilla pivots · computed"),
                       {{QStringLiteral("RESIST"), kShort},
                        {QStringLiteral("PIVOT"), kAccentMag},
                        {QStringLiteral("SUPPORT"), kLong}});
}

} // namespace quorvane
