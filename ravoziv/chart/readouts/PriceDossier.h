// Everything the chart knows about one price: where it stands against the last trade and the
// loaded history, the levels drawn near it with their held-or-broke record, the reference levels
// near it, each regular-hours session that traded through it with a modelled point of control and
// value area, trade outside regular hours, the heaviest order-flow cluster and the largest print.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace quorvane {

class ChartParts;
class ChartReadoutDialog;

class PriceDossier {
public:
    static constexpr int kProfiledSessions = 12;

    // One bar's part in a session profile.
    struct ProfileBar {
        double low = 0, high = 0, volume = 0;
    };
    // The session's modelled volume by price (even spread over each bar's range on a tick grid).
    struct Profile {
        bool modelled = false;
        int bins = 0;
        double step = 0, poc = 0, vah = 0, val = 0;
    };
    static int profileBins(double low, double high, double tick);
    static Profile modelProfile(const std::vector<ProfileBar>& bars, double low, double high, double tick);

    // The filled readout of `price`; null for a price not above 0 or a chart without bars.
    static std::unique_ptr<ChartReadoutDialog> build(ChartParts& chart, double price);
    // How many sessions the last build profiled (tests).
    static int lastProfiledCount();
};

} // namespace quorvane
