// Fuzzes the world map's hazard replies (country risk, earthquakes, storms, wildfires,
// volcanoes): every kept item is on the globe, every quake has a positive magnitude, and
// every country key is upper case.
#include "../worldmap_fuzz_common.h"

using namespace quorvane::worldmap;
using namespace worldmap_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    WorldMapData d = seededData();
    parseAll(d, bytes, feeds::events, feeds::quakes, feeds::storms, feeds::fires, feeds::volcanoes);
    for (auto it = d.eventSeverity.cbegin(); it != d.eventSeverity.cend(); ++it)
        check(!it.key().isEmpty() && it.key() == it.key().toUpper(), "risk key not upper case");
    check(d.eventsLoaded == !d.eventSeverity.isEmpty(), "risk flag");
    for (const Quake& q : d.quakes)
        check(onGlobe(q.lat, q.lon) && q.mag > 0, "quake kept off the globe or without magnitude");
    for (const Storm& s : d.storms)
        check(onGlobe(s.lat, s.lon), "storm off the globe");
    for (const Fire& f : d.fires)
        check(onGlobe(f.lat, f.lon), "fire off the globe");
    for (const Volcano& v : d.volcanoes)
        check(onGlobe(v.lat, v.lon), "volcano off the globe");
    return 0;
}
