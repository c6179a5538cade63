// QUORVANE_PLAYBOOKSHOT; see PlaybookShotSwitch.h. QUORVANE_THEME=light gives the light look,
// for looking at both.
#include "app/switches/PlaybookShotSwitch.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "journal/JournalDb.h"
#include "journal/playbook/PlaybookTreeWindow.h"
#include "selftest/HarnessSandbox.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace quorvane::switches {

int runPlaybookShot(const SelfTestRun& run) {
    const auto settings = enterHarnessRun(run.app, QStringLiteral("playbookshot"), HarnessIsolation::Sandbox);
    // A journal left by an earlier run would show its playbook, not the example.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(JournalDb::defaultPath() + QLatin1String(suffix));
    applyTheme(Theme::Dark);
    applyDarkTheme(run.app);
    PlaybookTreeWindow window;
    window.resize(1280, 800);
    window.show();
    const auto rounds = [] {
        for (int i = 0; i < 12; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    rounds();
    window.zoomToFit();
    rounds();
    const bool ok = window.grab().toImage().save(run.value);
    std::fprintf(stderr, "playbookshot: %s -> %s\n", ok ? "saved" : "FAILED", qPrintable(run.value));
    return ok ? 0 : 1;
}

} // namespace quorvane::switches
