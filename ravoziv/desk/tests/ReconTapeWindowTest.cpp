// The recon tape: 500 rows kept with the newest on top, the size and side filters over a real
// view (in any language the side is shown in), the exact symbol rule, bad prints dropped, and a
// symbol change clearing the tape.
#include "desk/ReconTapeWindow.h"

#include "DeskTestKit.h"
#include "core/Translation.h"
#include "shell/SymbolBus.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTableView>

#include <cmath>
#include <string>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// Each test builds its own window and feeds it through ingestTrade, so no live feed is involved.
// The last argument is true for a buy and false for a sell. Rows are read at two levels: model()
// holds what the tape keeps, view()->model() what the filters let through.
class ReconTape : public DeskTest {};

} // namespace

TEST_F(ReconTape, KeepsTheNewestFiveHundred) {
    ReconTapeWindow tape(nullptr, nullptr);
    // One print over the cap, so exactly one row must go. The size equals the loop counter, which
    // makes column 2 name the print a row came from: 501 on top, 2 at the bottom. Print 501 is
    // odd, hence a sell, at 5000 + 501 × 0.25 = 5125.25.
    for (int i = 1; i <= 501; ++i)
        tape.ingestTrade(QStringLiteral("ES"), 5000 + i * 0.25, i, i % 2 == 0);
    EXPECT_EQ(tape.model()->rowCount(), 500);
    EXPECT_EQ(tape.view()->model()->rowCount(), 500);
    EXPECT_EQ(tape.model()->index(0, 2).data().toString(), QStringLiteral("501"));
    EXPECT_EQ(tape.model()->index(499, 2).data().toString(), QStringLiteral("2")) << "the first print is gone";
    EXPECT_EQ(tape.model()->index(0, 1).data().toString(), QStringLiteral("5125.25"));
    EXPECT_EQ(tape.model()->index(0, 3).data().toString(), QStringLiteral("SELL"));
}

TEST_F(ReconTape, SizeAndSideFilters) {
    ReconTapeWindow tape(nullptr, nullptr);
    // The sizes straddle the minimum set below: 9.5 falls just under 10, and 10 itself must pass,
    // so the limit is inclusive and fractions are not rounded up to it.
    tape.ingestTrade(QStringLiteral("ES"), 5000, 9.5, true);
    tape.ingestTrade(QStringLiteral("ES"), 5000.25, 10, false);
    tape.ingestTrade(QStringLiteral("ES"), 5000.5, 25, true);
    QAbstractItemModel* shown = tape.view()->model();
    tape.minSizeBox()->setValue(10);
    EXPECT_EQ(shown->rowCount(), 2) << "9.5 hidden, 10 shown";
    // Back to no minimum, so the side filter is judged alone: the 9.5 buy counts again beside the
    // 25.
    tape.minSizeBox()->setValue(0);
    tape.sideBox()->setCurrentIndex(1);
    ASSERT_EQ(shown->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(shown->index(r, 3).data().toString(), QStringLiteral("BUY"));
    // With buys selected this sell is kept but not shown. Choosing sells must then bring up two
    // rows, sizes 10 and 3, and lifting the filter all four.
    tape.ingestTrade(QStringLiteral("ES"), 5001, 3, false); // arrives while hidden
    tape.sideBox()->setCurrentIndex(2);
    EXPECT_EQ(shown->rowCount(), 2);
    tape.sideBox()->setCurrentIndex(0);
    EXPECT_EQ(shown->rowCount(), 4);
}

TEST_F(ReconTape, TheSideFilterHoldsWhenTheSideIsShownTranslated) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    // The test supplies its own words, so the expected texts do not depend on the application's
    // Spanish table.
    i18n_testing::overrideTables(
        {{QStringLiteral("es"),
          {{QStringLiteral("BUY"), QStringLiteral("COMPRA")}, {QStringLiteral("SELL"), QStringLiteral("VENTA")}}}});
    setCurrentLocale(QStringLiteral("es"));
    ReconTapeWindow tape(nullptr, nullptr);
    tape.ingestTrade(QStringLiteral("ES"), 5000, 5, true);
    tape.ingestTrade(QStringLiteral("ES"), 5000.25, 6, false);
    tape.ingestTrade(QStringLiteral("ES"), 5000.5, 7, true);
    QAbstractItemModel* shown = tape.view()->model();
    // The side is chosen by index, while the cells read COMPRA and VENTA. A filter that matched
    // the displayed text against BUY would find no rows here.
    tape.sideBox()->setCurrentIndex(1);
    ASSERT_EQ(shown->rowCount(), 2) << "buys only";
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(shown->index(r, 3).data().toString(), QStringLiteral("COMPRA"));
    tape.sideBox()->setCurrentIndex(2);
    ASSERT_EQ(shown->rowCount(), 1) << "sells only";
    EXPECT_EQ(shown->index(0, 3).data().toString(), QStringLiteral("VENTA"));
    // Locale and word tables are set outside the window and do not go away with it, so they are
    // put back here.
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

TEST_F(ReconTape, SymbolRulesAndBadPrints) {
    SymbolBus bus;
    ReconTapeWindow tape(nullptr, &bus);
    EXPECT_EQ(tape.symbol(), QStringLiteral("ES"));
    // Three refusals, each differing from the accepted print below in one respect: a contract
    // month instead of the bare symbol, a zero price, a zero size.
    tape.ingestTrade(QStringLiteral("ESZ5"), 5000, 1, true);
    tape.ingestTrade(QStringLiteral("ES"), 0, 1, true);
    tape.ingestTrade(QStringLiteral("ES"), 5000, 0, true);
    EXPECT_EQ(tape.model()->rowCount(), 0);
    tape.ingestTrade(QStringLiteral("ES"), 5000, 1, true);
    tape.setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(tape.model()->rowCount(), 1) << "the same symbol keeps the tape";
    // The change arrives over the bus, not through setSymbol on the window, and must both rename
    // the tape and empty it.
    bus.setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(tape.symbol(), QStringLiteral("NQ"));
    EXPECT_EQ(tape.model()->rowCount(), 0);
    // The coloured texts: a buy's price in the long colour.
    tape.ingestTrade(QStringLiteral("NQ"), 20000, 2, true);
    EXPECT_EQ(tape.model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), kLong);
    EXPECT_TRUE(tape.model()->headerData(0, Qt::Horizontal).toString().startsWith(QStringLiteral("Time (")));
}

// Crude through zero and a calendar spread print below it, and the tape shows those prints as the
// market wrote them; a share or a coin never prints there, and a print of no price is no print.
TEST_F(ReconTape, PrintsBelowZeroWhereTheMarketTradesThere) {
    const struct {
        const char* symbol;
        double price;
        bool shown;
        const char* text;
    } cases[] = {
        {"CL", -37.63, true, "-37.63"},
        {"CLM6-CLN6", -1.35, true, "-1.35"},
        {"CL", 0.0, false, ""},
        {"CL", std::nan(""), false, ""},
        {"AAPL", -1.5, false, ""},
        {"BTCUSDT", -2.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " at " + std::to_string(c.price));
        ReconTapeWindow tape(nullptr, nullptr);
        const QString symbol = QString::fromLatin1(c.symbol);
        // A new tape listens to ES, so without this the symbol rule would drop every case and the
        // refused prices would prove nothing.
        tape.setSymbol(symbol);
        tape.ingestTrade(symbol, c.price, 3, false);
        // Stops the test before row 0 is read from an empty model. NaN needs its own case because
        // it compares false with everything, so a plain "at or below zero" check lets it through.
        ASSERT_EQ(tape.model()->rowCount(), c.shown ? 1 : 0);
        if (c.shown)
            EXPECT_EQ(tape.model()->index(0, 1).data().toString(), QString::fromLatin1(c.text));
    }
}
