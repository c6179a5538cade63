// The ladder's depth input: which books it takes, in what order, how each accepted book is
// mapped onto the rows and compared with the previous one (size changes, pulls, peaks), and
// the once-a-second latch of the trade aggregates the scene paints.
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "data/DepthBook.h"
#include "market/PriceText.h"
#include "market/SymbolMatch.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"

namespace quorvane {

namespace {

// The feed symbols a ladder keeps its answers for: a tape of every market the gateway carries
// starts them again rather than growing them without bound.
constexpr qsizetype kSymbolMatchesKept = 512;

// The switch is set before the terminal starts; read once, not on every book (each read of the
// environment takes the process's environment lock and walks every variable).
int64_t domStaleAgeOffset() {
    static const int64_t offset = [] {
        bool ok = false;
        const qlonglong v = qEnvironmentVariable("QUORVANE_DOMSHOT_STALEAGE").toLongLong(&ok, 10);
        return ok ? int64_t(v) : int64_t(0);
    }();
    return offset;
}

} // namespace

bool DomV2Window::isPostReconnectPullGap(qlonglong nowMs, qlonglong lastDepthMs) {
    return lastDepthMs > 0 && nowMs - lastDepthMs > 4000;
}

bool DomV2Window::depthFrameIsOutOfOrder(DepthOrderKey lastKind, qlonglong lastValue, DepthOrderKey kind,
                                         qlonglong value) {
    return lastKind != DepthOrderKey::None && kind != DepthOrderKey::None && lastKind == kind && value < lastValue;
}

double DomLadderRules::snapPriceToRowGrid(double p, double baseTick, int group) {
    if (group >= 2 && baseTick * group > 0) {
        const double g = baseTick * group;
        return g * std::floor(p / g + 1e-9);
    }
    return p;
}

bool DomV2Window::tradeSymbolMatches(const QString& feedSymbol) const {
    // The crypto rules read both symbols' base assets each time they are asked: a desk's tape
    // asks them once per feed symbol, and again only when the ladder moves to another symbol.
    if (feedSymbol == m_d->symbol)
        return !feedSymbol.isEmpty();
    State::SymbolMatches& known = m_d->symbolMatches;
    if (known.ladderSymbol != m_d->symbol || known.byFeedSymbol.size() >= kSymbolMatchesKept) {
        known.ladderSymbol = m_d->symbol;
        known.byFeedSymbol.clear();
    }
    if (const auto it = known.byFeedSymbol.constFind(feedSymbol); it != known.byFeedSymbol.cend())
        return *it;
    return *known.byFeedSymbol.insert(feedSymbol, ladderSymbolMatches(m_d->symbol, feedSymbol));
}

QString DomV2Window::depthOrderingSource() const {
    return depthOrderSourceName(m_d->depthGate.orderKind());
}

int DomV2Window::State::priceDecimals() const {
    const int table = decimalsForTick(rowWin.baseTick);
    return rowWin.tickSize > 0 ? std::max(table, decimalsForTick(rowWin.tickSize)) : table;
}

double DomV2Window::State::effectiveTick() const {
    if (rowWin.tickSize > 0)
        return rowWin.tickSize;
    if (rowWin.baseTick > 0)
        return rowWin.baseTick;
    return 0.25;
}

double DomV2Window::State::rowStep() const { return effectiveTick() * std::max(rowWin.tickGroup, 1); }

uint32_t DomV2Window::bidPeakAt(double price) const { return m_d->book.bidPeaks().value(domPriceKey(price), 0); }

void DomV2Window::ingestDepthSnapshot(const QString& symbol, const QJsonObject& data, bool brokerDirect) {
    // Levels below zero a share never has are dropped where every book comes in.
    ingestDepthBook(symbol, std::make_shared<const DepthBook>(parseDepthBookFromJson(data)), brokerDirect);
}

void DomV2Window::restartGatewayDepthOrder() { m_d->depthGate.restartGatewayOrder(m_d->market.hasBook); }

void DomV2Window::markBookFeedDown() {
    // A book the gateway relayed lives on its own stream, whatever a broker session lost.
    if (!m_d->market.hasBook || m_d->market.feedDown || !m_d->depthGate.lastFromBroker())
        return;
    m_d->market.feedDown = true;
    update();
}

bool DomV2Window::bookFeedDown() const { return m_d->market.feedDown; }

void DomV2Window::ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> bookPtr, bool brokerDirect) {
    if (!bookPtr)
        return;
    // A share's or a coin's level below zero is a broken feed, never a price on its rows.
    if (bookPtr->belowZero && !m_d->rowWin.belowZero) {
        auto kept = std::make_shared<DepthBook>(*bookPtr);
        dropDepthBelowZero(*kept);
        bookPtr = std::move(kept);
    }
    const DepthBook& book = *bookPtr;
    if (!symbol.isEmpty() && !m_d->symbol.isEmpty() && !tradeSymbolMatches(symbol))
        return;
    const int64_t now = domNowMs();

    // The broker's hold is a wait: on the steady clock, so a wall clock set back neither stretches
    // it by the step nor, set forward, ends it early.
    const LadderDepthGate::Verdict verdict = m_d->depthGate.admit(book, brokerDirect, domSteadyMs(), m_d->symbol);
    if (!verdict.accept)
        return;

    // The gap, the book's age and the wheel's pause are ages: on the age clock, which a wall clock
    // set back or forward does not move.
    const int64_t ageNow = domAgeMs();
    const int64_t prevDepthMs = m_d->market.lastDepthMs;
    m_d->market.lastDepthMs = ageNow;
    const bool gap = m_d->market.hasBook && isPostReconnectPullGap(ageNow, prevDepthMs);
    const bool reconnected = m_d->depthGate.reconnectPending(brokerDirect);
    // The first book after a drop is the venue's book afresh: levels it no longer holds left
    // while the stream was down, not as pulls.
    const bool resumed = m_d->market.feedDown;
    const bool rebase = verdict.backwardRebase || verdict.crossed || gap || reconnected || resumed;

    if (book.bids.isEmpty() && book.asks.isEmpty())
        return;
    if (reconnected)
        m_d->depthGate.clearReconnect();
    m_d->market.feedDown = false;

    // 0 marks a side without a price; crude's inside market may sit below zero.
    const double inside = book.bestBid != 0 ? book.bestBid : (book.bestAsk != 0 ? book.bestAsk : book.mid);
    m_d->narrowBaseTickAt(inside);
    double w = book.tick;
    if (!(w > 0)) {
        if (book.bestBid != 0 && book.bestAsk != 0 && book.bestAsk > book.bestBid)
            w = book.bestAsk - book.bestBid;
        else if (m_d->rowWin.baseTick > 0)
            w = m_d->rowWin.baseTick;
        else
            w = 0.25;
    }
    // A thin book with a gap at every level on both sides reads a whole multiple of its contract's
    // tick: the contract's own keeps each of its prices on a row, and the rows from changing scale
    // as the gaps open and close. Only a contract of the table has a tick to trust here.
    if (const double t = m_d->rowWin.contractTick; t > 0 && w > t * 1.5) {
        const double steps = w / t;
        if (std::fabs(steps - std::round(steps)) < 1e-6)
            w = t;
    }
    double r = inside;
    // A book whose every level is empty has no inside market, yet its levels still say where
    // the market is: the rows are placed there rather than around a price of 0.
    if (r == 0) {
        if (!book.bids.isEmpty()) {
            r = book.bids.front().first;
            for (const DepthBook::Level& l : book.bids)
                r = std::max(r, l.first);
        } else {
            r = book.asks.front().first;
            for (const DepthBook::Level& l : book.asks)
                r = std::min(r, l.first);
        }
    }

    // The centre: placed on the first book, then glides toward the inside market.
    if (!m_d->rowWin.centred && r != 0) {
        m_d->rowWin.centerPrice = snapPriceToRowGrid(r, w, m_d->rowWin.tickGroup);
        m_d->rowWin.centred = true;
    } else if (m_d->rowWin.centred && m_d->rowWin.followPrice && r != 0) {
        const double s = w * std::max(m_d->rowWin.tickGroup, 1);
        long long x = std::llround((r - m_d->rowWin.centerPrice) / s);
        // The dead band lets the market wander without the rows jumping; on a short ladder it
        // narrows so the inside market never drifts past the rows on screen.
        if (!m_d->rowWin.keepCentered) {
            const long long band = std::clamp<long long>(m_d->rowWin.rowCount / 2 - 4, 0, 12);
            x = x > band ? x - band : (x < -band ? x + band : 0);
        }
        long long f = 6;
        if (m_d->rowWin.lastFollowStepMs >= 1) {
            const double elapsed =
                double(std::min<int64_t>(std::max<int64_t>(now - m_d->rowWin.lastFollowStepMs, 1), 500));
            f = static_cast<long long>(std::floor(elapsed * 60.0 / 1000.0));
        }
        m_d->rowWin.lastFollowStepMs = now;
        if (x != 0) {
            const long long limit = std::min<long long>(
                std::max<long long>(std::llround(std::fabs(double(x)) * 0.4), std::max(f, 1LL)), 16);
            m_d->rowWin.centerPrice += double(std::clamp(x, -limit, limit)) * s;
        }
        m_d->rowWin.centerPrice = snapPriceToRowGrid(m_d->rowWin.centerPrice, w, m_d->rowWin.tickGroup);
    }

    m_d->rowWin.tickSize = w;
    m_d->market.bestBid = book.bestBid;
    m_d->market.bestAsk = book.bestAsk;

    const int n = m_d->rowWin.rowCount;
    const double step = m_d->rowStep();
    std::vector<LadderRow> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[size_t(i)].price = m_d->rowWin.centerPrice + double(n / 2 + m_d->rowWin.scrollTicks - i) * step;

    m_d->book.take(book, {w, r, m_d->rowWin.tickGroup, rebase, now},
                   {m_d->rowWin.centerPrice, n, m_d->rowWin.scrollTicks, step}, rows);
    // A re-based frame says nothing about refills or runs, so the detector never sees it.
    // The detector's windows, holds and fades are ages: on the age clock, so a wall clock set back
    // an hour holds no mark up for the hour, and set forward fades none at once.
    if (!rebase && m_d->flowDetector.config.enabled) {
        m_d->flowDetector.beginFrame();
        const LadderBookLevels::Sizes& bids = m_d->book.bidSizes();
        const LadderBookLevels::Sizes& asks = m_d->book.askSizes();
        for (auto it = bids.cbegin(); it != bids.cend(); ++it)
            m_d->flowDetector.observeLevel(it.key(), true, double(it.value()), ageNow);
        for (auto it = asks.cbegin(); it != asks.cend(); ++it)
            m_d->flowDetector.observeLevel(it.key(), false, double(it.value()), ageNow);
        m_d->flowDetector.endFrame(book.bestBid, book.bestAsk, w, ageNow);
    }
    m_d->rowWin.rows = std::move(rows);
    m_d->market.bookMid = book.mid;
    m_d->market.lastBookChangeMs = ageNow - domStaleAgeOffset();
    m_d->session.updateVwap(true);

    if (!m_d->market.hasBook) {
        m_d->market.hasBook = true;
        m_d->session.restartMarks();
        logFormatted(LogLevel::Info, "DomV2Window: real depth flowing ({}: {} bids / {} asks, bid={} ask={}{})",
                     m_d->symbol.toStdString(), book.bids.size(), book.asks.size(), book.bestBid, book.bestAsk,
                     book.swapped ? ", feed sides auto-corrected" : "");
        m_d->rowWin.layoutValid = false;
        update();
        return;
    }
    m_d->pacing.needsRepaint = true;
    if (m_d->rowWin.scrollFrac == 0.0 && !m_d->pointer.scrolling(ageNow) &&
        LadderFramePacing::clockMs() - m_d->pacing.lastLayoutInvalidateMs > 49 && m_d->rowWin.scrollTicks != 0) {
        m_d->rowWin.layoutValid = false;
        m_d->pacing.lastLayoutInvalidateMs = LadderFramePacing::clockMs();
        ++m_d->pacing.layoutInvalidations;
    }
}

void DomV2Window::refreshAggregateLatch(int64_t nowMs) {
    if (!m_d->session.latch(nowMs, fixedNowMsRef() != 0))
        return;
    const int64_t coveredFromMs = m_d->seed.coveredFromMs();
    m_d->sessionLines.latch(m_d->seed.state(),
                            coveredFromMs > 0 ? std::max<int64_t>(0, m_d->seed.liveStartMs() - coveredFromMs) : 0);
}

} // namespace quorvane
