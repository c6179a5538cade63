// A journal note by voice: whether an utterance asks for one and the note it carries, the trade
// the note belongs to, and the note joined to the trade's notes. Pure functions, any thread.
#pragma once

#include <QList>
#include <QString>

#include "market/JournalRecords.h"

namespace quorvane::journal_dictation {

bool parse(const QString& utterance, QString* note = nullptr);
// The open trade opened last, else the trade of today closed last; simulator, replay and
// account-less trades never; -1 when none qualifies.
int pickTarget(const QList<RoundTripTrade>& trades, qint64 tradingDayStartMs);
QString appendNote(const QString& existing, const QString& note);

} // namespace quorvane::journal_dictation
