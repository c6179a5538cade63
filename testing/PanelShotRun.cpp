/*
 * Runs the terminal as a child process to paint panels to picture files, and hands back each
 * picture with the exit code and standard error of its shot. Both entry points prepare a sandbox,
 * build the child's environment from it, and wait in `runTerminal` for the process to end.
 * `runPanelShot` spends one process on one panel. `runPanelShots` gives one process a batch file,
 * splits its standard error by the begin and end marks, and starts another process for the shots
 * left over when one ends early.
 */
#include "PanelShotRun.h"

#include "OffscreenScreens.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <limits>
#include <optional>

#include "Sandbox.h"
#include "KeptPictures.h"

namespace quorvane::testkit {

namespace {

// The terminal's environment: the request's addresses, waits and variables over the test's own,
// in a home and temporary folder below the sandbox.
QProcessEnvironment terminalEnvironment(const PanelShotRequest& request, const Sandbox& sandbox,
                                        const QList<QPair<QString, QString>>& shotVariables) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A floor or a wait the test process inherited is not this run's.
    env.remove(QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"));
    const QPair<QString, QString> vars[] = {
        {QStringLiteral("QT_QPA_PLATFORM"), offscreenPlatformFor(QStringLiteral("offscreen"))},
        {QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"), request.settleMs},
        {QStringLiteral("QUORVANE_PANELSHOT_FETCH_WAIT_MS"), request.fetchWaitMs},
        {QStringLiteral("QUORVANE_BACKEND_URL"), request.backendUrl},
        {QStringLiteral("QUORVANE_WS_URL"), request.gatewayUrl},
        {QStringLiteral("HOME"), sandbox.root()},
        {QStringLiteral("TMPDIR"), sandbox.path(QStringLiteral("tmp"))},
        {QStringLiteral("XDG_CONFIG_HOME"), sandbox.path(QStringLiteral("config"))},
        {QStringLiteral("XDG_DATA_HOME"), sandbox.path(QStringLiteral("data"))},
        {QStringLiteral("XDG_CACHE_HOME"), sandbox.path(QStringLiteral("cache"))},
        {QStringLiteral("XDG_RUNTIME_DIR"), sandbox.path(QStringLiteral("tmp"))},
    };
    // An empty value removes the variable rather than setting it empty, so a wait the request
    // leaves blank also drops whatever the test process had under that name.
    const auto apply = [&env](const QString& name, const QString& value) {
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    };
    // Later groups win: `request.extra` can replace an entry of the table, and the shot's own
    // variables replace both. The batch relies on this when it passes an empty
    // QUORVANE_PANELSHOT_PANEL to clear one set earlier.
    for (const auto& [name, value] : vars)
        apply(name, value);
    for (const auto& [name, value] : request.extra)
        apply(name, value);
    for (const auto& [name, value] : shotVariables)
        apply(name, value);
    return env;
}

// `ended` is true only when the process stopped by itself within the wait, crashes included. It
// stays false, with exit code -1, when the process did not start or had to be killed.
struct Ended {
    bool ended = false;
    int exitCode = -1; // -2 crashed
    QString standardError;
};

Ended runTerminal(const PanelShotRequest& request, const QProcessEnvironment& env, int waitMs) {
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.start(request.executable, {});
    Ended run;
    if (!proc.waitForStarted(kPanelShotWaitMs))
        return run;
    // qWaitFor keeps this thread's events running, so a server the test holds on this thread can
    // still answer the terminal; a blocking wait would starve it.
    run.ended = QTest::qWaitFor([&] { return proc.state() == QProcess::NotRunning; }, waitMs);
    if (!run.ended) {
        proc.kill();
        proc.waitForFinished(5000);
    } else {
        run.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    }
    // Read after a kill too, because the batch finds the shot that hung from the lines printed up
    // to then.
    run.standardError = QString::fromUtf8(proc.readAllStandardError());
    return run;
}

// The returned pointer points into `slot`, so it holds only as long as the caller's optional does.
// `tmp` is made here because TMPDIR and XDG_RUNTIME_DIR name it, and `prepareHome` gets the folder
// that becomes HOME before the process starts.
Sandbox* preparedSandbox(std::optional<Sandbox>& slot, const PanelShotRequest& request) {
    slot.emplace();
    QDir().mkpath(slot->path(QStringLiteral("tmp")));
    if (request.prepareHome)
        request.prepareHome(slot->root());
    return &*slot;
}

} // namespace

PanelShotOutcome runPanelShot(const PanelShotRequest& request, int waitMs) {
    std::optional<Sandbox> slot;
    Sandbox& sandbox = *preparedSandbox(slot, request);
    const QString picture = sandbox.path(QStringLiteral("shot.png"));
    const QProcessEnvironment env =
        terminalEnvironment(request, sandbox,
                            {{QStringLiteral("QUORVANE_PANELSHOT"), picture},
                             {QStringLiteral("QUORVANE_PANELSHOT_PANEL"), request.panelKey}});
    const Ended run = runTerminal(request, env, waitMs);
    PanelShotOutcome outcome;
    if (!run.ended)
        return outcome;
    outcome.exitCode = run.exitCode;
    outcome.standardError = run.standardError;
    outcome.picture = QImage(picture);
    return outcome;
}

// Each pass runs all shots from `next` on in one terminal and moves on by at least one shot, so
// the loop ends even if no terminal starts. With five shots and a crash in the third, `ended` is
// 2, outcome 2 takes the crash, and a second terminal gets shots 3 and 4.
QList<PanelShotOutcome> runPanelShots(const PanelShotRequest& terminal,
                                      const QList<switches::PanelShotBatchLine>& shots, int waitMsPerShot) {
    QList<PanelShotOutcome> outcomes(shots.size());
    qsizetype next = 0;
    while (next < shots.size()) {
        std::optional<Sandbox> slot;
        Sandbox& sandbox = *preparedSandbox(slot, terminal);
        const QString folder = sandbox.path(QStringLiteral("shots"));
        QDir().mkpath(folder);
        // Each line names its picture, so a key shot twice keeps both.
        QList<switches::PanelShotBatchLine> lines;
        QStringList pictures;
        for (qsizetype i = next; i < shots.size(); ++i) {
            switches::PanelShotBatchLine line = shots[i];
            pictures.append(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(i).arg(line.key)));
            line.options.prepend({QStringLiteral("QUORVANE_PANELSHOT"), pictures.last()});
            lines.append(line);
        }
        const QString batch =
            sandbox.writeFile(QStringLiteral("batch.txt"), switches::panelShotBatchText(lines).toUtf8());
        const QProcessEnvironment env = terminalEnvironment(terminal, sandbox,
                                                            {{QStringLiteral("QUORVANE_PANELSHOT"), folder},
                                                             {QStringLiteral("QUORVANE_PANELSHOT_BATCH"), batch},
                                                             {QStringLiteral("QUORVANE_PANELSHOT_PANEL"), QString()}});
        // The wait is one budget for the whole batch: ten shots at 30000 ms give 300000 ms, which
        // a single hung shot can use up. The product is taken in qsizetype and capped before it
        // narrows to int.
        const Ended run = runTerminal(
            terminal, env,
            int(std::min<qsizetype>(lines.size() * qsizetype(waitMsPerShot), std::numeric_limits<int>::max() / 2)));

        // The terminal's start belongs to every shot; each shot's lines run from its begin line to
        // its end line, and what comes between two shots (the last one closing) goes with the next.
        QString prelude;
        QString between;
        bool begun = false;
        qsizetype open = -1; // index into `lines` of the shot being read
        qsizetype ended = 0; // shots of this terminal that printed their end line
        QString section;
        for (const QString& text : run.standardError.split(QLatin1Char('\n'))) {
            const std::optional<switches::PanelShotBatchMark> mark = switches::parsePanelShotBatchMark(text);
            // Marks count from 1 within this terminal's batch, not within `shots`. An index out of
            // range is kept as ordinary text, since `open` indexes `pictures`.
            if (mark && mark->begin && mark->index >= 1 && mark->index <= lines.size()) {
                open = mark->index - 1;
                section = prelude + between;
                between.clear();
                begun = true;
            }
            if (open < 0) {
                (begun ? between : prelude) += text + QLatin1Char('\n');
                continue;
            }
            section += text + QLatin1Char('\n');
            // The end line is already in `section` here, and an end mark for another shot than the
            // open one closes nothing.
            if (mark && !mark->begin && mark->index - 1 == open) {
                PanelShotOutcome& outcome = outcomes[next + open];
                outcome.exitCode = mark->exitCode;
                outcome.standardError = section;
                outcome.picture = QImage(pictures[open]);
                ended = open + 1;
                open = -1;
            }
        }
        // Once the last shot has its end line, how the process went down afterwards changes no
        // outcome.
        if (ended == lines.size())
            break;
        // The shot that ended the terminal: it crashed, hung or was killed; its lines so far say how.
        PanelShotOutcome& lost = outcomes[next + ended];
        lost.exitCode = run.ended ? run.exitCode : -1;
        // If the lost shot had begun, `section` already holds the prelude; if the terminal went
        // down before its begin line, the prelude and the lines since the last shot are all there
        // is.
        lost.standardError = (open == ended ? section : prelude + between) +
                             QStringLiteral("panelshot run: the terminal ended during this shot (exit %1)\n")
                                 .arg(run.ended ? QString::number(run.exitCode) : QStringLiteral("none, killed"));
        lost.picture = QImage(pictures[ended]);
        next += ended + 1;
    }
    return outcomes;
}

// `name` comes without an extension, as .png is added here.
void keepPanelShot(const QImage& picture, const QString& name) { keepPicture(picture, name + QStringLiteral(".png")); }

} // namespace quorvane::testkit
