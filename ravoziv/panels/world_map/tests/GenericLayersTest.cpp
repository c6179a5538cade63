// The generic layers as registered: each row of the table becomes its layer in order, of its
// kind, with the texts its hover card reads (the name key, the detail fields, the heading), the
// severity words of the alerts and the GeoJSON features of the cities.
#include <gtest/gtest.h>

#include <QString>

#include "panels/world_map/GenericLayers.h"

using namespace quorvane::worldmap;

namespace {

const GLayer* layerNamed(const std::vector<GLayer>& layers, const char* label) {
    for (const GLayer& layer : layers)
        if (layer.label == QLatin1String(label))
            return &layer;
    return nullptr;
}

} // namespace

TEST(GenericLayers, EachRowBecomesItsLayerWithTheTextsItsCardReads) {
    GenericLayers generic;
    const std::vector<GLayer>& layers = generic.layers();
    ASSERT_EQ(layers.size(), layerTable().size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerRow& row = layerTable()[i];
        EXPECT_EQ(layers[i].label, QLatin1String(row.label)) << i;
        EXPECT_EQ(layers[i].isPolygon, row.kind == LayerRow::Polygons) << row.label;
        EXPECT_EQ(layers[i].isLine, row.kind == LayerRow::Lines || row.kind == LayerRow::ResourceLines) << row.label;
        EXPECT_EQ(layers[i].fetcher != nullptr, row.kind != LayerRow::ResourceLines) << row.label;
    }
    const struct {
        const char* label;
        const char* nameKey;
        size_t details;
        const char* firstDetailKey;
        const char* headingKey;
    } cards[] = {
        {"FLIGHTS", "callsign", 4, "origin_country", "heading_deg"},
        {"BUOYS", "station", 2, "wave_h_m", ""},
        {"METAR", "name", 1, "temp_c", ""},
        {"TSUNAMI", "title", 1, "magnitude", ""},
        {"POWER PLANTS", "", 0, "", ""},
    };
    for (const auto& c : cards) {
        const GLayer* layer = layerNamed(layers, c.label);
        ASSERT_NE(layer, nullptr) << c.label;
        EXPECT_EQ(layer->nameKey, QLatin1String(c.nameKey)) << c.label;
        ASSERT_EQ(layer->detailFields.size(), c.details) << c.label;
        if (c.details > 0) {
            EXPECT_EQ(layer->detailFields.front().second, QLatin1String(c.firstDetailKey)) << c.label;
        }
        EXPECT_EQ(layer->headingKey, QLatin1String(c.headingKey)) << c.label;
    }
    EXPECT_TRUE(layerNamed(layers, "WX ALERTS")->severityWords);
    EXPECT_FALSE(layerNamed(layers, "DROUGHT")->severityWords);
    EXPECT_TRUE(layers.back().geoJsonFeatures) << "the cities are GeoJSON features";
}
