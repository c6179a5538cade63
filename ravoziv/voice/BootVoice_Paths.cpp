// Where a start-up clip of the desk language lies; reads the desk language, so it stays apart
// from the pure tables (the build's clip maker uses those without the translation layer).
#include "voice/BootVoice.h"

#include "core/Translation.h"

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

} // namespace quorvane::bootvoice
