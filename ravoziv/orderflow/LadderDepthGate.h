// Which depth frames a ladder takes and which of them it may diff against the last one: a
// broker's own depth outranks the gateway's relay, a crossed book is held off for a few frames,
// and a frame whose ordering key runs backward is dropped until a long run of them says the
// producer's clock stepped.
#pragma once

#include <QString>

#include <cstdint>

#include "orderflow/DomLadderRules.h"

namespace quorvane {

struct DepthBook;

class LadderDepthGate {
public:
    struct Verdict {
        bool accept = false;
        bool crossed = false;        // taken although crossed: the diff starts again
        bool backwardRebase = false; // taken after a long backward run: the diff starts again
    };

    // The frame of `symbol` (for the log) arriving at nowMs, on the steady clock.
    Verdict admit(const DepthBook& book, bool brokerDirect, int64_t nowMs, const QString& symbol);
    // The gateway's keys restarted (a reconnect): its next frame is not diffed while a book is up.
    void restartGatewayOrder(bool hasBook);
    // True while the gateway's first frame after a restart is still to come.
    bool reconnectPending(bool brokerDirect) const { return !brokerDirect && m_rebaseNextGatewayFrame; }
    void clearReconnect() { m_rebaseNextGatewayFrame = false; }
    // A new symbol: ordering and holds start over; the once-only log lines stay said.
    void reset();

    // The last frame taken came straight from a broker session, not the gateway's relay.
    bool lastFromBroker() const { return m_fromBroker; }
    DepthOrderKey orderKind() const { return m_kind; }
    int crossedStreak() const { return m_crossedStreak; }
    int backwardStreak() const { return m_backwardStreak; }
    qulonglong outOfOrderDrops() const { return m_outOfOrderDrops; }

private:
    int64_t m_brokerHoldUntilMs = 0;
    DepthOrderKey m_kind = DepthOrderKey::None;
    int64_t m_value = 0;
    bool m_keyValid = false;
    bool m_fromBroker = false;
    int m_backwardStreak = 0;
    bool m_rebaseNextGatewayFrame = false;
    bool m_outOfOrderLogged = false;
    bool m_noOrderKeyLogged = false;
    bool m_crossedLogged = false;
    int m_crossedStreak = 0;
    qulonglong m_outOfOrderDrops = 0;
};

// "timestamp", "seq" or "none", as the ladder reports its ordering source.
QString depthOrderSourceName(DepthOrderKey kind);

} // namespace quorvane
