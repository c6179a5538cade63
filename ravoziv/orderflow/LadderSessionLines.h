// The session's VWAP and point of control as labelled lines across the core, each label
// carrying the state of the session seed as the once-a-second latch last saw it (seeding,
// partial with the covered span, since the open).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "orderflow/DomLadderTypes.h"

class SkCanvas;

namespace quorvane {

class LadderPriceLines;
struct LadderFrameView;

class LadderSessionLines {
public:
    // The latch took the seed's state and the span its prints cover.
    void latch(DomLadderTypes::SessSeed state, int64_t coveredSpanMs) {
        m_seedState = state;
        m_coveredSpanMs = coveredSpanMs;
    }
    // Starts the frame's price lines: the VWAP's label above its line, the POC's below.
    void paint(SkCanvas* canvas, const LadderFrameView& view, LadderPriceLines& lines, double vwap,
               double pocPrice) const;
    // What the labels carry of the seed: the state and the span, as one value.
    int64_t seedKey() const { return int64_t(m_seedState) * 1000000000000LL + m_coveredSpanMs; }

    // The price-line slots the two lines remember their tags in; later lines take the ones after.
    static constexpr int kSlots = 2;

private:
    DomLadderTypes::SessSeed m_seedState = DomLadderTypes::SessSeed::Idle;
    int64_t m_coveredSpanMs = 0;
    // The labels' suffix, looked up once per seed state and language rather than every frame.
    mutable QByteArray m_suffix;
    mutable QString m_suffixLocale;
    mutable int64_t m_suffixKey = -1;
};

} // namespace quorvane
