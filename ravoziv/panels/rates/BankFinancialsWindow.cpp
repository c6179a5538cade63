// The bank stress panel over call-report figures; see BankFinancialsWindow.h.
#include "panels/rates/BankFinancialsWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

using rates::span;

// Reads a bank report into a headline share and a list of banks, and paints the two as one panel.
// readDocument fills the stored figures and their presence flags, and paintContent draws from that
// state, so a repaint needs no new reply. A share or return is kept beside a flag saying whether
// the reply held a number, because a stored zero alone could mean either. shareColour serves both
// the headline and the table's share column, which keeps their cut-offs the same.
BankFinancialsWindow::BankFinancialsWindow(EngineHandle* engine, QWidget* parent)
    : FreshnessPanel(engine, kPath, 21600000, parent) {
    // At the least width R is 359, so the name cell runs from 14 to 195 beside the three figure
    // columns, whose widths are fixed.
    setMinimumSize(360, 290);
}

QColor BankFinancialsWindow::shareColour(double share) {
    // The tests run from the higher limit down, since a share of 60 would pass the lower one too.
    // 54.6 prints as 55% but still takes kAccent.
    if (share >= 55)
        return kShort;
    if (share >= 40)
        return kAccent;
    return kTextPrimary;
}

bool BankFinancialsWindow::readDocument(const QJsonObject& root) {
    const QJsonValue system = root.value(QLatin1String("system_uninsured_pct"));
    m_systemPresent = system.isDouble();
    m_system = system.toDouble();
    // Emptied before the read, so banks of an earlier reply never mix with the new ones. A missing
    // "banks" key reads as an empty array and leaves the list empty.
    m_banks.clear();
    for (const QJsonValue& v : root.value(QLatin1String("banks")).toArray()) {
        const QJsonObject o = v.toObject();
        Bank b;
        b.name = o.value(QLatin1String("name")).toString();
        // This also drops array entries that are not objects, because toObject turns them into an
        // empty object with no name.
        if (b.name.isEmpty())
            continue;
        // Assets the report lacks are unknown (a dash), never a bank of $0.00T.
        b.assets = feed::figureOrGap(o.value(QLatin1String("asset_t")));
        const QJsonValue share = o.value(QLatin1String("uninsured_pct"));
        b.uninsuredPresent = share.isDouble();
        b.uninsured = share.toDouble();
        const QJsonValue roa = o.value(QLatin1String("roa"));
        b.roaPresent = roa.isDouble();
        b.roa = roa.toDouble();
        m_banks.append(b);
    }
    // Banks decide the result: a reply with a system figure and no named bank returns false,
    // though m_system has already been replaced.
    return !m_banks.isEmpty();
}

void BankFinancialsWindow::paintContent(QPainter& p, const QRect& rect) {
    static constexpr Frame kFrame{"BANK STRESS", "Couldn't reach the bank-financials feed",
                                  "Awaiting bank call-report data\u2026", false, true};
    // J is the offset from which the rows below are measured. A negative value means there is no
    // body to paint.
    const int J = paintFrame(p, rect, kFrame, kBg);
    if (J < 0)
        return;
    const int W = rect.width();
    const int H = rect.height();
    const int R = W - 1;
    const QFont headline = uiFont(12, QFont::Bold);
    const QString systemText = m_systemPresent ? numtext::asprintf("%.0f%%", m_system) : QStringLiteral("\u2014");
    p.setFont(headline);
    p.setPen(m_systemPresent ? shareColour(m_system) : kTextPrimary);
    p.drawText(span(10, J + 8, R - 10, J + 39), Qt::AlignLeft | Qt::AlignVCenter, systemText);
    // Measured in the headline's own font. The figure starts at 10 and the caption at A + 18,
    // which leaves 8 pixels between them whatever the figure's width.
    const int A = QFontMetrics(headline).horizontalAdvance(systemText);
    p.setFont(uiFont(10, QFont::Bold));
    p.setPen(kTextMuted);
    // The caption has the rest of the headline's row: a fixed box cut it beside a wide figure.
    dense::fittedCaption(p, span(A + 18, J + 20, R - 10, J + 37), Qt::AlignLeft | Qt::AlignVCenter,
                         tr_("UNINSURED DEPOSITS"));
    p.setFont(uiFont(8));
    p.setPen(kTextDimmed);
    p.drawText(span(10, J + 40, R - 10, J + 51), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("avg of the largest banks \u00b7 the run-risk share \u00b7 quarterly"));
    const int L = dense::sectionBanner(p, 10, J + 58, W - 20, QStringLiteral("LARGEST BANKS"), 15);

    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Cells are written in left-to-right coordinates and side.box places them. Alignment is passed
    // through side.align separately; a cell that used one without the other would part from its
    // column in a mirrored table.
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rates::span(x1, y1, x2, y2)); };
    p.setFont(uiFont(7, QFont::Bold));
    p.setPen(kTextMuted);
    p.drawText(cell(14, L + 1, R - 158, L + 12), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("BANK"));
    p.drawText(cell(R - 161, L + 1, R - 110, L + 12), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("ASSETS"));
    p.drawText(cell(R - 105, L + 1, R - 60, L + 12), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("UNINS"));
    p.drawText(cell(R - 55, L + 1, R - 14, L + 12), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("ROA"));

    for (qsizetype i = 0; i < m_banks.size(); ++i) {
        const int y = L + 14 + 16 * int(i);
        // y grows with each row, so the first one too low ends the loop. At a height of 290 the
        // last row may start at 257 and ends at 272, which keeps the strip below for the footer.
        if (y > H - 33)
            break;
        const Bank& b = m_banks[i];
        dense::zebraRow(p, cell(10, y, R - 10, y + 15), int(i), 0.0, 0);
        const QFont small = uiFont(8);
        p.setFont(small);
        p.setPen(kTextPrimary);
        // The name cell is W - 179 pixels from edge to edge, so eliding at W - 180 ends a long
        // name inside it.
        p.drawText(cell(14, y, R - 164, y + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(small).elidedText(b.name, Qt::ElideRight, W - 180));
        p.setPen(kTextMuted);
        // Assets have no presence flag: the gap is carried in the value that readDocument stored,
        // and orMissing tests for it.
        dense::fittedFigure(p, cell(R - 161, y, R - 110, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            numtext::orMissing(b.assets, [&] { return numtext::asprintf("$%.2fT", b.assets); }));
        p.setFont(uiFont(8, QFont::Bold));
        // Without the flag a missing share, stored as 0, would look like a bank with no uninsured
        // deposits.
        p.setPen(b.uninsuredPresent ? shareColour(b.uninsured) : kTextMuted);
        dense::fittedFigure(p, cell(R - 105, y, R - 60, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            b.uninsuredPresent ? numtext::asprintf("%.0f%%", b.uninsured) : QStringLiteral("\u2014"));
        p.setFont(small);
        // The gap is tested first, then the sign of the unrounded number: -0.004 takes kShort
        // although two decimals round it to zero.
        p.setPen(!b.roaPresent ? kTextMuted : b.roa < 0 ? kShort : kTextPrimary);
        dense::fittedFigure(p, cell(R - 55, y, R - 14, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            b.roaPresent ? numtext::asprintf("%.2f", b.roa) : QStringLiteral("\u2014"));
    }
    dense::legendFooter(p, rect,
                        QStringLiteral("uninsured-deposit ratio = run-risk share \u00b7 amber > 40% \u00b7 red > 55%"),
                        {}, false);
}

} // namespace quorvane
