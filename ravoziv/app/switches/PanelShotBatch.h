// The batch form of the panel screenshot (QUORVANE_PANELSHOT_BATCH=<file>): one terminal shoots
// a list of panels in turn, each into its own picture with its own verdict, so a table of panels
// costs one start of the terminal rather than one per panel. The file's lines, the per-shot
// variables a line may set, and the lines that frame each shot on standard error live here, for
// the switch and for the test kit that writes the file and reads the verdicts back.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace quorvane::switches {

// One shot of a batch: the panel key (what QUORVANE_PANELSHOT_PANEL names in a single shot),
// then per-shot variables that hold for this shot alone.
struct PanelShotBatchLine {
    QString key;
    QList<QPair<QString, QString>> options;
};

// Whether a batch line may set the variable: the panel shot's own per-shot options (the
// picture, the size, the symbol and bars, the waits, frames, the mouse, the chart hooks, the
// painted-text report, ADD). Everything else the terminal reads once, at its start, and a
// line cannot change it.
bool panelShotPerShotVariable(const QString& name);

// A line: the key, then "NAME=value" fields, separated by tabs (a value may hold spaces).
QString panelShotBatchText(const QList<PanelShotBatchLine>& lines);
// Empty lines and lines starting with '#' are skipped; a line whose key is empty, whose field
// has no '=', or that sets a variable no shot may set is refused with `error` saying which.
// The key list QUORVANE_PANELSHOT_LIST writes is a valid batch.
QList<PanelShotBatchLine> parsePanelShotBatch(const QString& text, QString* error);

// The picture of a line that names none: "<folder>/<key>.png", and "<key>-<n>.png" for the n-th
// shot of a key already shot in the batch.
QString panelShotBatchPicture(const QString& folder, const QString& key, int repeat);

// The lines that frame shot `index` (1-based) of `count` on standard error: everything the
// terminal prints between them belongs to that shot.
QString panelShotBatchBegin(int index, int count, const QString& key);
QString panelShotBatchEnd(int index, int count, const QString& key, int exitCode);
// The closing line: how many shots, how many passed, the keys that did not.
QString panelShotBatchSummary(int count, const QStringList& failedKeys);

struct PanelShotBatchMark {
    bool begin = false;
    int index = 0;
    int count = 0;
    QString key;
    int exitCode = 0; // end lines only
};
std::optional<PanelShotBatchMark> parsePanelShotBatchMark(const QString& line);

} // namespace quorvane::switches
