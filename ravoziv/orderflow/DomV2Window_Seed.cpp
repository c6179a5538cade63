// The ladder's side of the session seed: when it may ask, and what an earlier print of the
// session adds to its statistics (LadderSessionSeed walks the chunks and holds the slot).
#include "data/HistoricalTickFetcher.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "services/AuthToken.h"

namespace quorvane {

DomV2Window* DomV2Window::seedSlotHolder() { return qobject_cast<DomV2Window*>(LadderSessionSeed::slotHolder()); }

void DomV2Window::setLiveBackfillEnabled(bool on) {
    if (on == m_d->seed.backfillEnabled())
        return;
    m_d->seed.setBackfillEnabled(on);
    if (!on) {
        m_d->seed.stop();
        m_d->footprint.abort();
        m_d->session.markDirty();
    }
}

void DomV2Window::armSessionSeed() {
    if (!m_d->seed.backfillEnabled() || fixedNowMsRef() != 0 || m_d->symbol.isEmpty())
        return;
    if (currentAuthToken().isEmpty())
        return;
    if (m_d->seed.arm(m_d->symbol))
        m_d->session.markDirty();
}

void DomV2Window::State::foldSeedTick(const HistoricalTick& t) {
    session.addVolume(t.price, t.size);
    session.add(t.price, t.size, t.buy, t.timeMs, true);
}

} // namespace quorvane
