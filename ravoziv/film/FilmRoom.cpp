// The film room's docks and entries; see FilmRoom.h.
#include "film/FilmRoom.h"

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <optional>

#include "chart/ChartDock.h"
#include "chart/ChartTheme.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "film/EvalGymDialog.h"
#include "film/KeptEval.h"
#include "film/GameFilmWindow.h"
#include "film/SimGymDialog.h"
#include "journal/JournalWiring.h"
#include "journal/gallery/EvalRun.h"
#include "market/Instruments.h"
#include "selftest/FixedClock.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/DockGeometry.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"

namespace quorvane {

namespace {

// Registers the ways into the film room and builds its floating docks. The callbacks set by
// registerFilmRoom and the two gym dialogs lead to makeFilmDockFor, which makes a GameFilmWindow
// in a dock of its own, records it among the extra panels and floats it on the window's screen.
// That helper does not load a session: the caller starts one on the widget it returns, through
// start or startEval, or gets null when the window has no docks. The panel kind declared here
// marks those records, and the theme step uses it to find the film docks again.
const QLatin1String kFilmKind("gameFilm");

// Builds the dock and hands back its film widget with no session loaded. The blind flag and the
// reference trade count in a drill and are ignored for a plain film. Both are set before the
// caller starts the session, because the header text and the clip button depend on the blind
// state.
QWidget* makeFilmDockFor(AppCore& core, ShellHost& window, const QString& symbol, bool sim, const QString& title,
                         bool blind, qint64 referenceTradeId) {
    PanelDocks* docks = window.panelDocks();
    ads::CDockManager* manager = window.dockManager();
    if (!docks || !manager)
        return nullptr;
    // The number goes into both the object name and the record's seq, so two docks on the same
    // symbol stay distinct: with number 3 the dock is named "gameFilm#3".
    const int n = docks->extraPanels().takeNumber();
    // The title is the caller's as given: a symbol and a mode, not a text to translate.
    auto* dock = new ads::CDockWidget(title);
    dock->setObjectName(QStringLiteral("gameFilm#%1").arg(n));
    auto* film =
        new GameFilmWindow(core.engine(), sim ? GameFilmWindow::Mode::Drill : GameFilmWindow::Mode::Film, dock);
    if (sim) {
        if (blind)
            film->setBlindMode(true);
        if (referenceTradeId != 0)
            film->setReferenceTrade(referenceTradeId);
    }
    film->setChartTheme(PrimaryChartRegistry::of(window)->chartTheme());
    dock->setWidget(film);
    // Closing the dock destroys it together with the film widget it holds, and the widget's
    // destructor is what closes an open drill position and clears its pending bracket.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, true);
    // A clip being filmed holds its dock open: the film grabs the window frame by frame.
    QObject::connect(film, &GameFilmWindow::filmingChanged, dock,
                     [dock](bool on) { dock->setFeature(ads::CDockWidget::DockWidgetClosable, !on); });
    ExtraPanel record;
    record.dock = dock;
    record.widget = film;
    record.kind = kFilmKind;
    record.symbol = symbol.toUpper();
    record.seq = n;
    docks->extraPanels().add(record);

    // A window whose screen is not in the list gives index -1, which the clamp turns into the
    // first screen. If no floating container comes back, the placement is skipped and the dock is
    // still opened below.
    if (ads::CFloatingDockContainer* floating = manager->addDockWidgetFloating(dock)) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        const qsizetype index = window.screen() ? screens.indexOf(window.screen()) : -1;
        floating->setGeometry(filmDockGeometry(screenRect(int(std::max<qsizetype>(index, 0)))));
        floating->show();
        floating->raise();
        floating->activateWindow();
    }
    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
    // The armed sound and the spoken mark belong to drills, and they come once the dock is up; a
    // plain film opens in silence.
    if (sim) {
        SoundEngine::instance().play(SoundEngine::DrillStart);
        if (SquawkEngine* squawk = SquawkEngine::instance())
            squawk->announceSessionMark(QStringLiteral("Drill armed. Simulated session."));
    }
    return film;
}

void openFilmFor(AppCore& core, ShellHost& window, const QString& symbol, qint64 fromMs, qint64 toMs, bool sim,
                 const QString& caption, bool blind, qint64 referenceTradeId) {
    // The title is chosen in order of precedence: film, then blind, then re-trade, then the
    // ordinary drill. Blind comes before re-trade so that a blind drill's title carries neither
    // the symbol nor the reference.
    const QString upper = symbol.toUpper();
    QString title;
    if (!sim)
        title = QStringLiteral("Game Film · %1").arg(upper);
    else if (blind)
        title = QStringLiteral("Sim Gym · BLIND");
    else if (referenceTradeId != 0)
        title = QStringLiteral("Sim Gym · RE-TRADE %1").arg(upper);
    else
        title = QStringLiteral("Sim Gym · %1").arg(upper);
    auto* film =
        qobject_cast<GameFilmWindow*>(makeFilmDockFor(core, window, upper, sim, title, blind, referenceTradeId));
    // The cast passes a null through, so this one check also covers a window without panel docks
    // or a dock manager. Nothing has been loaded at this point.
    if (!film)
        return;
    logFormatted(LogLevel::Info, "Film: {} {} {}..{}", sim ? "drill" : "film", upper.toStdString(), fromMs, toMs);
    film->start(upper, fromMs, toMs, caption);
}

void openSimGym(ShellHost& window) {
    // An accepted dialog with an empty symbol counts as cancelled. The session is opened as a
    // drill, with 0 standing for no reference trade.
    SimGymDialog dialog(&window);
    if (dialog.exec() != QDialog::Accepted || dialog.symbol().isEmpty())
        return;
    window.openGameFilm(dialog.symbol(), dialog.fromMs(), dialog.toMs(), true, dialog.contextLine(), dialog.blind(), 0);
}

// The evaluation gym: the rules and sessions from its dialog, started on a drill dock of their
// own. Ten spare weekdays stand in for days the service has no tape of.
void openEvalGym(AppCore& core, ShellHost& window) {
    // A run left between its sessions by a quit or a closed dock goes on where it stopped.
    if (std::optional<KeptEval> kept = keptEval()) {
        const QString question = tr_("Resume the evaluation %1 on %2 at session %3 of %4?")
                                     .arg(kept->run->rules.name, kept->symbol, QString::number(kept->run->session + 1),
                                          QString::number(kept->run->rules.sessions));
        if (prompt::confirm(&window, tr_("Eval Gym"), question, tr_("Resume"), tr_("Start a new one"))) {
            // The dock is made before the kept run is handed over, so a failed dock returns
            // without touching the run. The run's own symbol, windows, labels and next index go on
            // together, since startEval refuses lists of different length or an index outside
            // them.
            auto* film = qobject_cast<GameFilmWindow*>(makeFilmDockFor(
                core, window, kept->symbol, true,
                QStringLiteral("Eval Gym · %1 · %2").arg(kept->run->rules.name, kept->symbol), false, 0));
            if (!film)
                return;
            logFormatted(LogLevel::Info, "Film: evaluation {} {} resumed at window {}",
                         kept->run->rules.name.toStdString(), kept->symbol.toStdString(), kept->next);
            film->startEval(kept->symbol, kept->run, kept->windows, kept->labels, kept->next);
            return;
        }
    }
    EvalGymDialog dialog(&window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The rules are copied out once, as both the number of windows asked for and the new run
    // depend on them. With 5 sessions in the rules, 15 windows are asked for, 10 of them spare.
    const EvalRules rules = dialog.rules();
    QStringList labels;
    const QList<GameFilmWindow::EvalWindow> windows = EvalGymDialog::sessionWindows(
        dialog.startDate(), dialog.windowKind(), rules.sessions + 10, fixedOrWallNowMs(), &labels);
    if (windows.isEmpty()) {
        ToastManager::instance().push(ToastManager::Info, tr_("Eval Gym"),
                                      tr_("No finished session from that date on - pick an earlier start."));
        return;
    }
    const QString symbol = dialog.symbol();
    // The run is shared because the evaluation holds on to it beyond this function. Its contract
    // multiplier is taken from the dialog's symbol, the same one the session is started on.
    auto run = std::make_shared<EvalRun>(rules, contractMultiplier(symbol));
    auto* film = qobject_cast<GameFilmWindow*>(makeFilmDockFor(
        core, window, symbol.toUpper(), true, QStringLiteral("Eval Gym · %1 · %2").arg(rules.name, symbol), false, 0));
    if (!film)
        return;
    logFormatted(LogLevel::Info, "Film: evaluation {} {} over {} windows", rules.name.toStdString(),
                 symbol.toStdString(), windows.size());
    film->startEval(symbol, std::move(run), windows, labels);
}

} // namespace

QRect filmDockGeometry(const QRect& screen) {
    // A 1920 x 1080 screen at 0,0 gives 1560 x 940 at 80,60. On 1366 x 768 the size is 1286 x 688
    // and x is pulled back to 79, because right() is 1365 and 1365 - 1286 is less than 80. The
    // outer max keeps the corner on the screen when there is no room to shift.
    const int w = std::min(screen.width(), 1640) - 80;
    const int h = std::min(screen.height(), 1020) - 80;
    const int x = std::max(screen.left(), std::min(screen.left() + 80, screen.right() - w));
    const int y = std::max(screen.top(), std::min(screen.top() + 60, screen.bottom() - h));
    return QRect(x, y, w, h);
}

void registerFilmRoom(AppCore& core) {
    ActionTargets& targets = ActionTargets::of(core);
    // The callbacks capture the core by reference, so it has to outlive them. They take the window
    // as an argument, which lets one registration serve whichever window the call comes from.
    targets.openGameFilm = [&core](ShellHost& w, const QString& symbol, qint64 from, qint64 to, bool sim,
                                   const QString& caption, bool blind, qint64 reference) {
        openFilmFor(core, w, symbol, from, to, sim, caption, blind, reference);
    };
    targets.makeFilmDock = [&core](ShellHost& w, const QString& symbol, bool sim, const QString& title, bool blind,
                                   qint64 reference) {
        return makeFilmDockFor(core, w, symbol.toUpper(), sim, title, blind, reference);
    };
    targets.windowActions.insert(QStringLiteral("journal.simGym"), &openSimGym);
    targets.windowActions.insert(QStringLiteral("journal.evalGym"), [&core](ShellHost& w) { openEvalGym(core, w); });
    // The Journal menu's two gyms open the same dialogs as their commands.
    setJournalMenuEntry(core, QStringLiteral("Sim &Gym — Trade a Past Session…"), &openSimGym);
    setJournalMenuEntry(core, QStringLiteral("&Eval Gym — Rehearse a Funded Evaluation…"),
                        [&core](ShellHost& w) { openEvalGym(core, w); });
    // Film docks follow the window's chart theme; the display clock reaches them with the
    // extra charts (their records answer onDisplayClockChanged).
    core.tables().themeSwitch.fill(ThemeSwitchStep::FilmThemes, [](ShellHost& w, bool) {
        PanelDocks* docks = w.panelDocks();
        if (!docks)
            return;
        const ChartTheme& theme = PrimaryChartRegistry::of(w)->chartTheme();
        // Both tests are needed: the cast gives the type the theme call requires, and the kind
        // limits the step to panels recorded by makeFilmDockFor.
        for (const ExtraPanel& r : docks->extraPanels().records())
            if (auto* film = qobject_cast<GameFilmWindow*>(r.widget); film && r.kind == kFilmKind)
                film->setChartTheme(theme);
    });
}

} // namespace quorvane
