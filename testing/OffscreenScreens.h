// The screens a test's offscreen platform shows: a trader's desktop (1920 × 1080) unless a case
// asks for a smaller one, so a window opens at the size it opens at on a desk, not on the
// platform's own 800 × 600. The files are in testing/screens/.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane::testkit {

// "offscreen:configfile=..." for the named screen file ("desktop", "laptop-1366x768", "laptop-1280x720",
// "small-1024x640", "two-desks": the desk screen and a wide one right of it, "desk-scaled": the
// desk screen alone at scale 1.5).
inline QString offscreenPlatform(const char* screen = "desktop") {
    return QStringLiteral("offscreen:configfile=%1/%2.json")
        .arg(QStringLiteral(QUORVANE_TESTKIT_SCREENS_DIR), QString::fromLatin1(screen));
}

// The platform a terminal started by a test runs on: the test's own offscreen screen, or the
// desktop one when the test names only the platform.
inline QString offscreenPlatformFor(const QString& platform) {
    if (platform != QLatin1String("offscreen"))
        return platform;
    const QByteArray own = qgetenv("QT_QPA_PLATFORM");
    return own.startsWith("offscreen:") ? QString::fromLocal8Bit(own) : offscreenPlatform();
}

} // namespace quorvane::testkit
