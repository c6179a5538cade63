// Fuzzes the world map's facility replies (fabs, refineries, LNG terminals, airports) and the
// operator tickers: every site is on the globe and no ticker is empty or padded.
#include "../worldmap_fuzz_common.h"

using namespace quorvane::worldmap;
using namespace worldmap_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    WorldMapData d = seededData();
    parseAll(d, bytes, feeds::fabs, feeds::refineries, feeds::lngTerminals, feeds::airports, feeds::tickers);
    for (const auto* list : {&d.fabs, &d.refineries, &d.lngTerminals, &d.airports})
        for (const Site& s : *list)
            check(onGlobe(s.lat, s.lon), "site off the globe");
    for (const QString& t : d.operatorTicker)
        check(!t.isEmpty() && t == t.trimmed(), "ticker empty or padded");
    return 0;
}
