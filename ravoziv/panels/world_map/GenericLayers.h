// The world map's generic layers as registered: each layer's source is a service path or a
// resource file, with a fetcher of its own for the service's; a layer's index identifies it to
// its replies.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

// A generic layer as registered. Polygon layers whose values are severity words take them as
// weights in 0..1.
struct LayerRow {
    enum Kind { Points, Polygons, Lines, ResourceLines };
    const char* label;
    const char* source;
    const char* arrayKey;
    Kind kind;
    const char* ringKey;
    const char* valueKey;
    bool severityWords;
    uint32_t color;
    float size;
    bool isStatic;
    bool zoomGated;
};
const std::vector<LayerRow>& layerTable();

class GenericLayers : public QObject {
    Q_OBJECT
public:
    // Every layer of the table, in its order, with its keys and texts; the resource layers read.
    explicit GenericLayers(QObject* parent = nullptr);

    std::vector<GLayer>& layers() { return m_layers; }
    const std::vector<GLayer>& layers() const { return m_layers; }
    // Asks for a fetched layer's items.
    void request(GLayer& layer);

signals:
    // The reply of the layer at `index`.
    void fetched(int index, const QByteArray& bytes);

private:
    void registerGLayer(const QString& label, const QString& url, const QString& arrayKey, uint32_t color, float size,
                        bool isStatic, bool visible);
    void registerPolyLayer(const QString& label, const QString& url, const QString& arrayKey, const QString& ringKey,
                           const QString& valueKey, bool valuesNormalized, uint32_t color);
    void registerLineLayer(const QString& label, const QString& url, const QString& arrayKey, const QString& lineKey,
                           uint32_t color);
    void loadResourceLineLayer(const QString& label, const QString& path, const QString& arrayKey,
                               const QString& lineKey, uint32_t color, bool zoomGated);
    // Appends a layer with a fetcher of its own whose replies are named by the layer's index.
    void appendFetchedLayer(GLayer layer);

    std::vector<GLayer> m_layers;
};

} // namespace quorvane::worldmap
