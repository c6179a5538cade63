// The positioning panels' own rules, with replies handed to them as their fetcher would: the COT
// table's linked root and pinned row, the put/call bars and summary, the short-interest ratios
// and order, the Reg SHO trigger times and overflow line, the short-volume and fails formats and
// colours. The two ranked tables keep the service's order for equal values.
#include <gtest/gtest.h>

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <utility>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PutCallRatioWindow.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortInterestWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "panels/research/tests/ResearchTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

// Hands hand-built replies to each panel through onFetched and onFetchFailed, then checks the
// parsed rows, the status text and the painted texts with their colours and weights. Recorded
// texts and pictures are snapshots, so a test that feeds another reply, changes the symbol or
// switches the language must record again. The pinned clock and the current language are shared
// beyond one test, so whoever sets them puts them back.
class PositioningPanels : public ::testing::Test {
protected:
    // Runs before a test calls make, so the pinned time and the environment are in place when a
    // panel is constructed.
    void SetUp() override {
        fixedNowMsRef() = researchtest::kNowMs;
        // Nobody answers: the panels only see what the tests hand them.
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
    }
    // The pinned time outlives the fixture, so it is put back to 0 for whatever runs next in the
    // same process.
    void TearDown() override { fixedNowMsRef() = 0; }

    template <typename Panel>
    std::unique_ptr<Panel> make(int w = 900, int h = 560) {
        // The panel gets no engine, so its data comes from the replies a test passes in. The size
        // matters: how many rows are painted, and at which pixels, follows from it.
        auto panel = std::make_unique<Panel>(nullptr);
        panel->resize(w, h);
        return panel;
    }

    testkit::Sandbox sandbox;
};

// Finds one painted text and, when it is not there, records a failure that lists everything that
// was painted. It returns a value, so it cannot use ASSERT, and a caller must check for null
// before reading the result. The pointer belongs to texts: use it before texts is recorded again.
const testing_support::RecordedText* cell(const testing_support::RecordedTexts& texts, const QString& text) {
    const auto* t = texts.find(text);
    EXPECT_NE(t, nullptr) << text.toStdString() << " | " << texts.all().join('|').toStdString();
    return t;
}

TEST_F(PositioningPanels, TheCotTableLinksAContractsRootAndPinsIt) {
    // The input is trimmed and upper-cased, a month letter with its year digits is cut off, and a
    // micro contract maps to its full-size root: " mesz5 " becomes MES, then ES. "ESX" has no
    // digits, so its X is no month. "Z5" and "H25" would leave no root and stay whole. The last
    // case ends in an Arabic-Indic five, which counts as a digit.
    const struct {
        const char* in;
        const char* root;
    } roots[] = {{" mesz5 ", "ES"}, {"MNQH26", "NQ"}, {"M2K", "RTY"},     {"CL", "CL"},  {"Z5", "Z5"},
                 {"ESX", "ESX"},    {"ESZ25", "ES"},  {"MGCQ4", "GC"},    {"MCL", "CL"}, {"6EM5", "6E"},
                 {"ZNU5", "ZN"},    {"H25", "H25"},   {"ESZ\u0665", "ES"}};
    for (const auto& r : roots)
        EXPECT_EQ(CotReportWindow::rootOf(QString::fromUtf8(r.in)), QString::fromUtf8(r.root)) << r.in;

    auto cot = make<CotReportWindow>();
    // The producers' net is the negated net, so a row of net 1000 carries -1000 there. An entry
    // that names just a symbol and a rank has no weekly change.
    const auto entry = [](const char* symbol, double rank, double net = 1000, double change = 0, double oi = 0) {
        return QJsonObject{{"symbol", symbol},
                           {"managed_money_net", net},
                           {"managed_money_net_change_wow", change},
                           {"managed_money_net_pct_rank", rank},
                           {"open_interest", oi},
                           {"producer_net", -net}};
    };
    // The entry without a symbol has the highest rank, 99, so it would stand first if it were let
    // in. The others sort to NQ 80, GC 50, es 20, ES 10. The two spellings of ES are there for the
    // pinning below.
    cot->onFetched(researchtest::bytes({{"entries", QJsonArray{entry("GC", 50, 0, -1600), entry("", 99),
                                                               entry("es", 20), entry("NQ", 80), entry("ES", 10)}}}));
    ASSERT_EQ(cot->rows().size(), 4) << "an entry without a symbol is skipped";
    EXPECT_EQ(cot->rows().first().symbol, QStringLiteral("NQ")) << "most crowded long first";
    EXPECT_TRUE(cot->reportDate().isEmpty());
    auto texts = recordedTexts(cot.get());
    EXPECT_TRUE(texts.says(QStringLiteral("COT \u00b7 \u2014 \u00b7"))) << "no report date: a dash";
    EXPECT_FALSE(texts.says(QStringLiteral("linked")));
    // Rank 20 and 80 bold, 50 regular; a change of 0 "+0K" regular long, -1600 "-2K" bold short.
    const auto* r80 = cell(texts, QStringLiteral("80"));
    const auto* r50 = cell(texts, QStringLiteral("50"));
    ASSERT_TRUE(r80 && r50);
    EXPECT_EQ(r80->font.weight(), QFont::Bold);
    EXPECT_EQ(r50->font.weight(), QFont::Normal);
    // GC's change of -1600 contracts rounds to -2 thousand.
    const auto* down = cell(texts, QStringLiteral("-2K"));
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->colour, kShort);
    EXPECT_EQ(down->font.weight(), QFont::Bold);
    // NQ, es and ES all have a change of 0. The check below asks for at least one match because
    // GC's net of 0 can write the same text.
    int flat = 0;
    for (const testing_support::RecordedText& t : texts.texts())
        if (t.text == QLatin1String("+0K") && t.colour == kLong && t.font.weight() == QFont::Normal)
            ++flat;
    EXPECT_GE(flat, 1);

    cot->setSymbol(QStringLiteral(" mesz5 "));
    EXPECT_EQ(cot->linkedRoot(), QStringLiteral("ES"));
    int pinned = -1;
    // The pinned row moves to the front and the rest close up behind it: NQ, GC, es, ES becomes
    // es, NQ, GC, ES. The index comes back through the pointer.
    const QList<CotReportWindow::Row> shown = cot->displayRows(&pinned);
    EXPECT_EQ(pinned, 0);
    EXPECT_EQ(shown.first().symbol, QStringLiteral("es")) << "the first ES row in sorted order, any case";
    EXPECT_EQ(shown.at(3).symbol, QStringLiteral("ES")) << "a second one stays where it was";
    EXPECT_EQ(shown.at(1).symbol, QStringLiteral("NQ"));
    texts = recordedTexts(cot.get());
    EXPECT_TRUE(texts.says(QStringLiteral(" \u00b7 linked es")));
    const auto* es = cell(texts, QStringLiteral("es"));
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(es->colour, kAccent);
    EXPECT_NEAR(es->pos.x(), 14, 1.0);
    cot->setSymbol(QStringLiteral("ZZ"));
    // pinned still holds 0 from the call before, so this also shows that displayRows writes -1
    // itself when nothing matches.
    cot->displayRows(&pinned);
    EXPECT_EQ(pinned, -1) << "a root no row has pins nothing";
    EXPECT_FALSE(recordedTexts(cot.get()).says(QStringLiteral("linked")));

    // The linked root lives through replies and failures; a failure keeps the rows and the date.
    cot->setSymbol(QStringLiteral("NQM5"));
    // The NQ entry sends an empty date, which must not be taken as the report's date; the CL entry
    // after it supplies one.
    cot->onFetched(
        researchtest::bytes({{"entries", QJsonArray{QJsonObject{{"symbol", "NQ"}, {"report_date", ""}},
                                                    QJsonObject{{"symbol", "CL"}, {"report_date", "2026-08-04"}}}}}));
    EXPECT_EQ(cot->reportDate(), QStringLiteral("2026-08-04")) << "the first entry that has one";
    // A failure changes the status alone. The two rows, the date and the linked root from before
    // must all survive it.
    cot->onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(cot->linkedRoot(), QStringLiteral("NQ"));
    EXPECT_EQ(cot->statusText(), QStringLiteral("STALE \u2014 timeout"));
    EXPECT_EQ(cot->reportDate(), QStringLiteral("2026-08-04"));
    EXPECT_EQ(cot->rows().size(), 2);
}

// Ties keep the service's order, so rows of one value do not trade places from one refresh to
// the next.
TEST_F(PositioningPanels, EqualRanksAndRatiosKeepTheOrderTheyCameIn) {
    // Sixty rows, because common std::sort implementations use insertion sort on short ranges,
    // where ties would keep their order by luck. A short list could pass here without a stable
    // sort.
    QJsonArray entries;
    QJsonArray ratios;
    QStringList sent;
    for (int i = 0; i < 60; ++i) {
        // Two digits with a leading zero, R00 to R59, so a failed comparison prints names that are
        // easy to follow.
        const QString symbol = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        sent << symbol;
        // The two values alternate: even rows get the higher one, odd rows the lower. Every row
        // therefore has to move past rows of the other value while it keeps its place among its
        // equals.
        entries.append(QJsonObject{{"symbol", symbol}, {"managed_money_net_pct_rank", i % 2 ? 40 : 70}});
        ratios.append(QJsonObject{{"symbol", symbol}, {"pcr_volume", i % 2 ? 0.8 : 1.1}});
    }
    // The expected order is built from the sent list, not by sorting: R00, R02 and so on to R58,
    // then R01 to R59. Both tables put the higher value first, so one expectation serves for both.
    QStringList high, low;
    for (int i = 0; i < 60; ++i)
        (i % 2 ? low : high) << sent.at(i);

    auto cot = make<CotReportWindow>();
    cot->onFetched(researchtest::bytes({{"entries", entries}}));
    QStringList order;
    for (const CotReportWindow::Row& r : cot->rows())
        order << r.symbol;
    EXPECT_EQ(order, high + low);

    auto pcr = make<PutCallRatioWindow>();
    pcr->onFetched(researchtest::bytes({{"rows", ratios}}));
    order.clear();
    for (const PutCallRatioWindow::Row& r : pcr->rows())
        order << r.symbol;
    EXPECT_EQ(order, high + low);
}

// A net or a weekly change under half a thousand contracts writes as "+0K", and its colour and
// weight say the same flat figure: a change of -300 painted "+0K" bold in the short colour, a
// plus sign and a fall at once.
TEST_F(PositioningPanels, ACotFigureThatWritesAsZeroIsPaintedFlat) {
    auto cot = make<CotReportWindow>();
    // -300 and -499 both round to zero thousands, the second just short of the half. The open
    // interest of 1000 is not near zero and stays out of the count.
    cot->onFetched(researchtest::bytes({{"entries", QJsonArray{QJsonObject{{"symbol", "ZZ"},
                                                                            {"managed_money_net", -300},
                                                                            {"managed_money_net_change_wow", -300},
                                                                            {"managed_money_net_pct_rank", 50},
                                                                            {"open_interest", 1000},
                                                                            {"producer_net", -499}}}}}));
    const auto texts = recordedTexts(cot.get());
    int flat = 0;
    for (const testing_support::RecordedText& t : texts.texts()) {
        if (t.text != QLatin1String("+0K"))
            continue;
        ++flat;
        EXPECT_EQ(t.colour, kLong) << "x " << t.pos.x();
    }
    // The three are the net, its weekly change and the producers' net. An exact count is needed,
    // since the colour check in the loop would pass on a table that painted none.
    EXPECT_EQ(flat, 3) << texts.all().join('|').toStdString();
    // The change's weight is that of no change.
    for (const testing_support::RecordedText& t : texts.texts())
        if (t.text == QLatin1String("+0K") && t.pos.x() >= 190 && t.pos.x() + t.width <= 280)
            EXPECT_EQ(t.font.weight(), QFont::Normal);
}

TEST_F(PositioningPanels, ThePutCallTablePaintsItsBandsBarsAndSummary) {
    using Row = PutCallRatioWindow::Row;
    // The pair is the scale's floor and its span. Without a usable ratio it falls back to 0.3 and
    // 1.0, and ratios of zero or less do not count as usable.
    EXPECT_EQ(PutCallRatioWindow::barScale({}), std::make_pair(0.3, 1.0));
    EXPECT_EQ(PutCallRatioWindow::barScale({Row{"A", 0}, Row{"B", -2}}), std::make_pair(0.3, 1.0));
    // The floor stays at 0.3 although the lowest ratio is 0.9, and the span is 2.6 - 0.3 = 2.3,
    // compared with a tolerance because the subtraction is not exact in binary. A ratio below 0.3
    // pulls the floor down with it, as 0.1 does below.
    const auto wide = PutCallRatioWindow::barScale({Row{"A", 2.6}, Row{"B", 0.9}});
    EXPECT_DOUBLE_EQ(wide.first, 0.3);
    EXPECT_NEAR(wide.second, 2.3, 1e-12);
    EXPECT_DOUBLE_EQ(PutCallRatioWindow::barScale({Row{"A", 0.1}}).first, 0.1);

    // The size asked for is the panel's minimum, so the pixel positions read further down do not
    // depend on any stretching.
    auto pcr = make<PutCallRatioWindow>(560, 280);
    EXPECT_EQ(pcr->minimumSize(), QSize(560, 280));
    // The ratios sit on the edges of the bands: 1.0 is already fear, 0.7 already calm, 0.85
    // neither. The highest, 1.3, and the lowest, 0.3, give a scale with floor 0.3 and span 1.0, so
    // the first bar is full and the last one empty.
    pcr->onFetched(researchtest::bytes(
        {{"rows", QJsonArray{QJsonObject{{"symbol", "SPYSPYSPYSPYSPYSPYXX"},
                                         {"pcr_volume", 1.3},
                                         {"pcr_oi", 1.21},
                                         {"put_volume", 2500000},
                                         {"call_volume", 1923077}},
                             QJsonObject{{"symbol", "QQQ"}, {"pcr_volume", 1.0}},
                             QJsonObject{{"symbol", "IWM"}, {"pcr_volume", 0.85}},
                             QJsonObject{{"symbol", "TSLA"}, {"pcr_volume", 0.7}},
                             QJsonObject{{"symbol", "NVDA"}, {"pcr_volume", 0.3}}}},
         {"summary",
          QJsonObject{{"spx_pcr_volume", 1.234}, {"most_put_heavy", "QQQ"}, {"most_put_heavy_ratio", 1.0}}}}));
    EXPECT_EQ(pcr->summaryLine(), QStringLiteral("SPX PCR 1.23  \u00b7  Most put-heavy: QQQ (1.00)  \u00b7  "
                                                 "Most call-heavy:  (\u2014)"))
        << "a ratio the summary lacks is missing, not 0.00";
    // The summary reads in the language shown now, whatever it was when the figures came.
    setCurrentLocale(QStringLiteral("de"));
    // The words change with the language while the figures keep their decimal point: 1.234 is
    // "1.23" in German too.
    EXPECT_EQ(pcr->summaryLine(), QStringLiteral("SPX-PCR 1.23  \u00b7  Put-lastigster: QQQ (1.00)  \u00b7  "
                                                 "Call-lastigster:  (\u2014)"));
    EXPECT_TRUE(paints(pcr.get(), QStringLiteral("Put-lastigster: QQQ")));
    // English goes back before the texts are recorded, as the checks below look for English words.
    // The checks made in German are EXPECTs, which carry on after a failure, so this line is
    // reached either way.
    setCurrentLocale(QStringLiteral("en"));
    const auto texts = recordedTexts(pcr.get());
    // The symbol sent has 20 characters; the first 15 are "SPY" five times.
    EXPECT_TRUE(texts.contains(QStringLiteral("SPYSPYSPYSPYSPY"))) << "at most 15 characters";
    const auto* fear = cell(texts, QStringLiteral("1.00"));
    const auto* middle = cell(texts, QStringLiteral("0.85"));
    const auto* calm = cell(texts, QStringLiteral("0.70"));
    ASSERT_TRUE(fear && middle && calm);
    EXPECT_EQ(fear->colour, kShort);
    EXPECT_EQ(fear->font.weight(), QFont::Bold);
    EXPECT_EQ(middle->colour, kTextPrimary);
    EXPECT_EQ(middle->font.weight(), QFont::Normal);
    EXPECT_EQ(calm->colour, kLong);
    EXPECT_EQ(calm->font.weight(), QFont::Bold);
    EXPECT_TRUE(texts.contains(QStringLiteral("2.5M")));
    EXPECT_TRUE(texts.says(QStringLiteral("SPX PCR 1.23")));

    // The bar of the highest ratio runs the bar's whole width, the lowest has none.
    const QImage image = picture(pcr.get());
    // Rows 0 and 4 share a zebra colour; the bar's top rows hold no text.
    const auto barInk = [&](int row) {
        const int y = 22 + 28 + 21 * row + 3;
        // The comparison colour is taken from the same pixel line, outside the bar, so the zebra
        // striping does not count as ink.
        const QColor background = image.pixelColor(300, y);
        int ink = 0;
        // Both ends are included, so 180 to 200 is 21 pixels and a full bar counts 21.
        for (int x = 180; x <= 200; ++x)
            ink += image.pixelColor(x, y) != background ? 1 : 0;
        return ink;
    };
    EXPECT_EQ(barInk(0), 21) << "1.3 fills the bar";
    EXPECT_EQ(barInk(4), 0) << "0.3 is the scale's floor";
    image.save(shotPath(QStringLiteral("put-call-ratio.png")));

    // A failure keeps rows and summary; an empty list is NO DATA without heading or footer.
    pcr->onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(pcr->statusText(), QStringLiteral("STALE \u2014 timeout"));
    EXPECT_TRUE(paints(pcr.get(), QStringLiteral("SPX PCR 1.23")));
    // An empty list is an answer, unlike a failure: it replaces the rows, so the heading and the
    // footer go with them.
    pcr->onFetched(researchtest::bytes({{"rows", QJsonArray{}}}));
    EXPECT_EQ(pcr->statusText(), QStringLiteral("NO DATA"));
    EXPECT_FALSE(paints(pcr.get(), QStringLiteral("PCR Vol")));
    EXPECT_FALSE(paints(pcr.get(), QStringLiteral("fear")));
}

TEST_F(PositioningPanels, ShortInterestDerivesItsRatiosAndRanksByShareOfFloat) {
    auto si = make<ShortInterestWindow>(700, 420);
    const auto row = [](const char* symbol, double shorts, double floatShares, double volume, double change) {
        return QJsonObject{{"symbol", symbol},           {"shares_short", shorts}, {"float_shares", floatShares},
                           {"avg_daily_volume", volume}, {"last_price", 12.5},     {"change_pct", change}};
    };
    // The ratios follow from the raw counts: TWENTY is 2.5e6 / 1.25e7 = 20 % and 2.5e6 / 5e5 = 5
    // days, TEN is 10 % and also 5 days, EDGE is 999 / 1e4 = 9.99 %. NOFLOAT is sent first and
    // must end up last. The summary's 0.314 differs from the 20 % derived for the same symbol, so
    // the footer check can tell which of the two it shows.
    si->onFetched(
        researchtest::bytes({{"rows", QJsonArray{row("NOFLOAT", 1e6, 0, 0, 0.001), row("TEN", 1e6, 1e7, 2e5, -0.001),
                                                 row("TWENTY", 2.5e6, 1.25e7, 5e5, 0.0125),
                                                 row("EDGE", 999, 1e4, 1e3, -0.02), QJsonObject{{"symbol", ""}}}},
                             {"summary", QJsonObject{{"top_float_short_symbol", "TWENTY"},
                                                     {"top_float_short_pct", 0.314},
                                                     {"top_dtc_symbol", "TWENTY"},
                                                     {"top_dtc_days", 5}}}}));
    const auto& rows = si->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).symbol, QStringLiteral("TWENTY"));
    EXPECT_DOUBLE_EQ(rows.at(0).shortPctFloat, 20.0);
    EXPECT_DOUBLE_EQ(rows.at(0).daysToCover, 5.0);
    EXPECT_EQ(rows.at(1).symbol, QStringLiteral("TEN"));
    EXPECT_EQ(rows.at(3).symbol, QStringLiteral("NOFLOAT")) << "no float: no share known, and last";
    // NaN, not 0, which would read as a measured share. NaN compares false with every number, so
    // its place after the known shares has to be a rule of its own in the ranking.
    EXPECT_TRUE(std::isnan(rows.at(3).shortPctFloat));
    EXPECT_TRUE(std::isnan(rows.at(3).daysToCover)) << "no volume: no days to cover known";
    EXPECT_EQ(si->topFloatShort(), QStringLiteral("TWENTY 31.4%"));
    EXPECT_EQ(si->topDaysToCover(), QStringLiteral("TWENTY 5.0d"));
    const auto texts = recordedTexts(si.get());
    const auto* twenty = cell(texts, QStringLiteral("20.0%"));
    const auto* ten = cell(texts, QStringLiteral("10.0%")); // the first of two: 9.99 shows as 10.0 too
    const auto* dtc = cell(texts, QStringLiteral("5.0"));
    ASSERT_TRUE(twenty && ten && dtc);
    // The limits are inclusive: exactly 20 % is bold in the short colour, and exactly 10 % takes
    // the accent in regular weight.
    EXPECT_EQ(twenty->colour, kShort);
    EXPECT_EQ(twenty->font.weight(), QFont::Bold);
    EXPECT_EQ(ten->colour, kAccent);
    EXPECT_EQ(ten->font.weight(), QFont::Normal);
    EXPECT_EQ(dtc->colour, kAccent);
    // EDGE's 9.99 rounds to the same text as TEN's 10.0, so colour alone tells them apart. One
    // match in the primary colour shows that the limit is tested on the raw share, not on the
    // rounded one.
    int justUnder = 0;
    for (const testing_support::RecordedText& t : texts.texts())
        justUnder += t.text == QLatin1String("10.0%") && t.colour == kTextPrimary ? 1 : 0;
    EXPECT_EQ(justUnder, 1) << "9.99% of the float is not yet ten";
    EXPECT_TRUE(texts.contains(QStringLiteral("2.5M")));
    // The change arrives as a fraction, so 0.0125 is written as +1.25%. The rows at 0.001 and
    // -0.001 sit exactly on the limit and stay muted, though their sign is still shown.
    const auto* up = cell(texts, QStringLiteral("+1.25%"));
    const auto* edgeUp = cell(texts, QStringLiteral("+0.10%"));
    const auto* edgeDown = cell(texts, QStringLiteral("-0.10%"));
    ASSERT_TRUE(up && edgeUp && edgeDown);
    EXPECT_EQ(up->colour, kLong);
    EXPECT_EQ(edgeUp->colour, kTextMuted) << "0.001 is not a move";
    EXPECT_EQ(edgeDown->colour, kTextMuted);
    EXPECT_TRUE(texts.says(QStringLiteral("Top float-short: TWENTY 31.4%  \u00b7  Top days-to-cover: TWENTY 5.0d")));
    picture(si.get()).save(shotPath(QStringLiteral("short-interest.png")));

    // This reply has rows but no summary. The TWENTY texts of the reply before must go, since they
    // would describe a list no longer shown.
    si->onFetched(researchtest::bytes({{"rows", QJsonArray{row("A", 1, 1, 1, 0)}}}));
    EXPECT_EQ(si->topFloatShort(), QStringLiteral("\u2014")) << "no summary: a dash, not 0.0";
    EXPECT_EQ(si->topDaysToCover(), QStringLiteral("\u2014"));
    si->onFetchFailed(QStringLiteral("refused"));
    EXPECT_EQ(si->statusText(), QStringLiteral("STALE \u2014 refused"));
    // The rows of the last reply are dropped here and the waiting text takes their place, with no
    // footer under it.
    si->onFetched(researchtest::bytes({{"rows", QJsonArray{}}}));
    EXPECT_EQ(si->statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paints(si.get(), QStringLiteral("Awaiting short-interest data\u2026")));
    EXPECT_FALSE(paints(si.get(), QStringLiteral("Top float-short")));
}

TEST_F(PositioningPanels, RegShoShowsTriggerTimesAndWhatDidNotFit) {
    // The time is what follows the space, cut to five characters: "10:31:07" gives "10:31", while
    // "noon" and ":5" are shorter and stay whole. Nothing checks that it is a time. Without a
    // space there is no time to show.
    const struct {
        const char* trigger;
        const char* shown;
    } times[] = {{"2026-05-14 10:31:07", "10:31"},
                 {"2026-05-14 10:31", "10:31"},
                 {"2026-05-14", ""},
                 {"2026-05-14 noon", "noon"},
                 {"", ""},
                 {"x :5", ":5"}};
    for (const auto& t : times)
        EXPECT_EQ(RegShoWindow::triggerTime(QString::fromLatin1(t.trigger)), QString::fromLatin1(t.shown)) << t.trigger;

    auto reg = make<RegShoWindow>(420, 300);
    // Before any reply the status says it is connecting, and the body already carries its text for
    // an empty list.
    EXPECT_EQ(reg->statusText(), QStringLiteral("Connecting\u2026"));
    EXPECT_TRUE(paints(reg.get(), QStringLiteral("No threshold / SSR names today")));
    // The list opens with an entry that has no symbol, so 21 are sent and 20 kept. The title's
    // count is of those kept, not of those sent.
    QJsonArray threshold{QJsonObject{{"symbol", ""}, {"name", "nobody"}}};
    for (int i = 0; i < 20; ++i)
        threshold.append(QJsonObject{{"symbol", QStringLiteral("T%1").arg(i)}, {"name", "Name"}});
    reg->onFetched(
        researchtest::bytes({{"threshold", threshold},
                             {"ssr", QJsonArray{QJsonObject{{"symbol", "GME"}, {"trigger", "2026-05-14 10:31:07"}}}}}));
    EXPECT_EQ(reg->thresholdItems().size(), 20);
    const auto texts = recordedTexts(reg.get());
    EXPECT_TRUE(texts.says(QStringLiteral("(20)"))) << "the title counts every name";
    // (300 - 34) / 2 = 133: rows from 48, 17 apart, while their top stays at or above 159 - 17 and
    // the line counting the rest still fits under the last of them, above the limit 159.
    EXPECT_TRUE(texts.says(QStringLiteral("+15 more\u2026"))) << texts.all().join('|').toStdString();
    // Threshold rows stand at 48, 65, 82, 99 and 116. A sixth at 133 would end at 149 and leave
    // too little room for the count above 159, so 5 are painted and 15 counted. The other target
    // is the one SSR row.
    EXPECT_EQ(reg->clickTargets().size(), 5 + 1) << "the rows left out cannot be clicked";
    const testkit::PaintedPage page = testkit::paintedPage(reg.get());
    // Looked up among the laid-out runs because the check needs the text's box, not just its
    // presence.
    const auto more = std::find_if(page.runs.cbegin(), page.runs.cend(), [](const testkit::PaintedRun& r) {
        return r.text.trimmed() == QStringLiteral("+15 more\u2026");
    });
    ASSERT_NE(more, page.runs.cend());
    EXPECT_LE(more->box.bottom(), 159) << "the count ran over the separator at 163";
    EXPECT_TRUE(texts.contains(QStringLiteral("10:31")));
    ASSERT_NE(texts.find(QStringLiteral("LIVE")), nullptr);
    EXPECT_EQ(texts.find(QStringLiteral("LIVE"))->colour, kLedLive);

    // This reply has an empty threshold list and no "ssr" at all. Both count as no names today,
    // which is a normal result here, hence NONE in the muted colour.
    reg->onFetched(researchtest::bytes({{"threshold", QJsonArray{}}}));
    EXPECT_EQ(reg->statusText(), QStringLiteral("NONE"));
    ASSERT_NE(recordedTexts(reg.get()).find(QStringLiteral("NONE")), nullptr);
    // Recorded again within the expression: the pointer that find returns must not be used after
    // the temporary it came from is gone.
    EXPECT_EQ(recordedTexts(reg.get()).find(QStringLiteral("NONE"))->colour, kTextMuted);
    // The last reply left no rows, so there is nothing to call stale and the status reads OFFLINE.
    // The tables above held rows when they failed and read STALE.
    reg->onFetchFailed(QStringLiteral("refused"));
    EXPECT_EQ(reg->statusText(), QStringLiteral("OFFLINE \u2014 refused"));
    EXPECT_TRUE(paints(reg.get(), QStringLiteral("OFFLINE \u2014 refused")));
}

// At the size the panel opens at, a restriction list longer than the room ends in its count
// inside the panel on either desk: the count stood under a last row that fitted just so, and ran
// out of the panel's bottom.
TEST_F(PositioningPanels, RegShosCountOfTheRestStaysInsideThePanelOnEitherDesk) {
    // The loop ends with Arabic set, and an ASSERT inside it can leave the test early. A scope
    // object restores English on both ways out.
    const i18n_testing::EnglishAfterScope backToEnglish;
    // Nineteen names are more than the lower section holds at this size: 12 get a row and the
    // count stands for the other 7.
    QJsonArray ssr;
    for (int i = 0; i < 19; ++i)
        ssr.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i)}, {"trigger", "2026-05-14 10:31:07"}});
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        // Set before the panel is made, so that it is built, fed and painted in the same language.
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        auto reg = make<RegShoWindow>(900, 520);
        reg->onFetched(researchtest::bytes(
            {{"threshold", QJsonArray{QJsonObject{{"symbol", "AAPL"}, {"name", "Apple Inc."}}}}, {"ssr", ssr}}));
        // Every run that holds text is checked, not just the count, so a last row or a footer that
        // ran over the bottom margin of 4 pixels would fail as well.
        const testkit::PaintedPage page = testkit::paintedPage(reg.get());
        ASSERT_FALSE(page.runs.isEmpty());
        for (const testkit::PaintedRun& r : page.runs)
            if (!r.text.trimmed().isEmpty())
                EXPECT_LE(r.box.bottom(), 520 - 4) << r.text.toStdString() << " at " << r.box.top();
        // 1 + 12 rows can be clicked; the count says how many more there are.
        EXPECT_EQ(reg->clickTargets().size(), 1 + 12);
    }
}

TEST_F(PositioningPanels, ShortVolumeAndFailsFormatTheirDatesPeriodsAndShares) {
    EXPECT_EQ(ShortVolumeWindow::displayDate(QStringLiteral("20260811")), QStringLiteral("2026-08-11"));
    EXPECT_EQ(ShortVolumeWindow::displayDate(QStringLiteral("2026-08-11")), QStringLiteral("2026-08-11"));
    EXPECT_EQ(ShortVolumeWindow::displayDate(QString()), QStringLiteral("-"));
    // A period is read when it has a year, a month from 01 to 12, one space and the half's letter.
    // Month 13, five digits, a second space or letters for the month bring the text back as it
    // came, so the trader still sees what the service sent. An empty period is "-".
    const struct {
        const char* period;
        const char* shown;
    } periods[] = {{"202501 a", "Jan '25 H1"},
                   {"202501 b", "Jan '25 H2"},
                   {"202513 a", "202513 a"},
                   {"202501", "202501"},
                   {"", "-"},
                   {"20251 a", "20251 a"},
                   {"202512  a", "202512  a"},
                   {"2025xx a", "2025xx a"},
                   {"202512 A", "Dec '25 H2"}};
    for (const auto& p : periods)
        EXPECT_EQ(FtdWindow::fmtPeriod(QString::fromLatin1(p.period)), QString::fromLatin1(p.shown)) << p.period;
    // This panel's short form drops the year: "20260811" is "08/11". The short-volume panel writes
    // the same text as a full date.
    EXPECT_EQ(FtdWindow::displayDate(QStringLiteral("20260811")), QStringLiteral("08/11"));
    EXPECT_EQ(FtdWindow::displayDate(QStringLiteral("2026-08-11")), QStringLiteral("2026-08-11"));

    auto sv = make<ShortVolumeWindow>(600, 400);
    // The values sit on the limits: 50 is already heavy, 35 already low, 42 between them, and an
    // exempt share of 1 is marked where 0.9 is not. HALF also has a total volume of 0, which the
    // volume bar must not divide by.
    sv->onFetched(researchtest::bytes(
        {{"date", "20260811"},
         {"rows",
          QJsonArray{QJsonObject{
                         {"symbol", "HALF"}, {"short_pct", 50}, {"total_vol", 0}, {"short_vol", 10}, {"exempt_pct", 1}},
                     QJsonObject{{"symbol", "LOW"}, {"short_pct", 35}, {"exempt_pct", 0.9}},
                     QJsonObject{{"symbol", "MID"}, {"short_pct", 42}}}}}));
    auto texts = recordedTexts(sv.get());
    const auto* half = cell(texts, QStringLiteral("50.0%"));
    const auto* low = cell(texts, QStringLiteral("35.0%"));
    const auto* mid = cell(texts, QStringLiteral("42.0%"));
    ASSERT_TRUE(half && low && mid);
    EXPECT_EQ(half->colour, kShort);
    EXPECT_EQ(half->font.weight(), QFont::Bold);
    EXPECT_EQ(low->colour, kLong);
    EXPECT_EQ(low->font.weight(), QFont::Normal);
    EXPECT_EQ(mid->colour, kTextPrimary);
    EXPECT_EQ(cell(texts, QStringLiteral("1.0%"))->colour, kAccent);
    EXPECT_EQ(cell(texts, QStringLiteral("0.9%"))->colour, kTextMuted);
    EXPECT_TRUE(texts.says(QStringLiteral("consolidated short volume 2026-08-11 - heat")));
    EXPECT_EQ(sv->rows().first().symbol, QStringLiteral("HALF")) << "the reply's order, unsorted";

    auto ftd = make<FtdWindow>(600, 400);
    // Five days on the list is the first count that takes the accent; four stays muted. STUCK has
    // a dollar value of 0 and NEW sends none.
    ftd->onFetched(researchtest::bytes(
        {{"period", "202501 a"},
         {"rows",
          QJsonArray{
              QJsonObject{
                  {"symbol", "STUCK"}, {"fails", 0}, {"days", 5}, {"dollar_fails", 0}, {"last_date", "20250114"}},
              QJsonObject{{"symbol", "NEW"}, {"fails", 0}, {"days", 4}}}}}));
    texts = recordedTexts(ftd.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("01/14")));
    EXPECT_TRUE(texts.contains(QStringLiteral("-"))) << "no dollar value";
    EXPECT_EQ(cell(texts, QStringLiteral("5"))->colour, kAccent);
    EXPECT_EQ(cell(texts, QStringLiteral("4"))->colour, kTextMuted);
    EXPECT_TRUE(texts.says(QStringLiteral("fails-to-deliver - Jan '25 H1 - click to chart")));

    // Too short for a row, the profile and the footer still show.
    auto flat = make<FtdWindow>();
    // Lifted first, because a widget cannot be resized below its minimum size and the 100 pixels
    // of the next line would not take effect.
    flat->setMinimumSize(0, 0);
    flat->resize(600, 100);
    flat->onFetched(researchtest::bytes({{"rows", QJsonArray{QJsonObject{{"symbol", "ONE"}, {"fails", 10}}}}}));
    texts = recordedTexts(flat.get());
    EXPECT_FALSE(texts.contains(QStringLiteral("ONE")));
    EXPECT_TRUE(texts.contains(QStringLiteral("FAIL-PILE PROFILE")));
    // The reply has no period, so a "-" stands between the two separators.
    EXPECT_TRUE(texts.says(QStringLiteral("fails-to-deliver - - - click to chart")));
    // The click areas follow what was painted, so a row that found no room cannot be hit.
    EXPECT_TRUE(flat->hitRegions().isEmpty());
}

// A figure the service did not send (absent, null, or a number written as text) paints as the
// missing mark in the lists of short-sale volume and of fails, never as a measured 0: a "0.0%"
// short share in the low-short colour, or "0" shares failing for "0" days, reads as a fact.
TEST_F(PositioningPanels, AFigureTheReplyLacksIsMissingNotZero) {
    // The three ways a figure can be lacking. The text "12" is the sharp one: a lenient reader
    // would turn it into the number 12, and it must count as missing.
    const std::pair<const char*, QJsonValue> lacks[] = {
        {"absent", QJsonValue(QJsonValue::Undefined)}, {"null", QJsonValue()}, {"text", QJsonValue("12")}};
    // The object comes in by value, so the caller's stays whole. The absent form removes the key,
    // and the other two put the bad value in its place.
    const auto lacking = [](QJsonObject o, const QStringList& keys, const QJsonValue& lack) {
        for (const QString& key : keys)
            if (lack.isUndefined())
                o.remove(key);
            else
                o.insert(key, lack);
        return o;
    };
    const QString missing = QStringLiteral("\u2014");
    // The pointers lead into texts, so the list must be used before texts is recorded again, and
    // it must not be built from a temporary.
    const auto marks = [&missing](const testing_support::RecordedTexts& texts) {
        QList<const testing_support::RecordedText*> found;
        for (const testing_support::RecordedText& t : texts.texts())
            if (t.text == missing)
                found.append(&t);
        return found;
    };
    for (const auto& [form, lack] : lacks) {
        SCOPED_TRACE(form);
        auto sv = make<ShortVolumeWindow>(600, 400);
        // A complete row beside the one with gaps shows that real figures still paint. None of its
        // values writes as 0, so a zero found below can come from the GAP row alone.
        const QJsonObject full{
            {"symbol", "FULL"}, {"short_pct", 48.0}, {"exempt_pct", 2.0}, {"short_vol", 4800}, {"total_vol", 10000}};
        sv->onFetched(researchtest::bytes(
            {{"date", "20261231"},
             {"rows", QJsonArray{full, lacking(QJsonObject{{"symbol", "GAP"},
                                                           {"short_pct", 1},
                                                           {"exempt_pct", 1},
                                                           {"short_vol", 1},
                                                           {"total_vol", 1}},
                                               {"short_pct", "exempt_pct", "short_vol", "total_vol"}, lack)}}}));
        auto texts = recordedTexts(sv.get());
        EXPECT_TRUE(texts.contains(QStringLiteral("48.0%")));
        EXPECT_FALSE(texts.contains(QStringLiteral("0.0%"))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("0")));
        // Four marks, one for each figure taken out. All of them are muted, including the share,
        // which would otherwise be coloured by the low and high limits.
        const auto svMarks = marks(texts);
        ASSERT_EQ(svMarks.size(), 4) << "share, short and total volume, exempt share";
        for (const auto* mark : svMarks)
            EXPECT_EQ(mark->colour, kTextMuted) << "a share not known is neither low nor high";

        auto ftd = make<FtdWindow>(600, 400);
        // GAP sends no dollar value in any of the three forms. That column writes a plain "-", not
        // the long dash counted here, and the last date is given, so just the fails and the days
        // leave marks.
        ftd->onFetched(researchtest::bytes(
            {{"period", "202612 b"},
             {"rows",
              QJsonArray{QJsonObject{{"symbol", "FULL"},
                                     {"fails", 250000},
                                     {"dollar_fails", 5e6},
                                     {"days", 7},
                                     {"last_date", "20261231"}},
                         lacking(QJsonObject{{"symbol", "GAP"}, {"fails", 1}, {"days", 1}, {"last_date", "20261230"}},
                                 {"fails", "days"}, lack)}}}));
        texts = recordedTexts(ftd.get());
        EXPECT_TRUE(texts.contains(QStringLiteral("250K")));
        EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << texts.all().join('|').toStdString();
        EXPECT_EQ(marks(texts).size(), 2) << "shares failed and days on the list";
    }
}

} // namespace
