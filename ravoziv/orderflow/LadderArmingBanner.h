// The banner across the top rows that says why a click did not trade: the ladder is safe and
// must be armed first, or the daily-loss lockout holds it. A refused gesture stamps it; it
// shows for 1.8 s from the stamp, over the strips so the message is never cut.
#pragma once

#include <QByteArray>
#include <QRectF>

#include <cstdint>

class SkCanvas;

namespace quorvane {

struct LadderFrameView;

class LadderArmingBanner {
public:
    static constexpr int64_t kShowMs = 1800;

    // A gesture was refused at `nowMs`.
    void stamp(int64_t nowMs) { m_stampMs = nowMs; }
    int64_t stampMs() const { return m_stampMs; }
    bool showing(int64_t nowMs) const { return m_stampMs > 0 && nowMs - m_stampMs < kShowMs; }
    // When a banner shown at `nowMs` goes; INT64_MAX while none is shown.
    int64_t goneAtMs(int64_t nowMs) const { return showing(nowMs) ? m_stampMs + kShowMs : INT64_MAX; }

    // The banner's text, translated.
    static QByteArray message(bool lockedOut);
    // The box the banner takes in the frame, centred across the scene 13 px under the first
    // row's top; empty while it is not shown.
    QRectF box(const LadderFrameView& view, bool lockedOut) const;
    void paint(SkCanvas* canvas, const LadderFrameView& view, bool lockedOut) const;

private:
    int64_t m_stampMs = 0;
};

} // namespace quorvane
