// The rule-based scanner: its table's cells and filter, the condition test, hit alerts on a
// pinned clock (first load silent, five-minute cooldown, one toast and cue per evaluation), the
// conditions kept in settings, and both universes over loopback, against a counting service and
// against the stand-in that scripts/run starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "HttpService.h"
#include "MachineClock.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/ScannerV2Workspace.h"
#include "panels/scanners/ScannerModel.h"
#include "panels/scanners/ScannerWindow.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "shell/SymbolBus.h"
#include "shell/ToastManager.h"
#include "voice/SoundEngine.h"

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kPinnedMs = 1797000000000; // a fixed Friday in December 2026

struct Mover {
    const char* symbol;
    const char* sector;
    double last;
    double change; // fraction
    double volume;
    double gap; // fraction
};

QByteArray moversReply(std::initializer_list<Mover> movers) {
    QJsonArray rows;
    for (const Mover& m : movers)
        rows.append(QJsonObject{{"symbol", m.symbol},
                                {"sector", m.sector},
                                {"last_price", m.last},
                                {"change_pct", m.change},
                                {"volume", m.volume},
                                {"gap_pct", m.gap}});
    return json(QJsonObject{{"rows", rows}});
}

// n movers SYMA, SYMB, ... all up by the given fraction.
QByteArray uniformMovers(int n, double change, int first = 0) {
    QJsonArray rows;
    for (int i = first; i < first + n; ++i)
        rows.append(QJsonObject{{"symbol", tickerOf(i)},
                                {"sector", "Tech"},
                                {"last_price", 10.0 + i},
                                {"change_pct", change + i * 1e-4},
                                {"volume", 1e6 + i},
                                {"gap_pct", 0.01}});
    return json(QJsonObject{{"rows", rows}});
}

ScannerRow row(double last, double changePct, double volume, double gapPct, const char* sector = "Tech") {
    return {QStringLiteral("SYM"), QString::fromLatin1(sector), last, 0, changePct, volume, 0, 0, gapPct};
}

class ScannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.setReply(QStringLiteral("/api/panels/market-movers"), HttpReply::json(R"({"rows":[]})"));
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
        SnapshotStore::instance().clear();
        fixedNowMsRef() = kPinnedMs;
        anchor.resize(800, 600);
        ToastManager::instance().setAnchor(&anchor);
    }
    void TearDown() override {
        ToastManager::instance().setAnchor(nullptr);
        fixedNowMsRef() = 0;
        SnapshotStore::instance().clear();
    }

    std::unique_ptr<ScannerWindow> makeWindow(SymbolBus* bus = nullptr) {
        auto w = std::make_unique<ScannerWindow>(bus);
        w->resize(560, 420);
        return w;
    }

    static int cueRequests() {
        SoundEngine& s = SoundEngine::instance();
        return s.requestCount(SoundEngine::AlertInfo) + s.requestCount(SoundEngine::AlertTriggered);
    }

    int moversAsked() const { return int(service.requestsFor(QStringLiteral("/api/panels/market-movers")).size()); }

    testkit::Sandbox sandbox;
    HttpService service;
    QWidget anchor;
};

} // namespace

TEST(ScannerModelCells, TextsSortValuesColoursAndAlignment) {
    ScannerModel model;
    model.setRows({row(100, 0, 999, kNaN), row(100.01, -1.234, 1500, 2.5), row(5, kNaN, 2500000, -0.5),
                   row(7, 3, 3000000000.0, 0)});
    const auto cell = [&](int r, int c, int role = Qt::DisplayRole) { return model.data(model.index(r, c), role); };
    struct Case {
        int row, col;
        QString text;
    };
    const Case texts[] = {
        {0, 2, "100.0000"}, {1, 2, "100.01"}, {2, 2, "5.0000"}, {0, 4, "999"}, {1, 4, "1.5K"},
        {2, 4, "2.5M"},     {3, 4, "3.00B"},  {0, 3, "+0.00%"}, {1, 3, "-1.23%"}, {0, 5, "\u2014"},
        {1, 5, "+2.50%"},   {2, 5, "-0.50%"},
    };
    for (const Case& c : texts)
        EXPECT_EQ(cell(c.row, c.col).toString(), c.text) << c.row << "," << c.col;
    const QColor up(0x3b, 0x82, 0xf6), down(0xef, 0x44, 0x44), grey(0x90, 0x90, 0x9a);
    EXPECT_EQ(cell(0, 3, Qt::ForegroundRole).value<QColor>(), up) << "a change of exactly 0 counts as up";
    EXPECT_EQ(cell(1, 3, Qt::ForegroundRole).value<QColor>(), down);
    EXPECT_EQ(cell(2, 3, Qt::ForegroundRole).value<QColor>(), grey) << "no change is no loss";
    EXPECT_EQ(cell(0, 5, Qt::ForegroundRole).value<QColor>(), grey);
    EXPECT_EQ(cell(0, 1, Qt::ForegroundRole).value<QColor>(), grey);
    EXPECT_FALSE(cell(0, 2, Qt::ForegroundRole).isValid());
    EXPECT_EQ(cell(0, 5, ScannerModel::kSortRole).toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(cell(0, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(cell(0, 1, Qt::FontRole).isValid());
    EXPECT_EQ(cell(0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(cell(0, 4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(cell(0, 6).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Gap%");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.rowAt(-1), nullptr);
    EXPECT_EQ(model.rowAt(4), nullptr);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    // Descending by gap: the rows without a gap go last.
    ScannerFilterProxy proxy;
    proxy.setSortRole(ScannerModel::kSortRole);
    proxy.setSourceModel(&model);
    proxy.sort(5, Qt::DescendingOrder);
    EXPECT_EQ(proxy.data(proxy.index(0, 5)).toString(), "+2.50%");
    EXPECT_EQ(proxy.data(proxy.index(1, 5)).toString(), "+0.00%") << "set directly, 0 is a real gap";
    EXPECT_EQ(proxy.data(proxy.index(2, 5)).toString(), "-0.50%");
    EXPECT_EQ(proxy.data(proxy.index(3, 5)).toString(), "\u2014");
}

// The engine's records in place: the whole symbol of a long name, a full fixed field read to its
// end, and a gap of exactly 0 read as no gap.
TEST(ScannerModelCells, WorkspaceRowsKeepWholeSymbolsAndAZeroGapIsNoGap) {
    QuorvaneScannerV2Row record{};
    std::memcpy(record.symbol, "ABCDEFGHIJKLMNOP", 16);
    std::memcpy(record.sector, "Semiconducto", 12);
    EXPECT_EQ(ScannerV2Workspace::symbolOf(record), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ScannerV2Workspace::sectorOf(record), "Semiconducto");

    const ScannerV2Workspace w = ScannerV2Workspace::computeFromJson(
        R"({"scanner":[{"symbol":"ABCDEFGHIJKLMNOP","sector":"Tech","last":12.5,"change_abs":0.5,"change_pct":4,)"
        R"("volume":2000,"gap_pct":0,"updated_ms":1},{"symbol":"XYZ","sector":"Energy","last":3,"change_abs":-0.1,)"
        R"("change_pct":-3.2,"volume":10,"gap_pct":1.5,"updated_ms":2}]})");
    ScannerModel model;
    model.setRowsFromWorkspace(w);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowAt(0)->symbol, "ABCDEFGHIJKLMNOP") << "all sixteen bytes";
    EXPECT_TRUE(std::isnan(model.rowAt(0)->gapPct));
    EXPECT_EQ(model.data(model.index(0, 5)).toString(), "\u2014");
    EXPECT_FALSE(rowMatchesAll({{ScanCondition::GapPct, ScanCondition::AtMost, 100}}, *model.rowAt(0)));
    EXPECT_DOUBLE_EQ(model.rowAt(1)->gapPct, 1.5);
    EXPECT_EQ(model.rowAt(1)->sector, "Energy");
}

TEST(ScannerModelCells, RowMatchesAllAsATable) {
    using C = ScanCondition;
    const ScannerRow r = row(50, -3, 2e6, 1.5);
    const ScannerRow noGap = row(50, 3, 2e6, kNaN);
    const ScannerRow nanChange = row(50, kNaN, 2e6, 1);
    struct Case {
        const char* what;
        std::vector<ScanCondition> conditions;
        const ScannerRow* row;
        bool matches;
    };
    const Case cases[] = {
        {"an empty list matches nothing", {}, &r, false},
        {"last at least", {{C::Last, C::AtLeast, 50}}, &r, true},
        {"last at least, above", {{C::Last, C::AtLeast, 50.01}}, &r, false},
        {"change at most", {{C::ChangePct, C::AtMost, -3}}, &r, true},
        {"absolute change", {{C::ChangePct, C::AbsAtLeast, 3}}, &r, true},
        {"signed change misses", {{C::ChangePct, C::AtLeast, 3}}, &r, false},
        {"volume", {{C::Volume, C::AtLeast, 2e6}}, &r, true},
        {"gap", {{C::GapPct, C::AtLeast, 1.5}}, &r, true},
        {"no gap fails even <=", {{C::GapPct, C::AtMost, 100}}, &noGap, false},
        {"no gap fails |x|", {{C::GapPct, C::AbsAtLeast, -1}}, &noGap, false},
        {"NaN fails every operator", {{C::ChangePct, C::AtMost, 100}}, &nanChange, false},
        {"unknown field tests 0", {{9, C::AtMost, 0}}, &r, true},
        {"unknown op fails", {{C::Last, 7, 0}}, &r, false},
        {"all must pass", {{C::Last, C::AtLeast, 10}, {C::Volume, C::AtLeast, 3e6}}, &r, false},
        {"all pass", {{C::Last, C::AtLeast, 10}, {C::Volume, C::AtLeast, 1e6}, {C::GapPct, C::AtLeast, 1}}, &r, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowMatchesAll(c.conditions, *c.row), c.matches) << c.what;
}

TEST(ScannerModelCells, TheProxyHidesByChangeVolumeAndExactSectorAndTintsMatches) {
    ScannerModel model;
    ScannerRow tech = row(10, 2, 5e5, 1, "Tech");
    tech.symbol = "TECH";
    ScannerRow lower = row(10, -4, 2e6, 1, "tech");
    lower.symbol = "LOWER";
    ScannerRow nan = row(10, kNaN, kNaN, 1, "Tech");
    nan.symbol = "NAN";
    // A hostile reply's volume below zero: no volume condition is set, so nothing hides it.
    ScannerRow negative = row(10, 1, -1e308, 1, "tech");
    negative.symbol = "NEGATIVE";
    model.setRows({tech, lower, nan, negative});
    ScannerFilterProxy proxy;
    proxy.setSourceModel(&model);
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < proxy.rowCount(); ++r)
            out << proxy.data(proxy.index(r, 0)).toString();
        return out;
    };
    EXPECT_EQ(shown(), (QStringList{"TECH", "LOWER", "NAN", "NEGATIVE"}));
    proxy.sector = "Tech";
    proxy.refilter();
    EXPECT_EQ(shown(), (QStringList{"TECH", "NAN"})) << "sector is case-sensitive";
    proxy.sector.clear();
    proxy.minimumChange = 3;
    proxy.refilter();
    EXPECT_EQ(shown(), (QStringList{"LOWER", "NAN"})) << "absolute change; NaN rejects nothing";
    proxy.minimumChange = 0;
    proxy.minimumVolume = 1e6;
    proxy.refilter();
    EXPECT_EQ(shown(), (QStringList{"LOWER", "NAN"}));
    proxy.minimumVolume = 0;
    proxy.refilter();
    EXPECT_FALSE(proxy.data(proxy.index(0, 0), Qt::BackgroundRole).isValid()) << "no conditions, no tint";
    proxy.conditions = {{ScanCondition::ChangePct, ScanCondition::AbsAtLeast, 3}};
    proxy.refilter();
    const QVariant tint = proxy.data(proxy.index(1, 2), Qt::BackgroundRole);
    ASSERT_TRUE(tint.isValid());
    EXPECT_EQ(tint.value<QBrush>().color().rgb(), kAccent.rgb());
    EXPECT_EQ(tint.value<QBrush>().color().alpha(), 38);
    EXPECT_FALSE(proxy.data(proxy.index(0, 2), Qt::BackgroundRole).isValid());
}

// The first live load is silent; a symbol that starts matching later alerts once, with one toast,
// one cue and one scanHit; it does not alert again within 300 000 ms even after leaving and
// re-entering the matches, and does at the cooldown's end.
TEST_F(ScannerWindowTest, HitsAlertOncePerNewMatchAfterTheFirstLoadAndRespectTheCooldown) {
    auto w = makeWindow();
    // The cooldown's clock, a second after the machine started: a symbol that never alerted has
    // no cooldown to sit out however young the clock.
    int64_t steady = 1000;
    w->setSteadyClockForTest([&steady] { return steady; });
    QSignalSpy hits(w.get(), &ScannerWindow::scanHit);
    w->alertBox()->setChecked(true);
    w->onAddCondition(); // Chg% >= 2.0%
    const int cues = cueRequests();
    const auto toasts = [] { return ToastManager::instance().cards().size(); };
    const qsizetype toastsBefore = toasts();

    w->onMoversFetched(moversReply({{"AAA", "Tech", 10, 0.03, 1e6, 0.01}, {"BBB", "Tech", 20, 0.01, 1e6, 0.0}}));
    EXPECT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(w->hitLabel()->text(), "1 HIT");
    EXPECT_EQ(hits.count(), 0) << "the first live load never alerts";
    EXPECT_TRUE(w->primed());

    const auto bbbAt = [&](double change) {
        w->onMoversFetched(moversReply({{"AAA", "Tech", 10, 0.03, 1e6, 0.01}, {"BBB", "Tech", 20, change, 1e6, 0.0}}));
    };
    bbbAt(0.025);
    ASSERT_EQ(hits.count(), 1);
    EXPECT_EQ(hits.at(0).at(0).toString(), "BBB");
    EXPECT_EQ(hits.at(0).at(1).toString(), "HIT  BBB  [Chg% >= 2.0%]");
    EXPECT_EQ(cueRequests(), cues + 1);
    EXPECT_EQ(toasts(), toastsBefore + 1);

    bbbAt(0.025); // still matching: nothing new
    steady += 60000;
    bbbAt(0.01); // leaves
    bbbAt(0.03); // and re-enters within the cooldown
    EXPECT_EQ(hits.count(), 1);
    steady = 1000 + ScannerWindow::kAlertCooldownMs - 1;
    bbbAt(0.01);
    bbbAt(0.03);
    EXPECT_EQ(hits.count(), 1) << "one millisecond short of the cooldown";
    steady = 1000 + ScannerWindow::kAlertCooldownMs;
    bbbAt(0.01);
    bbbAt(0.03);
    EXPECT_EQ(hits.count(), 2);
    EXPECT_EQ(cueRequests(), cues + 2);
    EXPECT_EQ(toasts(), toastsBefore + 2);

    // Unchecked, a new match is counted but not announced.
    w->alertBox()->setChecked(false);
    w->onMoversFetched(uniformMovers(3, 0.05, 10));
    EXPECT_EQ(hits.count(), 2);
}

// The cooldown is five minutes of the machine's steady clock: its wall clock set back an hour
// does not silence a symbol for the hour, nor does one set forward let it alert again at once.
TEST_F(ScannerWindowTest, TheCooldownLastsFiveMinutesWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's scanner reads it
    struct Case {
        const char* name;
        int64_t wallStepMs;
        int64_t passedMs;
        int alerts;
    };
    const Case cases[] = {
        {"set back an hour, the cooldown passed", -3600000, ScannerWindow::kAlertCooldownMs, 2},
        {"set forward an hour, a minute passed", 3600000, 60000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = makeWindow();
        int64_t steady = 1'000'000;
        w->setSteadyClockForTest([&steady] { return steady; });
        QSignalSpy hits(w.get(), &ScannerWindow::scanHit);
        w->alertBox()->setChecked(true);
        w->onAddCondition(); // Chg% >= 2.0%
        const auto bbbAt = [&](double change) {
            w->onMoversFetched(moversReply({{"AAA", "Tech", 10, 0.03, 1e6, 0.01}, {"BBB", "Tech", 20, change, 1e6, 0.0}}));
        };
        bbbAt(0.01);
        bbbAt(0.03);
        ASSERT_EQ(hits.count(), 1);
        const testkit::MachineClockStep set(c.wallStepMs);
        steady += c.passedMs;
        bbbAt(0.01);
        bbbAt(0.03);
        EXPECT_EQ(hits.count(), c.alerts);
    }
}

// Shown in German, the sector box's "All" still clears the sector filter and a named sector still
// filters by the feed's English value; the hit line for the alert record stays English.
TEST_F(ScannerWindowTest, TranslatedItemsKeepTheSectorFilterAndTheHitRecordEnglish) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::overrideTables(
        {{QStringLiteral("de"),
          {{QStringLiteral("All"), QStringLiteral("Alle")},
           {QStringLiteral("Chg%"), QStringLiteral("Änd%")},
           {QStringLiteral("Tech"), QStringLiteral("Technologie")},
           {QStringLiteral("Vol"), QStringLiteral("Volumen")},
           {QStringLiteral("Volatility sector"), QStringLiteral("Volatilität")}}}});
    setCurrentLocale(QStringLiteral("de"));
    {
        auto w = makeWindow();
        QSignalSpy hits(w.get(), &ScannerWindow::scanHit);
        EXPECT_EQ(w->sectorBox()->itemText(0), QStringLiteral("Alle"));
        // A sector reads in the trader's word ("Vol" in its volatility sense, not volume) and
        // still filters by the feed's English.
        const int tech = w->sectorBox()->findData(QStringLiteral("Tech"));
        EXPECT_EQ(w->sectorBox()->itemText(tech), QStringLiteral("Technologie"));
        EXPECT_EQ(w->sectorBox()->itemText(w->sectorBox()->findData(QStringLiteral("Vol"))),
                  QStringLiteral("Volatilität"));
        w->sectorBox()->setCurrentIndex(tech);
        EXPECT_EQ(w->proxy()->sector, QStringLiteral("Tech"));
        w->sectorBox()->setCurrentIndex(0);
        EXPECT_TRUE(w->proxy()->sector.isEmpty()) << "the translated \"All\" is no sector named Alle";
        w->alertBox()->setChecked(true);
        w->onAddCondition();
        EXPECT_EQ(w->conditionFieldBox(0)->currentText(), QStringLiteral("Änd%"));
        w->onMoversFetched(moversReply({{"AAA", "Tech", 10, 0.03, 1e6, 0.01}, {"BBB", "Tech", 20, 0.01, 1e6, 0.0}}));
        EXPECT_EQ(w->model()->rowCount(), 2);
        EXPECT_EQ(w->model()->data(w->model()->index(0, 1)).toString(), QStringLiteral("Technologie"));
        EXPECT_EQ(w->model()->data(w->model()->index(0, 1), ScannerModel::kSortRole).toString(), QStringLiteral("Tech"));
        w->onMoversFetched(moversReply({{"AAA", "Tech", 10, 0.03, 1e6, 0.01}, {"BBB", "Tech", 20, 0.025, 1e6, 0.0}}));
        ASSERT_EQ(hits.count(), 1);
        EXPECT_EQ(hits.at(0).at(1).toString(), "HIT  BBB  [Chg% >= 2.0%]");
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

TEST_F(ScannerWindowTest, SevenNewHitsMakeOneToastReadingTheFirstThreeAndTheRest) {
    auto w = makeWindow();
    QSignalSpy hits(w.get(), &ScannerWindow::scanHit);
    w->alertBox()->setChecked(true);
    w->addConditionRow(ScanCondition::ChangePct, ScanCondition::AbsAtLeast, 2.5);
    w->addConditionRow(ScanCondition::Volume, ScanCondition::AtLeast, 1000000);
    w->onConditionsEdited();
    w->onMoversFetched(uniformMovers(7, 0.001)); // loaded, nothing matches
    EXPECT_EQ(w->hitLabel()->text(), "0 HIT");
    EXPECT_EQ(w->hitLabel()->palette().color(QPalette::WindowText), kTextDimmed);
    w->onMoversFetched(uniformMovers(7, -0.03));
    ASSERT_EQ(hits.count(), 1) << "one announcement for the evaluation";
    EXPECT_EQ(hits.at(0).at(0).toString(), "SYMA SYMB SYMC +4");
    EXPECT_EQ(hits.at(0).at(1).toString(), "HIT  SYMA SYMB SYMC +4  [|Chg%| >= 2.5% & Vol >= 1.0M]");
    EXPECT_EQ(w->hitLabel()->text(), "7 HIT");
    EXPECT_EQ(w->hitLabel()->palette().color(QPalette::WindowText), kAccent);
    ASSERT_FALSE(ToastManager::instance().cards().isEmpty());
}

TEST_F(ScannerWindowTest, SummariesOfEveryFieldAndOperator) {
    auto w = makeWindow();
    struct Case {
        int field, op;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {ScanCondition::Last, ScanCondition::AtLeast, 100, "Last >= 100.00"},
        {ScanCondition::Last, ScanCondition::AtMost, 5.5, "Last <= 5.50"},
        {ScanCondition::GapPct, ScanCondition::AbsAtLeast, 1, "|Gap%| >= 1.0%"},
        {ScanCondition::Volume, ScanCondition::AtLeast, 2.5e9, "Vol >= 2.50B"},
        {ScanCondition::Volume, ScanCondition::AtLeast, 1500, "Vol >= 1.5K"},
        {ScanCondition::Volume, ScanCondition::AtLeast, 999, "Vol >= 999"},
    };
    for (const Case& c : cases) {
        auto one = makeWindow();
        one->addConditionRow(c.field, c.op, c.value);
        EXPECT_EQ(one->conditionsSummary(), c.text);
    }
    // A field change puts that field's default in the value box.
    w->onAddCondition();
    EXPECT_DOUBLE_EQ(w->conditionValueBox(0)->value(), 2.0);
    const std::pair<int, double> defaults[] = {{ScanCondition::Last, 100}, {ScanCondition::GapPct, 1},
                                               {ScanCondition::Volume, 1000000}, {ScanCondition::ChangePct, 2}};
    for (const auto& [field, value] : defaults) {
        w->conditionFieldBox(0)->setCurrentIndex(w->conditionFieldBox(0)->findData(field));
        EXPECT_DOUBLE_EQ(w->conditionValueBox(0)->value(), value) << field;
    }
}

// The conditions are stored as "scanner/conditions" and come back with their own values; a
// seventh row is refused and the add button is disabled at six.
TEST_F(ScannerWindowTest, ConditionsPersistAndComeBackWithTheirValues) {
    {
        auto w = makeWindow();
        w->onAddCondition();
        w->conditionFieldBox(0)->setCurrentIndex(w->conditionFieldBox(0)->findData(int(ScanCondition::Volume)));
        w->conditionValueBox(0)->setValue(2500000);
        w->onAddCondition();
        w->conditionOpBox(1)->setCurrentIndex(w->conditionOpBox(1)->findData(int(ScanCondition::AbsAtLeast)));
        w->conditionValueBox(1)->setValue(4.5);
        w->alertBox()->setChecked(true);
    }
    const QByteArray stored = QSettings().value("scanner/conditions").toByteArray();
    EXPECT_EQ(QJsonDocument::fromJson(stored).array(),
              (QJsonArray{QJsonObject{{"field", 2}, {"op", 0}, {"value", 2500000}},
                          QJsonObject{{"field", 1}, {"op", 2}, {"value", 4.5}}}));
    EXPECT_TRUE(QSettings().value("scanner/alert_on_hit").toBool());
    {
        auto w = makeWindow();
        ASSERT_EQ(w->conditionRowCount(), 2);
        EXPECT_EQ(w->conditionFieldBox(0)->currentData().toInt(), 2);
        EXPECT_DOUBLE_EQ(w->conditionValueBox(0)->value(), 2500000) << "restoring keeps the stored value";
        EXPECT_EQ(w->conditionOpBox(1)->currentData().toInt(), 2);
        EXPECT_DOUBLE_EQ(w->conditionValueBox(1)->value(), 4.5);
        EXPECT_TRUE(w->alertBox()->isChecked());
        EXPECT_EQ(QSettings().value("scanner/conditions").toByteArray(), stored) << "nothing written back";
        for (int i = 0; i < 5; ++i)
            w->onAddCondition();
        EXPECT_EQ(w->conditionRowCount(), ScannerWindow::kMaxConditions);
        EXPECT_FALSE(w->addButton()->isEnabled());
        w->conditionRemoveButton(0)->click();
        EXPECT_EQ(w->conditionRowCount(), 5);
        EXPECT_TRUE(w->addButton()->isEnabled());
        EXPECT_EQ(QJsonDocument::fromJson(QSettings().value("scanner/conditions").toByteArray()).array().size(), 5);
    }
    // Stored rubbish: elements without "field" and unknown codes.
    QSettings().setValue("scanner/conditions", QByteArray(R"([{"op":1},7,{"field":42,"op":9,"value":3}])"));
    auto w = makeWindow();
    ASSERT_EQ(w->conditionRowCount(), 1);
    EXPECT_EQ(w->conditionFieldBox(0)->currentIndex(), 0);
    EXPECT_EQ(w->conditionOpBox(0)->currentIndex(), 0);
    QSettings().setValue("scanner/conditions", QByteArray("{\"field\":1}"));
    EXPECT_EQ(makeWindow()->conditionRowCount(), 0);
}

// Hidden, the scanner polls only when armed: "Alert on hit" and at least one condition.
TEST_F(ScannerWindowTest, AHiddenScannerPollsOnlyWhenArmed) {
    auto w = makeWindow();
    ASSERT_TRUE(service.waitForRequests(1)); // the constructor's first load
    EXPECT_EQ(w->refreshTimer()->interval(), ScannerWindow::kRefreshMs);
    EXPECT_TRUE(w->refreshTimer()->isActive());
    w->refreshTimer()->setInterval(20);
    const auto letTimerFire = [&](int n) {
        int fired = 0;
        const auto c = QObject::connect(w->refreshTimer(), &QTimer::timeout, [&] { ++fired; });
        const bool ok = QTest::qWaitFor([&] { return fired >= n; }, 10000);
        QObject::disconnect(c);
        return ok;
    };
    const int before = moversAsked();
    ASSERT_TRUE(letTimerFire(4));
    // The window's own handler of the tick, connected before the count, has run by then.
    EXPECT_EQ(testkit::requestsOut(*w), 0) << "hidden and unarmed: nothing asked";
    EXPECT_EQ(moversAsked(), before) << "hidden and unarmed: nothing asked";
    w->alertBox()->setChecked(true);
    ASSERT_TRUE(letTimerFire(2));
    EXPECT_EQ(moversAsked(), before) << "checked without a condition is not armed";
    w->onAddCondition();
    ASSERT_TRUE(letTimerFire(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return moversAsked() >= before + 2; }, 5000));
}

// Replies that keep the rows: bad json and failures go STALE; an empty movers list says so.
TEST_F(ScannerWindowTest, MalformedEmptyAndFailedRepliesKeepTheRowsUnderAStatus) {
    auto w = makeWindow();
    w->onMoversFetched(uniformMovers(3, 0.02));
    EXPECT_TRUE(w->statusLabel()->text().isEmpty());
    ASSERT_EQ(w->model()->rowCount(), 3);
    w->onMoversFetched("not json");
    EXPECT_EQ(w->statusLabel()->text(), "STALE — bad json");
    EXPECT_EQ(w->model()->rowCount(), 3);
    w->onMoversFetched(R"({"rows":[]})");
    EXPECT_FALSE(w->statusLabel()->text().isEmpty()) << "old rows never sit under a clean status";
    EXPECT_EQ(w->model()->rowCount(), 3);
    emit w->moversFetcher()->failed(QStringLiteral("HTTP 503"));
    EXPECT_EQ(w->statusLabel()->text(), "STALE — HTTP 503");
    EXPECT_EQ(w->model()->rowCount(), 3);
    w->onMoversFetched(uniformMovers(2, 0.02));
    EXPECT_TRUE(w->statusLabel()->text().isEmpty());
    EXPECT_EQ(w->model()->rowCount(), 2);
    // A quote reply reaches nothing in the movers universe.
    w->onQuotesFetched(R"({"quotes":[{"symbol":"ZZZ","last":1}]})");
    EXPECT_EQ(w->model()->rowCount(), 2);
    // The engine refusing the document keeps the rows.
    w->ingestScannerRows(QJsonArray{QJsonObject{{"symbol", "A"}, {"last", "text"}}});
    EXPECT_EQ(w->model()->rowCount(), 2);
}

// The watchlist universe: the active list (else the first name), each symbol percent-encoded in
// the query, the sector filter locked, a quote without open or previous close has no gap.
TEST_F(ScannerWindowTest, TheWatchlistUniverseQuotesTheActiveListWithEachSymbolEncoded) {
    const QStringList awkward = {"A&B", "C#D", "E+F", "G%H", "I J", "BRK.B"};
    QSettings s;
    s.setValue("watchlist/list_names", QStringList{"Odd", "Main"});
    s.setValue("watchlist/list/Odd", awkward);
    s.setValue("watchlist/list/Main", QStringList{"SPY"});
    service.setReply(QStringLiteral("/api/panels/batch-quote"),
                     HttpReply::json(R"({"quotes":[{"symbol":"A&B","last":12,"change":0.5,"change_pct":4.3,)"
                                     R"("volume":1000,"open":11,"prev_close":10},{"symbol":"C#D","last":3}]})"));
    auto w = makeWindow();
    w->show();
    w->universeBox()->setCurrentIndex(1);
    EXPECT_EQ(QSettings().value("scanner/universe").toInt(), 1);
    EXPECT_FALSE(w->sectorBox()->isEnabled());
    EXPECT_EQ(w->sectorBox()->currentText(), "All");
    EXPECT_FALSE(w->sectorBox()->toolTip().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->model()->rowCount() == 2; }, 10000));
    const auto asked = service.requestsFor(QStringLiteral("/api/panels/batch-quote"));
    ASSERT_FALSE(asked.isEmpty());
    const QString target = asked.last().target;
    const QString query = target.mid(target.indexOf(QLatin1String("symbols=")) + 8);
    QStringList decoded;
    for (const QString& part : query.split(QLatin1Char(',')))
        decoded << QUrl::fromPercentEncoding(part.toUtf8());
    EXPECT_EQ(decoded, awkward) << target.toStdString();
    EXPECT_FALSE(query.contains(QLatin1Char('&')) || query.contains(QLatin1Char('#')) ||
                 query.contains(QLatin1Char('+')) || query.contains(QLatin1Char(' ')));

    const ScannerRow* first = w->model()->rowAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->symbol, "A&B");
    EXPECT_DOUBLE_EQ(first->gapPct, 10.0);
    EXPECT_DOUBLE_EQ(first->changePct, 4.3);
    EXPECT_TRUE(first->sector.isEmpty());
    EXPECT_TRUE(std::isnan(w->model()->rowAt(1)->gapPct)) << "no open: no gap";

    // The active list wins over the first name; an empty list says so and empties the table.
    s.setValue("watchlist/active_list", "Empty");
    w->refresh();
    EXPECT_EQ(w->statusLabel()->text(), "watchlist is empty — add symbols in Watchlist");
    EXPECT_EQ(w->model()->rowCount(), 0);
    // Back to the movers: the sector filter is open again.
    w->universeBox()->setCurrentIndex(0);
    EXPECT_TRUE(w->sectorBox()->isEnabled());
    EXPECT_TRUE(w->sectorBox()->toolTip().isEmpty());
    EXPECT_EQ(QSettings().value("scanner/universe").toInt(), 0);
    // Empty quote lists keep the rows under their status.
    w->universeBox()->setCurrentIndex(1);
    w->onQuotesFetched(R"({"quotes":[],"data_state":"upstream_error"})");
    EXPECT_EQ(w->statusLabel()->text(), "STALE — quote feed error");
    w->onQuotesFetched(R"({"quotes":[]})");
    EXPECT_EQ(w->statusLabel()->text(), "no quotes for these symbols");
}

// Against the stand-in that scripts/run starts: both universes fill the table, a row click sets
// the current symbol, and the matching rows are tinted in the picture.
TEST_F(ScannerWindowTest, BothUniversesComeUpAgainstTheStandin) {
    fixedNowMsRef() = 0;
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    SymbolBus bus;
    auto w = makeWindow(&bus);
    w->resize(640, 520);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->model()->rowCount() > 0; }, 60000));
    EXPECT_TRUE(w->statusLabel()->text().isEmpty()) << w->statusLabel()->text().toStdString();
    EXPECT_GE(w->model()->rowCount(), 20);
    QStringList sectors;
    for (const ScannerRow& r : w->model()->rows())
        sectors << r.sector;
    EXPECT_TRUE(sectors.contains("Tech"));

    // A condition every row meets tints the rows in the picture: a blank spot of a cell turns
    // into the accent at 38/255 over the row's own background.
    // The spot is looked up afresh each time: a condition edit (or a late reply) re-filters the
    // proxy, and an index taken before it would be stale.
    const auto blankSpot = [&] {
        return w->table()->viewport()->mapTo(w.get(),
                                             w->table()->visualRect(w->proxy()->index(0, 2)).topLeft() + QPoint(4, 3));
    };
    QApplication::processEvents();
    const QColor before = w->grab().toImage().pixelColor(blankSpot());
    w->addConditionRow(ScanCondition::Last, ScanCondition::AtLeast, 0);
    w->onConditionsEdited();
    QApplication::processEvents();
    const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_SCANNER_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));
    const QColor after = picture.pixelColor(blankSpot());
    const auto blend = [&](int base, int accent) { return base + (accent - base) * 38 / 255; };
    EXPECT_NE(before.rgb(), after.rgb());
    EXPECT_NEAR(after.red(), blend(before.red(), kAccent.red()), 3);
    EXPECT_NEAR(after.green(), blend(before.green(), kAccent.green()), 3);
    EXPECT_NEAR(after.blue(), blend(before.blue(), kAccent.blue()), 3);
    EXPECT_EQ(w->hitLabel()->text(), QStringLiteral("%1 HIT").arg(w->model()->rowCount()));

    const QModelIndex second = w->proxy()->index(1, 0);
    const QRect cell = w->table()->visualRect(second);
    QTest::mouseClick(w->table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(bus.symbol(), w->proxy()->data(second).toString());

    // The watchlist universe quotes the stand-in's market.
    QSettings().setValue("watchlist/active_list", "Main");
    QSettings().setValue("watchlist/list/Main", QStringList{"AAPL", "MSFT", "SPY"});
    w->universeBox()->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->model()->rowCount() == 3; }, 60000));
    EXPECT_TRUE(w->statusLabel()->text().isEmpty()) << w->statusLabel()->text().toStdString();
    for (const ScannerRow& r : w->model()->rows())
        EXPECT_GT(r.last, 0) << r.symbol.toStdString();
}

// The trader scrolls down a long scan and picks a row; the next refresh brings new figures and
// a new order. The row picked stays picked wherever it moved, the view stays where it was
// scrolled, and the refresh itself sets no symbol. A row whose symbol left the scan leaves
// nothing picked, never the row that took its place.
TEST_F(ScannerWindowTest, ARefreshKeepsThePickedRowAndTheScrollPosition) {
    SymbolBus bus;
    auto w = makeWindow(&bus);
    const QString path = QStringLiteral("/api/panels/market-movers");
    // Eighty movers S00 to S79, up from 2 % (S00) to 2.79 % (S79); turned, down from 5 %.
    const auto movers = [](double firstChange, double step) {
        QJsonArray rows;
        for (int i = 0; i < 80; ++i)
            rows.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'))},
                                    {"sector", "Tech"},
                                    {"last_price", 10.0 + i},
                                    {"change_pct", firstChange + i * step},
                                    {"volume", 1e6 + i}});
        return rows;
    };
    service.setReply(path, HttpReply::json(json(QJsonObject{{"rows", movers(0.02, 1e-4)}})));
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->model()->rowCount() == 80; }, 10000));
    QApplication::processEvents();
    QScrollBar* bar = w->table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20) << "the scan is longer than the table";
    // A quarter down, the top row shown is picked: turned round, its row lands far below the view.
    bar->setValue(bar->maximum() / 4);
    const int scrolled = bar->value();
    const QModelIndex picked = w->table()->indexAt(QPoint(4, 4)).siblingAtColumn(0);
    QTest::mouseClick(w->table()->viewport(), Qt::LeftButton, {}, w->table()->visualRect(picked).center());
    const QString symbol = w->proxy()->data(picked).toString();
    ASSERT_EQ(bus.symbol(), symbol);
    QSignalSpy published(&bus, &SymbolBus::symbolChanged);

    const auto refreshWith = [&](const QByteArray& reply, int rows, double firstChange) {
        service.setReply(path, HttpReply::json(reply));
        w->onRefresh();
        return QTest::qWaitFor(
            [&] {
                const ScannerRow* r = w->model()->rowAt(0);
                return w->model()->rowCount() == rows && r && std::fabs(r->changePct - firstChange) < 1e-6;
            },
            10000);
    };
    const auto pickedSymbols = [&] {
        QStringList out;
        for (const QModelIndex& i : w->table()->selectionModel()->selectedRows())
            out << w->proxy()->data(i).toString();
        return out;
    };
    // The order turns round: the old first is now the last.
    const QJsonArray turned = movers(0.05, -1e-4);
    ASSERT_TRUE(refreshWith(json(QJsonObject{{"rows", turned}}), 80, 5.0));
    QApplication::processEvents();
    EXPECT_EQ(pickedSymbols(), QStringList{symbol});
    EXPECT_EQ(w->proxy()->data(w->table()->currentIndex().siblingAtColumn(0)).toString(), symbol);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(published.count(), 0) << "a refresh publishes no symbol";

    // The picked symbol leaves the scan: nothing is picked.
    QJsonArray without;
    for (const QJsonValue& v : turned)
        if (v["symbol"].toString() != symbol)
            without.append(v);
    ASSERT_TRUE(refreshWith(json(QJsonObject{{"rows", without}}), 79, 5.0));
    QApplication::processEvents();
    EXPECT_TRUE(pickedSymbols().isEmpty()) << pickedSymbols().join(',').toStdString();
    EXPECT_EQ(published.count(), 0);
}

// One watchlist symbol without a trade yet (its change and volume null, or sent as text) must
// not stop the scan: the engine refuses a document with a null or a text where a number goes,
// and the whole table froze at its old prices under a clean status. Such a figure reads as
// missing; a scan the engine still refuses is said, its old rows kept.
TEST_F(ScannerWindowTest, AQuoteWithNullFiguresStillRefreshesTheScan) {
    QSettings s;
    s.setValue("watchlist/list_names", QStringList{"Main"});
    s.setValue("watchlist/list/Main", QStringList{"AAA", "BBB"});
    auto w = makeWindow();
    w->universeBox()->setCurrentIndex(1);
    const auto lastOf = [&](const char* symbol) {
        for (const ScannerRow& r : w->model()->rows())
            if (r.symbol == QLatin1String(symbol))
                return r.last;
        return -1.0;
    };
    w->onQuotesFetched(R"({"quotes":[{"symbol":"AAA","last":12,"change":0.5,"change_pct":4.3,"volume":1000},)"
                       R"({"symbol":"BBB","last":3,"change":0.1,"change_pct":1,"volume":5}]})");
    ASSERT_EQ(w->model()->rowCount(), 2);
    struct Case {
        const char* what;
        const char* quote;
    };
    const Case cases[] = {
        {"null figures", R"({"symbol":"AAA","last":13,"change":null,"change_pct":null,"volume":null})"},
        {"figures as text", R"({"symbol":"AAA","last":14,"change":"0.5","change_pct":"4.3","volume":"1k"})"},
    };
    double bbb = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bbb += 1;
        w->onQuotesFetched(QStringLiteral(R"({"quotes":[%1,{"symbol":"BBB","last":%2,"change_pct":2,"volume":5}]})")
                               .arg(QString::fromLatin1(c.quote))
                               .arg(bbb)
                               .toUtf8());
        EXPECT_DOUBLE_EQ(lastOf("BBB"), bbb) << "the scan refreshed";
        EXPECT_GT(lastOf("AAA"), 12.0);
        EXPECT_TRUE(w->statusLabel()->text().isEmpty()) << w->statusLabel()->text().toStdString();
    }
    // A document the engine still refuses keeps the rows and says they are old.
    w->ingestScannerRows(QJsonArray{QJsonObject{{"symbol", "A"}, {"last", "text"}}});
    EXPECT_DOUBLE_EQ(lastOf("BBB"), bbb);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("STALE \u2014 bad reply"));
}

// The trader sorts by Gap% with the header, either way round: the names without a gap ("—")
// stay under every gap, so turning the sort to see the largest gaps down shows those first.
TEST_F(ScannerWindowTest, NamesWithoutAGapSortUnderEveryGapEitherWay) {
    auto w = makeWindow();
    w->resize(900, 500);
    w->show();
    w->onMoversFetched(moversReply({{"NOG1", "Tech", 10, 0.01, 1e6, 0.0},
                                    {"UPG", "Tech", 10, 0.02, 1e6, 0.03},
                                    {"NOG2", "Tech", 10, 0.03, 1e6, 0.0},
                                    {"DNG", "Tech", 10, 0.04, 1e6, -0.04},
                                    {"SML", "Tech", 10, 0.05, 1e6, 0.01}}));
    ASSERT_EQ(w->model()->rowCount(), 5);
    QHeaderView* header = w->table()->horizontalHeader();
    const QPoint gapHeading(header->sectionViewportPosition(5) + header->sectionSize(5) / 2, header->height() / 2);
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < w->proxy()->rowCount(); ++r)
            out << w->proxy()->index(r, 0).data().toString();
        return out;
    };
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, gapHeading);
        ASSERT_EQ(header->sortIndicatorSection(), 5);
        const bool down = header->sortIndicatorOrder() == Qt::DescendingOrder;
        SCOPED_TRACE(down ? "descending" : "ascending");
        const QStringList order = shown();
        ASSERT_EQ(order.size(), 5);
        EXPECT_EQ(order.mid(0, 3), down ? QStringList({"UPG", "SML", "DNG"}) : QStringList({"DNG", "SML", "UPG"}));
        EXPECT_EQ(QSet<QString>(order.begin() + 3, order.end()), QSet<QString>({"NOG1", "NOG2"}));
    }
}

// A figure the service left out or sent as null is no figure: the engine's scanner document
// reads a missing number as 0, so a watchlist name without a trade yet (or a mover whose change
// the service omitted) read "0.00%" and met every rule that takes in zero ("Chg% <= 1%",
// "Last <= 5", "Vol <= 100K"), a hit and an alert over nothing. It shows the missing mark, meets
// no rule, and sorts under every name with the figure, either way round.
TEST_F(ScannerWindowTest, AFigureTheServiceLeftOutMeetsNoRuleAndSortsLast) {
    using C = ScanCondition;
    struct Universe {
        const char* what;
        bool watchlist;
        QByteArray reply;
    };
    const Universe universes[] = {
        {"watchlist quotes", true,
         R"({"quotes":[{"symbol":"AAA","last":4,"change_pct":0.5,"volume":5000},)"
         R"({"symbol":"NUL","last":null,"change":null,"change_pct":null,"volume":null},)"
         R"({"symbol":"GONE"},)"
         R"({"symbol":"BBB","last":3,"change_pct":-2,"volume":9000}]})"},
        {"market movers", false,
         R"({"rows":[{"symbol":"AAA","sector":"Tech","last_price":4,"change_pct":0.005,"volume":5000},)"
         R"({"symbol":"NUL","sector":"Tech","last_price":null,"change_pct":null,"volume":null},)"
         R"({"symbol":"GONE","sector":"Tech"},)"
         R"({"symbol":"BBB","sector":"Tech","last_price":3,"change_pct":-0.02,"volume":9000}]})"},
    };
    const std::vector<std::vector<ScanCondition>> rules = {
        {{C::ChangePct, C::AtMost, 1}}, {{C::Last, C::AtMost, 5}}, {{C::Volume, C::AtMost, 1e5}}};
    for (const Universe& u : universes) {
        SCOPED_TRACE(u.what);
        SnapshotStore::instance().clear();
        QSettings s;
        s.setValue("watchlist/list_names", QStringList{"Main"});
        s.setValue("watchlist/list/Main", QStringList{"AAA", "NUL", "GONE", "BBB"});
        auto w = makeWindow();
        w->resize(900, 500);
        w->show();
        w->universeBox()->setCurrentIndex(u.watchlist ? 1 : 0);
        if (u.watchlist)
            w->onQuotesFetched(u.reply);
        else
            w->onMoversFetched(u.reply);
        ASSERT_EQ(w->model()->rowCount(), 4);
        for (const std::vector<ScanCondition>& rule : rules) {
            int matched = 0;
            for (const ScannerRow& r : w->model()->rows()) {
                const bool blank = r.symbol == QLatin1String("NUL") || r.symbol == QLatin1String("GONE");
                if (rowMatchesAll(rule, r)) {
                    ++matched;
                    EXPECT_FALSE(blank) << r.symbol.toStdString() << " met a rule over a figure it lacks";
                }
            }
            EXPECT_EQ(matched, 2);
        }
        const auto cell = [&](const char* symbol, int column) {
            for (int r = 0; r < w->model()->rowCount(); ++r)
                if (w->model()->index(r, 0).data().toString() == QLatin1String(symbol))
                    return w->model()->index(r, column).data().toString();
            return QString();
        };
        for (const char* symbol : {"NUL", "GONE"})
            for (int column : {2, 3, 4})
                EXPECT_EQ(cell(symbol, column), QStringLiteral("\u2014")) << symbol << " column " << column;

        QHeaderView* header = w->table()->horizontalHeader();
        for (int column : {2, 3, 4}) {
            const QPoint heading(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2);
            for (int click = 0; click < 2; ++click) {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
                const bool down = header->sortIndicatorOrder() == Qt::DescendingOrder;
                SCOPED_TRACE(QStringLiteral("column %1 %2").arg(column).arg(down ? "descending" : "ascending").toStdString());
                QStringList order;
                for (int r = 0; r < w->proxy()->rowCount(); ++r)
                    order << w->proxy()->index(r, 0).data().toString();
                ASSERT_EQ(order.size(), 4);
                EXPECT_EQ(QSet<QString>(order.begin(), order.begin() + 2), QSet<QString>({"AAA", "BBB"}))
                    << order.join(' ').toStdString();
            }
        }
    }
}
