// The aggregate greeks window; see AggregateGreeksWindow.h.
#include "analytics/AggregateGreeksWindow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "analytics/BookFollow.h"
#include "analytics/BookLegs.h"
#include "analytics/portfolio.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "market/Instruments.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

QString signedDollars(double v) {
    if (!numtext::finite(v))
        return numtext::missing();
    return numtext::dollars(numtext::signedFixed(v, 0));
}

} // namespace

// Two paths lead to a repaint: the flash table's callback only calls update(), while the book
// follower's callback runs recompute(), which rebuilds the rows before asking for a paint.
AggregateGreeksWindow::AggregateGreeksWindow(PositionsModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_flashes(this, [this] { update(); }) {
    setMinimumSize(820, 400);
    // Qt does not clear the background of an opaque widget, so paintEvent() has to fill the whole
    // rectangle itself; beginPaint() does that first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_follow = new BookFollow(this, model, kPeriodMs, [this] { recompute(); });
    recompute();
}

// Rebuilds rows, left-out legs and both totals from one snapshot, so paintEvent() and
// headerFields() read figures that belong together.
void AggregateGreeksWindow::recompute() {
    m_rows.clear();
    m_unknown.clear();
    m_netDollarDelta = 0.0;
    m_netTheta = 0.0;
    // The guarded pointer turns null once the model is destroyed; everything is already cleared by
    // then, so the window falls back to its empty state.
    if (!m_model) {
        update();
        return;
    }
    const BookLegs book = bookLegsOf(m_model->legSnapshot());
    m_unknown = book.unknown;
    // The totals add up the same rows that are listed: dollar deltas of 1200 and -500 give a net
    // of 700. Row order is taken as returned, with no sorting here.
    for (const portfolio::AggRow& r : portfolio::aggregateByUnderlying(book.legs)) {
        m_rows.append({QString::fromStdString(r.underlying), r.legs, r.delta, r.gamma, r.thetaDollars, r.dollarDelta});
        m_netDollarDelta += r.dollarDelta;
        m_netTheta += r.thetaDollars;
    }
    const int64_t now = fixedOrWallNowMs();
    // Flashes are keyed by underlying, not by row index, so a row that changes place keeps its
    // own. The unrounded delta is compared: a move from 12.341 to 12.342 counts although both
    // print as +12.34.
    for (const Row& r : m_rows)
        m_flashes.note(r.underlying, r.delta, kFlashThreshold, now);
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    update();
}

QList<dense::HeaderField> AggregateGreeksWindow::headerFields() const {
    // A book of no leg counted (every one left out) has no net to state, never a flat $0.
    const bool counted = !m_rows.isEmpty();
    const auto figure = [counted](double v) { return counted ? signedDollars(v) : numtext::missing(); };
    QList<dense::HeaderField> fields{
        {tr_("NET $DELTA"), figure(m_netDollarDelta), QColor()},
        {tr_("NET THETA / DAY"), figure(m_netTheta), !counted ? kTextMuted : m_netTheta >= 0 ? kLong : kShort},
        {tr_("UNDERLYINGS"), QString::number(m_rows.size()), QColor()},
    };
    // This field can appear while there are no rows, when every leg was left out.
    if (!m_unknown.isEmpty())
        fields.append({tr_("LEFT OUT"), unknownLegsText(m_unknown), kWarning});
    return fields;
}

void AggregateGreeksWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBg);
    const int w = width();
    const int64_t now = fixedOrWallNowMs();
    const QString title = tr_("PORTFOLIO GREEKS - BY UNDERLYING");
    // Both lists must be empty. A book made up only of left-out legs goes on to the full header,
    // which names them.
    if (m_rows.isEmpty() && m_unknown.isEmpty()) {
        const int h = dense::securityHeader(p, w, title, QString(), {}, tr_("NO POSITIONS"), kTextMuted);
        dense::honestEmpty(p, QRect(16, h, w - 32, height() - h), tr_("No open option positions"));
        return;
    }
    const dense::StatusText status = dense::freshnessStatus(m_follow->lastChange(), true, QString());
    const int h = dense::securityHeader(p, w, title, QString(), headerFields(), status.text, status.colour);
    const int y0 = dense::sectionBanner(p, 10, h + 4, w - 20, tr_("EXPOSURE BY UNDERLYING"));
    // The three greek columns share what the fixed columns and margins leave. At w = 820, c is 217
    // and they span 158-371, 375-588 and 592-806; the last ends at w - 14 and so absorbs the
    // division's remainder.
    const int c = (w - 168) / 3;
    // Both corners of a QRect built from two points are included, hence the -1: 16 rows from y0
    // end at y0 + 15, just above the rule drawn at y0 + 16.
    const auto span = [](int x1, int x2, int y, int hh) { return QRect(QPoint(x1, y), QPoint(x2, y + hh - 1)); };

    QFont head = p.font();
    head.setPointSizeF(8.5);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kAccent);
    p.drawText(span(10, 102, y0, 16), Qt::AlignLeft | Qt::AlignVCenter, tr_("Underlying"));
    p.drawText(span(106, 154, y0, 16), Qt::AlignRight | Qt::AlignVCenter, tr_("Legs"));
    p.drawText(span(158, 154 + c, y0, 16), Qt::AlignRight | Qt::AlignVCenter, tr_("Net D"));
    p.drawText(span(158 + c, 154 + 2 * c, y0, 16), Qt::AlignRight | Qt::AlignVCenter, tr_("Net G"));
    p.drawText(span(158 + 2 * c, w - 14, y0, 16), Qt::AlignRight | Qt::AlignVCenter, tr_("Net T $/d"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, y0 + 16, w - 10, y0 + 16);

    // Bars are scaled to the largest absolute dollar delta, so 5000 and -2500 fill 1.0 and 0.5 of
    // the width. Rows that do not fit the window count too.
    double largest = 0.0;
    for (const Row& r : m_rows)
        largest = std::max(largest, std::fabs(r.dollarDelta));
    // The painter still holds the bold heading font, so both weights are set explicitly.
    QFont body = p.font();
    body.setPointSizeF(9);
    QFont bold = body;
    body.setWeight(QFont::Normal);
    bold.setWeight(QFont::Bold);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = y0 + 19 + 17 * i;
        // Stops before a row would enter the bottom 17 pixels, where the legend goes. Rows cut off
        // here still count in the header totals.
        if (y + 17 > height() - 17)
            break;
        const Row& r = m_rows[i];
        // Drawn before the bar and the text so that they stay on top of the flash.
        dense::flashRow(p, span(10, w - 11, y, 17), i, m_flashes.endMs(r.underlying), m_flashes.direction(r.underlying),
                        now);
        p.setFont(bold);
        p.setPen(kAccent);
        p.drawText(span(10, 102, y, 17), Qt::AlignLeft | Qt::AlignVCenter, r.underlying);
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(span(106, 154, y, 17), Qt::AlignRight | Qt::AlignVCenter, QString::number(r.legs));
        const QColor dc = r.dollarDelta >= 0 ? kLong : kShort;
        // The check on largest avoids dividing zero by zero when every row is flat in dollars.
        dense::dataBar(p, QRect(QPoint(160, y + 2), QPoint(155 + c, y + 14)),
                       largest > 0 ? std::fabs(r.dollarDelta) / largest : 0.0, dc);
        // The bar measures dollars while the figure counts shares or contracts: the dollars are
        // written on the bar so two ES contracts and a hundred shares read in one unit.
        p.setPen(kTextSecondary);
        p.drawText(span(164, 154 + c, y, 17), Qt::AlignLeft | Qt::AlignVCenter,
                   dense::fmtCompactDollars(r.dollarDelta));
        p.setFont(bold);
        p.setPen(r.delta >= 0 ? kLong : kShort);
        // Shares its cell with the dollar text: dollars sit at the left edge, delta at the right.
        p.drawText(span(158, 154 + c, y, 17), Qt::AlignRight | Qt::AlignVCenter, numtext::asprintf("%+.2f", r.delta));
        p.setFont(body);
        p.setPen(r.gamma >= 0 ? kLong : kShort);
        p.drawText(span(158 + c, 154 + 2 * c, y, 17), Qt::AlignRight | Qt::AlignVCenter,
                   numtext::asprintf("%+.3f", r.gamma));
        p.setPen(r.theta >= 0 ? kLong : kShort);
        p.drawText(span(158 + 2 * c, w - 14, y, 17), Qt::AlignRight | Qt::AlignVCenter,
                   numtext::asprintf("%+.2f", r.theta));
    }
    dense::legendFooter(p, rect(), tr_("delta and gamma in shares or contracts of the underlying - sorted by |$delta|"),
                        {{tr_("long/+"), kLong}, {tr_("short/-"), kShort}});
}

} // namespace quorvane
