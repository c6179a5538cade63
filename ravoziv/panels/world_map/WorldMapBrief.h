// The macro readouts of the map's data: the brief card's implications and nine rows, and the
// HUD strip's items under the header. Pure: both are rebuilt from the data on every frame.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

// One highlighted implication of the brief; a click on one with a ticker loads it.
struct BriefImplication {
    QString text;
    QString ticker;
    uint32_t color = 0;
};

struct BriefRow {
    const char* label; // English, translated when drawn
    QString value;
    uint32_t color = 0;
};

struct MacroBrief {
    std::vector<BriefImplication> implications; // at most three
    std::vector<BriefRow> rows;                 // RISK .. SANCTIONS
    // The card's height: 182 without implications, else 190 + 16 per implication.
    float height() const { return implications.empty() ? 182.0f : 190.0f + 16.0f * float(implications.size()); }
};

MacroBrief macroBrief(const WorldMapData& d);

struct HudItem {
    QString label;
    QString value;
    uint32_t color = 0;
};

// A country's macro rows in the drawer: GDP, GDP / capita, population, CPI YoY, unemployment,
// debt / GDP. A figure the reply lacks reads a dash; a measured 0.0 % reads as such.
std::vector<BriefRow> countryMacroRows(const Macro& m, uint32_t ink);

// Whether the strip shows at all: the rates, the CO2 or the Kp figures have arrived.
bool hudShown(const WorldMapData& d);
// The items of the strip in order, each only when its figure is present.
std::vector<HudItem> hudItems(const WorldMapData& d);

} // namespace quorvane::worldmap
