// What a ladder without a book says in its middle: the feed reconnecting after a session
// refresh, the sign-in expired, or no live feed at all, with what the trader can do about it.
#pragma once

class SkCanvas;

namespace quorvane {

class LadderFeedBanner {
public:
    // The feed's sign-in state as the window reports it (DomFeedAuthState); false when unchanged.
    bool setState(int state) {
        if (state == m_state)
            return false;
        m_state = state;
        return true;
    }
    int state() const { return m_state; }
    // Centred over a frame of width x height.
    void paint(SkCanvas* canvas, int width, int height) const;

private:
    int m_state = 0;
};

} // namespace quorvane
