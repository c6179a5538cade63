// The entry's small decisions: which mode a process runs, when a run is forced to English,
// the surface's swap interval, the splash child's arguments and the panel request.
#include <gtest/gtest.h>

#include "app/AppEntry.h"

using namespace quorvane;

// The three inputs have a rank: the probe, then the first argument, then the switch. With all
// three present the result is GpuProbe; without the probe, `--splash` still beats the switch; with
// the switch alone it is SelfTest.
TEST(AppEntry, ModeSelection) {
    struct Case {
        QStringList args;
        QByteArray gpuProbe;
        bool switchSet;
        ProcessMode mode;
    };
    const QString exe = QStringLiteral("quorvane-ravoziv");
    // Only a probe of exactly "1" counts: "12" begins with it and still gives Normal. Element 0 of
    // the list is the program name, so the first argument is element 1.
    const Case cases[] = {
        {{exe}, {}, false, ProcessMode::Normal},
        {{exe}, {}, true, ProcessMode::SelfTest},
        // The probe comes before everything, arguments included.
        {{exe, QStringLiteral("--splash")}, "1", true, ProcessMode::GpuProbe},
        {{exe}, "0", false, ProcessMode::Normal},
        {{exe}, "2", false, ProcessMode::Normal},
        {{exe}, "12", false, ProcessMode::Normal},
        {{exe}, "abc", false, ProcessMode::Normal},
        // The splash child comes before the switches, and only as the exact first argument.
        {{exe, QStringLiteral("--splash")}, {}, true, ProcessMode::Splash},
        {{exe, QStringLiteral("--splash"), QStringLiteral("/tmp/s"), QStringLiteral("42")},
         {},
         false,
         ProcessMode::Splash},
        {{exe, QStringLiteral("--splashy")}, {}, false, ProcessMode::Normal},
        {{exe, QStringLiteral("--SPLASH")}, {}, false, ProcessMode::Normal},
        {{exe, QStringLiteral("--panel=dom"), QStringLiteral("--splash")}, {}, false, ProcessMode::Normal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectProcessMode(c.args, c.gpuProbe, c.switchSet), c.mode)
            << c.args.join(u' ').toStdString() << " probe=" << c.gpuProbe.constData();
}

// One matching name in the list is enough, whatever stands beside it. The `QUORVANE_` prefix alone
// does not force English, and a name that has it in lower case or further along does not match.
TEST(AppEntry, LocaleForcing) {
    struct Case {
        QStringList names;
        bool forced;
    };
    const Case cases[] = {
        {{QStringLiteral("HOME"), QStringLiteral("QUORVANE_PANELSHOT")}, true},
        {{QStringLiteral("QUORVANE_SIGNER_SELFTEST")}, true},
        {{QStringLiteral("QUORVANE_SPLASH_SHOT")}, true}, // option variables count too
        {{QStringLiteral("QUORVANE_VOICECONCAT")}, true},
        {{QStringLiteral("QUORVANE_SFXBUNDLE"), QStringLiteral("QUORVANE_LEAKSOAK")}, false},
        {{QStringLiteral("QUORVANE_PANELSHOT_SIZE")}, false},
        {{QStringLiteral("quorvane_paneltest")}, false},
        {{QStringLiteral("MY_QUORVANE_TEST")}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localeForcingApplies(c.names), c.forced) << c.names.join(u',').toStdString();
}

TEST(AppEntry, SwapInterval) {
    // Text that is not a whole number gives 0, the same as no value: "1.5" is not cut down to 1.
    // Spaces around a number are ignored.
    const std::pair<QByteArray, int> cases[] = {{{}, 0}, {"1", 1}, {"0", 0}, {"x", 0}, {" 2 ", 2}, {"1.5", 0}};
    for (const auto& [value, interval] : cases)
        EXPECT_EQ(swapIntervalFrom(value), interval) << value.constData();
}

TEST(AppEntry, SplashChildArguments) {
    const QString exe = QStringLiteral("quorvane-ravoziv");
    const QString splash = QStringLiteral("--splash");
    struct Case {
        QStringList args;
        QString sentinel;
        qint64 pid;
    };
    // The sentinel path is element 2 and the pid element 3; a missing one leaves an empty path or
    // 0. A pid must be a number throughout: "42x" gives 0, not 42, and the path before it is still
    // kept.
    const Case cases[] = {
        {{exe, splash}, QString(), 0},
        {{exe, splash, QStringLiteral("/tmp/x.ready")}, QStringLiteral("/tmp/x.ready"), 0},
        {{exe, splash, QStringLiteral("/tmp/x.ready"), QStringLiteral("4242")}, QStringLiteral("/tmp/x.ready"), 4242},
        {{exe, splash, QStringLiteral("/tmp/x.ready"), QStringLiteral("42x")}, QStringLiteral("/tmp/x.ready"), 0},
    };
    for (const Case& c : cases) {
        const SplashChildArgs args = splashChildArgs(c.args);
        // Qt counts a null and an empty QString as equal, so the first row accepts either.
        EXPECT_EQ(args.sentinelPath, c.sentinel);
        EXPECT_EQ(args.parentPid, c.pid);
    }
}

TEST(AppEntry, FirstPanelArgumentWins) {
    const QString exe = QStringLiteral("quorvane-ravoziv");
    EXPECT_FALSE(firstPanelArgument({exe}).has_value());
    EXPECT_FALSE(firstPanelArgument({exe, QStringLiteral("--Panel=dom")}).has_value());
    // The order on the command line decides: `journal` stands first, so the later `dom` is
    // ignored.
    EXPECT_EQ(firstPanelArgument({exe, QStringLiteral("--panel=journal"), QStringLiteral("--panel=dom")}),
              QStringLiteral("journal"));
    // An empty name is still a request, unlike no argument at all. An optional without a value
    // never equals a QString, so this also checks that a value is there.
    EXPECT_EQ(firstPanelArgument({exe, QStringLiteral("--panel=")}), QString());
}
