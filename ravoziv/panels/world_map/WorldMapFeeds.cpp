// The world map's dedicated feeds: the table of what is asked where and when, a fetcher per
// feed, and which feeds failed or answered, so a failed feed is asked again and says so.
#include "panels/world_map/WorldMapFeeds.h"

#include "core/Logging.h"
#include "data/PanelDataFetcher.h"

namespace quorvane::worldmap {

// The dedicated feeds, in the order fetchStatic and refresh ask them.
const std::vector<FeedRow>& feedTable() {
    using S = FeedSchedule;
    // Built on the first call and shared from then on. A row's position is the feed's identity:
    // the flags, the fetchers and the index in the fetched signal all use it. Each parser has the
    // same signature, and only the macro indices and the FX matrix use the mode. The vessels row
    // has a null parser, so code that applies a reply has to test for one before calling it.
    static const std::vector<FeedRow> table = {
        {"shipping lanes", "/map-data/shipping-lanes.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::lanes(d, b); }},
        {"semiconductor fabs", "/map-data/fabs.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::fabs(d, b); }},
        {"refineries", "/map-data/refineries.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::refineries(d, b); }},
        {"LNG terminals", "/map-data/lng-terminals.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::lngTerminals(d, b); }},
        {"airports", "/map-data/airports.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::airports(d, b); }},
        {"country ETFs", "/map-data/country-etfs.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::etfs(d, b); }},
        {"World Bank indicators", "/api/panels/world-map/worldbank", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::worldBank(d, b); }},
        {"sanctions by country", "/map-data/sanctions.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::sanctions(d, b); }},
        {"facility tickers", "/map-data/facility-tickers.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::tickers(d, b); }},
        {"trade flows", "/map-data/trade-flows.json", S::Once,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::tradeFlows(d, b); }},
        {"geopolitical events", "/api/panels/world-map/events", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::events(d, b); }},
        {"earthquakes", "/api/panels/world-map/earthquakes", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::quakes(d, b); }},
        {"storms", "/api/panels/world-map/storms", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::storms(d, b); }},
        {"wildfires", "/api/panels/world-map/wildfires", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::fires(d, b); }},
        {"volcanoes", "/api/panels/world-map/volcanoes", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::volcanoes(d, b); }},
        {"vessels", "/api/panels/world-map/vessels", S::EveryMinute, nullptr},
        {"sanctioned vessels", "/api/panels/world-map/sanctioned-vessels", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::sanctionedVessels(d, b); }},
        {"sanctions events", "/api/panels/world-map/sanctions-events", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::sanctionEvents(d, b); }},
        {"US rates", "/api/panels/world-map/rates", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::rates(d, b); }},
        {"CO2", "/api/panels/world-map/co2", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::co2(d, b); }},
        {"space weather", "/api/panels/world-map/space-weather", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::spaceWeather(d, b); }},
        {"ENSO", "/api/panels/world-map/enso", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::enso(d, b); }},
        {"gas storage", "/api/panels/world-map/gas-storage", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::gas(d, b); }},
        {"COT positioning", "/api/panels/world-map/cot", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int) { return feeds::cot(d, b); }},
        {"macro indices", "/api/panels/macro-indices", S::EveryMinute,
         [](WorldMapData& d, const QByteArray& b, int mode) { return feeds::indices(d, b, mode); }},
        {"FX matrix", "/api/panels/fx-matrix", S::Fx,
         [](WorldMapData& d, const QByteArray& b, int mode) { return feeds::fxMatrix(d, b, mode); }},
    };
    // The reference stays valid for the rest of the program and the rows do not change, so an
    // index or a path pointer taken from the table can be kept.
    return table;
}

// Creates one fetcher per row and ties its two outcomes to the row's flags. The fetchers are
// children of this object, so Qt deletes them with it.
MapFeeds::MapFeeds(QObject* parent) : QObject(parent) {
    const std::vector<FeedRow>& table = feedTable();
    // Both flag lists get their full size before any handler is connected, since the handlers
    // index them directly.
    m_failed.assign(table.size(), false);
    m_answered.assign(table.size(), false);
    for (size_t i = 0; i < table.size(); ++i) {
        auto* fetcher = new PanelDataFetcher(this);
        // The index is captured by value, because the loop variable is gone when a reply arrives.
        // The flags are set before the signal, so a directly connected slot that calls failed()
        // sees the new state. Any fetched reply counts as answered; whether its bytes parse is not
        // looked at here.
        connect(fetcher, &PanelDataFetcher::fetched, this, [this, i](const QByteArray& bytes) {
            m_failed[i] = false;
            m_answered[i] = true;
            emit fetched(int(i), bytes);
        });
        // A failed feed is asked again at the next round and says so on the map, rather than
        // leaving a layer silently empty for the life of the window.
        connect(fetcher, &PanelDataFetcher::failed, this, [this, i](const QString& reason) {
            // Logs only the first failure of a run: ten failed rounds give one line, and a reply
            // in between allows the next line. failedChanged is still emitted for each failure.
            if (!m_failed[i])
                logFormatted(LogLevel::Warn, "world map: feed {} failed ({})", feedTable()[i].path,
                             reason.toStdString());
            m_failed[i] = true;
            emit failedChanged();
        });
        // Appended in the table's order, which is what makes m_fetchers[i] the fetcher of row i.
        m_fetchers.push_back(fetcher);
    }
}

// An index outside the table is ignored. The flags are left alone, so while a request is under way
// failed() still gives the last outcome.
void MapFeeds::request(size_t index) {
    if (index < m_fetchers.size() && m_fetchers[index])
        m_fetchers[index]->fetch(QLatin1String(feedTable()[index].path), kMapFetchTimeoutMs);
}

// Tells how the feed's latest finished request ended: true from a failure until the next reply. A
// path that is not in the table reads as not failed, and so does a feed that has had no outcome
// yet.
bool MapFeeds::failed(const QString& path) const {
    const std::vector<FeedRow>& table = feedTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (path == QLatin1String(table[i].path))
            return m_failed[i];
    return false;
}

// Asks each once-feed a single time; a retry after a failure comes from refresh, not from here.
void MapFeeds::fetchStatic() {
    const std::vector<FeedRow>& table = feedTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].schedule == FeedSchedule::Once)
            request(i);
}

// Asks the FX rows outside the regular round, so their figures need not wait for the next refresh.
void MapFeeds::fetchFx() {
    const std::vector<FeedRow>& table = feedTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].schedule == FeedSchedule::Fx)
            request(i);
}

// One round of requests. The caller decides through fx whether the FX matrix is part of it; with
// false it is left out even if it failed last time.
void MapFeeds::refresh(bool fx) {
    const std::vector<FeedRow>& table = feedTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // For a once-feed both flags matter. One still waiting for its first reply has neither set
        // and is not asked twice; one that failed has m_failed alone and is asked; after a reply
        // m_answered stays true and it is left alone from then on.
        const bool ask = table[i].schedule == FeedSchedule::EveryMinute ||
                         (table[i].schedule == FeedSchedule::Fx && fx) ||
                         // A once-feed that failed is asked at every round until it answers.
                         (table[i].schedule == FeedSchedule::Once && m_failed[i] && !m_answered[i]);
        if (ask)
            request(i);
    }
}

} // namespace quorvane::worldmap
