// The broker sessions' state texts and the spoken feed call-outs, as tables.
#include "trading/sessions/FeedStateMemory.h"

#include <gtest/gtest.h>

using namespace quorvane;
using CallOut = FeedStateMemory::CallOut;

// The rows fix which word wins when a text holds several. "disconnected" contains "connected" but
// is Down, and "Live (error budget)" is Down because the mention of an error outweighs "Live". An
// unknown word such as "Sleeping" counts as Down, so a new state text is never shown as up by
// accident.
TEST(FeedState, TextsClassify) {
    struct Case {
        const char* text;
        FeedStateKind kind;
    } cases[] = {
        {"Connecting\u2026", FeedStateKind::Connecting},
        {"Reconnecting\u2026", FeedStateKind::Connecting},
        {"Listening", FeedStateKind::Connecting},
        {"Live", FeedStateKind::Up},
        {"Connected", FeedStateKind::Up},
        {"Offline", FeedStateKind::Down},
        {"disconnected", FeedStateKind::Down},
        {"Error: 401", FeedStateKind::Down},
        {"Sleeping", FeedStateKind::Down},
        {"Live (error budget)", FeedStateKind::Down},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyFeedState(QString::fromUtf8(c.text)), c.kind) << c.text;
}

// Each state text yields one call-out, so want has as many entries as states. The lists are
// compared whole, which also catches an extra announcement.
TEST(FeedState, CallOutSequences) {
    struct Case {
        const char* name;
        QList<const char*> states;
        QList<CallOut> want;
    } cases[] = {
        {"connect, drop, reconnect",
         {"Connecting\u2026", "Live", "Offline", "Live"},
         {CallOut::None, CallOut::Connected, CallOut::Dropped, CallOut::Reconnected}},
        {"up at first sight is never announced connected",
         {"Live", "Offline", "Live"},
         {CallOut::None, CallOut::Dropped, CallOut::Reconnected}},
        {"a drop before ever being up is silent",
         {"Connecting\u2026", "Offline", "Connecting\u2026", "Live"},
         {CallOut::None, CallOut::None, CallOut::None, CallOut::Connected}},
        {"reconnecting is not a drop",
         {"Connecting\u2026", "Live", "Reconnecting\u2026", "Live"},
         {CallOut::None, CallOut::Connected, CallOut::None, CallOut::None}},
        {"an unknown word after live is a drop", {"Live", "Sleeping"}, {CallOut::None, CallOut::Dropped}},
        {"connected at most once per run",
         {"Connecting\u2026", "Live", "Connecting\u2026", "Live"},
         {CallOut::None, CallOut::Connected, CallOut::None, CallOut::None}},
    };
    for (const Case& c : cases) {
        // A new memory for each row matters, because the call-out depends on what was seen before.
        // "Live" gives None as the first text, Connected after a first "Connecting…", and
        // Reconnected after a drop.
        FeedStateMemory m;
        QList<CallOut> got;
        for (const char* s : c.states)
            got << m.observe(QStringLiteral("oanda"), QString::fromUtf8(s));
        EXPECT_EQ(got, c.want) << c.name;
    }
}
