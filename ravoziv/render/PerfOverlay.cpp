#include "render/PerfOverlay.h"

namespace quorvane {

namespace {

struct PerfOverlayDomRing {
    std::array<double, PerfOverlay::kDomSamples> samples{};
    int next = 0;
    int count = 0;
    double latest = 0.0;
};

PerfOverlayDomRing& perfOverlayDomRing() {
    static PerfOverlayDomRing ring;
    return ring;
}

PerfOverlayDomRing& perfOverlayChartRing() {
    static PerfOverlayDomRing ring;
    return ring;
}

void perfOverlayStore(PerfOverlayDomRing& r, double ms) {
    r.samples[static_cast<size_t>(r.next)] = ms;
    r.next = (r.next + 1) % PerfOverlay::kDomSamples;
    if (r.count < PerfOverlay::kDomSamples)
        ++r.count;
    r.latest = ms;
}

} // namespace

void PerfOverlay::recordDomPaint(double ms) {
    PerfOverlayDomRing& r = perfOverlayDomRing();
    r.samples[static_cast<size_t>(r.next)] = ms;
    r.next = (r.next + 1) % kDomSamples;
    if (r.count < kDomSamples)
        ++r.count;
    r.latest = ms;
}

double PerfOverlay::latestDomPaintMs() { return perfOverlayDomRing().latest; }
int PerfOverlay::domPaintCount() { return perfOverlayDomRing().count; }
std::array<double, PerfOverlay::kDomSamples> PerfOverlay::domPaintSamples() { return perfOverlayDomRing().samples; }

static_assert(PerfOverlay::kChartSamples == PerfOverlay::kDomSamples, "both rings share one shape");

void PerfOverlay::recordChartPaint(double ms) { perfOverlayStore(perfOverlayChartRing(), ms); }
double PerfOverlay::latestChartPaintMs() { return perfOverlayChartRing().latest; }
int PerfOverlay::chartPaintCount() { return perfOverlayChartRing().count; }
std::array<double, PerfOverlay::kChartSamples> PerfOverlay::chartPaintSamples() {
    return perfOverlayChartRing().samples;
}

} // namespace quorvane
