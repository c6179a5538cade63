// An evaluation run kept on disk between its sessions, so that a quit, a crash or a closed dock
// in the middle of a run does not take the finished days with it: the Eval Gym offers to resume
// the run at the session after the last one that ended. A session cut short by the quit is not
// kept and is played again from its start; a run that has passed, failed or ended is forgotten.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvane {

class EvalRun;

struct KeptEval {
    QString symbol;
    std::shared_ptr<EvalRun> run;
    QList<QPair<qint64, qint64>> windows;
    QStringList labels;
    int next = 0; // the window the run goes on from
};

// "eval-run.json" in the application's data folder.
QString keptEvalPath();
// Written whole or not at all; false with the reason when the disk refused it.
bool keepEval(const KeptEval& kept, QString* error = nullptr);
// The kept run still in progress, or nothing (none kept, unreadable, or no session left).
std::optional<KeptEval> keptEval();
void forgetKeptEval();

} // namespace quorvane
