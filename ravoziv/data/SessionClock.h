// New York offset, futures weekend close and session phases from UTC instants, with the
// US daylight-saving rule written out (no time-zone database, same answer on any machine).
#pragma once

#include <cstdint>

namespace quorvane {

using HolidayTest = bool (*)(int year, int month, int day);

enum SessionPhase : int32_t {
    PhaseClosed = 0,
    PhasePreMarket = 1,
    PhaseRegular = 2,
    PhaseAfterHours = 3,
    PhaseOvernight = 4,
};

int32_t easternOffsetSec(int64_t utcSec);
bool isWeekendClose(int64_t utcSec);
int32_t sessionPhaseAt(int64_t utcSec, bool futures, HolidayTest holiday);

} // namespace quorvane
