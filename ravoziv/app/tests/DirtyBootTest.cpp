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
    // A trader whose start restores their own desk, so the saved layout is what it builds.
    store.settings.setValue(QStringLiteral("shell/opening_preset"), QString());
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

// The trader is told a layout was set aside only where there was one: a new install whose first
// two starts died had none, and the restore would bring nothing of theirs back.
TEST(DirtyBoot, TheSetAsideCardIsRaisedOnlyForALayoutThatWasSetAside) {
    for (const bool hadLayout : {true, false}) {
        SCOPED_TRACE(hadLayout ? "a saved layout" : "no layout yet");
        Store store;
        store.settings.setValue(QStringLiteral("shell/opening_preset"), QString());
        if (hadLayout)
            store.settings.setValue(QStringLiteral("shell/dockState"), QByteArray("live layout"));
        store.settings.setValue(QStringLiteral("boot/in_progress"), true);
        store.settings.setValue(QStringLiteral("boot/dirty_streak"), 1);
        EXPECT_EQ(checkDirtyBoot(store.settings), 2);
        EXPECT_EQ(store.reread().value(QStringLiteral("boot/layout_set_aside"), false).toBool(), hadLayout);
    }
}

TEST(DirtyBoot, LayoutWithoutCommittedSnapshotIsStillKeptAndSurvivesFurtherStrikes) {
    Store store;
    store.settings.setValue(QStringLiteral("shell/opening_preset"), QString());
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

// Where the start builds the fixed opening desk rather than the saved layout, the layout is
// not what keeps failing: the second strike leaves it, and the backup slot keeps the trader's
// own desk from before the opening desk took over instead of a copy of the opening desk.
TEST(DirtyBoot, TheSecondStrikeOnTheOpeningDeskKeepsTheLayoutAndTheDeskKeptAside) {
    struct Row {
        const char* name;
        const char* openingChoice; // nullptr: nothing stored, a new trader's default
        bool dropped;
    };
    const Row rows[] = {
        {"the opening desk of a new trader's default", nullptr, false},
        {"a shipped preset chosen as the opening desk", "scalper", false},
        {"a stored choice no build knows opens the opening desk", "retired-desk", false},
        {"the trader's own desk restored at each start", "", true},
    };
    const QByteArray ownDesk = workspace::serializeMap({{QStringLiteral("shell/dockState"), QByteArray("own desk")}});
    const QByteArray openingDesk =
        workspace::serializeMap({{QStringLiteral("shell/dockState"), QByteArray("opening desk")}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Store store;
        if (row.openingChoice)
            store.settings.setValue(QStringLiteral("shell/opening_preset"), QString::fromUtf8(row.openingChoice));
        store.settings.setValue(QStringLiteral("workspacebak/blob"), ownDesk);
        store.settings.setValue(QStringLiteral("shell/wsCommittedSnapshot"), openingDesk);
        store.settings.setValue(QStringLiteral("shell/dockState"), QByteArray("opening desk"));
        store.settings.setValue(QStringLiteral("boot/in_progress"), true);
        store.settings.setValue(QStringLiteral("boot/dirty_streak"), 1);

        EXPECT_EQ(checkDirtyBoot(store.settings), 2);
        QSettings disk = store.reread();
        EXPECT_EQ(disk.contains(QStringLiteral("shell/dockState")), !row.dropped);
        EXPECT_EQ(disk.value(QStringLiteral("workspacebak/blob")).toByteArray(), row.dropped ? openingDesk : ownDesk);
    }
}

