// The funding monitor's reading and painting: which fixing date says LIVE and which AS OF, the
// band position at and beyond its edges, rows without a label or with a rate sent as text, the
// volume, holdings and change texts, the tri-party note, failures in the hyphen form, the SOMA
// changes that belong to each SOMA object alone, and a panel too short for any row.
#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include "LocalZone.h"
#include "RatesTestKit.h"
#include "core/DeskDay.h"
#include "core/Theme.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/RatesFormats.h"
#include "panels/tests/DataPanelTestKit.h"
#include "core/numtext.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

// Days from the desk's day at the pinned instant (New York's Wednesday morning, Thursday already
// in Auckland).
QString deskDay(int offsetDays) {
    // Offsets count from the desk's date, not the machine's, so the dates stay the same under
    // either time zone set below. A negative offset is a past day, a positive one a day still to
    // come.
    return deskDateOf(kNowMs).addDays(offsetDays).toString(QStringLiteral("yyyy-MM-dd"));
}

// The rate is a QJsonValue so that a test can send a number or a text such as "3.55". Its band
// runs from 3.50 to 3.70, a width of 0.20, so a rate of 3.60 sits halfway. The default date is the
// desk's yesterday, recent enough to read LIVE.
QJsonObject rateRow(const QString& label, const QJsonValue& rate, const QString& date = deskDay(-1)) {
    return QJsonObject{{"label", label}, {"effective_date", date}, {"rate", rate}, {"p1", 3.50},
                       {"p99", 3.70},    {"volume_billions", 120}};
}

// The keys of extra end up at the top level beside "rates". Because "rates" is inserted last, a
// key of that name in extra would be replaced.
QByteArray fundingDoc(const QJsonArray& rates, const QJsonObject& extra = {}) {
    QJsonObject o = extra;
    o.insert("rates", rates);
    return doc(o);
}

} // namespace

class FedFunding : public RatesPanel {};

TEST_F(FedFunding, AFixingUpToThreeDaysOldIsLiveAndOlderOrLaterSaysAsOf) {
    struct Case {
        QString date;
        QString status;
    };
    // The edges sit on both sides: three days old is still LIVE, four is not, and tomorrow's date
    // is not taken as fresh. A date that is empty or not in year-month-day form leaves no age to
    // judge and is expected to read LIVE.
    const Case cases[] = {
        {deskDay(0), "LIVE"},
        {deskDay(-3), "LIVE"},
        {deskDay(-4), "AS OF " + deskDay(-4)},
        {deskDay(1), "AS OF " + deskDay(1)},
        {"12/08/2026", "LIVE"},
        {"", "LIVE"},
    };
    // In Auckland the machine's date is already one day ahead of the desk's. An age counted from
    // the machine's date would make the three-day-old fixing four days old, and tomorrow's fixing
    // zero days old, turning both expected statuses round. UTC is the pass where the two dates
    // agree.
    for (const char* zone : {"Pacific/Auckland", "UTC"}) {
        const testkit::LocalZone machine(zone);
        for (const Case& c : cases) {
            // The inner parentheses matter: they join " " to a std::string first. Without them the
            // expression would begin by adding two character pointers, which does not compile.
            SCOPED_TRACE(zone + (" " + c.date.toStdString()));
            // The date rule is checked on its own first and then through a panel, so a failure
            // shows whether the rule or the panel's use of it is wrong.
            EXPECT_EQ(rates::fixingStatus(c.date, kNowMs), c.status);
            FedFundingWindow panel(nullptr);
            panel.resize(700, 420);
            panel.onFetched(fundingDoc({rateRow("EFFR", 3.58, c.date)}));
            EXPECT_EQ(panel.statusText(), c.status);
            // Only a LIVE panel shows its reply's age; AS OF is shown as it is.
            EXPECT_TRUE(paints(&panel, c.status == "LIVE" ? QStringLiteral("LIVE \u00b7 ") : c.status));
        }
    }
    // The latest of the rows' dates decides, whatever their order.
    FedFundingWindow panel(nullptr);
    // The newest date is in the middle row, so taking the first or the last row would give nine or
    // six days and an AS OF status.
    panel.onFetched(fundingDoc({rateRow("EFFR", 3.58, deskDay(-9)), rateRow("SOFR", 3.6, deskDay(-2)),
                                rateRow("OBFR", 3.57, deskDay(-6))}));
    EXPECT_EQ(panel.latestDate(), deskDay(-2));
    EXPECT_EQ(panel.statusText(), "LIVE");
}

TEST_F(FedFunding, RowsBandsAndTheirTexts) {
    FedFundingWindow panel(nullptr);
    panel.resize(700, 520);
    // Two ways of having no label are covered: here the key is absent, while the row built with ""
    // below has the key with an empty text.
    QJsonObject noLabel = rateRow("", 3.1);
    noLabel.remove("label");
    QJsonObject flatBand = rateRow("FLAT", 3.6);
    // With p99 equal to p1 the band has no width, so a position within it would mean dividing by
    // zero.
    flatBand["p99"] = 3.50;
    QJsonObject bigVolume = rateRow("BIG", 3.6);
    // 1000 and 999 billion lie on either side of the change of unit: the first must paint as
    // 1.00T, the second as 999B.
    bigVolume["volume_billions"] = 1000;
    QJsonObject smallVolume = rateRow("SMALL", 3.6);
    smallVolume["volume_billions"] = 999;
    // Against the 3.50 to 3.70 band, 3.80 works out at 150 percent and is held to 100, 3.40 at -50
    // percent and is held to 0, and 3.60 at 50.
    panel.onFetched(fundingDoc({rateRow("ABOVE", 3.80), rateRow("BELOW", 3.40), rateRow("MID", 3.60),
                                rateRow("TEXT", "3.55"), rateRow("", 3.2), noLabel, flatBand, bigVolume, smallVolume}));
    QStringList labels;
    for (const FedFundingWindow::Rate& r : panel.rates())
        labels << r.label;
    EXPECT_EQ(labels, QStringList({"ABOVE", "BELOW", "MID", "TEXT", "FLAT", "BIG", "SMALL"}))
        << "rows without a label are dropped, the rest kept in reply order";

    struct Band {
        int row;
        bool shown;
        int percent;
        bool upper;
    };
    // Row numbers count the rows that were kept, so 3 is TEXT and 4 is FLAT. For those two only
    // shown is compared; their percent and upper values are fillers. MID fixes the middle: exactly
    // 50 counts as the upper half.
    for (const Band b : {Band{0, true, 100, true}, Band{1, true, 0, false}, Band{2, true, 50, true},
                         Band{3, false, 0, false}, Band{4, false, 0, false}}) {
        SCOPED_TRACE(b.row);
        const FedFundingWindow::BandPosition pos = FedFundingWindow::bandPosition(panel.rates().at(b.row));
        EXPECT_EQ(pos.shown, b.shown);
        if (b.shown) {
            EXPECT_EQ(pos.percent, b.percent);
            EXPECT_EQ(pos.upperHalf, b.upper);
        }
    }
    // A band wider than a double spans, the rate at its top: no place, never a percentage
    // rounded from NaN.
    FedFundingWindow::Rate wide;
    // The width, 1e308 minus -1e308, is 2e308, beyond the largest double of about 1.8e308, and
    // becomes infinity. The rate's distance from p1 overflows the same way, and infinity divided
    // by infinity is NaN.
    wide.hasRate = wide.hasBand = true;
    wide.rate = 1e308;
    wide.p1 = -1e308;
    wide.p99 = 1e308;
    EXPECT_FALSE(FedFundingWindow::bandPosition(wide).shown);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const RecordedText* hundred = texts.find("100");
    ASSERT_NE(hundred, nullptr);
    EXPECT_TRUE(sameColour(hundred->colour, kLong));
    const RecordedText* fifty = texts.find("50");
    ASSERT_NE(fifty, nullptr);
    EXPECT_TRUE(sameColour(fifty->colour, kLong));
    // Text and colour have to match on the same item, so the loop looks at every "0" instead of
    // stopping at the first one found.
    bool zeroInShort = false;
    for (const RecordedText& t : texts.texts())
        zeroInShort |= t.text == "0" && sameColour(t.colour, kShort);
    EXPECT_TRUE(zeroInShort) << "a rate under its band shows 0 in red";
    // The rate sent as text reads as missing: a dash in Latest; the flat band one dash across.
    EXPECT_FALSE(panel.rates().at(3).hasRate);
    // A lower bound, since other cells may paint a dash as well; the two required are TEXT's rate
    // and FLAT's band.
    int dashes = 0;
    for (const RecordedText& t : texts.texts())
        dashes += t.text == "-";
    EXPECT_GE(dashes, 2);
    EXPECT_TRUE(texts.contains("1.00T"));
    EXPECT_TRUE(texts.contains("999B"));
    EXPECT_TRUE(texts.contains("3.80%"));
}

TEST_F(FedFunding, NumberTextsAgreeWithPrintf) {
    struct Case {
        double value;
        const char* pattern;
        QString ours;
    };
    // The C library's own formatting is the yardstick, with the pattern supplied by each case.
    const auto printf1 = [](const char* pattern, double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, pattern, v);
        return QString::fromLatin1(buffer);
    };
    const Case cases[] = {
        {7250, "$%.2fT", rates::dollarsBT(7250, 0)},     {999.4, "$%.0fB", rates::dollarsBT(999.4, 0)},
        {-45, "%+.1fB", rates::signedChangeBT(-45)},     {0, "%+.1fB", rates::signedChangeBT(0)},
        {-1234, "%+.2fT", rates::signedChangeBT(-1234)}, {999, "%.0fB", rates::plainBT(999)},
        {999.96, "$%.1fB", rates::dollarsBT(999.96, 1)},
    };
    for (const Case& c : cases) {
        // A pattern ending in T expects trillions while the values are billions, so the value is
        // divided first: -1234 becomes -1.234 and prints as "-1.23T". That case also shows that
        // the unit follows the size of the number, not its sign.
        const double v = QString::fromLatin1(c.pattern).endsWith(QLatin1String("T")) ? c.value / 1000.0 : c.value;
        EXPECT_EQ(c.ours, printf1(c.pattern, v)) << c.value;
    }
    // The loop compares two computed texts; these literals pin down the exact wording, including
    // the plus sign that zero keeps.
    EXPECT_EQ(rates::dollarsBT(7250, 0), "$7.25T");
    EXPECT_EQ(rates::signedChangeBT(-45), "-45.0B");
    EXPECT_EQ(rates::signedChangeBT(0), "+0.0B");
    EXPECT_EQ(rates::dollarsBT(999.96, 1), "$1000.0B") << "the switch to trillions is on the unrounded value";
    EXPECT_EQ(rates::plainBT(1000), "1.00T");
}

// Each "soma" object carries its own changes: a reply that leaves the weekly change out shows
// no weekly change, never the previous reply's as this week's.
TEST_F(FedFunding, TheSomaChangesBelongToTheirOwnObject) {
    // One panel takes all three replies in turn. A fresh panel for each could not show a value
    // carried over from the reply before.
    FedFundingWindow panel(nullptr);
    panel.resize(700, 560);
    const QJsonArray rates{rateRow("EFFR", 3.58)};
    panel.onFetched(fundingDoc(rates, {{"soma", QJsonObject{{"total_b", 7250},
                                                            {"treasury_b", 4800},
                                                            {"mbs_b", 2450},
                                                            {"wow_change_b", -45},
                                                            {"qtr_change_b", -300},
                                                            {"as_of", "2026-08-05"}}}}));
    testing_support::RecordedTexts texts = recordedTexts(&panel);
    // The weekly label must be seen here first, otherwise its absence after the second reply would
    // prove nothing.
    ASSERT_TRUE(texts.contains("Wk chg (QT pace)"));
    const RecordedText* week = texts.find("-45.0B");
    ASSERT_NE(week, nullptr);
    EXPECT_TRUE(sameColour(week->colour, kShort));
    EXPECT_TRUE(texts.contains("$7.25T"));
    EXPECT_TRUE(texts.contains("-300.0B"));
    EXPECT_TRUE(texts.says("SOMA as-of 2026-08-05"));

    // The weekly change is left out while the quarterly one is sent as 0. Zero is a value and
    // paints as "+0.0B" in the muted colour; a missing change paints no row.
    panel.onFetched(fundingDoc(rates, {{"soma", QJsonObject{{"total_b", 7240}, {"qtr_change_b", 0}}}}));
    texts = recordedTexts(&panel);
    EXPECT_FALSE(panel.soma().hasWeekChange);
    EXPECT_FALSE(texts.contains("Wk chg (QT pace)")) << "no weekly change in this object";
    EXPECT_FALSE(texts.contains("-45.0B")) << "last week's change is not shown as this week's";
    const RecordedText* quarter = texts.find("+0.0B");
    ASSERT_NE(quarter, nullptr);
    EXPECT_TRUE(sameColour(quarter->colour, kTextMuted));
    EXPECT_TRUE(texts.says("SOMA as-of -"));

    panel.onFetched(fundingDoc(rates));
    EXPECT_FALSE(paints(&panel, "FED BALANCE SHEET - SOMA")) << "no SOMA object, no SOMA section";
}

// A SOMA holding the object sends as null or text is a muted dash, never "$0B": the Fed holding
// no Treasuries, or no MBS, under a total of $7.24T.
TEST_F(FedFunding, ASomaHoldingTheReplyLacksIsADashNotNone) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    // The reply has to be in place before the panel is made to ask for it. It holds both kinds of
    // unusable holding, a null and a text, next to a valid total.
    backend.service.setReply(
        QString::fromLatin1(FedFundingWindow::kPath),
        testkit::HttpReply::json(fundingDoc(
            QJsonArray{rateRow("EFFR", 3.58)},
            {{"soma", QJsonObject{{"total_b", 7240}, {"treasury_b", QJsonValue::Null}, {"mbs_b", "n/a"}}}})));
    FedFundingWindow panel(nullptr);
    panel.resize(700, 560);
    ASSERT_TRUE(answered(&panel));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    // Seeing the holdings' label first makes the missing "$0B" meaningful: the section was
    // painted, not skipped for lack of room.
    ASSERT_TRUE(texts.contains("Agency MBS")) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says("$0B")) << texts.all().join('|').toStdString();
    EXPECT_TRUE(texts.contains("$7.24T"));
    int dashes = 0;
    for (const RecordedText& t : texts.texts())
        if (t.text == numtext::missing()) {
            ++dashes;
            EXPECT_TRUE(sameColour(t.colour, kTextMuted));
        }
    // Exactly two, one for each holding. The total and the EFFR row are complete and must not add
    // a dash.
    EXPECT_EQ(dashes, 2) << texts.all().join('|').toStdString();
}

TEST_F(FedFunding, TheTriPartyRateNotesAnOtherDateOnly) {
    for (const bool sameDay : {true, false}) {
        SCOPED_TRACE(sameDay);
        FedFundingWindow panel(nullptr);
        panel.resize(700, 420);
        // The EFFR row carries the desk's yesterday, so the first pass gives both rates the same
        // date and the second puts the tri-party rate one day behind.
        const QString triDate = sameDay ? deskDay(-1) : deskDay(-2);
        panel.onFetched(fundingDoc({rateRow("EFFR", 3.58)}, {{"repo_tri_rate", 3.57}, {"repo_tri_date", triDate}}));
        EXPECT_TRUE(paints(&panel, "Tri-party GC repo"));
        EXPECT_TRUE(paints(&panel, "3.57%"));
        // The comparison works in both directions: the note must be absent when the dates agree
        // and present when they differ.
        EXPECT_EQ(paints(&panel, "as of " + triDate), !sameDay);
    }
}

// The order of the steps is the test: the same panel goes from no reply to a failure, a good
// reply, an unreadable one and an empty one, and the wording depends on what it held before.
TEST_F(FedFunding, FailuresSayOfflineOrStaleWithAHyphen) {
    FedFundingWindow panel(nullptr);
    panel.resize(700, 420);
    EXPECT_EQ(panel.statusText(), QStringLiteral("Connecting\u2026"));
    EXPECT_TRUE(paints(&panel, "Awaiting funding data..."));
    panel.onFetchFailed("HTTP 503");
    EXPECT_EQ(panel.statusText(), "OFFLINE - HTTP 503");
    EXPECT_EQ(recordedTexts(&panel).all().count("OFFLINE - HTTP 503"), 2) << "in the header and as the note";

    panel.onFetched(fundingDoc({rateRow("EFFR", 3.58)}));
    // This failure arrives through onFetched, not onFetchFailed, yet must be worded like one. With
    // rows already held it says STALE, where the earlier failure without rows said OFFLINE.
    panel.onFetched("not json");
    EXPECT_EQ(panel.statusText(), "STALE - bad json");
    EXPECT_TRUE(paints(&panel, "EFFR")) << "the rows stay";
    EXPECT_TRUE(paints(&panel, "STALE - bad json"));

    // An empty list of rates is a valid answer, not a failure, so the status is NO DATA instead of
    // STALE and the waiting note returns.
    panel.onFetched(fundingDoc({}));
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&panel, "Awaiting funding data..."));
}

TEST_F(FedFunding, APanelTooShortForAnyRowStillPaintsItsFrame) {
    FedFundingWindow panel(nullptr);
    // The minimum has to be lifted before resizing, because Qt keeps a widget from becoming
    // smaller than its minimum size and the panel might never reach 70 pixels.
    panel.setMinimumSize(0, 0);
    panel.resize(620, 70);
    // A tri-party rate is sent too, so both kinds of row have something to show and are left out
    // only for want of height.
    panel.onFetched(fundingDoc({rateRow("EFFR", 3.58)}, {{"repo_tri_rate", 3.57}}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* text : {"FUNDING & REPO MONITOR", "OVERNIGHT RATES", "Rate", "Latest", "Volume", "rich/runoff+"})
        EXPECT_TRUE(texts.says(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains("EFFR"));
    EXPECT_FALSE(texts.contains("Tri-party GC repo"));
}
