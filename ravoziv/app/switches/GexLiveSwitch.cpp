// The token is never printed, only its length, so a CI log never shows it.
#include "app/switches/GexLiveSwitch.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "app/switches/ShellHarness.h"
#include "core/Theme.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/HarnessToken.h"
#include "selftest/TemporarySettingsStore.h"
#include "services/AuthToken.h"

namespace quorvane::switches {

int runGexLive(const SelfTestRun& run) {
    // The whole window writes its database and session files: both isolations.
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("gexlive"), HarnessIsolation::SandboxAndTemporarySettings);
    applyDarkTheme(run.app);
    ShellHarness shell(QSize(1400, 900), 20);
    const QString token = harnessTokenFromEnv("QUORVANE_GEXLIVE_TOKEN");
    setCurrentAuthToken(token);
    std::fprintf(stderr, "gexlive: injected token len=%d\n", int(token.size()));
    std::fflush(stderr);
    shell.fetchGex();
    // About ten seconds for the replies; a fetch that has landed needs no more waiting.
    for (int round = 0; round < 200 && shell.gexCacheLevelCount(QStringLiteral("ES")) < 1; ++round) {
        ShellHarness::pump(1);
        QThread::msleep(50);
    }
    const int es = shell.gexCacheLevelCount(QStringLiteral("ES"));
    const int nq = shell.gexCacheLevelCount(QStringLiteral("NQ"));
    std::fprintf(stderr, "gexlive: cache ES=%d NQ=%d  (>0 => fetch+auth+parse OK)\n", es, nq);
    std::fflush(stderr);
    return es >= 1 ? 0 : 1;
}

} // namespace quorvane::switches
