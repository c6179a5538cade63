/*
 * Turns a session's free-form state text into a kind and compares it with the last kind stored
 * under the same feed key, so a call-out comes only from a change of kind.
 */
#include "trading/sessions/FeedStateMemory.h"

namespace quorvane {

FeedStateKind classifyFeedState(const QString& stateText) {
    const QString s = stateText.toLower();
    // The order of the three passes matters: "disconnected" contains "connected", which in turn
    // contains "connect", so testing for up or connecting first would misread it.
    for (const char* down : {"offline", "disconnect", "error"})
        if (s.contains(QLatin1String(down)))
            return FeedStateKind::Down;
    for (const char* up : {"live", "connected"})
        if (s.contains(QLatin1String(up)))
            return FeedStateKind::Up;
    for (const char* coming : {"connect", "listen"})
        if (s.contains(QLatin1String(coming)))
            return FeedStateKind::Connecting;
    return FeedStateKind::Down;
}

FeedStateMemory::CallOut FeedStateMemory::observe(const QString& key, const QString& stateText) {
    const FeedStateKind kind = classifyFeedState(stateText);
    Seen& r = feeds_[key];
    const FeedStateKind previous = r.lastKind;
    r.lastKind = kind;
    // The first sighting is silent. A feed first seen up counts as already announced, so its later
    // drop is still called out.
    if (previous == FeedStateKind::Unseen) {
        r.up = r.connectAnnounced = kind == FeedStateKind::Up;
        return CallOut::None;
    }
    if (kind == previous)
        return CallOut::None;
    CallOut out = CallOut::None;
    if (kind == FeedStateKind::Up) {
        if (r.dropAnnounced) {
            out = CallOut::Reconnected;
        } else if (!r.up && !r.connectAnnounced) {
            out = CallOut::Connected;
            r.connectAnnounced = true;
        }
        r.dropAnnounced = false;
        r.up = true;
    } else if (kind == FeedStateKind::Down && r.up) {
        out = CallOut::Dropped;
        r.dropAnnounced = true;
        r.up = false;
    }
    return out;
}

} // namespace quorvane
