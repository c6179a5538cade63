// The portfolio risk views and the local analytics against the stand-in: the real terminal as a
// child, once per panel key, whose home holds what a trader's earlier sessions left (a paper
// book of stocks and a future, a journal of closed trips with the prices their orders asked).
// Bars come from the stand-in's history through the window's own bar feed. Every run must end
// OK: the picture's body holds the panel's rows, not an empty state.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <ostream>

#include "PanelShotRun.h"
#include "StandinServer.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

// The folder the shot's terminal keeps its data in, below its home.
QString shotDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvane Trading/Quorvane Ravoziv/harness/panelshot");
}

void seedPaperBook(const QString& folder) {
    PaperTradingEngine book;
    ASSERT_FALSE(book.enablePersistenceAt(folder + QStringLiteral("/paper_state/paper.json")));
    const struct {
        const char* symbol;
        bool buy;
        int qty;
        double price;
    } fills[] = {
        {"AAPL", true, 100, 190.0}, {"MSFT", true, 40, 420.0}, {"ES", true, 2, 5000.0}, {"NVDA", false, 30, 120.0}};
    for (const auto& f : fills) {
        book.submit(QLatin1String(f.symbol), f.buy, f.qty, 0, true);
        book.ingestPrint(QLatin1String(f.symbol), f.price, f.qty, !f.buy, false);
        ASSERT_EQ(book.positionFor(QLatin1String(f.symbol)).quantity, f.buy ? f.qty : -f.qty) << f.symbol;
    }
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/paper_state/paper.json")));
}

void seedJournal(const QString& folder) {
    JournalDb db(folder + QStringLiteral("/journal.db"));
    ASSERT_TRUE(db.open());
    TradeStore store(db);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    int key = 0;
    const auto fill = [&](const char* symbol, const char* side, int qty, double price, double intent, qint64 at) {
        ASSERT_TRUE(store.recordFillAt(QLatin1String(symbol), QLatin1String(side), qty, price, 1.2, QString(), intent,
                                       QStringLiteral("PAPER"), at, QString(), QStringLiteral("seed:%1").arg(++key),
                                       0));
    };
    // Three weeks of round trips at different hours, some filled worse than asked, some better.
    for (int i = 0; i < 18; ++i) {
        const qint64 close = now - qint64(i + 1) * 86400000 * 7 / 6 - qint64(i % 7) * 3600000;
        const bool win = i % 3 != 1;
        const char* symbol = i % 2 ? "ES" : "AAPL";
        const double entry = i % 2 ? 5000.0 + i : 190.0 + i * 0.1;
        const double exit = entry + (win ? 1.0 : -0.75) * (i % 2 ? 2.0 : 0.6);
        fill(symbol, "BUY", i % 2 ? 1 : 50, entry + (i % 4) * 0.05, entry, close - 1800000);
        fill(symbol, "SELL", i % 2 ? 1 : 50, exit, exit + (i % 5 == 0 ? 0.1 : -0.05), close);
    }
}

struct AnalyticsShot {
    const char* key;
    const char* symbol; // awaited bars, or empty
    const char* settleMs;
};

void PrintTo(const AnalyticsShot& shot, std::ostream* os) { *os << shot.key; }

class StandinAnalyticsShot : public ::testing::TestWithParam<AnalyticsShot> {};

TEST_P(StandinAnalyticsShot, PaintsTheTradersBookAndBars) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    const AnalyticsShot shot = GetParam();
    testkit::PanelShotRequest request;
    request.executable = QStringLiteral(QUORVANE_EXE_PATH);
    request.panelKey = QString::fromLatin1(shot.key);
    request.backendUrl = server.backendUrl();
    request.gatewayUrl = server.gatewayUrl();
    request.settleMs = QString::fromLatin1(shot.settleMs);
    request.fetchWaitMs = QStringLiteral("15000");
    request.extra = {{QStringLiteral("QUORVANE_WS_TOKEN"), QString()},
                     {QStringLiteral("QUORVANE_PANEL_FIXTURES"), QString()},
                     {QStringLiteral("QUORVANE_SHOT_NO_NET"), QString()},
                     {QStringLiteral("QUORVANE_PANELSHOT_JSON"), QString()},
                     {QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QString::fromLatin1(shot.symbol)}};
    request.prepareHome = [](const QString&) {
        const QString folder = shotDataFolder();
        QDir().mkpath(folder);
        seedPaperBook(folder);
        seedJournal(folder);
    };
    const testkit::PanelShotOutcome run = testkit::runPanelShot(request, 120000);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(request.panelKey)))
        << run.standardError.toStdString();
    ASSERT_FALSE(run.picture.isNull());
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("standin_panel_shots"));
    QDir().mkpath(dir);
    run.picture.save(dir + QStringLiteral("/%1.png").arg(request.panelKey));
}

INSTANTIATE_TEST_SUITE_P(
    PortfolioAndLocalAnalytics, StandinAnalyticsShot,
    ::testing::Values(AnalyticsShot{"optionsPayoff", "", "800"}, AnalyticsShot{"greeksSlide", "", "3000"},
                      AnalyticsShot{"aggregateGreeks", "", "3000"}, AnalyticsShot{"betaDelta", "SPY", "9000"},
                      AnalyticsShot{"concentrationRisk", "", "4000"}, AnalyticsShot{"statArb", "ES", "4000"},
                      AnalyticsShot{"walkForward", "ES", "2000"}, AnalyticsShot{"todHeatmap", "", "1500"},
                      AnalyticsShot{"betaTracker", "SPY", "4000"}, AnalyticsShot{"slippageAnalyzer", "", "1500"},
                      AnalyticsShot{"riskParity", "ES", "4000"}),
    [](const ::testing::TestParamInfo<AnalyticsShot>& info) { return std::string(info.param.key); });

} // namespace
