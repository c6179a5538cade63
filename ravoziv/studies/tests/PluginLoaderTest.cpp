// The loader with real libraries built against the SDK: registration and input translation,
// every refusal, faults in describe, create and compute on the calling thread and on a pool
// thread, the canary zone, the hot swap, the trust check on the exact bytes that load, pending
// promotion, and the watchdog ending a wedged compute (its thread started by the first plug-in).
#include "studies/PluginGuard.h"
#include "studies/PluginLoader.h"
#include "studies/PluginWatchdog.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/StudyTrust.h"

#include "market/SteadyClock.h"

#include "Deadlines.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "StudyTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace quorvane::studies {
namespace {

std::vector<Bar> loaderBars(size_t n = 300) {
    std::vector<double> closes;
    for (size_t i = 0; i < n; ++i)
        closes.push_back(100.0 + std::sin(0.1 * double(i)) * 5 + 0.01 * double(i));
    return testkit::closes(closes);
}

std::shared_ptr<PluginHealth> loaderHealthOf(const QString& typeId) {
    std::shared_ptr<PluginHealth> last;
    for (auto& h : snapshotPluginHealth())
        if (h->typeId == typeId.toStdString())
            last = h;
    return last;
}

// Whether a compute of the type is running now.
bool loaderComputing(const PluginHealth& h) {
    for (const PluginHealth::Compute& c : h.computes)
        if (c.startMs.load() != 0)
            return true;
    return false;
}

class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        StudyTrust::instance().resetForTest();
        StudyTrust::instance().setManifestDir(box.path("appdata"));
        guard::setHasSehForTest(1);
    }
    void TearDown() override {
        guard::setHasSehForTest(1);
        setPluginLoadHookForTest({});
        StudyTrust::instance().resetForTest();
    }
    QString copyTo(const char* from, const QString& relative) {
        const QString to = box.path(relative);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(from), to));
        return to;
    }
    ::quorvane::testkit::Sandbox box;
};

TEST_F(PluginLoaderTest, LoadsALibraryAsAPluginTypeWithItsInputs) {
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_V1, true);
    ASSERT_TRUE(r.loaded) << r.message.toStdString();
    EXPECT_EQ(r.typeId, "test_plugin_sma");
    EXPECT_EQ(r.displayName, "Test Plugin SMA");
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.digest, StudyTrust::fileSha256(QUORVANE_TEST_PLUGIN_V1));

    bool found = false;
    for (const StudyMeta& m : StudyRegistry::instance().catalog()) {
        if (m.typeId == "test_plugin_sma") {
            found = true;
            EXPECT_EQ(m.category, "Plugin");
            EXPECT_TRUE(m.replaceable);
        }
    }
    EXPECT_TRUE(found);

    auto study = StudyRegistry::instance().create("test_plugin_sma");
    ASSERT_TRUE(study);
    EXPECT_EQ(study->defaultTarget(), 0);
    const auto inputs = study->inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].key, "length");
    EXPECT_EQ(inputs[0].defaultValue.intValue, 14);
    EXPECT_EQ(inputs[0].max, 500);
    EXPECT_EQ(inputs[1].defaultValue.kind, InputKind::Choice);
    EXPECT_EQ(inputs[1].choices, (std::vector<std::string>{"Close", "Open"}));

    // The plug-in's line is a 14-bar mean of the closes, the same as the built-in average.
    const auto bars = loaderBars();
    StudyManager mgr;
    const uint64_t id = mgr.add("test_plugin_sma");
    const uint64_t sma = mgr.add("sma");
    mgr.setInput(sma, "period", InputValue::ofInt(14));
    mgr.computeAll(testkit::seriesOf(bars), true);
    const auto& mine = mgr.find(id)->output.subgraphs.at(0).values;
    const auto& builtin = mgr.find(sma)->output.subgraphs.at(0).values;
    ASSERT_EQ(mine.size(), bars.size()) << "the canary zone is cut off again";
    EXPECT_TRUE(std::isnan(mine[12]));
    for (size_t i = 13; i < bars.size(); ++i)
        ASSERT_NEAR(mine[i], builtin[i], 1e-9) << i;
    // An input change reaches the library.
    mgr.setInput(id, "length", InputValue::ofInt(3));
    mgr.computeAll(testkit::seriesOf(bars), true);
    const auto& three = mgr.find(id)->output.subgraphs.at(0).values;
    EXPECT_NEAR(three[2], (bars[0].close + bars[1].close + bars[2].close) / 3, 1e-9);
}

TEST_F(PluginLoaderTest, RefusalsNameTheirReasonAndLeaveTheRegistryAlone) {
    const QString text = box.writeFile("junk.so", "not a library");
    struct Case {
        QString path;
        bool replace;
        QString message; // exact, or a prefix when `prefix` is set
        bool prefix;
    };
    const Case cases[] = {
        {QUORVANE_TEST_PLUGIN_BAD_ABI, true, "This plugin was built for a different app version and can't be loaded.",
         false},
        {QUORVANE_TEST_PLUGIN_CRASH_DESCRIBE, true, "describe faulted (SEH 0x", true},
        {QUORVANE_TEST_PLUGIN_BUILTIN_ID, true, "typeId 'sma' already registered (built-in wins)", false},
        {box.path("missing.so"), false, "cannot read ", true},
        {text, false, text, true},
    };
    const size_t before = StudyRegistry::instance().catalog().size();
    for (const Case& c : cases) {
        const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), c.path, c.replace);
        EXPECT_FALSE(r.loaded) << c.path.toStdString();
        EXPECT_FALSE(r.quarantined);
        if (c.prefix)
            EXPECT_TRUE(r.message.startsWith(c.message)) << r.message.toStdString();
        else
            EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(StudyRegistry::instance().catalog().size(), before);
    EXPECT_EQ(StudyRegistry::instance().create("sma")->displayName(), std::string("SMA"));
}

TEST_F(PluginLoaderTest, WithoutFaultIsolationNothingIsOpenedButTrustIsStillAskedFirst) {
    guard::setHasSehForTest(0);
    const QString dir = box.path("user");
    copyTo(QUORVANE_TEST_PLUGIN_SCAN, "user/a.so");
    const auto reports = loadStudyPlugins(StudyRegistry::instance(), dir, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].quarantined);
    EXPECT_EQ(reports[0].message, QString::fromUtf8("untrusted (not built by you) \u2014 blocked"));
    const LoadedPlugin direct = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SCAN, false);
    EXPECT_FALSE(direct.loaded);
    EXPECT_TRUE(direct.message.startsWith("Custom studies aren't available on this platform yet"));
}

TEST_F(PluginLoaderTest, ScanTakesLibrariesInNameOrderAndTheFirstOfAnIdWins) {
    const QString dir = box.path("system");
    copyTo(QUORVANE_TEST_PLUGIN_SCAN, "system/a.so");
    copyTo(QUORVANE_TEST_PLUGIN_SCAN, "system/B.so");
    box.writeFile("system/c.txt", "notes");
    QDir().mkpath(dir + "/sub.so");
    const auto reports = loadStudyPlugins(StudyRegistry::instance(), dir, false);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].path.endsWith("/B.so"));
    EXPECT_TRUE(reports[0].loaded);
    EXPECT_TRUE(reports[1].path.endsWith("/a.so"));
    EXPECT_FALSE(reports[1].loaded);
    EXPECT_EQ(reports[1].message, "typeId 'test_plugin_scan' already registered (built-in wins)");
    EXPECT_EQ(reports[1].typeId, "test_plugin_scan");
}

// The application's own folder loads without the trust list only while no other account can
// change what is in it: a folder or file others may write, or a link into such a folder, is
// asked of the trust list like the trader's own folder, and the report names the open path.
TEST_F(PluginLoaderTest, TheApplicationsFolderIsAskedOfTheTrustListWhereOthersCanChangeIt) {
    using P = QFileDevice::Permission;
    const QFileDevice::Permissions closed = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup |
                                            P::ReadOther | P::ExeOther;
    const QFileDevice::Permissions open = closed | P::WriteGroup | P::WriteOther;
    struct Case {
        const char* name;
        QFileDevice::Permissions folder;
        QFileDevice::Permissions file;
        bool linkIntoSharedFolder;
        bool trusted;
        const char* openPath; // relative to the sandbox; null when it loads without asking
    };
    const Case cases[] = {
        {"installed", closed, closed, false, false, nullptr},
        {"folder others write", open, closed, false, false, "sys-folder others write"},
        {"file others write", closed, open, false, false, "sys-file others write/a.so"},
        {"link into a shared folder", closed, closed, true, false, "shared"},
        {"folder others write, file trusted", open, closed, false, true, nullptr},
    };
    QDir().mkpath(box.path("shared"));
    QFile::setPermissions(box.path("shared"), open);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("sys-%1").arg(QString::fromLatin1(c.name));
        QString file;
        if (c.linkIntoSharedFolder) {
            const QString target = copyTo(QUORVANE_TEST_PLUGIN_SCAN, QStringLiteral("shared/%1.so").arg(c.name));
            QFile::setPermissions(target, c.file);
            QDir().mkpath(box.path(folder));
            file = box.path(folder + "/a.so");
            ASSERT_TRUE(QFile::link(target, file));
        } else {
            file = copyTo(QUORVANE_TEST_PLUGIN_SCAN, folder + "/a.so");
            QFile::setPermissions(file, c.file);
        }
        QFile::setPermissions(box.path(folder), c.folder);
        if (c.trusted)
            StudyTrust::instance().trust(file);
        const auto reports = loadStudyPlugins(StudyRegistry::instance(), box.path(folder), false);
        ASSERT_EQ(reports.size(), 1u);
        const LoadedPlugin& r = reports[0];
        if (!c.openPath) {
            // Opened and described (its id may already be registered by an earlier case).
            EXPECT_FALSE(r.quarantined) << r.message.toStdString();
            EXPECT_EQ(r.typeId, "test_plugin_scan") << r.message.toStdString();
            continue;
        }
        EXPECT_TRUE(r.quarantined);
        EXPECT_FALSE(r.loaded);
        EXPECT_TRUE(r.typeId.isEmpty()) << "the library was opened";
        EXPECT_EQ(r.message, QStringLiteral("untrusted (%1 can be changed by other users) \u2014 blocked")
                                 .arg(QFileInfo(box.path(c.openPath)).canonicalFilePath()));
    }
}

// A trust list that cannot be read blocks the trader's own builds like strangers' files, and the
// report says it was the list, not the file.
TEST_F(PluginLoaderTest, AScanWithAnUnreadableTrustListSaysSo) {
    copyTo(QUORVANE_TEST_PLUGIN_V1, "user/a.so");
    box.writeFile("appdata/trusted.json", "{\"trusted\": [\"0123");
    StudyTrust::instance().setManifestDir(box.path("appdata"));
    const auto reports = loadStudyPlugins(StudyRegistry::instance(), box.path("user"), true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].quarantined);
    EXPECT_TRUE(reports[0].typeId.isEmpty());
    EXPECT_EQ(reports[0].message,
              QStringLiteral("untrusted (the trust list %1 could not be read: %2) \u2014 blocked")
                  .arg(StudyTrust::instance().manifestPath(), StudyTrust::instance().unreadableReason()));
    EXPECT_FALSE(StudyTrust::instance().unreadableReason().isEmpty());
}

TEST_F(PluginLoaderTest, EnforcedScanLoadsOnlyTrustedBytesAndTheBytesItHashed) {
    const QString dir = box.path("user");
    const QString a = copyTo(QUORVANE_TEST_PLUGIN_V1, "user/a.so");
    auto reports = loadStudyPlugins(StudyRegistry::instance(), dir, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].quarantined);
    EXPECT_FALSE(reports[0].loaded);

    StudyTrust::instance().trust(a);
    // Between reading the trusted file and opening it, the file on disk is swapped for one
    // that crashes: what loads is still the trusted copy.
    setPluginLoadHookForTest([&](const QString& path) {
        QFile::remove(path);
        QFile::copy(QUORVANE_TEST_PLUGIN_CRASH_DESCRIBE, path);
    });
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), a, true);
    setPluginLoadHookForTest({});
    EXPECT_TRUE(r.loaded) << r.message.toStdString();
    EXPECT_EQ(r.typeId, "test_plugin_sma");
    EXPECT_EQ(r.digest, StudyTrust::fileSha256(QUORVANE_TEST_PLUGIN_V1));
    // The swapped file is not trusted, so the next enforced scan quarantines it.
    reports = loadStudyPlugins(StudyRegistry::instance(), dir, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].quarantined);
}

TEST_F(PluginLoaderTest, ALoadThatNeverFinishedIsQuarantinedAtTheNextStart) {
    const QString dir = box.path("user");
    const QString a = copyTo(QUORVANE_TEST_PLUGIN_SCAN, "user/a.so");
    const TrustResult t = StudyTrust::instance().trust(a);
    StudyTrust::instance().beginLoad(t.digest, a); // the process dies inside the load
    StudyTrust::instance().resetForTest();
    StudyTrust::instance().setManifestDir(box.path("appdata"));
    const auto reports = loadStudyPlugins(StudyRegistry::instance(), dir, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].quarantined);
    EXPECT_TRUE(reports[0].message.contains("never finished")) << reports[0].message.toStdString();
}

// A library that never answered is held back again when the trader admits it and it still does not.
TEST_F(PluginLoaderTest, AdmittingTrustsOnlyAfterASuccessfulLoad) {
    for (const char* from : {QUORVANE_TEST_PLUGIN_CRASH_DESCRIBE, QUORVANE_TEST_PLUGIN_HANG_INPUTS}) {
        const QString bad = copyTo(from, "user/bad.so");
        const LoadedPlugin r = admitStudyPluginFile(StudyRegistry::instance(), bad);
        EXPECT_FALSE(r.loaded) << from;
        EXPECT_FALSE(StudyTrust::instance().isTrusted(bad)) << from;
    }
    const QString stuck = StudyTrust::fileSha256(QUORVANE_TEST_PLUGIN_HANG_INPUTS);
    EXPECT_EQ(StudyTrust::instance().quarantineReason(stuck),
              "it did not answer within 5 s while listing its inputs");
    const QString good = copyTo(QUORVANE_TEST_PLUGIN_V1, "user/good.so");
    EXPECT_TRUE(admitStudyPluginFile(StudyRegistry::instance(), good).loaded);
    EXPECT_TRUE(StudyTrust::instance().isTrusted(good));
}

TEST_F(PluginLoaderTest, FaultsInCreateAndComputeSwitchTheTypeOffAndTheProcessGoesOn) {
    const auto bars = loaderBars();
    for (const char* path : {QUORVANE_TEST_PLUGIN_CRASH_CREATE, QUORVANE_TEST_PLUGIN_CRASH_COMPUTE,
                             QUORVANE_TEST_PLUGIN_DIVIDE, QUORVANE_TEST_PLUGIN_CANARY}) {
        SCOPED_TRACE(path);
        const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), path, true);
        ASSERT_TRUE(r.loaded) << r.message.toStdString();
        StudyManager mgr;
        const uint64_t a = mgr.add(r.typeId.toStdString());
        const uint64_t b = mgr.add(r.typeId.toStdString());
        mgr.computeAll(testkit::seriesOf(bars), true);
        EXPECT_TRUE(mgr.find(a)->output.subgraphs.empty());
        auto health = loaderHealthOf(r.typeId);
        ASSERT_TRUE(health);
        EXPECT_EQ(health->faulted.load(), 1u);
        EXPECT_FALSE(loaderComputing(*health));
        // Every study of that load stays dark, the second one included.
        mgr.computeAll(testkit::seriesOf(bars), true);
        EXPECT_TRUE(mgr.find(b)->output.subgraphs.empty());

        // On a pool thread the same: the worker path returns, the type is off.
        std::vector<StudyComputed> results;
        std::thread worker([&] { results = computeStudyOutputs(mgr.snapshotConfig(), testkit::seriesOf(bars)); });
        worker.join();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[0].output.subgraphs.empty());
    }
}

// A type its own compute switched off is told to the watchdog's owner at the next sweep, once,
// with why; a wedged compute the sweep itself ends is told as before and not again as a fault.
TEST_F(PluginLoaderTest, ATypeItsComputeSwitchedOffIsToldOnceWithWhy) {
    struct Case {
        const char* path;
        PluginFault why;
    };
    const Case cases[] = {
        {QUORVANE_TEST_PLUGIN_CRASH_CREATE, PluginFault::CreateFailed},
        {QUORVANE_TEST_PLUGIN_CRASH_COMPUTE, PluginFault::Crashed},
        {QUORVANE_TEST_PLUGIN_DIVIDE, PluginFault::Crashed},
        {QUORVANE_TEST_PLUGIN_CANARY, PluginFault::WroteTooMany},
    };
    std::vector<std::pair<std::string, PluginFault>> faults;
    int wedged = 0;
    // Its own thread waits an hour between sweeps: the sweeps below are the only ones.
    PluginWatchdog dog(
        std::chrono::hours(1), std::chrono::milliseconds(100), [&](const std::string&, PluginFault) { ++wedged; },
        [&](const std::string& id, PluginFault why) { faults.emplace_back(id, why); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), c.path, true);
        ASSERT_TRUE(r.loaded) << r.message.toStdString();
        StudyManager mgr;
        mgr.add(r.typeId.toStdString());
        mgr.add(r.typeId.toStdString());
        faults.clear();
        EXPECT_EQ(dog.sweep(steadyClockMs()), 0);
        for (const auto& [id, why] : faults)
            EXPECT_NE(id, r.typeId.toStdString()) << "nothing is told before it faulted";
        faults.clear(); // what earlier loads in this process left
        mgr.computeAll(testkit::seriesOf(loaderBars()), true);
        mgr.computeAll(testkit::seriesOf(loaderBars()), true);
        EXPECT_EQ(dog.sweep(steadyClockMs()), 0);
        ASSERT_EQ(faults.size(), 1u) << "two studies of one load, told once";
        EXPECT_EQ(faults[0].first, r.typeId.toStdString());
        EXPECT_EQ(faults[0].second, c.why);
        dog.sweep(steadyClockMs());
        EXPECT_EQ(faults.size(), 1u) << "and never again";
    }

    const LoadedPlugin spin = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SPIN, true);
    ASSERT_TRUE(spin.loaded);
    const std::shared_ptr<PluginHealth> health = loaderHealthOf(spin.typeId);
    ASSERT_TRUE(health);
    faults.clear();
    health->computes[0].startMs.store(steadyClockMs() - 500);
    EXPECT_EQ(dog.sweep(steadyClockMs()), 1);
    health->computes[0].startMs.store(0);
    dog.sweep(steadyClockMs());
    EXPECT_EQ(wedged, 1);
    EXPECT_TRUE(faults.empty()) << "a wedged compute is told as wedged only";
}

TEST_F(PluginLoaderTest, AFaultOnAPoolThreadIsCaughtOnThatThread) {
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_CRASH_COMPUTE, true);
    ASSERT_TRUE(r.loaded);
    const auto bars = loaderBars();
    StudyManager mgr;
    mgr.add(r.typeId.toStdString());
    std::vector<StudyComputed> results;
    std::thread worker([&] { results = computeStudyOutputs(mgr.snapshotConfig(), testkit::seriesOf(bars)); });
    worker.join();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].output.subgraphs.empty());
    EXPECT_EQ(loaderHealthOf(r.typeId)->faulted.load(), 1u);
}

TEST_F(PluginLoaderTest, HotSwapKeepsOldStudiesOnTheOldBuildAndNewOnesOnTheNew) {
    const QString paths = QStringLiteral(QUORVANE_TEST_PLUGIN_V1) + ";" + QStringLiteral(QUORVANE_TEST_PLUGIN_V2);
    EXPECT_EQ(testPluginCycle(paths), 0);
    EXPECT_EQ(testPluginCycle(QUORVANE_TEST_PLUGIN_V1), 1) << "one path is one failure";
}

TEST_F(PluginLoaderTest, WatchdogInterruptsAComputeWedgedOnThisThread) {
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SPIN, true);
    ASSERT_TRUE(r.loaded);
    std::atomic<int> told{0};
    std::string toldId;
    std::atomic<PluginFault> toldWhy{PluginFault::None};
    auto dog = std::make_unique<PluginWatchdog>(std::chrono::milliseconds(20), std::chrono::milliseconds(100),
                                                [&](const std::string& id, PluginFault why) {
                                                    toldId = id;
                                                    toldWhy = why;
                                                    ++told;
                                                });
    const auto bars = loaderBars(50);
    StudyManager mgr;
    const uint64_t id = mgr.add(r.typeId.toStdString());
    mgr.computeAll(testkit::seriesOf(bars), true); // spins until the watchdog ends it
    EXPECT_TRUE(mgr.find(id)->output.subgraphs.empty());
    EXPECT_EQ(loaderHealthOf(r.typeId)->faulted.load(), 1u);
    // The owner is told on the watchdog's thread just after the compute is interrupted; once it
    // has been, ending the watchdog joins its thread, so every sweep it made is counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.load() > 0; }, quorvane::testkit::kMustHappenMs));
    dog.reset();
    EXPECT_EQ(told.load(), 1) << "reported once";
    EXPECT_EQ(toldId, "test_plugin_spin");
    EXPECT_EQ(toldWhy.load(), PluginFault::Wedged);
    // This thread still runs guarded calls normally afterwards.
    const LoadedPlugin v1 = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_V1, true);
    ASSERT_TRUE(v1.loaded);
    const uint64_t ok = mgr.add("test_plugin_sma");
    mgr.computeAll(testkit::seriesOf(bars), true);
    EXPECT_FALSE(mgr.find(ok)->output.subgraphs.empty());
}

// Two charts compute one plug-in type at once: the compute that wedges on a pool thread is ended
// by the watchdog although the other chart's computes of the same type begin and end meanwhile.
TEST_F(PluginLoaderTest, AWedgedComputeIsEndedWhileOtherComputesOfItsTypeComeAndGo) {
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SPIN_WHEN_ONE, true);
    ASSERT_TRUE(r.loaded) << r.message.toStdString();
    const std::shared_ptr<PluginHealth> health = loaderHealthOf(r.typeId);
    ASSERT_TRUE(health);
    std::atomic<int> told{0};
    // Its own thread waits an hour between sweeps: the sweep below is the only one.
    PluginWatchdog dog(std::chrono::hours(1), std::chrono::milliseconds(100), [&](const std::string&, PluginFault) { ++told; });
    const auto bars = std::make_shared<std::vector<Bar>>(loaderBars(50));
    // Owned with the thread: a watchdog that never ends the compute leaves it spinning, and the
    // test fails instead of hanging.
    struct Wedged {
        StudyManager manager;
        std::atomic<bool> ended{false};
    };
    auto wedged = std::make_shared<Wedged>();
    const uint64_t id = wedged->manager.add(r.typeId.toStdString());
    wedged->manager.setInput(id, "length", InputValue::ofInt(1));
    std::thread([wedged, bars] {
        wedged->manager.computeAll(testkit::seriesOf(*bars), true);
        wedged->ended = true;
    }).detach();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaderComputing(*health); }, quorvane::testkit::kMustHappenMs));

    StudyManager other;
    const uint64_t fine = other.add(r.typeId.toStdString());
    other.computeAll(testkit::seriesOf(*bars), true);
    ASSERT_FALSE(other.find(fine)->output.subgraphs.empty()) << "the other chart's compute ended";

    EXPECT_EQ(dog.sweep(steadyClockMs() + 1000), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wedged->ended.load(); }, quorvane::testkit::kMustHappenMs))
        << "the wedged compute was never interrupted";
    EXPECT_EQ(told.load(), 1);
}

// A chart lets go of a plug-in study (it was removed, or a recompute took its place) and the
// library's destroy never returns: the watchdog ends it like a wedged compute, and the type is off.
TEST_F(PluginLoaderTest, AWedgedDestroyIsEndedByTheWatchdog) {
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_HANG_DESTROY, true);
    ASSERT_TRUE(r.loaded) << r.message.toStdString();
    std::atomic<int> told{0};
    std::atomic<PluginFault> toldWhy{PluginFault::None};
    PluginWatchdog dog(std::chrono::milliseconds(20), std::chrono::milliseconds(100),
                       [&](const std::string&, PluginFault why) {
                           toldWhy = why;
                           ++told;
                       });
    // Owned with the thread, so a destroy nothing ends fails the test instead of hanging it.
    struct Letting {
        std::unique_ptr<StudyManager> manager = std::make_unique<StudyManager>();
        std::atomic<bool> ended{false};
    };
    auto letting = std::make_shared<Letting>();
    const uint64_t id = letting->manager->add(r.typeId.toStdString());
    const auto bars = loaderBars(50);
    letting->manager->computeAll(testkit::seriesOf(bars), true);
    ASSERT_FALSE(letting->manager->find(id)->output.subgraphs.empty());
    std::thread([letting] {
        letting->manager.reset();
        letting->ended = true;
    }).detach();
    EXPECT_TRUE(QTest::qWaitFor([&] { return letting->ended.load(); }, quorvane::testkit::kMustHappenMs))
        << "the destroy was never interrupted";
    EXPECT_EQ(loaderHealthOf(r.typeId)->faulted.load(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.load() == 1; }, quorvane::testkit::kMustHappenMs));
    EXPECT_EQ(toldWhy.load(), PluginFault::DestroyHung) << "told as a study that hung closing, not computing";
    EXPECT_EQ(loaderHealthOf(r.typeId)->fault.load(), uint32_t(PluginFault::DestroyHung));
}

// The machine's clock set back an hour while a compute is wedged: the watchdog still ends it once
// past its limit, not an hour later with the chart held meanwhile.
TEST_F(PluginLoaderTest, AClockSetBackWhileAComputeIsWedgedStillEndsIt) {
    if (!quorvane::testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SPIN, true);
    ASSERT_TRUE(r.loaded);
    const std::shared_ptr<PluginHealth> health = loaderHealthOf(r.typeId);
    ASSERT_TRUE(health);
    std::atomic<int> told{0};
    PluginWatchdog dog(std::chrono::milliseconds(20), std::chrono::milliseconds(100),
                       [&](const std::string&, PluginFault) { ++told; });
    std::atomic<bool> endedWhileSetBack{false};
    // Sets the clock back once the compute has begun, and puts it right again once the watchdog
    // has spoken or the deadline has passed, so a watchdog that waits for the clock fails the
    // test instead of hanging it.
    std::thread machine([&] {
        while (!loaderComputing(*health) && told.load() == 0)
            std::this_thread::yield();
        const quorvane::testkit::MachineClockStep back(-3600000);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quorvane::testkit::kMustHappenMs);
        while (told.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        endedWhileSetBack = told.load() > 0;
    });
    StudyManager mgr;
    const uint64_t id = mgr.add(r.typeId.toStdString());
    mgr.computeAll(testkit::seriesOf(loaderBars(50)), true); // spins until the watchdog ends it
    machine.join();
    EXPECT_TRUE(endedWhileSetBack);
    EXPECT_TRUE(mgr.find(id)->output.subgraphs.empty());
}

// A compute the interrupt cannot reach (it holds no guarded frame) stays past the limit sweep
// after sweep: its type is switched off and its owner told at the first, and never again. A
// compute that ended leaves nothing for a sweep, however long after.
TEST_F(PluginLoaderTest, AComputeStillWedgedAtTheNextSweepIsReportedOnceAndOneThatEndedNever) {
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SPIN, true);
    ASSERT_TRUE(r.loaded);
    const std::shared_ptr<PluginHealth> health = loaderHealthOf(r.typeId);
    ASSERT_TRUE(health);
    std::atomic<int> told{0};
    // Its own thread waits an hour between sweeps: the sweeps below are the only ones.
    PluginWatchdog dog(std::chrono::hours(1), std::chrono::milliseconds(100),
                       [&](const std::string&, PluginFault) { ++told; });
    const int64_t now = 1767225600000;
    struct Sweep {
        const char* name;
        int64_t startedAgoMs;
        int64_t at;
        int switchedOff;
        int toldSoFar;
    };
    const Sweep sweeps[] = {
        {"under the limit", 50, now, 0, 0},
        {"past the limit", 500, now, 1, 1},
        {"still wedged at the next sweep", 500, now + 20, 0, 1},
        {"and the one after", 500, now + 40, 0, 1},
    };
    for (const Sweep& w : sweeps) {
        SCOPED_TRACE(w.name);
        health->computes[0].frame.store(nullptr);
        health->computes[0].startMs.store(now - w.startedAgoMs);
        EXPECT_EQ(dog.sweep(w.at), w.switchedOff);
        EXPECT_EQ(told.load(), w.toldSoFar);
    }
    EXPECT_EQ(health->faulted.load(), 1u);
    health->computes[0].startMs.store(0);

    const LoadedPlugin healthy = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_V1, true);
    ASSERT_TRUE(healthy.loaded);
    StudyManager mgr;
    const uint64_t id = mgr.add(healthy.typeId.toStdString());
    mgr.computeAll(testkit::seriesOf(loaderBars()), true);
    ASSERT_FALSE(mgr.find(id)->output.subgraphs.empty());
    EXPECT_EQ(dog.sweep(steadyClockMs() + 3600000), 0);
    EXPECT_EQ(loaderHealthOf(healthy.typeId)->faulted.load(), 0u);
    EXPECT_EQ(told.load(), 1);
}

// A suite of its own, so CTest runs it in a process where no plug-in type has been loaded yet.
class PluginWatchdogStart : public PluginLoaderTest {};

TEST_F(PluginWatchdogStart, RunsNoThreadUntilThePluginTypeLoadsThenEndsAWedgedCompute) {
    ASSERT_TRUE(snapshotPluginHealth().empty()) << "run on its own (ctest does)";
    std::atomic<int> told{0};
    PluginWatchdog dog(std::chrono::milliseconds(20), std::chrono::milliseconds(100),
                       [&](const std::string&, PluginFault) { ++told; });
    EXPECT_FALSE(dog.running()) << "a desk without plug-ins has nothing to watch";
    const LoadedPlugin r = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_SPIN, true);
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(dog.running());
    StudyManager mgr;
    const uint64_t id = mgr.add(r.typeId.toStdString());
    mgr.computeAll(testkit::seriesOf(loaderBars(50)), true); // spins until the watchdog ends it
    EXPECT_TRUE(mgr.find(id)->output.subgraphs.empty());
    EXPECT_EQ(loaderHealthOf(r.typeId)->faulted.load(), 1u);
}

TEST_F(PluginLoaderTest, PromotionMovesOnlyTrustedPendingBuildsOverTheirTarget) {
    const QString dir = box.path("user");
    copyTo(QUORVANE_TEST_PLUGIN_V1, "user/x.so");
    const QString pending = copyTo(QUORVANE_TEST_PLUGIN_V2, "user/x.so.pending");
    const QString stranger = copyTo(QUORVANE_TEST_PLUGIN_V2, "user/y.so.pending");
    EXPECT_EQ(promotePendingStudyPlugins(dir), 0) << "nothing is trusted yet";
    StudyTrust::instance().trust(pending);
    QFile::remove(stranger);
    box.writeFile("user/y.so.pending", "someone else's build");
    EXPECT_EQ(promotePendingStudyPlugins(dir), 1);
    EXPECT_FALSE(QFileInfo::exists(pending));
    EXPECT_EQ(StudyTrust::fileSha256(dir + "/x.so"), StudyTrust::fileSha256(QUORVANE_TEST_PLUGIN_V2));
    EXPECT_TRUE(QFileInfo::exists(dir + "/y.so.pending"));

    box.writeFile("user/_session/run1/obj.o", "x");
    cleanStudySessionCache(dir);
    EXPECT_FALSE(QFileInfo::exists(dir + "/_session"));
    cleanStudySessionCache(dir); // a missing folder is no error
}

TEST_F(PluginLoaderTest, UserFolderFollowsTheEnvironment) {
    box.setEnv("QUORVANE_STUDIES_DIR", box.path("custom/studies").toLocal8Bit());
    EXPECT_EQ(defaultPluginDir(), box.path("custom/studies"));
    EXPECT_TRUE(QFileInfo(box.path("custom/studies")).isDir());
    box.setEnv("QUORVANE_STUDIES_DIR", QByteArray());
    EXPECT_TRUE(defaultPluginDir().endsWith("/studies"));
    EXPECT_EQ(systemPluginDir("/opt/res"), "/opt/res/studies");
}

} // namespace
} // namespace quorvane::studies
