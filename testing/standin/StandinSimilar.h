// The stand-in's pattern search ("/api/chart/similar"): over a run of one-minute closes, the
// earlier sessions whose k minutes into the same time of day (within ±45 minutes) came
// closest to the k minutes into the asked moment, each normalised to its last close, scored
// by Euclidean distance, with what followed them and the base rate of every session.
#pragma once

#include <QByteArray>
#include <QDate>

#include <cstdint>
#include <vector>

namespace quorvane::standin {

struct MinuteCloses {
    int64_t firstSec = 0;       // the first minute's start, a multiple of 60
    std::vector<double> closes; // one a minute from firstSec; NaN where no minute traded
    double closeAt(int64_t sec) const;
};

struct SimilarQuery {
    QByteArray symbol;
    QByteArray root;
    int64_t asOfSec = 0; // the start of the asked minute
    int k = 30;          // minutes of pattern
    int n = 25;          // matches wanted
    int sessions = 120;  // earlier weekdays searched
};

// The answer's JSON body; `searched` receives the number of sessions that had a window.
QByteArray similarAnswer(const MinuteCloses& tape, const SimilarQuery& q, int* searched = nullptr);

} // namespace quorvane::standin
