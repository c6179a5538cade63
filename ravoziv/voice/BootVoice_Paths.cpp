// Where a start-up clip of the desk language lies; reads the desk language, so it stays apart
// from the pure tables (the build's clip maker uses those without the translation layer).
#include "voice/BootVoice.h"

#include <QDate>
#include <QDateTime>
#include <QSettings>

#include "core/Translation.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::bootvoice {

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
    const QString file = language == QLatin1String("en") ? clipId : language + QLatin1Char('_') + clipId;
    return QStringLiteral("voice/frag/%1.mp3").arg(file);
}

WelcomePhase welcomePhaseAt(qint64 utcMs) {
    const NewYorkTime ny = newYorkTime(utcMs / 1000);
    const unsigned wd = ny.weekday.c_encoding(); // 0 Sunday
    const int m = ny.minute;
    if (wd == 6 || (wd == 0 && m < 18 * 60) || (wd == 5 && m >= 17 * 60))
        return WelcomePhase::Weekend;
    if (wd >= 1 && wd <= 5 && isUsMarketHoliday(ny.date))
        return WelcomePhase::Holiday;
    if (wd >= 1 && wd <= 5) {
        if (m >= 4 * 60 && m < 9 * 60 + 30)
            return WelcomePhase::PreOpen;
        if (m >= 9 * 60 + 30 && m < 16 * 60)
            return WelcomePhase::Open;
        if (m >= 16 * 60 && m < 20 * 60)
            return WelcomePhase::AfterHours;
    }
    return WelcomePhase::Closed;
}

int nextWelcomeIndex(WelcomePhase phase, qint64 nowMs) {
    QSettings settings;
    const QString key = QStringLiteral("voice/boot_welcome_last");
    if (!settings.contains(key) && settings.allKeys().isEmpty()) {
        settings.setValue(key, -1);
        return 4;
    }
    if (phase == WelcomePhase::Weekend)
        return 5;
    if (phase == WelcomePhase::Holiday)
        return 11;
    const int last = settings.value(key, -1).toInt();
    const int seed = int(QDateTime::fromMSecsSinceEpoch(nowMs).date().toJulianDay());
    const int chosen = welcomeIndexAfterIn(welcomePoolFor(phase), last, seed);
    settings.setValue(key, chosen);
    return chosen;
}

} // namespace quorvane::bootvoice
