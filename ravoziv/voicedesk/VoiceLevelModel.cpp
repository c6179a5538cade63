// The shared voice level model and bars; see VoiceLevelModel.h.
#include "voicedesk/VoiceLevelModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

// The smoothed level moves before the target decays, so a pushed level counts in full for one
// step. After push(1.0) from rest, the first step gives smoothed 0.4 and target 0.85, the second
// 0.58 and 0.7225.
void VoiceLevelModel::tick() {
    smoothed += (target - smoothed) * 0.4f;
    target *= 0.85f;
    phase += 0.2f;
    if (phase > 100000.0f)
        phase -= 100000.0f;
    // One value leaves for each that enters, so the bar count never changes; an empty history
    // stays empty.
    if (!history.isEmpty()) {
        history.removeFirst();
        history.append(smoothed);
    }
}

void VoiceLevelModel::reset() {
    std::fill(history.begin(), history.end(), 0.0f);
    target = smoothed = phase = 0;
}

namespace voicebars {

QColor blend(const QColor& low, const QColor& high, double level) {
    const double b = std::clamp(level, 0.0, 1.0);
    const auto mix = [b](int a, int c) { return int(std::lround(a + (c - a) * b)); };
    return QColor(mix(low.red(), high.red()), mix(low.green(), high.green()), mix(low.blue(), high.blue()));
}

void paint(QPainter& p, const VoiceLevelModel& m, double left, double pitch, double centreY, double maxHeight,
           double floor, double wobble, const QColor& low, const QColor& high) {
    // A slot of 10 gives a bar 5.5 wide, set in by 2.25 on each side.
    const double barWidth = std::max(pitch * 0.55, 2.0);
    const double offset = (pitch - barWidth) / 2;
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < m.history.size(); ++i) {
        // The gain makes a level of 0.8 already a full bar.
        const double b = std::min(double(m.history.at(i)) * 1.25, 1.0);
        const double w = std::sin(double(m.phase) * 1.7 + double(i) * 0.5) * 0.5 + 0.5;
        const double h = std::max(maxHeight * (b * 0.92 + w * wobble + floor), 2.0);
        p.setBrush(blend(low, high, b));
        p.drawRect(QRectF(left + double(i) * pitch + offset, centreY - h / 2, barWidth, h));
    }
}

} // namespace voicebars

} // namespace quorvane
