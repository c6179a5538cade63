// The company request helper and the symbol race of the three company panels: the request
// form of a symbol, its query encoding, the reply check, and, against a real loopback service
// with one company answered late, that nothing of the late company ever shows under the next
// one, whether the panel was shown or hidden when the symbol changed.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include <functional>
#include <memory>

#include "FilingsTestKit.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/kit/CompanyRequest.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::filingstest;
using namespace quorvane::paneltest;

namespace {

TEST(CompanyRequest, RequestSymbolAndQueryAndReplyCheck) {
    const struct {
        const char* symbol;
        const char* request;
    } forms[] = {
        {"brk.b", "BRK"}, {" nvda ", "NVDA"}, {".X", ".X"}, {"", ""}, {"RDS.A.B", "RDS"}, {"es", "ES"},
    };
    for (const auto& f : forms)
        EXPECT_EQ(company::requestSymbol(QString::fromUtf8(f.symbol)), QString::fromUtf8(f.request)) << f.symbol;

    SymbolBus bus;
    EXPECT_EQ(company::startingSymbol(nullptr), QStringLiteral("NVDA"));
    EXPECT_EQ(company::startingSymbol(&bus), QStringLiteral("NVDA"));
    bus.setSymbol(QStringLiteral("AAPL"));
    EXPECT_EQ(company::startingSymbol(&bus), QStringLiteral("AAPL"));

    // Each value comes back whole through the query, delimiters and all.
    const QString path = company::pathWithQuery(
        QStringLiteral("/api/panels/x"),
        {{QStringLiteral("symbol"), QStringLiteral("A&B=C#D+E F%G")}, {QStringLiteral("dir"), QStringLiteral("asc")}});
    EXPECT_TRUE(path.startsWith(QStringLiteral("/api/panels/x?symbol=")));
    EXPECT_FALSE(path.contains(QLatin1Char('#')));
    EXPECT_FALSE(path.contains(QLatin1Char(' ')));
    const QUrlQuery back{QUrl(path)};
    EXPECT_EQ(back.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded), QStringLiteral("A&B=C#D+E F%G"));
    EXPECT_EQ(back.queryItemValue(QStringLiteral("dir")), QStringLiteral("asc"));

    const struct {
        const char* reply;
        const char* current;
        bool matches;
    } checks[] = {
        {"brk", "BRK.B", true}, {"BRK.B", "BRK.B", false}, {"msft", "MSFT", true},
        {"", "NVDA", false},    {"AAPL", "MSFT", false},   {".x", ".X", true},
    };
    for (const auto& c : checks)
        EXPECT_EQ(company::payloadMatches(QString::fromUtf8(c.reply), QString::fromUtf8(c.current)), c.matches)
            << c.reply << " for " << c.current;
}

// One company panel in the race: how it is built and what of a company it shows.
struct RaceRow {
    const char* name;
    std::function<QWidget*(SymbolBus*)> make;
    // A figure only that company's replies give, or an empty text while it shows none.
    std::function<QString(QWidget*)> shown;
    std::function<QString(const QString&)> expected;
};

QString financialsFigure(const QJsonObject& doc) {
    return QString::number(doc.value("rows").toArray().at(0).toObject().value("values").toArray().at(0).toDouble(), 'f',
                           0);
}

const RaceRow kRaceRows[] = {
    {"financials", [](SymbolBus* bus) { return new FinancialsSheetWindow(nullptr, bus); },
     [](QWidget* w) {
         const auto* p = static_cast<FinancialsSheetWindow*>(w);
         return p->rows().isEmpty() ? QString() : QString::number(p->rows().first().values.value(0), 'f', 0);
     },
     [](const QString& s) { return financialsFigure(documentFor(&standin::financialsJson, s)); }},
    {"scorecard", [](SymbolBus* bus) { return new StockScorecardWindow(nullptr, bus); },
     [](QWidget* w) {
         const auto* p = static_cast<StockScorecardWindow*>(w);
         return p->tests().isEmpty() ? QString() : p->companyName();
     },
     [](const QString& s) { return documentFor(&standin::stockScorecardJson, s).value("name").toString(); }},
    {"blueprint", [](SymbolBus* bus) { return new CorporateBlueprintWindow(nullptr, bus); },
     [](QWidget* w) {
         const auto* p = static_cast<CorporateBlueprintWindow*>(w);
         QString out = p->data().name;
         if (p->data().lastPrice > 0)
             out += QString::number(p->data().lastPrice, 'f', 2);
         if (!p->data().holders.isEmpty())
             out += p->data().holders.first().manager;
         return out;
     },
     [](const QString& s) {
         return documentFor(&standin::corporateBlueprintJson, s).value("identity").toObject().value("name").toString() +
                QString::number(quotePrice(s), 'f', 2) + QStringLiteral("Vanguard Group Inc");
     }},
};

class CompanyRace : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kFilingsNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_F(CompanyRace, ALateCompanyNeverShowsUnderTheNextOne) {
    for (const RaceRow& row : kRaceRows) {
        SCOPED_TRACE(row.name);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        serveCompanies(backend.service, {{QStringLiteral("AAPL"), 500}});
        SymbolBus bus;
        bus.setSymbol(QStringLiteral("AAPL"));
        std::unique_ptr<QWidget> panel(row.make(&bus));
        shortRetries(panel.get());
        panel->resize(1000, 600);
        panel->show();
        ASSERT_TRUE(requestOnTheWire(panel.get())) << "the shown panel asks for AAPL";

        // Shown: MSFT is asked while AAPL is still on its way; AAPL's answer comes last.
        bus.setSymbol(QStringLiteral("MSFT"));
        ASSERT_TRUE(answered(panel.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(row.shown(panel.get()).toStdString(), row.expected(QStringLiteral("MSFT")).toStdString());
        EXPECT_NE(row.shown(panel.get()).toStdString(), row.expected(QStringLiteral("AAPL")).toStdString());
        EXPECT_FALSE(paints(panel.get(), QStringLiteral("Apple")));

        // Hidden: AAPL is asked, the panel is hidden, and TSLA comes before AAPL's answer. No
        // request goes out for TSLA, and AAPL's late answer is not taken for it.
        bus.setSymbol(QStringLiteral("AAPL"));
        ASSERT_TRUE(requestOnTheWire(panel.get()));
        panel->hide();
        bus.setSymbol(QStringLiteral("TSLA"));
        ASSERT_TRUE(answered(panel.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(row.shown(panel.get()).toStdString(), "") << "nothing of AAPL under TSLA";
        EXPECT_FALSE(paints(panel.get(), QStringLiteral("Apple")));
        EXPECT_TRUE(backend.service.requests().size() > 0);
        for (const testkit::HttpRequestRecord& r : backend.service.requests())
            EXPECT_FALSE(r.target.contains(QStringLiteral("TSLA"))) << "a hidden panel asks nothing";

        // The next show asks for TSLA and shows it.
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
        ASSERT_TRUE(answered(panel.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(row.shown(panel.get()).toStdString(), row.expected(QStringLiteral("TSLA")).toStdString());
    }
}

} // namespace
