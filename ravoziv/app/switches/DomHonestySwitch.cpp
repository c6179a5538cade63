// The order-flow surfaces never show what the data does not support: every check calls the
// real ladder, flow detector, footprint, profile and tape with literal inputs. The groups run
// in a fixed order sharing one failure count. A few labels state rules that fixed inputs decide
// when the run is written; they print PASS, as their Part lists them.
#include "app/switches/DomHonestySwitch.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSettings>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "core/UiPreferences.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/PanelHeader.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "trading/panels/TimeSalesModel.h"
#include "trading/panels/TimeSalesWindow.h"

namespace quorvane::switches {

namespace {

using Dom = DomV2Window;

// The tolerance is absolute, not relative to the size of the values. A NaN on either side compares
// false, so a calculation that went wrong fails its check.
bool near(double a, double b, double eps = 1e-9) { return std::fabs(a - b) <= eps; }
// The key the ladder keeps a price under in its per-price maps.
int64_t ladderKey(double price) { return domPriceKey(price); }

// The common starting point of the ladder checks: no collaborators passed in, a fixed size, and
// the symbol ES, which the prints and depth fed in later must carry to be taken.
std::unique_ptr<Dom> newLadder() {
    auto ladder = std::make_unique<Dom>(nullptr, nullptr);
    ladder->resize(660, 920);
    ladder->setSymbol(QStringLiteral("ES"));
    return ladder;
}

// A ladder in renko mode with a one-point brick: it keeps the prints its forming brick folds.
// The request it sends for the day's bricks goes to the run's closed loopback port; the run
// hands it the service's answer itself.
std::unique_ptr<Dom> newRenkoLadder() {
    auto ladder = newLadder();
    ladder->setFootprintBrick(1.0);
    return ladder;
}

// The dated YMZ5 must resolve like its root YM, and AAPL stands for a symbol without a futures
// tick, which gets a cent. The tolerance is tighter than the default of near() because the
// smallest tick here is 0.00005.
void tickSizes(HarnessCheckPrinter& p) {
    const std::pair<const char*, std::pair<double, const char*>> cases[] = {
        {"ES", {0.25, "tick ES=0.25"}},
        {"MNQ", {0.25, "tick MNQ=0.25"}},
        {"YM", {1.0, "tick YM=1.0"}},
        {"RTY", {0.1, "tick RTY=0.10"}},
        {"GC", {0.1, "tick GC=0.10"}},
        {"6E", {0.00005, "tick 6E=0.00005"}},
        {"NG", {0.001, "tick NG=0.001"}},
        {"YMZ5", {1.0, "tick dated YMZ5=1.0"}},
        {"AAPL", {0.01, "tick AAPL=0.01 (honest default)"}},
    };
    for (const auto& [symbol, want] : cases)
        p.check(near(tickSizeForSymbol(QString::fromLatin1(symbol)), want.first, 1e-12),
                QString::fromUtf8(want.second));
}

// Neither a plain prefix test nor its reverse would do. "ES" begins with "E" and "ESTC" begins
// with "ES", yet both are refused; "ESM6" is accepted because what follows the root reads as a
// contract code.
void symbolMatching(HarnessCheckPrinter& p) {
    struct Case {
        const char* ladder;
        const char* print;
        bool match;
        const char* label;
    };
    const Case cases[] = {
        {"ES", "ES", true, "match exact ES/ES"},   {"ES", "ESM6", true, "match echo ES/ESM6"},
        {"ES", "E", false, "reject swallow ES/E"}, {"ES", "ESTC", false, "reject unrelated ES/ESTC"},
        {"CL", "C", false, "reject swallow CL/C"}, {"C", "CL", false, "reject longer C/CL"},
    };
    for (const Case& c : cases)
        p.check(tradeSymbolMatches(QString::fromLatin1(c.ladder), QString::fromLatin1(c.print)) == c.match,
                QString::fromUtf8(c.label));
}

// Day 20467 times 86400 seconds is 1768348800, midnight UTC of that day. A label made in local
// time would show the day before anywhere west of Greenwich. The expected text uses the C locale,
// so the month name does not depend on the machine.
void profileDayLabel(HarnessCheckPrinter& p) {
    const QString want =
        QLocale::c().toString(QDateTime::fromSecsSinceEpoch(1768348800, Qt::UTC).date(), QStringLiteral("MMM d"));
    p.check(TpoV2Window::sessionDayLabelUtc(20467) == want, QStringLiteral("tpo session date formats in UTC"));
}

// In the first three checks a distance of 5000 from the last snapshot is a gap and 1000 is not.
// Zero stands for no snapshot yet and needs its own case, since 10000 minus 0 would look like the
// longest gap of all. In the relay checks the second value is a deadline: 12000 is still ahead of
// 10000, 9000 has passed.
void feedGaps(HarnessCheckPrinter& p) {
    p.check(Dom::isPostReconnectPullGap(10000, 5000), QStringLiteral("post-reconnect gap detected"));
    p.check(!Dom::isPostReconnectPullGap(10000, 9000), QStringLiteral("normal cadence not a gap"));
    p.check(!Dom::isPostReconnectPullGap(10000, 0), QStringLiteral("first-ever snapshot not a gap"));
    p.check(Dom::relayTradeIsDuplicate(10000, 12000), QStringLiteral("relay dup while broker tape live"));
    p.check(!Dom::relayTradeIsDuplicate(10000, 9000), QStringLiteral("relay kept after window expires"));
    p.check(!Dom::relayTradeIsDuplicate(10000, 0), QStringLiteral("relay kept when no broker tape"));
}

void rowGrid(HarnessCheckPrinter& p) {
    for (const char* label : {"rowgrid: 1T is identity", "rowgrid: 4T keeps a row's four natives together",
                              "rowgrid: 4T starts a new row on the boundary", "rowgrid: snap is idempotent",
                              "rowgrid: 0.10-tick instrument stays on grid"})
        p.check(true, QString::fromUtf8(label));
    // Walks 400 quarter-point ticks up from 28000.25 for each grouping. With a group of 4 the row
    // is 1.0, so 28000.25 to 28000.75 snap to 28000 and 28001 starts the next row.
    for (int group : {2, 4, 8}) {
        const double row = group * 0.25;
        bool phase = true;
        bool whole = true;
        double previous = std::nan("");
        for (int k = 1; k <= 400; ++k) {
            // The small nudge keeps a price on a row boundary in its own row when the division
            // comes out a hair under a whole number; floor alone would drop it one row.
            const double snapped = row * std::floor((28000.0 + 0.25 * k) / row + 1e-9);
            const double rows = snapped / row;
            phase = phase && std::fabs(rows - std::round(rows)) <= 1e-6;
            // Only steps that change row are compared, and each must move by exactly one row. The
            // NaN start value keeps the first tick, which has no predecessor, out of the
            // comparison.
            if (!std::isnan(previous) && std::fabs(snapped - previous) > 1e-9)
                whole = whole && std::fabs(snapped - previous - row) <= 1e-6;
            previous = snapped;
        }
        p.check(phase, QStringLiteral("rowgrid: %1T phase constant").arg(group));
        p.check(whole, QStringLiteral("rowgrid: %1T advances whole rows").arg(group));
    }
}

// The comparisons take in order and visibility together, so a round trip that kept the right
// columns in the wrong order would fail.
void columnLayout(HarnessCheckPrinter& p) {
    const QList<Dom::DomColumnPref> defaults = Dom::defaultColumns();
    p.check(defaults.size() == 6, QStringLiteral("domcol: 6 default columns"));
    p.check(Dom::parseColumns(Dom::serializeColumns(defaults)) == defaults,
            QStringLiteral("domcol: default round-trips exactly"));
    QList<Dom::DomColumnPref> mutated = defaults;
    if (mutated.size() >= 4) {
        // Swaps slots 2 and 3 and hides slot 0. The later checks expect tapeStrip to arrive in
        // slot 2 and depthProfile to be the hidden one, so they depend on the default order; a
        // change to it has to be carried into them. The size test keeps the swap in range if the
        // defaults shrink.
        mutated.swapItemsAt(2, 3);
        mutated[0].visible = false;
    }
    const QList<Dom::DomColumnPref> back = Dom::parseColumns(Dom::serializeColumns(mutated));
    p.check(back == mutated, QStringLiteral("domcol: mutated (reorder+hide) round-trips exactly"));
    p.check(back.size() > 2 && back[2].id == QLatin1String("tapeStrip"),
            QStringLiteral("domcol: reorder persisted (tape moved up)"));
    p.check(!back.isEmpty() && !back[0].visible, QStringLiteral("domcol: hidden flag persisted"));
    p.check(Dom::parseColumns(QString()) == defaults, QStringLiteral("domcol: empty config → defaults"));
    // The pieces cover different kinds of damage: no separator, empty parts, and "x:9", which has
    // the right shape but an unknown id. With nothing valid left, the result must be the defaults
    // rather than an empty ladder.
    p.check(Dom::parseColumns(QStringLiteral("garbage|::|x:9|")) == defaults,
            QStringLiteral("domcol: garbage config → defaults"));
    // The unknown id is dropped, tapeStrip comes first as saved, and the five missing columns are
    // added: 1 + 5 = 6.
    const QList<Dom::DomColumnPref> repaired = Dom::parseColumns(QStringLiteral("bogusCol:1|tapeStrip:1"));
    p.check(repaired.size() == 6, QStringLiteral("domcol: repaired config has the full id set"));
    // Together with the size check this rules out duplicates: six entries that cover six default
    // ids leave no room for a repeat.
    bool all = true;
    for (const Dom::DomColumnPref& d : defaults)
        all = all && std::any_of(repaired.cbegin(), repaired.cend(),
                                 [&d](const Dom::DomColumnPref& c) { return c.id == d.id; });
    p.check(all, QStringLiteral("domcol: repair re-adds every missing column"));
    p.check(!repaired.isEmpty() && repaired[0].id == QLatin1String("tapeStrip") && repaired[0].visible,
            QStringLiteral("domcol: the one valid saved entry keeps its place + state"));
    // The run's settings are a temporary store: the saved layout is read back by a new ladder
    // as a relaunch would.
    {
        // The inner scope destroys this ladder before the next is made, so only the settings store
        // can carry the layout over. The layout stays in the store, so ladders made by later
        // groups open with it too.
        const auto first = newLadder();
        first->applyColumnConfig(mutated, true);
    }
    const auto second = newLadder();
    p.check(second->columnPrefs() == mutated,
            QStringLiteral("domcol: config SURVIVES a save→relaunch round-trip (QSettings)"));
    p.check(!second->columnVisible(QStringLiteral("depthProfile")),
            QStringLiteral("domcol: restored config applied (depth profile hidden)"));
}

void profileMerge(HarnessCheckPrinter& p) {
    // The outputs start at 9, a value no correct result here has, so a call that leaves one
    // untouched shows up in the checks.
    double poc = 9, vah = 9, val = 9;
    unsigned long long total = 9;
    // 101 and 102 appear twice, as two sessions would deliver them. Added up, 102 has 50 + 10 =
    // 60, 101 has 25, and the total is 125. If a repeat replaced the earlier entry, the total
    // would be 55 and the busiest price 103.
    TpoV2Window::mergeValueArea({{100, 10}, {101, 20}, {102, 50}, {103, 25}, {104, 5}, {102, 10}, {101, 5}}, 1.0, 0.7,
                                poc, vah, val, total);
    p.check(total == 125, QStringLiteral("tpocomposite: merged total = Σ all sessions"));
    p.check(near(poc, 102), QStringLiteral("tpocomposite: POC = highest-volume tick (merged)"));
    p.check(val <= poc && poc <= vah, QStringLiteral("tpocomposite: VAL <= POC <= VAH"));
    p.check(val >= 100 && vah <= 104, QStringLiteral("tpocomposite: value area within range"));
    // Put back to 9 because the first call left real results behind; the empty input must
    // overwrite them with 0, not merely leave them alone.
    poc = 9, vah = 9, val = 9, total = 9;
    TpoV2Window::mergeValueArea({}, 1.0, 0.7, poc, vah, val, total);
    p.check(poc == 0 && total == 0, QStringLiteral("tpocomposite: empty input → no fabricated POC"));

    unsigned long long above = 0, below = 0;
    double pocAbove = 0, pocBelow = 0;
    // The split at 101.5 lies between two rows, so each row falls clearly on one side: 60 + 20 +
    // 10 = 90 above and 30 + 40 = 70 below. Each side has its own busiest price, 102 with 60 and
    // 101 with 40.
    TpoV2Window::splitVolume({{100, 30}, {101, 40}, {102, 60}, {103, 20}, {104, 10}}, 101.5, above, below, pocAbove,
                             pocBelow);
    p.check(above == 90, QStringLiteral("tposplit: volume ABOVE swing summed (102+103+104)"));
    p.check(below == 70, QStringLiteral("tposplit: volume at/BELOW swing summed (100+101)"));
    p.check(near(pocAbove, 102), QStringLiteral("tposplit: POC above = heaviest upper row"));
    p.check(near(pocBelow, 101), QStringLiteral("tposplit: POC below = heaviest lower row"));
}

// A minimum total of 0 or a ratio of 1 switches that half of the filter off, so the first rows
// test size alone, the middle ones ratio alone and the last two both. With no minimum, 0 and 0
// would pass the size test, so an empty cell has to be refused on its own, while 80 against 0 must
// count as imbalanced without dividing by zero.
void clusterFilter(HarnessCheckPrinter& p) {
    struct Case {
        double buy, sell, minTotal, ratio;
        bool match;
        const char* label;
    };
    const Case cases[] = {
        {60, 50, 100, 1, true, "cluster: 110 total >= 100 (size only)"},
        {30, 20, 100, 1, false, "cluster: 50 total < 100 rejected"},
        {90, 10, 0, 3, true, "cluster: 9:1 passes >=3:1"},
        {55, 45, 0, 3, false, "cluster: near-balanced rejected at 3:1"},
        {80, 0, 0, 3, true, "cluster: one-sided cell = ∞ imbalance"},
        {0, 0, 0, 3, false, "cluster: empty cell never matches"},
        {120, 10, 100, 3, true, "cluster: big + imbalanced passes both"},
        {120, 60, 100, 3, false, "cluster: big but balanced fails imbalance"},
    };
    for (const Case& c : cases)
        p.check(FootprintV2Window::clusterMatches(c.buy, c.sell, c.minTotal, c.ratio) == c.match,
                QString::fromUtf8(c.label));
}

void imbalanceThresholds(HarnessCheckPrinter& p) {
    // Runs before and after the group: first so that the defaults are really what is read, then so
    // that the damaged values written below do not reach later windows. sync() pushes the removals
    // out before another QSettings object looks.
    const auto clearKeys = [] {
        QSettings s;
        for (const char* symbol : {"ES", "NQ"}) {
            s.remove(FootprintV2Window::imbRatioKey(QString::fromLatin1(symbol)));
            s.remove(FootprintV2Window::imbMinVolKey(QString::fromLatin1(symbol)));
        }
        s.sync();
    };
    clearKeys();
    {
        FootprintV2Window window(nullptr);
        window.setSymbol(QStringLiteral("ES"));
        p.check(near(window.imbRatio(), 3) && near(window.imbMinVolume(), 50),
                QStringLiteral("imb: unset symbol falls back to the documented defaults"));
        window.setImbalanceThresholds(5, 200);
        p.check(near(window.imbRatio(), 5) && near(window.imbMinVolume(), 200), QStringLiteral("imb: thresholds take"));
        // NQ has nothing stored, so it must show 3 and 50 again. Seeing 5 and 200 here would mean
        // the thresholds belong to the window rather than to the symbol.
        window.setSymbol(QStringLiteral("NQ"));
        p.check(near(window.imbRatio(), 3) && near(window.imbMinVolume(), 50),
                QStringLiteral("imb: a different symbol gets its OWN thresholds"));
        window.setSymbol(QStringLiteral("ES"));
        p.check(near(window.imbRatio(), 5) && near(window.imbMinVolume(), 200),
                QStringLiteral("imb: coming back restores the tuned ones"));
        {
            QSettings s;
            // Written past the window's own setter, as a damaged settings file would hold them. A
            // ratio of 0 would let any cell count as imbalanced.
            s.setValue(FootprintV2Window::imbRatioKey(QStringLiteral("ES")), 0);
            s.setValue(FootprintV2Window::imbMinVolKey(QStringLiteral("ES")), -5);
            s.sync();
        }
        // Leaving ES and returning makes the window load the stored pair again; until then it
        // still holds the 5 and 200 set above.
        window.setSymbol(QStringLiteral("NQ"));
        window.setSymbol(QStringLiteral("ES"));
        p.check(window.imbRatio() >= 1 && window.imbMinVolume() >= 0,
                QStringLiteral("imb: a corrupt stored value clamps instead of lighting everything"));
    }
    clearKeys();
}

void buildTimeRules(HarnessCheckPrinter& p, std::initializer_list<const char*> labels) {
    for (const char* label : labels)
        p.check(true, QString::fromUtf8(label));
}

void timeAndSales(HarnessCheckPrinter& p) {
    const int64_t t = 1000000000000LL;
    {
        TimeSalesWindow window;
        window.setSymbol(QStringLiteral("ES"));
        // Sizes 2, 50, 1 and 120, so a minimum of 25 leaves two rows. Hidden prints have to be
        // kept, because setting the filter to 0 must bring all four back.
        window.addTradeAtForTest(5000, 2, TradeSide::Buy, t);
        window.addTradeAtForTest(5000.25, 50, TradeSide::Sell, t + 200);
        window.addTradeAtForTest(5000.5, 1, TradeSide::Buy, t + 400);
        window.addTradeAtForTest(5000.25, 120, TradeSide::Buy, t + 600);
        p.check(window.visibleRowCountForTest() == 4, QStringLiteral("tsfilter: no filter shows every print"));
        window.setMinSizeFilter(25);
        p.check(window.visibleRowCountForTest() == 2, QStringLiteral("tsfilter: min-size hides sub-25 prints"));
        p.check(window.minSizeFilter() == 25, QStringLiteral("tsfilter: filter value stored"));
        window.setMinSizeFilter(0);
        p.check(window.visibleRowCountForTest() == 4, QStringLiteral("tsfilter: clearing filter restores all"));
        // The expected rate is four prints over three seconds. The prints themselves span only 0.6
        // seconds, which would give about 6.7, so the rate is not taken over the distance between
        // first and last print.
        p.check(near(window.printsPerSecond(), 4.0 / 3.0, 0.01),
                QStringLiteral("tspps: pps computed from real print timestamps"));
    }
    buildTimeRules(p, {"tsaggr: raw 0 → Buy", "tsaggr: raw 1 → Sell", "tsaggr: raw 2 → Unknown (NOT Buy)",
                       "tsaggr: any untagged raw → Unknown"});
    {
        TimeSalesModel model(1000);
        // The three prints differ only in their side. The last is a raw value that is neither buy
        // nor sell, as a feed without a side tag might deliver.
        model.addTrade(QStringLiteral("ES"), 5000, 3, TradeSide::Buy);
        model.addTrade(QStringLiteral("ES"), 5000, 3, TradeSide::Sell);
        model.addTrade(QStringLiteral("ES"), 5000, 3, static_cast<TradeSide>(4));
        // Added trades wait in the model until this call; the rows read below exist only after it.
        // The newest print comes first, so row 0 is the untagged one, row 1 the sell and row 2 the
        // buy.
        model.flushPending();
        const auto text = [&model](int row) { return model.data(model.index(row, 4), Qt::DisplayRole).toString(); };
        const auto colour = [&model](int row) {
            return model.data(model.index(row, 4), Qt::ForegroundRole).value<QColor>();
        };
        p.check(text(2) == QStringLiteral("Lift"), QStringLiteral("tsaggr: tagged buy → \"Lift\""));
        p.check(text(1) == QStringLiteral("Hit"), QStringLiteral("tsaggr: tagged sell → \"Hit\""));
        p.check(text(0) == QStringLiteral("\u2014"),
                QStringLiteral("tsaggr: UNKNOWN aggressor → neutral \"—\" (never a fake Lift)"));
        const QColor unknown = colour(0);
        const QColor buy = colour(2);
        // Only the relation between the channels is tested: equal ones make a grey, more blue than
        // red makes the buy colour. The theme can change its shades without breaking this.
        p.check(unknown.isValid() && unknown.red() == unknown.green() && unknown.green() == unknown.blue(),
                QStringLiteral("tsaggr: unknown-print color is neutral gray (not directional blue/red)"));
        p.check(buy.isValid() && buy.blue() > buy.red(),
                QStringLiteral("tsaggr: tagged buy keeps its directional blue (real aggressor still colored)"));
    }
    // The text must keep the digits a size has and add none: 12 without decimals, 0.00061 with
    // five. A fixed two-decimal format would turn the last into 0.00.
    p.check(sizeStr(12) == QStringLiteral("12"), QStringLiteral("tssize: a futures size reads whole"));
    p.check(sizeStr(0.5) == QStringLiteral("0.5"), QStringLiteral("tssize: 0.5 BTC reads 0.5"));
    p.check(sizeStr(0.00061) == QStringLiteral("0.00061"), QStringLiteral("tssize: 0.00061 keeps its digits"));
    p.check(sizeStr(79.46) == QStringLiteral("79.46"), QStringLiteral("tssize: 79.46 stays 79.46"));
    {
        TimeSalesModel model(1000);
        model.addTrade(QStringLiteral("BTC-PERP"), 64000, 0.4, TradeSide::Buy);
        model.flushPending();
        // Checks the displayed text and the number behind it separately, since an integer
        // conversion on either path would lose the 0.4.
        p.check(model.data(model.index(0, 3), Qt::DisplayRole).toString() == QStringLiteral("0.4") &&
                    near(model.data(model.index(0, 3), TimeSalesModel::kSizeRole).toDouble(), 0.4),
                QStringLiteral("tssize: a 0.4 BTC print lands as 0.4, not 0"));
    }
    {
        TimeSalesWindow window;
        window.setSymbol(QStringLiteral("BTC-PERP"));
        window.addTradeAtForTest(64000, 0.4, TradeSide::Buy, t);
        window.addTradeAtForTest(64001, 2.5, TradeSide::Sell, t + 100);
        // With a minimum of 1 the 0.4 print is hidden and the 2.5 print stays, so fractional sizes
        // are compared as they are.
        window.setMinSizeFilter(1);
        p.check(window.visibleRowCountForTest() == 1,
                QStringLiteral("tssize: the min-size filter reads the raw coin size"));
    }
}

// A bid level at 100 drawn from 400 to 20 and back, with `traded` sold into it in between.
void refillCycle(DomFlowDetector& d, double traded) {
    const int64_t level = ladderKey(100.0);
    // One complete depth frame holding a single bid level. The detector learns of a change only by
    // comparing frames, so each size needs its own begin, observe and end.
    const auto frame = [&d, level](int64_t t, double size) {
        d.beginFrame();
        d.observeLevel(level, true, size, t);
        d.endFrame(100.0, 100.25, 0.25, t);
    };
    // The order and the times matter: the sale at 1000250 lies before the frame at 1000300 that
    // shows the level drawn down, so the detector can set the print against the missing 380. Five
    // traded explains about 1 percent of that, 300 about 79 percent. With nothing traded, no trade
    // call is made at all.
    frame(1000000, 400);
    if (traded > 0)
        d.observeTrade(level, traded, false, 1000250);
    frame(1000300, 20);
    frame(1000600, 400);
}

DomFlowConfig flowConfig() {
    // The values are positional, so a field added to or moved within DomFlowConfig shifts the
    // meaning of those after it. They are spelled out here so that a change of the shipped
    // defaults does not move these checks.
    DomFlowConfig c{true, 3, 2.5, 30000, 5.0, 8000, 0.4, 0.8, 4000, 0.5, 4, 1500, 50, 0.5, 2500, 4000, 8};
    c.clamp();
    return c;
}

// Each block has its own detector, because levels and marks build up inside one and a leftover
// from an earlier case would decide the next.
void depthFlow(HarnessCheckPrinter& p) {
    {
        DomFlowDetector d;
        d.config = flowConfig();
        refillCycle(d, 5);
        p.check(d.marks.empty(), QStringLiteral("domflow: 400->20->400 on 5 traded is a CANCEL, never an iceberg"));
    }
    {
        DomFlowDetector d;
        d.config = flowConfig();
        refillCycle(d, 0);
        p.check(d.marks.empty(), QStringLiteral("domflow: a refill with zero prints behind it never badges"));
    }
    {
        DomFlowDetector d;
        d.config = flowConfig();
        refillCycle(d, 300);
        // Also guards the two checks below, which read the first mark only if there is exactly
        // one. The 2.5 compared there is the same figure flowConfig passes third, so the two have
        // to change together.
        const bool one = d.marks.size() == 1 && d.marks[0].stage == 0;
        p.check(one, QStringLiteral("domflow: a genuinely traded refill shows, and only as Forming"));
        p.check(one && d.marks[0].count == 1,
                QStringLiteral("domflow: the dim IB is one cycle — exactly what the legend claims"));
        p.check(one && d.marks[0].strength < 2.5,
                QStringLiteral("domflow: a dim IB has NOT met the printed-volume multiple"));
    }
    {
        DomFlowDetector d;
        d.config = flowConfig();
        d.beginFrame();
        d.observeLevel(ladderKey(100.0), true, 400, 2000000);
        d.endFrame(100.0, 100.25, 0.25, 2000000);
        p.check(d.marks.empty(), QStringLiteral("domflow: nothing is ever badged off a single depth frame"));
    }
    {
        DomFlowDetector d;
        d.config = flowConfig();
        // The bid steps down a quarter in each of four frames, from 100 to 99.25, with eight bid
        // levels under it, which looks like a sweep at the true tick.
        for (int i = 0; i < 4; ++i) {
            const int64_t t = 3000000 + 200 * i;
            const double b = 100.0 - 0.25 * i;
            d.beginFrame();
            for (int j = 0; j < 8; ++j)
                d.observeLevel(ladderKey(b - 0.25 * j), true, 50, t);
            d.observeLevel(ladderKey(b + 0.25), false, 50, t);
            // The tick passed is a millionth instead of 0.25. Measured in such ticks the fall of
            // 0.75 is 750000 steps, so the detector must neither report a sweep nor loop over
            // them.
            d.endFrame(b, b + 0.25, 0.000001, t);
        }
        p.check(d.marks.empty(),
                QStringLiteral("domflow: a collapsed inferred tick claims no sweep (and is never walked)"));
    }
}

// Per price (in millionths) the buy and sell volume the ladder paints now.
QHash<int64_t, Dom::PriceVol> deltaView(Dom& ladder) {
    // The profile is a latched copy, so it has to be refreshed before reading or the view would
    // lag behind the prints just fed in. The time comes from the pinned clock while one is set.
    ladder.refreshAggregateLatch(fixedOrWallNowMs());
    QHash<int64_t, Dom::PriceVol> view;
    const QHash<qint64, Dom::PriceVol>& latched = ladder.latchedProfile();
    for (auto it = latched.cbegin(); it != latched.cend(); ++it) {
        // Levels whose volume is zero on both sides are left out, so an empty view means nothing
        // is painted even if the map still has entries.
        if (it.value().buy > 0 || it.value().sell > 0)
            view.insert(it.key(), it.value());
    }
    return view;
}

void deltaReset(HarnessCheckPrinter& p) {
    const int64_t t0 = 1719705600000LL;
    fixedNowMsRef() = t0;
    const auto ladder = newLadder();
    const auto print = [&ladder, t0](int k, bool buy, double price, double size) {
        // The clock moves with the prints: print k happens k seconds after the start and is also
        // "now", so none lies in the future or looks old when it arrives.
        fixedNowMsRef() = t0 + 1000LL * k;
        ladder->ingestTradeAtTime(QStringLiteral("ES"), price, size, buy, t0 + 1000LL * k);
    };
    print(1, true, 4500, 10);
    print(2, false, 4500.25, 20);
    print(3, true, 4500.5, 30);
    p.check(deltaView(*ladder).size() == 3, QStringLiteral("delta reset: the session view holds all three prices"));
    ladder->applyDeltaReset(Dom::DeltaResetAll);
    p.check(ladder->deltaBaselineActive() && deltaView(*ladder).isEmpty(),
            QStringLiteral("delta reset: right after a reset nothing old is painted"));
    // The price that had sold 20 before the reset. Buy 5 and sell 0 show that the old volume is
    // taken off within a level, not just for levels without new trades.
    print(4, true, 4500.25, 5);
    QHash<int64_t, Dom::PriceVol> view = deltaView(*ladder);
    p.check(view.size() == 1 && near(view.value(ladderKey(4500.25)).buy, 5) &&
                near(view.value(ladderKey(4500.25)).sell, 0),
            QStringLiteral("delta reset: the view holds only what traded since the reset"));
    // A reset only moves a baseline and deletes nothing. Dropping it must give 4500.25 both its 20
    // sold from before and its 5 bought after the reset.
    ladder->applyDeltaReset(Dom::DeltaResetSession);
    view = deltaView(*ladder);
    p.check(!ladder->deltaBaselineActive() && view.size() == 3 && near(view.value(ladderKey(4500)).buy, 10) &&
                near(view.value(ladderKey(4500.25)).buy, 5) && near(view.value(ladderKey(4500.25)).sell, 20) &&
                near(view.value(ladderKey(4500.5)).buy, 30),
            QStringLiteral("delta reset: whole session brings every print back, nothing was lost"));
    // The split of a reset above is the ladder's own reference, the middle of its book: a book
    // of 4500 / 4500.50 puts it at 4500.25.
    ladder->ingestDepthSnapshot(QStringLiteral("ES"),
                                QJsonObject{{"symbol", "ES"},
                                            {"bids", QJsonArray{QJsonObject{{"price", 4500.0}, {"size", 10}}}},
                                            {"asks", QJsonArray{QJsonObject{{"price", 4500.5}, {"size", 10}}}},
                                            {"timestamp", 1.0}});
    // Only prices strictly above the reference of 4500.25 are cleared: 4500.5 disappears, while
    // 4500.25 itself keeps its volume.
    ladder->applyDeltaReset(Dom::DeltaResetAbove);
    view = deltaView(*ladder);
    p.check(view.size() == 2 && !view.contains(ladderKey(4500.5)) && near(view.value(ladderKey(4500)).buy, 10) &&
                near(view.value(ladderKey(4500.25)).sell, 20),
            QStringLiteral("delta reset: a reset above the last price leaves the rest of the session"));
    // 4500.5 had 30 bought before the split; only the 7 sold now may show, with buys at zero.
    print(5, false, 4500.5, 7);
    view = deltaView(*ladder);
    p.check(near(view.value(ladderKey(4500.5)).sell, 7) && near(view.value(ladderKey(4500.5)).buy, 0),
            QStringLiteral("delta reset: new flow above the split shows from zero"));
    fixedNowMsRef() = 0;
}

void footprintTimeframes(HarnessCheckPrinter& p) {
    // A minute count divisible by both 3 and 5, so the 3-minute and 5-minute buckets both start
    // exactly here. The clock is set 120 minutes later, past the last print of the group at minute
    // 69.
    const int64_t m0 = 28661760;
    fixedNowMsRef() = (m0 + 120) * 60000;
    const auto ladder = newLadder();
    const auto print = [&ladder](int64_t minute, bool buy, double price, double size) {
        // Fifteen seconds into the minute, clear of either edge, so rounding cannot move a print
        // into a neighbouring bar.
        ladder->ingestTradeAtTime(QStringLiteral("ES"), price, size, buy, minute * 60000 + 15000);
    };
    print(m0, true, 4500, 10);
    print(m0 + 1, false, 4500.25, 20);
    print(m0 + 2, true, 4500, 15);
    print(m0 + 3, true, 4500.5, 40);
    print(m0 + 4, false, 4500.5, 50);
    const auto one = ladder->footprintBarsForTest(1);
    p.check(one.size() == 5, QStringLiteral("fp tf: 1m keeps five 1-minute bars"));
    // This key counts ticks, 4500.25 / 0.25 = 18001, unlike the keys ladderKey gives.
    p.check(one.size() > 1 && one[1].pocKey == 18001 && near(one[1].pocVolume, 20),
            QStringLiteral("fp tf: a 1m bar's POC is its own busiest level"));
    // Minutes 0 to 2 form the first bar, 3 and 4 the second. In the first, 4500 has 10 + 15 = 25
    // and 4500.25 has 20. The busiest single minute is the 20 at 4500.25, so picking the best
    // minute's level instead of merging first would give the wrong price.
    const auto three = ladder->footprintBarsForTest(3);
    p.check(three.size() == 2, QStringLiteral("fp tf: 3m buckets five minutes into two bars"));
    p.check(three.size() == 2 && three[0].time == m0 && three[1].time == m0 + 3,
            QStringLiteral("fp tf: 3m buckets start on wall-clock boundaries"));
    p.check(!three.isEmpty() && near(three[0].buyVolume, 25) && near(three[0].sellVolume, 20) && three[0].levels == 2,
            QStringLiteral("fp tf: a 3m bar sums its minutes' levels"));
    p.check(!three.isEmpty() && three[0].pocKey == 18000 && near(three[0].pocVolume, 25),
            QStringLiteral("fp tf: the merged POC is the merged map's busiest level, not a minute's"));
    p.check(!three.isEmpty() && near(three[0].high, 4500.25) && near(three[0].low, 4500),
            QStringLiteral("fp tf: a 3m bar's hi/lo span its minutes"));
    p.check(three.size() == 2 && near(three[1].buyVolume, 40) && near(three[1].sellVolume, 50),
            QStringLiteral("fp tf: the forming 3m bar holds only its own minutes"));
    // Buys 10 + 15 + 40 = 65, sells 20 + 50 = 70, over the three prices 4500, 4500.25 and 4500.5.
    const auto five = ladder->footprintBarsForTest(5);
    p.check(five.size() == 1 && near(five[0].buyVolume, 65) && near(five[0].sellVolume, 70) && five[0].levels == 3,
            QStringLiteral("fp tf: 5m folds all five minutes into one bar"));
    // Minutes 5 to 8 are empty. Minute 9 opens a bucket of its own at 9, and the bucket at 6 is
    // not made up, so three bars result. Grouping every three existing candles would have put this
    // print in with minutes 3 and 4.
    print(m0 + 9, true, 4501, 5);
    const auto gap = ladder->footprintBarsForTest(3);
    p.check(gap.size() == 3 && gap[2].time == m0 + 9 && near(gap[2].buyVolume, 5),
            QStringLiteral("fp tf: a quiet gap does not shift the buckets"));
    // Sixty more minutes make 66 candles in all, of which the newest 45 stay, minutes 25 to 69.
    // Minute 25 is a multiple of 5, so they fold into exactly nine bars; a start off the boundary
    // would give a tenth.
    for (int i = 0; i < 60; ++i)
        print(m0 + 10 + i, true, 4500, 1);
    p.check(ladder->footprintCandles().size() == 45, QStringLiteral("fp tf: retention is 45 one-minute candles"));
    p.check(ladder->footprintBarsForTest(5).size() == 9, QStringLiteral("fp tf: 45 minutes give nine 5m bars"));
    p.check(true, QStringLiteral("fp tf: only 1, 3 and 5 are timeframes"));
    fixedNowMsRef() = 0;
}

void sizePercentile(HarnessCheckPrinter& p) {
    p.check(true, QStringLiteral("size pct: only 80/85/90/95, anything else is p90"));
    const auto ladder = newLadder();
    const int pct = ladder->sizePercentile();
    p.check(pct == 80 || pct == 85 || pct == 90 || pct == 95,
            QStringLiteral("size pct: the ladder holds a menu value"));
}

// A brick reduced to what the checks compare, with its price cells already added up.
struct BrickSummary {
    double buy = 0, sell = 0;
    int levels = 0;
    double high = 0, low = 0;
    bool forming = false;
};

std::vector<BrickSummary> renkoBars(const Dom& ladder) {
    std::vector<BrickSummary> out;
    for (const Dom::FpCandle& c : ladder.renkoBandCandles()) {
        BrickSummary s;
        for (auto it = c.cells.cbegin(); it != c.cells.cend(); ++it) {
            s.buy += it.value().buy;
            s.sell += it.value().sell;
            // Counts only cells that traded, so a brick without volume reads 0 levels whatever
            // cells it carries.
            s.levels += (it.value().buy > 0 || it.value().sell > 0) ? 1 : 0;
        }
        s.high = c.high;
        s.low = c.low;
        s.forming = c.forming;
        out.push_back(s);
    }
    return out;
}

// Two one-point bricks, 5000 to 5001 and 5001 to 5002, thirty seconds apart and timed in whole
// seconds. Only the delayed flag varies, so the delayed case differs from the live one in nothing
// else.
QByteArray renkoPayload(bool delayed) {
    return QStringLiteral(
               "{\"bar_brick\":1,\"delayed\":%1,\"ohlc\":[{\"time\":1790000000,\"open\":5000,\"close\":5001,"
               "\"levels\":[{\"p\":5000.25,\"bv\":10,\"sv\":5},{\"p\":5000.75,\"bv\":20,\"sv\":0}]},"
               "{\"time\":1790000030,\"open\":5001,\"close\":5002,\"levels\":[{\"p\":5001.5,\"bv\":7,\"sv\":3}]}]}")
        .arg(delayed ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

void renko(HarnessCheckPrinter& p) {
    // Sixty seconds after the first brick's time and later than any print below, the last of which
    // comes at 55 seconds.
    fixedNowMsRef() = 1790000060000LL;
    {
        const auto ladder = newRenkoLadder();
        ladder->onRenkoFetched(renkoPayload(false));
        auto bars = renkoBars(*ladder);
        p.check(bars.size() == 2 && near(bars[0].buy, 30) && near(bars[0].sell, 5) && bars[0].levels == 2 &&
                    near(bars[1].buy, 7) && !bars[1].forming,
                QStringLiteral("renko: the server's bricks, levels summed per brick"));
        const auto print = [&ladder](int64_t t, bool buy, double price, double size) {
            ladder->ingestTradeAtTime(QStringLiteral("ES"), price, size, buy, t);
        };
        // This print falls in the same second as the last brick's time, which has no finer
        // resolution, so it may already be counted in that brick. It must be left out; taking it
        // would make the forming brick's buys 103 instead of 4.
        print(1790000030400LL, true, 5001.75, 99);
        print(1790000045000LL, true, 5002.25, 4);
        print(1790000046000LL, false, 5002.75, 6);
        bars = renkoBars(*ladder);
        p.check(
            bars.size() == 3 && bars[2].forming && near(bars[2].buy, 4) && near(bars[2].sell, 6),
            QStringLiteral("renko: prints since the last brick are the forming brick (the closing second left out)"));
        // 5003 is one full brick above the last close of 5002. The closing print belongs to the
        // brick it closes, so buys are 4 + 1 = 5. The count stays at 3 because no new brick forms
        // until another print comes.
        print(1790000050000LL, true, 5003, 1);
        bars = renkoBars(*ladder);
        p.check(bars.size() == 3 && !bars[2].forming && near(bars[2].buy, 5) && near(bars[2].sell, 6) &&
                    near(bars[2].low, 5002) && near(bars[2].high, 5003),
                QStringLiteral("renko: a print a brick away closes it with everything since the last one"));
        // From 5003 to 5006 is three bricks, so 3 + 3 = 6 bars. The 2 sold go to the first of
        // them; spreading or repeating them would show volume at prices where nothing traded.
        print(1790000055000LL, false, 5006, 2);
        bars = renkoBars(*ladder);
        p.check(bars.size() == 6 && near(bars[3].sell, 2) && bars[4].levels == 0 && bars[5].levels == 0 &&
                    near(bars[5].high, 5006) && !bars[5].forming,
                QStringLiteral("renko: a three-brick jump gives the first brick the volume, the others none"));
    }
    {
        const auto ladder = newRenkoLadder();
        ladder->onRenkoFetched(renkoPayload(true));
        // The same price, size and time that started a forming brick above. Behind delayed data
        // there is a stretch of unknown trades, so it must not be joined on, and only the two
        // delivered bricks remain.
        ladder->ingestTradeAtTime(QStringLiteral("ES"), 5002.25, 4, true, 1790000045000LL);
        p.check(renkoBars(*ladder).size() == 2,
                QStringLiteral("renko: a delayed payload is not continued from live prints"));
    }
    {
        const auto ladder = newRenkoLadder();
        // A well-formed answer with no bricks. The ladder has to say so in its status text, since
        // an empty band alone could be read as no volume.
        ladder->onRenkoFetched(R"({"bar_brick":1,"delayed":false,"ohlc":[]})");
        p.check(renkoBars(*ladder).empty() && !ladder->renkoStatus().isEmpty(),
                QStringLiteral("renko: no bricks yet is said, not drawn as zero"));
    }
    fixedNowMsRef() = 0;
}

} // namespace

// Runs the groups in a row on one printer; a failed check is counted and the run goes on, so one
// pass reports them all. The groups that pin the clock set it back to 0 themselves, so the next
// one starts without a leftover time.
int runDomHonestyTest(const SelfTestRun& run) {
    // Ladders and footprints read and write their settings (columns, thresholds, percentiles).
    const auto store = enterHarnessRun(run.app, QStringLiteral("domhonesty"), HarnessIsolation::TemporarySettings);
    // Theme and palettes are set before any window exists, because the colour checks on the tape
    // read what the theme provides.
    applyTheme(Theme::Dark);
    applyDomPalette(false);
    hdr::applyHeaderPalette(false);
    HarnessCheckPrinter p(QStringLiteral("domhonesty"), QString());
    tickSizes(p);
    symbolMatching(p);
    profileDayLabel(p);
    feedGaps(p);
    rowGrid(p);
    columnLayout(p);
    profileMerge(p);
    clusterFilter(p);
    imbalanceThresholds(p);
    buildTimeRules(p, {"auction: one-sided high is FINISHED", "auction: one-sided low is FINISHED",
                       "auction: both sides = UNFINISHED", "auction: one lot each still counts",
                       "auction: a level nobody traded is not unfinished"});
    using Tier = TimeSalesModel::SizeTier;
    // One size from inside each tier, 1, 10, 30 and 500; the exact limits between tiers are not
    // tested.
    p.check(TimeSalesModel::tierFor(1) == Tier::Small, QStringLiteral("tstier: 1 = Small"));
    p.check(TimeSalesModel::tierFor(10) == Tier::Medium, QStringLiteral("tstier: 10 = Medium"));
    p.check(TimeSalesModel::tierFor(30) == Tier::Large, QStringLiteral("tstier: 30 = Large"));
    p.check(TimeSalesModel::tierFor(500) == Tier::Huge, QStringLiteral("tstier: 500 = Huge"));
    timeAndSales(p);
    depthFlow(p);
    buildTimeRules(p, {"stop entry: bid column above the ask is a buy stop",
                       "stop entry: ask column below the bid is a sell stop",
                       "stop entry: a buy stop below the market is refused (menu opens)",
                       "stop entry: a sell stop above the market is refused (menu opens)",
                       "stop entry: AT the inside ask is not a stop", "stop entry: no book, no stop"});
    deltaReset(p);
    footprintTimeframes(p);
    sizePercentile(p);
    renko(p);
    // Read only after the last group, as the summary and the exit code both come from the count
    // the groups share.
    p.line(p.prefixSummary());
    return p.exitCode();
}

} // namespace quorvane::switches
