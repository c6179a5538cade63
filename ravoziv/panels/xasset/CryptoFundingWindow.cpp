// The perpetual funding table; see CryptoFundingWindow.h.
#include "panels/xasset/CryptoFundingWindow.h"

#include <QJsonArray>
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

// Tags travel with each request and come back with its reply, which is how onFetched and onFailed
// tell the one tickers request from the funding requests. The two must stay distinct, since a
// funding tag is recognised by its prefix alone.
const char kTickTag[] = "TICK";
const char kFundTagPrefix[] = "FUND:";
// Keeps the USDT-margined swaps out of the whole SWAP list: "BTC-USDT-SWAP" passes, "BTC-USD-SWAP"
// does not.
const char kSwapSuffix[] = "-USDT-SWAP";

// Red for a rate above the crowding threshold, green for one below its negative. Both tests are
// strict, so a rate exactly on the threshold stays muted.
QColor fundingRateColour(double rate) {
    if (rate > CryptoFundingWindow::kCrowdedRate)
        return kShort;
    if (rate < -CryptoFundingWindow::kCrowdedRate)
        return kLong;
    return kTextMuted;
}

// Whole seconds, rounded down, and hours that do not wrap at a day: 3725999 ms gives 3725 s and
// "01:02:05", 90061000 ms gives "25:01:01". Callers pass only a positive remainder, as a negative
// one would print minus signs inside the fields.
QString fundingCountdown(int64_t leftMs) {
    const long long s = static_cast<long long>(leftMs / 1000);
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

} // namespace

// One funding request goes out per entry, while refresh() expects kCoinCount replies. The two must
// agree when a coin is added or removed, or closeCycle() never meets its count at the last reply.
QStringList CryptoFundingWindow::coins() {
    return {QStringLiteral("BTC"),  QStringLiteral("ETH"), QStringLiteral("SOL"), QStringLiteral("XRP"),
            QStringLiteral("DOGE"), QStringLiteral("BNB"), QStringLiteral("ADA"), QStringLiteral("AVAX"),
            QStringLiteral("LINK"), QStringLiteral("LTC"), QStringLiteral("DOT"), QStringLiteral("TRX")};
}

CryptoFundingWindow::CryptoFundingWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new ByodFetcher(this)), m_tickTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }) {
    setMinimumSize(840, 380);
    // Qt does not clear the background under this attribute, so paintEvent has to fill the whole
    // widget itself before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    outside::wireOutsidePanel(this, m_fetcher, nullptr, 0);
    connect(m_tickTimer, &QTimer::timeout, this, &CryptoFundingWindow::tick);
    // One second is the step of the countdowns; tick() counts these same beats to space out the
    // fetches. The first fetch does not wait for it.
    m_tickTimer->start(1000);
    refresh();
}

void CryptoFundingWindow::tick() {
    // The old value is compared, then raised. Counting from 0, the first 59 ticks see 0 to 58 and
    // pass; the 60th sees 59, resets the count and fetches, so a cycle starts once a minute.
    if (m_ticks++ > 58) {
        m_ticks = 0;
        refresh();
    }
    // A rate whose funding time has come is no longer the current one: it leaves the table at
    // once rather than standing under a live status until the next answer.
    const int64_t now = fixedOrWallNowMs();
    for (const Row& r : m_rows) {
        if (r.nextFundingMs > 0 && r.nextFundingMs <= now) {
            // rebuild() erases every expired rate in one pass, replaces m_rows and schedules the
            // repaint. The loop must end here, because the list it was walking is no longer the
            // same one.
            rebuild();
            return;
        }
    }
    update();
}

// Starts a cycle: one request for all tickers and one funding request per coin. The counters are
// reset before any request goes out, and m_expected leaves the tickers request out, as its outcome
// never decides whether the cycle is complete. Rates and prices already held are not cleared, so
// the table stays filled while replies come in.
void CryptoFundingWindow::refresh() {
    m_expected = kCoinCount;
    m_arrived = 0;
    m_failed = 0;
    m_stored = 0;
    QUrlQuery swaps;
    swaps.addQueryItem(QStringLiteral("instType"), QStringLiteral("SWAP"));
    m_fetcher->get(QLatin1String(kTickTag),
                   outside::urlOf(outside::Source::Okx, QStringLiteral("/api/v5/market/tickers"), swaps));
    for (const QString& coin : coins()) {
        const QString inst = instrumentFor(coin);
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("instId"), inst);
        m_fetcher->get(QLatin1String(kFundTagPrefix) + inst,
                       outside::urlOf(outside::Source::Okx, QStringLiteral("/api/v5/public/funding-rate"), q));
    }
}

// Replies may come in any order. Prices and rates are kept in separate maps under the instrument
// name, and rebuild() joins them after each arrival. A funding reply counts as arrived even when
// its body is unusable, so that the cycle can still close.
void CryptoFundingWindow::onFetched(const QString& tag, const QByteArray& body) {
    const std::optional<QJsonArray> envelope = outside::okxEnvelopeData(body);
    const QJsonArray data = envelope.value_or(QJsonArray());
    if (tag == QLatin1String(kTickTag)) {
        // A body that is no OKX answer (a web page, a rate-limit note) keeps the last prices.
        if (!envelope)
            return;
        // A valid answer replaces the whole price map, so an instrument that is gone from it loses
        // its price instead of keeping an old one.
        m_tickers.clear();
        for (const QJsonValue& v : data) {
            const QJsonObject o = v.toObject();
            const QString inst = o.value(QLatin1String("instId")).toString();
            if (inst.endsWith(QLatin1String(kSwapSuffix)))
                m_tickers.insert(inst, outside::okxNumber(o.value(QLatin1String("last"))));
        }
        rebuild();
        return;
    }
    if (!tag.startsWith(QLatin1String(kFundTagPrefix)))
        return;
    ++m_arrived;
    if (!data.isEmpty()) {
        const QJsonObject o = data.first().toObject();
        const QString inst = o.value(QLatin1String("instId")).toString();
        bool ok = false;
        // The time is read from a JSON string of milliseconds. When it does not parse, 0 is stored
        // for "unknown": such a rate never expires by time, and its Next cell shows "-".
        const qlonglong next = o.value(QLatin1String("nextFundingTime")).toString().toLongLong(&ok);
        // A rate the answer left empty or unreadable is no rate, never one of 0: the answer is
        // then as one that carried none, and a rate shown before stays until it goes stale.
        const double rate =
            outside::okxNumber(o.value(QLatin1String("fundingRate")), std::numeric_limits<double>::quiet_NaN());
        if (!inst.isEmpty() && !std::isnan(rate)) {
            // The key is the instrument named in the body, not the one in the tag. A newer rate
            // overwrites the older, so a coin has one row at most.
            m_funding.insert(inst, {rate, ok ? int64_t(next) : 0});
            // Only a reply that gave a rate makes the source usable: a failure or a tickers
            // answer never refreshes the freshness of rates already shown.
            m_fetcher->markUsable(QLatin1String(kHealthTag));
            ++m_stored;
        }
    }
    // The rows must be rebuilt before the cycle is closed: closeCycle() looks at m_rows to decide
    // whether there is anything on screen.
    rebuild();
    closeCycle(QString());
}

// A failed tickers request is dropped here: the last prices stay and the cycle's counts are
// untouched. A failed funding request counts as both arrived and failed, and its coin keeps the
// rate it had.
void CryptoFundingWindow::onFailed(const QString& tag, const QString& error) {
    if (!tag.startsWith(QLatin1String(kFundTagPrefix)))
        return;
    ++m_arrived;
    ++m_failed;
    rebuild();
    closeCycle(error);
}

// Called after each funding reply, but acts only on the one that completes the count. The failure
// text is therefore that of the last reply, and is empty when that one succeeded.
void CryptoFundingWindow::closeCycle(const QString& failure) {
    if (m_arrived != m_expected)
        return;
    // A cycle that ends on a failure with nothing to show, or in which every funding request
    // failed, is a problem of the source; so is one that brought no rate while older rates are
    // on screen: those are then stale, not live.
    if (m_failed >= m_expected)
        m_fetcher->markProblem(QLatin1String(kHealthTag), failure);
    else if (!failure.isEmpty() && m_rows.isEmpty())
        m_fetcher->markProblem(QLatin1String(kHealthTag), failure);
    else if (m_stored == 0 && !m_rows.isEmpty())
        m_fetcher->markProblem(QLatin1String(kHealthTag), QStringLiteral("no rates in payload"));
    update();
}

// Derives everything the painter reads from m_funding and m_tickers: the rows, the mean and the
// bias. Expired rates are erased first, so they enter neither the table nor the average.
void CryptoFundingWindow::rebuild() {
    const int64_t now = fixedOrWallNowMs();
    for (auto it = m_funding.begin(); it != m_funding.end();) {
        if (it->nextFundingMs > 0 && it->nextFundingMs <= now)
            it = m_funding.erase(it);
        else
            ++it;
    }
    QList<Row> rows;
    double sum = 0;
    for (auto it = m_funding.cbegin(); it != m_funding.cend(); ++it) {
        Row r;
        r.symbol = outside::instrumentCoin(it.key());
        r.fund8h = r.okx = it->rate;
        r.hasOkx = true;
        // Three 8-hour fundings a day over 365 days, not compounded: a rate of 0.0002 gives 0.219,
        // painted as "+21.9%".
        r.apr = it->rate * 3.0 * 365.0;
        // A coin with no price yet gets 0, which paintEvent shows as "-".
        r.last = m_tickers.value(it.key(), 0.0);
        r.nextFundingMs = it->nextFundingMs;
        sum += it->rate;
        rows.append(r);
    }
    // Largest rate first whatever its sign: -0.0005 stands above 0.0003. Rows of equal size have
    // no guaranteed order between them.
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return std::fabs(a.fund8h) > std::fabs(b.fund8h); });
    // Flashes are recorded under the symbol, not the row index, so a flash follows its coin when
    // the sort moves it.
    for (const Row& r : rows)
        m_flashes.note(r.symbol, r.fund8h, 1e-9, now);
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_rows = rows;
    if (!m_rows.isEmpty()) {
        // A plain mean over the coins, not weighted by size. The check for rows above also keeps
        // this from dividing by zero.
        const double mean = sum / double(m_rows.size());
        m_meanApr = mean * 3.0 * 365.0;
        m_bias = mean > kCrowdedRate    ? QStringLiteral("LONGS CROWDED")
                 : mean < -kCrowdedRate ? QStringLiteral("SHORTS CROWDED")
                                        : QStringLiteral("NEUTRAL");
    }
    update();
}

// A stale source or an empty table shows the freshness text; only usable rates let the countdown
// take its place. That countdown is to the nearest funding still ahead among the rows, with 0
// standing for "none found", in which case the freshness text stays.
dense::StatusText CryptoFundingWindow::headerStatus(int64_t now) const {
    const QString reason = m_fetcher->staleReason(QLatin1String(kHealthTag), 300000);
    const dense::StatusText fresh =
        dense::freshnessOfAge(m_fetcher->lastOkAgeMs(QLatin1String(kHealthTag)), !m_rows.isEmpty(), reason);
    if (!reason.isEmpty() || m_rows.isEmpty())
        return fresh;
    int64_t soonest = 0;
    for (const Row& r : m_rows)
        if (r.nextFundingMs > now && (soonest == 0 || r.nextFundingMs < soonest))
            soonest = r.nextFundingMs;
    if (soonest == 0)
        return fresh;
    return {tr_("FUND IN %1").arg(fundingCountdown(soonest - now)), kAccent};
}

QString CryptoFundingWindow::statusText() const { return headerStatus(fixedOrWallNowMs()).text; }

void CryptoFundingWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    p.fillRect(QRect(0, 0, W, H), kBg);
    // Read once per paint, so the header's countdown and those in the rows are measured from the
    // same instant.
    const int64_t now = fixedOrWallNowMs();

    // Uses the same age limit as headerStatus(); with different ones, the text of an empty table
    // could contradict the status in the header.
    const QString reason = m_fetcher->staleReason(QLatin1String(kHealthTag), 300000);
    const dense::StatusText status = headerStatus(now);

    // m_bias holds the English wording as set by rebuild(). It is translated only for display,
    // with the English as fallback, and the colour below is chosen by comparing the untranslated
    // text.
    QString biasWord = trProbe(m_bias);
    if (biasWord.isEmpty())
        biasWord = m_bias;
    const QColor biasColour = m_bias == QLatin1String("SHORTS CROWDED")  ? kLong
                              : m_bias == QLatin1String("LONGS CROWDED") ? kShort
                                                                         : QColor();
    // Coloured by sign alone, with no threshold, so the average can be tinted while the bias still
    // reads NEUTRAL.
    const QColor aprColour = m_meanApr > 0 ? kShort : m_meanApr < 0 ? kLong : QColor();
    const QList<dense::HeaderField> fields{
        {QStringLiteral("BIAS"), biasWord, biasColour},
        {QStringLiteral("AVG APR"), m_rows.isEmpty() ? QString() : numtext::asprintfPlusOnZero("%+.1f%%", m_meanApr * 100.0),
         aprColour},
    };
    const int h = dense::securityHeader(p, W, QStringLiteral("PERP FUNDING - OKX (BYOD)"), QString(), fields,
                                        status.text, status.colour, QString());
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, QRect(QPoint(16, h), QPoint(W - 17, H - 1)),
                           reason.isEmpty() ? QStringLiteral("Awaiting OKX funding...")
                                            : QStringLiteral("OKX unreachable from this machine"));
        return;
    }

    const int y0 = dense::sectionBanner(p, 10, h + 4, W - 20, QStringLiteral("PERPETUAL FUNDING - MAJORS"), 15);
    // Width of each of the five rate columns, after the fixed space for Symbol, Last, Next and the
    // margins. At the minimum width of 840 it is 594 / 5 = 118, and the last heading ends at 5 *
    // 118 + 231 = 821.
    const int c = (W - 246) / 5;
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    QFont head = p.font();
    head.setWeight(QFont::Bold);
    head.setPointSizeF(7.5);
    p.setFont(head);
    p.setPen(kAccent);
    struct Heading {
        const char* title;
        int from, to;
        Qt::Alignment align;
    };
    const Heading headings[] = {
        {"Symbol", 14, 73, Qt::AlignLeft},
        {"Fund 8h", 74, c + 69, Qt::AlignRight},
        {"APR", c + 74, 2 * c + 69, Qt::AlignRight},
        {"OKX", 2 * c + 74, 3 * c + 69, Qt::AlignRight},
        {"Binance", 3 * c + 74, 4 * c + 69, Qt::AlignRight},
        {"Bybit", 4 * c + 74, 5 * c + 69, Qt::AlignRight},
        {"Last", 5 * c + 74, 5 * c + 153, Qt::AlignRight},
        {"Next", 5 * c + 158, 5 * c + 231, Qt::AlignRight},
    };
    for (const Heading& hd : headings)
        p.drawText(side.box(QRect(QPoint(hd.from, y0), QPoint(hd.to, y0 + 13))),
                   side.align(hd.align | Qt::AlignVCenter), tr_(hd.title));
    p.setPen(kBorder);
    const QRect rule = side.box(QRect(QPoint(10, y0 + 14), QPoint(5 * c + 236, y0 + 14)));
    p.drawLine(rule.topLeft(), rule.topRight());

    // Bars are relative to the largest rate on screen: with 0.0004 and -0.0001 they fill 1.0 and
    // 0.25. When all rates are practically zero the scale becomes 1, which avoids a division by
    // zero and leaves the bars empty.
    double scale = 0;
    for (const Row& r : m_rows)
        scale = std::max(scale, std::fabs(r.fund8h));
    if (scale < 1e-9)
        scale = 1;

    QFont body = p.font();
    body.setWeight(QFont::Normal);
    body.setPointSizeF(8.5);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    const auto cell = [&](int from, int to, int top) {
        return side.box(QRect(QPoint(from, top), QPoint(to, top + 16)));
    };
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // An unknown rate is a muted "-", kept apart from a known rate of zero, which is printed as a
    // figure.
    const auto venue = [&](bool known, double rate, int from, int to, int top) {
        p.setPen(known ? fundingRateColour(rate) : kTextMuted);
        p.drawText(cell(from, to, top), right,
                   known ? numtext::asprintfPlusOnZero("%+.4f%%", rate * 100.0) : QStringLiteral("-"));
    };
    // The boxes are placed already, so each row's cells are drawn left to right: a signed rate
    // keeps its sign in front ("+0.0412%") on an Arabic desk, as on the panels painted on a pixmap.
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    int t = y0 + 16;
    // The last 17 pixels belong to the footer. Rows that do not fit are left out, and given the
    // sort these are the smallest rates.
    for (int i = 0; i < m_rows.size() && t + 17 <= H - 17; ++i, t += 17) {
        const Row& r = m_rows[i];
        dense::flashRow(p, side.box(QRect(QPoint(10, t), QPoint(5 * c + 235, t + 16))), i, m_flashes.endMs(r.symbol),
                        m_flashes.direction(r.symbol), now);
        const QColor rateColour = fundingRateColour(r.fund8h);
        p.setFont(bold);
        p.setPen(kAccent);
        p.drawText(cell(14, 71, t), side.align(Qt::AlignLeft | Qt::AlignVCenter), r.symbol);
        p.setFont(body);
        // The bar goes down before the text so that the figure stays readable on top. Its length
        // shows only the size of the rate; the sign shows in the colour and the figure.
        side.paintTurned(p, QRect(QPoint(74, t), QPoint(c + 73, t + 16)),
                         [&](const QRect& bar) { dense::dataBar(p, bar, std::fabs(r.fund8h) / scale, rateColour); });
        p.setPen(rateColour);
        p.drawText(cell(74, c + 67, t), right, numtext::asprintfPlusOnZero("%+.4f%%", r.fund8h * 100.0));
        p.drawText(cell(c + 74, 2 * c + 67, t), right, numtext::asprintfPlusOnZero("%+.1f%%", r.apr * 100.0));
        venue(r.hasOkx, r.okx, 2 * c + 74, 3 * c + 67, t);
        venue(r.hasBinance, r.binance, 3 * c + 74, 4 * c + 67, t);
        venue(r.hasBybit, r.bybit, 4 * c + 74, 5 * c + 67, t);
        p.setPen(kTextPrimary);
        p.drawText(cell(5 * c + 74, 5 * c + 151, t), right,
                   r.last <= 0 ? QStringLiteral("-") : outside::perpPriceText(r.last));
        // The test covers both an unknown time (0) and one that passed since the last tick, so the
        // countdown never receives a negative remainder.
        p.setPen(kTextMuted);
        p.drawText(cell(5 * c + 158, 5 * c + 229, t), right,
                   r.nextFundingMs > now ? fundingCountdown(r.nextFundingMs - now) : QStringLiteral("-"));
    }
    // Put back before the footer, which is to be drawn in the desk's own direction.
    p.setLayoutDirection(desk);
    dense::legendFooter(p, QRect(0, 0, W, H), QStringLiteral("Perpetual funding rates across major venues"),
                        {{QStringLiteral("longs crowded"), kShort},
                         {QStringLiteral("shorts crowded"), kLong},
                         {QStringLiteral("symbol"), kAccent}});
}

} // namespace quorvane
