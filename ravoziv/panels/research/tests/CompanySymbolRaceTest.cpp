// A company panel shows only the company it asked for: an AAPL answer still on its way when the
// symbol moves to a futures contract, to nothing, or (for the panels that ask only while shown)
// to another company while hidden, never lands, and no chart mark leaves for it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "Deadlines.h"
#include "RequestsOut.h"
#include "ResearchTestKit.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FilingDiffWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/SecurityMasterWindow.h"
#include "panels/research/WikiBuzzWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::researchtest;
using namespace quorvane::paneltest;

namespace {

struct RaceRow {
    const char* key;
    std::function<QWidget*()> make;
    const char* path;
    standin::DocumentGenerator good;
    QString dataText;  // painted only with data
    const char* marks; // the panel's chart-mark signal, or null
};

const RaceRow kRaceRows[] = {
    {"ownership", [] { return new InstitutionalOwnershipWindow(nullptr); }, InstitutionalOwnershipWindow::kPath,
     &standin::institutionalHoldingsJson, QStringLiteral("TOP HOLDINGS BY MANAGER"),
     SIGNAL(ownershipMarkReady(QString, qint64, qint64, double))},
    {"securityMaster", [] { return new SecurityMasterWindow(nullptr); }, SecurityMasterWindow::kPath,
     &standin::securityMasterJson, QStringLiteral("IDENTIFIERS"), nullptr},
    {"analystRatings", [] { return new AnalystRatingsWindow(nullptr); }, AnalystRatingsWindow::kPath,
     &standin::analystRatingsJson, QStringLiteral("RECENT RATING CHANGES"), nullptr},
    {"wikiBuzz", [] { return new WikiBuzzWindow(nullptr); }, WikiBuzzWindow::kPath, &standin::wikiBuzzJson,
     QStringLiteral("PAGEVIEW TREND"), nullptr},
    {"fundamentals", [] { return new FundamentalsWindow(nullptr); }, FundamentalsWindow::kPath,
     &standin::fundamentalsJson, QStringLiteral("PROFITABILITY & HEALTH"), nullptr},
    {"capitalReturns", [] { return new CapitalReturnsWindow(nullptr); }, CapitalReturnsWindow::kPath,
     &standin::capitalReturnsJson, QStringLiteral("DIVIDENDS / SHARE"),
     SIGNAL(buybackMarksReady(QString, QList<QPair<qint64, qint64>>))},
    {"insider", [] { return new InsiderActivityWindow(nullptr); }, InsiderActivityWindow::kPath,
     &standin::insiderActivityJson, QStringLiteral("% Stake"),
     SIGNAL(insiderMarksReady(QString, QList<QPair<qint64, int>>))},
    {"filingDiff", [] { return new FilingDiffWindow(nullptr); }, FilingDiffWindow::kPath, &standin::filingDiffJson,
     QStringLiteral("reworded"), nullptr},
};

class CompanySymbolRace : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

// AAPL is answered half a second late; everything else at once.
int aaplLate(const testkit::HttpRequestRecord& r) { return r.queryItem(QStringLiteral("symbol")) == "AAPL" ? 200 : 0; }

TEST_F(CompanySymbolRace, ALateAnswerNeverLandsUnderTheNextSymbol) {
    for (const RaceRow& row : kRaceRows) {
        SCOPED_TRACE(row.key);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const QString path = QString::fromLatin1(row.path);
        serve(backend.service, path, row.good, &aaplLate);
        std::unique_ptr<QWidget> panel(row.make());
        panel->resize(1000, 620);
        std::unique_ptr<QSignalSpy> marks;
        if (row.marks)
            marks = std::make_unique<QSignalSpy>(panel.get(), row.marks);

        setSymbol(panel.get(), QStringLiteral("AAPL"));
        ASSERT_TRUE(backend.service.waitForRequests(1));
        setSymbol(panel.get(), QStringLiteral("ESZ5"));
        setSymbol(panel.get(), QString());
        // The AAPL answer has come and gone: its reply ended, and its end was handled then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(*panel) == 0; }, testkit::kMustHappenMs));
        EXPECT_FALSE(paints(panel.get(), row.dataText)) << painted(panel.get()).toStdString();
        EXPECT_FALSE(paints(panel.get(), QStringLiteral("Apple")));
        if (marks)
            EXPECT_EQ(marks->size(), 0) << "no mark for a company no longer shown";
        EXPECT_EQ(backend.service.requestsFor(path).size(), 1) << "a futures contract is never asked for";

        setSymbol(panel.get(), QStringLiteral("MSFT"));
        ASSERT_TRUE(paintsSoon(panel.get(), row.dataText)) << painted(panel.get()).toStdString();
        if (marks) {
            ASSERT_EQ(marks->size(), 1);
            EXPECT_EQ(marks->first().first().toString(), QStringLiteral("MSFT"));
        }
    }
}

// The panels that ask only while shown: a symbol change while hidden sends nothing and drops the
// answer on its way; the next show asks for the new symbol, which leaves as one query value.
TEST_F(CompanySymbolRace, HiddenPanelsAskNothingAndAShowRefetches) {
    struct Row {
        const char* key;
        std::function<QWidget*()> make;
        const char* path;
        standin::DocumentGenerator good;
        QString dataText;
    };
    const Row rows[] = {
        {"darkPool", [] { return new DarkPoolWindow(nullptr, nullptr); }, DarkPoolWindow::kPath, &standin::darkPoolJson,
         QStringLiteral("UBS ATS")},
        {"peerComparison", [] { return new PeerComparisonWindow(nullptr, nullptr); }, PeerComparisonWindow::kPath,
         &standin::peerComparisonJson, QStringLiteral("MEDIAN")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const QString path = QString::fromLatin1(row.path);
        serve(backend.service, path, row.good, &aaplLate);
        std::unique_ptr<QWidget> panel(row.make());
        panel->resize(1000, 620);
        setSymbol(panel.get(), QStringLiteral("MSFT"));
        askAgain(panel.get());
        EXPECT_EQ(testkit::requestsOut(*panel), 0) << "hidden, nothing asked";
        EXPECT_EQ(backend.service.requestCount(), 0) << "hidden, nothing asked";

        panel->show();
        ASSERT_TRUE(paintsSoon(panel.get(), row.dataText));
        ASSERT_EQ(backend.service.requestCount(), 1) << "a show asks at once";
        setSymbol(panel.get(), QStringLiteral("AAPL"));
        ASSERT_TRUE(backend.service.waitForRequests(2));
        panel->hide();
        setSymbol(panel.get(), QStringLiteral("BRK B&x=1"));
        // Once nothing is out, the AAPL answer was handled and every request asked was heard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(*panel) == 0; }, testkit::kMustHappenMs));
        EXPECT_EQ(backend.service.requestCount(), 2) << "a change while hidden asks nothing";
        EXPECT_FALSE(paints(panel.get(), row.dataText)) << "the AAPL answer was dropped";

        panel->show();
        ASSERT_TRUE(backend.service.waitForRequests(3));
        const testkit::HttpRequestRecord last = backend.service.requests().last();
        EXPECT_EQ(last.queryItem(QStringLiteral("symbol")), QStringLiteral("BRK B&X=1")) << last.target.toStdString();
        EXPECT_TRUE(last.queryItem(QStringLiteral("x")).isEmpty());
        if (QLatin1String(row.key) == QLatin1String("peerComparison"))
            EXPECT_EQ(last.queryItem(QStringLiteral("limit")), QStringLiteral("10"));
    }
}

} // namespace
