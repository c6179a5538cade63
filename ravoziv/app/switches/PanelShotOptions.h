// What one panel shot is asked to do, read once from its variables: the process environment
// for a single shot, a batch line over the environment for a shot of a batch.
#pragma once

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvane::switches {

// The value of a variable, or nothing when it is not set.
using PanelShotLookup = std::function<std::optional<QString>(const char* name)>;
PanelShotLookup panelShotEnvironment();

struct PanelShotOptions {
    QString picture;  // QUORVANE_PANELSHOT
    QString panelKey; // QUORVANE_PANELSHOT_PANEL: the key the verdict names
    QString addKey;   // QUORVANE_PANELSHOT_ADD: opened in the shown window instead
    QSize size{900, 520};
    QString symbol; // handed to the panel, and its daily bars awaited
    bool noBars = false;
    QString barsList;    // further symbols whose bars are awaited (a window over legs of its own)
    QString mouse;       // "x,y[,click]"
    QString fixturePath; // QUORVANE_PANELSHOT_JSON: handed to the panel instead of a fetch
    // The chart hooks that are set and not empty (QUORVANE_PANELSHOT_CHART_*), by name.
    QList<QPair<QString, QString>> chartHooks;
    // A floor, set by a trader or developer who wants the picture later than its data: the shot
    // is never taken earlier. Unset, the shot waits for the panel's data and nothing else.
    std::optional<int64_t> settleMs;
    // How long the panel's data is waited for before the shot is judged as it stands.
    int64_t fetchWaitMs = 25000;
    int64_t frames = 1;
    int frameMs = 200;
    QString textsPath; // the painted-text report
    QString placesPath; // QUORVANE_PANELSHOT_PLACES: where each painted text stands
};

PanelShotOptions readPanelShotOptions(const PanelShotLookup& lookup);

} // namespace quorvane::switches
