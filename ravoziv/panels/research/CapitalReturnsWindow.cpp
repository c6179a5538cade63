// The capital returns panel; see CapitalReturnsWindow.h.
#include "panels/research/CapitalReturnsWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace capital_returns_panel {

// Turns the capital-returns reply into two lists of quarters and paints them side by side under a
// header. A symbol change or refresh goes through m_follow, whose signals come back to onFetched
// or onFetchFailed; these store the outcome in fields and mark the content dirty, and paintContent
// later draws from those fields. m_hasData decides between the two sections and a note. A quarter
// without a figure travels as NaN from series to the painting code, so the comparisons there must
// leave it out. A good reply also emits the buyback date ranges.
company::FollowRules capitalRules() {
    company::FollowRules rules;
    rules.path = CapitalReturnsWindow::kPath;
    return rules;
}

// Keeps the reply's order, which the trend and growth colours read as newest first. A missing or
// non-array value gives an empty list, because toArray then returns an empty array.
QList<CapitalReturnsWindow::Pt> series(const QJsonValue& array) {
    QList<CapitalReturnsWindow::Pt> out;
    for (const QJsonValue& v : array.toArray()) {
        const QJsonObject o = v.toObject();
        CapitalReturnsWindow::Pt pt{
            o.value(QLatin1String("period")).toString(), o.value(QLatin1String("start")).toString(),
            o.value(QLatin1String("end")).toString(),
            // A quarter without a figure is unknown, never a dividend or buyback of $0: a cut to
            // nothing is what a 0 would tell the trader.
            research::number(o.value(QLatin1String("val")), std::numeric_limits<double>::quiet_NaN())};
        // An element that is not an object turns into an empty object and drops out here, together
        // with entries that lack a period.
        if (!pt.period.isEmpty())
            out.append(pt);
    }
    return out;
}

// The quarters that carry a figure, in list order.
QList<double> heldValues(const QList<CapitalReturnsWindow::Pt>& s) {
    // Comparisons with NaN are false, so a gap left in this list would make the minimum, maximum
    // and trend depend on where it stood.
    QList<double> held;
    for (const CapitalReturnsWindow::Pt& pt : s)
        if (std::isfinite(pt.val))
            held.append(pt.val);
    return held;
}

// First at least last: the series grew over the shown quarters (newest first), read on the
// quarters that carry a figure.
QColor trendColour(const QList<CapitalReturnsWindow::Pt>& s) {
    const QList<double> held = heldValues(s);
    // One figure shows no direction, so the header field gets an invalid colour instead of a
    // growth or cut colour.
    if (held.size() < 2)
        return QColor();
    // Held figures 0.24, 0.20, 0.22 compare 0.24 with 0.22 and give kLong; the dip between them
    // does not count, and equal ends count as grown.
    return held.first() >= held.last() ? kLong : kShort;
}

} // namespace capital_returns_panel

CapitalReturnsWindow::CapitalReturnsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine),
      m_follow(new company::CompanyFollow(this, capital_returns_panel::capitalRules())),
      m_repaintTimer(new QTimer(this)) {
    setMinimumSize(340, 240);
    // Qt does not clear the background of an opaque widget, so paintContent has to fill the whole
    // rect before it draws anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &CapitalReturnsWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &CapitalReturnsWindow::onFetchFailed);
    // The header status is worked out from m_lastFetch at paint time, so it needs a repaint each
    // second to stay current while data shows.
    connect(m_repaintTimer, &QTimer::timeout, this, [this] {
        if (m_hasData)
            markContentDirty();
    });
    m_repaintTimer->start(1000);
}

QString CapitalReturnsWindow::symbol() const { return m_follow->symbol(); }

void CapitalReturnsWindow::setSymbol(const QString& symbol) {
    // False for a symbol that is unchanged, or empty after trimming; the quarters and status then
    // stay as they are.
    if (!m_follow->change(symbol, m_hasData, m_statusText))
        return;
    m_notFound = false;
    markContentDirty();
    // Must follow the change: for a futures contract refresh replaces the loading words just set
    // with the refusal status.
    refresh();
}

void CapitalReturnsWindow::refresh() {
    if (m_follow->askOrRefuse(m_hasData, m_statusText))
        markContentDirty();
}

void CapitalReturnsWindow::onFetched(const QByteArray& body) {
    // Cleared before the body is read, since onFetchFailed sets it again when the failure turns
    // out to be a 404.
    m_notFound = false;
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        onFetchFailed(failure);
        return;
    }
    const QJsonValue div = doc->value(QLatin1String("ttm_div"));
    // Only a JSON number counts. A null or a string leaves the flag false, and the header then
    // gets an empty value rather than $0.00.
    m_hasTtmDividend = div.isDouble();
    m_ttmDividend = m_hasTtmDividend ? div.toDouble() : 0;
    const QJsonValue buy = doc->value(QLatin1String("ttm_buyback"));
    m_hasTtmBuyback = buy.isDouble();
    m_ttmBuyback = m_hasTtmBuyback ? buy.toDouble() : 0;
    m_dividends = capital_returns_panel::series(doc->value(QLatin1String("dividends")));
    m_buybacks = capital_returns_panel::series(doc->value(QLatin1String("buybacks")));
    // One non-empty list is enough, even if its quarters carry no figures; the twelve-month totals
    // alone do not count as data.
    m_hasData = !m_dividends.isEmpty() || !m_buybacks.isEmpty();
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    m_statusText = feed::replyStatus(m_hasData);
    // Has to come after m_buybacks is replaced, because the ranges are built from it. An empty
    // list is emitted too, so a listener learns that no period qualifies.
    emitBuybackMarks();
    markContentDirty();
}

void CapitalReturnsWindow::onFetchFailed(const QString& reason) {
    // The fetcher's text for an HTTP 404 is the network layer's ("server replied: Not Found"),
    // which carries no number: the status it kept says so instead.
    const PanelDataFetcher* fetcher = m_follow->fetcher();
    m_notFound = reason.contains(QLatin1String("404")) || (fetcher && fetcher->lastHttpStatus() == 404);
    if (m_hasData)
        m_errorText = reason; // the header turns STALE over the quarters still shown
    else
        m_statusText = m_notFound ? QStringLiteral("N/A") : QStringLiteral("OFFLINE");
    markContentDirty();
}

QList<QPair<qint64, qint64>> CapitalReturnsWindow::buybackRanges() const {
    QList<QPair<qint64, qint64>> out;
    for (const Pt& pt : m_buybacks) {
        // The negated test also rejects NaN, which pt.val <= 0 would let through.
        if (!(pt.val > 0))
            continue;
        const QDate start = research::isoDate(pt.start);
        const QDate end = research::isoDate(pt.end);
        if (!start.isValid() || !end.isValid() || end <= start)
            continue;
        out.append({research::utcMidnightMs(start), research::utcMidnightMs(end)});
    }
    return out;
}

void CapitalReturnsWindow::emitBuybackMarks() { emit buybackMarksReady(symbol(), buybackRanges()); }

void CapitalReturnsWindow::paintSection(QPainter& p, int x, int y, int cw, int h, const QString& title,
                                        const QList<Pt>& s, bool dollars) {
    const int b = dense::sectionBanner(p, x, y, cw, title, 15);
    if (s.isEmpty()) {
        dense::honestEmpty(p, filings::span(x, b + 2, x + cw - 1, b + 20), QStringLiteral("\u2014"));
        return;
    }
    const QList<double> held = capital_returns_panel::heldValues(s);
    const double lo = held.isEmpty() ? 0.0 : *std::min_element(held.cbegin(), held.cend());
    const double hi = held.isEmpty() ? 0.0 : *std::max_element(held.cbegin(), held.cend());
    // Bars run from the lowest held figure to the highest: 0.20, 0.25 and 0.30 give fractions 0,
    // 0.5 and 1. When the figures are equal the range becomes 1, which avoids dividing by zero and
    // puts each bar at 0.
    const double range = hi - lo > 1e-12 ? hi - lo : 1.0;
    // Both fonts are derived from the painter's font before the loop sets either one, so neither
    // inherits the other's weight or size.
    QFont periodFont = p.font();
    periodFont.setWeight(QFont::Normal);
    periodFont.setPointSizeF(8.5);
    QFont valueFont = p.font();
    valueFont.setWeight(QFont::Bold);
    valueFont.setPointSizeF(9);
    for (int i = 0; i < s.size(); ++i) {
        // Rows step by 19 pixels: row 0 spans b + 2 to b + 20 and row 1 starts at b + 21.
        const QRect row = filings::span(x, b + 2 + 19 * i, x + cw - 1, b + 20 + 19 * i);
        // Stops at the first row that would reach the bottom strip kept for the legend, so the
        // oldest quarters are cut off in a short panel.
        if (row.bottom() > h - 17)
            break;
        const Pt& pt = s.at(i);
        // Grown or cut against the next quarter that carries a figure; a quarter without one is
        // a dash in the muted colour, with no bar.
        const bool known = std::isfinite(pt.val);
        // Skips gaps to find the next older figure. With 0.50, a gap and 0.40, the first row is
        // compared with the third.
        qsizetype next = i + 1;
        while (next < s.size() && !std::isfinite(s.at(next).val))
            ++next;
        // The oldest known figure has nothing to be compared with and counts as grown, as does an
        // unchanged one.
        const QColor colour = !known ? kTextMuted : next >= s.size() || pt.val >= s.at(next).val ? kLong : kShort;
        dense::zebraRow(p, row, i, 0.0, 0);
        if (known)
            dense::dataBar(p, row.adjusted(0, 2, 0, -2), (pt.val - lo) / range, colour);
        p.setFont(periodFont);
        p.setPen(kTextMuted);
        p.drawText(row.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, uiQuarterShown(pt.period));
        p.setFont(valueFont);
        p.setPen(colour);
        p.drawText(row.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                   !known    ? numtext::missing()
                   : dollars ? numtext::asprintf("$%.2f", pt.val)
                             : dense::fmtCompactDollars(pt.val));
    }
}

void CapitalReturnsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int h = rect.height();
    const QString sym = symbol();
    dense::StatusText status{m_notFound ? QStringLiteral("N/A") : m_statusText, kTextMuted};
    QList<dense::HeaderField> fields;
    if (m_hasData) {
        // With data held the status comes from the fetch time and the last error, and m_statusText
        // is not shown.
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
        fields = {{QStringLiteral("TTM DIVIDEND / SHARE"),
                   m_hasTtmDividend ? numtext::asprintf("$%.2f", m_ttmDividend) : QString(),
                   capital_returns_panel::trendColour(m_dividends)},
                  {QStringLiteral("TTM BUYBACK"), m_hasTtmBuyback ? dense::fmtCompactDollars(m_ttmBuyback) : QString(),
                   capital_returns_panel::trendColour(m_buybacks)}};
    }
    const int R = dense::securityHeader(p, w, QStringLiteral("CAPITAL RETURNS"), sym, fields, status.text,
                                        status.colour, QStringLiteral("view.panel.capitalReturns"));
    if (!m_hasData) {
        // Every note is in the trader's language with the symbol filled in: painted as it is.
        QString note = company::CompanyFollow::symbolNote(sym);
        if (note.isEmpty() && m_notFound)
            note = tr_("No dividend or buyback filings for %1\ncovers listed companies \u2014 equities only").arg(sym);
        if (note.isEmpty())
            note = m_statusText == QLatin1String("OFFLINE")
                       ? tr_("Couldn't reach the capital-returns feed for %1").arg(sym)
                       : tr_("No dividends or buybacks reported for %1").arg(sym);
        dense::honestEmpty(p, filings::span(16, R, w - 17, h - 1), note, true);
        return;
    }
    // Three gaps of 10 pixels frame two equal columns: at a width of 340 each is 155 wide, and
    // they start at 10 and 175.
    const int cw = (w - 30) / 2;
    paintSection(p, 10, R + 8, cw, h, QStringLiteral("DIVIDENDS / SHARE"), m_dividends, true);
    paintSection(p, cw + 20, R + 8, cw, h, QStringLiteral("BUYBACKS"), m_buybacks, false);
    dense::legendFooter(p, rect,
                        QStringLiteral("per fiscal quarter \u00b7 bar = vs range \u00b7 click chart to change symbol"),
                        {{QStringLiteral("grew"), kLong}, {QStringLiteral("cut"), kShort}}, false);
}

} // namespace quorvane
