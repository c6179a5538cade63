// The crypto options book: its fetch cycle and ingest here, its painting and selector in
// DeribitOptionsWindow_Paint.cpp.
#include "panels/xasset/DeribitOptionsWindow.h"

#include <QHash>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "data/feeds/ByodFetcher.h"
#include "data/feeds/OptionBookRows.h"
#include "panels/xasset/OutsidePanelFrame.h"
#include "panels/xasset/OutsideSources.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

// One listed option that carries a mark IV. markIv is in percent, as 55 for 55%, and is divided by
// 100 before it enters the gamma sum.
struct BookQuote {
    double strike = 0;
    double markIv = 0;
    double oi = 0;
    double underlying = 0;
    bool call = false;
};

// What one expiry code gathers over the reply. oiSum takes in rows without a mark IV, while quotes
// holds only marked rows, so the two need not agree. An instant of 0 means the date did not read,
// and a forward of 0 that no row gave an underlying.
struct BookExpiry {
    double oiSum = 0;
    double forward = 0;
    int64_t instant = 0;
    std::vector<BookQuote> quotes;
};

} // namespace

DeribitOptionsWindow::DeribitOptionsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new ByodFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(360, 280);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The names serve both as request tags and as the currency asked for, so they must be set
    // before refresh() runs below.
    m_btc.name = QStringLiteral("BTC");
    m_eth.name = QStringLiteral("ETH");
    outside::wireOutsidePanel(this, m_fetcher, m_refreshTimer, 60000);
    refresh();
}

QUrl DeribitOptionsWindow::bookUrl(const QString& currency) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("kind"), QStringLiteral("option"));
    q.addQueryItem(QStringLiteral("currency"), currency);
    return outside::urlOf(outside::Source::Deribit, QStringLiteral("/api/v2/public/get_book_summary_by_currency"), q);
}

void DeribitOptionsWindow::refresh() {
    markContentDirty();
    for (const Ccy* c : {&m_btc, &m_eth})
        m_fetcher->get(c->name, bookUrl(c->name));
}

// The tag is the currency name given to get() in refresh(); a reply with another tag changes
// neither currency.
void DeribitOptionsWindow::onFetched(const QString& tag, const QByteArray& body) {
    if (tag == m_btc.name)
        ingest(m_btc, body);
    else if (tag == m_eth.name)
        ingest(m_eth, body);
    markContentDirty();
}

// Only the answered flag falls. Expiries, spot and ladder stay from the last good reply, so the
// views go on drawing them while the title band tells the source's state.
void DeribitOptionsWindow::onFailed(const QString& tag, const QString&) {
    if (tag == m_btc.name)
        m_btc.answered = false;
    else if (tag == m_eth.name)
        m_eth.answered = false;
    markContentDirty();
}

void DeribitOptionsWindow::ingest(Ccy& ccy, const QByteArray& body) {
    // Set before parsing, so a reply with no rows still counts as an answer. The early return then
    // leaves the earlier expiries and ladder in place.
    ccy.answered = true;
    const std::vector<OptionBookRow> result = readOptionBookRows(body);
    if (result.empty()) {
        m_fetcher->markProblem(ccy.name, QStringLiteral("empty result"));
        return;
    }

    QHash<QString, BookExpiry> expiries;
    int optionRows = 0, markedRows = 0;
    for (const OptionBookRow& row : result) {
        // A name must read as currency, expiry, strike and side, such as BTC-CODE-60000-C. Rows of
        // another shape are passed over and do not count as option rows.
        const QList<QStringView> parts = QStringView(row.instrument).split(QLatin1Char('-'));
        if (parts.size() != 4)
            continue;
        bool ok = false;
        const double strike = parts[2].toDouble(&ok);
        // Written as a negated test so that a NaN is refused along with zero and negative strikes.
        if (!ok || !(strike > 0))
            continue;
        const QString code = parts[1].toString();
        const bool call = parts[3] == QLatin1String("C");
        const double markIv = row.markIv;
        const double oi = row.openInterest;
        const double underlying = row.underlying;
        ++optionRows;
        auto it = expiries.find(code);
        if (it == expiries.end()) {
            it = expiries.insert(code, BookExpiry{});
            it->instant = deribit::expiryUnixSecs(deribit::expiryDate(code));
        }
        it->oiSum += oi;
        // The first positive underlying in reply order stands as the forward for the whole expiry.
        if (underlying > 0 && !(it->forward > 0))
            it->forward = underlying;
        if (markIv > 0) {
            it->quotes.push_back({strike, markIv, oi, underlying, call});
            ++markedRows;
        }
    }

    const int64_t now = fixedOrWallNowMs() / 1000;
    QList<Expiry> rows;
    int32_t unread = 0;
    for (auto it = expiries.cbegin(); it != expiries.cend(); ++it) {
        const BookExpiry& e = it.value();
        if (e.quotes.empty())
            continue;
        // Tested before the settlement check, since an instant of 0 would otherwise pass for long
        // settled and drop out uncounted.
        if (e.instant == 0) {
            ++unread;
            continue;
        }
        if (now >= e.instant + deribit::kSettleGraceSecs)
            continue;
        if (!(e.forward > 0)) {
            ++unread;
            continue;
        }
        // The listed strike nearest the forward. On a tie the one met first stays: forward 61000
        // between 60000 and 62000 keeps whichever the reply gave first.
        double atm = e.quotes.front().strike;
        for (const BookQuote& q : e.quotes)
            if (std::fabs(q.strike - e.forward) < std::fabs(atm - e.forward))
                atm = q.strike;
        double ivSum = 0;
        int ivCount = 0;
        for (const BookQuote& q : e.quotes) {
            // Call and put at that strike are averaged without weights: 52 and 54 give 53.
            if (std::fabs(q.strike - atm) <= 1e-6) {
                ivSum += q.markIv;
                ++ivCount;
            }
        }
        // Days are whole and cut towards zero, so 90000 seconds left reads as 1.
        rows.append({it.key(), int32_t((e.instant - now) / 86400), ivCount > 0 ? ivSum / ivCount : 0.0, e.oiSum});
    }
    // The hash gives no order of its own; the front IV below relies on the soonest expiry being
    // first.
    std::sort(rows.begin(), rows.end(), [](const Expiry& a, const Expiry& b) { return a.dte < b.dte; });
    ccy.expiries = rows;
    ccy.unreadExpiries = unread;
    ccy.frontAtmIv = rows.isEmpty() ? 0.0 : rows.first().atmIv;
    ccy.hasTerm = !rows.isEmpty();

    CryptoGammaLadder ladder;
    // Points into the hash, which must not be changed while this is in use.
    const BookExpiry* front = nullptr;
    QString frontCode;
    for (auto it = expiries.cbegin(); it != expiries.cend(); ++it) {
        const BookExpiry& e = it.value();
        if (e.quotes.empty() || e.instant == 0 || e.instant + deribit::kSettleGraceSecs <= now || !(e.forward > 0))
            continue;
        if (!front || e.instant < front->instant) {
            front = &e;
            frontCode = it.key();
        }
    }
    ccy.spot = front ? front->forward : 0.0;
    ladder.spot = ccy.spot;
    ladder.frontExpiry = frontCode;

    std::vector<deribit::Leg> legs;
    std::map<double, CryptoGammaRow> strikes;
    if (ladder.spot > 0) {
        // The band hangs on the front forward for each expiry alike: 60000 admits strikes from
        // 42000 to 78000.
        const double lowK = 0.7 * ladder.spot, highK = 1.3 * ladder.spot;
        for (auto it = expiries.cbegin(); it != expiries.cend(); ++it) {
            const BookExpiry& e = it.value();
            if (e.quotes.empty() || e.instant == 0 || e.instant + deribit::kSettleGraceSecs <= now)
                continue;
            // The floor of one hour keeps the time positive during the settlement grace, when the
            // instant is already past.
            const double years =
                std::max(double(e.instant - now) / deribit::kYearSeconds, 3600.0 / deribit::kYearSeconds);
            bool used = false;
            for (const BookQuote& q : e.quotes) {
                if (q.strike < lowK || q.strike > highK)
                    continue;
                if (!(q.oi > 0)) {
                    ++ladder.noOiLegs;
                    continue;
                }
                if (!(q.underlying > 0))
                    continue;
                // From percent to a fraction, then held within the model's limits. A clamped leg
                // still counts; the tally lets the panel say so.
                double sigma = q.markIv / 100.0;
                if (sigma < deribit::kMinSigma || sigma > deribit::kMaxSigma) {
                    ++ladder.clampedIvLegs;
                    sigma = std::clamp(sigma, deribit::kMinSigma, deribit::kMaxSigma);
                }
                used = true;
                const deribit::Leg leg{q.strike, sigma, q.oi, q.underlying, years, q.call};
                const double exposure = deribit::legExposure(leg);
                // One infinite or NaN exposure would spoil the row, the total and the bar scale.
                if (!std::isfinite(exposure))
                    continue;
                // Legs of different expiries at one strike share a row, and the map hands the rows
                // on in rising strike order.
                CryptoGammaRow& row = strikes[q.strike];
                row.strike = q.strike;
                (q.call ? row.callGamma : row.putGamma) += exposure;
                row.oi += q.oi;
                ++ladder.legs;
                ladder.totalOi += q.oi;
                legs.push_back(leg);
            }
            if (used)
                ++ladder.expiriesUsed;
        }
    }
    // Starting from zero means a major strike is named only when some net has that sign. Equal
    // nets leave the lower strike in place.
    double plusBest = 0, minusBest = 0;
    for (auto& [strike, row] : strikes) {
        row.net = row.callGamma + row.putGamma;
        ladder.netTotal += row.net;
        ladder.maxAbsNet = std::max(ladder.maxAbsNet, std::fabs(row.net));
        if (row.net > plusBest) {
            plusBest = row.net;
            ladder.plusMajorStrike = strike;
        }
        if (row.net < minusBest) {
            minusBest = row.net;
            ladder.minusMajorStrike = strike;
        }
        ladder.rows.append(row);
    }
    ladder.zeroGammaLevel = legs.empty() ? 0.0 : deribit::zeroGammaLevel(legs, ladder.spot);
    // The reasons run in the order the steps above can fail, so the first that fits names the
    // earliest cause of an empty ladder.
    if (!ladder.rows.isEmpty())
        ladder.status = CryptoGammaLadder::Ready;
    else if (optionRows == 0)
        ladder.status = CryptoGammaLadder::NoOptionRows;
    else if (markedRows == 0)
        ladder.status = CryptoGammaLadder::NoMarkIv;
    else if (!(ladder.spot > 0))
        ladder.status = CryptoGammaLadder::NoLiveExpiry;
    else
        ladder.status = CryptoGammaLadder::NoOiInBand;
    ccy.ladder = ladder;

    if (ccy.hasTerm)
        m_fetcher->markUsable(ccy.name);
    else
        m_fetcher->markProblem(ccy.name, QStringLiteral("no expiries in book"));
}

} // namespace quorvane
