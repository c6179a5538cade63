// The bar and price readouts on real bars: the autopsy's values, fingerprint, prints sorted by
// their trade times and the reconciliation; the dossier's band, levels and the sessions it
// profiles (at most twelve). Also the pictures of both, saved for a look.
#include "chart/ChartDrawingTools.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "ChartMenusFixture.h"
#include "chart/menus/ChartContextMenu.h"
#include "chart/readouts/CandleAutopsy.h"
#include "chart/readouts/ChartReadoutDialog.h"
#include "chart/readouts/PriceDossier.h"
#include "chart/readouts/ReadoutText.h"
#include "core/DisplayClock.h"
#include "data/TradeTick.h"
#include "KeptPictures.h"
#include "LocaleScope.h"
#include "TraderLook.h"
#include "core/Translation.h"
#include "market/PriceText.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

// The value of a key row, "" when absent.
QString roValue(const ChartReadoutDialog& d, const QString& key) {
    for (int r = 0; r < d.table()->rowCount(); ++r) {
        const QTableWidgetItem* k = d.table()->item(r, 0);
        if (k && k->text() == key && d.table()->item(r, 1))
            return d.table()->item(r, 1)->text();
    }
    return {};
}

QStringList roColumn0(const ChartReadoutDialog& d) {
    QStringList out;
    for (int r = 0; r < d.table()->rowCount(); ++r)
        out << (d.table()->item(r, 0) ? d.table()->item(r, 0)->text() : QString());
    return out;
}

void roSavePicture(ChartReadoutDialog& d, const char* name) {
    d.resize(760, 620);
    d.show();
    menuSaveShot(d.grab().toImage(), name);
    d.hide();
}

class ChartReadoutsTest : public ChartMenusTestBase {
protected:
    void SetUp() override {
        ChartMenusTestBase::SetUp();
        setDisplayClock(DisplayTzMode::Exchange, QByteArray());
    }
    void TearDown() override {
        ChartReadoutDialog::setRunHookForTest(nullptr);
        ChartContextMenu::setExecHookForTest(nullptr);
        ChartMenusTestBase::TearDown();
    }
};

} // namespace

TEST_F(ChartReadoutsTest, ReconciliationReadsTheSumAgainstTheVolume) {
    struct RecCase {
        int gathered;
        double sum, volume;
        const char* text;
    };
    const RecCase cases[] = {
        {0, 0, 1000, "no prints held \u2014 nothing to reconcile"},
        {3, 12, 0, "\u03a3 size 12 \u00b7 the bar reports no volume, so there is nothing to reconcile against"},
        {3, 999999.5, 1000000, "\u03a3 size 999999.50 = bar volume 1000000 \u2014 RECONCILED"},
        {3, 1000000.5, 1000000, "\u03a3 size 1000000.50 = bar volume 1000000 \u2014 RECONCILED"},
        {3, 999998.5, 1000000, "\u03a3 size 999998.50 of bar volume 1000000 \u2014 PARTIAL (100.0% covered)"},
        {3, 750, 1000, "\u03a3 size 750 of bar volume 1000 \u2014 PARTIAL (75.0% covered)"},
        {3, 1000001.5, 1000000,
         "\u03a3 size 1000001.50 vs bar volume 1000000 \u2014 AHEAD OF THE BAR (prints the bar's last re-seed had not "
         "counted yet)"},
    };
    for (const RecCase& c : cases)
        EXPECT_EQ(CandleAutopsy::reconciliation(c.gathered, c.sum, c.volume).toStdString(), c.text);
}

// The delta as it is written: buyers and sellers a rounding apart read "+0.00" in the buyers'
// colour, a sign and a side for a figure that shows none; a real lead keeps both.
TEST_F(ChartReadoutsTest, AnAutopsyDeltaThatWritesAsZeroHasNoSignAndNoSide) {
    const struct {
        double buy, sell;
        const char* shown;
        const char* tone; // the row whose colour the delta takes
    } cases[] = {{0.502, 0.5, "0", "VOLUME"}, {0.5, 0.504, "0", "VOLUME"}, {0.75, 0.5, "+0.25", "BUY VOL"},
                 {0.5, 0.75, "-0.25", "SELL VOL"}, {60, 40, "+20", "BUY VOL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QJsonObject root = QJsonDocument::fromJson(bandPayload(60, kMenuLastStartSec, 60, 4995.5, 5000)).object();
        QJsonArray bars = root.value("ohlc").toArray();
        QJsonObject bar = bars.at(50).toObject();
        bar.insert("buy_volume", c.buy);
        bar.insert("sell_volume", c.sell);
        bars.replace(50, bar);
        root.insert("ohlc", bars);
        auto chart = chartWith("ES", "1m", QJsonDocument(root).toJson(QJsonDocument::Compact), 60);
        auto dialog = CandleAutopsy::build(*chart, 50);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(roValue(*dialog, "DELTA"), QString::fromLatin1(c.shown));
        const auto colour = [&](const QString& key) {
            for (int r = 0; r < dialog->table()->rowCount(); ++r)
                if (dialog->table()->item(r, 0) && dialog->table()->item(r, 0)->text() == key)
                    return dialog->table()->item(r, 1)->foreground().color();
            return QColor();
        };
        if (QLatin1String(c.tone) != QLatin1String("VOLUME"))
            EXPECT_EQ(colour("DELTA"), colour(QString::fromLatin1(c.tone)));
        else
            EXPECT_TRUE(colour("DELTA") != colour("BUY VOL") && colour("DELTA") != colour("SELL VOL"));
    }
}

// Prints keep the trade time the feed gives them: a backlog delivered after its bar closed is
// still listed under that bar and reconciled against it, and the footer says so.
TEST_F(ChartReadoutsTest, AutopsyListsPrintsByTradeTimeAndReconcilesThem) {
    auto chart = chartWith("ES", "1m", bandPayload(60, kMenuLastStartSec, 60, 4995.5, 5000), 60);
    const unsigned long index = 50;
    const int64_t barStartMs = (kMenuLastStartSec - 9 * 60) * 1000;
    TradeTickList late;
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        TradeTick t;
        t.symbol = "ES";
        t.price = 4997 + i * 0.25;
        t.size = 10 + i;
        t.buy = i % 2 == 0;
        t.timeUs = (barStartMs + 1000 + i * 7000) * 1000;
        late.append(t);
        sum += t.size;
    }
    TradeTick outside = late.first();
    outside.timeUs = (barStartMs + 60000) * 1000; // the next bar's first millisecond
    late.append(outside);
    chart->setLastTrades(late);

    auto dialog = CandleAutopsy::build(*chart, index);
    ASSERT_TRUE(dialog);
    const ChartReadoutDialog& d = *dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Candle Autopsy \u2014 ES \u00b7 1M"));
    EXPECT_EQ(roValue(d, "RANGE"), "4.50  (18 ticks)");
    EXPECT_EQ(roValue(d, "VOLUME"), "100");
    EXPECT_EQ(roValue(d, "DELTA"), "+20");
    EXPECT_EQ(roValue(d, "STATE"), "closed");
    EXPECT_EQ(roValue(d, "CLIMAX").isEmpty(), false);
    const QStringList col0 = roColumn0(d);
    EXPECT_TRUE(col0.contains("PRINTS  \u00b7  4 held"));
    const QString footer = d.footer()->text();
    EXPECT_TRUE(footer.startsWith(
        QStringLiteral("CHECKSUM \u00b7 \u03a3 size %1 of bar volume 100 \u2014 PARTIAL (46.0% covered)\n").arg(sum)))
        << footer.toStdString();
    EXPECT_TRUE(footer.contains("LEDGER \u00b7 5 prints held, oldest "));
    EXPECT_FALSE(footer.contains("carries no timestamp"));
    EXPECT_TRUE(footer.contains("trade times"));
    EXPECT_TRUE(footer.contains("This bar is closed"));

    // The fingerprint is stable for unchanged data and moves with any printed value.
    const QString fp = roValue(d, "FINGERPRINT");
    EXPECT_EQ(fp.size(), 16);
    EXPECT_EQ(roValue(*CandleAutopsy::build(*chart, index), "FINGERPRINT"), fp);
    EXPECT_NE(chart->barFingerprint(index, {"OPEN=4999.25"}), chart->barFingerprint(index, {"OPEN=4999.250"}));
    EXPECT_EQ(chart->barFingerprint(9999, {}), 0u);

    roSavePicture(*dialog, "chart_autopsy.png");
    dialog->copyToClipboard();
    EXPECT_EQ(dialog->tsvText().count('\n'), d.table()->rowCount() + 1 + footer.count('\n') + 1);
}

TEST_F(ChartReadoutsTest, AutopsyNotesWhatItDoesNotHold) {
    auto chart = chartWith("ES", "1m", bandPayload(60, kMenuLastStartSec, 60, 4995.5, 5000), 60);
    auto none = CandleAutopsy::build(*chart, 10);
    ASSERT_TRUE(none);
    EXPECT_TRUE(roColumn0(*none).contains("PRINTS  \u00b7  none held for this bar"));
    EXPECT_TRUE(roColumn0(*none).contains(
        "No print has reached this chart yet. The ledger fills from the live tape while the chart is open and stays "
        "empty until the first trade lands."));
    EXPECT_TRUE(none->footer()->text().startsWith(
        "CHECKSUM \u00b7 no prints held \u2014 nothing to reconcile\nLEDGER \u00b7 empty."));

    // A newest bar of a series without a fixed length has no window to sort prints into while
    // it is not forming (a replay's seek started it over).
    const OwnedChart volChart(&engine);
    ChartParts& vol = *volChart;
    vol.series().setNowForTest(kMenuNowMs);
    vol.widget()->resize(900, 520);
    vol.setTimeframe("VOL");
    ASSERT_TRUE(
        SnapshotStore::instance().ingestChartJson("ES", "tpo", bandPayload(60, kMenuLastStartSec, 60, 4995.5, 5000)));
    ASSERT_TRUE(menuWaitUntil([&] { return vol.series().barCountForTest() == 60u; }));
    vol.series().rewindLastTrade(0);
    auto rolling = CandleAutopsy::build(vol, 59);
    ASSERT_TRUE(rolling);
    EXPECT_TRUE(roColumn0(*rolling).contains("PRINTS"));
    EXPECT_TRUE(rolling->footer()->text().startsWith("CHECKSUM \u00b7 no prints held \u2014 nothing to reconcile"));
    EXPECT_FALSE(CandleAutopsy::build(vol, 60));
}

TEST_F(ChartReadoutsTest, DossierProfilesAtMostTwelveSessions) {
    // 15-minute bars over five weeks, every one trading through 5000.
    const int n = 35 * 96;
    auto chart = chartWith("ES", "15m", bandPayload(n, kMenuLastStartSec, 900, 4995, 5005), n);
    printLast(*chart, 5001);
    auto dialog = PriceDossier::build(*chart, 5000);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(PriceDossier::lastProfiledCount(), PriceDossier::kProfiledSessions);
    const QStringList col0 = roColumn0(*dialog);
    int sessions = 0;
    for (const QString& s : col0)
        if (s.startsWith("RTH SESSIONS THAT TRADED HERE  \u00b7  "))
            sessions = s.section(QStringLiteral("  \u00b7  "), 1).toInt();
    EXPECT_GE(sessions, 20);
    EXPECT_TRUE(col0.contains(QStringLiteral("Showing the 12 most recent of %1 \u2014 scroll further back to load more "
                                             "history.")
                                  .arg(sessions)));
    EXPECT_TRUE(col0.contains("OUTSIDE RTH"));
    EXPECT_EQ(roValue(*dialog, "MATCH BAND"), "\u00b12 ticks  (\u00b10.50)");
    EXPECT_EQ(roValue(*dialog, "VS LAST"), "1.00  (4 ticks below last 5001.00)");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Price Dossier \u2014 ES \u00b7 5000.00"));
    roSavePicture(*dialog, "chart_dossier.png");

    EXPECT_FALSE(PriceDossier::build(*chart, 0));
}

TEST_F(ChartReadoutsTest, DossierGradesLevelsWithinTheBand) {
    auto chart = chartOn();
    const auto level = [](qint64 id, LevelKind kind, double a, double b = 0) {
        LevelObject o;
        o.id = id;
        o.symbol = "ES";
        o.kind = kind;
        o.price1 = a;
        o.price2 = b;
        return o;
    };
    chart->drawings().setLevels({level(1, LevelKind::Horizontal, 5000.5), level(2, LevelKind::Horizontal, 5000.75),
                                 level(3, LevelKind::Zone, 5010, 4999), level(4, LevelKind::Horizontal, 4999.5)});
    chart->drawings().setLevelTouchSummaries({{1, LevelTouchSummary{4, 3, 1, 0, 0, 0}},
                                              {3, LevelTouchSummary{5, 4, 1, 0, 0, 0}},
                                              {4, LevelTouchSummary{2, 0, 0, 2, 0, 0}}});
    auto dialog = PriceDossier::build(*chart, 5000);
    ASSERT_TRUE(dialog);
    QStringList reads;
    for (int r = 0; r < dialog->table()->rowCount(); ++r)
        if (dialog->table()->item(r, 0)->text().startsWith("LEVEL ") ||
            dialog->table()->item(r, 0)->text().startsWith("ZONE "))
            reads << dialog->table()->item(r, 0)->text() + " | " + dialog->table()->item(r, 3)->text();
    EXPECT_EQ(reads,
              QStringList({"LEVEL 5000.50 | 4 tests \u00b7 3 held \u00b7 1 broke \u00b7 \u2014% held (4 decided; I do "
                           "not quote a rate under 5)",
                           "ZONE 5010.00-4999.00 | 5 tests \u00b7 4 held \u00b7 1 broke \u00b7 80% held",
                           "LEVEL 4999.50 | 2 tests \u00b7 0 held \u00b7 0 broke"}));
}

TEST_F(ChartReadoutsTest, ProfileBinsAndPointOfControl) {
    struct BinCase {
        double range, tick;
        int bins;
    };
    const BinCase cases[] = {{0.75, 0.25, 32}, {25, 0.25, 101}, {1250, 0.25, 2048}, {10, 0, 256}};
    for (const BinCase& c : cases)
        EXPECT_EQ(PriceDossier::profileBins(5000, 5000 + c.range, c.tick), c.bins) << c.range;

    // Two bins tie for the top: the one that reached the total first is the point of control.
    const std::vector<PriceDossier::ProfileBar> bars{{5000, 5000, 10}, {5007.75, 5007.75, 10}};
    const PriceDossier::Profile p = PriceDossier::modelProfile(bars, 5000, 5008, 0.25);
    ASSERT_TRUE(p.modelled);
    EXPECT_EQ(p.bins, 33);
    EXPECT_NEAR(p.poc, 5000 + 0.5 * p.step, 1e-9);
}

TEST_F(ChartReadoutsTest, MenuEntriesOpenTheReadoutsForTheBarAndPriceUnderThePointer) {
    auto chart = chartOn();
    QStringList titles;
    ChartReadoutDialog::setRunHookForTest([&](ChartReadoutDialog& d) { titles << d.windowTitle(); });
    const QPoint mid(int(chart->view().layout().plotLeft + chart->view().layout().plotWidth / 2),
                     int(chart->view().layout().plotTop + chart->view().layout().plotHeight / 2));
    auto menu = ChartContextMenu::build(*chart, ChartContextMenu::measure(*chart, mid, mid));
    for (QAction* a : menu->actions())
        if (a->text() == "Autopsy This Bar\u2026" || a->text().startsWith("Price Dossier at "))
            a->trigger();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles[0].startsWith("Candle Autopsy \u2014 ES \u00b7 1M"));
    EXPECT_TRUE(titles[1].startsWith("Price Dossier \u2014 ES \u00b7 "));
}

// The newest bar while it forms: values from the forming bar, and a fingerprint that says it moves.
TEST_F(ChartReadoutsTest, AFormingBarSaysItIsNotFinal) {
    auto chart = chartWith("ES", "1m", bandPayload(60, kMenuLastStartSec, 60, 4995.5, 5000), 60);
    TradeTick t;
    t.symbol = "ES";
    t.price = 5003.25;
    t.size = 7;
    t.buy = true;
    t.timeUs = (kMenuLastStartSec * 1000 + 20000) * 1000;
    chart->setLastTrades({t});
    ASSERT_TRUE(chart->series().liveBar().formingBar().seeded);
    ASSERT_TRUE(chart->series().liveBar().foldGate());
    auto dialog = CandleAutopsy::build(*chart, 59);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(roValue(*dialog, "STATE"), "forming \u2014 not final");
    EXPECT_EQ(roValue(*dialog, "HIGH"), "5003.25");
    EXPECT_TRUE(roColumn0(*dialog).contains("PRINTS  \u00b7  1 held"));
    EXPECT_TRUE(dialog->footer()->text().contains("This bar is still forming"));
    const QString before = roValue(*dialog, "FINGERPRINT");
    t.price = 5004.0;
    chart->setLastTrades({t});
    EXPECT_NE(roValue(*CandleAutopsy::build(*chart, 59), "FINGERPRINT"), before);
}

// The largest print within the band: the earliest of two equal sizes; one outside the band is ignored.
TEST_F(ChartReadoutsTest, DossierShowsTheLargestPrintHeldNearThePrice) {
    auto chart = chartOn();
    const int64_t t0 = kMenuLastStartSec * 1000 - 50000;
    const auto print = [](int64_t ms, double price, double size, bool buy) {
        return TradeTick{QStringLiteral("ES"), price, size, buy, ms * 1000};
    };
    chart->setLastTrades({print(t0, 5000.25, 9, true), print(t0 + 1000, 4999.75, 14, false),
                          print(t0 + 2000, 5000.5, 14, true), print(t0 + 3000, 5002.0, 90, true)});
    auto dialog = PriceDossier::build(*chart, 5000);
    ASSERT_TRUE(dialog);
    const QStringList col0 = roColumn0(*dialog);
    const int at = int(col0.indexOf("LARGEST PRINT HELD HERE"));
    ASSERT_GE(at, 0);
    QStringList row;
    for (int c = 0; c < 4; ++c)
        row << dialog->table()->item(at + 1, c)->text();
    EXPECT_EQ(row[0], "SELL");
    EXPECT_EQ(row[1], readoutStamp(t0 + 1000, "dd MMM HH:mm:ss.zzz"));
    EXPECT_EQ(row[2], "14");
    EXPECT_EQ(row[3], "4999.75");
}

// The bar's range and the price's distance from the last trade are counted in ticks in the form
// the trader's language gives each count.
TEST_F(ChartReadoutsTest, TicksAreCountedInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        int ticks;
        const char* locale;
        const char* range;    // the autopsy's RANGE of a bar that many ticks high
        const char* distance; // the dossier's VS LAST for a price that many ticks under the last
    };
    const Said cases[] = {
        {1, "de", "0.25  (1 Tick)", "0.25  (1 Tick darunter Letzter 5001.00)"},
        {2, "de", "0.50  (2 Ticks)", "0.50  (2 Ticks darunter Letzter 5001.00)"},
        {5, "de", "1.25  (5 Ticks)", "1.25  (5 Ticks darunter Letzter 5001.00)"},
        {11, "de", "2.75  (11 Ticks)", "2.75  (11 Ticks darunter Letzter 5001.00)"},
        {1, "ar", "0.25  (1 \u062a\u064a\u0643)",
         "0.25  (1 \u062a\u064a\u0643 \u0623\u062f\u0646\u0649 \u0627\u0644\u0623\u062e\u064a\u0631 5001.00)"},
        {2, "ar", "0.50  (2 \u062a\u064a\u0643\u0627\u0646)",
         "0.50  (2 \u062a\u064a\u0643\u0627\u0646 \u0623\u062f\u0646\u0649 \u0627\u0644\u0623\u062e\u064a\u0631 "
         "5001.00)"},
        {5, "ar", "1.25  (5 \u062a\u064a\u0643\u0627\u062a)",
         "1.25  (5 \u062a\u064a\u0643\u0627\u062a \u0623\u062f\u0646\u0649 \u0627\u0644\u0623\u062e\u064a\u0631 "
         "5001.00)"},
        {11, "ar", "2.75  (11 \u062a\u064a\u0643\u064b\u0627)",
         "2.75  (11 \u062a\u064a\u0643\u064b\u0627 \u0623\u062f\u0646\u0649 \u0627\u0644\u0623\u062e\u064a\u0631 "
         "5001.00)"},
        {1, "ja", "0.25  (1 \u30c6\u30a3\u30c3\u30af)",
         "0.25  (1 \u30c6\u30a3\u30c3\u30af \u4e0b\u56de\u308b \u6700\u65b0 5001.00)"},
        {11, "ja", "2.75  (11 \u30c6\u30a3\u30c3\u30af)",
         "2.75  (11 \u30c6\u30a3\u30c3\u30af \u4e0b\u56de\u308b \u6700\u65b0 5001.00)"},
        {1, "en", "0.25  (1 tick)", "0.25  (1 tick below last 5001.00)"},
        {11, "en", "2.75  (11 ticks)", "2.75  (11 ticks below last 5001.00)"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.ticks));
        // Every bar of the chart is `ticks` high; the last trade stands over the band.
        auto chart = chartWith("ES", "1m", bandPayload(60, kMenuLastStartSec, 60, 5000 - 0.25 * c.ticks, 5000), 60);
        printLast(*chart, 5001);
        setCurrentLocale(QString::fromLatin1(c.locale));
        auto autopsy = CandleAutopsy::build(*chart, 50);
        ASSERT_TRUE(autopsy);
        EXPECT_EQ(roValue(*autopsy, tr_("RANGE")), QString::fromUtf8(c.range));
        auto dossier = PriceDossier::build(*chart, 5001 - 0.25 * c.ticks);
        ASSERT_TRUE(dossier);
        EXPECT_EQ(roValue(*dossier, tr_("VS LAST")), QString::fromUtf8(c.distance));
        setCurrentLocale(QStringLiteral("en"));
    }
}

// Crude below zero: the autopsy took a real price only above zero, so a bar from -45 to -30 read
// its open and close from the smoothed candle (-37.50 for both, where the bar opened at -41.25
// and closed at -33.75); the chart menu offered no dossier at a price below zero, and the
// dossier built for one said there was no live print while crude printed -36.
TEST_F(ChartReadoutsTest, ReadoutsOfACrudeFutureBelowZeroReadItsRealPrices) {
    auto chart = chartWith("CL", "1m", bandPayload(60, kMenuLastStartSec, 60, -45, -30, "CL"), 60);
    chart->setLastTrade(QStringLiteral("CL"), -36.0, 1, true);
    ASSERT_DOUBLE_EQ(chart->series().lastTradePrice(), -36.0);

    auto autopsy = CandleAutopsy::build(*chart, 41);
    ASSERT_TRUE(autopsy);
    const std::pair<const char*, const char*> values[] = {
        {"OPEN", "-41.25"}, {"HIGH", "-30.00"}, {"LOW", "-45.00"}, {"CLOSE", "-33.75"}};
    for (const auto& [key, value] : values)
        EXPECT_EQ(roValue(*autopsy, key), value) << key;

    QStringList titles;
    QString vsLast;
    ChartReadoutDialog::setRunHookForTest([&](ChartReadoutDialog& d) {
        titles << d.windowTitle();
        vsLast = roValue(d, "VS LAST");
    });
    const QPoint mid(int(chart->view().layout().plotLeft + chart->view().layout().plotWidth / 2),
                     int(chart->view().layout().plotTop + chart->view().layout().plotHeight / 2));
    const double price = chart->drawings().levelPriceAtY(float(mid.y()));
    ASSERT_LT(price, 0);
    auto menu = ChartContextMenu::build(*chart, ChartContextMenu::measure(*chart, mid, mid));
    QAction* dossier = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("Price Dossier at "))
            dossier = a;
    ASSERT_NE(dossier, nullptr) << "the menu offers the dossier at the price below zero";
    dossier->trigger();
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0], QStringLiteral("Price Dossier \u2014 CL \u00b7 ") + priceStrForSymbol(price, QStringLiteral("CL")));
    EXPECT_TRUE(vsLast.endsWith(QStringLiteral("last -36.00)"))) << vsLast.toStdString();
}

// A readout read on each desk at the size it opens: the German dossier's rows were fitted to their
// texts before its scroll bar came, and the bar then narrowed the table, so the note on the
// modelled value area ended in "…" and the reads in its last column lost their second line. Every
// row shows its whole text, the table's scroll bar in place or not, and after the trader narrows
// the window by its grip.
TEST_F(ChartReadoutsTest, EveryRowOfAReadoutShowsWholeOnEveryDesk) {
    const i18n_testing::EnglishAfterScope english;
    auto chart = chartWith("ES", "1m", bandPayload(60, kMenuLastStartSec, 60, 4995.5, 5000), 60);
    printLast(*chart, 5001);
    const auto rowsCut = [](const ChartReadoutDialog& d) {
        QStringList cut;
        const QTableWidget& t = *d.table();
        // The height the table itself asks for the row at its columns' widths now.
        const auto& view = static_cast<const QAbstractItemView&>(t);
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.rowHeight(r) < view.sizeHintForRow(r))
                cut << QStringLiteral("%1 (%2 of %3 px)")
                           .arg(t.item(r, 0) ? t.item(r, 0)->text().left(40) : QString())
                           .arg(t.rowHeight(r))
                           .arg(view.sizeHintForRow(r));
        return cut.join(QStringLiteral(" | ")).toStdString();
    };
    // The layout settles over a few turns of the loop (the scroll bar of a long readout comes a
    // turn after its rows, the header follows the table's width another turn later): turned until
    // none of them changes, as the trader sees the window.
    const auto settle = [](const ChartReadoutDialog& d) {
        const QTableWidget& t = *d.table();
        const auto state = [&] {
            return std::tuple(t.viewport()->width(), t.verticalScrollBar()->isVisible(), t.columnWidth(d.columnCount() - 1));
        };
        for (int turn = 0, quiet = 0; turn < 50 && quiet < 3; ++turn) {
            const auto before = state();
            QApplication::processEvents();
            quiet = state() == before ? quiet + 1 : 0;
        }
    };
    for (const char* code : {"en", "de", "fr", "pt", "es", "it", "ja", "ko", "zh", "ar"}) {
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        const std::pair<const char*, std::unique_ptr<ChartReadoutDialog>> readouts[] = {
            {"autopsy", CandleAutopsy::build(*chart, 50)}, {"dossier", PriceDossier::build(*chart, 4998)}};
        for (const auto& [name, d] : readouts) {
            ASSERT_TRUE(d);
            SCOPED_TRACE(std::string(code) + " " + d->windowTitle().toStdString());
            d->show();
            settle(*d);
            testkit::keepPicture(d->grab().toImage(),
                                 QStringLiteral("readout-%1-%2.png").arg(QLatin1String(code), QLatin1String(name)));
            EXPECT_EQ(rowsCut(*d), "");
            // A column dragged wider narrows the last one, which takes the rest.
            d->table()->setColumnWidth(0, d->table()->columnWidth(0) + 60);
            settle(*d);
            EXPECT_EQ(rowsCut(*d), "") << "a column dragged wider";
            d->resize(d->width() - 120, d->height());
            settle(*d);
            EXPECT_EQ(rowsCut(*d), "") << "the window narrowed";
            EXPECT_LE(d->table()->horizontalHeader()->length(), d->table()->viewport()->width());
        }
    }
}
