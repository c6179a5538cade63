// The replay ladder's book: recorded snapshots as they play and their measured cadence, an
// empty price grid while no recorded book applies, the strip that says which of the two the
// trader watches, and the chart's depth heat seeded from the window's resting liquidity.
#include "film/FilmBook.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "chart/ChartParts.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ChartLayerList.h"
#include "core/numtext.h"
#include "data/replay/ReplayFeed.h"
#include "film/FilmKit.h"
#include "market/Instruments.h"
#include "market/PriceKey.h"
#include "orderflow/LadderWidget.h"
#include "services/ReplyReader.h"

namespace quorvane {

namespace {

// Levels on each side of the centre, so a grid has 80 in all.
constexpr int kGridLevels = 40;
// Smaller than kGridLevels, so the grid is laid again while there are still levels ahead of the
// price: at 12 ticks off centre, 28 remain on the near side.
constexpr int kGridRecentreTicks = 12;
// Caps the sorting done for each snapshot. Once it is reached the measured cadence stays as it is
// until resetBook.
constexpr qsizetype kMaxCadenceSamples = 256;
constexpr int64_t kEpisodeGapMs = 5000;
// A print this long after the last recorded book, and three of the book's own steps, finds the
// book stale: the market moved and the recording did not.
constexpr int64_t kBookGapMs = 5000;

// One stretch of time a price rested in the book, with the largest size seen. A t0 of 0 marks an
// entry not yet used, which works because only snapshots with a time above 0 are accepted.
struct Ep {
    int64_t t0 = 0;
    int64_t t1 = 0;
    int size = 0;
};

} // namespace

FilmBook::FilmBook(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts) {}

// Raising the generation makes a heat reply still under way for the former session drop out when
// it arrives. The fixture is cleared here, so setFixture has to come after this call.
void FilmBook::newSession() {
    ++m_heatGen;
    m_heatEpisodesSeeded = 0;
    m_fixture.clear();
}

// Clears the book and its cadence but leaves the heat key alone, so replaying the same window does
// not seed the heat twice. The first snapshot has no predecessor to measure from, hence the skip
// flag starts set.
void FilmBook::resetBook() {
    m_gridCentre = 0;
    m_loaded = false;
    m_snapshotsApplied = 0;
    m_lastSnapshotMs = 0;
    m_stepSamples.clear();
    m_skipNextStep = true;
    m_stepMs = 0;
    m_stale = false;
    showStrip();
}

// `force` lifts only the check for a loaded book; a price still near the centre lays no new grid
// unless forgetGrid has cleared it.
void FilmBook::ensureGrid(double price, bool force, const QString& symbol, double& tick) {
    // 0 is no print yet; crude's prints below zero are prices the grid follows through.
    if (!std::isfinite(price) || !isMarketPriceOf(price, symbol) || (m_loaded && !force))
        return;
    // Measured in the tick of the grid already laid. With a tick of 0.25 the limit is 3 points:
    // round a centre of 5000, a price of 5002.75 keeps the grid and 5003 lays a new one.
    if (m_gridCentre != 0 && std::fabs(price - m_gridCentre) < kGridRecentreTicks * tick)
        return;
    tick = tickSizeForSymbol(symbol);
    m_gridCentre = price;
    QJsonArray bids, asks;
    // Starting at 1 leaves the centre price itself without a level. Sizes are 0, so the ladder
    // gets prices to show but no liquidity that was not recorded.
    for (int i = 1; i <= kGridLevels; ++i) {
        bids.append(QJsonObject{{QStringLiteral("price"), price - i * tick}, {QStringLiteral("size"), 0}});
        asks.append(QJsonObject{{QStringLiteral("price"), price + i * tick}, {QStringLiteral("size"), 0}});
    }
    const QJsonObject grid{{QStringLiteral("symbol"), symbol},
                           {QStringLiteral("bids"), bids},
                           {QStringLiteral("asks"), asks},
                           {QStringLiteral("timestamp"), double(m_parts.feed->cursorUs() / 1000)}};
    m_parts.ladder->ingestDepthSnapshot(symbol, grid, false);
}

// Feeds the ladder first, then measures the distance from the previous snapshot. The strip is
// redrawn only when the rounded cadence changes or a stale book comes back to life.
void FilmBook::takeSnapshot(const QString& symbol, const QJsonObject& payload, qint64 tMs) {
    m_parts.ladder->ingestDepthSnapshot(symbol, payload, false);
    ++m_snapshotsApplied;
    // The flag is used up by this snapshot whether or not a sample would have been taken, so one
    // seek drops one interval. Equal or backward times add no sample either.
    const bool skip = std::exchange(m_skipNextStep, false);
    if (!skip && m_lastSnapshotMs >= 1 && tMs > m_lastSnapshotMs && m_stepSamples.size() < kMaxCadenceSamples) {
        m_stepSamples.append(tMs - m_lastSnapshotMs);
        const int64_t cadence = measuredStepMs();
        if (cadence != m_stepMs) {
            m_stepMs = cadence;
            showStrip();
        }
    }
    m_lastSnapshotMs = tMs;
    if (std::exchange(m_stale, false))
        showStrip();
}

void FilmBook::takePrint(qint64 tMs) {
    if (!m_loaded || m_lastSnapshotMs < 1)
        return;
    // A slow book gets more patience: steps of 2000 ms allow 6000 ms of silence, while steps of
    // 100 ms or an unknown cadence of 0 allow 5000. A later print within the limit clears the mark
    // again.
    const bool stale = tMs - m_lastSnapshotMs > std::max(kBookGapMs, 3 * m_stepMs);
    if (stale == m_stale)
        return;
    m_stale = stale;
    showStrip();
}

// Takes the list by value because it sorts it, which leaves the caller's samples in order of
// arrival. Fewer than four samples are too few to judge and give 0.
int64_t FilmBook::cadenceOf(QList<int64_t> samples) {
    if (samples.size() < 4)
        return 0;
    std::sort(samples.begin(), samples.end());
    const int64_t m = samples.at(samples.size() / 2);
    if (m < 1)
        return 0;
    // Agreement means within a fifth of the median, kept in whole numbers: for a median of 100 ms,
    // intervals from 80 to 120 count.
    const qsizetype agree =
        std::count_if(samples.cbegin(), samples.cend(), [m](int64_t v) { return 5 * std::llabs(v - m) <= m; });
    // Fewer than four in five near the median: the book arrives irregularly.
    if (5 * agree < 4 * samples.size())
        return 0;
    // Rounds to the nearest 10 ms below a second and to the nearest 100 ms from there on, so small
    // jitter does not keep changing the strip: 97 becomes 100 and 1460 becomes 1500.
    if (m < 1000)
        return (m + 5) - (m + 5) % 10;
    return (m + 50) / 100 * 100;
}

// The flag is set before the strip and the heat, since the strip's text depends on it and the
// heat's reply is ignored while it is false.
void FilmBook::takeLoaded(int snapCount, const QString& symbol) {
    m_loaded = snapCount > 0;
    showStrip();
    if (m_loaded)
        seedHeat(symbol);
}

// The order of the cases matters: no book outranks a stale one, and a stale one outranks the
// cadence, so a measured step is not shown for a book that has stopped.
void FilmBook::showStrip() {
    if (!m_loaded) {
        m_parts.strip->setText(tr_("TAPE REPLAY — no historical book · executed flow only"));
        return;
    }
    if (m_stale) {
        // The sizes on the ladder are that book's, not the market the prints trade in.
        const QString since =
            displayDateTime(QDateTime::fromMSecsSinceEpoch(m_lastSnapshotMs)).toString(QStringLiteral("HH:mm:ss"));
        m_parts.strip->setText(tr_("BOOK GAP · nothing recorded since %1 · the ladder holds that book").arg(since));
        return;
    }
    QString cadence;
    if (m_stepMs < 1)
        cadence = QStringLiteral("stepped snapshots");
    else if (m_stepMs < 1000)
        cadence = QStringLiteral("book steps ~%1 ms").arg(m_stepMs);
    else
        cadence = QStringLiteral("book steps ~%1 s").arg(numtext::number(double(m_stepMs) / 1000.0, 'f', 1));
    QString text = QStringLiteral("HISTORICAL BOOK · %1 · executed flow live").arg(cadence);
    if (m_parts.feed->isDepthTruncated())
        text += QStringLiteral(" · PARTIAL");
    m_parts.strip->setText(text);
}

void FilmBook::seedHeat(const QString& symbol) {
    ChartParts* chart = m_parts.chart;
    ReplayFeed* feed = m_parts.feed;
    if (!chart || !feed)
        return;
    const int64_t from = feed->fromMs(), to = feed->toMs();
    const QString key = QStringLiteral("%1#%2#%3").arg(symbol, QString::number(from), QString::number(to));
    // Once per window, also across attempts: the key is kept when a session starts again.
    if (key == m_heatKey)
        return;
    // Kept before the request goes out, so another load of the same window while the reply is
    // under way asks for nothing more.
    m_heatKey = key;
    // A fixture brings its own book, so its episodes are worked out here and no request is made,
    // even when it yields none.
    if (!m_fixture.isEmpty()) {
        const QJsonArray episodes = episodesOf(m_fixture, canTradeBelowZero(symbol));
        if (!episodes.isEmpty()) {
            chart->layers().get<DepthHeatLayer>().seedHeatHistory(episodes);
            m_heatEpisodesSeeded += int(episodes.size());
        }
        return;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), symbol);
    query.addQueryItem(QStringLiteral("from"), QString::number(from));
    query.addQueryItem(QStringLiteral("to"), QString::number(to));
    QNetworkReply* reply = m_parts.net->get(film::filmRequest(QStringLiteral("/replay/depth/episodes"), query));
    const int64_t gen = m_heatGen;
    // The episodes overlapping the window are picked out on the reader's pool.
    auto parse = [from, to](const QByteArray& body) {
        QJsonArray overlapping;
        const QJsonObject o = QJsonDocument::fromJson(body).object();
        if (o.contains(QLatin1String("error")))
            return overlapping;
        for (const QJsonValue& v : o.value(QStringLiteral("episodes")).toArray()) {
            const QJsonObject e = v.toObject();
            // Both ends are inclusive, so an episode that began before the window or outlasts it
            // still counts as long as they touch.
            if (int64_t(e.value(QStringLiteral("t1")).toDouble()) >= from &&
                int64_t(e.value(QStringLiteral("t0")).toDouble()) <= to)
                overlapping.append(e);
        }
        return overlapping;
    };
    replyreader::readParsed(reply, ReplyKind::ReplayDepth, this, parse,
                            [this, gen](const ReplyEnd& end, const QJsonArray& overlapping) {
                                // The reply may arrive after a new session or a reset, so the
                                // generation it was asked under and the loaded flag are checked
                                // before the chart is touched.
                                if (gen != m_heatGen || !m_loaded || !end.ok())
                                    return;
                                if (m_parts.chart && !overlapping.isEmpty()) {
                                    m_parts.chart->layers().get<DepthHeatLayer>().seedHeatHistory(overlapping);
                                    m_heatEpisodesSeeded += int(overlapping.size());
                                }
                            });
}

// One pass over the snapshots, one lookup per level: a price that shows again within five
// seconds continues its episode, whichever side it shows on.
QJsonArray FilmBook::episodesOf(const QByteArray& body, bool belowZero) {
    QJsonArray out;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject() || doc.object().contains(QLatin1String("error")))
        return out;
    std::unordered_map<int64_t, Ep> open;
    // Times go out as doubles, the number type of JSON; the bound on accepted times below keeps
    // them within what a double holds exactly.
    const auto emitEpisode = [&out](int64_t key, const Ep& e) {
        out.append(QJsonObject{{QStringLiteral("p"), keyPrice(key)},
                               {QStringLiteral("s"), e.size},
                               {QStringLiteral("t0"), double(e.t0)},
                               {QStringLiteral("t1"), double(e.t1)}});
    };
    int64_t lastAccepted = 0;
    const QLatin1String priceField("price"), sizeField("size");
    for (const QJsonValue& sv : doc.object().value(QLatin1String("snapshots")).toArray()) {
        const QJsonObject snap = sv.toObject();
        const double rawT = snap.value(QLatin1String("t")).toDouble();
        // The range check comes before the cast because converting a double too large for int64_t
        // is undefined. A bad time becomes 0 and the snapshot is dropped below.
        const int64_t t = std::isfinite(rawT) && std::fabs(rawT) < 9e15 ? int64_t(rawT) : 0;
        const QJsonArray bids = snap.value(QLatin1String("bids")).toArray();
        const QJsonArray asks = snap.value(QLatin1String("asks")).toArray();
        // Times may repeat but not go back, which keeps t1 from falling behind t0. A snapshot with
        // both sides empty is passed over without moving lastAccepted.
        if (t <= 0 || t < lastAccepted || (bids.isEmpty() && asks.isEmpty()))
            continue;
        for (const QJsonArray* side : {&bids, &asks}) {
            for (const QJsonValue& lv : *side) {
                const QJsonObject level = lv.toObject();
                const double price = level.value(priceField).toDouble();
                const double size = level.value(sizeField).toDouble();
                // Writing the test as !(size > 0) also turns away NaN, and the limit of 2e9 keeps
                // the rounded size within an int.
                if (!isMarketPrice(price, belowZero) || !(size > 0) || std::fabs(price) > 1e12 || size > 2e9)
                    continue;
                const int q = int(std::llround(size));
                Ep& e = open[priceKey(price)];
                // Seen at 1000 with size 5 and at 4000 with size 9, a price holds one episode from
                // 1000 to 4000 of size 9. Seen next at 9001 it is 5001 ms late, so that episode is
                // emitted and a new one starts.
                if (e.t0 == 0) {
                    e = {t, t, q};
                } else if (t - e.t1 <= kEpisodeGapMs) {
                    e.t1 = t;
                    e.size = std::max(e.size, q);
                } else {
                    emitEpisode(priceKey(price), e);
                    e = {t, t, q};
                }
            }
        }
        lastAccepted = t;
    }
    // What is still open at the end is emitted too. The map has no fixed order, so the result is
    // not sorted by time or price.
    for (const auto& [key, e] : open)
        emitEpisode(key, e);
    return out;
}

} // namespace quorvane
