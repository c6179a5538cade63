// The engine's self-checks pass on the built-in catalog and fail when a broken study is
// registered, and the market-data self-check passes on the real feed and callbacks.
#include "studies/Study.h"
#include "studies/StudyMarketSelfCheck.h"
#include "studies/StudyRegistry.h"
#include "studies/StudySelfChecks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorvane::studies {
namespace {

// Its members are never ready: the member check must call that out.
class SelfCheckBrokenMembers final : public Study {
public:
    explicit SelfCheckBrokenMembers(bool healthy) : m_healthy(healthy) {}
    const char* typeId() const override { return "test_selfcheck_broken"; }
    const char* displayName() const override { return "Broken"; }
    int defaultTarget() const override { return 1; }
    bool hasBespokeMembers() const override { return !m_healthy; }
    bool bespokeMembersReady() const override { return m_healthy; }
    std::vector<InputSpec> inputs() const override { return {}; }
    void compute(const BarSeries& s, size_t, StudyOutput& out) override {
        out.subgraphs.assign(1, Subgraph{});
        out.subgraphs[0].name = "x";
        // The broken build differs between the chart's path and the worker's.
        static int calls = 0;
        out.subgraphs[0].values.assign(s.count, m_healthy ? 1.0 : double(++calls));
    }

private:
    bool m_healthy;
};

void selfCheckRegister(bool healthy) {
    StudyMeta m;
    m.typeId = "test_selfcheck_broken";
    m.displayName = "Broken";
    m.category = "Test";
    m.replaceable = true;
    m.factory = [healthy] { return std::make_unique<SelfCheckBrokenMembers>(healthy); };
    StudyRegistry::instance().registerStudy(std::move(m), true);
}

class StudySelfChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }
    QTemporaryDir dir;
    QString previous;
};

TEST_F(StudySelfChecksTest, BuiltInCatalogPassesAndABrokenStudyFailsBothChecks) {
    selfCheckRegister(true);
    // Other tests of this executable register types of their own when it runs as one process;
    // the passing run is judged on the built-in catalog (plus the healthy test type) only.
    const bool pristine = StudyRegistry::instance().catalog().size() == builtinStudyCatalog().size() + 1;
    if (!pristine)
        GTEST_SKIP() << "the registry holds types other tests added";
    testing::internal::CaptureStdout();
    EXPECT_EQ(testBuiltinStudies(), 0);
    EXPECT_EQ(testStudyMemberCrossing(), 0);
    const std::string good = testing::internal::GetCapturedStdout();
    EXPECT_NE(good.find("STUDYTEST PASSED (0 failures)"), std::string::npos) << good;
    EXPECT_NE(good.find("STUDYPARITY PASSED"), std::string::npos);
    EXPECT_NE(good.find("STUDYCTX PASSED"), std::string::npos) << good;
    EXPECT_NE(good.find("STUDYMEMBERS PASSED"), std::string::npos) << good;
    EXPECT_TRUE(QFile::exists(dir.filePath("studymembers_diag.txt")));

    selfCheckRegister(false);
    testing::internal::CaptureStdout();
    EXPECT_NE(testBuiltinStudies(), 0);
    EXPECT_GT(testStudyMemberCrossing(), 0);
    const std::string bad = testing::internal::GetCapturedStdout();
    EXPECT_NE(bad.find("STUDYPARITY test_selfcheck_broken FAIL"), std::string::npos) << bad;
    EXPECT_NE(bad.find("STUDYMEMBERS test_selfcheck_broken onthread=0"), std::string::npos) << bad;
    selfCheckRegister(true);
}

TEST_F(StudySelfChecksTest, RecomputeGateReportNamesItsSevenCases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(testStudyRecomputeGate(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("STUDYVER failed worker result falls back to sync"), std::string::npos);
    EXPECT_NE(out.find("STUDYVER PASSED (0 failures)"), std::string::npos);

    // A case its checker refuses is reported as failed and counted, in the line and the file.
    testing::internal::CaptureStdout();
    EXPECT_EQ(testStudyRecomputeGate([](int index) { return index != 1 && index != 6; }), 2);
    const std::string failed = testing::internal::GetCapturedStdout();
    for (int i = 0; i < kStudyRecomputeGateCases; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "STUDYVER %-44s %s\n", studyRecomputeGateCaseName(i),
                      i == 1 || i == 6 ? "FAIL" : "PASS");
        EXPECT_NE(failed.find(line), std::string::npos) << line;
    }
    EXPECT_NE(failed.find("STUDYVER FAILED (2 failures)"), std::string::npos) << failed;
    QFile diag(QStringLiteral("studyver_diag.txt"));
    ASSERT_TRUE(diag.open(QIODevice::ReadOnly));
    EXPECT_EQ(diag.readAll(), QByteArray("STUDYVER FAILED: 2 failures\n"));
}

TEST_F(StudySelfChecksTest, MarketDataCheckPassesOnTheRealFeed) {
    testing::internal::CaptureStderr();
    const int failures = testStudyMarketApi();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failures, 0) << err;
}

} // namespace
} // namespace quorvane::studies
