// QUORVANE_PANELSHOT: any panel the terminal has a key for, a panel opened in the dock layout,
// the welcome chooser or the whole main window rendered off screen to a PNG, with a verdict
// on what the picture shows, taken once the panel shows its data (PanelShotTake). With
// QUORVANE_PANELSHOT_BATCH one terminal shoots a list of panels in turn (PanelShotBatch), each
// with its own picture and verdict. Its small rules are exposed for the tests.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

class QImage;

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// "W" "x" "H"; anything that does not split into exactly two parts is 900 x 520, and a part
// that is not a base-10 integer counts as 0.
QSize panelShotSize(const QString& text);
// A base-10 integer option, 0 when unparsable or out of range; `fallback` when unset.
int64_t panelShotNumber(const QString& text, int64_t fallback);
// The share of even pixels that differ from the pixel at (2, 2); 0 for images under 4 x 4.
double panelShotNonBackground(const QImage& image);

// The verdict on a picture: judged inside the panel's body (below its header strip, whose
// colour is not the body's), by the share of the body that is not its dominant colour, and
// by where that ink lies. A body whose ink fits in a band a few text lines high shows a
// message (an empty state, an error) and nothing else.
enum class PanelShotVerdict { Ok, Blank, MessageOnly };
struct PanelShotScore {
    double ink = 0.0;  // share of the body's even pixels that are not its dominant colour
    double band = 0.0; // height of the rows holding ink, as a share of the body's height
    PanelShotVerdict verdict = PanelShotVerdict::Blank;
};
inline constexpr int kPanelShotHeaderRows = 28;
PanelShotScore panelShotScore(const QImage& image);
// When the chart hooks are applied a second time after showing, under a settle time; without
// one they are applied again once the panel's data is in.
int panelShotRehookDelayMs(int64_t settleMs);
// The frame interval, never below 40 ms.
int panelShotFrameIntervalMs(int64_t requested);
// How long a shot may take, from its start, before the watchdog ends the run (a quit or a paint
// that never gives the control back): its wait for the data and 45 s more.
int panelShotWatchdogSeconds(int64_t fetchWaitMs);

// The symbols whose daily bars a shot waits for: the shot symbol as given (none when empty),
// then the comma list of QUORVANE_PANELSHOT_BARS (a window over two or three symbols of its
// own), each trimmed and named once; empty entries are skipped.
QStringList panelShotBarSymbols(const QString& shotSymbol, const QString& barsList);

// The run's exit code: a single shot passes on a good final picture; frame capture also needs
// one inked frame, and frames never make up for a final picture that failed.
int panelShotExitCode(int64_t frames, int inkedFrames, bool finalOk);

int runPanelShot(const SelfTestRun& run);

} // namespace quorvane::switches
