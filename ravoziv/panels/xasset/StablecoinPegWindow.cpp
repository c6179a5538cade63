// The stablecoin peg monitor; see StablecoinPegWindow.h.
#include "panels/xasset/StablecoinPegWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/feeds/ByodFetcher.h"
#include "panels/xasset/OutsidePanelFrame.h"
#include "panels/xasset/OutsideSources.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Asks the coin markets source for a fixed set of stablecoins once a minute and shows how far each
// price is from one dollar. onFetched turns the reply into sorted rows and derives the largest
// deviation, the total value and the regime from them, then tells the fetcher whether the body was
// usable. The fetcher holds the freshness under kTag, and paintContent reads it back at each
// paint, so refresh and onFailed need only ask for a repaint. NaN stands for a figure that was not
// sent, from parsing through to the cell.
constexpr double kUnsent = std::numeric_limits<double>::quiet_NaN();

// Null, text and a missing key all give the fallback. The price falls back to 0, which drops the
// row; the other figures fall back to kUnsent, which keeps the row and shows a gap.
double pegNumber(const QJsonObject& o, const char* key, double fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

} // namespace

StablecoinPegWindow::StablecoinPegWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new ByodFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(720, 340);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The wiring comes before the first refresh, so the fetcher has its clock and its receivers
    // when the request goes out.
    outside::wireOutsidePanel(this, m_fetcher, m_refreshTimer, 60000);
    refresh();
}

// Expects a magnitude in basis points, as m_maxDevBps is; a negative deviation would read as
// PEGGED however large. Each limit belongs to the worse state: 50 is DE-PEGGED, 49.9 still
// DRIFTING.
QString StablecoinPegWindow::regimeFor(double d) {
    if (d >= 200)
        return QStringLiteral("CRISIS");
    if (d >= 50)
        return QStringLiteral("DE-PEGGED");
    if (d >= 15)
        return QStringLiteral("DRIFTING");
    return QStringLiteral("PEGGED");
}

// Takes the deviation with its sign. Its limits are not those of regimeFor: a largest deviation of
// 12 bps is amber while the regime is still PEGGED.
QColor StablecoinPegWindow::deviationColour(double devBps) {
    const double a = std::fabs(devBps);
    return a >= 50 ? kShort : a >= 10 ? kWarning : kLong;
}

void StablecoinPegWindow::refresh() {
    // Repaints before any answer comes, because the status in the header depends on the age of the
    // last good reply.
    markContentDirty();
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("vs_currency"), QStringLiteral("usd"));
    q.addQueryItem(QStringLiteral("ids"), QStringLiteral("tether,usd-coin,dai,first-digital-usd,true-usd,frax,"
                                                         "ethena-usde,paypal-usd,usds,magic-internet-money"));
    q.addQueryItem(QStringLiteral("order"), QStringLiteral("market_cap_desc"));
    q.addQueryItem(QStringLiteral("per_page"), QStringLiteral("20"));
    q.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
    q.addQueryItem(QStringLiteral("sparkline"), QStringLiteral("false"));
    q.addQueryItem(QStringLiteral("price_change_percentage"), QStringLiteral("24h"));
    m_fetcher->get(QLatin1String(kTag),
                   outside::urlOf(outside::Source::CoinMarkets, QStringLiteral("/api/v3/coins/markets"), q));
}

void StablecoinPegWindow::onFetched(const QString&, const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray()) {
        // Not the markets list (an error object, a page of HTML): the rows on screen stay, but
        // under the stale word, never as if this answer had confirmed them.
        m_fetcher->markProblem(QLatin1String(kTag), QStringLiteral("unexpected payload"));
        markContentDirty();
        return;
    }
    QList<Row> rows;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const double price = pegNumber(o, "current_price", 0.0);
        // Written as a negation so that NaN would be refused along with zero and negative prices.
        if (!(price > 0))
            continue;
        Row r;
        r.symbol = o.value(QLatin1String("symbol")).toString().toUpper();
        r.name = o.value(QLatin1String("name")).toString();
        r.price = price;
        // One basis point is 0.0001 dollar: a price of 0.9985 gives -15 bps.
        r.devBps = (price - 1.0) * 10000.0;
        const double high = pegNumber(o, "high_24h", kUnsent);
        const double low = pegNumber(o, "low_24h", kUnsent);
        // If either end is unsent the difference is NaN and the range stays a gap. A high of
        // 1.0010 and a low of 0.9995 give 15 bps; a high below the low is shown as 0.
        r.rangeBps = std::isfinite(high - low) ? std::max((high - low) * 10000.0, 0.0) : kUnsent;
        r.change24hPct = pegNumber(o, "price_change_percentage_24h", kUnsent);
        // In billions; dividing an unsent value leaves it NaN.
        r.mcapB = pegNumber(o, "market_cap", kUnsent) / 1e9;
        if (!r.symbol.isEmpty())
            rows.append(r);
    }
    // Largest first; a coin whose value was not sent goes after every one whose was.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // The finite tests keep the ordering strict: two unsent values compare equal and stay in
        // the reply's order, where a bare comparison with NaN would break the sort.
        return std::isfinite(a.mcapB) && (!std::isfinite(b.mcapB) || a.mcapB > b.mcapB);
    });
    m_rows = rows;
    // The summary figures are rebuilt from the new rows, so nothing carries over from the previous
    // reply.
    m_maxDevBps = 0;
    m_totalMcapB = 0;
    m_regime.clear();
    for (const Row& r : m_rows) {
        m_maxDevBps = std::max(m_maxDevBps, std::fabs(r.devBps));
        if (std::isfinite(r.mcapB))
            m_totalMcapB += r.mcapB;
    }
    // With no rows the regime stays blank; calling regimeFor with 0 would announce PEGGED on no
    // evidence.
    if (!m_rows.isEmpty())
        m_regime = regimeFor(m_maxDevBps);
    // A list without one priced coin has already cleared the table, unlike a body that is no list,
    // and is recorded as a problem so the empty panel can say why.
    if (m_rows.isEmpty())
        m_fetcher->markProblem(QLatin1String(kTag), QStringLiteral("no coins in payload"));
    else
        m_fetcher->markUsable(QLatin1String(kTag));
    markContentDirty();
}

// The rows stay as they are; the repaint picks up the failure through the fetcher's own state.
void StablecoinPegWindow::onFailed(const QString&, const QString&) { markContentDirty(); }

void StablecoinPegWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    // Ten minutes, or ten refresh periods. The same limit goes to sourceStatus below, so the
    // header and the empty note judge staleness alike.
    const QString reason = m_fetcher->staleReason(QLatin1String(kTag), 600000);
    const QFont status =
        outside::paintTitleBand(p, rect, {31, 9, 13}, "STABLECOIN PEG MONITOR",
                                outside::sourceStatus(*m_fetcher, QLatin1String(kTag), !m_rows.isEmpty(), 600000));
    if (m_rows.isEmpty()) {
        outside::paintEmptyNote(p, rect, status, 10,
                                reason.isEmpty() ? QStringLiteral("Awaiting stablecoin data\u2026")
                                                 : QStringLiteral("Peg feed unreachable from this machine"));
        return;
    }

    QFont head = status;
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kTextMuted);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Takes inclusive edges in left-to-right terms and lets side place the box, so the column
    // numbers below hold for both reading directions.
    const auto band = [&side](int from, int to, int top, int bottom) {
        return side.box(QRect(QPoint(from, top), QPoint(to, bottom)));
    };
    p.drawText(band(16, 215, 36, 57), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Coin"));
    p.drawText(band(210, 319, 36, 57), side.align(Qt::AlignCenter), tr_("Price"));
    p.drawText(band(320, 429, 36, 57), side.align(Qt::AlignCenter), tr_("Deviation"));
    p.drawText(band(430, 539, 36, 57), side.align(Qt::AlignCenter), tr_("24h Range"));
    p.drawText(band(540, 629, 36, 57), side.align(Qt::AlignCenter), tr_(QStringLiteral("24h \u0394")));
    p.drawText(band(630, 729, 36, 57), side.align(Qt::AlignCenter), tr_("Mkt Cap"));
    p.setPen(kBorder);
    p.drawLine(band(10, 730, 58, 58).topLeft(), band(10, 730, 58, 58).topRight());

    QFont body = status;
    body.setPointSizeF(10);
    p.setFont(body);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int t = 62 + 26 * i;
        // Stops above the footer. At a height of 340 the ninth row starts at 270 and a tenth would
        // start at 296, past the limit of 288, so nine are drawn. The smallest coins drop off
        // first, but still count in the footer's maximum and total.
        if (t > H - 52)
            break;
        const Row& r = m_rows[i];
        if (i % 2 == 0)
            p.fillRect(band(10, 729, t - 2, t + 23), kZebra);
        p.setPen(kTextPrimary);
        p.drawText(band(16, 209, t, t + 25), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QStringLiteral("%1  %2").arg(r.symbol, r.name));
        p.drawText(band(210, 319, t, t + 25), side.align(Qt::AlignCenter), numtext::number(r.price, 'f', 4));
        p.setPen(deviationColour(r.devBps));
        p.drawText(band(320, 429, t, t + 25), side.align(Qt::AlignCenter), numtext::asprintfPlusOnZero("%+.1f bps", r.devBps));
        p.setPen(kTextMuted);
        // A figure the service sent as null or left out (it does so for a day it has not gathered)
        // is missing: "0.0 bps", a blue "+0.00%" or "$0.0B" would say the coin held still or is
        // worth nothing.
        const auto cell = [&](int from, int to, double value, const char* format) {
            p.drawText(band(from, to, t, t + 25), side.align(Qt::AlignCenter),
                       numtext::orMissing(value, [&] { return numtext::asprintfPlusOnZero(format, value); }));
        };
        cell(430, 539, r.rangeBps, "%.1f bps");
        // NaN fails the >= 0 test and would come out in the colour of a loss, so the gap is tested
        // first.
        p.setPen(!std::isfinite(r.change24hPct) ? kTextMuted : r.change24hPct >= 0 ? kLong : kShort);
        cell(540, 629, r.change24hPct, "%+.2f%%");
        p.setPen(kTextMuted);
        cell(630, 729, r.mcapB, "$%.1fB");
    }

    QFont foot = status;
    p.setFont(foot);
    p.setPen(kTextMuted);
    const int half = W / 2;
    p.drawText(band(10, half + 9, H - 22, H - 5), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Blue <10bps \u00b7 Amber <50bps \u00b7 Red \u226550bps \u00b7 by mkt cap"));
    if (!m_regime.isEmpty()) {
        QFont regime = foot;
        regime.setWeight(QFont::Bold);
        regime.setPointSizeF(9.5);
        p.setFont(regime);
        // The colour follows the largest deviation by the row limits, so this line matches the
        // colour of the worst coin's figure.
        p.setPen(deviationColour(m_maxDevBps));
        p.drawText(band(half, 2 * half - 13, H - 22, H - 5), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   // The regime stays the English word the window keeps; the line reads it by its row.
                   tr_("%1 \u00b7 max %2 \u00b7 %3")
                       .arg(tr_(m_regime), numtext::asprintf("%.1f bps", m_maxDevBps),
                            numtext::asprintf("$%.0fB", m_totalMcapB)));
    }
}

} // namespace quorvane
