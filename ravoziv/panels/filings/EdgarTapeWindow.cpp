// A filings tape; see EdgarTapeWindow.h.
#include "panels/filings/EdgarTapeWindow.h"

#include <QJsonArray>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/research/research.h"
#include "render/dense.h"

namespace quorvane {

// Fills in the hooks of HeroTapePanel for one filings tape. readDocument copies a reply into the
// members, and the const hooks turn those members into the headline, banner, rows, footer or empty
// note. The hooks do no parsing of their own, so readDocument has to set every member anew for
// each reply.
EdgarTapeWindow::EdgarTapeWindow(EngineHandle* engine, const QString& endpoint, const QString& title, QWidget* parent)
    : HeroTapePanel(engine, endpoint, title, kRefreshMs, QSize(360, 290), parent) {}

bool EdgarTapeWindow::readDocument(const QJsonObject& root) {
    m_filings = filings::readFilingRows(root.value(QLatin1String("rows")).toArray(), filings::FilingText::AsSent);
    m_newCount = research::countOf(root.value(QLatin1String("new_count")));
    m_heroLabel = root.value(QLatin1String("hero_label")).toString();
    m_subLine = root.value(QLatin1String("sub")).toString();
    m_footer = root.value(QLatin1String("footer")).toString();
    // The texts above are stored even when no row survives, because emptyNote shows the sub line
    // in that case.
    return !m_filings.isEmpty();
}

// The offline note comes first, so a sub line kept from an earlier reply cannot hide it.
QString EdgarTapeWindow::emptyNote(bool offline) const {
    if (offline)
        return tr_("Couldn't reach the filings feed");
    return m_subLine.isEmpty() ? tr_("Awaiting filings\u2026") : serviceText(m_subLine);
}

HeroTapePanel::Hero EdgarTapeWindow::hero() const {
    // A missing count is coloured like a zero, while countText receives the optional itself and
    // can tell the two apart.
    return {research::countText(m_newCount), m_newCount.value_or(0) > 0 ? kLong : kTextPrimary,
            serviceText(m_heroLabel), -1, serviceText(m_subLine)};
}

QString EdgarTapeWindow::bannerText() const { return QStringLiteral("RECENT FILINGS"); }

int EdgarTapeWindow::rowCount() const { return int(m_filings.size()); }

void EdgarTapeWindow::paintRow(QPainter& p, const dense::TableSpan& side, int index, int top) const {
    const Filing& f = m_filings.at(index);
    paintFilingRow(p, side, top, f.ticker, f.detail, f.isNew, f.date);
}

void EdgarTapeWindow::paintFooter(QPainter& p, const QRect& rect) const {
    // The footer is the service's sentence, read part by part ("13E-3 = … · 10 sponsors tracked").
    dense::legendFooter(p, rect, serviceText(m_footer), {{tr_("new"), kLong}}, true);
}

} // namespace quorvane
