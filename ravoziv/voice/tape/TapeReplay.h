// Replays a recorded tape file through a fresh detector and lane on the tape's own clock, and
// runs the tape reader's worked examples as named cases.
#pragma once

#include "voice/tape/TapeLane.h"

#include <functional>

namespace quorvane::tape {

// The file name of the recording behind the worked examples.
inline constexpr const char* kWorkedTapeFile = "NQ-20260930-142530-142830.tsv";

struct ReplayStats {
    int64_t rows = 0;
    int64_t untimedPrints = 0;
    double cashHours = 0;
    double offHours = 0;
    int raw[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int spoken[2] = {0, 0};
    QStringList lines;

    double rawPerHour(int session) const;
    double spokenPerHour(int session) const;
};

bool replayFile(const QString& path, const Thresholds& thresholds, ReplayStats* stats, QString* error);

// "block:80@30824.25 sweep:51@30819.00".
QString kinds(const EventList& events);

// The folder of the worked tape: QUORVANE_TAPE_FIXTURE_DIR, else the one the build wrote.
QString fixtureDir();

using CaseReport = std::function<void(bool pass, const QString& name, const QString& detail)>;
int runSelftest(const CaseReport& report);

} // namespace quorvane::tape
