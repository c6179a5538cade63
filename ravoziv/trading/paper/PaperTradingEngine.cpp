// The paper book: order entry, which resting orders a print fills and at what price, the
// position arithmetic of a fill and the queries. Brackets and netting are in _Brackets.cpp,
// the state file in _State.cpp.
#include "trading/paper/PaperTradingEngine.h"

#include <QChar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/Logging.h"
#include "core/Translation.h"
#include "market/CryptoSymbols.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "market/SessionClock.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

constexpr int64_t kPaperFreshTapeMs = 3000;

const char* paperSide(bool buy) { return buy ? "BUY" : "SELL"; }

std::string paperStd(const QString& s) { return s.toStdString(); }

// The suffix of a print symbol after the book key: an optional month letter, then at most
// three digits in all.
bool paperContractSuffix(QStringView suffix) {
    if (suffix.isEmpty())
        return false;
    qsizetype i = 0;
    const QChar first = suffix.front();
    if (first.isLetter()) {
        if (suffix.size() == 1)
            return false;
        i = 1;
    }
    for (qsizetype k = i; k < suffix.size(); ++k)
        if (!suffix[k].isDigit())
            return false;
    return suffix.size() <= 3;
}

// Whether a print or a new limit is at an order's price: within a millionth of its tick, or
// with no tick, of the price itself. A fixed billionth made a coin's 0.0000000015 one price with
// 0.0000000010 and 0.0000000020: a move between them was no move, and a buy's queue counted
// prints above its limit.
bool atOrderPrice(double price, const PaperOrder& o) {
    const double scale = o.tick > 0 ? 1e-6 * o.tick : 1e-9 * std::max(std::fabs(price), std::fabs(o.price));
    return std::fabs(price - o.price) <= scale;
}

} // namespace

PaperTradingEngine::PaperTradingEngine(QObject* parent) : QObject(parent) {}

PaperTradingEngine::~PaperTradingEngine() = default;

int64_t PaperTradingEngine::nowMs() const { return m_clock ? m_clock() : fixedOrWallNowMs(); }

double PaperTradingEngine::tickFor(const QString& key, double given, double level) const {
    if (given > 0 && std::isfinite(given))
        return given;
    // SHIB at 0.00001234 moves in hundred-millionths: half a cent through its last print would
    // fill a market buy at 400 times the price, and a cent grid would snap its limits to 0.
    if (level == 0 || !std::isfinite(level))
        level = m_positions.value(key).markPrice;
    return priceRuleForSymbol(key, level).tick;
}

QString PaperTradingEngine::refusalOf(const QString& symbol) {
    if (isUnpricedFuture(symbol))
        return tr_("%1: contract unknown — no tick or point value to book it by")
            .arg(symbol.trimmed().toUpper());
    return {};
}

bool PaperTradingEngine::refuses(const QString& key) {
    const QString reason = refusalOf(key);
    if (reason.isEmpty())
        return false;
    logFormatted(LogLevel::Warn, "paper: refused {} — contract unknown", paperStd(key));
    emit orderRefused(key, reason);
    return true;
}

// A print later than the clock is no fresh print either: a replay wound back to its start must
// not fill at the price its tape had reached before.
bool PaperTradingEngine::tapeFresh(const PaperPosition& pos) const {
    const int64_t age = nowMs() - pos.lastMs;
    return pos.hasMark() && pos.lastMs >= 1 && age >= 0 && age <= kPaperFreshTapeMs;
}

bool PaperTradingEngine::symbolMatches(const QString& bookKey, const QString& printSymbol) {
    const QString a = bookKey.toUpper();
    const QString b = printSymbol.toUpper();
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // Another listing of the same coin in the same currency; BTC-EUR's prints are no price of a
    // BTCUSDT book, nor ETH-BTC's (0.035) of an ETHUSDT one.
    if (sameCryptoMarket(a, b))
        return true;
    if (b.size() <= a.size() || !b.startsWith(a))
        return false;
    return paperContractSuffix(QStringView(b).mid(a.size()));
}

// A bare-root book takes one contract: the first dated contract of its root that prints (the
// month the feed streams for the root) binds it, and other months never move its prices.
// `key` comes from routeKeys, which kept only the keys the print symbol matches.
bool PaperTradingEngine::printReaches(const QString& key, const QString& printSymbol) {
    if (key == printSymbol || printSymbol.size() <= key.size() || !printSymbol.startsWith(key))
        return true; // the same symbol, or another listing of a crypto base asset
    auto it = m_boundContract.find(key);
    if (it == m_boundContract.end()) {
        m_boundContract.insert(key, printSymbol);
        logFormatted(LogLevel::Info, "paper: {} follows {}", paperStd(key), paperStd(printSymbol));
        return true;
    }
    return it.value() == printSymbol;
}

QString PaperTradingEngine::boundContract(const QString& symbol) const {
    return m_boundContract.value(symbol.toUpper());
}

bool PaperTradingEngine::takesPrice(const QString& symbol, bool market, double price) {
    return market || (isMarketPriceOf(price, symbol));
}

bool PaperTradingEngine::admits(const QString& key, int qty, bool market, double price) {
    return qty >= 1 && !key.isEmpty() && takesPrice(key, market, price) && !refuses(key);
}

PaperTradingEngine::BracketSpec PaperTradingEngine::tickBracket(const QString& key, int tpTicks, int slTicks,
                                                                double tick, double level, BracketMode mode) const {
    BracketSpec spec;
    spec.tpTicks = tpTicks;
    spec.slTicks = slTicks;
    spec.tick = tickFor(key, tick, level);
    spec.mode = mode;
    return spec;
}

uint64_t PaperTradingEngine::submit(const QString& symbol, bool buy, int qty, double price, bool market, int tpTicks,
                                    int slTicks, double tick, BracketMode mode) {
    const QString key = symbol.toUpper();
    if (!admits(key, qty, market, price))
        return 0;
    const BracketSpec spec = tickBracket(key, tpTicks, slTicks, tick, market ? 0.0 : price, mode);
    const bool bracket = tpTicks > 0 || slTicks > 0;
    return placeOrder(key, buy, qty, market ? 0.0 : price, market, false, tick, bracket ? &spec : nullptr, false);
}

uint64_t PaperTradingEngine::submitStop(const QString& symbol, bool buy, int qty, double stopPrice, int tpTicks,
                                        int slTicks, double tick) {
    const QString key = symbol.toUpper();
    if (!admits(key, qty, false, stopPrice))
        return 0;
    const BracketSpec spec = tickBracket(key, tpTicks, slTicks, tick, stopPrice, BracketMode::Single);
    const bool bracket = tpTicks > 0 || slTicks > 0;
    return placeOrder(key, buy, qty, stopPrice, false, true, tick, bracket ? &spec : nullptr, true);
}

uint64_t PaperTradingEngine::submitAbs(const QString& symbol, bool buy, int qty, double price, bool market, bool stop,
                                       double tpAbs, double slAbs, double tick) {
    const QString key = symbol.toUpper();
    if (!admits(key, qty, market, price))
        return 0;
    // An exit the trader gave that is no price of the symbol (a share's stop-loss at -1) refuses
    // the order: placed without it, the position would stand unprotected with no word said.
    for (const double level : {tpAbs, slAbs})
        if (exitLevelSet(level) && !takesPrice(key, false, level)) {
            logFormatted(LogLevel::Warn, "paper: refused {} — exit level {} is no price of it", paperStd(key), level);
            emit orderRefused(key, tr_("A take-profit or stop-loss at %1 is no price %2 trades at — nothing was sent")
                                       .arg(QString::number(level), key));
            return 0;
        }
    BracketSpec spec;
    spec.tick = tickFor(key, tick, market ? 0.0 : price);
    spec.tpAbs = exitLevelSet(tpAbs) ? tpAbs : 0.0;
    spec.slAbs = exitLevelSet(slAbs) ? slAbs : 0.0;
    const bool bracket = spec.tpAbs != 0 || spec.slAbs != 0;
    return placeOrder(key, buy, qty, market ? 0.0 : price, market, !market && stop, tick, bracket ? &spec : nullptr,
                      true);
}

uint64_t PaperTradingEngine::placeOrder(const QString& key, bool buy, int qty, double price, bool market, bool stop,
                                        double tick, const BracketSpec* bracket, bool logAbs) {
    PaperPosition& pos = m_positions[key];
    const double t = tickFor(key, tick, market ? 0.0 : price);
    const bool fresh = tapeFresh(pos);
    const double mark = pos.markPrice;
    const bool marketableLimit = !market && !stop && mark != 0 && (buy ? price >= mark : price <= mark);

    // On a fresh tape a market order, and a limit the market already reached, fill at once at
    // the touch (half a tick through the last print); a limit never pays worse than itself.
    if (fresh && (market || marketableLimit)) {
        double px = mark + (buy ? t / 2 : -t / 2);
        if (!market)
            px = buy ? std::min(px, price) : std::max(px, price);
        const int opened = bookFill(key, buy, qty, px, market ? QStringLiteral("MKT") : QStringLiteral("LMT"), false);
        if (bracket && opened >= 1)
            spawnBracket(key, buy, opened, px, *bracket);
        persistNow();
        sendNotes();
        return 0;
    }

    PaperOrder o;
    o.id = m_nextId++;
    o.symbol = key;
    o.buy = buy;
    o.quantity = qty;
    o.price = market ? 0.0 : price;
    o.kind = market ? QStringLiteral("MKT") : (stop ? QStringLiteral("STP") : QStringLiteral("LMT"));
    o.tick = market ? 0.0 : t;
    o.placedMs = nowMs();
    // A limit that a known price had not reached keeps its own price when a print runs
    // through it; one weighed against no price yet fills at the first print that reaches it.
    o.sawPrint = !market && mark != 0 && !marketableLimit;
    o.closing = market && m_submittingClose;
    m_orders[key].append(o);
    if (bracket)
        m_pendingBrackets.insert(o.id, *bracket);
    if (!market) {
        if (logAbs)
            logFormatted(LogLevel::Info, "paper: rest {} {} {} {} @ {} (id {})", paperSide(buy), qty, paperStd(o.kind),
                         paperStd(key), price, o.id);
        else
            logFormatted(LogLevel::Info, "paper: rest {} {} {} @ {} (id {})", paperSide(buy), qty, paperStd(key), price,
                         o.id);
    }
    // A resting market order is not written as working (it would fill at the first print after
    // a restart), only noted; a limit or stop is saved.
    persistNow();
    emit orderBookChanged(key);
    return o.id;
}

int PaperTradingEngine::bookFill(const QString& key, bool buy, int qty, double price, const QString& kind, bool child,
                                 uint64_t orderId, double orderPrice) {
    PaperPosition& pos = m_positions[key];
    const int old = pos.quantity;
    const int d = buy ? qty : -qty;
    int closed = 0;
    int opening = qty;
    double realizedNow = 0.0;
    int next = old + d;
    if (old != 0 && (old > 0) != buy) {
        closed = std::min(std::abs(old), qty);
        realizedNow = (price - pos.averagePrice) * closed * (old > 0 ? 1.0 : -1.0);
        pos.realized += realizedNow;
        if (next == 0)
            pos.averagePrice = 0.0;
        else if ((next > 0) != (old > 0))
            pos.averagePrice = price;
        opening = qty - closed;
    } else {
        pos.averagePrice = (std::abs(old) * pos.averagePrice + price * qty) / std::abs(next);
    }
    pos.quantity = next;
    const int64_t now = nowMs();
    // The book's own fill is no print of the market: a market order half a tick through the
    // last print must not become the next order's print, or clicks on a still tape walk the
    // price their way (five buys of 1 at 7500 filled 7500.125 up to 7500.625 and sold back at
    // a profit). Only a book with no print yet takes its first price from a fill.
    if (!pos.hasMark()) {
        pos.markPrice = price;
        pos.lastMs = now;
    }
    logFormatted(LogLevel::Info, "paper: FILL {} {} {} @ {} -> pos {} @ {}", paperSide(buy), qty, paperStd(key), price,
                 next, pos.averagePrice);

    pruneFillLog(now);
    PaperFill fill;
    fill.seq = m_nextSeq++;
    fill.orderId = orderId;
    fill.orderPrice = orderPrice;
    fill.ms = now;
    fill.symbol = key;
    fill.buy = buy;
    fill.qty = qty;
    fill.price = price;
    fill.kind = kind;
    fill.child = child;
    fill.realized = realizedNow;
    // Charged with the fill, in the same write: the account's cash and day are those of the
    // journal, which books the trader's schedule on every fill.
    if (m_feeFor)
        if (const std::optional<double> fee = m_feeFor(key, qty);
            fee && std::isfinite(*fee) && *fee >= 0 && *fee < kMaxStoredPrice) {
            fill.fee = *fee;
            fill.feeKnown = true;
            m_cash.fees += *fee;
        }
    m_fills.append(fill);
    if (realizedNow != 0.0) {
        const double money = realizedNow * contractMultiplier(key);
        if (const QString currency = foreignCurrencyOf(key); !currency.isEmpty())
            m_cash.foreignRealized[currency] += money;
        else
            m_cash.realized += money;
        ++m_cash.entries;
    }

    if (!m_hedgingAllowed && !child && closed >= 1) {
        const bool flatOrFlipped = next == 0 || (next > 0) != (old > 0);
        if (enforceNettingDiscipline(key, old > 0, closed, flatOrFlipped))
            m_notes.append([this, key] { emit orderBookChanged(key); });
    }
    m_restored.removeAll(key);
    m_notes.append([this, fill] {
        emit fillRecorded(fill);
        emit filled(fill.symbol, fill.buy, fill.qty, fill.price, fill.kind, fill.child);
        emit positionChanged(fill.symbol);
    });
    return m_hedgingAllowed ? qty : opening;
}

void PaperTradingEngine::pruneFillLog(int64_t now) {
    const auto day = std::chrono::sys_days(futuresTradeDay(now / 1000)).time_since_epoch().count();
    if (day != m_fillDay)
        m_fillDay = day; // a new trade date; the numbers keep counting
    // Older dates stay a while: a consumer killed before it booked a fill takes it after the
    // day rolled too.
    const int64_t oldest = day - kFillRetentionDays;
    qsizetype drop = 0;
    while (drop < m_fills.size() &&
           (std::chrono::sys_days(futuresTradeDay(m_fills[drop].ms / 1000)).time_since_epoch().count() < oldest ||
            m_fills.size() - drop > kMaxKeptFills))
        ++drop;
    if (drop > 0)
        m_fills.erase(m_fills.begin(), m_fills.begin() + drop);
}

void PaperTradingEngine::setCashStartIfUnset(double start) {
    if (m_cash.start > 0 || !(start > 0) || !std::isfinite(start))
        return;
    m_cash.start = start;
    persistNow();
}

void PaperTradingEngine::sendNotes() {
    QList<std::function<void()>> notes;
    notes.swap(m_notes);
    for (const auto& note : notes)
        note();
}

void PaperTradingEngine::watchSymbol(const QString& symbol) {
    const QString key = symbol.toUpper();
    if (!key.isEmpty())
        m_positions[key];
}

void PaperTradingEngine::onLiveTrade(const QString& symbol, double price) {
    ingestPrint(symbol, price, 0.0, false, false);
}

void PaperTradingEngine::onReplayTrade(const QString& symbol, double price, double size, bool isBuy) {
    ingestPrint(symbol, price, size, isBuy, m_queueAwareFills);
}

// The book keys a print symbol can reach, worked out once per symbol and key set, so a print
// visits only its own books however many symbols the book has seen. A new key (positions and
// orders only ever gain keys, a restore replaces them and clears this) starts afresh.
QStringList PaperTradingEngine::routeKeys(const QString& printSymbol) {
    if (m_routePositions != m_positions.size() || m_routeOrders != m_orders.size()) {
        m_routes.clear();
        m_routePositions = m_positions.size();
        m_routeOrders = m_orders.size();
    }
    auto it = m_routes.constFind(printSymbol);
    if (it != m_routes.cend())
        return it.value();
    constexpr qsizetype kPaperRouteCap = 4096; // a stream of many symbols stays bounded
    if (m_routes.size() >= kPaperRouteCap)
        m_routes.clear();
    QStringList keys;
    for (auto p = m_positions.cbegin(); p != m_positions.cend(); ++p)
        if (symbolMatches(p.key(), printSymbol))
            keys.append(p.key());
    for (auto o = m_orders.cbegin(); o != m_orders.cend(); ++o)
        if (!m_positions.contains(o.key()) && symbolMatches(o.key(), printSymbol))
            keys.append(o.key());
    m_routes.insert(printSymbol, keys);
    return keys;
}

void PaperTradingEngine::ingestPrint(const QString& symbol, double price, double size, bool, bool queueAware) {
    const QString s = symbol.toUpper();
    // Zero is no print; below zero only where the market trades there (CL at -37.63).
    if (!std::isfinite(price) || s.isEmpty() || !isMarketPriceOf(price, s))
        return;
    const QStringList reached = routeKeys(s);
    // The stamp of the positions the print reaches; most prints of a busy tape reach none, and
    // reading the clock is not free.
    const int64_t now = reached.isEmpty() ? 0 : nowMs();
    for (const QString& key : reached) {
        auto it = m_positions.find(key);
        if (it == m_positions.end() || !printReaches(key, s))
            continue;
        PaperPosition& pos = it.value();
        pos.lastMs = now;
        if (pos.markPrice != price) {
            pos.markPrice = price;
            if (pos.quantity != 0)
                m_notes.append([this, key] { emit positionChanged(key); });
        }
    }

    struct Triggered {
        uint64_t id;
        bool firstLook;
    };
    bool anyFill = false;
    for (const QString& k : reached) {
        if (!m_orders.contains(k) || !printReaches(k, s))
            continue;
        QList<Triggered> triggered;
        for (PaperOrder& o : m_orders[k]) {
            bool hit = false;
            if (o.kind == QLatin1String("MKT")) {
                hit = true;
            } else if (o.kind == QLatin1String("STP")) {
                hit = o.buy ? price >= o.price : price <= o.price;
            } else if (o.kind == QLatin1String("LMT")) {
                if (!queueAware) {
                    hit = o.buy ? price <= o.price : price >= o.price;
                } else {
                    // Through the price fills; at the price the queue ahead must trade first.
                    if (atOrderPrice(price, o)) {
                        if (size > 0)
                            o.volumeAtPrice += size;
                        hit = o.volumeAtPrice >= o.quantity - 1e-9;
                    } else if (o.buy ? price < o.price : price > o.price) {
                        hit = true;
                    }
                }
            }
            if (hit)
                triggered.append({o.id, !o.sawPrint});
            o.sawPrint = true;
        }
        if (triggered.isEmpty())
            continue;
        for (const Triggered& t : triggered) {
            QList<PaperOrder>& list = m_orders[k];
            qsizetype at = -1;
            for (qsizetype i = 0; i < list.size(); ++i)
                if (list[i].id == t.id) {
                    at = i;
                    break;
                }
            if (at < 0)
                continue; // an earlier fill of this print took it off the book
            // The order as it stands now: netting may have shrunk it since the scan.
            const PaperOrder o = list.takeAt(at);
            if (o.bracketGroupId != 0)
                handleBracketLegFill(k, o);
            double px = price;
            if (o.kind == QLatin1String("LMT"))
                px = t.firstLook ? (o.buy ? std::min(o.price, price) : std::max(o.price, price)) : o.price;
            const int opened = bookFill(k, o.buy, o.quantity, px, o.kind, o.bracketChild, o.id, o.price);
            auto pending = m_pendingBrackets.find(o.id);
            if (pending != m_pendingBrackets.end()) {
                const BracketSpec spec = pending.value();
                m_pendingBrackets.erase(pending);
                if (opened >= 1)
                    spawnBracket(k, o.buy, opened, px, spec);
            }
            anyFill = true;
        }
        m_notes.append([this, k] { emit orderBookChanged(k); });
    }
    // One write carries every fill of the print, the orders they took off and the brackets
    // they armed; the notifications follow it.
    if (anyFill)
        persistNow();
    sendNotes();
}

bool PaperTradingEngine::modify(uint64_t id, double newPrice) {
    if (!std::isfinite(newPrice) || newPrice == 0)
        return false;
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        for (PaperOrder& o : it.value()) {
            if (o.id != id)
                continue;
            if (o.kind == QLatin1String("MKT") || !isMarketPriceOf(newPrice, it.key()))
                return false;
            double px = newPrice;
            if (o.tick > 0)
                px = o.tick * std::round(newPrice / o.tick);
            // A grid coarser than the price (an order kept from a book that gave a coin the
            // cent) would move it to 0: a sell limit there sells at any price.
            if (!isMarketPriceOf(px, it.key())) {
                logFormatted(LogLevel::Warn, "paper: modify id {} to {} refused: the {} grid rounds it to 0", id,
                             newPrice, o.tick);
                return false;
            }
            if (atOrderPrice(px, o))
                return false;
            const double old = o.price;
            o.price = px;
            o.volumeAtPrice = 0.0;
            const double mark = m_positions.value(it.key()).markPrice;
            o.sawPrint = mark != 0 && !(o.kind == QLatin1String("LMT") && (o.buy ? px >= mark : px <= mark));
            logFormatted(LogLevel::Info, "paper: modify id {} {} -> {}", id, old, px);
            const QString key = it.key();
            persistNow();
            emit orderBookChanged(key);
            return true;
        }
    }
    return false;
}

bool PaperTradingEngine::cancel(uint64_t id) {
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        QList<PaperOrder>& list = it.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id != id)
                continue;
            const uint64_t gid = list[i].bracketGroupId;
            m_pendingBrackets.remove(id);
            list.removeAt(i);
            if (gid != 0) {
                const bool sibling = std::any_of(list.cbegin(), list.cend(),
                                                 [gid](const PaperOrder& o) { return o.bracketGroupId == gid; });
                if (!sibling)
                    m_groups.remove(gid);
            }
            logFormatted(LogLevel::Info, "paper: cancel id {}", id);
            const QString key = it.key();
            persistNow();
            emit orderBookChanged(key);
            return true;
        }
    }
    return false;
}

int PaperTradingEngine::cancelAll(const QString& symbol) {
    const QString key = symbol.toUpper();
    auto it = m_orders.find(key);
    if (it == m_orders.end() || it.value().isEmpty())
        return 0;
    const int n = static_cast<int>(it.value().size());
    for (const PaperOrder& o : it.value()) {
        m_pendingBrackets.remove(o.id);
        if (o.bracketGroupId != 0)
            m_groups.remove(o.bracketGroupId);
    }
    it.value().clear();
    persistNow();
    emit orderBookChanged(key);
    return n;
}

void PaperTradingEngine::flatten(const QString& symbol, double tick) {
    const QString key = symbol.toUpper();
    cancelAll(key);
    const int q = m_positions.value(key).quantity;
    if (q == 0)
        return;
    // On a quiet tape (after hours, a restored position) the close rests for the next print;
    // marked before the book is written with it, it is kept across a restart where an opening
    // market order is not.
    m_submittingClose = true;
    submit(key, q < 0, std::abs(q), 0.0, true, 0, 0, tickFor(key, tick), BracketMode::Single);
    m_submittingClose = false;
}

bool PaperTradingEngine::closeAtLastPrint(const QString& symbol, double tick) {
    const QString key = symbol.toUpper();
    cancelAll(key);
    const PaperPosition pos = m_positions.value(key);
    if (pos.quantity == 0)
        return true;
    // The session-end close: after the close no fresh print may come for hours, so the last
    // print closes the position however old it is. Only a position that never saw a print
    // (restored, nothing since) has no price to close at and waits for the tape.
    if (!pos.hasMark()) {
        flatten(key, tick);
        return false;
    }
    const double t = tickFor(key, tick);
    const bool buy = pos.quantity < 0;
    const double px = pos.markPrice + (buy ? t / 2 : -t / 2);
    bookFill(key, buy, std::abs(pos.quantity), px, QStringLiteral("MKT"), false);
    persistNow();
    sendNotes();
    return true;
}

QList<PaperOrder> PaperTradingEngine::ordersFor(const QString& symbol) const {
    return m_orders.value(symbol.toUpper());
}

PaperPosition PaperTradingEngine::positionFor(const QString& symbol) const {
    return m_positions.value(symbol.toUpper());
}

QStringList PaperTradingEngine::symbolsWithExposure() const {
    QStringList out;
    for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it)
        if (it.value().quantity != 0)
            out.append(it.key());
    for (auto it = m_orders.cbegin(); it != m_orders.cend(); ++it)
        if (!it.value().isEmpty() && !out.contains(it.key()))
            out.append(it.key());
    return out;
}

QStringList PaperTradingEngine::bookKeys() const {
    QStringList out = m_positions.keys();
    for (auto it = m_orders.cbegin(); it != m_orders.cend(); ++it)
        if (!m_positions.contains(it.key()))
            out.append(it.key());
    std::sort(out.begin(), out.end());
    return out;
}

QList<PaperFill> PaperTradingEngine::fillsOfTradeDay() const {
    QList<PaperFill> out;
    const int64_t today = std::chrono::sys_days(futuresTradeDay(nowMs() / 1000)).time_since_epoch().count();
    for (const PaperFill& f : m_fills)
        if (std::chrono::sys_days(futuresTradeDay(f.ms / 1000)).time_since_epoch().count() == today)
            out.append(f);
    return out;
}

QList<PaperFill> PaperTradingEngine::fillsSince(uint64_t seq) const {
    QList<PaperFill> out;
    for (const PaperFill& f : m_fills)
        if (f.seq > seq)
            out.append(f);
    return out;
}

bool PaperTradingEngine::hasFillOf(uint64_t orderId) const {
    // The newest fills are the likeliest: an order is asked about as it leaves the book.
    return orderId != 0 && std::any_of(m_fills.crbegin(), m_fills.crend(),
                                       [orderId](const PaperFill& f) { return f.orderId == orderId; });
}

void PaperTradingEngine::setHedgingAllowed(bool allowed) {
    if (allowed == m_hedgingAllowed)
        return;
    m_hedgingAllowed = allowed;
    logFormatted(LogLevel::Info, "paper: hedging {}", allowed ? "ALLOWED" : "OFF (netting)");
    emit hedgingChanged(allowed);
}

} // namespace quorvane
