/*
 * Supplies the start-up wording as fixed tables and small functions that keep no state. A day
 * phase selects a pool of indices, the rotation picks one, and that index reads both the clip ids
 * and the texts, so the two tables must stay in step. The functions that list whole sentences
 * build them through the same phrase functions that word a single case, so the lists follow a
 * change of wording.
 */
#include "voice/BootVoice.h"

#include <cmath>

#include "voice/VoiceLines.h"

namespace quorvane::bootvoice {

namespace {

// A position past the end gives an empty string, so a day-arc table that gets shorter leaves a
// blank text at that index and does not shift the others.
QString bvVariant(const char* mark, int position) {
    const QStringList v = arcvoice::dayArcVariants(QLatin1String(mark));
    return position < v.size() ? v.at(position) : QString();
}

} // namespace

// Position is the identity of a clip: entry i here is spoken as entry i of welcomeVariants, and
// the pools hold these positions. Inserting in the middle would shift them all. Positions 4, 5 and
// 11, the first run, weekend and holiday, are in no pool.
QStringList welcomeClipIds() {
    return {"boot_welcome_1",  "boot_welcome_2",   "boot_welcome_3",   "boot_welcome_4",
            "boot_first_run",  "brief_weekend_1",  "brief_preopen_1",  "brief_preopen_2",
            "brief_preopen_3", "brief_open_3",     "brief_afterhours_1", "brief_holiday_1"};
}

QStringList welcomeVariants() {
    return {QStringLiteral("Quorvane online. Welcome to the bridge."),
            QStringLiteral("All systems nominal. The ship is yours."),
            QStringLiteral("Back online. Picking up where we left off."),
            QStringLiteral("Reactor's warm. The book is open."),
            QString::fromUtf8("First boot. I'm Veylor — I read the screen and call what I see."),
            bvVariant("WEEKEND", 0),
            bvVariant("PRE", 0),
            bvVariant("PRE", 1),
            bvVariant("PRE", 2),
            bvVariant("RTH_AM", 2),
            bvVariant("AFTER_HOURS", 0),
            bvVariant("HOLIDAY", 0)};
}

QList<int> welcomePhaseExtras(WelcomePhase phase) {
    switch (phase) {
    case PhasePreMarket:
        return {6, 7, 8};
    case PhaseRegular:
        return {9};
    case PhaseAfterHours:
        return {10};
    default:
        return {};
    }
}

// The phase's own briefs come before the four general welcomes. Regular hours give {9, 0, 1, 2,
// 3}; a phase without briefs gives just {0, 1, 2, 3}.
QList<int> welcomePoolFor(WelcomePhase phase) { return welcomePhaseExtras(phase) + QList<int>{0, 1, 2, 3}; }

int welcomeIndexAfterIn(const QList<int>& pool, int last, int seed) {
    const int n = int(pool.size());
    if (n <= 0)
        return 0;
    if (n == 1)
        return pool.front();
    // Steps to the entry after the last one and wraps. In {9, 0, 1, 2, 3}, 9 is followed by 0 and
    // 3 by 9.
    const int at = int(pool.indexOf(last));
    if (at >= 0)
        return pool.at((at + 1) % n);
    // The last clip is not in this pool, as after a change of phase, so the seed chooses. The
    // remainder of a negative seed is negative: -7 over five entries gives -2, moved up to
    // position 3.
    int position = seed % n;
    if (position < 0)
        position += n;
    return pool.at(position);
}

int welcomeIndexAfter(int last, int n, int seed) {
    if (n <= 0)
        return 0;
    QList<int> pool;
    for (int i = 0; i < n; ++i)
        pool << i;
    return welcomeIndexAfterIn(pool, last, seed);
}

QStringList dayPartGreetings() {
    return {QStringLiteral("Good morning."), QStringLiteral("Good afternoon."), QStringLiteral("Good evening.")};
}

QString standingByOffer() {
    return QString::fromUtf8("The overview is standing by — say market overview when you want it.");
}

QString onWatchOffer() { return QStringLiteral("I am on watch. I will call the levels and what is moving your market."); }

QString cashSessionCountdown(bool opens, qint64 minutes) {
    // A single minute is said as a person says it, a sentence with its own rows; every other
    // count through the pattern's forms.
    if (minutes == 1)
        return opens ? QStringLiteral("The cash session opens in one minute.")
                     : QStringLiteral("The cash session closes in one minute.");
    return (opens ? QStringLiteral("The cash session opens in %1 minutes.")
                  : QStringLiteral("The cash session closes in %1 minutes."))
        .arg(minutes);
}

// Lists 54 lines: three greetings by nine session sentences, each with and without the watch
// offer. The count of 1 brings in the singular wording; the other minutes are samples of the
// pattern.
QStringList allGreetOfferVariants() {
    QStringList sessions{QStringLiteral("The market is closed for the weekend."),
                         QStringLiteral("The cash session is not open yet."), QStringLiteral("The cash session is open."),
                         QStringLiteral("The cash session is closed.")};
    for (int m : {1, 12, 89})
        sessions << cashSessionCountdown(true, m);
    for (int m : {1, 29})
        sessions << cashSessionCountdown(false, m);
    QStringList out;
    for (const QString& greeting : dayPartGreetings())
        for (const QString& session : sessions) {
            const QString base = greeting + QLatin1Char(' ') + session + QLatin1Char(' ') + standingByOffer();
            out << base << base + QLatin1Char(' ') + onWatchOffer();
        }
    return out;
}

// The order counts: the briefing's list of changes is matched to these entries by position.
QList<std::pair<QString, QString>> overviewIndices() {
    return {{QStringLiteral("ES"), QStringLiteral("The S and P")},
            {QStringLiteral("NQ"), QStringLiteral("the Nasdaq")},
            {QStringLiteral("RTY"), QStringLiteral("the Russell")},
            {QStringLiteral("YM"), QStringLiteral("the Dow")}};
}

// The bounds rise and each is exclusive, so a change of -0.35 is already "down about half a
// percent". NaN fails every comparison and would come out as "is down sharply.", so callers have
// to leave it out.
QString movePhrase(double change) {
    const double m = std::abs(change);
    const bool up = change >= 0;
    if (m < 0.1)
        return QStringLiteral("is flat on the day.");
    if (m < 0.35)
        return up ? QStringLiteral("is up slightly.") : QStringLiteral("is down slightly.");
    if (m < 0.75)
        return up ? QStringLiteral("is up about half a percent.") : QStringLiteral("is down about half a percent.");
    if (m < 1.5)
        return up ? QStringLiteral("is up about one percent.") : QStringLiteral("is down about one percent.");
    if (m < 2.5)
        return up ? QStringLiteral("is up about two percent.") : QStringLiteral("is down about two percent.");
    return up ? QStringLiteral("is up sharply.") : QStringLiteral("is down sharply.");
}

QStringList movePhrases() {
    QStringList out;
    // One sample for flat and one each way for the five other bands, giving 11 phrases. A new band
    // in movePhrase needs its own sample here.
    for (double change : {0.0, 0.2, -0.2, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0}) {
        const QString phrase = movePhrase(change);
        if (!out.contains(phrase))
            out << phrase;
    }
    return out;
}

QString volatilityLine(double level) {
    // Kept for a level of 30 or more and for one that is not finite. The bounds are exclusive, so
    // 15 is "steady" and 20 "elevated".
    const char* word = "stressed";
    if (std::isfinite(level)) {
        if (level < 15)
            word = "calm";
        else if (level < 20)
            word = "steady";
        else if (level < 30)
            word = "elevated";
    }
    return QStringLiteral("Volatility is %1.").arg(QLatin1String(word));
}

QStringList volatilityLines() { return {volatilityLine(10), volatilityLine(15), volatilityLine(20), volatilityLine(30)}; }

// Four names by 11 phrases and the four volatility lines make 48 sentences.
QStringList allOverviewSentences() {
    QStringList out;
    for (const auto& [symbol, name] : overviewIndices())
        for (const QString& phrase : movePhrases())
            out << name + QLatin1Char(' ') + phrase;
    return out + volatilityLines();
}

} // namespace quorvane::bootvoice
