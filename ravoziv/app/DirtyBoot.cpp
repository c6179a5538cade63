// Arming syncs at once so the mark is on disk before the risky part of the start begins.
#include "app/DirtyBoot.h"

#include <QDateTime>
#include <QSettings>

#include "core/Logging.h"
#include "core/opening.h"
#include "core/workspace.h"

namespace quorvane {

namespace {

const QString kInProgress = QStringLiteral("boot/in_progress");
const QString kStreak = QStringLiteral("boot/dirty_streak");
const QString kDockState = QStringLiteral("shell/dockState");
const QString kWorkspaceVersion = QStringLiteral("shell/workspaceVersion");
const QString kBackupGroup = QStringLiteral("workspacebak");

// The layout alone, in the committed snapshot's form, so the usual restore can bring it back.
void backupDockStateItself(QSettings& settings, int version) {
    const QVariant dock = settings.value(kDockState);
    if (!dock.isValid())
        return;
    QMap<QString, QVariant> keys;
    keys.insert(kDockState, dock);
    keys.insert(kWorkspaceVersion, version);
    settings.beginGroup(kBackupGroup);
    settings.setValue(QStringLiteral("blob"), workspace::serializeMap(keys));
    settings.setValue(QStringLiteral("fromVersion"), version);
    settings.setValue(QStringLiteral("toVersion"), version);
    settings.setValue(QStringLiteral("savedAtMs"), QDateTime::currentMSecsSinceEpoch());
    settings.endGroup();
}

} // namespace

int armDirtyBootSentinel(QSettings& settings) {
    int streak = 0;
    if (settings.value(kInProgress, false).toBool()) {
        streak = settings.value(kStreak, 0).toInt() + 1;
        settings.setValue(kStreak, streak);
    }
    settings.setValue(kInProgress, true);
    settings.sync();
    return streak;
}

void clearDirtyBootSentinel(QSettings& settings) {
    settings.remove(kInProgress);
    settings.remove(kStreak);
    settings.sync();
}

void healAfterDirtyBoot(QSettings& settings, int streak) {
    if (streak < 1)
        return;
    logFormatted(LogLevel::Warn,
                 "DIRTY BOOT detected (consecutive streak {}): the previous launch did not reach a live window "
                 "(crash/kill during startup).",
                 streak);
    if (streak == 1) {
        logFormatted(LogLevel::Info, "DIRTY BOOT: single interrupted boot — KEEPING the saved layout (a real crash "
                                     "loop would drop it on the next strike).");
        return;
    }
    // On the fixed opening desk a start builds the preset, never the saved layout, so the
    // layout cannot be what keeps failing. The backup slot may hold the trader's own desk from
    // before the opening desk took over: a copy of the opening desk must not replace it.
    if (opening::fixedLayoutActive(settings)) {
        logFormatted(LogLevel::Warn, "DIRTY BOOT: the fixed opening desk is built at each start, not the saved "
                                     "layout — KEEPING the saved layout and its backup.");
        return;
    }
    const int version = settings.value(kWorkspaceVersion, 0).toInt();
    const bool hadLayout = settings.contains(kDockState);
    if (!workspace::backupForRollback(settings, kBackupGroup, version, version))
        backupDockStateItself(settings, version);
    settings.remove(kDockState);
    // The second copy holds the same layout: the next heal must not put it back.
    workspace::forgetSecondCopy(settings);
    // The window tells the trader where the layout went once it is up, where there was one: a
    // new install whose first starts failed had none to set aside or bring back.
    if (hadLayout)
        settings.setValue(QStringLiteral("boot/layout_set_aside"), true);
    settings.sync();
    logFormatted(LogLevel::Warn, "DIRTY BOOT self-heal: crash loop confirmed — backed up then dropped the saved dock "
                                 "layout so we start clean instead of re-crashing on the same blob.");
}

int checkDirtyBoot(QSettings& settings) {
    const int streak = armDirtyBootSentinel(settings);
    healAfterDirtyBoot(settings, streak);
    return streak;
}

} // namespace quorvane
