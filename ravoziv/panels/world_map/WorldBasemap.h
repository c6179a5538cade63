// The country outlines shipped in the program's resources, at two levels of detail, and the
// country centres that the feeds place countries at.
#pragma once

#include <QHash>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

inline constexpr const char* kCountries50m = ":/world/countries-50m.json";
inline constexpr const char* kCountries110m = ":/world/countries-110m.json";

// Appends the countries of one basemap file; nothing for a file that cannot be read or is
// not a JSON object.
void parseBasemap(const QString& path, std::vector<Country>& out);

// A point on the country itself to place it at (feeds, search, arcs): inside its largest
// polygon and outside its holes. None for a country without an area.
std::optional<QPointF> countryCentre(const Country& c);

struct Basemap {
    std::vector<Country> countries;       // detailed (50m, else 110m)
    std::vector<Country> countriesCoarse; // 110m, else a copy of the detailed list
    QHash<QString, QPointF> countryCenters;
    // Where each detailed row's name is written, index for index: the centre of the country its
    // code names for the code's first row, a later row under the same code (a territory such as
    // Ashmore and Cartier Islands under "AU") or a row without a code at its own centre. None
    // for a row without an area.
    std::vector<std::optional<QPointF>> labelPoints;
};

// The detailed list falls back to the coarse file when its own yields nothing.
Basemap loadBasemap(const QString& detailedPath = QLatin1String(kCountries50m),
                    const QString& coarsePath = QLatin1String(kCountries110m));

// Whether the globe draws the detailed list at a zoom, given its previous choice: above 2.2
// it switches to detail, below 1.8 back to coarse, and between the two it keeps the choice.
bool globeDetailFor(double globeZoom, bool previous);

} // namespace quorvane::worldmap
