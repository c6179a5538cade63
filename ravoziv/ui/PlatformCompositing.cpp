// The compositing query and the opaque fallback; see PlatformCompositing.h.
#include "ui/PlatformCompositing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

namespace quorvane {

bool platformComposites() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    // The X11 platform answers for the screen: a non-null resource while a compositing
    // manager owns the display's selection for it.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    return native && screen && native->nativeResourceForScreen(QByteArrayLiteral("compositingenabled"), screen);
}

bool makeOpaqueUnlessComposited(QWidget* window) {
    if (!window || platformComposites())
        return false;
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setAttribute(Qt::WA_NoSystemBackground, false);
    window->setAutoFillBackground(true);
    return true;
}

} // namespace quorvane
