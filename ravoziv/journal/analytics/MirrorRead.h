// A month of the trader's closed round trips read back as a few plain sentences (the mirror),
// and the one line the voice may say about a day's debrief: always a line the voice's recorded
// library holds, never numbers composed into speech.
#pragma once

#include "journal/window/SessionDebrief.h"
#include "market/JournalRecords.h"

#include <QDate>
#include <QStringList>

namespace quorvane {

struct MirrorRead {
    QDate month; // first day of the month read
    int closedTrades = 0;
    int sessions = 0;
    int greenSessions = 0;
    QStringList lines; // English, in a fixed order; empty without closed trades
};

struct DebriefLine {
    QString clipKey; // empty: nothing to say
    QString text;
    bool speakable() const { return !clipKey.isEmpty() && !text.isEmpty(); }
};

// `trades`: the month's closed round trips; `day`: any date within the month.
MirrorRead computeMirrorRead(const QList<RoundTripTrade>& trades, const QList<JournalTag>& tags, const QDate& day);
// Green, flat or the session's close by the day's net; a day with another currency in it is green
// or flat only when no currency's part says otherwise.
DebriefLine debriefSpokenLine(const SessionDebrief& debrief);

} // namespace quorvane
