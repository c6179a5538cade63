// The portfolio risk views and the local analytics against the stand-in: the real terminal as a
// child, whose home holds what a trader's earlier sessions left (a paper book of stocks and a
// future, a journal of closed trips with the prices their orders asked), shoots each panel key.
// Bars come from the stand-in's history through the window's own bar feed. Every shot must end
// OK: the picture's body holds the panel's rows, not an empty state. One case per key; the keys
// a run selects are shot by one terminal in one such home.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <optional>
#include <ostream>

#include "PanelShotRun.h"
#include "PanelShotSuite.h"
#include "StandinPanelShots.h"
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
};

void PrintTo(const AnalyticsShot& shot, std::ostream* os) { *os << shot.key; }

const AnalyticsShot kAnalyticsShots[] = {
    {"optionsPayoff", ""},     {"greeksSlide", ""},      {"aggregateGreeks", ""}, {"betaDelta", "SPY"},
    {"concentrationRisk", ""}, {"statArb", "ES"},        {"walkForward", "ES"},   {"todHeatmap", ""},
    {"betaTracker", "SPY"},    {"slippageAnalyzer", ""}, {"riskParity", "ES"},
};

std::optional<switches::PanelShotBatchLine> analyticsLine(const QString& caseName) {
    for (const AnalyticsShot& shot : kAnalyticsShots)
        if (caseName == QLatin1String(shot.key)) {
            switches::PanelShotBatchLine line{QLatin1String(shot.key), {}};
            if (*shot.symbol)
                line.options.append({QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QLatin1String(shot.symbol)});
            return line;
        }
    return std::nullopt;
}

class StandinAnalyticsShot : public ::testing::TestWithParam<AnalyticsShot> {};

TEST_P(StandinAnalyticsShot, PaintsTheTradersBookAndBars) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    shots.prepareHome = [](const QString&) {
        const QString folder = shotDataFolder();
        QDir().mkpath(folder);
        seedPaperBook(folder);
        seedJournal(folder);
    };
    const testkit::PanelShotOutcome run =
        testkit::PanelShotSuite::outcome(&analyticsLine, [shots](const QList<switches::PanelShotBatchLine>& lines) {
            return shootPanels(lines, shots);
        });
    const QString key = QString::fromLatin1(GetParam().key);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(key)))
        << run.standardError.toStdString();
    ASSERT_FALSE(run.picture.isNull());
    testkit::keepPanelShot(run.picture, key);
}

INSTANTIATE_TEST_SUITE_P(PortfolioAndLocalAnalytics, StandinAnalyticsShot, ::testing::ValuesIn(kAnalyticsShots),
                         [](const ::testing::TestParamInfo<AnalyticsShot>& info) {
                             return std::string(info.param.key);
                         });

} // namespace
