// The journal records' own rules as tables: average prices, the filter's tests in order, the
// entry gamma, and the commission schedule, roots and fee resolution.
#include "journal/JournalTagPalette.h"
#include "journal/TradeStore.h"
#include "journal/commission.h"
#include "market/JournalRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

// Sets only price, quantity and source; the other fields keep TradeFill's defaults. The quantity
// is signed: the exit of the long below passes -1.
TradeFill jrtFill(double price, int qty, const char* source = "") {
    TradeFill f;
    f.price = price;
    f.qty = qty;
    f.source = QString::fromLatin1(source);
    return f;
}

} // namespace

TEST(JournalRecords, AveragesAndFilterTable) {
    RoundTripTrade empty;
    // Dividing by a summed quantity of zero would give NaN, which compares unequal to 0.0, so this
    // exact comparison would catch it.
    EXPECT_EQ(empty.avgEntryPx(), 0.0) << "no fills: 0, never NaN";
    RoundTripTrade t;
    // Weighted by quantity: (100 * 2 + 103 * 1) / 3 = 101. A plain mean of the two prices would
    // give 101.5 and fail.
    t.entryFills = {jrtFill(100, 2), jrtFill(103, 1)};
    EXPECT_DOUBLE_EQ(t.avgEntryPx(), 101.0);

    RoundTripTrade closed;
    closed.symbol = QStringLiteral("ESZ5");
    closed.account = QStringLiteral("Live");
    closed.direction = 1;
    closed.openMs = 1000;
    closed.closeMs = 2000;
    closed.rating = 2;
    closed.tagIds = {2, 1, 5};
    closed.exitFills = {jrtFill(101, -1, "Ninja")};
    // The copy differs from the closed trade only in its close time, where 0 means still open, and
    // in its tags. A row that expects different answers for the two trades therefore rests on one
    // of those.
    RoundTripTrade open = closed;
    open.closeMs = 0;
    open.tagIds = {1};

    struct Case {
        const char* name;
        // Edits a filter fresh from its defaults, so a row tests its own criterion and nothing
        // carries over from the row before.
        std::function<void(TradeFilter&)> set;
        bool closedPasses;
        bool openPasses;
    } cases[] = {
        {"default passes everything", [](TradeFilter&) {}, true, true},
        {"open trips left out", [](TradeFilter& f) { f.includeOpen = false; }, true, false},
        {"direction", [](TradeFilter& f) { f.direction = -1; }, false, false},
        {"symbol is exact, not a root", [](TradeFilter& f) { f.symbol = QStringLiteral("ES"); }, false, false},
        {"symbol ignores case", [](TradeFilter& f) { f.symbol = QStringLiteral("esz5"); }, true, true},
        {"account ignores case", [](TradeFilter& f) { f.account = QStringLiteral("LIVE"); }, true, true},
        {"excluded account", [](TradeFilter& f) { f.excludeAccount = QStringLiteral("live"); }, false, false},
        {"excluded source on an exit fill, any case", [](TradeFilter& f) { f.excludeSource = QStringLiteral("NINJA"); },
         false, false},
        {"minimum rating", [](TradeFilter& f) { f.minRating = 3; }, false, false},
        {"to is inclusive", [](TradeFilter& f) { f.to = QDateTime::fromMSecsSinceEpoch(1000); }, true, true},
        {"from after the open", [](TradeFilter& f) { f.from = QDateTime::fromMSecsSinceEpoch(1001); }, false, false},
        {"all tags",
         [](TradeFilter& f) {
             // The closed trade's {2, 1, 5} holds both ids, whatever their order and despite the
             // extra 5; the open trade's {1} lacks 2 and fails.
             f.tagIds = {1, 2}, f.requireAllTags = true;
         },
         true, false},
        {"any tag",
         [](TradeFilter& f) {
             // With requireAllTags left at its default one shared id is enough, so the open trade
             // passes on tag 1 alone.
             f.tagIds = {1, 2};
         },
         true, true},
    };
    for (const Case& c : cases) {
        TradeFilter f;
        c.set(f);
        EXPECT_EQ(f.matches(closed), c.closedPasses) << c.name;
        EXPECT_EQ(f.matches(open), c.openPasses) << c.name;
    }
    RoundTripTrade untagged = closed;
    untagged.tagIds.clear();
    TradeFilter anyTag;
    anyTag.tagIds = {1};
    EXPECT_FALSE(anyTag.matches(untagged)) << "a trade without tags fails a tag filter";
}

TEST(JournalRecords, EntryGammaReadsOnlyTheEntrysGammaNumbers) {
    // Malformed JSON becomes an empty object here, not an error, so a typo in a literal would look
    // like missing gamma data.
    const auto parse = [](const char* json) {
        return parseEntryGamma(QJsonDocument::fromJson(QByteArray(json)).object());
    };
    // The regime is read with its spaces trimmed and its case ignored, while the quoted "12" is
    // not converted and leaves the number NaN.
    const EntryGamma a = parse(R"({"gamma":{"regime":"  Positive ","zeroDtePct":"12"}})");
    EXPECT_EQ(a.gammaSign, 1);
    EXPECT_TRUE(std::isnan(a.gammaZeroDte)) << "a string is not a number";
    const EntryGamma b = parse(R"({"gamma":{"regime":"negative","zeroDtePct":12.5,"wallDistPts":3}})");
    EXPECT_EQ(b.gammaSign, -1);
    EXPECT_DOUBLE_EQ(b.gammaZeroDte, 12.5);
    EXPECT_DOUBLE_EQ(b.gammaWallDist, 3);
    EXPECT_EQ(parse(R"({"gamma":{}})").gammaSign, 0);
    // This function takes the whole context and looks under "entry", whereas the parse helper
    // above hands over the entry object itself.
    const EntryGamma top =
        parseEntryGammaFromContext(QJsonDocument::fromJson(R"({"gamma":{"regime":"negative"}})").object());
    EXPECT_EQ(top.gammaSign, 0) << "a gamma object outside \"entry\" is not read";
}

// A fee written the way a European desk writes it is that fee: "2,50" was no number, so the line
// was ignored and every ES fill booked without its commission (nets overstated by $2.50 a
// contract). A point and a comma read the same in every interface language: the schedule is read
// at every fill, whatever language the trader has switched to since typing it.
TEST(Commission, AFeeWithADecimalCommaIsThatFee) {
    // A lone point or comma is the decimal sign even before three digits, so "1,250" is 1.25 and
    // not 1250. When both appear, as in "1.000,5", the point groups thousands and the fee is
    // 1000.5.
    const struct {
        const char* line;
        // A negative number can stand for "no entry" because the schedule drops negative fees, as
        // the ZB row checks.
        double fee; // -1: no entry
    } rows[] = {
        {"ES = 2,50", 2.5},
        {"NQ: 1,250", 1.25},
        {"CL = 1.250", 1.25},
        {"GC = 1.000,5", 1000.5},
        {"ZN = 0,85 # per side", 0.85},
        {"ZB = -1,5", -1},
        {"YM = 2,5,0", -1},
        {"RTY = abc", -1},
    };
    for (const auto& r : rows) {
        const auto s = parseCommissionSchedule(QString::fromLatin1(r.line));
        const QString root =
            QString::fromLatin1(r.line).section(QRegularExpression(QStringLiteral("[=:]")), 0, 0).trimmed();
        if (r.fee < 0)
            EXPECT_FALSE(s.contains(root)) << r.line;
        else
            EXPECT_DOUBLE_EQ(s.value(root, -1), r.fee) << r.line;
    }
}

TEST(Commission, ScheduleRootsAndFees) {
    // Only ES and NQ survive: the comment, the line without a separator and the negative fee are
    // skipped without spoiling the lines around them.
    const auto s = parseCommissionSchedule(QStringLiteral("ES = 2.50\n# a comment\nNQ:3\nbogus\nCL = -1\n"));
    EXPECT_EQ(s.size(), 2);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("ES")), 2.5);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("NQ")), 3.0);
    // Roots are stored in upper case, so both "ym" lines land on YM and the second one wins; the
    // text after "#" is cut before the fee is read.
    const auto t = parseCommissionSchedule(QStringLiteral("ym = 1 # retail\n=4\nA:B=2\nym=1.5\n"));
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("YM")), 1.5) << "a later line replaces an earlier one";
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("A:B")), 2.0) << "a line with \"=\" splits there, keeping the \":\"";
    EXPECT_FALSE(t.contains(QString()));

    // A month letter and one or two year digits are cut from the end, after trimming and
    // upper-casing: " mesh26 " loses H26 and gives MES. "Z5" stays whole, since cutting it would
    // leave no root.
    for (const auto& [in, want] : QList<QPair<const char*, const char*>>{
             {"ESZ5", "ES"}, {"ESL", "ESL"}, {"ES", "ES"}, {"Z5", "Z5"}, {"ESZ25", "ES"}, {" mesh26 ", "MES"}}) {
        EXPECT_EQ(commissionRootFor(QString::fromLatin1(in)), QString::fromLatin1(want)) << in;
        EXPECT_EQ(fillTradedRoot(QString::fromLatin1(in)), QString::fromLatin1(want)) << in;
    }
    const QHash<QString, double> sched{{QStringLiteral("ES"), 2.5}};
    struct Fee {
        const char* symbol;
        int qty;
        // A reported fee wins over the schedule, even at 0, and loses its sign: -1.24 becomes
        // 1.24. NaN counts as not reported, so ESZ5 falls back to 1 * 2.5. With quantity 0 even a
        // reported 3 gives 0, unverified.
        bool reported;
        double fee;
        double want;
        FeeSource source;
    } fees[] = {
        {"ESZ5", 3, false, 0, 7.5, FeeSource::Estimated},           {"GCZ5", 3, false, 0, 0, FeeSource::Unverified},
        {"ESZ5", 1, true, -1.24, 1.24, FeeSource::Reported},        {"ESZ5", 1, true, 0, 0, FeeSource::Reported},
        {"ESZ5", 1, true, std::nan(""), 2.5, FeeSource::Estimated}, {"ESZ5", 0, true, 3, 0, FeeSource::Unverified}};
    for (const Fee& f : fees) {
        const ResolvedFee r = resolveFillFee(QString::fromLatin1(f.symbol), f.qty, f.reported, f.fee, sched);
        EXPECT_DOUBLE_EQ(r.fee, f.want) << f.symbol << " " << f.qty;
        // The amount alone can't tell a reported fee of 0 from GC's missing rate, which also gives
        // 0; only the source separates them.
        EXPECT_EQ(r.source, static_cast<int>(f.source)) << f.symbol << " " << f.qty;
    }
    // One estimated fill marks the whole trip as estimated, even beside a reported one and even
    // when it sits among the exits.
    RoundTripTrade mixed;
    TradeFill rep = jrtFill(1, 1);
    rep.feeSource = FeeSource::Reported;
    TradeFill est = rep;
    est.feeSource = FeeSource::Estimated;
    mixed.entryFills = {rep};
    mixed.exitFills = {est};
    TradeStore::applyFeeHonesty(&mixed);
    EXPECT_TRUE(mixed.feesEstimated);
    EXPECT_FALSE(mixed.feesUnverified);
}

TEST(JournalRecords, TagPaletteFallsBackToSlate) {
    EXPECT_EQ(journalTagColor(0), 0xff22c55eu);
    EXPECT_EQ(journalTagColor(11), 0xfff472b6u);
    // An index past the end takes the colour at index 3 and does not wrap round to the first one.
    EXPECT_EQ(journalTagColor(12), journalTagColor(3));
    EXPECT_EQ(journalTagColor(-1), 0xff94a3b8u);
    EXPECT_STREQ(kJournalTagPaletteName[3], "Slate");
}
