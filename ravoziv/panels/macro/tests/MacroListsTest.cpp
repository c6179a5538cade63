// The indicator list and the housing dashboard: their readings as the service formatted them, the
// flash of a changed value (none on the first reply, the direction, the timer that stops), the
// status words, the colours of level and direction, the housing sections, bars and change figures,
// and the hourly refetch of the housing tick.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include "Deadlines.h"
#include "MachineClock.h"
#include "PaintedCaptionFit.h"
#include "StandinDocuments.h"
#include "core/Theme.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

// Drives the two panels in-process by handing reply bytes to onFetched or a reason to
// onFetchFailed, then reading back state, recorded texts or pixels. The helpers build the JSON
// that the cases feed in, and the fixture pins a shared fixed clock so that flash ends and data
// ages come out as exact numbers. Replies build on each other within a case: the first sets the
// values that later ones are compared with, so reordering them changes what flashes. One case goes
// back to the machine's clock to step it, and one lets the housing panel fetch from a loopback
// service.
constexpr int64_t kNowMs = 1786492800000;

QByteArray listJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The fields are strings, as the service formats them; a row that needs JSON numbers or omits a
// field has to be built by hand.
QJsonObject listMetric(const char* label, const char* value, const char* change, const char* dir,
                       const char* level = "normal") {
    return QJsonObject{{"label", label}, {"value", value}, {"change", change}, {"dir", dir}, {"level", level}};
}

QByteArray listMetrics(const QJsonArray& rows) { return listJson(QJsonObject{{"metrics", rows}}); }

class MacroLists : public ::testing::Test {
protected:
    // Time stands still until a case moves this reference, so an expected end can be written as
    // kNowMs plus a constant.
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    // Zero hands time back to the machine's clock. The value is shared, so without this a later
    // test would inherit the pinned time.
    void TearDown() override { fixedNowMsRef() = 0; }
};

// Returns an invalid QColor when the text was not painted, so a comparison with a theme colour
// fails instead of a null pointer being read.
QColor listPenOf(QWidget* panel, const QString& text) {
    const testing_support::RecordedTexts texts = recordedTexts(panel);
    const testing_support::RecordedText* t = texts.find(text);
    return t ? t->colour : QColor();
}

} // namespace

TEST_F(MacroLists, AChangedValueFlashesInItsDirectionAndTheTimerStops) {
    MetricsPanelWindow list(nullptr, QStringLiteral("/api/panels/energy"), QStringLiteral("ENERGY INVENTORIES"),
                            3600000);
    // The first reply gives both rows a value to be compared with; nothing has changed yet, so no
    // flash is recorded.
    list.onFetched(
        listMetrics({listMetric("Crude", "437.2", "-3.1", "down"), listMetric("Gasoline", "228.4", "+1.0", "up")}));
    EXPECT_FALSE(list.flashes().anyRecorded()) << "a first reply never flashes";
    EXPECT_FALSE(list.flashes().timerActive());
    EXPECT_EQ(list.statusText(), QStringLiteral("LIVE"));

    list.onFetched(
        listMetrics({listMetric("Crude", "437.2", "-3.1", "down"), listMetric("Gasoline", "230.0", "+1.6", "up")}));
    // Gasoline went from 228.4 to 230.0, and its flash ends 120 ms after the pinned now. Crude
    // kept 437.2, so its end stays 0, which stands for no flash recorded.
    EXPECT_EQ(list.flashes().endMs(QStringLiteral("Gasoline")), kNowMs + 120);
    EXPECT_EQ(list.flashes().direction(QStringLiteral("Gasoline")), 1);
    EXPECT_EQ(list.flashes().endMs(QStringLiteral("Crude")), 0);
    EXPECT_TRUE(list.flashes().timerActive());
    // 200 ms is past the 120 ms end. The timer runs on real time while expiry is judged by the
    // pinned clock, so the tick is called by hand rather than waited for.
    fixedNowMsRef() += 200;
    // The accessor gives a const reference, hence the cast to reach tick.
    const_cast<FlashTable<QString, QString>&>(list.flashes()).tick();
    EXPECT_FALSE(list.flashes().timerActive()) << "past its end the flash repaints once and stops";

    // An empty value neither flashes nor forgets the one before: its return does not flash.
    list.onFetched(listMetrics({listMetric("Crude", "", "", "down")}));
    EXPECT_EQ(list.flashes().endMs(QStringLiteral("Crude")), 0);
    list.onFetched(listMetrics({listMetric("Crude", "437.2", "", "down")}));
    EXPECT_EQ(list.flashes().endMs(QStringLiteral("Crude")), 0);
    // The comparison is with the remembered 437.2, so 431.0 is a change, and "down" makes its
    // direction -1.
    list.onFetched(listMetrics({listMetric("Crude", "431.0", "-6.2", "down")}));
    EXPECT_EQ(list.flashes().direction(QStringLiteral("Crude")), -1);
    EXPECT_TRUE(list.flashes().timerActive()) << "every good reply starts the timer once any row flashed";
}

// A flash a trader sees when the machine's clock is set back an hour ends as it would have:
// the row is painted unwashed and the repaint timer stops, where both ran for the hour.
TEST_F(MacroLists, AFlashEndsWhenTheMachineClockIsSetBack) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    // The fixture's pinned clock would hide a step of the machine's clock, so it is switched off
    // for this case.
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    const QByteArray first =
        listMetrics({listMetric("Crude", "437.2", "-3.1", "down"), listMetric("Gasoline", "228.4", "+1.0", "up")});
    const QByteArray moved =
        listMetrics({listMetric("Crude", "437.2", "-3.1", "down"), listMetric("Gasoline", "230.0", "+1.6", "up")});
    // This panel gets the moved values as its first reply and so does not flash. It supplies the
    // plain ground colour that the flashed panel must return to.
    MetricsPanelWindow calm(nullptr, QStringLiteral("/api/panels/energy"), QStringLiteral("ENERGY INVENTORIES"),
                            3600000);
    calm.resize(600, 300);
    calm.onFetched(moved);
    const testing_support::RecordedTexts calmTexts = recordedTexts(&calm);
    const testing_support::RecordedText* label = calmTexts.find(QStringLiteral("Gasoline"));
    ASSERT_NE(label, nullptr);
    // The point lies left of the label's text and 3 px above its baseline, so it samples the row's
    // background and not a glyph. Both panels are 600 by 300, which makes the same point valid in
    // each.
    const QPoint ground(12, int(label->pos.y()) - 3); // the row's ground beside its label
    const QRgb unwashed = picture(&calm).pixel(ground);

    MetricsPanelWindow list(nullptr, QStringLiteral("/api/panels/energy"), QStringLiteral("ENERGY INVENTORIES"),
                            3600000);
    list.resize(600, 300);
    list.onFetched(first);
    list.onFetched(moved);
    ASSERT_TRUE(list.flashes().timerActive()) << "the change flashes";

    // One hour back. A flash due to end 120 ms after the change would then lie 3,600,120 ms ahead
    // if its end were merely compared with the new time.
    const testkit::MachineClockStep set(-3600000);
    // qWaitFor runs the event loop, which the repaint timer needs in order to fire; the lambda is
    // polled until the timer has stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.flashes().timerActive(); }, testkit::kMustHappenMs))
        << "the repaint timer stops";
    EXPECT_FALSE(list.flashes().flashing(QStringLiteral("Gasoline"), fixedOrWallNowMs()));
    EXPECT_EQ(picture(&list).pixel(ground), unwashed) << "the row is painted unwashed";
}

TEST_F(MacroLists, TheListsStatusWordsAndColours) {
    MetricsPanelWindow list(nullptr, QStringLiteral("/api/panels/recession"), QStringLiteral("RECESSION WATCH"),
                            10800000);
    list.resize(500, 300);
    EXPECT_EQ(list.statusText(), QStringLiteral("Connecting..."));
    EXPECT_EQ(list.refreshTimer()->interval(), 10800000);
    list.onFetchFailed(QStringLiteral("Connection refused"));
    // With no good reply yet, a failure reads OFFLINE; once rows have arrived, the bad reply
    // further down reads STALE.
    EXPECT_EQ(list.statusText(), QStringLiteral("OFFLINE - Connection refused"));
    EXPECT_TRUE(recordedTexts(&list).says(QStringLiteral("OFFLINE - Connection refused")));

    // Three rows share the value "1.2" so that their colours can be collected by text and differ
    // by level alone. "Alert" with a capital is there to show that levels match by case, and the
    // last row carries JSON numbers instead of strings.
    list.onFetched(
        listMetrics({listMetric("Sahm rule", "1.2", "+0.1", "up", "alert"),
                     listMetric("Spread", "1.2", "", "up", "warn"), listMetric("LEI", "1.2", "-0.3", "down", "Alert"),
                     listMetric("", "9", "", ""), QJsonObject{{"label", "Numbers"}, {"value", 4.2}, {"change", 1}}}));
    ASSERT_EQ(list.metrics().size(), 4) << "a row without a label is dropped";
    const testing_support::RecordedTexts texts = recordedTexts(&list);
    QList<QColor> values, changes;
    for (const testing_support::RecordedText& t : texts.texts()) {
        if (t.text == QLatin1String("1.2"))
            values << t.colour;
        if (t.text == QLatin1String("+0.1") || t.text == QLatin1String("-0.3") || t.text == QLatin1String("-"))
            changes << t.colour;
    }
    // In row order: alert, warn, then "Alert", which falls back to the primary text colour.
    EXPECT_EQ(values, (QList<QColor>{kShort, kAccent, kTextPrimary}));
    // QList::value yields an invalid colour when the index is past the end, so a change that was
    // not painted fails the check without an out-of-range read.
    EXPECT_EQ(changes.value(0), kLong);
    EXPECT_EQ(changes.value(1), kTextMuted) << "an empty change is a muted dash whatever its direction";
    EXPECT_EQ(changes.value(2), kShort);
    EXPECT_TRUE(texts.says(QStringLiteral("LIVE")));

    // Valid JSON, but an array and not an object: it counts as bad and the four rows stay.
    list.onFetched("[1]");
    EXPECT_EQ(list.statusText(), QStringLiteral("STALE - bad json"));
    EXPECT_EQ(list.metrics().size(), 4);
    // An empty metrics array is a good reply, unlike the one above, so the status becomes NO DATA
    // and the placeholder is painted.
    list.onFetched(listMetrics({}));
    EXPECT_EQ(list.statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paints(&list, QStringLiteral("Awaiting data...")));
}

TEST_F(MacroLists, AShortListPaintsOnlyWholeRows) {
    MetricsPanelWindow list(nullptr, QStringLiteral("/api/panels/mmf-monitor"), QStringLiteral("MONEY MARKET FUNDS"),
                            21600000);
    QJsonArray rows;
    for (int i = 0; i < 20; ++i)
        rows.append(listMetric(QStringLiteral("Row %1").arg(i).toUtf8().constData(), "1", "+1", "up"));
    list.onFetched(listMetrics(rows));
    list.resize(400, 240);
    // Rows from 41, 17 px each, while y + 17 <= 223: ten of them.
    const testing_support::RecordedTexts texts = recordedTexts(&list);
    // Row n starts at 41 + 17n. Row 9 ends at 211, within 223; Row 10 would end at 228 and is left
    // out whole.
    EXPECT_TRUE(texts.contains(QStringLiteral("Row 9")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Row 10")));
}

TEST(HousingMath, SectionsAndChangeFigures) {
    EXPECT_EQ(HousingWindow::sectionOf(QStringLiteral("30Y Mortgage Rate")), 0);
    EXPECT_EQ(HousingWindow::sectionOf(QStringLiteral("Mortgage Spread")), 0);
    EXPECT_EQ(HousingWindow::sectionOf(QStringLiteral("Case-Shiller Index")), 1);
    EXPECT_EQ(HousingWindow::sectionOf(QStringLiteral("Housing Starts")), 2);
    EXPECT_EQ(HousingWindow::sectionOf(QStringLiteral("median home price")), 2) << "case-sensitive";
    struct Case {
        const char* text;
        // nullopt means that the text holds no leading number, which is kept apart from a real 0.
        std::optional<double> number;
    };
    // The number is read from the front and the rest is ignored: "1.2.3" stops at the second point
    // and gives 1.2. A comma joins digits only as a thousands group, so "1,234" is 1234 but "1,2"
    // stops at 1. "$2.5B" does not begin with a number and gives none.
    const Case cases[] = {
        {"+1.25%", 1.25},      {"-0.3 pp", -0.3},  {"1,234", 1234.0},       {"+12,345,678", 12345678.0},
        {"-1,234.5", -1234.5}, {"1,2", 1.0},       {"$2.5B", std::nullopt}, {"n/a", std::nullopt},
        {".", std::nullopt},   {"", std::nullopt}, {"  7  ", 7.0},          {"1.2.3", 1.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = HousingWindow::changeNumberOf(QLatin1String(c.text));
        ASSERT_EQ(got.has_value(), c.number.has_value());
        if (got)
            EXPECT_DOUBLE_EQ(*got, *c.number);
    }
}

TEST_F(MacroLists, HousingSectionsBarsFlashesAndTheHourlyTick) {
    HousingWindow housing(nullptr);
    housing.resize(600, 400);
    EXPECT_EQ(housing.statusText(), QStringLiteral("Connecting..."));
    // The first row's value and direction vary between replies; the other rows stay the same, so a
    // flash can be pinned on the mortgage rate.
    const auto reply = [](const char* rate, const char* dir) {
        return listJson(QJsonObject{
            {"as_of_ms", double(kNowMs - 5000)},
            {"metrics",
             QJsonArray{
                 QJsonObject{{"label", "30Y Mortgage Rate"}, {"value", rate}, {"change", "+0.5"}, {"dir", dir}},
                 QJsonObject{{"label", "Mortgage Spread"}, {"value", "2.1"}, {"change", "-2.0"}, {"dir", "down"}},
                 QJsonObject{{"label", "Case-Shiller Index"}, {"value", "338"}, {"change", "n/a"}, {"dir", "flat"}},
                 QJsonObject{{"label", "Housing Starts"}, {"value", "1,356K"}, {"change", "1,234"}, {"dir", "up"}}}}});
    };
    housing.onFetched(reply("6.1%", "up"));
    ASSERT_EQ(housing.metrics().size(), 4);
    EXPECT_FALSE(housing.flashes().anyRecorded());
    EXPECT_DOUBLE_EQ(housing.metrics()[3].changeNumber, 1234.0) << "a grouped figure reads whole";
    EXPECT_FALSE(housing.metrics()[2].changeValid);
    const testing_support::RecordedTexts texts = recordedTexts(&housing);
    EXPECT_TRUE(texts.contains(QStringLiteral("FINANCING")));
    EXPECT_TRUE(texts.contains(QStringLiteral("HOME PRICES")));
    EXPECT_TRUE(texts.contains(QStringLiteral("SUPPLY")));
    EXPECT_TRUE(texts.contains(QStringLiteral("n/a")));
    // Here the value's colour follows dir: up, down, then flat as muted. The indicator list
    // colours its values by level instead.
    EXPECT_EQ(listPenOf(&housing, QStringLiteral("6.1%")), kLong);
    EXPECT_EQ(listPenOf(&housing, QStringLiteral("2.1")), kShort);
    EXPECT_EQ(listPenOf(&housing, QStringLiteral("338")), kTextMuted);
    // The age comes from as_of_ms, set 5000 ms before the pinned now.
    EXPECT_TRUE(texts.says(QStringLiteral("LIVE \u00b7 5s")));

    // A later value change flashes (flat or up alike with +1); an empty value does not, but its
    // return does.
    housing.onFetched(reply("6.3%", "flat"));
    EXPECT_EQ(housing.flashes().endMs(QStringLiteral("30Y Mortgage Rate")), kNowMs + 120);
    EXPECT_EQ(housing.flashes().direction(QStringLiteral("30Y Mortgage Rate")), 1);
    EXPECT_TRUE(housing.flashes().timerActive());
    // Moves past the first flash's end, so that a new flash gets a different end time.
    fixedNowMsRef() += 500;
    housing.onFetched(reply("", "up"));
    // The end is still that of the first flash, which shows that the empty value recorded nothing.
    EXPECT_EQ(housing.flashes().endMs(QStringLiteral("30Y Mortgage Rate")), kNowMs + 120);
    // The empty value was remembered, so "6.3%" coming back counts as a change and flashes from
    // kNowMs + 500. In the indicator list the same sequence does not flash.
    housing.onFetched(reply("6.3%", "down"));
    EXPECT_EQ(housing.flashes().endMs(QStringLiteral("30Y Mortgage Rate")), kNowMs + 500 + 120);
    EXPECT_EQ(housing.flashes().direction(QStringLiteral("30Y Mortgage Rate")), -1);

    housing.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(housing.statusText(), QStringLiteral("STALE - timeout"));
}

TEST_F(MacroLists, HousingAsksAgainOnTheThirtySixHundredthTick) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    // The reply must be in place before the window exists, because its constructor already asks.
    backend.service.setReply(QString::fromLatin1(HousingWindow::kPath),
                             testkit::HttpReply::json(listJson(QJsonObject{{"metrics", QJsonArray{}}})));
    HousingWindow housing(nullptr);
    ASSERT_TRUE(backend.service.waitForRequests(1)) << "asked at construction, hidden";
    // The first exchange has to finish, or the check for a request on the wire after the ticks
    // could see this one.
    ASSERT_TRUE(answered(&housing));
    // Ticks are called directly, so an hour of them takes no waiting; at 3599 the count stands one
    // short and nothing has been sent.
    for (int i = 0; i < 3599; ++i)
        housing.tick();
    EXPECT_EQ(housing.tickCount(), 3599u);
    EXPECT_FALSE(requestOnTheWire(&housing));
    // The 3600th tick sets the count back to 0 and sends the second request.
    housing.tick();
    EXPECT_EQ(housing.tickCount(), 0u);
    ASSERT_TRUE(backend.service.waitForRequests(2));
    ASSERT_TRUE(answered(&housing));
    EXPECT_EQ(backend.service.requests().size(), 2);
    EXPECT_TRUE(paints(&housing, QStringLiteral("Awaiting housing data...")));
}

// The housing dashboard at its smallest size with the service's own names: every name, change and
// reading stands whole in its room ("Case-Shiller Index (20-city)" and "Mortgage Spread (30Y vs
// 10Y)" were cut at the change column).
TEST_F(MacroLists, HousingAtItsSmallestSizeCutsNoText) {
    HousingWindow housing(nullptr);
    housing.resize(housing.minimumSize());
    housing.onFetched(standin::housingJson({1, kNowMs}));
    // Guards the check below: with few or no rows painted, an empty list of misfits would prove
    // nothing.
    ASSERT_GE(housing.metrics().size(), 8);
    const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&housing));
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
}
