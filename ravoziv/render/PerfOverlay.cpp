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

} // namespace quorvane
