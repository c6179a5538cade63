// The world map's dedicated feeds (events, hazards, shipping, facilities, rates, positioning,
// indices, FX): where each is asked, when, and how its reply is read into the map's data.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

#include "panels/world_map/WorldMapParsers.h"
#include "panels/world_map/WorldMapRecords.h"

namespace quorvane {

class PanelDataFetcher;

namespace worldmap {

enum class FeedSchedule { Once, EveryMinute, Fx };

// A dedicated feed: where it is asked, when, and which parser reads it into the map's data (with
// the choropleth mode shown); none for a feed the map parses on its own thread.
struct FeedRow {
    const char* name;
    const char* path;
    FeedSchedule schedule;
    ParseResult (*parse)(WorldMapData& data, const QByteArray& bytes, int choroplethMode);
};
const std::vector<FeedRow>& feedTable();

// A fetcher per feed of the table, and whether its latest request failed and whether it ever
// answered.
class MapFeeds : public QObject {
    Q_OBJECT
public:
    explicit MapFeeds(QObject* parent = nullptr);

    // The feeds asked once.
    void fetchStatic();
    // The FX feeds, now (the FX choropleth was chosen before they answered).
    void fetchFx();
    // The minute's round: the every-minute feeds, the FX feed while `fx`, and each once-feed
    // that failed and has never answered.
    void refresh(bool fx);
    // Whether the latest request of the feed at `path` failed.
    bool failed(const QString& path) const;

signals:
    // The reply of the feed at `index` of the table.
    void fetched(int index, const QByteArray& bytes);
    // A feed failed: the map says so.
    void failedChanged();

private:
    void request(size_t index);

    std::vector<PanelDataFetcher*> m_fetchers;
    std::vector<bool> m_failed;
    std::vector<bool> m_answered;
};

} // namespace worldmap
} // namespace quorvane
