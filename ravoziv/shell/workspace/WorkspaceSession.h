// The workspace state one main window keeps (the heal outcome, the hash of the last commit,
// the restore flags, the active preset, the layout flags) and the window's workspace
// operations: save, floating windows across monitors, the staged restore, the sliver sweep,
// export, import, reset and the backup restore. The window reaches them only through its step
// tables (registerWorkspace), so the window itself carries none of this.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

#include "core/workspace.h"
#include "shell/commands/WallScreenRecord.h"

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class ShellHost;

inline constexpr int kWorkspaceVersion = 3;
// A desk document holds the settings, layouts and wall layouts of one trader; a file larger
// than this is not one (a link to a device, a blob) and is refused unread.
inline constexpr qint64 kMaxWorkspaceFileBytes = 64 * 1024 * 1024;
// What an imported desk may write into the store: far above the largest desk (a few thousand
// settings, a few megabytes of panel layouts), and low enough that the store still opens at the
// next start, where a file above kMaxSettingsFileBytes is set aside (binary values take up to
// four times their size in it) and each settings write rewrites the whole file.
inline constexpr qsizetype kMaxImportedSettings = 20000;
inline constexpr qint64 kMaxImportedValueBytes = 12 * 1024 * 1024;

class WorkspaceSession : public QObject {
    Q_OBJECT
public:
    // The window's session, made on first use as a child of the window.
    static WorkspaceSession& of(ShellHost& window);
    static WorkspaceSession* find(const ShellHost& window);

    workspace::HealOutcome healOutcome = workspace::HealOutcome::Clean;
    // The crash-loop guard of this start set the saved panel layout aside (into the backup).
    bool layoutSetAsideAtBoot = false;
    QByteArray lastWorkspaceHash;
    // The last save could not write the settings file; said once until a save gets through.
    bool saveRefused = false;

    bool presetAppliedAtRestore = false;
    bool openingLayoutActive = false;
    bool openingReplacedSavedLayout = false;
    bool openingHandoverBackedUp = false;
    int backedUpWorkspaceVersion = 0;
    // Set while an imported desk is restored: it is what comes back, not the opening desk.
    bool restoringImport = false;
    QStringList pendingPanelKeys;
    // Saved panel keys this build has no panel for (a newer build's), with those that were
    // open: never opened here, but written back by every save, so that the build that knows
    // them finds them again.
    QStringList keptUnknownPanels;
    QStringList keptUnknownVisible;
    int pendingPanelCursor = 0;
    QPointer<QAction> restorePreviousAction;

    QString activePresetId;
    QHash<QString, QPointer<QAction>> presetActions;
    // The preset the last deferred proportion pass sized, and how many passes ran.
    QString lastProportionPreset;
    int proportionPasses = 0;
    // Passes armed and not yet due (run or stood down): until none is, a pass may still set
    // the arrangement's splitters over what was sized since.
    int proportionPassesArmed = 0;
    bool layoutInProgress = false;
    bool dockOnDemand = false;

    // Set by a reset or a backup restore: the stored desk waits for the restart the trader
    // was asked for, so no save of this run writes the screen's arrangement over it.
    bool pendingRestart = false;
    QTimer* autosaveTimer = nullptr;
    // What the start-up's restore leaves for the event loop: the sliver sweep, and the steps
    // the restore and the finalize queued for its first turns. The log says once when all ran.
    bool restoreSweepPending = false;
    bool restoreQueueDrained = false;
    bool restoreSettledSaid = false;
    // The desk as it stood when the window began to close, before its floating windows were
    // hidden; written by every save until the window is shown again.
    std::shared_ptr<const QMap<QString, QVariant>> closingCapture;

    // The named layout last saved under a name or loaded; lives for one run only.
    QString currentLayoutName;
    QPointer<QMenu> layoutsMenu;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WorkspaceSession(ShellHost& window);
};

// Keys a higher subsystem adds to the saved map (the primary chart, the chart grid, the
// alert rules); a subsystem whose part does not exist adds nothing, so only its keys drop.
using WorkspaceContributor = std::function<void(const ShellHost&, QMap<QString, QVariant>&)>;
void addWorkspaceContributor(AppCore& core, const QString& name, WorkspaceContributor contributor);

namespace workspace {

// Save.
QMap<QString, QVariant> buildWorkspaceMap(const ShellHost& window);
bool persistWorkspace(ShellHost& window, bool force);
// Takes the desk (open panels, floating windows and their monitors) while it is still on
// screen, at the start of a close: every later save of the run writes this capture.
bool captureDeskBeforeClose(ShellHost& window);
// Whether a close already took (and so wrote) the desk of this run.
bool closingDeskTaken(ShellHost& window);
QString serializeExtraPanels(const ShellHost& window);

// Floating windows across monitors.
QList<WallFloatRecord> captureFloatScreens(const ShellHost& window);
QString serializeFloatScreens(const QList<WallFloatRecord>& records);
QList<WallFloatRecord> parseFloatScreens(const QString& text);
struct FloatRemap {
    int placed = 0;
    int folded = 0;
    int unresolved = 0;
};
// Against the monitors connected now; the second form against the monitors given.
FloatRemap remapFloatsToCurrentScreens(ShellHost& window);
FloatRemap remapFloats(ShellHost& window, const QList<WallFloatRecord>& records,
                       const QList<WallScreenRecord>& screens);
// What the window system draws around a window (its title bar on top); none before it is shown.
QMargins windowFrameMargins(const QWidget& window);
// A window not maximised that reaches past the screens connected now is moved, and cut to size
// where it must be, wholly onto the screen that holds most of it, its title bar within reach.
void keepWindowOnScreens(QWidget& window);

// The staged restore.
void restoreWorkspaceBegin(ShellHost& window);
void openPendingPanels(ShellHost& window);
void restoreWorkspaceApplyState(ShellHost& window);
void restoreWorkspaceFinalize(ShellHost& window);
// Called at the end of the construction: once the steps queued so far and the sliver sweep
// have run, logs "Startup: the restore's deferred steps are done" (once per window).
void markRestoreSettledWhenDone(ShellHost& window);
int recreateExtraPanelsFromJson(ShellHost& window, const QString& text);
QByteArray classicChartSlotToV3(const QByteArray& state);
// An extra chart, ladder or gamma profile under that object name, found or made.
ads::CDockWidget* extraInstance(ShellHost& window, const QString& kind, const QString& symbol,
                                const QString& objectName, bool minimal = false);

// Closes docks squeezed below 40 px; returns how many.
int sweepDegenerateDocks(ShellHost& window, const QString& reason);

// Export, import, reset and backup restore. Each returns the text it showed or would show.
struct ImportCheck {
    QMap<QString, QVariant> keys; // what the document would write
    QStringList groups;           // the setting groups it replaces
    QStringList sensitiveGroups;  // of those, the ones a trader must confirm knowingly
    QStringList repairedLayouts;  // panel layouts whose splitter sizes were repaired
    int otherLayoutVersion = 0;   // the file's layout version when this one cannot apply it, else 0
    QString error;                // non-empty: the document is refused
};
ImportCheck checkImportDocument(const QByteArray& bytes);
// The file read with the desk document's size cap (a device, a pipe or an oversized file is
// refused unread), then checked as above.
ImportCheck checkImportFile(const QString& path);
// Writes the desk document; false (with the reason in *error) when the file could not be
// written completely.
bool exportWorkspaceToFile(ShellHost& window, const QString& path, int* keyCount, QString* error);
// Backs the store up into "workspacebak", replaces the portable keys and restores the desk.
int importWorkspaceKeys(ShellHost& window, const ImportCheck& check);
void resetWorkspace(ShellHost& window);
int restorePreviousWorkspaceKeys(ShellHost& window);

// The window's commands, with their dialogs.
void onSaveWorkspace(ShellHost& window);
void onExportWorkspaceJson(ShellHost& window);
void onImportWorkspaceJson(ShellHost& window);
void onResetWorkspace(ShellHost& window);
void restorePreviousWorkspace(ShellHost& window);

} // namespace workspace
} // namespace quorvane
