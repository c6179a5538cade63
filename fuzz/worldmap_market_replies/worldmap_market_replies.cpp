// Fuzzes the world map's market replies (index quotes, FX strengths, positioning, trade
// flows, country funds) in every choropleth mode: quotes have symbols, an empty reply never
// clears what was loaded, badges stay eight, flows join known centres.
#include "../worldmap_fuzz_common.h"

#include "panels/world_map/WorldChoropleth.h"

using namespace quorvane::worldmap;
using namespace worldmap_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    for (int mode = 0; mode <= 2; ++mode) {
        WorldMapData d = seededData();
        d.indexQuotes.push_back({"SPX", "", "", "", 1, 0.01, true});
        d.indicesLoaded = true;
        d.fxStrength.insert("USD", 0.1);
        d.fxLoaded = true;
        feeds::indices(d, bytes, mode);
        feeds::fxMatrix(d, bytes, mode);
        feeds::cot(d, bytes);
        feeds::tradeFlows(d, bytes);
        feeds::etfs(d, bytes);
        check(!d.indexQuotes.empty() && d.indicesLoaded, "quotes cleared");
        check(!d.fxStrength.isEmpty() && d.fxLoaded, "strengths cleared");
        for (const IndexQuote& q : d.indexQuotes)
            check(!q.symbol.isEmpty() && q.valid, "quote without symbol");
        check(d.cotBadges.size() == 8, "badges");
        for (const TradeFlow& f : d.tradeFlows)
            check(onGlobe(f.fromLat, f.fromLon) && onGlobe(f.toLat, f.toLon), "flow off the globe");
        const QHash<QString, double> values = choroplethValues(mode, d);
        for (double v : values)
            check(v >= -1 && v <= 1, "choropleth value out of range");
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            countryFill(mode, it.key(), values, d, mode == 1);
    }
    return 0;
}
