// The world map's parse thread: the replies that are large (a generic layer's points, the
// vessels) are read here rather than on the GUI thread, and their results go back to the map
// by queued signal. It reads only what each call hands it and keeps nothing between calls.
#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

#include "panels/world_map/WorldMapParsers.h"
#include "panels/world_map/WorldMapRecords.h"

namespace quorvane {

class WorldMapParseWorker : public QObject {
    Q_OBJECT
public:
    using LayerResult = std::shared_ptr<worldmap::GLayer>;
    using VesselResult = std::shared_ptr<worldmap::feeds::VesselList>;

    // `layer` carries the layer's keys and flags; its lists are filled from `bytes`.
    void parseLayer(int index, quint64 sequence, worldmap::GLayer layer, const QByteArray& bytes);
    void parseVessels(quint64 sequence, const QByteArray& bytes);

signals:
    // `accepted` is false for a reply that is not a JSON object; the result is then empty.
    void layerParsed(int index, quint64 sequence, bool accepted, quorvane::WorldMapParseWorker::LayerResult layer);
    void vesselsParsed(quint64 sequence, bool accepted, quorvane::WorldMapParseWorker::VesselResult vessels);
};

} // namespace quorvane
