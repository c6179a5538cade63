// What the broker sessions' state texts mean and when a feed change is worth saying aloud:
// a feed is announced "connected" once per run, "dropped" only after it was up, and
// "reconnected" only after an announced drop. Keyed by the feed key, so a replaced session
// of the same kind keeps its record.
#pragma once

#include <QHash>
#include <QString>

namespace quorvane {

enum class FeedStateKind : int { Unseen = 0, Up = 1, Connecting = 2, Down = 3 };

// Substring tests on the lower-cased text: "offline", "disconnect", "error" down; then "live",
// "connected" up; then "connect", "listen" connecting; anything else down.
FeedStateKind classifyFeedState(const QString& stateText);

class FeedStateMemory {
public:
    enum class CallOut : int { None = -1, Connected = 0, Dropped = 1, Reconnected = 2 };

    struct Seen {
        FeedStateKind lastKind = FeedStateKind::Unseen;
        bool up = false;
        bool dropAnnounced = false;
        bool connectAnnounced = false;
    };

    // Records the state and answers the call-out the change calls for.
    CallOut observe(const QString& key, const QString& stateText);
    Seen seen(const QString& key) const { return feeds_.value(key); }

private:
    QHash<QString, Seen> feeds_;
};

} // namespace quorvane
