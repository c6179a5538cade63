// See MirrorRead.h.
#include "journal/analytics/MirrorRead.h"

#include "core/DeskDay.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"

#include "core/numtext.h"
#include "journal/ResultsByCurrency.h"
#include "market/JournalRecords.h"
#include "voice/VoiceLines.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <cmath>

namespace quorvane {

namespace {


} // namespace

MirrorRead computeMirrorRead(const QList<RoundTripTrade>& trades, const QList<JournalTag>& tags, const QDate& day) {
    MirrorRead m;
    m.month = QDate(day.year(), day.month(), 1);
    int playbook = 0, longs = 0, winners = 0, losers = 0;
    qint64 winHold = 0, lossHold = 0;
    QHash<int, int> tagUses;
    QMap<QDate, MoneyByCurrency> sessionNet;
    DeskDayCursor days; // the clock read once per day met, not once per trade
    ResultsByCurrency byCurrency;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs <= 0)
            continue;
        ++m.closedTrades;
        if (t.playbookSnapshotId != -1 && t.playbookNodeId != 0)
            ++playbook;
        if (t.direction >= 0)
            ++longs;
        for (const int id : t.tagIds)
            ++tagUses[id];
        const qint64 hold = t.openMs > 0 ? t.closeMs - t.openMs : 0;
        byCurrency.add(t);
        if (t.netPnl > 0) {
            ++winners;
            winHold += hold;
        } else if (t.netPnl < 0) {
            ++losers;
            lossHold += hold;
        }
        // Kept to the money grid: trades that net to nothing make a flat session, not a green
        // or red one by the binary residue of their sum.
        // Each currency apart: a session of +$50 and -€50 is neither green nor flat.
        MoneyByCurrency& day = sessionNet[days.dateOf(t.openMs)];
        day.add(tripNetMoney(t));
    }
    if (m.closedTrades == 0)
        return m;
    m.sessions = int(sessionNet.size());
    for (const MoneyByCurrency& net : std::as_const(sessionNet))
        m.greenSessions += net.leaning() == 1 ? 1 : 0;
    m.lines << trCountArg("You closed %1 trade", "You closed %1 trades", m.closedTrades) + QLatin1Char(' ') +
                   trCountArg("across %1 session this month.", "across %1 sessions this month.", m.sessions);
    if (m.sessions == 1) {
        // One whose currencies went opposite ways gets no verdict.
        const int net = sessionNet.first().leaning();
        if (net != 2)
            m.lines << (net > 0   ? tr_("That session finished green.")
                        : net < 0 ? tr_("That session finished red.")
                                  : tr_("That session finished flat."));
    } else {
        // The verb agrees with the green sessions, the noun with all of them.
        m.lines << trCount("%1 %2 finished green.", "%1 %2 finished green.", m.greenSessions)
                       .arg(QString::number(m.greenSessions),
                            trCountArg("of those %1 session", "of those %1 sessions", m.sessions));
    }
    const long longPct = std::lround(100.0 * longs / m.closedTrades);
    m.lines << tr_("%1% of your entries were long, %2% short.").arg(longPct).arg(100 - longPct);
    if (winners >= 5 && losers >= 5) {
        // A ratio of euros to dollars means nothing without a rate: it is said for a month of
        // one currency only, from that currency's own results.
        const CurrencyResults one = byCurrency.parts().size() == 1 ? byCurrency.parts().first() : CurrencyResults{};
        const double avgWin = one.wins > 0 ? one.grossWin / one.wins : 0;
        const double avgLoss = one.losses > 0 ? one.grossLoss / one.losses : 0;
        if (avgLoss > 1e-9)
            m.lines << tr_("Your average winner is %1x your average loser — %2, %3.")
                           .arg(numtext::number(avgWin / avgLoss, 'f', 2),
                                trCountArg("%1 winner", "%1 winners", winners),
                                trCountArg("%1 loser", "%1 losers", losers));
        const qint64 winAvg = winHold / winners;
        const qint64 lossAvg = lossHold / losers;
        if (winAvg >= 60000 || lossAvg >= 60000)
            m.lines << tr_("You held %1 %2 on average, %3 %4.")
                           .arg(trCountArg("your %1 winner", "your %1 winners", winners),
                                trCountArg("%1 min", "%1 min", winAvg / 60000),
                                trCountArg("your %1 loser", "your %1 losers", losers),
                                trCountArg("%1 min", "%1 min", lossAvg / 60000));
    }
    if (winners + losers > 0)
        m.lines << trCount("%1 %2 closed green.", "%1 %2 closed green.", winners)
                       .arg(QString::number(winners),
                            trCountArg("of %1 decided trade", "of %1 decided trades", winners + losers));
    m.lines << trCount("%1 %2 carries a playbook setup.", "%1 %2 carry a playbook setup.", playbook)
                   .arg(QString::number(playbook), trCountArg("of %1 trade", "of %1 trades", m.closedTrades));
    int topId = 0, topCount = 0;
    for (auto it = tagUses.cbegin(); it != tagUses.cend(); ++it)
        if (it.value() > topCount || (it.value() == topCount && it.key() < topId)) {
            topId = it.key();
            topCount = it.value();
        }
    if (topCount > 0)
        for (const JournalTag& tag : tags)
            if (tag.id == topId) {
                m.lines << (trCount("The tag you reached for most was \"%1\" — %2 trade.",
                                    "The tag you reached for most was \"%1\" — %2 trades.", topCount))
                               .arg(tag.name, QString::number(topCount));
                break;
            }
    return m;
}

DebriefLine debriefSpokenLine(const SessionDebrief& debrief) {
    DebriefLine line;
    if (debrief.trades < 1)
        return line;
    // With another currency in the day each is weighed on its own: no rate is guessed, so a day of
    // +$50 and -€50 is neither flat nor green, and is closed with the plain session line.
    const int leaning = debrief.netMoney.foreignHeld() ? debrief.netMoney.leaning() : 0;
    const bool green = debrief.netMoney.foreignHeld() ? leaning == 1 : debrief.net > 0;
    const bool flat = debrief.netMoney.foreignHeld() ? leaning == 0 : debrief.net == 0;
    if (green) {
        line.clipKey = QStringLiteral("mile_green_day");
        line.text = arcvoice::milestoneLine(line.clipKey);
    } else if (flat) {
        line.clipKey = QStringLiteral("mile_scratch_day");
        line.text = arcvoice::milestoneLine(line.clipKey);
    } else {
        const QStringList post = arcvoice::dayArcVariants(QStringLiteral("POST"));
        if (post.isEmpty())
            return line;
        line.clipKey = QStringLiteral("brief_close_1");
        line.text = post.first();
    }
    return line;
}

} // namespace quorvane
