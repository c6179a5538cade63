// Where a start-up clip of the desk language lies, the welcome rotation and the greeting and
// briefing on the exchange clock; these read the desk language, the settings and the market
// calendar, so they stay apart from the pure tables the build's clip maker uses.
#include "voice/BootVoice.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSettings>

#include <cmath>

#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::bootvoice {

// An index outside the id list gives an empty string, so at() is not asked for a missing entry.
QString welcomeClipRelPath(int index) {
    const QStringList ids = welcomeClipIds();
    if (index < 0 || index >= ids.size())
        return QString();
    return localisedClipRelPath(ids.at(index));
}

QString localisedClipRelPath(const QString& clipId) {
    if (clipId.isEmpty())
        return QString();
    const QString language = currentLocale();
    // English clips carry the bare id and the others get the locale in front: an id x gives
    // voice/frag/x.mp3 in English and voice/frag/de_x.mp3 for de. The path is built without a look
    // at the disk.
    const QString file = language == QLatin1String("en") ? clipId : language + QLatin1Char('_') + clipId;
    return QStringLiteral("voice/frag/%1.mp3").arg(file);
}

WelcomePhase welcomePhaseAt(qint64 utcMs) { return usDayPartAt(utcMs / 1000); }

int nextWelcomeIndex(WelcomePhase phase, qint64 nowMs, bool firstStart) {
    QSettings& settings = livesettings::writer();
    const QString key = QStringLiteral("voice/boot_welcome_last");
    // The missing key marks a rotation that has not begun; storing -1 ends that state, so the next
    // call goes on to the tests below. This one stands before the weekend and holiday tests, so a
    // first start on a Saturday still gets 4.
    if (!settings.contains(key) && firstStart) {
        settings.setValue(key, -1);
        return 4;
    }
    // The two fixed welcomes return before the setting is written, so the rotation later goes on
    // from the index it had.
    if (phase == PhaseWeekend)
        return 5;
    if (phase == PhaseHoliday)
        return 11;
    const int last = settings.value(key, -1).toInt();
    // The seed is the local day number: the same for each start on one day and one higher on the
    // next.
    const int seed = int(QDateTime::fromMSecsSinceEpoch(nowMs).date().toJulianDay());
    const int chosen = welcomeIndexAfterIn(welcomePoolFor(phase), last, seed);
    settings.setValue(key, chosen);
    return chosen;
}

QString greetingWord(int localHour) {
    const QStringList words = dayPartGreetings();
    // Hour 11 takes the first word, 12 and 16 the second, 17 the third. The list must hold three
    // words.
    return localHour < 12 ? words.at(0) : localHour < 17 ? words.at(1) : words.at(2);
}

QString cashSessionSentence(qint64 utcSec) {
    const NewYorkTime ny = newYorkTime(utcSec);
    const unsigned wd = ny.weekday.c_encoding(); // 0 Sunday
    if (wd == 0 || wd == 6)
        return QStringLiteral("The market is closed for the weekend.");
    if (isUsMarketHoliday(ny.date))
        return QStringLiteral("The cash session is closed.");
    // Both bounds come from the New York date, so the machine's own time zone plays no part. The
    // open instant counts as open and the close instant as closed.
    const qint64 open = newYorkInstant(ny.date, kRegularOpenMinute);
    const qint64 close = newYorkInstant(ny.date, kRegularCloseMinute);
    if (utcSec < open) {
        const qint64 left = open - utcSec;
        // 5459 s divides down to 90 minutes and 5460 would make 91, so the countdown is asked for
        // 90 at most; under a minute it gets 0.
        return left > 5459 ? QStringLiteral("The cash session is not open yet.")
                           : cashSessionCountdown(true, left / 60);
    }
    if (utcSec < close) {
        const qint64 left = close - utcSec;
        // By the same rounding down, 1859 s gives 30 minutes, the longest the closing countdown is
        // asked for.
        return left > 1859 ? QStringLiteral("The cash session is open.") : cashSessionCountdown(false, left / 60);
    }
    return QStringLiteral("The cash session is closed.");
}

QString startupGreeting(int localHour, qint64 utcSec) {
    return greetingWord(localHour) + QLatin1Char(' ') + cashSessionSentence(utcSec);
}

QString startupLineForDesk(const QString& greeting, bool watchWanted,
                           const std::function<bool(const QString& line)>& speakable, bool* shortened) {
    const QString offer = standingByOffer();
    const QString watch = watchWanted ? QLatin1Char(' ') + onWatchOffer() : QString();
    const QString full = greeting + QLatin1Char(' ') + offer + watch;
    // An empty speakable counts as a fit and returns below, so the later calls reach a real
    // function.
    const bool fits = !speakable || speakable(full);
    if (shortened)
        *shortened = !fits;
    if (fits)
        return full;
    // The greeting word and the session sentence are what a thin clip set most often lacks.
    QString text = offer;
    if (watchWanted && speakable(offer + watch))
        text = offer + watch;
    return speakable(text) ? text : QString();
}

QString startupBriefing(const QString& greeting, const QList<double>& changePercents, double vixClose) {
    QStringList sentences;
    const auto indices = overviewIndices();
    // Names and changes pair by position up to the shorter list. A NaN leaves out its own sentence
    // without moving the next change to another name.
    for (qsizetype i = 0; i < indices.size() && i < changePercents.size(); ++i)
        if (std::isfinite(changePercents.at(i)))
            sentences << indices.at(i).second + QLatin1Char(' ') + movePhrase(changePercents.at(i));
    QString text = greeting;
    if (!sentences.isEmpty())
        text += QLatin1Char(' ') + sentences.join(QLatin1Char(' '));
    if (std::isfinite(vixClose) && vixClose > 0)
        text += QLatin1Char(' ') + volatilityLine(vixClose);
    return text;
}

} // namespace quorvane::bootvoice

namespace quorvane {

QString spokenNameForSymbol(const QString& symbol) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("NVDA"), QStringLiteral("Nvidia")},    {QStringLiteral("AAPL"), QStringLiteral("Apple")},
        {QStringLiteral("MSFT"), QStringLiteral("Microsoft")}, {QStringLiteral("GOOGL"), QStringLiteral("Alphabet")},
        {QStringLiteral("AMZN"), QStringLiteral("Amazon")},    {QStringLiteral("META"), QStringLiteral("Meta")},
        {QStringLiteral("TSLA"), QStringLiteral("Tesla")},     {QStringLiteral("ES"), QStringLiteral("the S and P")},
        {QStringLiteral("NQ"), QStringLiteral("the Nasdaq")},  {QStringLiteral("RTY"), QStringLiteral("the Russell")},
        {QStringLiteral("YM"), QStringLiteral("the Dow")},
    };
    const QString upper = symbol.toUpper();
    // A symbol outside the table is said as its upper-case self: nvda gives Nvidia, amd gives AMD.
    return names.value(upper, upper);
}

} // namespace quorvane
