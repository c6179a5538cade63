// The volatility term-structure screenshot switch; see VolTermShotSwitch.h.
#include "app/switches/VolTermShotSwitch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QPixmap>

#include <cstdio>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/xasset/VolTermWindow.h"

namespace quorvane::switches {

// Drops a lower-case ".png" before adding the phase as a whole percentage: "shot.png" at 0.4 gives
// "shot_t40.png", and "shot" gives the same.
QString volTermPicture(const QString& value, double phase) {
    const QString base = value.endsWith(QLatin1String(".png")) ? value.chopped(4) : value;
    return QStringLiteral("%1_t%2.png").arg(base).arg(int(phase * 100));
}

int runVolTermShot(const SelfTestRun& run) {
    applyDarkTheme(run.app);
    EngineHandle engine;
    // The panel holds a pointer to the engine, so the engine is declared first and outlives it.
    auto panel = std::make_unique<VolTermWindow>(&engine);
    panel->resize(640, 420);
    panel->show();
    QElapsedTimer waited;
    waited.start();
    // Waits for at least two points. Each 50 ms event loop lets incoming data and timers run; a
    // plain sleep would block them.
    while (panel->points().size() < 2) {
        if (waited.elapsed() >= 30000) {
            std::fprintf(stderr, "voltermshot: FAIL no CBOE curve within 30 s\n");
            panel.reset();
            return 1;
        }
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    int unsaved = 0;
    for (const double phase : {0.15, 0.4, 0.7, 1.0}) {
        panel->pinTraceForTest(phase);
        // Lets pending events, repaints included, run before the grab.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString path = volTermPicture(run.value, phase);
        if (!panel->grab().save(path)) {
            std::fprintf(stderr, "voltermshot: FAIL could not write %s\n", path.toUtf8().constData());
            // A failed save is counted and the remaining phases are still tried; one failure is
            // enough for exit 1.
            ++unsaved;
        }
    }
    if (unsaved > 0)
        return 1;
    std::fprintf(stderr, "voltermshot: PASS %d points\n", int(panel->points().size()));
    return 0;
}

} // namespace quorvane::switches
