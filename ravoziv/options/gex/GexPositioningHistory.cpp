// The stored gamma level's positioning statistics, asked for the gamma symbol of the panel's
// symbol (a panel on ESZ5 or MES gets its root's).
#include "options/gex/GexPositioningHistory.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "options/gex/GexLadderHistory.h"

namespace quorvane {
namespace {

// Keeps one book's positioning statistics and limits how often they are asked for. The refresh
// method sends a request when none is out and the last accepted result is five minutes old, and
// remembers the symbol it was for; take or takeFailure then accepts the result only if the panel
// is still on that symbol. Both stamp the wall time and the steady time, and only the steady one
// drives the waiting. Whole numbers arrive as JSON doubles and are cut to integers, which is exact
// up to 2^53.
int64_t wholeOf(const QJsonValue& v) { return static_cast<int64_t>(v.toDouble()); }

} // namespace

GexPositioningHistory::GexPositioningHistory(QObject* parent) : QObject(parent) {}

int64_t GexPositioningHistory::dueInMs() const {
    // With no result yet the wait is 0. A result taken 120000 ms ago leaves 180000 ms, and one
    // older than 300000 ms is held at 0 rather than going negative.
    return m_fetchedSteadyMs ? std::max<int64_t>(0, 300000 - (m_steady() - *m_fetchedSteadyMs)) : 0;
}

void GexPositioningHistory::refresh(int64_t nowMs, const QString& symbol) {
    if (m_inFlight)
        return;
    if (dueInMs() > 0)
        return;
    m_inFlight = true;
    // Recorded at sending time, because take and takeFailure compare it with the symbol the panel
    // shows when the result arrives.
    m_symbol = symbol;
    if (!m_fetcher) {
        m_fetcher = new PanelDataFetcher(this);
        connect(m_fetcher, &PanelDataFetcher::fetched, this, &GexPositioningHistory::fetched);
        connect(m_fetcher, &PanelDataFetcher::failed, this, &GexPositioningHistory::failed);
    }
    m_fetcher->fetch(QStringLiteral("/api/gex/positioning-stats?symbol=%1")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(GexLadderHistory::storedSymbol(symbol)))),
                     9000);
}

bool GexPositioningHistory::take(const QByteArray& bytes, const QString& symbol, int64_t nowMs) {
    m_inFlight = false;
    // A result for a previous symbol frees the slot but sets no stamp, so it does not by itself
    // hold back the new symbol's first request for five minutes.
    if (m_symbol.compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (!GexLadderHistory::sameBook(o.value(QLatin1String("symbol")).toString(), symbol))
        return false;
    m_fetchedAtMs = nowMs;
    m_fetchedSteadyMs = m_steady();
    gexprofile::PosHistStats& h = m_stats;
    // The stats object is reused, so the old horizons must go before the loop appends the new
    // ones.
    h.horizons.clear();
    h.found = o.value(QLatin1String("found")).toBool(false);
    h.computedMs = wholeOf(o.value(QLatin1String("computedMs")));
    h.lookbackDays = o.value(QLatin1String("lookbackDays")).toInt(0);
    h.bandPct = o.value(QLatin1String("bandPct")).toDouble(0);
    h.minSamples = wholeOf(o.value(QLatin1String("minSamples")));
    h.minEpisodes = wholeOf(o.value(QLatin1String("minEpisodes")));
    for (const QJsonValue& v : o.value(QLatin1String("horizons")).toArray()) {
        const QJsonObject z = v.toObject();
        gexprofile::PosHistHorizon hz;
        hz.horizonMin = z.value(QLatin1String("horizonMin")).toInt();
        if (hz.horizonMin <= 0)
            continue;
        hz.n = wholeOf(z.value(QLatin1String("n")));
        hz.episodes = wholeOf(z.value(QLatin1String("episodes")));
        hz.enough = z.value(QLatin1String("enough")).toBool(false);
        // Without enough samples the median, quartiles and share are not read and keep their
        // defaults; the horizon itself is still listed with its counts.
        if (hz.enough) {
            hz.medianMove = z.value(QLatin1String("medianMove")).toDouble();
            hz.q25 = z.value(QLatin1String("q25")).toDouble();
            hz.q75 = z.value(QLatin1String("q75")).toDouble();
            hz.upShare = z.value(QLatin1String("upShare")).toDouble();
        }
        h.horizons.append(hz);
    }
    h.status = h.found ? QString() : tr_("no stored gamma level yet");
    return true;
}

bool GexPositioningHistory::takeFailure(const QString& error, const QString& symbol, int64_t nowMs) {
    m_inFlight = false;
    if (m_symbol.compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    m_fetchedAtMs = nowMs;
    // A failure starts the five-minute wait as well, so a failing service is not asked again on
    // each refresh.
    m_fetchedSteadyMs = m_steady();
    m_stats.horizons.clear();
    m_stats.found = false;
    // A service without the statistics (404, 503) leaves the box quiet rather than in error.
    const int status = m_fetcher ? m_fetcher->lastHttpStatus() : 0;
    m_stats.status = status == 404 || status == 503 ? QString() : tr_("history unavailable (%1)").arg(error);
    return true;
}

void GexPositioningHistory::clear() {
    m_stats = gexprofile::PosHistStats{};
    m_fetchedAtMs = 0;
    // Makes the next request due at once. The in-flight flag is left alone: a request still out
    // keeps refresh waiting until its result comes in and clears the flag.
    m_fetchedSteadyMs.reset();
    m_symbol.clear();
}

} // namespace quorvane
