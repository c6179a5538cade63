#include "StandinPanelShots.h"

namespace quorvane::standin {

QList<testkit::PanelShotOutcome> shootPanels(const QList<switches::PanelShotBatchLine>& lines,
                                             const StandinShots& shots) {
    StandinServer server(shots.standin);
    if (!server.start()) {
        // One outcome per line even on failure, so callers can match results by index.
        QList<testkit::PanelShotOutcome> none(lines.size());
        for (testkit::PanelShotOutcome& outcome : none)
            outcome.standardError = QStringLiteral("panelshot run: the stand-in did not start\n");
        return none;
    }
    // Before the terminal asks anything, so no answer waits behind the board's first build.
    server.prepareBoard();
    testkit::PanelShotRequest terminal;
    terminal.executable = shots.executable;
    terminal.backendUrl = server.backendUrl();
    terminal.gatewayUrl = server.gatewayUrl();
    terminal.fetchWaitMs = shots.fetchWaitMs;
    terminal.prepareHome = shots.prepareHome;
    // Blank entries go in first, so the caller's own entry for one of these names comes after it.
    for (const char* name : {"QUORVANE_WS_TOKEN", "QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD",
                             "QUORVANE_SHOT_NO_NET", "QUORVANE_PANELSHOT_JSON", "QUORVANE_CAPTURE"})
        terminal.extra.append({QLatin1String(name), QString()});
    terminal.extra.append(shots.extra);
    return testkit::runPanelShots(terminal, lines);
}

testkit::PanelShotOutcome shootPanel(const QString& key, const QList<QPair<QString, QString>>& options,
                                     const StandinShots& shots) {
    return shootPanels({{key, options}}, shots).value(0);
}

} // namespace quorvane::standin
