#include "app/switches/ConnectionsShotSwitch.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "selftest/HarnessSandbox.h"
#include "trading/connections/ConnectionsWindow.h"

#include <QApplication>
#include <QImage>
#include <QLayout>

#include <cstdio>

namespace quorvane::switches {

int runConnectionsShot(const SelfTestRun& run) {
    // The window reads the "brokerConnections/" settings and may read the keychain: both
    // belong to the run's sandbox, never to the trader.
    const auto isolation =
        enterHarnessRun(run.app, QStringLiteral("connectionsshot"), HarnessIsolation::SandboxAndTemporarySettings);
    Q_UNUSED(isolation);
    applyDarkTheme(run.app);
    RithmicSessionConfig rithmic; // "Rithmic Test", "QuorvaneRavoziv", "0.1.0", "CME"
    ConnectionsWindow window(rithmic, FixSessionConfig{}, nullptr, nullptr);
    window.resize(1100, 780);
    window.show();
    if (currentLocale() != QLatin1String("en"))
        translateWidgetTree(&window);
    window.layout()->activate();
    for (int i = 0; i < 40; ++i)
        QApplication::processEvents();
    window.layout()->activate();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QImage image = window.grab().toImage();
    const bool saved = image.save(run.value);
    // The line a run is judged by: a shot that ends quietly cannot be told from one that did nothing.
    if (saved)
        std::fprintf(stderr, "connectionsshot: saved -> %s (%dx%d)\n", qPrintable(run.value), image.width(),
                     image.height());
    else
        std::fprintf(stderr, "connectionsshot: FAIL could not save %s\n", qPrintable(run.value));
    return saved ? 0 : 1;
}

} // namespace quorvane::switches
