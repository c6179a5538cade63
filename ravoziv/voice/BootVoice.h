// What the terminal says when it starts: the welcome and briefing clips by day phase with their
// rotation, where a clip of the desk language lies, and the pieces of the spoken greeting and
// market overview. Pure functions of their arguments, the tables and the desk language.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

#include "market/SessionClock.h"

namespace quorvane::bootvoice {

// The day part a start is greeted by (usDayPartAt): the market's one numbering of the day.
using WelcomePhase = SessionPhase;

QStringList welcomeClipIds();
QStringList welcomeVariants();
QList<int> welcomePhaseExtras(WelcomePhase phase);
QList<int> welcomePoolFor(WelcomePhase phase);
int welcomeIndexAfterIn(const QList<int>& pool, int last, int seed);
int welcomeIndexAfter(int last, int n, int seed);
QString welcomeClipRelPath(int index);
QString localisedClipRelPath(const QString& clipId);
QStringList allGreetOfferVariants();
QList<std::pair<QString, QString>> overviewIndices();
QString movePhrase(double changePercent);
QStringList movePhrases();
QString volatilityLine(double level);
QStringList volatilityLines();
QStringList allOverviewSentences();

// The day phase of an instant on the New York clock (weekend first, then holiday, then the
// windows of the trading day): usDayPartAt's.
WelcomePhase welcomePhaseAt(qint64 utcMs);
// This start's welcome clip: the first-run clip when the settings store held nothing as the start
// began (`firstStart`: by now the start has written its own settings) and no welcome was played
// yet, the weekend or holiday brief on those days, else the next of the phase's pool after the one
// played last ("voice/boot_welcome_last"), which it then remembers.
int nextWelcomeIndex(WelcomePhase phase, qint64 nowMs, bool firstStart);

// The start-up greeting: the greeting word of the local clock hour, a blank and the sentence of the
// cash session on the New York clock at `utcSec` (weekend, holiday, not open yet, opens in N
// minutes from 90 minutes before, open, closes in N minutes from 30 minutes before, closed).
QString greetingWord(int localHour);
QString cashSessionSentence(qint64 utcSec);
// "The cash session opens in 12 minutes.", and "in one minute." for a single one.
QString cashSessionCountdown(bool opens, qint64 minutes);
QString startupGreeting(int localHour, qint64 utcSec);
// The spoken briefing after the greeting: one sentence per index future with a change (NaN skips
// it), in the order of overviewIndices, then the volatility sentence when the VIX close is above 0.
QString startupBriefing(const QString& greeting, const QList<double>& changePercents, double vixClose);

// The start-up line as the squawk can say it in the desk language: the greeting, the offer and
// (when `watchWanted`) the watch line; when `speakable` refuses that, the offer alone, or the
// offer and the watch line when those can be said together; empty when even the shorter line
// cannot. `shortened` is set when the full line was refused.
QString startupLineForDesk(const QString& greeting, bool watchWanted,
                           const std::function<bool(const QString& line)>& speakable, bool* shortened = nullptr);

// The pieces themselves, for the clip vocabulary.
QStringList dayPartGreetings();
QString standingByOffer();
QString onWatchOffer();

} // namespace quorvane::bootvoice

namespace quorvane {
// A ticker as the desk says it ("NQ" -> "the Nasdaq", "NVDA" -> "Nvidia"); others upper-cased.
QString spokenNameForSymbol(const QString& symbol);
} // namespace quorvane
