// Replay feed playback: pacing, dead-tape skipping, holds, seeks and stepping; see
// ReplayFeed.h. Every loop that emits notes the generation first and stops the moment a slot
// reloads, seeks or loads depth, because that operation has already set the feed up anew.
#include "data/replay/ReplayFeed.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

// Plays a loaded tape by timer or on demand, emitting prints and depth books in time order as a
// cursor in microseconds moves through the window. While playing, scheduleNext works out the wait
// to the next print and arms one timer; onPaceTimer then emits what has come due and calls
// scheduleNext again. Pausing or changing the pace first banks the tape time already waited, so
// the next wait covers only the remainder. Listeners run inside the emits and may seek or reload,
// so every position is written with that in mind.
bool ReplayFeed::emitBooksUpTo(int64_t tUs, uint64_t gen) {
    while (m_depthIndex < m_depthSnaps.size() && m_depthSnaps.at(m_depthIndex).tUs <= tUs) {
        // A copy, because a slot may replace the list while the signal is being delivered.
        const DepthSnap snap = m_depthSnaps.at(m_depthIndex);
        emit depthSnapshot(m_symbol, snap.payload, snap.tUs / 1000);
        if (m_generation != gen)
            return false;
        // Moves on only after the generation check: a slot that seeked has already set this index,
        // and adding one would skip a book.
        ++m_depthIndex;
    }
    return true;
}

void ReplayFeed::drainDepthUpTo(int64_t tUs) { emitBooksUpTo(tUs, m_generation); }

void ReplayFeed::lookAhead() {
    if (!m_sessionMode || m_cutShort || m_chunkReply || m_chunkJobId != 0 || m_nextChunkFromMs >= m_sessionToMs)
        return;
    if (m_chunkRetryAtMs != 0 && nowMs() < m_chunkRetryAtMs)
        return;
    const int64_t last = m_ticks.isEmpty() ? m_sessionFromMs * 1000 : m_ticks.last().tUs;
    // Asks early, while prints remain to be played. With a 90 s look-ahead and the last print at
    // 899.999 s, a cursor at 850 s asks and one at 0 s does not.
    if (m_cursorUs + kLookAheadUs >= last || m_tickIndex >= m_ticks.size())
        fetchChunk(m_nextChunkFromMs);
}

// True tells the caller to stop: either the timer is already armed to poll for the next chunk, or
// playback has ended.
bool ReplayFeed::outOfPrints() {
    if (m_tickIndex < m_ticks.size())
        return false;
    if (m_sessionMode && !m_cutShort && m_nextChunkFromMs < m_sessionToMs) {
        // Waiting on the next chunk is not tape time passing.
        m_paceStartedMs = -1;
        m_paceTimer->start(kChunkWaitMs);
        return true;
    }
    finishPlayback();
    return true;
}

void ReplayFeed::startPace(double waitMs) {
    // Rounded up so the timer does not fire a fraction of a millisecond early, and capped;
    // onPaceTimer crosses a longer gap in several firings.
    const double capped = std::clamp(std::ceil(waitMs), 0.0, double(kTimerCapMs));
    m_paceStartedMs = nowMs();
    m_paceTimer->start(int(capped));
}

// A pause or a speed change 20 s into a 30 s quiet stretch keeps the 20 s already waited, so the
// rest of the wait (at the new pace) follows, not all of it again. The cursor, which is the
// drill's clock and the film's, stays at the last print as it does while the wait runs.
void ReplayFeed::keepPacedTime() {
    if (m_state != Playing || !m_paceTimer->isActive() || m_paceStartedMs < 0 || m_tickIndex >= m_ticks.size())
        return;
    const int64_t elapsedMs = std::max<int64_t>(nowMs() - m_paceStartedMs, 0);
    m_paceStartedMs = -1;
    const int64_t gapUs = std::max<int64_t>(m_ticks.at(m_tickIndex).tUs - m_cursorUs, 0);
    m_waitedUs = std::min(m_waitedUs + int64_t(double(elapsedMs) * m_speed * 1000.0), gapUs);
}

void ReplayFeed::play() {
    if (m_state == Finished)
        seek(m_fromMs);
    if (m_state != Ready && m_state != Paused)
        return;
    enterState(Playing);
    scheduleNext();
}

void ReplayFeed::pause() {
    if (m_state != Playing)
        return;
    keepPacedTime();
    m_paceTimer->stop();
    enterState(Paused);
}

void ReplayFeed::setSpeed(double speed) {
    // Banked before the speed changes, since the elapsed time ran at the old one. With 20 s of a
    // 30 s gap waited at 1x, a change to 2x leaves 10 s of tape, a 5 s wait.
    keepPacedTime();
    m_speed = std::clamp(std::isfinite(speed) ? speed : 1.0, kMinSpeed, kMaxSpeed);
    if (m_state == Playing) {
        m_paceTimer->stop();
        scheduleNext();
    }
}

void ReplayFeed::setSkipDeadTape(bool on) {
    if (on == m_skipDeadTape)
        return;
    keepPacedTime();
    m_skipDeadTape = on;
    if (m_state == Playing) {
        m_paceTimer->stop();
        scheduleNext();
    }
}

// Zero, or anything below it, clears the hold.
void ReplayFeed::holdAtMs(int64_t ms) { m_holdUs = std::clamp<int64_t>(ms, 0, kMaxTimeMs) * 1000; }

void ReplayFeed::scheduleNext() {
    if (m_state != Playing)
        return;
    lookAhead();
    if (outOfPrints())
        return;
    const int64_t next = m_ticks.at(m_tickIndex).tUs;
    double waitMs = double(std::max<int64_t>(next - m_cursorUs - m_waitedUs, 0)) / (m_speed * 1000.0);
    if (m_skipDeadTape && waitMs > kDeadTapeMs) {
        // Lands 150 ms of real time before the print: at 2x that is 300 ms of tape.
        int64_t jump = next - static_cast<int64_t>(m_speed * 150000.0);
        // The skip stops at the hold point rather than jumping past it.
        if (m_holdUs > 0)
            jump = std::min(jump, m_holdUs);
        // Fails when the cursor already stands at the hold, and the ordinary wait is then kept.
        if (jump > m_cursorUs) {
            const uint64_t gen = m_generation;
            m_cursorUs = jump;
            // The banked time was measured from the old cursor and would be counted twice.
            m_waitedUs = 0;
            if (!emitBooksUpTo(jump, gen))
                return;
            emit progress(m_cursorUs / 1000, m_fromMs, m_toMs);
            if (m_generation != gen)
                return;
            waitMs = kDeadTapeWaitMs;
        }
    }
    startPace(waitMs);
}

void ReplayFeed::onPaceTimer() {
    if (m_state != Playing)
        return;
    // The wait is over: what it and the waits before it covered is the step this makes.
    m_paceStartedMs = -1;
    const int64_t waited = std::exchange(m_waitedUs, 0);
    const uint64_t gen = m_generation;
    // While held nothing is emitted and the cursor stays put; the timer simply keeps being
    // rearmed.
    const bool held = m_holdUs >= 1 && m_cursorUs >= m_holdUs;
    if (!held) {
        lookAhead();
        if (outOfPrints())
            return;
        const int64_t next = m_ticks.at(m_tickIndex).tUs;
        if (double(next - m_cursorUs - waited) / (m_speed * 1000.0) > kLongGapMs) {
            // One step across a long gap is 60 s of real time, so 120 s of tape at 2x. The print
            // itself waits for a later firing.
            int64_t moved = m_cursorUs + waited + static_cast<int64_t>(m_speed * 60000000.0);
            if (m_holdUs > 0)
                moved = std::min(moved, m_holdUs);
            m_cursorUs = moved;
            if (!emitBooksUpTo(m_cursorUs, gen))
                return;
            emit progress(m_cursorUs / 1000, m_fromMs, m_toMs);
            if (m_generation != gen)
                return;
        } else {
            const int64_t bound = (m_holdUs >= 1 && m_holdUs < next) ? m_holdUs : next;
            if (!emitBooksUpTo(bound, gen))
                return;
            // A slot that paused during the books leaves the generation unchanged, so the state is
            // checked as well.
            if (m_state == Playing) {
                const int64_t t0 = next;
                // Prints within one real millisecond go out together: at 16x, those less than 16
                // ms of tape after the first.
                const int64_t window = static_cast<int64_t>(m_speed * 1000.0);
                while (m_tickIndex < m_ticks.size() && m_ticks.at(m_tickIndex).tUs - t0 < window) {
                    const ReplayTick t = m_ticks.at(m_tickIndex);
                    // A print stamped exactly at the hold still plays.
                    if (m_holdUs != 0 && t.tUs > m_holdUs)
                        break;
                    m_cursorUs = t.tUs;
                    emit tick(m_symbol, t.price, t.size, t.isBuy, t.tUs / 1000);
                    if (m_generation != gen)
                        return;
                    // Advanced before the pause check, so a print whose slot paused playback is
                    // not repeated on resume.
                    ++m_tickIndex;
                    if (m_state != Playing)
                        break;
                }
            }
            // The next print lies beyond the hold, so the cursor parks on the hold itself. With a
            // hold at 10 s and prints at 9 s and 12 s, it stops at 10 s.
            if (m_holdUs >= 1 && m_cursorUs < m_holdUs && m_tickIndex < m_ticks.size() &&
                m_ticks.at(m_tickIndex).tUs > m_holdUs) {
                m_cursorUs = m_holdUs;
                if (!emitBooksUpTo(m_holdUs, gen))
                    return;
            }
            emit progress(m_cursorUs / 1000, m_fromMs, m_toMs);
            if (m_generation != gen)
                return;
        }
    }
    scheduleNext();
}

void ReplayFeed::seek(int64_t ms) {
    if (m_state == Idle || m_state == Loading || m_state == Error)
        return;
    ms = std::clamp(ms, m_fromMs, std::max(m_fromMs, m_toMs));
    if (m_sessionMode && !m_ticks.isEmpty()) {
        // Cut down to whole milliseconds, so the last print is never behind the cursor and still
        // plays.
        const int64_t loadedEnd = m_ticks.last().tUs / 1000;
        if (ms > loadedEnd) {
            lookAhead();
            ms = loadedEnd;
        }
    }
    // Raised before anything is emitted, so an emitting loop that called into this seek stops when
    // control returns to it.
    ++m_generation;
    const uint64_t gen = m_generation;
    m_cursorUs = ms * 1000;
    m_waitedUs = 0;
    m_holdUs = 0;
    // The first print at or after the cursor: one exactly on the target is still to come.
    const auto first = std::lower_bound(m_ticks.cbegin(), m_ticks.cend(), m_cursorUs,
                                        [](const ReplayTick& t, int64_t c) { return t.tUs < c; });
    m_tickIndex = int(first - m_ticks.cbegin());
    if (m_state == Finished)
        enterState(Paused);
    if (!m_depthSnaps.isEmpty()) {
        // Books at the target count as passed, and the latest of them is emitted again so
        // listeners hold the book in force. With books at 0 s and 6 s, a seek to 6 s sends the
        // second.
        const auto upper = std::upper_bound(m_depthSnaps.cbegin(), m_depthSnaps.cend(), m_cursorUs,
                                            [](int64_t c, const DepthSnap& s) { return c < s.tUs; });
        m_depthIndex = int(upper - m_depthSnaps.cbegin());
        if (m_depthIndex >= 1) {
            const DepthSnap snap = m_depthSnaps.at(m_depthIndex - 1);
            emit depthSnapshot(m_symbol, snap.payload, snap.tUs / 1000);
            if (m_generation != gen)
                return;
        }
    }
    emit progress(ms, m_fromMs, m_toMs);
    if (m_generation != gen)
        return;
    if (m_state == Playing) {
        m_paceTimer->stop();
        scheduleNext();
    }
}

// Steps synchronously, without the timer or the hold, and is refused while playing. False means
// refused, interrupted by a slot, or at the end of the window.
bool ReplayFeed::advanceTo(int64_t ms) {
    if (m_state != Ready && m_state != Paused && m_state != Finished)
        return false;
    lookAhead();
    const uint64_t gen = m_generation;
    m_waitedUs = 0;
    const int64_t target = std::clamp<int64_t>(ms, 0, m_toMs) * 1000;
    while (m_tickIndex < m_ticks.size() && m_ticks.at(m_tickIndex).tUs <= target) {
        const ReplayTick t = m_ticks.at(m_tickIndex);
        if (!emitBooksUpTo(t.tUs, gen))
            return false;
        m_cursorUs = t.tUs;
        emit tick(m_symbol, t.price, t.size, t.isBuy, t.tUs / 1000);
        if (m_generation != gen)
            return false;
        ++m_tickIndex;
    }
    if (!emitBooksUpTo(target, gen))
        return false;
    // A target behind the cursor emits no progress backwards: the cursor stays where it is.
    m_cursorUs = std::max(m_cursorUs, target);
    emit progress(m_cursorUs / 1000, m_fromMs, m_toMs);
    if (m_generation != gen)
        return false;
    return m_cursorUs < m_toMs * 1000;
}

void ReplayFeed::finishPlayback() {
    m_paceTimer->stop();
    const uint64_t gen = m_generation;
    // Moves to the window's end so that books after the last print are still sent.
    m_cursorUs = m_toMs * 1000;
    m_waitedUs = 0;
    if (!emitBooksUpTo(m_cursorUs, gen))
        return;
    emit progress(m_toMs, m_fromMs, m_toMs);
    if (m_generation != gen)
        return;
    // Set before the signal, so a slot on finished() can call play() and start over.
    enterState(Finished);
    emit finished();
}

} // namespace quorvane
