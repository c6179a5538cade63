// The squeeze-risk table; see ShortInterestWindow.h.
#include "panels/positioning/ShortInterestWindow.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "panels/research/research.h"
#include "core/numtext.h"

namespace quorvane {

ShortInterestWindow::ShortInterestWindow(EngineHandle* engine, QWidget* parent)
    : RankedTablePanel(engine, kPath, kRefreshMs, Asks::WhileShown, QSize(640, 280), parent) {}

void ShortInterestWindow::readDocument(const QJsonObject& root) {
    using research::number;
    QList<Row> rows;
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        const double shares = number(o.value(QLatin1String("shares_short")));
        const double floatShares = number(o.value(QLatin1String("float_shares")));
        const double volume = number(o.value(QLatin1String("avg_daily_volume")));
        rows.append({symbol, floatShares > 0 ? shares / floatShares * 100.0 : 0.0, volume > 0 ? shares / volume : 0.0,
                     shares, number(o.value(QLatin1String("last_price"))),
                     number(o.value(QLatin1String("change_pct")))});
    }
    // Stable, so equal shares keep the service's order from one refresh to the next.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.shortPctFloat > b.shortPctFloat; });
    m_rows = std::move(rows);
    const QJsonObject s = root.value(QLatin1String("summary")).toObject();
    m_topFloatShort = QStringLiteral("%1 %2%").arg(
        s.value(QLatin1String("top_float_short_symbol")).toString(),
        numtext::number(number(s.value(QLatin1String("top_float_short_pct"))) * 100.0, 'f', 1));
    m_topDaysToCover =
        QStringLiteral("%1 %2d").arg(s.value(QLatin1String("top_dtc_symbol")).toString(),
                                     numtext::number(number(s.value(QLatin1String("top_dtc_days"))), 'f', 1));
}

void ShortInterestWindow::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont base = p.font();
    wire::header(p, rect, tr_("SHORT INTEREST \u2014 SQUEEZE RISK"), statusText(), wire::statusColour(statusText()),
                 {32, 9, 12});

    if (m_rows.isEmpty()) {
        p.setPen(kTextMuted);
        QFont f = p.font();
        f.setPointSizeF(10);
        p.setFont(f);
        p.drawText(rect, Qt::AlignCenter,
                   statusText().startsWith(QLatin1String("OFFLINE")) ? trStatus(statusText())
                                                                     : tr_("Awaiting short-interest data\u2026"));
        p.setFont(base);
        return;
    }

    QFont titles = p.font();
    titles.setWeight(QFont::Bold);
    titles.setPointSizeF(9);
    p.setFont(titles);
    p.setPen(kTextMuted);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    p.drawText(cell(16, 36, 125, 57), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Symbol"));
    p.drawText(cell(120, 36, 249, 57), side.align(Qt::AlignCenter), tr_("Short% Float"));
    p.drawText(cell(250, 36, 379, 57), side.align(Qt::AlignCenter), tr_("Days-to-Cover"));
    p.drawText(cell(380, 36, 489, 57), side.align(Qt::AlignCenter), tr_("Shorts"));
    p.drawText(cell(490, 36, 579, 57), side.align(Qt::AlignCenter), tr_("Last"));
    p.drawText(cell(580, 36, 669, 57), side.align(Qt::AlignCenter), QStringLiteral("\u0394%"));
    p.save();
    p.setPen(QPen(kBorder, 1));
    p.drawLine(cell(10, 58, 670, 58).topLeft(), cell(10, 58, 670, 58).topRight());
    p.restore();

    QFont cellFont = p.font();
    cellFont.setWeight(QFont::Normal);
    cellFont.setPointSizeF(10);
    QFont heavy = cellFont;
    heavy.setWeight(QFont::Bold);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y0 = 64 + 26 * i;
        if (y0 > H - 48)
            break;
        const int y1 = 89 + 26 * i;
        const Row& r = m_rows.at(i);
        if (i % 2 == 0)
            p.fillRect(cell(10, 62 + 26 * i, 669, 87 + 26 * i), kZebra);
        p.setFont(cellFont);
        p.setPen(kTextPrimary);
        p.drawText(cell(16, y0, 119, y1), side.align(Qt::AlignLeft | Qt::AlignVCenter), r.symbol);
        const bool squeezed = r.shortPctFloat >= 20;
        p.setFont(squeezed ? heavy : cellFont);
        p.setPen(squeezed ? kShort : r.shortPctFloat >= 10 ? kAccent : kTextPrimary);
        p.drawText(cell(120, y0, 249, y1), side.align(Qt::AlignCenter), numtext::asprintf("%.1f%%", r.shortPctFloat));
        p.setFont(cellFont);
        p.setPen(r.daysToCover >= 5 ? kAccent : kTextPrimary);
        p.drawText(cell(250, y0, 379, y1), side.align(Qt::AlignCenter), numtext::asprintf("%.1f", r.daysToCover));
        p.setPen(kTextMuted);
        p.drawText(cell(380, y0, 489, y1), side.align(Qt::AlignCenter),
                   numtext::asprintf("%.1fM", r.sharesShort / 1000000.0));
        p.setPen(kTextPrimary);
        p.drawText(cell(490, y0, 579, y1), side.align(Qt::AlignCenter), numtext::asprintf("%.2f", r.lastPrice));
        p.setPen(r.changePct > 0.001 ? kLong : r.changePct < -0.001 ? kShort : kTextMuted);
        p.drawText(cell(580, y0, 669, y1), side.align(Qt::AlignCenter),
                   numtext::asprintf("%+.2f%%", r.changePct * 100.0));
    }
    QFont foot = p.font();
    foot.setWeight(QFont::Normal);
    foot.setPointSizeF(9);
    p.setFont(foot);
    p.setPen(kTextMuted);
    p.drawText(span(10, H - 22, W - 11, H - 5), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("Top float-short: %1  \u00b7  Top days-to-cover: %2").arg(m_topFloatShort, m_topDaysToCover));
    p.setFont(base);
}

} // namespace quorvane
