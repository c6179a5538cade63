/*
 * Registers the squawk's parts with the application's tables and dock builders, so that most of
 * the code here runs later, when the shell reaches a start-up kick, builds the status bar, applies
 * preferences or opens a dock. The hooks for session marks and the first spoken line are the
 * exception: registerSquawk sets them at once. The free functions do the work behind those
 * entries: a welcome clip, a toast about the voice, and a jump from a logged call to the charts.
 * They hold no state of their own and go through the shared SquawkEngine, SoundEngine and
 * ToastManager instances.
 */
#include "voicedesk/SquawkWiring.h"

#include <QApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>

#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/TurretStrip.h"
#include "shell/activation.h"
#include "shell/clocks/SessionTick.h"
#include "shell/startup/StartupKicks.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "voice/BootVoice.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/CalloutLogWindow.h"
#include "voicedesk/TradeMilestones.h"
#include "voicedesk/VeylorYesterdayCard.h"

#include <DockWidget.h>

#include <QSettings>
#include <QTimer>

#include "core/Logging.h"

namespace quorvane {

// Finds the charts by the method they offer instead of by type: every child widget whose
// meta-object has the slot gets the time in ms. A widget joins in just by declaring
// setExternalCrosshairTime(qint64) as invokable, and renaming that slot drops it from the jump
// without a build error.
void jumpToCallout(ShellHost& window, const QString& symbol, qint64 ms) {
    // A call without a symbol leaves the bus as it is and still moves the crosshairs.
    if (!symbol.isEmpty() && window.symbolBus())
        window.symbolBus()->setSymbol(symbol);
    // The charts sit above this floor: each is asked by its slot's name.
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // indexOfMethod compares normalized signatures, so the string must stay without spaces or
    // argument names. The direct connection runs each slot before the loop goes on.
    for (QWidget* w : widgets)
        if (w->metaObject()->indexOfMethod("setExternalCrosshairTime(qint64)") >= 0)
            QMetaObject::invokeMethod(w, "setExternalCrosshairTime", Qt::DirectConnection, Q_ARG(qint64, ms));
}

// The count's sign picks the toast: above zero the ship voice is loaded, zero means its vocabulary
// is empty, and a negative count means another voice is active. The last two are shown as
// warnings.
void showVoiceStatusToast() {
    SquawkEngine* squawk = SquawkEngine::instance();
    squawk->voice();
    const int clips = squawk->brandedVocabCount();
    const QString description = squawk->activeVoiceDescription();
    if (clips > 0)
        ToastManager::instance().push(
            ToastManager::Info,
            trCountArg("Voice: Ship voice — %1 clip loaded", "Voice: Ship voice — %1 clips loaded", clips),
            description);
    else if (clips == 0)
        ToastManager::instance().push(ToastManager::Warn, tr_("Voice: branded vocab NOT loaded (0 clips)"),
                                      description);
    else
        ToastManager::instance().push(ToastManager::Warn,
                                      tr_("Voice: non-branded voice active (ship voice not selected)"),
                                      description);
    logFormatted(LogLevel::Info, "voice-status toast: clips={} active=\"{}\"", clips, description.toStdString());
}

// Picks a variant by day phase, asks the sound engine to play it, and returns the path asked for,
// which is no proof that anything was heard.
QString playWelcomeClip(qint64 nowMs, bool firstStart) {
    if (!livesettings::flag(QStringLiteral("voice/boot_greeting"), true))
        return QString();
    const bootvoice::WelcomePhase phase = bootvoice::welcomePhaseAt(nowMs);
    const int index = bootvoice::nextWelcomeIndex(phase, nowMs, firstStart);
    const QStringList ids = bootvoice::welcomeClipIds(), texts = bootvoice::welcomeVariants();
    // The ids and texts are parallel lists read at one index. Both reads are bounds-checked, so an
    // index of -1 gives empty strings.
    const QString id = index >= 0 && index < ids.size() ? ids.at(index) : QString();
    const QString text = index >= 0 && index < texts.size() ? texts.at(index) : QString();
    logFormatted(LogLevel::Info, "boot welcome: {} \"{}\" ({})", id.toStdString(), text.toStdString(),
                 startup::welcomePhaseLabel(phase));
    SoundEngine& sound = SoundEngine::instance();
    const QString path = bootvoice::localisedClipRelPath(id);
    // A muted engine counts as handled: without that test, a muted English desk would go on to the
    // fallback clip and log a failure.
    if (sound.playClip(path, 1.0f) || sound.muted())
        return path;
    if (currentLocale() == QLatin1String("en")) {
        logFormatted(LogLevel::Info, "boot welcome: clip {} did not play — falling back to voice/01-online.mp3",
                     id.toStdString());
        sound.playClip(QStringLiteral("voice/01-online.mp3"), 1.0f);
        return QStringLiteral("voice/01-online.mp3");
    }
    logFormatted(LogLevel::Info, "boot welcome: clip {} did not play — staying silent rather than greeting in English",
                 id.toStdString());
    return path;
}

// Fills the tables with callbacks and must run before the shell walks them. The window arrives as
// an argument of each start-up callback, so nothing here keeps a pointer to it.
void registerSquawk(AppCore& core) {
    clocks::setSessionMarkAnnouncer([](const QString& mark, const QString& line) {
        SquawkEngine::instance()->announceSessionMark(mark, line);
    });
    SquawkEngine::firstLineMarker() = [](const QString& detail) { activation::mark(QStringLiteral("first_veylor_line"), detail); };
    ShellTables& t = core.tables();
    t.startupKicks.fill(StartupKickStep::Welcome, [](ShellHost& w) {
        playWelcomeClip(QDateTime::currentMSecsSinceEpoch(), w.core() && w.core()->firstStart());
    });
    // Milestones listen to the journal's closed trades and the session close from the start.
    t.startupKicks.fill(StartupKickStep::VoiceStatusToast, [](ShellHost& w) {
        // Arming stands before the settings check because voice/show_status is off by default;
        // below it, most desks would get no milestones.
        TradeMilestones::instance()->arm();
        if (!livesettings::flag(QStringLiteral("voice/show_status"), false))
            return;
        // The window is the timer's context, so closing it within the six seconds cancels the
        // toast.
        QTimer::singleShot(6000, &w, [] { showVoiceStatusToast(); });
    });
    // The BRIEF key lights on every session mark the squawk reaches, spoken or not.
    t.statusBar.fill(StatusBarStep::BriefChannel, [](ShellHost& w, QStatusBar*) {
        TurretStrip* strip = w.turretStrip();
        if (!strip)
            return;
        // With the strip as context, the connection ends when the strip is destroyed, which keeps
        // the captured pointer valid.
        QObject::connect(SquawkEngine::instance(), &SquawkEngine::sessionMarkReached, strip,
                         [strip](const QString& mark) { strip->noteActivity(TurretStrip::Brief, mark, 1.0); });
    });
    // Accepted preferences: the squawk reads its switches, pace, volume and engine choice again.
    t.preferencesApplied.fill(PreferencesAppliedStep::Squawk,
                              [](ShellHost&) { SquawkEngine::instance()->reloadConfig(); });
    core.dockBuilders().set(QStringLiteral("veylorYesterday"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        auto* card = new VeylorYesterdayCard(dock);
        dock->setWidget(card);
        return card;
    });
    core.dockBuilders().setCatalogPanel(QStringLiteral("calloutLog"), [](AppCore&, QWidget* parent) -> QWidget* {
        auto* panel = new CalloutLogWindow(parent);
        // The parent chain is walked at click time, not when the panel is built, since docking and
        // floating change a widget's parents.
        QObject::connect(panel, &CalloutLogWindow::jumpRequested, panel, [panel](const QString& symbol, qint64 ms) {
            // The dock may float: the main window is the one whose docks hold the panel.
            for (QWidget* w = panel; w; w = w->parentWidget())
                if (auto* main = qobject_cast<ShellHost*>(w)) {
                    jumpToCallout(*main, symbol, ms);
                    return;
                }
            // Reached when no ancestor is a ShellHost: the first main window among the top-level
            // widgets takes the jump, and with none the click does nothing.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<ShellHost*>(top)) {
                    jumpToCallout(*main, symbol, ms);
                    return;
                }
        });
        return panel;
    });
}

} // namespace quorvane
