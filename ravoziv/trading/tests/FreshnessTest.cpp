// The freshness rules on a pinned clock: the two-second future bound, refused records, live
// marks holding ten seconds against periodic ones, live replacing live, newer periodic wins.
#include "trading/panels/Freshness.h"

#include <gtest/gtest.h>

#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::freshness;

namespace {

constexpr int64_t kFreshT0 = 1765900800000;

// Pins the clock for the life of one scope. The destructor writes 0 back even when the test leaves
// early, so the pinned time does not leak into later tests through the shared reference.
struct FreshClock {
    FreshClock() { fixedNowMsRef() = kFreshT0; }
    ~FreshClock() { fixedNowMsRef() = 0; }
};

TEST(Freshness, RecordRules) {
    FreshClock clock;
    // The registry is one shared instance and is not emptied between cases, so each case uses its
    // own keys, while the steps inside a case build on the mark left by the step before.
    Registry& r = Registry::instance();
    struct Step {
        const char* key;
        Source source;
        int64_t stamp; // relative to T0 unless absolute
        int64_t cadence;
        int64_t now; // relative to T0
        // Lets 0 and -5 reach the registry as they stand; added to T0 they would be ordinary valid
        // stamps.
        bool absolute;
        int64_t wantStamp; // relative to T0; -1: mark all zero
        Source wantSource;
        int64_t wantCadence;
    };
    // The spellings " fc ", "FC" and "fc" must all reach one mark. There the snapshot stamped 5000
    // is refused at 5000 but taken at 10001, when the live mark is 10001 ms old. In the last case
    // an equal stamp of 100 leaves the bar in place, 101 replaces it, and cadence -4 reads back as
    // 0.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"2000 ms ahead is taken", {{"fa1", Source::Snapshot, 2000, 20000, 0, false, 2000, Source::Snapshot, 20000}}},
        {"2001 ms ahead is not", {{"fa2", Source::Snapshot, 2001, 20000, 0, false, -1, Source::None, 0}}},
        {"stamp 0, negative, None, blank key",
         {{"fb", Source::Stream, 0, 0, 0, true, -1, Source::None, 0},
          {"fb", Source::Stream, -5, 0, 0, true, -1, Source::None, 0},
          {"fb", Source::None, 10, 0, 0, false, -1, Source::None, 0},
          {"   ", Source::Stream, 10, 0, 0, false, -1, Source::None, 0}}},
        {"a live mark holds for ten seconds",
         {{" fc ", Source::Stream, 0, 0, 0, false, 0, Source::Stream, 0},
          {"FC", Source::Snapshot, 5000, 20000, 5000, false, 0, Source::Stream, 0},
          {"fc", Source::Snapshot, 5000, 20000, 10001, false, 5000, Source::Snapshot, 20000}}},
        {"a book quote older than the stream mark replaces it",
         {{"fd", Source::Stream, 100, 0, 100, false, 100, Source::Stream, 0},
          {"fd", Source::Book, 50, 0, 100, false, 50, Source::Book, 0}}},
        {"between periodic sources the newer stamp counts",
         {{"fe", Source::Bar, 100, 60000, 100, false, 100, Source::Bar, 60000},
          {"fe", Source::Snapshot, 100, 20000, 100, false, 100, Source::Bar, 60000},
          {"fe", Source::Snapshot, 101, -4, 101, false, 101, Source::Snapshot, 0}}},
    };
    for (const auto& c : cases) {
        for (const Step& s : c.steps) {
            // The clock moves before the record call, because acceptance depends on the time at
            // that moment.
            fixedNowMsRef() = kFreshT0 + s.now;
            r.record(QString::fromLatin1(s.key), s.source, s.absolute ? s.stamp : kFreshT0 + s.stamp, s.cadence);
            // Read back after every step, so a refused record must show the earlier mark
            // unchanged.
            const Mark m = r.mark(QString::fromLatin1(s.key));
            if (s.wantStamp < 0) {
                EXPECT_EQ(m.stampMs, 0) << c.name;
                EXPECT_EQ(m.source, Source::None) << c.name;
                continue;
            }
            EXPECT_EQ(m.stampMs, kFreshT0 + s.wantStamp) << c.name;
            EXPECT_EQ(m.source, s.wantSource) << c.name;
            EXPECT_EQ(m.cadenceMs, s.wantCadence) << c.name;
        }
    }
}

} // namespace
