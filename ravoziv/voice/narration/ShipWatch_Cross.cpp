// Relative strength and cross-market reads: an index against its group (divergence), one
// megacap at the head of the group (leadership), one component carrying its index (drag), and
// a partner market leading or the focus coming off its partner (cross).
#include "voice/narration/ShipWatch.h"

#include <QDateTime>

#include <cmath>

#include "core/Translation.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Turns percentage moves of related markets into short spoken lines and keeps quiet while the
// story is unchanged. An offer method checks its switch, lets the matching feed method build the
// line, asks the governor, and hands an allowed line to railAndObserve. The feed methods remember
// the last band or story in member maps. They write it before the governor is asked, so a refused
// line still counts as told.
QString oneDecimal(double v) { return numtext::number(v, 'f', 1); }

} // namespace

// Takes the mean partner move as the group's direction and speaks when the index moves clearly
// against it. Partners at +1.0, +0.8 and -0.3 average 0.5 with two of three up, about 0.67, so the
// group counts as agreed. An index at -0.2 then gives a gap of 0.7 and band 2.
QString ShipWatch::feedDivergencePure(const QString& symbol, const QString& label, double x, const NamedMoves& partners) {
    if (partners.size() < 3 || !std::isfinite(x))
        return QString();
    const int n = int(partners.size());
    int up = 0, down = 0;
    double sum = 0;
    for (const auto& p : partners) {
        up += p.second > 0 ? 1 : 0;
        down += p.second < 0 ? 1 : 0;
        sum += p.second;
    }
    const double f = sum / n;
    const double agreement = f >= 0 ? double(up) / n : double(down) / n;
    if (agreement < 0.6)
        return QString();
    if (!((x > 0 && f < 0) || (x < 0 && f > 0)))
        return QString();
    if (std::fabs(f) < 0.3 || std::fabs(x) < 0.15)
        return QString();
    const double gap = std::fabs(f - x);
    if (gap < 0.55)
        return QString();
    // Quarter-point steps. The smallest gap that gets here, 0.55, gives band 2, so the default 0
    // of a new symbol cannot match and its first divergence passes. Calm readings return earlier
    // and leave the stored band in place.
    const int band = int(gap * 4);
    const QString key = symbol.toUpper();
    if (band == divergenceBuckets.value(key, 0))
        return QString();
    divergenceBuckets.insert(key, band);
    QString leader;
    double t = 0;
    for (const auto& p : partners) {
        // The sign is flipped for a falling group, so the strongest move in the group's direction
        // is the largest positive v.
        const double v = f >= 0 ? p.second : -p.second;
        if (v > 0 && v > t) {
            t = v;
            leader = p.first;
        }
    }
    if (leader.isEmpty())
        leader = QStringLiteral("the megacaps");
    // One whole sentence per direction pair, so a desk language reorders it as its own.
    const char* fmt = f >= 0 ? (x >= 0 ? "%1 is up %2 percent and %3 is up %4. They are pulling apart. A turn could be setting up."
                                       : "%1 is up %2 percent and %3 is down %4. They are pulling apart. A turn could be setting up.")
                             : (x >= 0 ? "%1 is down %2 percent and %3 is up %4. They are pulling apart. A turn could be setting up."
                                       : "%1 is down %2 percent and %3 is down %4. They are pulling apart. A turn could be setting up.");
    return tr_(fmt).arg(tr_(leader), oneDecimal(t), tr_(label), oneDecimal(std::fabs(x)));
}

// Names the leg with the largest move in either direction, if it stands 0.2 clear of the
// runner-up. Legs at +1.1, +0.7 and -0.2 give best 1.1 and second 0.7, so the first leads in band
// 5.
QString ShipWatch::feedLeadershipPure(const NamedMoves& legs) {
    if (legs.size() < 2)
        return QString();
    double best = 0, second = 0;
    const QPair<QString, double>* leader = nullptr;
    for (const auto& leg : legs) {
        const double m = std::fabs(leg.second);
        if (m > best) {
            leader = &leg;
            second = best;
            best = m;
        } else if (m > second) {
            second = m;
        }
    }
    if (!leader || leader->first.isEmpty() || best < 0.45 || best - second < 0.2)
        return QString();
    const bool up = leader->second >= 0;
    int band = int(best / 0.2);
    // The sign keeps a rise and a fall of equal size in different bands, so a leader that reverses
    // is spoken again.
    if (!up)
        band = -band;
    const int old = leadershipBuckets.value(leader->first, 0);
    leadershipBuckets.insert(leader->first, band);
    if (old == band)
        return QString();
    return tr_(up ? "%1 is leading the megacaps, buyers lifting the offer."
                  : "%1 is leading the megacaps lower, sellers hitting the bid.")
        .arg(tr_(leader->first));
}

QString ShipWatch::feedDragPure(const QString& symbol, const QString& label, double x, const NamedMoves& components) {
    if (!std::isfinite(x))
        return QString();
    const int band = int(std::trunc(2 * x));
    const QString key = symbol.toUpper();
    const auto it = dragBuckets.constFind(key);
    const bool had = it != dragBuckets.constEnd();
    const int old = had ? *it : 0;
    // Stored even for quiet readings, so a move that fades and comes back is news again: 0.6, 0.2,
    // 0.6 gives bands 1, 0, 1. It also means that a band first seen without a clear mover stays
    // silent until the band changes.
    dragBuckets.insert(key, band);
    if (std::fabs(x) < 0.35 || (had && old == band) || components.isEmpty())
        return QString();
    double best = 0, second = 0;
    const QPair<QString, double>* mover = nullptr;
    for (const auto& c : components) {
        const double v = x >= 0 ? c.second : -c.second;
        if (v > best) {
            mover = &c;
            second = best;
            best = v;
        } else if (v > second) {
            second = v;
        }
    }
    // The mover must reach 1.3 times the index move and lead the next component by 0.4. With the
    // index at -0.6, components at -1.9 and -0.8 give 1.9 against 0.78 and a lead of 1.1, so the
    // first is named as the drag.
    if (!mover || mover->first.isEmpty() || best <= 0 || best < 1.3 * std::fabs(x) || best - second < 0.4)
        return QString();
    return tr_(x >= 0 ? "%1 up %2 percent. %3 is the lead, up %4." : "%1 down %2 percent. %3 is the drag, off %4.")
        .arg(tr_(label), oneDecimal(std::fabs(x)), tr_(mover->first), oneDecimal(best));
}

QString ShipWatch::feedCrossPure(const QString& symbol, const xmarket::CrossRead& read, qint64 now) {
    if (read.kind == 0)
        return QString();
    const QString own = xmarket::spokenMarketName(xmarket::complexRootFor(symbol.toUpper()));
    const QString other = xmarket::spokenMarketName(read.partner);
    if (own.isEmpty() || other.isEmpty() || own == other)
        return QString();
    // A lead carries its direction in the key, so a partner that turns from up to down is a new
    // story: L:ES:+ against L:ES:-. A decoupling has one key per partner.
    const QString storyKey = read.kind == 1
                                 ? QStringLiteral("L:%1:%2").arg(read.partner, read.partnerMovePct >= 0 ? QStringLiteral("+")
                                                                                                        : QStringLiteral("-"))
                                 : QStringLiteral("D:%1").arg(read.partner);
    CrossStory& story = crossStories[symbol.toUpper()];
    // The same story is held for twenty minutes and may be told again at 1200000 ms. Just the
    // latest key is kept, so a different story in between lets the first one return at once.
    if (story.lastKey == storyKey && story.lastMs != 0 && now - story.lastMs <= 1199999)
        return QString();
    story.lastKey = storyKey;
    story.lastMs = now;
    if (read.kind == 1)
        return tr_(read.partnerMovePct >= 0
                       ? "%1 is leading, up %2 percent in the last half hour. %3 is following it."
                       : "%1 is leading, off %2 percent in the last half hour. %3 is following it.")
            .arg(tr_(other), oneDecimal(std::min(std::fabs(read.partnerMovePct), 9.9)), tr_(own));
    return tr_("%1 has come off %2 over the last half hour. It is moving on its own.").arg(tr_(own), tr_(other));
}

void ShipWatch::offerDivergence(const QString& symbol, const QString& label, double movePct, const NamedMoves& partners) {
    // Tested before the feed, so a reading that comes while the switch is off leaves the stored
    // bands untouched.
    if (!switchesOn("squawk/shipwatch_divergence_enabled"))
        return;
    const QString line = feedDivergencePure(symbol, label, movePct, partners);
    if (line.isEmpty() || !governorAllows(QStringLiteral("divergence"), symbol, steadyMs()))
        return;
    railAndObserve(QStringLiteral("divergence"), symbol, line);
}

void ShipWatch::offerLeadership(const NamedMoves& legs) {
    if (!switchesOn("squawk/shipwatch_leadership_enabled"))
        return;
    const QString line = feedLeadershipPure(legs);
    // The legs share no single symbol, so the governor sees them under one fixed name, whichever
    // leg leads.
    if (line.isEmpty() || !governorAllows(QStringLiteral("leadership"), QStringLiteral("MAG7"), steadyMs()))
        return;
    railAndObserve(QStringLiteral("leadership"), QStringLiteral("MAG7"), line);
}

void ShipWatch::offerDrag(const QString& symbol, const QString& label, double movePct, const NamedMoves& components) {
    if (!switchesOn("squawk/shipwatch_drag_enabled"))
        return;
    const QString line = feedDragPure(symbol, label, movePct, components);
    if (line.isEmpty() || !governorAllows(QStringLiteral("drag"), symbol, steadyMs()))
        return;
    railAndObserve(QStringLiteral("drag"), symbol, line);
}

void ShipWatch::offerCross(const QString& symbol, const xmarket::CrossRead& read) {
    if (!switchesOn("squawk/shipwatch_cross_enabled"))
        return;
    const qint64 now = steadyMs();
    const QString line = feedCrossPure(symbol, read, now);
    if (line.isEmpty() || !governorAllows(QStringLiteral("cross"), symbol, now))
        return;
    railAndObserve(QStringLiteral("cross"), symbol, line);
}

} // namespace quorvane
