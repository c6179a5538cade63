// Panel shots of the real terminal against a stand-in of their own: the stand-in is started in
// this process for the batch (so the test's event loop serves it while the terminal runs) and
// stopped after it, and the terminal is shot with nothing of the test's own environment that
// would take it off the stand-in (fixture folders, a token, an inherited fixture shot).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "PanelShotRun.h"
#include "StandinServer.h"
#include "app/switches/PanelShotBatch.h"

namespace quorvane::standin {

struct StandinShots {
    QString executable; // the terminal
    StandinOptions standin = quietStandin();
    // The terminal's own variables (its language, a fixture folder...), as PanelShotRequest::extra.
    QList<QPair<QString, QString>> extra;
    std::function<void(const QString& home)> prepareHome;
    QString fetchWaitMs = QString::number(testkit::kPanelShotDataWaitMs);

    static StandinOptions quietStandin() {
        StandinOptions options;
        options.verbose = false;
        return options;
    }
};

// The outcomes of the lines in order; each says so when the stand-in could not start.
QList<testkit::PanelShotOutcome> shootPanels(const QList<switches::PanelShotBatchLine>& lines,
                                             const StandinShots& shots);
// One panel by its key, with per-shot variables, in a terminal of its own.
testkit::PanelShotOutcome shootPanel(const QString& key, const QList<QPair<QString, QString>>& options,
                                     const StandinShots& shots);

} // namespace quorvane::standin
