// The ladder's admission of depth frames: holds, the crossed-book guard and frame ordering.
#include "orderflow/LadderDepthGate.h"

#include "core/Logging.h"
#include "data/DepthBook.h"

namespace quorvane {

namespace {

// Judges each depth frame in three steps: the broker hold, the crossed-book hold, then the
// ordering key. A frame refused at one step does not touch the state of the later ones, and only
// an accepted frame sets the last key and its source. The reconnect flag is merely kept here for
// the caller to ask about and clear; admit does not look at it.
constexpr int kMaxOutOfOrderStreak = 20;
constexpr int64_t kBrokerHoldMs = 5000;

const char* orderSourceName(DepthOrderKey kind) {
    switch (kind) {
    case DepthOrderKey::Timestamp:
        return "timestamp";
    case DepthOrderKey::Sequence:
        return "seq";
    default:
        return "none";
    }
}

} // namespace

LadderDepthGate::Verdict LadderDepthGate::admit(const DepthBook& book, bool brokerDirect, int64_t nowMs,
                                                const QString& symbol) {
    Verdict verdict;
    // The hold is renewed before the book is looked at, so even a broker frame refused below keeps
    // the gateway out. A broker frame at 10000 blocks gateway frames up to 14999.
    if (brokerDirect)
        m_brokerHoldUntilMs = nowMs + kBrokerHoldMs;
    else if (nowMs < m_brokerHoldUntilMs)
        return verdict;

    // Also set on a crossed frame that is refused, so it has to be read together with accept.
    verdict.crossed = book.crossed;
    if (book.crossed) {
        // The count before this frame decides: the first three crossed frames in a row are held,
        // and from the fourth on they go to the ordering check until an uncrossed book resets the
        // streak.
        const int before = m_crossedStreak++;
        if (before <= 2) {
            if (!m_crossedLogged) {
                m_crossedLogged = true;
                logFormatted(
                    LogLevel::Warn,
                    "DomV2Window: crossed depth frame for {} (bid {} >= ask {}) - holding last good book (card "
                    "90fb20)",
                    symbol.toStdString(), book.bestBid, book.bestAsk);
            }
            return verdict;
        }
    } else {
        m_crossedStreak = 0;
    }

    const auto kind = static_cast<DepthOrderKey>(book.orderKeyKind);
    const int64_t value = book.orderKey;
    // Keys of the two sources are not compared with each other: on a change of source the frame is
    // taken whatever its key, which becomes the new reference.
    if (m_keyValid && brokerDirect != m_fromBroker) {
        m_keyValid = false;
        m_backwardStreak = 0;
    } else if (m_keyValid && kind == m_kind && kind != DepthOrderKey::None && value < m_value) {
        const int before = m_backwardStreak++;
        // Twenty backward frames in a row are dropped and the 21st is taken, its lower key
        // becoming the reference. An equal key is not backward and ends the run.
        if (before >= kMaxOutOfOrderStreak) {
            logFormatted(LogLevel::Warn,
                         "DomV2Window: depth ordering key for {} moved BACKWARD for {} frames ({} {} < last {}) - "
                         "treating as a producer clock step, re-basing (card 90fb20)",
                         symbol.toStdString(), kMaxOutOfOrderStreak, orderSourceName(kind), value, m_value);
            m_backwardStreak = 0;
            verdict.backwardRebase = true;
        } else {
            ++m_outOfOrderDrops;
            if (!m_outOfOrderLogged) {
                m_outOfOrderLogged = true;
                logFormatted(LogLevel::Warn,
                             "DomV2Window: out-of-order depth frame for {} ({} {} < last {}) - dropped, not diffed "
                             "(card 90fb20)",
                             symbol.toStdString(), orderSourceName(kind), value, m_value);
            }
            return verdict;
        }
    } else {
        m_backwardStreak = 0;
        if (kind == DepthOrderKey::None && !m_noOrderKeyLogged) {
            m_noOrderKeyLogged = true;
            logFormatted(LogLevel::Warn,
                         "DomV2Window: depth feed for {} carries no seq/timestamp - frame ordering is UNKNOWN; only "
                         "the crossed-BBO re-base guards this ladder (card 90fb20)",
                         symbol.toStdString());
        }
    }
    m_kind = kind;
    m_value = value;
    // A frame without a key leaves nothing to compare with, so the next one passes the ordering
    // check.
    m_keyValid = kind != DepthOrderKey::None;
    m_fromBroker = brokerDirect;
    verdict.accept = true;
    return verdict;
}

void LadderDepthGate::restartGatewayOrder(bool hasBook) {
    if (m_fromBroker)
        return; // the broker's own keys did not restart
    m_keyValid = false;
    m_backwardStreak = 0;
    m_rebaseNextGatewayFrame = hasBook;
}

// The count of dropped frames is not cleared, so it runs on across symbols.
void LadderDepthGate::reset() {
    m_kind = DepthOrderKey::None;
    m_value = 0;
    m_keyValid = false;
    m_fromBroker = false;
    m_backwardStreak = 0;
    m_rebaseNextGatewayFrame = false;
    m_crossedStreak = 0;
    m_brokerHoldUntilMs = 0;
}

QString depthOrderSourceName(DepthOrderKey kind) { return QString::fromLatin1(orderSourceName(kind)); }

} // namespace quorvane
