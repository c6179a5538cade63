// The world map's own parse thread: a generic layer's reply and the vessels' are read there and
// come back by queued signal; a reply overtaken by a later one of the same layer (or a later
// vessels' reply) is dropped when it comes back.
#pragma once

#include <QByteArray>
#include <QObject>

#include <vector>

#include "panels/world_map/WorldMapParsers.h"
#include "panels/world_map/WorldMapRecords.h"

class QThread;

namespace quorvane {

class WorldMapParseWorker;

namespace worldmap {

class MapParseThread : public QObject {
    Q_OBJECT
public:
    explicit MapParseThread(QObject* parent = nullptr);
    // Results still queued are dropped with the thread.
    ~MapParseThread() override;

    // `job` carries the layer's keys and flags; its lists are filled from `bytes`.
    void parseLayer(int index, GLayer job, const QByteArray& bytes);
    void parseVessels(const QByteArray& bytes);
    // Replies handed to the thread whose results have not come back yet.
    int inFlight() const { return m_inFlight; }

signals:
    // The latest accepted reply of the layer at `index`, its lists to be taken.
    void layerParsed(int index, quorvane::worldmap::GLayer& parsed);
    void vesselsParsed(quorvane::worldmap::feeds::VesselList& vessels);

private:
    QThread* m_thread = nullptr;
    WorldMapParseWorker* m_worker = nullptr;
    std::vector<quint64> m_layerSequence;
    quint64 m_vesselSequence = 0;
    int m_inFlight = 0;
};

} // namespace worldmap
} // namespace quorvane
