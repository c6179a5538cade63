// The ladder's right click, headless with the test clock pinned: stops sent at once on an
// armed ladder, the menu everywhere else, and every setting the menu changes coming back
// after the ladder is closed and opened again.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Sandbox.h"
#include "SettingsText.h"
#include "orderflow/DomV2Window.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kMenuT0 = 1765000000000;

// Bid i rests at `bid` − i steps with 10 + i, ask i at `bid` + (i + 1) steps with 10 + i.
QJsonObject menuBook(double bid = 5000.00, double step = 0.25) {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i) {
        b.append(QJsonObject{{"price", bid - step * i}, {"size", 10 + i}});
        a.append(QJsonObject{{"price", bid + step * (i + 1)}, {"size", 10 + i}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}};
}

QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* found = menuAction(a->menu(), text))
                return found;
    }
    return nullptr;
}

QMenu* subMenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

class DomMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kMenuT0;
        open();
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    void open(const QString& symbol = QStringLiteral("ES"), double bid = 5000.00, double step = 0.25) {
        openOn(menuBook(bid, step), symbol);
    }
    // A fresh ladder on `symbol` showing `book`.
    void openOn(const QJsonObject& book, const QString& symbol = QStringLiteral("ES")) {
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(800, 1000);
        dom->show();
        QCoreApplication::processEvents();
        if (symbol != dom->symbol())
            dom->setSymbol(symbol);
        dom->ingestDepthSnapshot(symbol, book);
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    QPointF rowPoint(double price, bool bidColumn) const {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            // Half a row: a billionth is many rows of a coin at 0.0000000015.
            if (std::abs(dom->rows()[i].price - price) < dom->tickSize() / 2) {
                const QRectF col = dom->hitRect(bidColumn ? DomV2Window::Hit::BidColumn : DomV2Window::Hit::AskColumn);
                return {col.center().x(), dom->rowsTop() + (double(i) + 0.5) * dom->rowHeight()};
            }
        ADD_FAILURE() << "no row at " << price;
        return {};
    }
    // Picks an entry of a freshly built menu, as a click on it would.
    void choose(const QString& text) {
        std::unique_ptr<QMenu> menu(dom->buildSettingsMenu(QPointF(1, 1), nullptr));
        QAction* a = menuAction(menu.get(), text);
        ASSERT_NE(a, nullptr) << text.toStdString();
        a->trigger();
    }
    void arm() {
        const QPointF p = dom->hitRect(DomV2Window::Hit::Arm).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, dom->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, dom->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(dom.get(), &press);
        QCoreApplication::sendEvent(dom.get(), &release);
        ASSERT_TRUE(dom->armed());
    }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> dom;
};

TEST_F(DomMenuTest, ArmedRightClickBeyondTheInsideSendsAStopOtherwiseTheMenuOpens) {
    QSignalSpy stops(dom.get(), &DomV2Window::stopOrderRequested);
    EXPECT_FALSE(dom->tryRightClickStop(rowPoint(5001.00, true))) << "disarmed: the menu opens";
    arm();
    EXPECT_TRUE(dom->tryRightClickStop(rowPoint(5001.00, true)));
    EXPECT_FALSE(dom->tryRightClickStop(rowPoint(5000.25, true))) << "not above the ask";
    EXPECT_TRUE(dom->tryRightClickStop(rowPoint(4999.50, false)));
    ASSERT_EQ(stops.size(), 2);
    EXPECT_TRUE(stops[0][1].toBool());
    EXPECT_DOUBLE_EQ(stops[0][3].toDouble(), 5001.00);
    EXPECT_FALSE(stops[1][1].toBool());
    EXPECT_DOUBLE_EQ(stops[1][3].toDouble(), 4999.50);
    EXPECT_FALSE(dom->tryRightClickStop(QPointF(2, 2))) << "outside the columns";
}

TEST_F(DomMenuTest, AlertEntryAsksForAPriceAlertOnlyOverARow) {
    std::unique_ptr<QMenu> onRow(dom->buildSettingsMenu(rowPoint(5001.00, true), nullptr));
    QAction* alert = menuAction(onRow.get(), "Alert at 5001.00");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isEnabled());
    EXPECT_NE(alert->toolTip(), QStringLiteral("Not available yet"));
    QSignalSpy asked(dom.get(), &DomV2Window::alertAtPriceRequested);
    alert->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), dom->symbol());
    EXPECT_DOUBLE_EQ(asked[0][1].toDouble(), 5001.00);
    std::unique_ptr<QMenu> outside(dom->buildSettingsMenu(QPointF(1, 1), nullptr));
    for (QAction* a : outside->actions())
        EXPECT_FALSE(a->text().startsWith(QStringLiteral("Alert at")));

    // Before any book the one-sided resets have no reference and stand disabled.
    DomV2Window fresh(nullptr, nullptr);
    std::unique_ptr<QMenu> early(fresh.buildSettingsMenu(QPointF(1, 1), nullptr));
    EXPECT_FALSE(menuAction(early.get(), "Reset above the last price")->isEnabled());
    EXPECT_FALSE(menuAction(early.get(), "Reset below the last price")->isEnabled());
    EXPECT_TRUE(menuAction(early.get(), "Reset all prices")->isEnabled());
    EXPECT_FALSE(subMenu(subMenu(early.get(), "Feel (experimental)"), "Reconstructed-tape style")->isEnabled());
}

// "Alert at" takes its side from where the market is: the bid, or the side a one-sided book has
// (asks before the bids come in, a locked-limit future), whose mid is that side. Read as 0 it
// would arm every row "at or above", and a row under the asks would fire at the first print there.
TEST_F(DomMenuTest, AlertAtARowOfAOneSidedBookWaitsOnTheSideTheMarketTravels) {
    struct Case {
        const char* label;
        bool bids, asks;
        double row;
        bool above;
    };
    const Case cases[] = {
        {"asks only, row under them", false, true, 4999.00, false},
        {"asks only, row over them", false, true, 5003.00, true},
        {"bids only, row under them", true, false, 4998.00, false},
        {"bids only, row over them", true, false, 5001.00, true},
        {"both sides, row under the bid", true, true, 4999.00, false},
        {"both sides, row over the ask", true, true, 5001.00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QJsonObject book = menuBook();
        if (!c.bids)
            book[QStringLiteral("bids")] = QJsonArray();
        if (!c.asks)
            book[QStringLiteral("asks")] = QJsonArray();
        openOn(book);
        std::unique_ptr<QMenu> menu(dom->buildSettingsMenu(rowPoint(c.row, true), nullptr));
        QAction* alert = menuAction(menu.get(), QStringLiteral("Alert at %1").arg(c.row, 0, 'f', 2));
        ASSERT_NE(alert, nullptr);
        QSignalSpy asked(dom.get(), &DomV2Window::alertAtPriceRequested);
        alert->trigger();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_DOUBLE_EQ(asked[0][1].toDouble(), c.row);
        EXPECT_EQ(asked[0][2].toBool(), c.above);
    }
}

// Each level of a finely ticked book stands on its own row with its own size: the yen future's
// 0.0000005 ticks, a coin's 0.00000001 and one's 0.000000000001 no longer share a row two or a
// hundred at a time (the
// best bid's size shown at the ask's price). A book that steps finer than the table's tick (a
// coin's, whose table tick is a whole point) writes its prices in the book's own digits: the
// alert entry over a row names that row's price, not "104252" for 104251.50 or "0" for SHIB's
// 0.00001236.
TEST_F(DomMenuTest, AFinelyTickedBookShowsEachLevelOnItsRowAndTheAlertEntryNamesIt) {
    struct Case {
        const char* symbol;
        double bid, step, row;
        const char* entry;
    };
    const Case cases[] = {
        {"BTC-PERP", 104250.5, 0.5, 104251.5, "Alert at 104251.50"},
        {"SHIB-PERP", 0.00001234, 0.00000001, 0.00001236, "Alert at 0.00001236"},
        {"6J", 0.0066455, 0.0000005, 0.0066470, "Alert at 0.0066470"},
        {"ES", 5000.00, 0.25, 5001.00, "Alert at 5001.00"},
        // A coin far below a cent, its ticks a trillionth: levels that differ past the eighth
        // decimal stand on rows of their own.
        {"BABYDOGEUSD", 0.000000001523, 1e-12, 0.000000001525, "Alert at 0.000000001525"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        open(QString::fromLatin1(c.symbol), c.bid, c.step);
        // Levels as menuBook lays them: steps from the best bid, and the sizes each row shows.
        struct Level {
            int steps;
            uint32_t bid, ask;
        };
        const Level levels[] = {{0, 10, 0}, {1, 0, 10}, {-1, 11, 0}, {2, 0, 11}, {-2, 12, 0}};
        for (const Level& l : levels) {
            const double price = c.bid + l.steps * c.step;
            const auto it = std::find_if(dom->rows().cbegin(), dom->rows().cend(),
                                         [&](const auto& r) { return std::abs(r.price - price) < c.step / 10; });
            ASSERT_NE(it, dom->rows().cend()) << l.steps;
            EXPECT_EQ(it->bidSize, l.bid) << l.steps;
            EXPECT_EQ(it->askSize, l.ask) << l.steps;
        }
        std::unique_ptr<QMenu> menu(dom->buildSettingsMenu(rowPoint(c.row, true), nullptr));
        EXPECT_NE(menuAction(menu.get(), QString::fromLatin1(c.entry)), nullptr);
    }
}

// A coin the terminal does not name, far below a hundred-millionth, is laid out in its own digits:
// the alert entry over a row named it "0.0000" as a share's.
TEST_F(DomMenuTest, ACoinTheTerminalDoesNotNameIsWrittenInItsOwnDigits) {
    open(QStringLiteral("BABYDOGEUSD"), 0.000000001523, 1e-12);
    std::unique_ptr<QMenu> menu(dom->buildSettingsMenu(rowPoint(0.000000001525, true), nullptr));
    EXPECT_NE(menuAction(menu.get(), QStringLiteral("Alert at 0.000000001525")), nullptr);
}

TEST_F(DomMenuTest, EveryOptionPersistsAndComesBackAfterReopening) {
    choose("4 ticks");
    choose("3 minutes");
    choose("Renko, 2 point bricks");
    choose("Top 5%");
    choose("Tape-paced fade (trades, not seconds)");
    choose("Comet streaks");
    choose("Top strip");
    choose("Keep price centered (chip: CENTER)");

    open();
    EXPECT_EQ(dom->tickGroup(), 4);
    EXPECT_EQ(dom->footprintTfMinutes(), 3);
    EXPECT_DOUBLE_EQ(dom->footprintBrick(), 2.0);
    EXPECT_EQ(dom->sizePercentile(), 95);
    EXPECT_TRUE(dom->tapePacedFade());
    EXPECT_EQ(dom->reconTapeStyle(), 2);
    EXPECT_EQ(dom->statsBoxPlacement(), 2);
    EXPECT_TRUE(dom->keepCentered());

    // The menu shows what is in force, and the renko choice gives way to a time frame.
    {
        std::unique_ptr<QMenu> menu(dom->buildSettingsMenu(QPointF(1, 1), nullptr));
        EXPECT_TRUE(menuAction(menu.get(), "4 ticks")->isChecked());
        EXPECT_TRUE(menuAction(menu.get(), "Renko, 2 point bricks")->isChecked());
        EXPECT_FALSE(menuAction(menu.get(), "3 minutes")->isChecked());
        EXPECT_TRUE(menuAction(menu.get(), "Top strip")->isChecked());
    }
    choose("5 minutes");
    choose("Native (1 tick)");
    choose("Off");
    choose("Blocks (reference)");
    choose("Tape-paced fade (trades, not seconds)");
    open();
    EXPECT_EQ(dom->footprintTfMinutes(), 5);
    EXPECT_DOUBLE_EQ(dom->footprintBrick(), 0.0);
    EXPECT_EQ(dom->tickGroup(), 1);
    EXPECT_EQ(dom->statsBoxPlacement(), 0);
    EXPECT_EQ(dom->reconTapeStyle(), 1);
    EXPECT_FALSE(dom->tapePacedFade());
    EXPECT_EQ(QSettings().value("dom/rtape/style").toInt(), 1);
}

// The ladder's choices as a hand-edited settings file holds them: "no" and "off" are off, where Qt's
// own reading took both as on, and a choice written "2.0" is 2, which Qt's own reading made 0.
TEST_F(DomMenuTest, ChoicesWrittenByHandComeBackAsWritten) {
    const struct {
        const char* line;
        bool keepCentered, pacedFade;
        int sizePct, reconStyle, statsPlacement;
    } rows[] = {
        {"keep_centered=no", false, false, 90, 1, 1},          {"keep_centered=off", false, false, 90, 1, 1},
        {"keep_centered=yes", true, false, 90, 1, 1},          {"feel\\tape_paced_fade=off", false, false, 90, 1, 1},
        {"feel\\tape_paced_fade=on", false, true, 90, 1, 1}, {"size_pct=95.0", false, false, 95, 1, 1},
        {"rtape\\style=2.0", false, false, 90, 2, 1},        {"stats_box\\placement=2.0", false, false, 90, 1, 2},
    };
    for (const auto& row : rows) {
        dom.reset();
        testkit::writeSettingsText("[dom]\n" + QByteArray(row.line) + "\n");
        open();
        EXPECT_EQ(dom->keepCentered(), row.keepCentered) << row.line;
        EXPECT_EQ(dom->tapePacedFade(), row.pacedFade) << row.line;
        EXPECT_EQ(dom->sizePercentile(), row.sizePct) << row.line;
        EXPECT_EQ(dom->reconTapeStyle(), row.reconStyle) << row.line;
        EXPECT_EQ(dom->statsBoxPlacement(), row.statsPlacement) << row.line;
    }
}

TEST_F(DomMenuTest, DeltaResetEntriesAct) {
    dom->ingestTrade("ES", 5000.00, 4, true);
    choose("Reset all prices");
    EXPECT_TRUE(dom->deltaBaselineActive());
    choose("Whole session");
    EXPECT_FALSE(dom->deltaBaselineActive());
    choose("Reset above the last price");
    EXPECT_TRUE(dom->deltaBaselineActive());
}

} // namespace
