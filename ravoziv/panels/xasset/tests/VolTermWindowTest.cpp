// The volatility term structure: reading a daily history file, the eight answers of a round,
// the regime from the front to the three-month point, the readout that names the one-month
// point, the fingerprint that decides when a trace plays, the trace's timeline and pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QUrl>

#include <memory>

#include "OutsidePanelTestKit.h"
#include "StandinOutsideSources.h"
#include "core/Theme.h"
#include "panels/xasset/VolTermWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::testkit::HttpReply;

namespace {

constexpr int64_t kVolNowMs = 1786492800000;

// Builds a two-day file in which the caller sets just the newer close. As both rows carry fixed
// dates, tenors answered through it share 08/11/2026 and no test that uses it depends on how the
// curve picks its day.
QByteArray volFile(const char* close) {
    return QByteArray("DATE,OPEN,HIGH,LOW,CLOSE\n08/10/2026,1,1,1,13.5\n08/11/2026,1,1,1,") + close + "\n";
}

// The order in a test is replies first, then the panel: a new panel asks for its files unprompted,
// so whatever answer() has set by then is what the first round reads.
class VolTermTest : public ::testing::Test {
protected:
    // A service that did not start is a fatal failure here, and gtest then skips the test body, so
    // no panel is built without the loopback to ask.
    void SetUp() override {
        fixedNowMsRef() = kVolNowMs;
        ASSERT_TRUE(outside.started);
    }
    // The fixed time is held outside the fixture and would otherwise carry over into later tests
    // of the same process.
    void TearDown() override { fixedNowMsRef() = 0; }
    // Every index answers its value; a missing one answers 404.
    void answer(const QList<QPair<const char*, const char*>>& values) {
        // The 404s go in first so that nothing from an earlier call survives: a tenor named in the
        // last round but not in this one really goes missing. With an empty list the whole round
        // fails.
        for (int i = 0; i < VolTermWindow::kSourceCount; ++i)
            outside.service.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(VolTermWindow::sources()[i].id)).path(),
                                     HttpReply::json("{}", 404));
        // These replies share their paths with the 404s above and must come after them, as the
        // later reply for a path is the one served.
        for (const auto& [id, value] : values)
            outside.service.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(id)).path(),
                                     HttpReply::json(volFile(value)));
    }
    // Returns a panel whose first round is over. The action is empty because the panel starts that
    // round itself; the 8 stands for one answer per index file, and a 404 counts as an answer too.
    std::unique_ptr<VolTermWindow> makePanel() {
        auto panel = std::make_unique<VolTermWindow>(nullptr);
        panel->resize(640, 420);
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns the panel.
        EXPECT_TRUE(answersAfter(panel.get(), 8, [] {}));
        return panel;
    }
    // Runs one further round on a living panel. Callers assert the result, since the checks that
    // follow would otherwise read the previous round's state.
    bool round(VolTermWindow& panel) {
        return answersAfter(&panel, 8, [&] { panel.refresh(); });
    }
    // As a fixture member it outlives the panels, which are locals of the test bodies, so a panel
    // never asks a service that is already gone.
    OutsideOnLoopback outside;
};

// A plain TEST, because readHistory works on the bytes alone and needs neither the clock nor the
// service.
TEST(VolTermFiles, TheLastUsableCloseIsTheReading) {
    struct FileCase {
        const char* body;
        double value;
        const char* date;
        bool ok;
    };
    // The close is found by its heading, second column in the short files and fifth in the long
    // one, so a file without a heading gives nothing. Reading falls back past unusable rows: with
    // 14.1 followed by a close of 0, the result is 14.1 and its own date, not the newer date.
    // Spaces and carriage returns around a field are ignored, and 1e999 is too large for a double.
    const FileCase cases[] = {
        {"DATE,CLOSE\n01/02/2026,14.1\n01/03/2026,15.2\n", 15.2, "01/03/2026", true},
        {"DATE,CLOSE\n01/02/2026,14.1\n01/03/2026,\n", 14.1, "01/02/2026", true},
        {"DATE,CLOSE\n01/02/2026,14.1\n01/03/2026,0\n\n", 14.1, "01/02/2026", true},
        {"DATE,CLOSE\n", 0, "", false},
        {"14.5,14.5\n", 0, "", false},
        {"DATE,OPEN,HIGH,LOW,CLOSE\r\n 01/05/2026 ,1,2,3, 16.25 \r\n", 16.25, "01/05/2026", true},
        {"", 0, "", false},
        // A close that reads as no finite number is passed over like an empty one.
        {"DATE,CLOSE\n01/02/2026,14.1\n01/03/2026,inf\n", 14.1, "01/02/2026", true},
        {"DATE,CLOSE\n01/02/2026,1e999\n", 0, "", false},
    };
    for (const FileCase& c : cases) {
        const VolTermWindow::Val v = VolTermWindow::readHistory(c.body);
        EXPECT_EQ(v.ok, c.ok) << c.body;
        // Exact equality holds because both sides are the same decimal text turned into a double.
        // For a file with no usable row this also checks that the value stays 0, and the next line
        // that the date stays empty.
        EXPECT_EQ(v.value, c.value) << c.body;
        EXPECT_EQ(v.date, QLatin1String(c.date)) << c.body;
    }
    // The fixture's replies are keyed by this path, so a change in it would turn the rounds of the
    // other tests into misses.
    EXPECT_EQ(VolTermWindow::cboeCsvUrl(QStringLiteral("VIX9D")).path(),
              QStringLiteral("/api/global/us_indices/daily_prices/VIX9D_History.csv"));
}

TEST_F(VolTermTest, RegimeFromTheFrontToTheThreeMonthPoint) {
    struct RegimeCase {
        QList<QPair<const char*, const char*>> values;
        const char* regime;
        int points;
    };
    // The first two rows sit on either side of the limit: 14.5 − 14.0 = 0.5 is still flat, 14.51 −
    // 14.0 = 0.51 is contango. The 6M and 1Y values pull elsewhere (20 in the first row, 12 in the
    // second) to show that they have no say while the three-month point is there. Without it, the
    // third row has later points that all lie more than 0.5 below the front of 19. One point alone
    // has no slope and gives an empty regime.
    const RegimeCase cases[] = {
        {{{"VIX9D", "14.0"}, {"VIX", "14.2"}, {"VIX3M", "14.5"}, {"VIX6M", "18"}, {"VIX1Y", "20"}}, "flat", 5},
        {{{"VIX9D", "14.0"}, {"VIX", "14.2"}, {"VIX3M", "14.51"}, {"VIX1Y", "12"}}, "contango", 4},
        {{{"VIX9D", "19"}, {"VIX", "17"}, {"VIX6M", "18.4"}, {"VIX1Y", "18.49"}}, "backwardation", 4},
        {{{"VIX", "17"}}, "", 1},
    };
    for (const RegimeCase& c : cases) {
        answer(c.values);
        auto panel = makePanel();
        EXPECT_EQ(panel->regime(), QLatin1String(c.regime));
        EXPECT_EQ(panel->points().size(), c.points);
    }
}

// Each index file is published on its own: the curve is one day's closes, the day the most
// tenors share (the newest of those), never one file's close of a day beside another's of the
// next. A tenor without a close on that day is a missing tenor.
TEST_F(VolTermTest, TheCurveIsOneDaysCloses) {
    const auto file = [](const char* rows) { return QByteArray("DATE,OPEN,HIGH,LOW,CLOSE\n") + rows; };
    struct DayCase {
        const char* what;
        QList<QPair<const char*, QByteArray>> files;
        QList<QPair<QString, double>> points;
        const char* asOf;
        const char* regime;
    };
    // In the first case 08/10 and 08/11 are each in four files and the newer wins, so the
    // one-month point is 16 and not the 24 of 08/12; 18 − 15.2 = 2.8 makes it contango. In the
    // second, the one-year file has no row for 08/11 and drops out, leaving 15.5 − 15.2 = 0.3,
    // which is flat.
    const DayCase cases[] = {
        {"the one-month file a day ahead",
         {{"VIX9D", file("08/10/2026,1,1,1,15\n08/11/2026,1,1,1,15.2\n")},
          {"VIX", file("08/10/2026,1,1,1,15.9\n08/11/2026,1,1,1,16\n08/12/2026,1,1,1,24\n")},
          {"VIX3M", file("08/10/2026,1,1,1,17.8\n08/11/2026,1,1,1,18\n")},
          {"VIX6M", file("08/10/2026,1,1,1,19\n08/11/2026,1,1,1,19.1\n")}},
         {{"9D", 15.2}, {"1M", 16}, {"3M", 18}, {"6M", 19.1}},
         "08/11/2026",
         "contango"},
        {"the one-year file left days behind",
         {{"VIX9D", file("08/10/2026,1,1,1,15\n08/11/2026,1,1,1,15.2\n")},
          {"VIX", file("08/10/2026,1,1,1,15.9\n08/11/2026,1,1,1,15.5\n")},
          {"VIX1Y", file("08/03/2026,1,1,1,30\n08/04/2026,1,1,1,31\n")}},
         {{"9D", 15.2}, {"1M", 15.5}},
         "08/11/2026",
         "flat"},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The replies are set by hand here because answer() gives its files identical dates, and
        // this test is about dates that differ.
        for (int i = 0; i < VolTermWindow::kSourceCount; ++i)
            outside.service.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(VolTermWindow::sources()[i].id)).path(),
                                     HttpReply::json("{}", 404));
        for (const auto& [id, body] : c.files)
            outside.service.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(id)).path(), HttpReply::json(body));
        auto panel = makePanel();
        // Copied into a plain list so that one comparison covers labels, values, order and the
        // absence of extra points.
        QList<QPair<QString, double>> points;
        for (const auto& p : panel->points())
            points.append({p.first, p.second});
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(panel->asOfDate(), QLatin1String(c.asOf));
        EXPECT_EQ(panel->regime(), QLatin1String(c.regime));
    }
}

TEST_F(VolTermTest, TheReadoutNamesTheOneMonthPointAndHidesWithoutIt) {
    // Without the nine-day index the second point is three months: it is not the VIX.
    answer({{"VIX", "16.40"}, {"VIX3M", "18.75"}, {"VIX6M", "19.5"}});
    auto panel = makePanel();
    ASSERT_EQ(panel->points().size(), 3);
    EXPECT_EQ(panel->readout(), QStringLiteral("VIX 16.40"));
    // Painted text depends on the trace phase, so the trace is put at its end before the picture
    // is searched.
    panel->pinTraceForTest(1.0);
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("VIX 16.40")));
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("VIX 18.75")));

    // Now the one-month index is the missing one. Neither neighbour, 15.1 at nine days or 18.75 at
    // three months, may appear under the VIX name.
    answer({{"VIX9D", "15.1"}, {"VIX3M", "18.75"}, {"VIX6M", "19.5"}});
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->readout(), QString());
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("VIX 18.75")));
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("VIX 15.10")));
}

TEST_F(VolTermTest, TilesAFailedRoundAndTheHeader) {
    // DSPX is left out on purpose: its 404 gives the tile without a reading that is checked below,
    // beside tiles that have one.
    answer({{"VIX9D", "14"}, {"VIX", "15"}, {"VVIX", "91.25"}, {"SKEW", "141"}});
    auto panel = makePanel();
    EXPECT_TRUE(panel->vvixOk());
    EXPECT_EQ(panel->vvix(), 91.25);
    EXPECT_FALSE(panel->dspxOk());
    EXPECT_EQ(panel->asOfDate(), QStringLiteral("08/11/2026"));
    panel->pinTraceForTest(1.0);
    const auto texts = paneltest::recordedTexts(panel.get());
    // 91.25 lies exactly halfway at one decimal, so either rounding is accepted.
    EXPECT_TRUE(texts.contains(QStringLiteral("91.3")) || texts.contains(QStringLiteral("91.2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << "no usable DSPX";
    EXPECT_TRUE(texts.contains(QStringLiteral("dispersion")));
    EXPECT_TRUE(texts.says(QStringLiteral("CBOE volatility indices \u00b7 08/11/2026")));

    answer({});
    ASSERT_TRUE(round(*panel));
    // A round in which every file fails empties the curve; the earlier points are not kept on
    // show.
    EXPECT_TRUE(panel->points().isEmpty());
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(VolTermWindow::kCurveTag), 900000),
              QStringLiteral("HTTP 404"));
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("CBOE indices unreachable from this machine")));

    // Files without a usable line and no failure: "no index parsed".
    for (int i = 0; i < VolTermWindow::kSourceCount; ++i)
        outside.service.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(VolTermWindow::sources()[i].id)).path(),
                                 HttpReply::json("DATE,CLOSE\n"));
    // The files now arrive but hold no rows, so the reason has to change from the previous round's
    // HTTP 404 to one about their content.
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(VolTermWindow::kCurveTag), 900000),
              QStringLiteral("no index parsed"));
}

TEST_F(VolTermTest, AFingerprintChangeAtTheNearestTenthStartsATrace) {
    // 14.04 counts as 14.0 in the fingerprint, which leaves room below for one small move that
    // crosses a tenth and one that does not.
    answer({{"VIX9D", "14"}, {"VIX", "14.04"}});
    auto panel = makePanel();
    EXPECT_EQ(panel->traceStarts(), 1);
    EXPECT_TRUE(panel->traceRunning());
    // Needed before the next round: while a trace runs, even a real change starts none, and an
    // unchanged count would prove nothing about the fingerprint.
    panel->pinTraceForTest(1.0); // the trace is over
    answer({{"VIX9D", "14"}, {"VIX", "14.04"}});
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->traceStarts(), 1) << "the same files: no second trace";
    answer({{"VIX9D", "14"}, {"VIX", "14.06"}});
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->traceStarts(), 2) << "14.0 to 14.1 at the nearest tenth";
    panel->pinTraceForTest(1.0);
    answer({{"VIX9D", "14"}, {"VIX", "14.14"}});
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->traceStarts(), 2) << "14.06 and 14.14 are both 14.1";

    // A change while a trace runs is measured but starts nothing.
    answer({{"VIX9D", "14"}, {"VIX", "15"}});
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->traceStarts(), 3);
    ASSERT_TRUE(panel->traceRunning());
    answer({{"VIX9D", "14"}, {"VIX", "16"}});
    ASSERT_TRUE(round(*panel));
    EXPECT_EQ(panel->traceStarts(), 3);
    // The stored hash is that of the curve with 16, although no trace was started for it.
    EXPECT_EQ(panel->curveHash(), VolTermWindow::fingerprint(panel->points()));

    // The length grows with the number of points: five take 450 ms more than one.
    EXPECT_EQ(VolTermWindow::durationFor(5), 2110.0);
    EXPECT_EQ(VolTermWindow::durationFor(1), 1660.0);
}

TEST_F(VolTermTest, TheTracePicturesAndAShortPanel) {
    const standin::DocumentClock clock{3, kVolNowMs};
    for (int i = 0; i < VolTermWindow::kSourceCount; ++i) {
        const QString id = QLatin1String(VolTermWindow::sources()[i].id);
        outside.service.setReply(VolTermWindow::cboeCsvUrl(id).path(),
                                 HttpReply::json(standin::cboeHistoryCsv(clock, id)));
    }
    auto panel = makePanel();
    ASSERT_EQ(panel->points().size(), 5);
    EXPECT_EQ(panel->traceDurationMs(), 2110.0);
    // Starts as a null image, which differs from any drawn picture, so the comparisons between
    // phases begin with the second one.
    QImage previous;
    for (const double phase : {0.0, 0.15, 0.4, 0.7, 1.0}) {
        panel->pinTraceForTest(phase);
        const QImage image = paneltest::picture(panel.get());
        image.save(paneltest::shotPath(QStringLiteral("vol-term-t%1.png").arg(int(phase * 100))));
        EXPECT_NE(image, previous) << "each phase draws more of the trace";
        previous = image;
    }
    // At the start only the header, the regime line and the empty baseline: no tile yet.
    panel->pinTraceForTest(0.0);
    EXPECT_FALSE(paneltest::paints(panel.get(), QStringLiteral("vol-of-vol")));
    panel->pinTraceForTest(1.0);
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("vol-of-vol")));
    EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("9D")));

    // Qt holds a resize to the widget's minimum size, so the minimum is cleared first; the
    // assertion on the height confirms that the short size was really reached.
    panel->setMinimumSize(0, 0);
    panel->resize(640, 182);
    ASSERT_EQ(panel->height(), 182);
    // The phase is still pinned at 1.0, where "9D" was painted at the full height, so its absence
    // now comes from the height alone.
    const auto texts = paneltest::recordedTexts(panel.get());
    EXPECT_FALSE(texts.contains(QStringLiteral("9D"))) << "no chart below 183 px";
    EXPECT_TRUE(texts.contains(QStringLiteral("vol-of-vol")));
    EXPECT_TRUE(texts.says(QStringLiteral("CBOE volatility indices")));
}

} // namespace

// Real index files hold their whole history, so a tenor published a day late still
// shares its older days with the others. The curve should stay on the day the up-to-date
// tenors share and leave the late tenor out, not fall back to the late file's day.
TEST_F(VolTermTest, ALateFileWithHistoryDoesNotPullTheCurveBack) {
    const auto file = [](const char* rows) { return QByteArray("DATE,OPEN,HIGH,LOW,CLOSE\n") + rows; };
    // The indices not set below, the one-year file among them, stay at 404, which leaves four
    // tenors with data.
    for (int i = 0; i < VolTermWindow::kSourceCount; ++i)
        outside.service.setReply(VolTermWindow::cboeCsvUrl(QLatin1String(VolTermWindow::sources()[i].id)).path(),
                                 HttpReply::json("{}", 404));
    outside.service.setReply(VolTermWindow::cboeCsvUrl(QStringLiteral("VIX9D")).path(),
                             HttpReply::json(file("08/10/2026,1,1,1,15\n08/11/2026,1,1,1,15.2\n")));
    outside.service.setReply(VolTermWindow::cboeCsvUrl(QStringLiteral("VIX")).path(),
                             HttpReply::json(file("08/10/2026,1,1,1,15.9\n08/11/2026,1,1,1,16\n")));
    outside.service.setReply(VolTermWindow::cboeCsvUrl(QStringLiteral("VIX3M")).path(),
                             HttpReply::json(file("08/10/2026,1,1,1,17.8\n08/11/2026,1,1,1,18\n")));
    // The six-month file is one day late: it has 08/10 but not yet 08/11.
    outside.service.setReply(VolTermWindow::cboeCsvUrl(QStringLiteral("VIX6M")).path(),
                             HttpReply::json(file("08/07/2026,1,1,1,18.7\n08/10/2026,1,1,1,19\n")));
    auto panel = makePanel();
    EXPECT_EQ(panel->asOfDate(), QStringLiteral("08/11/2026")) << "three of four tenors have 08/11";
    QList<QPair<QString, double>> points;
    for (const auto& p : panel->points())
        points.append({p.first, p.second});
    // These are the 08/11 closes. A curve taken from 08/10 would read 15, 15.9, 17.8 and 19, so
    // values as well as the number of points tell the two days apart.
    const QList<QPair<QString, double>> wanted{{"9D", 15.2}, {"1M", 16}, {"3M", 18}};
    EXPECT_EQ(points, wanted);
}
