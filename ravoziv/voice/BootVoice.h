// What the terminal says when it starts: the welcome and briefing clips by day phase with their
// rotation, where a clip of the desk language lies, and the pieces of the spoken greeting and
// market overview. Pure functions of their arguments, the tables and the desk language.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorvane::bootvoice {

enum class WelcomePhase : int { Closed = 0, PreOpen = 1, Open = 2, AfterHours = 3, Weekend = 4, Holiday = 5 };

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

// The pieces themselves, for the clip vocabulary.
QStringList dayPartGreetings();
QString standingByOffer();
QString onWatchOffer();

} // namespace quorvane::bootvoice
