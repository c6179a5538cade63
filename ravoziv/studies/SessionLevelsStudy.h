// Session days numbered from a UTC boundary hour, and the session-levels study: prior day,
// day open, overnight range, initial balance, London, Asian and midnight-open levels,
// kept as members that the chart's session pass draws.
#pragma once

#include "studies/Study.h"

#include <cstdint>

namespace quorvane::studies {

// The session day of a time (seconds, or milliseconds above 10^12) whose boundary lies at
// `hour` UTC; equal results share a session day.
int64_t sessionBucketOf(int64_t time, int hour);

class SessionLevelsStudy final : public Study {
public:
    const char* typeId() const override { return "sessions"; }
    const char* displayName() const override { return QT_TR_NOOP("Session Levels"); }
    int defaultTarget() const override { return 0; }
    bool hasBespokeMembers() const override { return true; }
    bool bespokeMembersReady() const override;
    void clearBespokeMembers() override;
    std::vector<InputSpec> inputs() const override;
    void compute(const BarSeries& series, size_t index, StudyOutput& out) override;
    std::string label() const override;

    bool wantPriorDay() const { return input("priorday").boolValue; }
    bool wantLondon() const { return input("london").boolValue; }
    bool wantAsian() const { return input("asian").boolValue; }
    bool wantMidnight() const { return input("midnight").boolValue; }
    bool wantOvernight() const { return input("overnight").boolValue; }
    bool wantIb() const { return input("ib").boolValue; }

    double priorHigh = 0.0;
    double priorLow = 0.0;
    double priorClose = 0.0;
    double dayOpen = 0.0;
    bool hasPriorDay = false;
    bool hasDayOpen = false;
    double londonHigh = 0.0;
    double londonLow = 0.0;
    double londonOpen = 0.0;
    double asianHigh = 0.0;
    double asianLow = 0.0;
    double midnightOpen = 0.0;
    bool hasLondon = false;
    bool hasAsian = false;
    bool hasMidnight = false;
    double overnightHigh = 0.0;
    double overnightLow = 0.0;
    double ibHigh = 0.0;
    double ibLow = 0.0;
    bool hasOvernight = false;
    bool hasIb = false;
};

} // namespace quorvane::studies
