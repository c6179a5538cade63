// QUORVANE_PANELSHOT runs of the real terminal, headless, each run in a throw-away home and
// folder of its own: one panel, or a batch of panels shot in turn by one terminal. The event
// loop keeps turning while the terminal runs, so a stand-in living in the test's own process
// answers it.
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "Deadlines.h"
#include "app/switches/PanelShotBatch.h"

namespace quorvane::testkit {

// How long a shot waits for its panel's data: a bound that a loaded machine does not reach,
// never a pause; a slow answer makes the shot slower, not a failure. And the bound on one shot as
// seen from outside, beyond the terminal's own watchdog over that wait.
inline constexpr int kPanelShotDataWaitMs = kMustHappenMs;
inline constexpr int kPanelShotWaitMs = kPanelShotDataWaitMs + 120000;

struct PanelShotOutcome {
    int exitCode = -1; // -1 not started or not ended in time, -2 crashed
    // What the terminal printed for this shot: its start, then the shot's own lines.
    QString standardError;
    QImage picture; // what the run saved, null when nothing was
};

// The terminal a shot runs in, and (for a single shot) the panel.
struct PanelShotRequest {
    QString executable;
    QString panelKey;
    QString backendUrl = QStringLiteral("http://127.0.0.1:9");
    QString gatewayUrl = QStringLiteral("ws://127.0.0.1:9");
    // Unset (empty), the shot waits for the panel's data and nothing else; a floor otherwise.
    QString settleMs;
    // How long the panel's data is waited for: a bound, never a pause. A slow machine makes a
    // shot slower within it; the panel is judged as it stands only when it runs out.
    QString fetchWaitMs = QString::number(kPanelShotDataWaitMs);
    QList<QPair<QString, QString>> extra; // set after the others; an empty value removes the variable
    // Called with the run's home folder before the terminal starts: what a trader's earlier
    // sessions would have left there (a paper book, a journal).
    std::function<void(const QString& home)> prepareHome;
};

PanelShotOutcome runPanelShot(const PanelShotRequest& request, int waitMs = kPanelShotWaitMs);

// Every line shot by one terminal of the request (its panel key unused), each into a picture of
// its own, in order. A shot that ends the terminal (a crash, a hang its watchdog ends) is that
// shot's failure alone: the lines after it are shot by a fresh terminal in a fresh home.
// `waitMsPerShot` bounds each shot as seen from outside.
QList<PanelShotOutcome> runPanelShots(const PanelShotRequest& terminal,
                                      const QList<switches::PanelShotBatchLine>& shots,
                                      int waitMsPerShot = kPanelShotWaitMs);

// Saves a shot's picture as "<name>.png" for a person to look at, when QUORVANE_TEST_PNG_DIR names
// a folder; a test run keeps nothing otherwise.
void keepPanelShot(const QImage& picture, const QString& name);

} // namespace quorvane::testkit
