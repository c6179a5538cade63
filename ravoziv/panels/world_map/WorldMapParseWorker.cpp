// See WorldMapParseWorker.h.
#include "panels/world_map/WorldMapParseWorker.h"

namespace quorvane {

void WorldMapParseWorker::parseLayer(int index, quint64 sequence, worldmap::GLayer layer, const QByteArray& bytes) {
    layer.fetcher = nullptr;
    const bool accepted = worldmap::feeds::generic(layer, bytes).accepted;
    emit layerParsed(index, sequence, accepted, std::make_shared<worldmap::GLayer>(std::move(layer)));
}

void WorldMapParseWorker::parseVessels(quint64 sequence, const QByteArray& bytes) {
    auto list = std::make_shared<worldmap::feeds::VesselList>();
    const bool accepted = worldmap::feeds::readVessels(bytes, *list);
    emit vesselsParsed(sequence, accepted, std::move(list));
}

} // namespace quorvane
