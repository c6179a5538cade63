// The world map's parse thread and the sequences that keep only the latest reply of each layer
// and of the vessels.
#include "panels/world_map/MapParseThread.h"

#include <QThread>

#include <utility>

#include "panels/world_map/WorldMapParseWorker.h"

namespace quorvane::worldmap {

MapParseThread::MapParseThread(QObject* parent) : QObject(parent) {
    // The results cross threads in queued signals, which need their types registered.
    qRegisterMetaType<WorldMapParseWorker::LayerResult>();
    qRegisterMetaType<WorldMapParseWorker::VesselResult>();
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("worldmap-parse"));
    // Created without a parent, since an object with one cannot be moved to another thread.
    m_worker = new WorldMapParseWorker;
    m_worker->moveToThread(m_thread);
    // Frees the worker as its thread finishes.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(
        m_worker, &WorldMapParseWorker::layerParsed, this,
        [this](int index, quint64 sequence, bool accepted, const WorldMapParseWorker::LayerResult& layer) {
            // Counted down before the tests below, so refused and overtaken replies leave the
            // in-flight count too.
            --m_inFlight;
            // A reply overtaken by a later one of the same layer is dropped.
            if (!accepted || index < 0 || size_t(index) >= m_layerSequence.size() ||
                sequence != m_layerSequence[size_t(index)])
                return;
            emit layerParsed(index, *layer);
        },
        Qt::QueuedConnection);
    connect(
        m_worker, &WorldMapParseWorker::vesselsParsed, this,
        [this](quint64 sequence, bool accepted, const WorldMapParseWorker::VesselResult& list) {
            --m_inFlight;
            if (!accepted || sequence != m_vesselSequence)
                return;
            emit vesselsParsed(*list);
        },
        Qt::QueuedConnection);
    m_thread->start();
}

MapParseThread::~MapParseThread() {
    // The thread must have ended before its QThread is destroyed as this object's child.
    m_thread->quit();
    m_thread->wait();
}

void MapParseThread::parseLayer(int index, GLayer job, const QByteArray& bytes) {
    if (index < 0)
        return;
    // A new layer starts at 0, so its first job is number 1.
    if (m_layerSequence.size() <= size_t(index))
        m_layerSequence.resize(size_t(index) + 1, 0);
    // If a layer's jobs 5 and 6 are both under way, the stored number is 6 and the result of 5 is
    // dropped on return.
    const quint64 sequence = ++m_layerSequence[size_t(index)];
    ++m_inFlight;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, index, sequence, job = std::move(job), bytes]() mutable {
            worker->parseLayer(index, sequence, std::move(job), bytes);
        },
        Qt::QueuedConnection);
}

void MapParseThread::parseVessels(const QByteArray& bytes) {
    // Vessels share one sequence, so a newer reply overtakes the earlier ones.
    const quint64 sequence = ++m_vesselSequence;
    ++m_inFlight;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, sequence, bytes] { worker->parseVessels(sequence, bytes); },
        Qt::QueuedConnection);
}

} // namespace quorvane::worldmap
