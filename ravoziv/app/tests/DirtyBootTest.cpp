// The crash-loop guard on a real settings file: arming, clearing, the streak across
// interrupted starts and the self-heal that backs the layout up before dropping it.
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/DirtyBoot.h"
#include "core/workspace.h"

using namespace quorvane;

namespace {

struct Store {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("boot.ini")), QSettings::IniFormat};
    // What another process would read from disk.
    QSettings reread() const { return QSettings(dir.filePath(QStringLiteral("boot.ini")), QSettings::IniFormat); }
};

} // namespace

TEST(DirtyBoot, StreakCountsInterruptedStartsAndACleanStartResetsIt) {
    Store store;
    // Each step: what the start returns, then whether it ends cleanly.
    const std::pair<int, bool> starts[] = {{0, false}, {1, false}, {2, false}, {3, true},
                                           {0, true},  {0, false}, {1, true}};
    for (const auto& [expected, clean] : starts) {
        EXPECT_EQ(armDirtyBootSentinel(store.settings), expected);
        // Synced before the risky part of the start.
        EXPECT_TRUE(store.reread().value(QStringLiteral("boot/in_progress")).toBool());
        if (clean) {
            clearDirtyBootSentinel(store.settings);
            EXPECT_FALSE(store.reread().contains(QStringLiteral("boot/in_progress")));
            EXPECT_FALSE(store.reread().contains(QStringLiteral("boot/dirty_streak")));
        }
    }
}

TEST(DirtyBoot, CleanPreviousStartLeavesAStaleStreakAlone) {
    Store store;
    store.settings.setValue(QStringLiteral("boot/dirty_streak"), 5);
    EXPECT_EQ(armDirtyBootSentinel(store.settings), 0);
    EXPECT_EQ(store.settings.value(QStringLiteral("boot/dirty_streak")).toInt(), 5);
}

TEST(DirtyBoot, FirstStrikeKeepsTheLayout) {
    Store store;
    store.settings.setValue(QStringLiteral("shell/dockState"), QByteArray("layout"));
    store.settings.setValue(QStringLiteral("boot/in_progress"), true);
    EXPECT_EQ(checkDirtyBoot(store.settings), 1);
    EXPECT_EQ(store.settings.value(QStringLiteral("shell/dockState")).toByteArray(), QByteArray("layout"));
    EXPECT_FALSE(store.settings.contains(QStringLiteral("workspacebak/blob")));
}

TEST(DirtyBoot, SecondStrikeBacksUpTheCommittedWorkspaceThenDropsTheLayout) {
    Store store;
    QMap<QString, QVariant> committed{{QStringLiteral("shell/dockState"), QByteArray("committed layout")}};
    const QByteArray snapshot = workspace::serializeMap(committed);
    store.settings.setValue(QStringLiteral("shell/wsCommittedSnapshot"), snapshot);
    store.settings.setValue(QStringLiteral("shell/dockState"), QByteArray("live layout"));
    store.settings.setValue(QStringLiteral("shell/workspaceVersion"), 7);
    store.settings.setValue(QStringLiteral("boot/in_progress"), true);
    store.settings.setValue(QStringLiteral("boot/dirty_streak"), 1);

    EXPECT_EQ(checkDirtyBoot(store.settings), 2);
    QSettings disk = store.reread();
    EXPECT_FALSE(disk.contains(QStringLiteral("shell/dockState")));
    EXPECT_EQ(disk.value(QStringLiteral("workspacebak/blob")).toByteArray(), snapshot);
    EXPECT_EQ(disk.value(QStringLiteral("workspacebak/fromVersion")).toInt(), 7);
    EXPECT_EQ(disk.value(QStringLiteral("workspacebak/toVersion")).toInt(), 7);
    EXPECT_GT(disk.value(QStringLiteral("workspacebak/savedAtMs")).toLongLong(), 0);
}

TEST(DirtyBoot, LayoutWithoutCommittedSnapshotIsStillKeptAndSurvivesFurtherStrikes) {
    Store store;
    store.settings.setValue(QStringLiteral("shell/dockState"), QByteArray("only copy of the layout"));
    store.settings.setValue(QStringLiteral("boot/in_progress"), true);
    store.settings.setValue(QStringLiteral("boot/dirty_streak"), 1);

    EXPECT_EQ(checkDirtyBoot(store.settings), 2);
    EXPECT_FALSE(store.settings.contains(QStringLiteral("shell/dockState")));
    const QByteArray blob = store.settings.value(QStringLiteral("workspacebak/blob")).toByteArray();
    EXPECT_EQ(blob, workspace::serializeMap({{QStringLiteral("shell/dockState"), QByteArray("only copy of the layout")},
                                             {QStringLiteral("shell/workspaceVersion"), 0}}));

    // A third interrupted start has no layout left to drop and must not overwrite the copy.
    EXPECT_EQ(checkDirtyBoot(store.settings), 3);
    EXPECT_EQ(store.settings.value(QStringLiteral("workspacebak/blob")).toByteArray(), blob);
}

TEST(DirtyBoot, BackupForRollbackWritesNothingWithoutASnapshot) {
    Store store;
    EXPECT_FALSE(workspace::backupForRollback(store.settings, QStringLiteral("workspacebak"), 1, 2));
    EXPECT_TRUE(store.settings.allKeys().isEmpty());
}
