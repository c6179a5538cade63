// Brackets of paper entries (arming, one-cancels-other, the stop shrinking with the targets,
// the move to break-even) and the netting of protection when a position shrinks or flips.
#include "trading/paper/PaperTradingEngine.h"

#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"

namespace quorvane {

namespace {

bool paperIsStop(const PaperOrder& o) { return o.kind == QLatin1String("STP"); }

// A leg rests where an exchange would take it: on the tick grid. A price the trader gave is
// taken to its nearest grid price (halves away from zero, as a modified order's is).
double legOnGrid(double px, double tick) { return tick > 0 ? tick * std::round(px / tick) : px; }

// A leg measured in ticks from a fill half a tick through the print lands between two grid
// prices; it goes to the one farther from the entry, so the distance is never less than asked.
// `up` is the side away from the entry. A price already on the grid stays where it is.
double legAwayOnGrid(double px, double tick, bool up) {
    if (tick <= 0)
        return px;
    const double n = px / tick;
    return tick * (up ? std::ceil(n - 1e-9) : std::floor(n + 1e-9));
}

} // namespace

void PaperTradingEngine::spawnBracket(const QString& key, bool buy, int qty, double entryPrice,
                                      const BracketSpec& spec) {
    const bool absolute = spec.tpAbs != 0 || spec.slAbs != 0;
    const bool twoTargets = !absolute && qty >= 2 && spec.mode != BracketMode::Single && spec.tpTicks > 0;
    const uint64_t gid = m_nextGroupId++;
    const double s = buy ? 1.0 : -1.0;
    const double tick = spec.tick > 0 ? spec.tick : 0.25;

    QList<PaperOrder>& list = m_orders[key];
    const double mark = m_positions.value(key).markPrice;
    double stopPx = 0.0;
    double targetPx = 0.0;
    int placed = 0;
    const auto leg = [&](int q, double px, bool stop) {
        PaperOrder o;
        o.id = m_nextId++;
        o.symbol = key;
        o.buy = !buy;
        o.quantity = q;
        o.price = px;
        o.kind = stop ? QStringLiteral("STP") : QStringLiteral("LMT");
        o.bracketGroupId = gid;
        o.bracketChild = true;
        o.tick = tick;
        // A target keeps its own price, never better, on a print that gaps through it; one the
        // market has already passed (a typed target behind a stop entry's gapped fill) is a
        // limit taken at the next print it meets, never at its own price under the market.
        o.sawPrint = stop || mark == 0 || !(o.buy ? px >= mark : px <= mark);
        o.placedMs = nowMs();
        list.append(o);
        if (stop)
            stopPx = px;
        else if (targetPx == 0.0)
            targetPx = px;
        ++placed;
    };
    const auto target = [&](int ticks) { return legAwayOnGrid(entryPrice + s * ticks * tick, tick, buy); };
    const auto stopAt = [&](int ticks) { return legAwayOnGrid(entryPrice - s * ticks * tick, tick, !buy); };
    if (absolute) {
        if (spec.tpAbs != 0)
            leg(qty, legOnGrid(spec.tpAbs, tick), false);
        if (spec.slAbs != 0)
            leg(qty, legOnGrid(spec.slAbs, tick), true);
    } else if (twoTargets) {
        const int first = (qty + 1) / 2;
        leg(first, target(spec.tpTicks), false);
        leg(qty - first, target(2 * spec.tpTicks), false);
        if (spec.slTicks >= 1)
            leg(qty, stopAt(spec.slTicks), true);
    } else {
        if (spec.tpTicks >= 1)
            leg(qty, target(spec.tpTicks), false);
        if (spec.slTicks >= 1)
            leg(qty, stopAt(spec.slTicks), true);
    }
    if (placed == 0)
        return;
    BracketGroup g;
    g.symbol = key;
    g.entry = entryPrice;
    g.be = twoTargets && spec.mode == BracketMode::TwoTargetsBreakEven;
    m_groups.insert(gid, g);
    m_notes.append([this, key, stopPx, targetPx] {
        emit orderBookChanged(key);
        emit bracketArmed(key, stopPx, targetPx);
    });
}

void PaperTradingEngine::handleBracketLegFill(const QString& key, const PaperOrder& leg) {
    const uint64_t gid = leg.bracketGroupId;
    QList<PaperOrder>& list = m_orders[key];
    if (paperIsStop(leg)) {
        list.removeIf([gid](const PaperOrder& o) { return o.bracketGroupId == gid; });
        m_groups.remove(gid);
        return;
    }
    qsizetype stopAt = -1;
    int targetsLeft = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].bracketGroupId != gid)
            continue;
        if (paperIsStop(list[i]))
            stopAt = i;
        else
            ++targetsLeft;
    }
    if (stopAt >= 0) {
        PaperOrder& stop = list[stopAt];
        stop.quantity -= leg.quantity;
        if (stop.quantity < 1 || targetsLeft == 0) {
            list.removeAt(stopAt);
        } else {
            auto g = m_groups.find(gid);
            if (g != m_groups.end() && g->be && !g->moved) {
                // The entry itself may sit half a tick off the grid; the stop goes to the grid
                // price on the entry's winning side, so break-even never books a loss.
                stop.price = legAwayOnGrid(g->entry, stop.tick, !stop.buy);
                g->moved = true;
                logFormatted(LogLevel::Info, "paper: bracket stop -> break-even @ {}", stop.price);
            }
        }
    }
    if (targetsLeft == 0)
        m_groups.remove(gid);
}

void PaperTradingEngine::dropEmptyGroups(const QString& key) {
    const QList<PaperOrder>& list = m_orders[key];
    QSet<uint64_t> alive;
    for (const PaperOrder& o : list)
        if (o.bracketGroupId != 0)
            alive.insert(o.bracketGroupId);
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        if (it->symbol == key && !alive.contains(it.key()))
            it = m_groups.erase(it);
        else
            ++it;
    }
}

bool PaperTradingEngine::enforceNettingDiscipline(const QString& key, bool wasLong, int closedQty, bool flatOrFlipped) {
    QList<PaperOrder>& list = m_orders[key];
    // Protection of the old side closes it: sells protect a long, buys a short.
    const auto protective = [wasLong](const PaperOrder& o) { return o.bracketChild && o.buy == !wasLong; };
    if (flatOrFlipped) {
        const qsizetype removed = list.removeIf(protective);
        if (removed == 0)
            return false;
        dropEmptyGroups(key);
        logFormatted(LogLevel::Info, "paper: netting — {} protection cancelled ({} flat/flipped)",
                     wasLong ? "long" : "short", key.toStdString());
        return true;
    }
    QList<uint64_t> gids;
    for (const PaperOrder& o : list)
        if (protective(o) && o.bracketGroupId != 0 && !gids.contains(o.bracketGroupId))
            gids.append(o.bracketGroupId);
    std::sort(gids.begin(), gids.end());
    int r = closedQty;
    bool processed = false;
    for (uint64_t gid : gids) {
        if (r <= 0)
            break;
        qsizetype stopAt = -1;
        QList<qsizetype> targets;
        int targetTotal = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!protective(list[i]) || list[i].bracketGroupId != gid)
                continue;
            if (paperIsStop(list[i]))
                stopAt = i;
            else {
                targets.append(i);
                targetTotal += list[i].quantity;
            }
        }
        int cut = 0;
        if (stopAt >= 0) {
            if (list[stopAt].quantity < 1)
                continue;
            cut = std::min(r, list[stopAt].quantity);
            list[stopAt].quantity -= cut;
        } else {
            if (targets.isEmpty() || targetTotal < 1)
                continue;
            cut = std::min(r, targetTotal);
        }
        int left = cut;
        for (qsizetype j = targets.size() - 1; j >= 0 && left > 0; --j) {
            PaperOrder& t = list[targets[j]];
            const int take = std::min(left, t.quantity);
            t.quantity -= take;
            left -= take;
        }
        list.removeIf([gid](const PaperOrder& o) { return o.bracketGroupId == gid && o.quantity < 1; });
        r -= cut;
        processed = true;
    }
    if (!processed)
        return false;
    dropEmptyGroups(key);
    logFormatted(LogLevel::Info, "paper: netting — protection reduced by {} on {}", closedQty, key.toStdString());
    return true;
}

} // namespace quorvane
