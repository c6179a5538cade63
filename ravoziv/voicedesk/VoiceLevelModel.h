// The level model the voice display and the voice dock's waveform share: a target level pushed
// from the microphone, a smoothed level that follows it, a wobble phase and a fixed-length history
// of smoothed levels drawn as bars; and the bar drawing itself.
#pragma once

#include <QColor>
#include <QList>

class QPainter;

namespace quorvane {

struct VoiceLevelModel {
    explicit VoiceLevelModel(int length) : history(length, 0.0f) {}

    void push(float level) { target = level < 0 ? 0.0f : level > 1 ? 1.0f : level; }
    // One 33 ms step: smooth, decay, advance the phase, shift the history.
    void tick();
    void reset();

    float target = 0;
    float smoothed = 0;
    float phase = 0;
    QList<float> history;
};

namespace voicebars {
// The colour between `low` (level 0) and `high` (level 1), channel by channel.
QColor blend(const QColor& low, const QColor& high, double level);
// The history as opaque bars on a centre line: `left` the first bar's slot, `pitch` the slot
// width, `maxHeight` the tallest bar, `floor` and `wobble` the idle height and its share of the
// phase's wobble.
void paint(QPainter& p, const VoiceLevelModel& m, double left, double pitch, double centreY, double maxHeight,
           double floor, double wobble, const QColor& low, const QColor& high);
} // namespace voicebars

} // namespace quorvane
