// What sets one service-fed panel apart from the others: its path, its cadence, whether it asks
// while hidden, what a show does, its status words and how a failure reads. The whole family is
// one table of these (FeedTable.cpp), so the frame's life is written once and tested as one.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace quorvane {

// When the panel asks the service.
enum class FeedPolling : std::uint8_t {
    // First request at construction only when already visible; a refresh only while visible.
    Gated,
    // A request at construction and on every refresh, shown or not.
    Ungated,
    // A request at construction; the timer asks only while visible; the refresh slot always.
    ListPanel,
    // A 1-second tick that asks on every Nth tick while visible; a request at construction.
    Ticked,
};

// What showing the panel does beyond the widget's own show handling.
enum class FeedShowFetch : std::uint8_t {
    None,
    WhenVisible, // a request when the panel is visible after the base handling
    Always,      // a request, without asking whether the panel is visible
    ResetTicks,  // the tick count goes back to 0 and a request follows
};

// How a failure reads in the status.
enum class FeedWording : std::uint8_t {
    A, // "OFFLINE — <error>" with no rows held, else "STALE — <error>"
    B, // a log warning; "OFFLINE — RETRYING" or "STALE — RETRYING", the error never shown
    C, // "OFFLINE" or "STALE", the error kept apart
};

struct FeedSpec {
    const char* key;  // the panel's key in the panel table
    const char* path; // the service path ("/api/panels/...")
    int intervalMs;   // the refresh timer, or the tick of a ticked panel
    int everyTicks;   // Ticked: a request on every this many ticks
    int minWidth;
    int minHeight;
    bool pointingHand; // the pointing-hand cursor over the whole panel (a hit list and symbolActivated)
    FeedPolling polling;
    FeedShowFetch showFetch;
    const char* initialStatus;
    const char* arrayKey; // null: the list key given to the constructor
    const char* emptyWord;
    FeedWording wording;
    const char* logFormat; // wording B: the warning, "%s" the error text
    // Before the first good reply a failure asks again within a minute and a show asks at
    // once: a panel that polls every few hours would otherwise stay empty that long.
    bool retryUntilFirstGood;
    int timeoutMs;
};

// The family, one row per panel kind, in the order of the Parts.
std::span<const FeedSpec> feedSpecs();
// Null when no row has that key.
const FeedSpec* feedSpec(const char* key);

// The status words every panel of the family shares.
inline const QString kFeedLive = QStringLiteral("LIVE");
// The failure word of a reply that is JSON but not of the panel's shape (its list is a text, an
// object, or a list of anything but objects): a broken reply is no all-clear.
inline const QString kFeedBadReply = QStringLiteral("bad reply");
inline constexpr int kFeedRetryBeforeFirstGoodMs = 60000;

} // namespace quorvane
