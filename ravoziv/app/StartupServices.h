// Process-wide services the later start-up steps rely on: logging, the crash logger, the import
// of platform crash reports and the application fonts (every process past the first switches),
// and the first-run services of the normal start.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace quorvane {

// QT_QPA_PLATFORM containing "offscreen", QUORVANE_NO_LIVE_REFRESH or QUORVANE_GPU_PROBE skip
// the import: a harness run must not consume the user's pending reports.
bool shouldImportCrashReports(const QString& platformVariable, bool noLiveRefresh, bool gpuProbe);

struct FontRegistration {
    int registered = 0; // of the six resource faces
    bool b612Available = false;
};
FontRegistration registerApplicationFonts();

// B612 Mono (else IBM Plex Mono) at 10 x text scale points (at least 8), monospace, fixed
// pitch, without text shaping unless the language needs it.
QFont buildApplicationFont(bool b612Available, double textScale, const QString& locale);

// Logging, crash logger, crash-report import, fonts and the application font.
void runStartupServices(QApplication* app);

// Launch report and first-run language (not under offscreen or QUORVANE_NO_LIVE_REFRESH).
// Returns false when the user declined the agreement and the process must end with 0.
bool runFirstRunServices(QApplication* app);

} // namespace quorvane
