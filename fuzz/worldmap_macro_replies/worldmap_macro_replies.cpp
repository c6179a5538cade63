// Fuzzes the world map's macro and climate replies (World Bank, rates, CO2, space weather,
// ENSO, gas): each group's flag follows its rule from whatever the bytes give.
#include "../worldmap_fuzz_common.h"

using namespace quorvane::worldmap;
using namespace worldmap_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    WorldMapData d = seededData();
    parseAll(d, bytes, feeds::worldBank, feeds::rates, feeds::co2, feeds::spaceWeather, feeds::enso, feeds::gas);
    for (const Macro& m : d.macroByCountry)
        check(m.valid, "stored record not valid");
    check(d.ratesLoaded == (!std::isnan(d.us10yPct) || !std::isnan(d.vix)), "rates flag");
    check(d.co2Loaded == (d.co2Ppm > 0), "co2 flag");
    check(d.spaceWxLoaded == (d.kpIndex > 0), "kp flag");
    check(d.ensoLoaded == !d.ensoLabel.isEmpty(), "enso flag");
    check(d.gasLoaded == (d.henryHubUsd > 0 || d.euGasFullPct > 0), "gas flag");
    return 0;
}
