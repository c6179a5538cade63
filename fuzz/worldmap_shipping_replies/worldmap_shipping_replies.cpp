// Fuzzes the world map's shipping and sanctions replies, the same bytes as vessels, the
// sanctioned-vessel index, sanctions events, sanctions by country and lanes: the sanctioned
// count equals the marked vessels, the strait count never exceeds the vessels, zones stand
// on known centres and lanes have two waypoints.
#include "../worldmap_fuzz_common.h"

using namespace quorvane::worldmap;
using namespace worldmap_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    WorldMapData d = seededData();
    parseAll(d, bytes, feeds::sanctionedVessels, feeds::vessels, feeds::sanctionedVessels, feeds::sanctionEvents,
             feeds::sanctions, feeds::lanes);
    int marked = 0;
    for (const Vessel& v : d.vessels) {
        check(onGlobe(v.lat, v.lon), "vessel off the globe");
        check(!v.sanctioned || !v.imo.isEmpty(), "a vessel without IMO marked");
        marked += v.sanctioned ? 1 : 0;
    }
    check(marked == d.sanctionedVesselCount, "sanctioned count");
    check(d.chokepointVesselCount <= int(d.vessels.size()), "strait count");
    for (const SancZone& z : d.sancZones)
        check(z.country.size() == 2 && d.countryCenters.contains(z.country), "zone without a centre");
    for (const Lane& l : d.lanes)
        check(l.waypoints.size() >= 2, "lane of one waypoint");
    return 0;
}
