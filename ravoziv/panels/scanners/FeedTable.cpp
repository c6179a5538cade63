// The service-fed panels of the scanners group as data: one row per panel kind, every value of
// the frame's variation points in one place.
#include "panels/scanners/FeedSpec.h"

#include <cstring>

namespace quorvane {
// A named namespace: the group's sources meet in one unity unit, where short aliases would clash.
namespace feed_table {

using P = FeedPolling;
using S = FeedShowFetch;
using W = FeedWording;

constexpr const char* kConnecting = "Connecting\u2026";
constexpr const char* kLoading = "Loading\u2026";
constexpr int kTimeout = 9000;
constexpr int kMinute = 60000;
constexpr int kHour = 60 * kMinute;

// clang-format off
constexpr FeedSpec kFeeds[] = {
    // key, path, interval, every N ticks, min size, pointing hand, polling, show, initial status,
    // array key, empty word, wording, log, retry until the first good reply, timeout
    {"halts", "/api/panels/halts", 30000, 0, 360, 220, true, P::Gated, S::WhenVisible, kConnecting,
     "halts", "NO HALTS", W::A, nullptr, false, kTimeout},
    {"catalysts", "/api/panels/catalysts", 30000, 0, 420, 240, true, P::Gated, S::WhenVisible, kConnecting,
     "events", "NO FILINGS", W::B, "CatalystFeed fetch failed: %s", false, kTimeout},
    {"corpActions", "/api/panels/corp-actions-feed", 30000, 0, 420, 240, true, P::Gated, S::WhenVisible, kConnecting,
     "rows", "NONE", W::A, nullptr, false, kTimeout},
    {"ipoPipeline", "/api/panels/ipo-pipeline", 5 * kMinute, 0, 440, 240, true, P::Ungated, S::None, kConnecting,
     "rows", "NO DATA", W::A, nullptr, false, kTimeout},
    {"fdaCatalysts", "/api/panels/fda-catalysts", kHour, 0, 760, 320, false, P::Ungated, S::None, kConnecting,
     "events", "NO DATA", W::A, nullptr, false, kTimeout},
    {"trialSetbacks", "/api/panels/trial-setbacks", 6 * kHour, 0, 360, 290, false, P::Ungated, S::None, kLoading,
     "rows", "NO DATA", W::C, nullptr, true, kTimeout},
    {"intelScreen", "/api/panels/intel-screen", 5 * kMinute, 0, 420, 240, true, P::Gated, S::WhenVisible, kConnecting,
     "signals", "NO SCREEN YET", W::B, "IntelScreen fetch failed: %s", false, kTimeout},
    {"pennyScanner", "/api/panels/penny-scanner", 1000, 15, 840, 480, true, P::Ticked, S::ResetTicks, kConnecting,
     nullptr, "NO MOVERS", W::A, nullptr, false, kTimeout},
    {"scannerPreset", "/api/panels/penny-scanner", 30000, 0, 280, 200, true, P::ListPanel, S::Always, kConnecting,
     nullptr, "NO DATA", W::A, nullptr, false, kTimeout},
    {"preMarketScanner", "/api/panels/market-movers", 1000, 30, 760, 460, false, P::Ticked, S::ResetTicks, kLoading,
     "rows", "NO MOVERS", W::A, nullptr, false, kTimeout},
    {"earningsCalendar", "/api/panels/earnings-calendar", kMinute, 0, 760, 380, false, P::Gated, S::WhenVisible,
     kConnecting, "entries", "NO DATA", W::A, nullptr, false, kTimeout},
    {"predictionMarkets", "/api/panels/prediction-markets", kMinute, 0, 820, 380, false, P::Gated, S::WhenVisible,
     kConnecting, "contracts", "NO DATA", W::A, nullptr, false, kTimeout},
    {"opex", "/api/panels/opex", 6 * kHour, 0, 320, 220, false, P::Ungated, S::None, kConnecting,
     "events", "NO DATA", W::A, nullptr, true, kTimeout},
};
// clang-format on

} // namespace feed_table

std::span<const FeedSpec> feedSpecs() { return feed_table::kFeeds; }

const FeedSpec* feedSpec(const char* key) {
    for (const FeedSpec& spec : feed_table::kFeeds)
        if (std::strcmp(spec.key, key) == 0)
            return &spec;
    return nullptr;
}

} // namespace quorvane
