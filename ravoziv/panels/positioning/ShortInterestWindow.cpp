// The squeeze-risk table; see ShortInterestWindow.h.
#include "panels/positioning/ShortInterestWindow.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

namespace {

// A figure the reply lacks, or a ratio without its divisor, is unknown: NaN, painted as a muted
// dash. Read as 0 a stock with no float figure showed "0.0%" of it sold short, no squeeze
// risk at all, and a missing quote a last of "0.00" and a flat "+0.00%" day.
QString figureText(double v, const char* format, double scale = 1.0) {
    // The scale is applied just before formatting: 3456789 with 1e-6 and "%.1fM" reads "3.5M". NaN
    // is caught first and does not reach the format.
    return std::isnan(v) ? numtext::missing() : numtext::asprintf(format, v * scale);
}

// A NaN divisor also fails the test whole > 0, so missing, zero and negative divisors all end as a
// gap. A part of 0 over a real divisor stays a true 0.
double ratioOrGap(double part, double whole) { return !std::isnan(part) && whole > 0 ? part / whole : filings::kNaN; }

// "SYMBOL 31.4%": a summary without its figure is a dash, not 0.0.
QString leaderText(const QJsonObject& summary, const char* symbolKey, const char* figureKey, const char* format,
                   double scale) {
    // Joins a symbol and its scaled figure: a fraction of 0.314 with scale 100 and "%.1f%%" gives
    // "31.4%" after the symbol. Without the figure the symbol is dropped as well.
    const QString symbol = summary.value(QLatin1String(symbolKey)).toString();
    const double figure = feed::figureOrGap(summary.value(QLatin1String(figureKey)));
    if (std::isnan(figure))
        return numtext::missing();
    return QStringLiteral("%1 %2").arg(symbol, numtext::asprintf(format, figure * scale));
}

} // namespace

// Works out the two ratios the table is about from the raw share counts, sorts, and replaces the
// rows whole. A reply object without a "rows" array leaves the table empty.
void ShortInterestWindow::readDocument(const QJsonObject& root) {
    QList<Row> rows;
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        // A gap spoils only the figures that depend on it: without the float the short share is
        // unknown, while days to cover still come from shares and volume.
        const double shares = feed::figureOrGap(o.value(QLatin1String("shares_short")));
        const double floatShares = feed::figureOrGap(o.value(QLatin1String("float_shares")));
        const double volume = feed::figureOrGap(o.value(QLatin1String("avg_daily_volume")));
        const double pct = ratioOrGap(shares, floatShares);
        // The short share is stored in percent, but the day's change stays the fraction the
        // service sent and is multiplied by 100 when painted. Shares short of 12 million, a float
        // of 50 million and a daily volume of 3 million give 24.0 percent and 4.0 days.
        rows.append({symbol, std::isnan(pct) ? filings::kNaN : pct * 100.0, ratioOrGap(shares, volume), shares,
                     feed::figureOrGap(o.value(QLatin1String("last_price"))),
                     feed::figureOrGap(o.value(QLatin1String("change_pct")))});
    }
    // Stable, so equal shares keep the service's order from one refresh to the next; a share not
    // known sorts last, and through a key, since NaN compares false both ways.
    const auto key = [](const Row& r) { return std::isnan(r.shortPctFloat) ? -1.0 : r.shortPctFloat; };
    // A stock with a known share of 0 has key 0 and still ranks above one whose share is unknown.
    std::stable_sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) { return key(a) > key(b); });
    m_rows = std::move(rows);
    const QJsonObject s = root.value(QLatin1String("summary")).toObject();
    // The leaders come from the service's own summary, not from the first sorted row. The float
    // share arrives as a fraction and is scaled by 100; the days are used as sent.
    m_topFloatShort = leaderText(s, "top_float_short_symbol", "top_float_short_pct", "%.1f%%", 100.0);
    m_topDaysToCover = leaderText(s, "top_dtc_symbol", "top_dtc_days", "%.1fd", 1.0);
}

// Paints the cached rows at fixed column positions that do not stretch with the width. The height
// decides how many rows are drawn.
void ShortInterestWindow::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont base = p.font();
    wire::header(p, rect, tr_("SHORT INTEREST \u2014 SQUEEZE RISK"), statusText(), wire::statusColour(statusText()),
                 {32, 9, 12});

    // A failed refresh keeps the rows, so this branch is for a panel with nothing to show; with
    // rows present, an offline status appears in the header above the old table.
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

    // The painter still carries the bold 9-point title font here, so both weight and size have to
    // be set again for the cells.
    QFont cellFont = p.font();
    cellFont.setWeight(QFont::Normal);
    cellFont.setPointSizeF(10);
    QFont heavy = cellFont;
    heavy.setWeight(QFont::Bold);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y0 = 64 + 26 * i;
        // Keeps the rows clear of the footer, which starts at H - 22. At H 280 the seventh row
        // starts at 220 and its cells end at 245; the eighth would start at 246, past the limit of
        // 232, and is left out.
        if (y0 > H - 48)
            break;
        const int y1 = 89 + 26 * i;
        const Row& r = m_rows.at(i);
        // The stripe sits 2 px higher than the text boxes: 62 to 87 behind cells at 64 to 89 for
        // the first row.
        if (i % 2 == 0)
            p.fillRect(cell(10, 62 + 26 * i, 669, 87 + 26 * i), kZebra);
        p.setFont(cellFont);
        p.setPen(kTextPrimary);
        p.drawText(cell(16, y0, 119, y1), side.align(Qt::AlignLeft | Qt::AlignVCenter), r.symbol);
        // The test uses the unrounded percent, so 19.96 prints as "20.0%" without the bold red.
        // From 10 up to 20 the accent colour is used.
        const bool squeezed = r.shortPctFloat >= 20;
        p.setFont(squeezed ? heavy : cellFont);
        p.setPen(squeezed ? kShort : r.shortPctFloat >= 10 ? kAccent : kTextPrimary);
        // NaN fails both comparisons above and would get the primary colour, so the muted pen is
        // set afterwards and must stay after them.
        if (std::isnan(r.shortPctFloat))
            p.setPen(kTextMuted);
        p.drawText(cell(120, y0, 249, y1), side.align(Qt::AlignCenter), figureText(r.shortPctFloat, "%.1f%%"));
        p.setFont(cellFont);
        // Five days or more to cover take the accent colour; an unknown figure is tested first and
        // muted.
        p.setPen(std::isnan(r.daysToCover) ? kTextMuted : r.daysToCover >= 5 ? kAccent : kTextPrimary);
        p.drawText(cell(250, y0, 379, y1), side.align(Qt::AlignCenter), figureText(r.daysToCover, "%.1f"));
        p.setPen(kTextMuted);
        p.drawText(cell(380, y0, 489, y1), side.align(Qt::AlignCenter), figureText(r.sharesShort, "%.1fM", 1e-6));
        p.setPen(std::isnan(r.lastPrice) ? kTextMuted : kTextPrimary);
        p.drawText(cell(490, y0, 579, y1), side.align(Qt::AlignCenter), figureText(r.lastPrice, "%.2f"));
        // The limits are fractions, so 0.001 is a tenth of a percent: 0.0008 prints "+0.08%" and
        // stays muted, 0.0125 prints "+1.25%" in the rising colour. NaN fails both tests and is
        // muted too.
        p.setPen(r.changePct > 0.001 ? kLong : r.changePct < -0.001 ? kShort : kTextMuted);
        p.drawText(cell(580, y0, 669, y1), side.align(Qt::AlignCenter), figureText(r.changePct, "%+.2f%%", 100.0));
    }
    QFont foot = p.font();
    foot.setWeight(QFont::Normal);
    foot.setPointSizeF(9);
    p.setFont(foot);
    p.setPen(kTextMuted);
    // Both leaders go in with one arg() call, so the percent sign inside the first is not read as
    // part of a placeholder when the second is filled in. Before the first good reply there are no
    // rows, and the footer is not reached.
    p.drawText(span(10, H - 22, W - 11, H - 5), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("Top float-short: %1  \u00b7  Top days-to-cover: %2").arg(m_topFloatShort, m_topDaysToCover));
    p.setFont(base);
}

} // namespace quorvane
