// The world map's generic layers: the table of registered layers (points, polygons and lines
// from the service, lines from resource files), each built with its keys and texts and a
// fetcher of its own whose replies it names by the layer's index.
#include "panels/world_map/GenericLayers.h"

#include <QFile>

#include <utility>

#include "data/PanelDataFetcher.h"
#include "panels/world_map/WorldMapParsers.h"

namespace quorvane::worldmap {

// The generic layers, in registration order (a layer's index identifies it to its fetcher).
const std::vector<LayerRow>& layerTable() {
    using L = LayerRow;
    // Built once, on the first call, and then shared by reference. Row order matters: a row's
    // position becomes its layer's index, and the constructor marks the layer of the last row as
    // GeoJSON features, so a row added after CITIES would take that flag from it. The fields are
    // positional: key of the array, kind, ring or line key, value key, severity words, colour,
    // size, static, zoom gated.
    static const std::vector<LayerRow> table = {
        {QT_TR_NOOP("FLIGHTS"), "/api/panels/world-map/flights", "flights", L::Points, "", "", false, 0xFFC8E0FF, 0.9f,
         false, false},
        {QT_TR_NOOP("BUOYS"), "/api/panels/world-map/buoys", "buoys", L::Points, "", "", false, 0xFF4AC8C8, 1.3f, false,
         false},
        {QT_TR_NOOP("STORM RPTS"), "/api/panels/world-map/storm-reports", "reports", L::Points, "", "", false,
         0xFFFFE04A, 1.7f, false, false},
        {QT_TR_NOOP("METAR"), "/api/panels/world-map/metar", "metars", L::Points, "", "", false, 0xFF90B0D0, 1.7f,
         false, false},
        {QT_TR_NOOP("RIVER GAUGES"), "/api/panels/world-map/river-gauges", "gauges", L::Points, "", "", false,
         0xFF3A9AFF, 2.0f, false, false},
        {QT_TR_NOOP("TIDE STN"), "/api/panels/world-map/tide-stations", "stations", L::Points, "", "", false,
         0xFF4AC8A0, 2.0f, false, false},
        {QT_TR_NOOP("NASA EONET"), "/api/panels/world-map/eonet", "events", L::Points, "", "", false, 0xFFFF8A3A, 2.4f,
         false, false},
        {QT_TR_NOOP("TSUNAMI"), "/api/panels/world-map/tsunamis", "events", L::Points, "", "", false, 0xFFFF3A3A, 3.0f,
         false, false},
        {QT_TR_NOOP("POWER PLANTS"), "/map-data/power-plants.json", "plants", L::Points, "", "", false, 0xFFC09050,
         1.1f, true, false},
        {QT_TR_NOOP("DROUGHT"), "/api/panels/world-map/drought", "polygons", L::Polygons, "ring", "intensity", false,
         0xFFD09030, 1.6f, false, false},
        {QT_TR_NOOP("WX ALERTS"), "/api/panels/world-map/alerts", "alerts", L::Polygons, "polygon", "severity", true,
         0xFFFF4A4A, 1.6f, false, false},
        {QT_TR_NOOP("PIPELINES"), "/map-data/pipelines.json", "pipelines", L::Lines, "line", "", false, 0xFFC88A4A,
         1.6f, true, false},
        {QT_TR_NOOP("SUBSEA CABLES"), ":/world/submarine-cables.json", "cables", L::ResourceLines, "line", "", false,
         0xFF7A8AB0, 1.6f, true, false},
        {QT_TR_NOOP("ADMIN-1"), ":/world/admin1-50m.json", "admin1", L::ResourceLines, "line", "", false, 0xC83A3E46,
         1.6f, true, true},
        {QT_TR_NOOP("RIVERS"), ":/world/rivers-50m.json", "rivers", L::ResourceLines, "line", "", false, 0xC8466A9A,
         1.6f, true, true},
        {QT_TR_NOOP("CITIES"), "/map-data/populated-places-50m.json", "features", L::Points, "", "", false, 0xFFE0D09A,
         1.0f, true, false},
    };
    return table;
}

// Works in two passes. The first turns each table row into one layer; the second finds layers by
// label and adds the keys for their names, details and heading. The second must come last, since
// it searches the layers the first has made.
GenericLayers::GenericLayers(QObject* parent) : QObject(parent) {
    // Every kind appends exactly one layer, so row n becomes layer n: FLIGHTS is 0 and CITIES is
    // 15.
    for (const LayerRow& row : layerTable()) {
        // The label stays the untranslated source text, because QT_TR_NOOP only marks a string for
        // translation. The label matching further down relies on that.
        const QString label = QLatin1String(row.label);
        switch (row.kind) {
        case LayerRow::Points:
            // The closing false is the visible argument: point layers start hidden.
            registerGLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey), row.color, row.size,
                           row.isStatic, false);
            break;
        case LayerRow::Polygons:
            registerPolyLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey), QLatin1String(row.ringKey),
                              QLatin1String(row.valueKey), row.severityWords, row.color);
            // Set through back(), so this has to follow the registration directly. The register
            // call takes the same flag only as valuesNormalized.
            m_layers.back().severityWords = row.severityWords;
            break;
        case LayerRow::Lines:
            registerLineLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey), QLatin1String(row.ringKey),
                              row.color);
            break;
        case LayerRow::ResourceLines:
            loadResourceLineLayer(label, QLatin1String(row.source), QLatin1String(row.arrayKey),
                                  QLatin1String(row.ringKey), row.color, row.zoomGated);
            break;
        }
    }
    // The last layer's items are GeoJSON features.
    m_layers.back().geoJsonFeatures = true;

    using Fields = std::vector<std::pair<QString, QString>>;
    // Each field pairs a short text with the key of a value, as "alt " with altitude_m; an empty
    // text leaves the value without one.
    const struct {
        const char* label;
        const char* nameKey;
        Fields fields;
    } texts[] = {
        {"FLIGHTS",
         "callsign",
         {{QString(), QStringLiteral("origin_country")},
          {QStringLiteral("alt "), QStringLiteral("altitude_m")},
          {QStringLiteral("spd "), QStringLiteral("velocity_mps")},
          {QStringLiteral("hdg "), QStringLiteral("heading_deg")}}},
        {"BUOYS",
         "station",
         {{QStringLiteral("wave "), QStringLiteral("wave_h_m")}, {QStringLiteral("wind "), QStringLiteral("wind_kt")}}},
        {"METAR", "name", {{QStringLiteral("temp "), QStringLiteral("temp_c")}}},
        {"RIVER GAUGES", "name", {{QStringLiteral("stage "), QStringLiteral("stage")}}},
        {"TIDE STN", "name", {{QStringLiteral("lvl "), QStringLiteral("level_m")}}},
        {"NASA EONET", "title", {{QString(), QStringLiteral("category")}}},
        {"TSUNAMI", "title", {{QStringLiteral("M"), QStringLiteral("magnitude")}}},
    };
    // Matched by exact label. A label changed in the table but not here raises no error; that
    // layer simply goes without these keys.
    for (const auto& t : texts)
        for (GLayer& layer : m_layers)
            if (layer.label == QLatin1String(t.label)) {
                layer.nameKey = QLatin1String(t.nameKey);
                layer.detailFields = t.fields;
                // Leaves only the inner loop: labels are unique in the table, so the search moves
                // on to the next entry.
                break;
            }
    for (GLayer& layer : m_layers)
        if (layer.label == QLatin1String("FLIGHTS"))
            layer.headingKey = QStringLiteral("heading_deg");
}

namespace {

// Sets what all kinds have in common; whatever a caller does not set afterwards keeps GLayer's
// defaults.
GLayer layerOf(const QString& label, const QString& url, const QString& arrayKey, uint32_t color) {
    GLayer layer;
    layer.label = label;
    layer.url = url;
    layer.arrayKey = arrayKey;
    layer.color = color;
    return layer;
}

} // namespace

void GenericLayers::appendFetchedLayer(GLayer layer) {
    // Taken before the append, so it equals the position the layer is about to get. Layers must
    // not be reordered or removed later, or replies would name the wrong one.
    const int index = int(m_layers.size());
    // Parented to this object, so Qt deletes it with the GenericLayers.
    layer.fetcher = new PanelDataFetcher(this);
    // The index is captured by value and stays right while more layers are appended, where a
    // reference to the layer might not. With a fetcher per layer, the reply itself need not say
    // whose it is.
    connect(layer.fetcher, &PanelDataFetcher::fetched, this,
            [this, index](const QByteArray& bytes) { emit fetched(index, bytes); });
    m_layers.push_back(std::move(layer));
}

void GenericLayers::registerGLayer(const QString& label, const QString& url, const QString& arrayKey, uint32_t color,
                                    float size, bool isStatic, bool visible) {
    GLayer layer = layerOf(label, url, arrayKey, color);
    layer.size = size;
    layer.isStatic = isStatic;
    layer.visible = visible;
    appendFetchedLayer(std::move(layer));
}

void GenericLayers::registerPolyLayer(const QString& label, const QString& url, const QString& arrayKey,
                                       const QString& ringKey, const QString& valueKey, bool valuesNormalized,
                                       uint32_t color) {
    GLayer layer = layerOf(label, url, arrayKey, color);
    layer.ringKey = ringKey;
    layer.valueKey = valueKey;
    layer.valuesNormalized = valuesNormalized;
    layer.isPolygon = true;
    appendFetchedLayer(std::move(layer));
}

void GenericLayers::registerLineLayer(const QString& label, const QString& url, const QString& arrayKey,
                                       const QString& lineKey, uint32_t color) {
    GLayer layer = layerOf(label, url, arrayKey, color);
    // A line's coordinates key goes in the same field as a polygon's ring key; isLine and
    // isPolygon tell the two apart.
    layer.ringKey = lineKey;
    layer.isLine = true;
    layer.isStatic = true;
    appendFetchedLayer(std::move(layer));
}

void GenericLayers::loadResourceLineLayer(const QString& label, const QString& path, const QString& arrayKey,
                                           const QString& lineKey, uint32_t color, bool zoomGated) {
    // The URL is left empty on purpose: request() then passes over this layer, whose data comes
    // from the file instead.
    GLayer layer = layerOf(label, QString(), arrayKey, color);
    layer.ringKey = lineKey;
    layer.zoomGated = zoomGated;
    layer.isLine = true;
    layer.isStatic = true;
    // Read and parsed here and now, while the constructor runs, so no fetched signal follows for
    // these layers.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        feeds::generic(layer, file.readAll());
    // Appended even when the file did not open. The layer then has no items from it, but the
    // layers after it keep their indexes: CITIES stays 15 although the three resource layers
    // before it have no fetcher.
    m_layers.push_back(std::move(layer));
}

// Starts a fetch and returns; the bytes arrive later through fetched() with the layer's index. For
// a resource layer it does nothing.
void GenericLayers::request(GLayer& layer) {
    if (layer.fetcher && !layer.url.isEmpty())
        layer.fetcher->fetch(layer.url, kMapFetchTimeoutMs);
}

} // namespace quorvane::worldmap
