// The panel shots of one test suite from one terminal. The first case of a suite to run in this
// process shoots the panel of every case of the suite the run selects (its filter and shard) in
// one batch, and each case then checks its own panel's verdict and picture. A case run alone, with
// its chunk or with the whole executable is shot by the same switch with the same variables and
// judged alike: only the number of panels sharing the terminal changes.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "PanelShotRun.h"
#include "app/switches/PanelShotBatch.h"

namespace quorvane::testkit {

class PanelShotSuite {
public:
    // The shot a case of the suite asks for, by the case's own name (after its last '/', so a
    // value-parameterised case is named by its parameter); nothing for a case that is no shot.
    using ShotOf = std::function<std::optional<switches::PanelShotBatchLine>(const QString& caseName)>;
    // Shoots the lines in order, against the suite's own stand-in, home and variables.
    using Shoot = std::function<QList<PanelShotOutcome>(const QList<switches::PanelShotBatchLine>&)>;

    // The running case's outcome, handed over once; the suite's batch is shot at the first call.
    static PanelShotOutcome outcome(const ShotOf& shotOf, const Shoot& shoot);

    // The names of the running suite's cases that this run selects, in their order.
    static QStringList selectedCases();
};

} // namespace quorvane::testkit
