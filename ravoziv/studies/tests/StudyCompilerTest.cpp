// The compiler with fake compilers (warnings, no output, killed, not startable, missing) and
// the real one: the template study is built, trusted, loaded and draws what the built-in
// simple moving average draws.
#include "studies/PluginGuard.h"
#include "studies/PluginLoader.h"
#include "studies/StudyCompiler.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/StudyTrust.h"

#include "Sandbox.h"
#include "StudyTestKit.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

// Gives each test its own folders through environment variables and turns the compiler's
// asynchronous result into a return value. A test sets the toolchain variable, creates its
// StudyCompiler and calls build, in that order, because the compiler search is cached inside the
// object.
class StudyCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.setEnv("QUORVANE_STUDIES_DIR", box.path("studies").toLocal8Bit());
        box.setEnv("QUORVANE_SDK_DIR", (QStringLiteral(QUORVANE_STUDIES_SOURCE_DIR) + "/sdk").toLocal8Bit());
        box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", QByteArray());
        // The trust store is one object for the whole process, so it is reset and pointed at this
        // test's folder here, and reset again in TearDown to keep one test's entries from reaching
        // the next.
        StudyTrust::instance().resetForTest();
        StudyTrust::instance().setManifestDir(box.path("appdata"));
    }
    void TearDown() override { StudyTrust::instance().resetForTest(); }

    // A stand-in compiler: a shell script with `body` after the output path was found.
    QString fake(const char* name, const char* body, const char* interpreter = "/bin/sh") {
        // The loop remembers the previous argument and takes the one that follows -o as the output
        // path, so body can write to $out. The interpreter goes into the first line of the script,
        // which lets a case name one that does not exist and get a file that cannot be started.
        const QString path = box.writeFile(QStringLiteral("bin/%1").arg(name),
                                           QByteArray("#!") + interpreter +
                                               "\nout=''; prev=''\nfor a in \"$@\"; do if [ \"$prev\" = -o ]; then "
                                               "out=\"$a\"; fi; prev=\"$a\"; done\n" +
                                               body + "\n");
        // Without the execute permission the system would refuse to start any of the scripts.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    CompileResult build(StudyCompiler& c, const QString& name, int waitMs = 10000) {
        // The spy must exist before compile is called, since a build that fails early may emit
        // finished before compile returns.
        QSignalSpy spy(&c, &StudyCompiler::finished);
        c.compile(StudyCompiler::templateSource(), name);
        // wait only sees signals that arrive after it is called; with the result already in the
        // spy it would sit out the whole timeout.
        if (spy.isEmpty())
            spy.wait(waitMs);
        EXPECT_EQ(spy.size(), 1);
        EXPECT_FALSE(c.busy());
        // After a timeout the spy is empty, so a default result is returned instead of reading an
        // entry that is not there.
        return spy.isEmpty() ? CompileResult{} : spy.at(0).at(0).value<CompileResult>();
    }
    ::quorvane::testkit::Sandbox box;
};

// Spaces and punctuation become underscores, a leading digit gets one in front, an empty name
// falls back to a fixed one, and letters outside ASCII are kept.
TEST_F(StudyCompilerTest, StudyNamesBecomeFileNames) {
    EXPECT_EQ(StudyCompiler::studyFileName("9 lives"), "_9_lives");
    EXPECT_EQ(StudyCompiler::studyFileName("my sma!"), "my_sma_");
    EXPECT_EQ(StudyCompiler::studyFileName(""), "study");
    EXPECT_EQ(StudyCompiler::studyFileName(QString::fromUtf8("d\u00e9lta")), QString::fromUtf8("d\u00e9lta"));
}

TEST_F(StudyCompilerTest, ToolchainSearchHonoursTheEnvironment) {
    StudyCompiler c;
    const QString f = fake("clang++", "exit 0");
    // The variable may name a folder, as here, or the compiler file itself, as in the tests of
    // compiler outcomes.
    box.setEnv("QUORVANE_STUDY_TOOLCHAIN", box.path("bin").toLocal8Bit());
    EXPECT_EQ(c.findClang(), f) << "a folder holding the compiler directly";
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", "1");
    EXPECT_EQ(c.findClang(), f) << "cached until rechecked";
    // The search result is held until this call, so a changed environment has no effect on an
    // existing StudyCompiler before it.
    c.recheckToolchain();
    EXPECT_FALSE(c.toolchainReady());
    box.setEnv("QUORVANE_FORCE_NO_TOOLCHAIN", QByteArray());
    box.setEnv("QUORVANE_SDK_DIR", box.path("nosdk").toLocal8Bit());
    c.recheckToolchain();
    // A build that cannot begin still reports through finished exactly once, which build checks,
    // and carries its reason in the log.
    const CompileResult r = build(c, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.log.startsWith("Study SDK header not found")) << "the SDK is reported before the compiler";
}

TEST_F(StudyCompilerTest, OutcomesOfFakeCompilers) {
    struct Case {
        const char* name;
        const char* body;
        const char* interpreter;
        bool ok;
        const char* logPart;
    };
    // Success takes both a zero exit status and an output file. "nothing" exits with 0 but writes
    // no file, and "killed" writes the file but ends by a signal, so both fail. "quiet" prints
    // nothing and gets a log text supplied by StudyCompiler.
    const Case cases[] = {
        {"warns", "echo 'warning: unused x'; printf lib > \"$out\"; exit 0", "/bin/sh", true, "warning: unused x"},
        {"quiet", "printf lib > \"$out\"; exit 0", "/bin/sh", true, "Compiled OK."},
        {"nothing", "echo done; exit 0", "/bin/sh", false, "done"},
        {"errors", "echo 'error: nope'; exit 1", "/bin/sh", false, "error: nope"},
        {"killed", "printf lib > \"$out\"; kill -9 $$", "/bin/sh", false, ""},
        {"unstartable", "exit 0", "/nonexistent/interpreter", false, "Could not start the compiler"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        box.setEnv("QUORVANE_STUDY_TOOLCHAIN", fake(k.name, k.body, k.interpreter).toLocal8Bit());
        // A new object for each case searches for the toolchain again and restarts its build
        // counter. That is why every successful case expects __h1 first, although the sandbox
        // still holds the files of the case before.
        StudyCompiler c;
        const CompileResult r = build(c, "my study");
        EXPECT_EQ(r.ok, k.ok) << r.log.toStdString();
        EXPECT_TRUE(r.log.contains(QString::fromUtf8(k.logPart))) << r.log.toStdString();
        EXPECT_EQ(r.dllPath.isEmpty(), !k.ok);
        if (k.ok) {
            EXPECT_TRUE(r.dllPath.endsWith("/_session/my_study__h1.so")) << r.dllPath.toStdString();
            // Besides the library for this session, a successful build leaves a copy under the
            // plain study name, waiting to be promoted at a later start.
            EXPECT_TRUE(QFileInfo::exists(box.path("studies/my_study.so.pending")));
            // The next build of the same compiler gets a name of its own.
            EXPECT_TRUE(build(c, "my study").dllPath.endsWith("__h2.so"));
        }
        EXPECT_TRUE(QFileInfo::exists(box.path("studies/src/my_study/my_study.cpp")));
    }
    box.setEnv("QUORVANE_STUDY_TOOLCHAIN", box.path("bin/missing").toLocal8Bit());
    StudyCompiler none;
    const CompileResult r = build(none, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.log.startsWith("No C++ compiler found"));
}

TEST_F(StudyCompilerTest, TheTemplateBuiltByTheRealCompilerDrawsTheBuiltInAverage) {
    box.setEnv("QUORVANE_STUDY_TOOLCHAIN", QByteArray());
    StudyCompiler c;
    // With the variable empty the search looks for a compiler installed on the machine; a machine
    // without one skips the test and does not fail it.
    if (!c.toolchainReady())
        GTEST_SKIP() << "no C++ compiler on this machine";
    guard::setHasSehForTest(1);
    // A real compilation takes far longer than a script, hence a wait of up to 60 seconds in place
    // of 10.
    const CompileResult built = build(c, "My SMA", 60000);
    ASSERT_TRUE(built.ok) << built.log.toStdString();
    // Admission puts the type into the process-wide registry, which is what lets the manager below
    // create it by its id. The type also stays visible to tests that run later in the same
    // process.
    const LoadedPlugin loaded = admitStudyPluginFile(StudyRegistry::instance(), built.dllPath);
    ASSERT_TRUE(loaded.loaded) << loaded.message.toStdString();
    // The name "My SMA" ends up in two forms: my_sma as the type id and My_SMA as the file name.
    EXPECT_EQ(loaded.typeId, "my_sma");
    EXPECT_TRUE(StudyTrust::instance().isTrusted(built.dllPath));
    // The pending copy holds the same bytes, so the next start promotes it.
    EXPECT_EQ(promotePendingStudyPlugins(box.path("studies")), 1);
    EXPECT_TRUE(QFileInfo::exists(box.path("studies/My_SMA.so")));

    std::vector<double> closes;
    for (int i = 0; i < 5000; ++i)
        closes.push_back(4000 + 30 * std::sin(i * 0.01) + (i % 7) * 0.25);
    const auto bars = testkit::closes(closes);
    StudyManager mgr;
    const uint64_t mine = mgr.add("my_sma");
    const uint64_t sma = mgr.add("sma");
    mgr.computeAll(testkit::seriesOf(bars), true);
    const auto& a = mgr.find(mine)->output.subgraphs.at(0).values;
    const auto& b = mgr.find(sma)->output.subgraphs.at(0).values;
    // The loop reads b with the indexes of a, so unequal lengths have to stop the test here.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // NaN is not equal or near to anything, itself included, so the bars before the first full
        // average need a check of their own. It also requires both averages to start on the same
        // bar.
        if (std::isnan(b[i]))
            ASSERT_TRUE(std::isnan(a[i])) << i;
        else
            ASSERT_NEAR(a[i], b[i], 1e-9) << i;
    }
}

} // namespace
} // namespace quorvane::studies
