/*
 * Reads prediction-market contracts from a service reply and paints them as volume-ordered rows
 * under category banners. read produces a complete Reply, already sorted, and adoptReply swaps it
 * into m_reply only when the parse succeeded, so an unusable reply leaves the earlier contracts in
 * place. The header, the empty text and paintFeed all work from m_reply. Grouping happens at paint
 * time: categories gives the banner order and the sorted rows are scanned once per category drawn.
 */
#include "panels/scanners/PredictionMarketsWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/ServiceFeed.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

PredictionMarketsWindow::PredictionMarketsWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("predictionMarkets"), engine, parent) {
    startFeed();
}

// A body that is not an object or has no usable contract list gives nothing, while an empty list
// is a valid reply with no rows. Contracts without a title are dropped, including elements that
// are not objects, as these read as empty ones.
std::optional<PredictionMarketsWindow::Reply> PredictionMarketsWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    Reply reply;
    const std::optional<QJsonArray> list = replyList(root, QStringLiteral("contracts"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        const QJsonObject o = v.toObject();
        Row r;
        r.title = o.value(QLatin1String("title")).toString();
        if (r.title.isEmpty())
            continue;
        r.venue = o.value(QLatin1String("venue")).toString();
        r.category = o.value(QLatin1String("category")).toString();
        // A price, volume or depth the venue did not send is a gap, never 0% or $0.
        r.yesMid = feed::figureOrGap(o.value(QLatin1String("yes_mid")));
        r.volume24h = feed::figureOrGap(o.value(QLatin1String("volume_24h_usd")));
        r.liquidity = feed::figureOrGap(o.value(QLatin1String("liquidity_usd")));
        reply.rows.append(r);
    }
    // Largest volume first; a contract without one after every one with it, in the reply's order.
    std::stable_sort(reply.rows.begin(), reply.rows.end(), [](const Row& a, const Row& b) {
        // The NaN tests keep the ordering valid: with a plain > a missing volume would count as
        // equal to every other one. Volumes of none, 100 and 500 become 500, 100, none, and two
        // missing ones compare equal, so the stable sort leaves them as they came.
        return !std::isnan(a.volume24h) && (std::isnan(b.volume24h) || a.volume24h > b.volume24h);
    });
    // Becomes 0 when the field is missing or not a whole number. It is only reported through
    // liveCount(); the live flag is decided in adoptReply from the rows and the data state.
    reply.liveCount = root.value(QLatin1String("live_count")).toInt();
    reply.dataState = root.value(QLatin1String("data_state")).toString();
    return reply;
}

// On rows sorted by read, first appearance means that the category holding the largest single
// contract comes first, whatever its total. Rows without a category share one empty entry, which
// paintFeed labels "OTHER".
QStringList PredictionMarketsWindow::categories(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        if (!out.contains(r.category))
            out.append(r.category);
    return out;
}

bool PredictionMarketsWindow::adoptReply(const QByteArray& body, bool* live) {
    std::optional<Reply> reply = read(body);
    if (!reply)
        return false;
    // Reached only after a successful parse; a failed one returns before m_reply or *live is
    // written. An empty list is adopted too and clears the old rows, but it does not count as
    // live.
    m_reply = std::move(*reply);
    *live = !m_reply.rows.isEmpty() && m_reply.dataState != QLatin1String("no_data");
    return true;
}

// With no contracts on show there is no data whose age could be stated, so the feed's own status
// is used. headerStatusColour branches on the same condition, and the two must stay in step or the
// text gets the wrong colour.
QString PredictionMarketsWindow::headerStatus() const {
    if (m_reply.rows.isEmpty())
        return status();
    return dense::freshnessStatus(feed()->lastGood(), feed()->isLive(), feed()->lastError()).text;
}

QColor PredictionMarketsWindow::headerStatusColour() const {
    if (m_reply.rows.isEmpty())
        return kTextMuted;
    return dense::freshnessStatus(feed()->lastGood(), feed()->isLive(), feed()->lastError())
        .colour;
}

QString PredictionMarketsWindow::emptyStateText() const {
    return m_reply.rows.isEmpty() ? QStringLiteral(QT_TR_NOOP("Awaiting live prediction-market feed")) : QString();
}

void PredictionMarketsWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int PH = rect.height();
    const QFont base = wire::baseFont();
    p.setFont(base);
    p.fillRect(rect, kBg);
    const int H = dense::panelHeader(p, W, QStringLiteral("PREDICTION MARKETS"), headerStatus(), headerStatusColour());
    if (m_reply.rows.isEmpty()) {
        dense::honestEmpty(p, wire::box(16, H, W - 17, PH - 1), emptyStateText());
        return;
    }
    // Missing volumes are left out, since they have no place on the scale of the bars.
    double largest = -std::numeric_limits<double>::infinity();
    double smallest = std::numeric_limits<double>::infinity();
    for (const Row& r : m_reply.rows)
        if (!std::isnan(r.volume24h)) {
            largest = std::max(largest, r.volume24h);
            smallest = std::min(smallest, r.volume24h);
        }
    // Bars run from the smallest volume to the largest: 100, 400 and 1000 give a range of 900 and
    // fills of 0, 0.33 and 1. The fallback of 1 avoids a division by zero when all volumes are
    // equal, and also covers a reply with no volumes, where the difference is minus infinity.
    const double range = largest - smallest > 1e-9 ? largest - smallest : 1.0;
    const int J = W - 20;
    // Shares of the inner width for title, venue, YES figure and volume; liquidity takes the rest.
    // At W = 1020, J is 1000 and the four are 450, 150, 130 and 140, so liquidity starts at 884.
    const int K = int(0.45 * J);
    const int L = int(0.15 * J);
    const int M = int(0.13 * J);
    const int N = int(0.14 * J);
    const QFont regular = wire::font(base, 8.5, 400);
    const QFont yesFont = wire::font(base, 9, 700);
    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // volume bar growing the way the row reads.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    int y = H + 8;
    int painted = 0;
    for (const QString& category : categories(m_reply.rows)) {
        // Keeps a banner from starting close to the footer. At PH = 400 a banner may start down to
        // y = 347 and a row down to y = 364.
        if (y > PH - 53)
            break;
        p.setFont(base);
        y = dense::sectionBanner(p, 10, y, J, category.isEmpty() ? QStringLiteral("OTHER") : category.toUpper(), 15);
        // Scanning the sorted list again for each category keeps the volume order inside the group
        // without a second sort.
        for (const Row& r : m_reply.rows) {
            if (r.category != category)
                continue;
            // Leaves only the inner loop. By then y is above PH - 36, so the test at the top of
            // the outer loop ends the next category before its banner is drawn.
            if (y + 18 > PH - 18)
                break;
            // A probability of exactly 0.5 counts as bullish. Bar and YES figure share this
            // colour.
            const QColor colour = std::isnan(r.yesMid) ? kTextMuted : r.yesMid * 100.0 >= 50.0 ? kLong : kShort;
            const QRect row = wire::box(10, y, W - 11, y + 18);
            // painted runs on across the categories, so the stripes keep alternating past a
            // banner.
            dense::zebraRow(p, row, painted);
            // The bar is inset by 2 pixels and drawn before the cells, so the text stays on top of
            // it.
            side.paintTurned(p, row.adjusted(2, 2, -2, -2), [&](const QRect& bar) {
                dense::dataBar(p, bar, (r.volume24h - smallest) / range, colour);
            });
            wire::cell(p, side, wire::box(14, y, K + 13, y + 18), r.title, kTextPrimary, regular, Qt::AlignLeft, K - 8);
            wire::cell(p, side, wire::box(K + 14, y, K + L + 13, y + 18), r.venue, kLong, regular, Qt::AlignHCenter);
            wire::cell(p, side, wire::box(K + L + 14, y, K + L + M + 13, y + 18),
                       numtext::asprintf("%.0f%%", r.yesMid * 100.0), colour, yesFont, Qt::AlignHCenter);
            wire::cell(p, side, wire::box(K + L + M + 14, y, K + L + M + N + 13, y + 18),
                       dense::fmtCompactDollars(r.volume24h), kTextPrimary, regular, Qt::AlignHCenter);
            wire::cell(p, side, wire::box(K + L + M + N + 14, y, W - 7, y + 18), dense::fmtCompactDollars(r.liquidity),
                       kTextMuted, regular, Qt::AlignHCenter);
            y += 19;
            ++painted;
        }
        y += 4;
    }
    p.setFont(base);
    dense::legendFooter(p, rect, QStringLiteral("yes% blue = bullish / red = bearish \u00b7 sorted by 24h volume"),
                        {{QStringLiteral("bullish"), kLong}, {QStringLiteral("bearish"), kShort}});
}

} // namespace quorvane
