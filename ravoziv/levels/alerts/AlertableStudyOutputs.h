// Study outputs as alert sources: the list of output lines an indicator condition may watch (one
// entry per line of every registered study that computes on a synthetic series), the value of
// one line at the newest bar of a series, and the self-check that both agree for every study.
// Safe on worker threads: each call makes its own study instances.
#pragma once

#include "studies/StudyTypes.h"

#include <QString>

#include <vector>

namespace quorvane {

struct AlertableStudyOutput {
    QString studyTypeId;
    QString studyName;
    QString outputName;
    int outputIndex = 0;
    QString label; // the study name alone for a one-line study, else "name · line"
};

std::vector<AlertableStudyOutput> enumerateAlertableStudyOutputs();
// The line's value at the newest bar; 0 with ok false for an unknown study, a line that does
// not exist, no bars, or a value that is not finite there (an older value is never used).
double resolveStudyOutputValue(const std::vector<studies::Bar>& bars, const QString& studyTypeId, int outputIndex,
                               bool* ok, int sessionRollHour);
int testAlertsStudyCoverage();

namespace alertstudies {
// 256 one-minute bars from a fixed-seed generator.
std::vector<studies::Bar> syntheticSeries();
} // namespace alertstudies

} // namespace quorvane
