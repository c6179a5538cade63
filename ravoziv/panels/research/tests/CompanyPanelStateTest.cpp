// The state table of the company research panels and the fund browser, each against its own
// status form on a real loopback service: a good document painted with LIVE; an empty document;
// an "error" key and a body that is not a JSON object before any data; a failure after data,
// which keeps the data under the panel's stale wording. The panels that ask only while shown are
// shown; the rest ask on their symbol.
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "core/Translation.h"

#include <memory>

#include "ResearchTestKit.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FilingDiffWindow.h"
#include "panels/research/FundBrowserWindow.h"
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

struct StateRow {
    const char* key;
    std::function<QWidget*()> make;
    const char* path;
    standin::DocumentGenerator good;
    bool shown;        // asks only while shown
    bool symbolLinked; // asks when given a symbol
    QString dataText;  // painted only with data
    QString empty;     // after "{}"
    QString errorKey;  // after {"error":"down"} with nothing held
    QString badJson;   // after a body that is not an object, nothing held
    QString stale;     // after a failure while data shows
};

const QString kEm = QStringLiteral(" \u2014 ");

const StateRow kRows[] = {
    {"ownership", [] { return new InstitutionalOwnershipWindow(nullptr); }, InstitutionalOwnershipWindow::kPath,
     &standin::institutionalHoldingsJson, false, true, QStringLiteral("TOP HOLDINGS BY MANAGER"),
     QStringLiteral("No 13F holdings found for AAPL"), QStringLiteral("OFFLINE") + kEm + QStringLiteral("down"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE")},
    {"securityMaster", [] { return new SecurityMasterWindow(nullptr); }, SecurityMasterWindow::kPath,
     &standin::securityMasterJson, false, true, QStringLiteral("IDENTIFIERS"), QStringLiteral("NO DATA"),
     QStringLiteral("OFFLINE - down"), QStringLiteral("OFFLINE - bad json"), QStringLiteral("STALE - ")},
    {"analystRatings", [] { return new AnalystRatingsWindow(nullptr); }, AnalystRatingsWindow::kPath,
     &standin::analystRatingsJson, false, true, QStringLiteral("RECENT RATING CHANGES"), QStringLiteral("NO RATINGS"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("down"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE") + kEm},
    {"darkPool", [] { return new DarkPoolWindow(nullptr, nullptr); }, DarkPoolWindow::kPath, &standin::darkPoolJson,
     true, true, QStringLiteral("UBS ATS"), QStringLiteral("NO ATS PRINTS"), QStringLiteral("down"),
     QStringLiteral("bad json"), QStringLiteral("Error transferring")},
    {"wikiBuzz", [] { return new WikiBuzzWindow(nullptr); }, WikiBuzzWindow::kPath, &standin::wikiBuzzJson, false, true,
     QStringLiteral("PAGEVIEW TREND"), QStringLiteral("NO DATA"), QStringLiteral("OFFLINE - down"),
     QStringLiteral("OFFLINE - bad json"), QStringLiteral("STALE - ")},
    {"fundamentals", [] { return new FundamentalsWindow(nullptr); }, FundamentalsWindow::kPath,
     &standin::fundamentalsJson, false, true, QStringLiteral("PROFITABILITY & HEALTH"), QStringLiteral("NO DATA"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("down"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE") + kEm},
    // The peer table reads no "error" key: such a document is an empty good one.
    {"peerComparison", [] { return new PeerComparisonWindow(nullptr, nullptr); }, PeerComparisonWindow::kPath,
     &standin::peerComparisonJson, true, true, QStringLiteral("MEDIAN"), QStringLiteral("Awaiting peer data..."),
     QStringLiteral("Awaiting peer data..."), QStringLiteral("OFFLINE"), QStringLiteral("STALE")},
    {"capitalReturns", [] { return new CapitalReturnsWindow(nullptr); }, CapitalReturnsWindow::kPath,
     &standin::capitalReturnsJson, false, true, QStringLiteral("DIVIDENDS / SHARE"),
     QStringLiteral("No dividends or buybacks reported for AAPL"),
     QStringLiteral("Couldn't reach the capital-returns feed for AAPL"),
     QStringLiteral("Couldn't reach the capital-returns feed for AAPL"), QStringLiteral("STALE")},
    {"fundBrowser", [] { return new FundBrowserWindow(nullptr); }, FundBrowserWindow::kPath, &standin::fundHoldingsJson,
     true, false, QStringLiteral("APEX SYSTEMS INC"), QStringLiteral("NO ROSTER"), QStringLiteral("down"),
     QStringLiteral("bad json"), QStringLiteral("Error transferring")},
    {"insider", [] { return new InsiderActivityWindow(nullptr); }, InsiderActivityWindow::kPath,
     &standin::insiderActivityJson, false, true, QStringLiteral("% Stake"), QStringLiteral("NO FORM-4 DATA"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("down"),
     QStringLiteral("OFFLINE") + kEm + QStringLiteral("bad json"), QStringLiteral("STALE") + kEm},
    // The 10-K diff reads "data_state" alone: an "error" key is an upstream error, and a body
    // that is not an object its own word.
    {"filingDiff", [] { return new FilingDiffWindow(nullptr); }, FilingDiffWindow::kPath, &standin::filingDiffJson,
     false, true, QStringLiteral("reworded"), QStringLiteral("UPSTREAM ERROR"), QStringLiteral("UPSTREAM ERROR"),
     QStringLiteral("BAD PAYLOAD"), QStringLiteral("STALE") + kEm},
};

class CompanyPanelState : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

// A panel of the row that has asked for AAPL (or its roster) and painted the answer.
std::unique_ptr<QWidget> asked(const StateRow& row) {
    std::unique_ptr<QWidget> panel(row.make());
    shortRetries(panel.get());
    panel->resize(1000, 620);
    if (row.shown)
        panel->show();
    if (row.symbolLinked)
        setSymbol(panel.get(), QStringLiteral("AAPL"));
    return panel;
}

TEST_F(CompanyPanelState, EachPanelAgainstItsStatusForm) {
    for (const StateRow& row : kRows) {
        SCOPED_TRACE(row.key);
        const QString path = QString::fromLatin1(row.path);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const auto before = [&](const QByteArray& body, const QString& expected) {
            backend.service.setReply(path, testkit::HttpReply::json(body));
            std::unique_ptr<QWidget> panel = asked(row);
            EXPECT_TRUE(paintsSoon(panel.get(), expected))
                << body.constData() << " | " << painted(panel.get()).toStdString();
            EXPECT_FALSE(paints(panel.get(), row.dataText));
        };
        before("{}", row.empty);
        before(R"({"error":"down"})", row.errorKey);
        for (const QByteArray& body : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("42")})
            before(body, row.badJson);

        serve(backend.service, path, row.good);
        std::unique_ptr<QWidget> panel = asked(row);
        ASSERT_TRUE(paintsSoon(panel.get(), row.dataText)) << painted(panel.get()).toStdString();
        EXPECT_TRUE(paints(panel.get(), QStringLiteral("LIVE"))) << painted(panel.get()).toStdString();
        backend.service.setReply(path, testkit::HttpReply::json(R"({"error":"down"})", 500));
        askAgain(panel.get());
        EXPECT_TRUE(paintsSoon(panel.get(), row.stale)) << painted(panel.get()).toStdString();
        EXPECT_TRUE(paints(panel.get(), row.dataText)) << "the data stays on screen";
        EXPECT_FALSE(picture(panel.get()).isNull());
        // The server's long reason beside the title leaves the failure word whole, in a long
        // language and at the panel's smallest size too.
        if (row.stale.startsWith(QLatin1String("STALE"))) {
            const QStringList faults = failureWordFaults(panel.get());
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
    }
}

// The peer table says it is connecting until its first answer, not that it is offline.
TEST_F(CompanyPanelState, ThePeerTableConnectsBeforeItsFirstAnswer) {
    PeerComparisonWindow panel(nullptr, nullptr);
    panel.resize(800, 400);
    EXPECT_TRUE(paints(&panel, QStringLiteral("Connecting\u2026"))) << painted(&panel).toStdString();
    EXPECT_FALSE(paints(&panel, QStringLiteral("OFFLINE")));
    panel.onFetchFailed(QStringLiteral("refused"));
    EXPECT_TRUE(paints(&panel, QStringLiteral("OFFLINE")));
}

// A 404 from the service means the company files no dividends or buybacks: "N/A", not OFFLINE.
// The note reads in the trader's language with the symbol in it, not the English note filled in.
TEST_F(CompanyPanelState, CapitalReturnsReadsA404AsNotApplicable) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    backend.service.setReply(QString::fromLatin1(CapitalReturnsWindow::kPath), testkit::HttpReply::withStatus(404));
    CapitalReturnsWindow panel(nullptr);
    panel.resize(700, 400);
    setSymbol(&panel, QStringLiteral("ZZZQ"));
    ASSERT_TRUE(paintsSoon(&panel, QStringLiteral("N/A"))) << painted(&panel).toStdString();
    EXPECT_TRUE(panel.notFound());
    EXPECT_TRUE(paints(&panel, QStringLiteral("No dividend or buyback filings for ZZZQ")));
    const struct {
        const char* code;
        const char* line;
    } cases[] = {{"de", "Keine Dividenden- oder Rückkaufmeldungen für ZZZQ"},
                 {"ja", "ZZZQ の配当・自社株買いの届出はありません"}};
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_TRUE(paints(&panel, QString::fromUtf8(c.line))) << c.code << ": " << painted(&panel).toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    // Another symbol clears it.
    backend.service.setReply(QString::fromLatin1(CapitalReturnsWindow::kPath), testkit::HttpReply::json("{}"));
    setSymbol(&panel, QStringLiteral("MSFT"));
    EXPECT_FALSE(panel.notFound());
    EXPECT_TRUE(paints(&panel, QStringLiteral("Loading MSFT\u2026")));
}

} // namespace
