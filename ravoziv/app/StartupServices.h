// Process-wide services the later start-up steps rely on: logging, the crash logger, the import
// of platform crash reports and the application fonts (every process past the first switches),
// and the first-run services of the normal start.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace quorvane {

// A harness run (a self-test or shot switch, QUORVANE_NO_LIVE_REFRESH) or the graphics probe child
// (QUORVANE_GPU_PROBE) skips the import: it must not consume the user's pending reports.
bool shouldImportCrashReports(bool harnessRun, bool gpuProbe);

struct FontRegistration {
    int registered = 0; // of the six resource faces
    bool b612Available = false;
};
FontRegistration registerApplicationFonts();

// B612 Mono (else IBM Plex Mono) at 10 x text scale points (at least 8), monospace, fixed
// pitch, without text shaping unless the language needs it.
QFont buildApplicationFont(bool b612Available, double textScale, const QString& locale);

// Logging, crash logger, crash-report import (not in a self-test run), fonts and the application
// font.
void runStartupServices(QApplication* app, bool selfTestRun);

// What the first-run services leave the normal start to do.
enum class FirstRunOutcome {
    Continue, // the agreement is accepted (before, now in the dialog, or by QUORVANE_ACCEPT_EULA=1)
    Declined, // the user declined or closed the dialog (or the dialog was only rendered): exit 0
    // Not accepted on an offscreen platform, where no one can see the dialog to answer it: the
    // start ends with its own exit code and says how to accept, instead of waiting for ever.
    AgreementNotShown,
};

// Launch report and first-run language (not under QUORVANE_NO_LIVE_REFRESH), then the agreement.
FirstRunOutcome runFirstRunServices(QApplication* app);

} // namespace quorvane
