#include "voice/helper/StopBurst.h"

#include <algorithm>
#include <cmath>

namespace quorvane::asrgrammar {

namespace {

// 10 ms frames every 5 ms at 16 kHz.
constexpr size_t kFrame = 160;
constexpr size_t kHop = 80;
constexpr int kMsAHop = 5;
// A frame whose mean square is under this (4 LSB rms) is exact silence or dither, no room.
constexpr double kNoRoom = 16.0;
constexpr int kRoomHops = 38; // 200 ms, from the second 10 ms the room is heard
// A closure's frames have the room's own balance of high band to whole band, within this...
constexpr double kRoomsBalanceDb = 2.0;
// ...and stand this far under the loudest of the 250 ms before them: the speech has stopped.
constexpr double kUnderTheSpeechDb = 10.0;
constexpr int kSpeechHops = 50;
constexpr int kClosureHops = 3; // 15 ms
constexpr int kBurstHops = 5;   // the burst rises within 25 ms of the closure's end
constexpr double kBurstDb = 3.0;
constexpr double kCompactDb = 3.5; // the high band's rise less the whole band's, for a K
constexpr int kNearestMs = 50, kFarthestMs = 130;
constexpr int kPastTheGlideHops = 8; // the loop's glide may start up to 40 ms early
constexpr int kLookBackHops = 60;    // 300 ms, so that a closure is seen from its start

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double mean(const std::vector<double>& v, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += v[size_t(i)];
    return sum / double(std::max(1, to - from));
}

} // namespace

bool aKsClosureAndBurstBefore(const std::vector<short>& samples, size_t glideAt) {
    if (samples.size() < 2 * kFrame || glideAt >= samples.size())
        return false;
    // The whole band and the high band (the second difference: 12 dB an octave up, so that a
    // hiss's low end no longer covers the burst), each frame's mean square.
    std::vector<double> whole, high;
    for (size_t at = 0; at + kFrame < samples.size(); at += kHop) {
        double w = 0, h = 0;
        for (size_t i = at; i < at + kFrame; ++i) {
            const double s = samples[i];
            w += s * s;
            if (i >= 2) {
                const double d = s - 2.0 * samples[i - 1] + samples[i - 2];
                h += d * d;
            }
        }
        whole.push_back(w / kFrame + 1e-9);
        high.push_back(h / kFrame + 1e-9);
    }
    size_t room = 0;
    while (room < whole.size() && whole[room] < kNoRoom)
        ++room;
    const size_t roomFrom = room + 2, roomTo = roomFrom + kRoomHops;
    if (roomTo > whole.size())
        return false;
    // Each frame in dB over the room, in both bands. The capture's level control may raise the
    // room after the speech began, so a closure is known by the room's balance of the two bands,
    // which no gain changes, and by how far it falls under the speech, not by the room's level.
    const double wholeRoom = median({whole.begin() + long(roomFrom), whole.begin() + long(roomTo)});
    const double highRoom = median({high.begin() + long(roomFrom), high.begin() + long(roomTo)});
    const int n = int(whole.size());
    std::vector<double> wholeDb(whole.size()), highDb(high.size());
    for (int i = 0; i < n; ++i) {
        wholeDb[size_t(i)] = 10.0 * std::log10(whole[size_t(i)] / wholeRoom);
        highDb[size_t(i)] = 10.0 * std::log10(high[size_t(i)] / highRoom);
    }
    const auto closed = [&](int i) {
        if (whole[size_t(i)] < kNoRoom || std::fabs(highDb[size_t(i)] - wholeDb[size_t(i)]) > kRoomsBalanceDb)
            return false;
        const double loudest =
            *std::max_element(wholeDb.begin() + std::max(0, i - kSpeechHops), wholeDb.begin() + i + 1);
        return loudest - wholeDb[size_t(i)] >= kUnderTheSpeechDb;
    };
    const int glide = int(glideAt / kHop);
    bool kShaped = false, otherStop = false;
    int j = std::max(0, glide - kLookBackHops);
    const int last = std::min(n, glide + kPastTheGlideHops);
    while (j < last) {
        if (!closed(j)) {
            ++j;
            continue;
        }
        int k = j;
        while (k < n && closed(k))
            ++k;
        if (k - j >= kClosureHops && k <= last && k < n) {
            int peak = k;
            for (int b = k; b < std::min(n, k + kBurstHops); ++b)
                if (high[size_t(b)] > high[size_t(peak)])
                    peak = b;
            const double rise = highDb[size_t(peak)] - mean(highDb, j, k);
            const double tilt = rise - (wholeDb[size_t(peak)] - mean(wholeDb, j, k));
            const int beforeMs = (glide - k) * kMsAHop;
            if (rise >= kBurstDb && beforeMs <= kFarthestMs) {
                if (std::fabs(tilt) > kCompactDb)
                    otherStop = true;
                else if (beforeMs >= kNearestMs)
                    kShaped = true;
            }
        }
        j = k;
    }
    return kShaped && !otherStop;
}

} // namespace quorvane::asrgrammar
