// The grid price map: CSV fields, the latest price per NYISO zone and per CAISO hub with its
// components, the archive's guards (a bad archive, no CSV, an entry too large to unpack), the
// per-feed status words, the price colours, and the NYISO file named by New York's date.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QUrl>
#include <private/qzipwriter_p.h>

#include <memory>

#include "OutsidePanelTestKit.h"
#include "StandinOutsideSources.h"
#include "core/Theme.h"
#include "market/NewYorkClock.h"
#include "panels/xasset/GridLmpWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::testkit::HttpReply;

namespace {

// Drives a price panel for two electricity feeds in two ways: canned CSV text and zip archives
// handed straight to its parsers, and replies served from a loopback service. The fixture pins the
// clock and starts that service, and makePanel() returns once the panel's first two requests are
// answered, so a test's own data comes after the start-up traffic. Parsed lines end up in zone and
// hub lists, which rows() joins, while the fetcher keeps one stale reason per feed tag. Several
// tests feed one panel repeatedly, so their steps depend on the state left by the step before.
constexpr int64_t kGridNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC

// Builds a zip archive in memory, with the entries in the order given, so a case can place a decoy
// before the CSV.
QByteArray gridZip(const QList<QPair<QString, QByteArray>>& entries) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    for (const auto& [name, data] : entries)
        zip.addFile(name, data);
    // close() writes the archive's central directory. Bytes taken from the buffer before it would
    // not form a readable zip.
    zip.close();
    return buffer.data();
}

// Fourteen columns. caisoLine() must keep the same positions: counted from 0, the start time is 0,
// the node 6, the price type 8 and the value 13.
const QByteArray kCaisoHeader =
    "INTERVALSTARTTIME_GMT,END,OPR_DT,HR,INT,XML,NODE_ID,NODE,LMP_TYPE,RUN,ITEM,RES,GRP,MW\n";

// One data line under kCaisoHeader. The arguments are the four fields that the cases vary, and the
// rest is filler that holds the columns in place.
QByteArray caisoLine(const char* start, const char* node, const char* type, const char* value) {
    return QByteArray(start) + ",e,d,1,1,x," + node + ",n," + type + ",RTM,i,r,g," + value + '\n';
}

class GridLmpTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kGridNowMs;
        // A fatal failure in SetUp() skips the test body, so no panel is built without the
        // loopback service. TearDown() still runs and resets the clock.
        ASSERT_TRUE(outside.started);
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    std::unique_ptr<GridLmpWindow> makePanel() {
        auto panel = std::make_unique<GridLmpWindow>(nullptr);
        panel->resize(480, 520);
        // The action is empty because building the panel already sends both requests. This has to
        // be EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(answersAfter(panel.get(), 2, [] {}));
        return panel;
    }
    // GoogleTest builds a new fixture for each test, so replies set in one do not reach the next.
    // Panels are locals of the test bodies and are destroyed before this member.
    OutsideOnLoopback outside;
};

TEST(GridLmpFields, QuotesGroupAndAreDropped) {
    struct FieldCase {
        const char* line;
        QStringList fields;
    };
    // A quote switches grouping on or off and is itself dropped, so a doubled quote leaves nothing
    // behind: "x""y" gives xy. An unclosed quote groups to the end of the line, and an empty line
    // is one empty field, not none.
    const FieldCase cases[] = {
        {"a,b", {"a", "b"}}, {"\"a,b\",c", {"a,b", "c"}},   {",,", {"", "", ""}},
        {"", {""}},          {"\"x\"\"y\",z", {"xy", "z"}}, {"\"open,quote", {"open,quote"}},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(GridLmpWindow::csvFields(QString::fromLatin1(c.line)), c.fields) << c.line;
    EXPECT_EQ(GridLmpWindow::caHubLabel(QStringLiteral("TH_NP15_GEN-APND")), QStringLiteral("CA NP15"));
    EXPECT_EQ(GridLmpWindow::caHubLabel(QStringLiteral("TH_ZP26_X")), QStringLiteral("CA ZP26"));
    // A name without the TH_..._ shape is kept whole behind the CA prefix.
    EXPECT_EQ(GridLmpWindow::caHubLabel(QStringLiteral("X")), QStringLiteral("CA X"));
}

TEST_F(GridLmpTest, NyisoKeepsTheLatestLinePerZone) {
    auto panel = makePanel();
    // WEST's 00:05 line comes after its 00:10 line, so file order alone would leave 99. The
    // nameless 00:15 line and the unpriced 00:20 line add no zone and must not move the interval
    // past 00:10 either.
    panel->parseNyiso("Time Stamp,Name,PTID,LBMP,Losses,Congestion\n"
                      "\"08/12/2026 00:10:00\",\"WEST\",1,30.5,1.5,-2\n"
                      "\"08/12/2026 00:05:00\",\"WEST\",1,99,0,0\n"
                      "\"08/12/2026 00:10:00\",\"N.Y.C.\",2,45,x,y\n"
                      "\"08/12/2026 00:10:00\",\"N.Y.C.\",2,46,0.5,1\n"
                      "\"08/12/2026 00:15:00\",\"\",3,1,1,1\n"
                      "\"08/12/2026 00:20:00\",\"CAPITL\",4,n/a,1,1\n"
                      "short,line\n");
    ASSERT_EQ(panel->nyisoZones().size(), 2);
    for (const GridLmpWindow::Zone& z : panel->nyisoZones()) {
        if (z.name == QLatin1String("WEST")) {
            EXPECT_EQ(z.lmp, 30.5) << "an earlier line does not replace a later one";
            EXPECT_EQ(z.losses, 1.5);
            EXPECT_EQ(z.congestion, -2);
        } else {
            EXPECT_EQ(z.lmp, 46) << "of two lines of one time, the later wins";
            EXPECT_EQ(z.congestion, 1);
        }
    }
    // The interval is the latest stamp of a line with a zone and a price.
    EXPECT_EQ(panel->nyisoInterval(), QStringLiteral("08/12/2026 00:10:00"));
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(GridLmpWindow::kNyisoTag), 900000), QString());

    panel->parseNyiso("only a header\n");
    EXPECT_EQ(panel->nyisoZones().size(), 2) << "an empty file keeps the zones";
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(GridLmpWindow::kNyisoTag), 900000),
              QStringLiteral("empty file"));
    // Unlike the header-only file above, this one has a data line, though its zone name is empty.
    // That counts as a file that was read and held nothing, so the old zones go.
    panel->parseNyiso("header\n\"t\",\"\",1,2,3,4\n");
    EXPECT_TRUE(panel->nyisoZones().isEmpty());
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(GridLmpWindow::kNyisoTag), 900000),
              QStringLiteral("no zones in file"));
}

TEST_F(GridLmpTest, CaisoFillsTheComponentsOfTheLatestInterval) {
    auto panel = makePanel();
    // The 00:05 lines agree with each other: 38.5 + 2.25 + 0.75 = 41.5. ODD_NODE's line is from
    // 00:00, older than SP15's latest, and still makes a hub, so the latest interval is kept per
    // node and not for the whole file. The nameless line and NP15's unreadable price make none.
    const QByteArray csv = kCaisoHeader + caisoLine("2026-08-12T00:05:00-00:00", "TH_SP15_GEN-APND", "LMP", "41.5") +
                           caisoLine("2026-08-12T00:05:00-00:00", "TH_SP15_GEN-APND", "MCC", "2.25") +
                           caisoLine("2026-08-12T00:00:00-00:00", "TH_SP15_GEN-APND", "LMP", "99") +
                           caisoLine("2026-08-12T00:05:00-00:00", "TH_SP15_GEN-APND", "MCL", "0.75") +
                           caisoLine("2026-08-12T00:05:00-00:00", "TH_SP15_GEN-APND", "MCE", "38.5") +
                           caisoLine("2026-08-12T00:00:00-00:00", "ODD_NODE", "LMP", "12") +
                           caisoLine("2026-08-12T00:00:00-00:00", "", "LMP", "12") +
                           caisoLine("2026-08-12T00:00:00-00:00", "TH_NP15_GEN-APND", "LMP", "bad");
    // The CSV is found by its extension, whatever its case, and need not be the first entry.
    panel->parseCaiso(gridZip({{QStringLiteral("readme.txt"), "x"}, {QStringLiteral("PRICES.CSV"), csv}}));
    ASSERT_EQ(panel->caisoHubs().size(), 2);
    const GridLmpWindow::Zone& sp = panel->caisoHubs()[0];
    EXPECT_EQ(sp.name, QStringLiteral("CA SP15"));
    EXPECT_EQ(sp.lmp, 41.5) << "an earlier interval's line is ignored once a later one was seen";
    EXPECT_EQ(sp.congestion, 2.25);
    EXPECT_EQ(sp.losses, 0.75);
    EXPECT_EQ(panel->caisoHubs()[1].name, QStringLiteral("CA ODD_NODE"));

    struct Guard {
        const char* name;
        QByteArray body;
        const char* problem;
    };
    // The first body starts with a zip signature, so the signature alone must not pass. Twenty
    // mebibytes of one letter pack into a very small archive, so the limit has to apply to the
    // unpacked size.
    const Guard guards[] = {
        {"not a zip", "PK\x03\x04 but not really", "bad zip"},
        {"no csv", gridZip({{QStringLiteral("prices.txt"), csv}}), "no csv in zip"},
        {"an empty csv", gridZip({{QStringLiteral("p.csv"), QByteArray()}}), "no csv in zip"},
        {"a header only", gridZip({{QStringLiteral("p.csv"), kCaisoHeader}}), "empty file"},
        {"twenty mebibytes", gridZip({{QStringLiteral("p.csv"), QByteArray(20 * 1024 * 1024, 'A')}}),
         "csv too large in zip"},
    };
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.name);
        panel->parseCaiso(g.body);
        EXPECT_EQ(panel->caisoHubs().size(), 2) << "the hubs stay";
        EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(GridLmpWindow::kCaisoTag), 900000),
                  QLatin1String(g.problem));
    }
    // Just inside the limit is read.
    QByteArray big = kCaisoHeader + caisoLine("2026-08-12T00:10:00-00:00", "TH_ZP26_GEN-APND", "LMP", "50");
    // Pads with one line of spaces to exactly kMaxCsvBytes: size + (max - size - 1) + 1. The limit
    // itself is therefore accepted, and the blank line adds no hub.
    big += QByteArray(GridLmpWindow::kMaxCsvBytes - big.size() - 1, ' ') + '\n';
    panel->parseCaiso(gridZip({{QStringLiteral("p.csv"), big}}));
    ASSERT_EQ(panel->caisoHubs().size(), 1);
    EXPECT_EQ(panel->caisoHubs()[0].name, QStringLiteral("CA ZP26"));
    panel->parseCaiso(gridZip({{QStringLiteral("p.csv"), kCaisoHeader + caisoLine("t", "N", "LMP", "x")}}));
    EXPECT_TRUE(panel->caisoHubs().isEmpty());
    EXPECT_EQ(panel->fetcher()->staleReason(QLatin1String(GridLmpWindow::kCaisoTag), 900000),
              QStringLiteral("no hubs in file"));
}

TEST_F(GridLmpTest, EachFeedSpeaksForItselfInTheStatus) {
    // Both down from the start: offline, and the body says so.
    outside.service.setReply(GridLmpWindow::nyisoUrl(kGridNowMs).path(), HttpReply::json("{}", 404));
    outside.service.setReply(QStringLiteral("/oasisapi/SingleZip"), HttpReply::json("{}", 500));
    // The replies are set before the panel exists because it asks as soon as it is built. At the
    // pinned instant New York is still at 20:00 on 11 August, so the NYISO path carries that date
    // and not the UTC one.
    auto down = makePanel();
    EXPECT_EQ(down->statusText(), QStringLiteral("GRID OFFLINE"));
    EXPECT_TRUE(paneltest::paints(down.get(), QStringLiteral("Grid feeds unreachable from this machine")));

    // CAISO answers, NYISO never did.
    const standin::DocumentClock clock{3, kGridNowMs};
    outside.service.setReply(QStringLiteral("/oasisapi/SingleZip"), HttpReply::json(standin::caisoIntervalZip(clock)));
    ASSERT_TRUE(answersAfter(down.get(), 2, [&] { down->refresh(); }));
    EXPECT_EQ(down->statusText(), QStringLiteral("NYISO OFFLINE"));
    // CAISO's three hubs alone. Once NYISO answers as well, the count of 18 below is these three
    // plus fifteen zones.
    EXPECT_EQ(down->rows().size(), 3);

    // Both answer, then NYISO fails: stale, with CAISO's hubs and the last NYISO zones.
    outside.service.setReply(GridLmpWindow::nyisoUrl(kGridNowMs).path(),
                             HttpReply::json(standin::nyisoZoneCsv(clock, newYorkDate(kGridNowMs))));
    ASSERT_TRUE(answersAfter(down.get(), 2, [&] { down->refresh(); }));
    EXPECT_TRUE(down->statusText().startsWith(QStringLiteral("LIVE"))) << down->statusText().toStdString();
    EXPECT_EQ(down->rows().size(), 18);
    outside.service.setReply(GridLmpWindow::nyisoUrl(kGridNowMs).path(), HttpReply::json("{}", 503));
    ASSERT_TRUE(answersAfter(down.get(), 2, [&] { down->refresh(); }));
    // A feed that has answered before turns STALE and keeps its rows, so the count stays 18.
    // OFFLINE, as seen earlier, is for one that has not answered yet.
    EXPECT_EQ(down->statusText(), QStringLiteral("NYISO STALE"));
    EXPECT_EQ(down->rows().size(), 18);
    // CAISO fails too: the word of CAISO, since NYISO's is not offline.
    outside.service.setReply(QStringLiteral("/oasisapi/SingleZip"), HttpReply::json("{}", 503));
    ASSERT_TRUE(answersAfter(down.get(), 2, [&] { down->refresh(); }));
    EXPECT_EQ(down->statusText(), QStringLiteral("GRID STALE"));
    down->grab().save(paneltest::shotPath(QStringLiteral("grid-lmp-stale.png")));
}

TEST_F(GridLmpTest, PriceAndCongestionColours) {
    auto panel = makePanel();
    // Prices sit on and just past the upper bound: 60 is still plain and 60.01 is coloured.
    // Congestion of 1 or -1 stays muted, and 1.01 is the first to warn.
    panel->onFetched(QLatin1String(GridLmpWindow::kNyisoTag),
                     "h\n\"t\",\"A\",1,60,0,1\n\"t\",\"B\",1,60.01,0,-1\n\"t\",\"C\",1,19.99,0,1.01\n");
    panel->onFetched(QStringLiteral("other"), QByteArray("h\n\"t\",\"D\",1,1,0,0\n")); // not a feed of the panel
    // A, B and C. The line sent under the unknown tag must not appear as a fourth row.
    ASSERT_EQ(panel->rows().size(), 3);
    const auto texts = paneltest::recordedTexts(panel.get());
    ASSERT_NE(texts.find(QStringLiteral("$60.00")), nullptr);
    EXPECT_EQ(texts.find(QStringLiteral("$60.00"))->colour, kTextPrimary);
    EXPECT_EQ(texts.find(QStringLiteral("$60.01"))->colour, kShort);
    EXPECT_EQ(texts.find(QStringLiteral("$19.99"))->colour, kLong);
    EXPECT_EQ(texts.find(QStringLiteral("+1.00"))->colour, kTextMuted);
    EXPECT_EQ(texts.find(QStringLiteral("-1.00"))->colour, kTextMuted);
    EXPECT_EQ(texts.find(QStringLiteral("+1.01"))->colour, kWarning);
}

// A component the file leaves empty or unreadable, or a hub with no price line, is not a
// measured zero: its cell reads the dash, muted, and an unpriced hub sorts after the priced.
TEST_F(GridLmpTest, AComponentTheFileLacksReadsAsTheDash) {
    auto panel = makePanel();
    // "inf" parses as a number in Qt, so a check for a failed conversion alone would let it
    // through. It has to read as missing, like the empty field and the "n/a".
    panel->onFetched(QLatin1String(GridLmpWindow::kNyisoTag),
                     "h\n\"t\",\"WEST\",1,30.5,,n/a\n\"t\",\"N.Y.C.\",1,45,inf,\n");
    // SP15 has a congestion line and no price line, yet it still becomes a hub. An LMP line with
    // an unreadable price, as in the earlier CAISO test, does not create one.
    const QByteArray csv = kCaisoHeader + caisoLine("2026-08-12T00:05:00-00:00", "TH_SP15_GEN-APND", "MCC", "2.25") +
                           caisoLine("2026-08-12T00:05:00-00:00", "TH_NP15_GEN-APND", "LMP", "12.5");
    panel->onFetched(QLatin1String(GridLmpWindow::kCaisoTag), gridZip({{QStringLiteral("p.csv"), csv}}));
    ASSERT_EQ(panel->rows().size(), 4);
    QStringList order;
    for (const GridLmpWindow::Zone& z : panel->rows())
        order << z.name;
    // Dearest first: 45, 30.5, 12.5, then the unpriced SP15, although WEST and SP15 come first in
    // their files. The outer parentheses keep the macro from splitting the braced list at its
    // commas.
    EXPECT_EQ(order, (QStringList{"N.Y.C.", "WEST", "CA NP15", "CA SP15"}));
    const auto texts = paneltest::recordedTexts(panel.get());
    // These are the texts a gap would paint if it were stored as zero, infinity or NaN and then
    // formatted like a price.
    for (const char* measured : {"$0.00", "+0.00", "-0.00", "+inf", "$nan"})
        EXPECT_FALSE(texts.contains(QLatin1String(measured))) << measured;
    EXPECT_TRUE(texts.contains(QStringLiteral("$30.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("+2.25"))) << "the hub's congestion still stands";
    int dashes = 0;
    for (const auto& t : texts.texts())
        if (t.text == QStringLiteral("\u2014")) {
            ++dashes;
            EXPECT_EQ(t.colour, kTextMuted);
        }
    // WEST's loss and congestion, N.Y.C.'s loss and congestion, NP15's two, SP15's price and loss.
    EXPECT_EQ(dashes, 8);
    panel->grab().save(paneltest::shotPath(QStringLiteral("grid-lmp-gaps.png")));
}

// The request of an instant: CAISO's two hours in UTC, NYISO's file of New York's day. Run a
// second time in a process whose zone is Los Angeles (CMakeLists.txt), where 23:30 is already
// the next day in New York.
TEST(GridLmpRequests, NyisoAsksForNewYorksDate) {
    // 2026-08-11 23:30 in Los Angeles, 02:30 the next day in New York.
    const int64_t at = 1786516200000;
    EXPECT_TRUE(GridLmpWindow::nyisoUrl(at).path().endsWith(QStringLiteral("/20260812realtime_zone.csv")))
        << GridLmpWindow::nyisoUrl(at).toString().toStdString();
    const QUrlQuery q(GridLmpWindow::caisoUrl(at));
    // The window ends at the instant asked for, 06:30 UTC, and starts two hours earlier.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("startdatetime")), QStringLiteral("20260812T04:30-0000"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("enddatetime")), QStringLiteral("20260812T06:30-0000"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("node")),
              QStringLiteral("TH_NP15_GEN-APND,TH_SP15_GEN-APND,TH_ZP26_GEN-APND"));
    // Compares the first four query items as one string, so their order is checked along with
    // their values.
    EXPECT_EQ(q.toString().section(QLatin1Char('&'), 0, 3),
              QStringLiteral("queryname=PRC_INTVL_LMP&version=3&market_run_id=RTM&resultformat=6"));
    // Confirms that the process really runs in the Los Angeles zone, where the local date is the
    // 11th. Otherwise the second run would not tell New York's date from the machine's own.
    if (qgetenv("TZ") == "America/Los_Angeles") {
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(at).date(), QDate(2026, 8, 11)) << "the machine's own day differs";
    }
}

} // namespace
