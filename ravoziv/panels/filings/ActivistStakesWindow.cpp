// The activist stakes; see ActivistStakesWindow.h.
#include "panels/filings/ActivistStakesWindow.h"

#include <QJsonArray>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/research/research.h"
#include "render/dense.h"

namespace quorvane {

// Turns one reply of the activist-stakes endpoint into a headline count and a table of filings.
// readDocument refills the list and both counts, and the hero and row methods read only those
// members, so a repaint parses nothing. The counts are held apart from the rows: dropping a row
// changes rowCount but not the headline.
ActivistStakesWindow::ActivistStakesWindow(EngineHandle* engine, QWidget* parent)
    : HeroTapePanel(engine, QString::fromLatin1(kPath), QStringLiteral("ACTIVIST STAKES"), kRefreshMs, QSize(360, 290),
                    parent) {}

// A reply without a rows array reads as an empty one, so no filing of an earlier reply survives,
// and false tells the base there is nothing to list. The counts are still replaced.
bool ActivistStakesWindow::readDocument(const QJsonObject& root) {
    m_filings.clear();
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Filing f{o.value(QLatin1String("date")).toString(), o.value(QLatin1String("ticker")).toString(),
                 o.value(QLatin1String("company")).toString(), o.value(QLatin1String("activist")).toString(),
                 o.value(QLatin1String("is_new")).toBool(false)};
        // One of the two names is enough: a filing with company "Acme" and no ticker stays,
        // although the row itself never paints the company.
        if (!f.company.isEmpty() || !f.ticker.isEmpty())
            m_filings.append(std::move(f));
    }
    // The total is the service's count over its window, never the rows it happened to send; a
    // count it did not send is not known, and read as 0 it headed a list of new stakes with
    // "0 NEW 5%+ STAKES".
    m_newCount = research::countOf(root.value(QLatin1String("new_count")));
    m_totalCount = research::countOf(root.value(QLatin1String("total_count")));
    return !m_filings.isEmpty();
}

QString ActivistStakesWindow::emptyNote(bool offline) const {
    return offline ? QStringLiteral("Couldn't reach the 13D-filings feed")
                   : QStringLiteral("Awaiting activist 13D filings\u2026");
}

HeroTapePanel::Hero ActivistStakesWindow::hero() const {
    // The 0 stands in only for the choice of colour. countText gets the optional itself, so an
    // unknown count and a true zero share a colour but not a text.
    return {research::countText(m_newCount), m_newCount.value_or(0) > 0 ? kLong : kTextPrimary, tr_("NEW 5%+ STAKES"),
            140,
            research::countArg("activist 13D filings \u00b7 last 21 days \u00b7 %1 total",
                               "activist 13D filings \u00b7 last 21 days \u00b7 %1 total", m_totalCount)};
}

QString ActivistStakesWindow::bannerText() const { return QStringLiteral("RECENT 13D FILINGS"); }

int ActivistStakesWindow::rowCount() const { return int(m_filings.size()); }

void ActivistStakesWindow::paintRow(QPainter& p, const dense::TableSpan& side, int index, int top) const {
    // at() does no fallback, so index must lie from 0 to rowCount() - 1.
    const Filing& f = m_filings.at(index);
    paintFilingRow(p, side, top, f.ticker, f.activist, f.isNew, f.date);
}

void ActivistStakesWindow::paintFooter(QPainter& p, const QRect& rect) const {
    dense::legendFooter(p, rect,
                        QStringLiteral("13D = 5%+ stake with intent to influence \u00b7 NEW = fresh activist position"),
                        {{QStringLiteral("new"), kLong}});
}

} // namespace quorvane
