// The four small panels on the shared freshness body (dollar swap lines, debt mix, buybacks,
// bank stress): "{}" is a failure for each, the bare status words, and each panel's own cells:
// the term and rate cell, the chart unit, the debt colours and texts, the buyback types and the
// demand line, and the bank shares' thresholds.
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "LocaleScope.h"
#include "RatesTestKit.h"
#include "StandinDocuments.h"
#include "core/Translation.h"
#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/dense.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using testing_support::RecordedTexts;

namespace {

// The inputs one panel brings to the shared status walk. The notes are the texts painted while the
// panel holds no rows, so each is also checked to be absent once rows are held.
struct SmallRow {
    const char* key;
    // Hands back a raw pointer to a panel built without a parent, so no Qt parent deletes it and
    // the caller has to take ownership.
    std::function<FreshnessPanel*()> make;
    standin::DocumentGenerator good;
    // Expected after a failed reply when no good one came before it.
    QString offlineNote;
    // Expected before the first reply, and again after a reply that parses but leaves nothing to
    // show.
    QString waitingNote;
    QByteArray emptyDocument; // a good reply that gives nothing to show
};

// Each emptyDocument is valid JSON that fails for its own reason: the swap lines have a row but no
// regime, the debt total is a text and not a number, the buybacks have a total but no operations,
// and the banks have one empty name and one missing name. A new panel on the shared body joins the
// walk by adding a row here.
const SmallRow kSmallRows[] = {
    {"fxSwapLines", [] { return new FxSwapLinesWindow(nullptr); }, &standin::fxSwapLinesJson,
     QStringLiteral("Couldn't reach the swap-line feed"), QStringLiteral("Awaiting central-bank swap operations\u2026"),
     R"({"counterparties":[{"short":"ECB","outstanding":1e9}]})"},
    {"debtComposition", [] { return new DebtCompositionWindow(nullptr); }, &standin::debtCompositionJson,
     QStringLiteral("Couldn't reach the debt-composition feed"), QStringLiteral("Awaiting public-debt data\u2026"),
     R"({"total_b":"36000","data_state":"live"})"},
    {"treasuryBuybacks", [] { return new TreasuryBuybacksWindow(nullptr); }, &standin::treasuryBuybacksJson,
     QStringLiteral("Couldn't reach the buyback feed"), QStringLiteral("Awaiting buyback operations\u2026"),
     R"({"operations":[],"data_state":"live","total_redeemed_b":4})"},
    {"bankFinancials", [] { return new BankFinancialsWindow(nullptr); }, &standin::bankFinancialsJson,
     QStringLiteral("Couldn't reach the bank-financials feed"), QStringLiteral("Awaiting bank call-report data\u2026"),
     R"({"system_uninsured_pct":40,"banks":[{"name":""},{"asset_t":2}]})"},
};

} // namespace

class FreshnessPanels : public RatesPanel {};

// The order of the replies is the point of this walk: the same "{}" reads OFFLINE before any good
// reply and STALE after one. Reordering the steps would change what each expectation proves.
TEST_F(FreshnessPanels, AnEmptyObjectIsNoAnswerAndTheWordsAreBare) {
    for (const SmallRow& row : kSmallRows) {
        SCOPED_TRACE(row.key);
        std::unique_ptr<FreshnessPanel> panel(row.make());
        panel->resize(480, 420);
        EXPECT_EQ(panel->statusText(), "Loading\u2026");
        EXPECT_TRUE(paints(panel.get(), row.waitingNote));
        // An empty object, an array, a body that is not JSON and a bare number are all refused
        // alike. They run on one panel in turn, so repeated failures must stay OFFLINE and not
        // drift to STALE while nothing is held.
        for (const QByteArray& body : {QByteArray("{}"), QByteArray("[]"), QByteArray("nope"), QByteArray("7")}) {
            panel->onFetched(body);
            EXPECT_EQ(panel->statusText(), "OFFLINE");
            EXPECT_EQ(panel->lastError(), "bad json");
            EXPECT_TRUE(paints(panel.get(), row.offlineNote));
        }
        // The first good reply has to undo everything the failures left: the status, the error
        // text and the waiting note.
        panel->onFetched(row.good({2, kNowMs}));
        EXPECT_EQ(panel->statusText(), "LIVE");
        EXPECT_TRUE(panel->hasData());
        EXPECT_TRUE(panel->lastError().isEmpty());
        EXPECT_EQ(panel->lastGoodMs(), kNowMs);
        EXPECT_FALSE(paints(panel.get(), row.waitingNote));
        const QImage live = picture(panel.get());

        // From here the panel holds rows, so a refused body may change the status but not the
        // data.
        panel->onFetched("{}");
        EXPECT_EQ(panel->statusText(), "STALE") << "an empty object keeps the rows";
        EXPECT_TRUE(panel->hasData());
        EXPECT_TRUE(paints(panel.get(), "STALE"));
        EXPECT_FALSE(paints(panel.get(), row.offlineNote));
        // A failed request enters by another method than a bad body. The status stays STALE, but
        // the error must now be the newer one, "HTTP 503" in place of "bad json".
        panel->onFetchFailed(QStringLiteral("HTTP 503"));
        EXPECT_EQ(panel->statusText(), "STALE");
        EXPECT_EQ(panel->lastError(), "HTTP 503");

        // This reply is understood, so unlike the failures above it replaces the rows: hasData
        // turns false and the panel goes back to its waiting note, not to the offline one.
        panel->onFetched(row.emptyDocument);
        EXPECT_EQ(panel->statusText(), "NO DATA");
        EXPECT_FALSE(panel->hasData());
        EXPECT_TRUE(paints(panel.get(), row.waitingNote));
        EXPECT_FALSE(live.isNull());
    }
}

// Checks the two static helpers on plain values first, then the same rules through a whole reply
// as the panel paints it.
TEST_F(FreshnessPanels, SwapLineCellsUnitsAndRegime) {
    using Swap = FxSwapLinesWindow::Swap;
    struct Cell {
        Swap swap;
        QString text;
    };
    // The base value has to be filled before it is copied. Each copy clears one presence flag and
    // leaves the number in place, so termOnly still holds 0.523 and passes only if the flag, not
    // the number, decides what is written.
    Swap both;
    both.termPresent = true;
    both.termDays = 7;
    both.ratePresent = true;
    both.rate = 0.523;
    Swap termOnly = both;
    termOnly.ratePresent = false;
    Swap rateOnly = both;
    rateOnly.termPresent = false;
    // The separating dot belongs to the pair: a lone term or rate has none, and a default Swap
    // gives an empty text.
    for (const Cell& c :
         {Cell{both, "7d \u00b7 0.52%"}, Cell{termOnly, "7d"}, Cell{rateOnly, "0.52%"}, Cell{Swap{}, ""}})
        EXPECT_EQ(FxSwapLinesWindow::termRateText(c.swap), c.text);

    // The unit follows from the largest amount in the chart, and scale is what amounts are
    // measured in: 2.5e11 with a scale of 1e9 is 250 in "$B".
    struct UnitCase {
        double largest;
        const char* unit;
        double scale;
    };
    // The step sits exactly at a thousand: 999 stays in "$" while 1000 is already "$K". A largest
    // amount of zero still gets a scale of 1, so dividing by it stays defined.
    for (const UnitCase& u : {UnitCase{2.5e11, "$B", 1e9}, UnitCase{999, "$", 1}, UnitCase{1000, "$K", 1000},
                              UnitCase{3e6, "$M", 1e6}, UnitCase{1.2e12, "$T", 1e12}, UnitCase{0, "$", 1}}) {
        // The name is a C string, so EXPECT_STREQ compares the characters where EXPECT_EQ would
        // compare the addresses.
        EXPECT_STREQ(FxSwapLinesWindow::unitFor(u.largest).name, u.unit) << u.largest;
        EXPECT_EQ(FxSwapLinesWindow::unitFor(u.largest).scale, u.scale);
    }

    // Rates as text or null keep only the term; a missing regime keeps the waiting note.
    FxSwapLinesWindow panel(nullptr);
    panel.resize(520, 520);
    // ECB has its rate as a text, BOJ has a null rate and nothing outstanding, and the last row
    // has no short name. The two dates differ on purpose: "2024-03-27" must lose its year, while
    // "03/27" must pass through as it was sent.
    const QJsonArray rows{
        QJsonObject{{"short", "ECB"},
                    {"outstanding", 2e9},
                    {"term_days", 7},
                    {"rate", "4.8"},
                    {"is_outstanding", true},
                    {"last_date", "2024-03-27"}},
        QJsonObject{
            {"short", "BOJ"}, {"outstanding", 0}, {"term_days", 84}, {"rate", QJsonValue()}, {"last_date", "03/27"}},
        QJsonObject{{"outstanding", 5e9}},
    };
    // The largest of these four amounts is 2.5e11, which is why the chart's title below has to say
    // "$B" and "LAST 4".
    QJsonArray history;
    for (double a : {1e11, 2.5e11, 2.4976e11, 0.5e11})
        history.append(QJsonObject{{"amount", a}});
    // The regime is left out here and added in the next reply with all else equal, so it alone
    // accounts for the change. The two valid rows are still read although the panel reports NO
    // DATA.
    panel.onFetched(doc(QJsonObject{{"counterparties", rows}, {"history", history}, {"total_outstanding", 2e9}}));
    EXPECT_EQ(panel.counterparties().size(), 2) << "a row without its short name is dropped";
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&panel, "Awaiting central-bank swap operations\u2026"));

    panel.onFetched(doc(
        QJsonObject{{"counterparties", rows}, {"history", history}, {"total_outstanding", 2e9}, {"regime", "STRESS"}}));
    // With a regime the rows are painted, and each cell shows how its odd input was read.
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("7d"));
    EXPECT_TRUE(texts.contains("84d"));
    // The text "4.8" must not be turned into a number; had it been, the cell would carry "4.80%"
    // after the term.
    EXPECT_FALSE(texts.says("4.80%"));
    EXPECT_TRUE(texts.contains("\u2014")) << "nothing outstanding reads as a dash";
    EXPECT_TRUE(texts.contains("03-27"));
    EXPECT_TRUE(texts.contains("03/27"));
    EXPECT_TRUE(texts.says("WEEKLY USD PROVIDED \u00b7 $B \u00b7 LAST 4"));
    EXPECT_TRUE(texts.contains("STRESS"));
}

// A total the reply lacks is a muted dash over the rows, never "$0" (no dollars out to any
// central bank) above a row of $2B out to the ECB; a total it carries is the headline again.
TEST_F(FreshnessPanels, ASwapLinesTotalTheReplyLacksIsADashNotNothingOut) {
    const QJsonArray rows{QJsonObject{{"short", "ECB"}, {"outstanding", 2e9}, {"term_days", 7}, {"is_outstanding", true}}};
    // Declared before the panel, so it is destroyed after it and the panel does not outlive the
    // service it asks.
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(FxSwapLinesWindow::kPath);
    // Sets what the service answers next. JSON has no undefined value, so Undefined stands for
    // leaving the key out, while Null is sent as a key holding null; the two reach the panel as
    // different replies.
    const auto serve = [&](const QJsonValue& total) {
        // The regime stays in each reply. Without it the panel would read NO DATA and the missing
        // total would not be what is tested.
        QJsonObject reply{{"counterparties", rows}, {"regime", "CALM"}, {"as_of", "2026-08-05"}};
        if (!total.isUndefined())
            reply["total_outstanding"] = total;
        backend.service.setReply(path, testkit::HttpReply::json(doc(reply)));
    };
    // The reply is in place before the panel exists, so its first request already finds an answer.
    serve(QJsonValue(QJsonValue::Null));
    FxSwapLinesWindow panel(nullptr);
    panel.resize(520, 520);
    ASSERT_TRUE(answered(&panel));
    // The figures to look for come from the formatter and not from literals, so the counts below
    // do not depend on how it spells an amount.
    const QString nothing = dense::fmtCompactDollars(0);
    const QString ecb = dense::fmtCompactDollars(2e9);
    // Null, a number sent as a text and an absent key must all end in the same dash. The text
    // "2e9" would read as a valid amount if it were converted.
    for (const QJsonValue& total : {QJsonValue(QJsonValue::Null), QJsonValue("2e9"), QJsonValue(QJsonValue::Undefined)}) {
        // A QJsonDocument needs an array or an object at its root, so the value is wrapped in an
        // array to be printed in the trace.
        SCOPED_TRACE(QJsonDocument(QJsonArray{total}).toJson(QJsonDocument::Compact).toStdString());
        serve(total);
        // The refresh runs inside answerAfter so that the texts are recorded after the new reply
        // has been taken in, not from the one before.
        ASSERT_TRUE(answerAfter(&panel, [&] { panel.refresh(); }));
        ASSERT_EQ(panel.statusText(), QStringLiteral("LIVE"));
        const RecordedTexts texts = recordedTexts(&panel);
        EXPECT_FALSE(texts.contains(nothing)) << texts.all().join('|').toStdString();
        // The dashes are counted and not merely found: a second one would mean that the ECB row
        // had lost its figure too.
        int dashes = 0;
        for (const auto& t : texts.texts())
            if (t.text == QStringLiteral("\u2014")) {
                ++dashes;
                EXPECT_TRUE(sameColour(t.colour, kTextMuted));
            }
        EXPECT_EQ(dashes, 1) << "the headline alone: the ECB row has its figure";
        EXPECT_EQ(texts.all().count(ecb), 1) << "the ECB row's $2B, not a headline copy";
    }
    // The total now equals the ECB row's own amount, so the same text has to appear twice. A count
    // of one would mean that the headline is still empty.
    serve(2e9);
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.refresh(); }));
    const RecordedTexts texts = recordedTexts(&panel);
    EXPECT_EQ(texts.all().count(ecb), 2) << "the headline and the ECB row";
    EXPECT_FALSE(texts.contains(QStringLiteral("\u2014")));
}

// Checks the colour of a class by its label, then the three headline figures at their turning
// points, then the states that do not count as live.
TEST_F(FreshnessPanels, DebtMixColoursAndTexts) {
    struct Colour {
        const char* label;
        QColor colour;
    };
    // The label is matched exactly: "bills" in lower case gets the same muted colour as a label
    // the table does not know.
    for (const Colour& c :
         {Colour{"Bills", QColor(0xff, 0x6b, 0x35)}, Colour{"Notes", QColor(0x3b, 0x82, 0xf6)},
          Colour{"Bonds", QColor(0xe0, 0x47, 0x9e)}, Colour{"TIPS", QColor(0x4f, 0x9d, 0xb0)},
          Colour{"FRN", QColor(0x88, 0x8e, 0x99)}, Colour{"bills", kTextMuted}, Colour{"Other", kTextMuted}})
        EXPECT_TRUE(sameColour(DebtCompositionWindow::classColor(QString::fromLatin1(c.label)), c.colour)) << c.label;

    // Each case sets three unrelated figures at once, the monthly change, the share of bills and
    // the total, with the text expected for each and the colour expected for the first two.
    struct Case {
        double change;
        const char* changeText;
        QColor changeColour;
        QJsonValue billShare;
        const char* billText;
        QColor billColour;
        double total;
        const char* totalText;
    };
    // A change of zero counts as a rise: it has a plus sign and kShort, and kLong needs a fall
    // such as -3.2. The share takes the accent from 25 on, so 24.9 stays plain. The unit of the
    // total is picked before rounding: 999.6 is below 1000 and reads "$1000B", while 1000 itself
    // reads "$1.00T".
    const Case cases[] = {
        {0, "+0B MoM", kShort, 25, "25.0%", kAccent, 999.6, "$1000B"},
        {-3.2, "-3B MoM", kLong, 24.9, "24.9%", kTextPrimary, 1000, "$1.00T"},
        {210, "+210B MoM", kShort, QJsonValue(), "\u2014", kTextPrimary, 34567.8, "$34.57T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changeText);
        // A fresh panel for each case, so no figure can be left over from the case before it.
        DebtCompositionWindow panel(nullptr);
        panel.resize(480, 420);
        // The second class has an empty label and has to be dropped, which leaves one class to
        // count.
        panel.onFetched(doc(QJsonObject{{"total_b", c.total},
                                        {"mom_total_chg_b", c.change},
                                        {"bill_share_pct", c.billShare},
                                        {"classes", QJsonArray{QJsonObject{{"label", "Bills"}, {"share_pct", 30}},
                                                               QJsonObject{{"label", ""}, {"share_pct", 30}}}},
                                        {"data_state", "live"}}));
        ASSERT_EQ(panel.statusText(), "LIVE");
        EXPECT_EQ(panel.classes().size(), 1);
        const RecordedTexts texts = recordedTexts(&panel);
        // The ASSERT comes first because the result of find is dereferenced right after it; a
        // missing text then ends the test with a message and not with a crash.
        ASSERT_TRUE(texts.contains(c.changeText));
        EXPECT_TRUE(sameColour(texts.find(c.changeText)->colour, c.changeColour));
        ASSERT_TRUE(texts.contains(c.billText));
        EXPECT_TRUE(sameColour(texts.find(c.billText)->colour, c.billColour));
        EXPECT_TRUE(texts.contains(c.totalText));
    }
    // A numeric total alone does not bring the panel to life: with each of these states it must
    // report NO DATA.
    for (const char* state : {"LIVE", "stale", ""}) {
        DebtCompositionWindow panel(nullptr);
        panel.onFetched(doc(QJsonObject{{"total_b", 36000}, {"data_state", state}}));
        EXPECT_EQ(panel.statusText(), "NO DATA") << state;
    }
}

// The classes of marketable debt read as the trader's language names Treasury bills, notes and
// bonds, in the bar and the table: never the plain "Notes" row (a trader's jotted notes), and
// the colour still follows the service's label.
TEST_F(FreshnessPanels, DebtClassesReadAsTreasurySecuritiesInTheTradersLanguage) {
    // Puts English back when the test ends, however it ends. The other tests compare with English
    // texts and would fail under a locale left behind here.
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* notes;
        const char* bonds;
    } cases[] = {{"ja", "中期債", "長期債"}, {"de", "T-Notes", "T-Bonds"}, {"ar", "سندات متوسطة", "سندات طويلة"},
                 {"en", "Notes", "Bonds"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the panel is built, so texts made in its constructor are in this language
        // too.
        setCurrentLocale(QString::fromLatin1(c.locale));
        DebtCompositionWindow panel(nullptr);
        panel.resize(480, 420);
        // "Notes" and "Bonds" have a translated name to find, and "Other" has none, so it shows
        // what happens to a label the translation does not cover.
        panel.onFetched(doc(QJsonObject{{"total_b", 36000},
                                        {"classes", QJsonArray{QJsonObject{{"label", "Notes"}, {"share_pct", 50}},
                                                               QJsonObject{{"label", "Bonds"}, {"share_pct", 20}},
                                                               QJsonObject{{"label", "Other"}, {"share_pct", 5}}}},
                                        {"data_state", "live"}}));
        const RecordedTexts texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.notes))) << texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.bonds))) << texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Other"))) << "a class without a sense stays as sent";
        // English is exempt because there the expected word is "Notes" itself.
        if (QByteArray(c.locale) != "en") {
            EXPECT_FALSE(texts.contains(QStringLiteral("Notes"))) << texts.all().join('|').toStdString();
        }
        // The stored label stays as the service sent it and translation happens when it is shown.
        // classColor matches the English label, so storing the translated one would turn the class
        // muted.
        EXPECT_EQ(panel.classes().value(0).label, QStringLiteral("Notes"));
    }
}

// Checks the type names, the colour of the ratio and the demand text on their own, then together
// in a painted reply.
TEST_F(FreshnessPanels, BuybackTypesStrengthAndTheDemandLine) {
    struct Type {
        const char* sent;
        const char* shown;
    };
    // Long names are shortened, and a name that is not recognised passes through unchanged.
    // "nominal" in lower case is one of those, so the match depends on case.
    for (const Type& t :
         {Type{"Nominal Coupons", "Coupons"}, Type{"Treasury Inflation-Protected", "TIPS"}, Type{"TIPS", "TIPS"},
          Type{"Floating Rate Note", "FRN"}, Type{"nominal", "nominal"}, Type{"", ""}})
        EXPECT_EQ(TreasuryBuybacksWindow::normalisedType(QString::fromLatin1(t.sent)), t.shown);
    struct Strength {
        double ratio;
        QColor colour;
    };
    // Both limits belong to the upper band: 2.0 is already strong and 1.0 is still neutral, while
    // 1.99 and 0.99 fall one band lower.
    for (const Strength& s :
         {Strength{2.0, kLong}, Strength{1.99, kTextPrimary}, Strength{1.0, kTextPrimary}, Strength{0.99, kShort}})
        EXPECT_TRUE(sameColour(TreasuryBuybacksWindow::strengthColour(s.ratio), s.colour)) << s.ratio;
    EXPECT_EQ(TreasuryBuybacksWindow::demandText(3.14), "3.1\u00d7 demand");
    {
        // Inside a right-to-left sentence the ratio and its sign are held left to right as one,
        // or the "×" would be drawn before the digits ("×3.1").
        const i18n_testing::EnglishAfterScope backToEnglish;
        // The escapes around the Arabic ratio are U+2066, which opens a left-to-right isolate, and
        // U+2069, which closes it. The English text must not contain them.
        const struct {
            const char* code;
            const char* shown;
        } demands[] = {{"ar", "طلب \u20663.1\u00d7\u2069"}, {"en", "3.1\u00d7 demand"}};
        for (const auto& c : demands) {
            setCurrentLocale(QString::fromLatin1(c.code));
            EXPECT_EQ(TreasuryBuybacksWindow::demandText(3.14).toStdString(), std::string(c.shown)) << c.code;
        }
    }

    TreasuryBuybacksWindow panel(nullptr);
    panel.resize(480, 420);
    // The first operation is complete but for its ratio, which is null and has to become a dash.
    // The second has a type but no date.
    const QJsonArray ops{
        QJsonObject{{"date", "2024-05-14"},
                    {"security_type", "Inflation-Protected"},
                    {"offered_b", 2.0},
                    {"redeemed_b", 1.0},
                    {"ratio", QJsonValue()}},
        QJsonObject{{"security_type", "Nominal"}},
    };
    // Demand is what was offered for each dollar redeemed. With 5 offered and 0 redeemed there is
    // no such figure, so the line has to be left out, while the redeemed total itself is known and
    // reads "$0.0B".
    panel.onFetched(
        doc(QJsonObject{{"operations", ops}, {"data_state", "live"}, {"total_redeemed_b", 0}, {"total_offered_b", 5}}));
    EXPECT_EQ(panel.operations().size(), 1) << "an operation without a date is dropped";
    RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("$0.0B"));
    // The footer explains the ratio as demand in words; the demand line is the figure "N.N× demand".
    EXPECT_FALSE(texts.says("\u00d7 demand")) << "nothing redeemed, no demand line";
    ASSERT_TRUE(texts.contains("TIPS"));
    // The colour is found under the short name, although the service sent "Inflation-Protected".
    EXPECT_TRUE(sameColour(texts.find("TIPS")->colour, kChart4));
    EXPECT_TRUE(texts.contains("05-14"));
    ASSERT_TRUE(texts.contains("\u2014"));
    EXPECT_TRUE(sameColour(texts.find("\u2014")->colour, kTextMuted));

    // The operations stay the same and the totals alone change: 10 offered over 4 redeemed gives
    // the 2.5 expected below.
    panel.onFetched(doc(
        QJsonObject{{"operations", ops}, {"data_state", "live"}, {"total_redeemed_b", 4}, {"total_offered_b", 10}}));
    texts = recordedTexts(&panel);
    ASSERT_TRUE(texts.says("2.5\u00d7 demand"));
    EXPECT_TRUE(texts.says("$4.0B"));
}

// The colour has to come from the share before it is rounded for display, because a rounded share
// can land on the other side of a limit.
TEST_F(FreshnessPanels, BankSharesColourByTheNumberNotItsText) {
    struct Share {
        double share;
        QColor colour;
    };
    // The accent starts at 40 and kShort at 55, both limits included. 39.6 is here because it is
    // written as "40%" and yet lies below the first limit.
    for (const Share& s : {Share{39.9, kTextPrimary}, Share{40, kAccent}, Share{54.9, kAccent}, Share{55, kShort},
                           Share{39.6, kTextPrimary}})
        EXPECT_TRUE(sameColour(BankFinancialsWindow::shareColour(s.share), s.colour)) << s.share;

    BankFinancialsWindow panel(nullptr);
    panel.resize(480, 420);
    // None of the banks sends its assets and the reply has no system share. The third bank sends
    // its return and its share as texts, which have to count as missing although "1.2" could be
    // converted.
    panel.onFetched(
        doc(QJsonObject{{"banks", QJsonArray{
                                      QJsonObject{{"name", "First"}, {"uninsured_pct", 39.6}, {"roa", 0}},
                                      QJsonObject{{"name", "Second"}, {"uninsured_pct", 55}, {"roa", -0.01}},
                                      QJsonObject{{"name", "Third"}, {"roa", "1.2"}, {"uninsured_pct", "x"}},
                                  }}}));
    const RecordedTexts texts = recordedTexts(&panel);
    ASSERT_TRUE(texts.contains("40%"));
    EXPECT_TRUE(sameColour(texts.find("40%")->colour, kTextPrimary)) << "39.6 reads 40% yet is not amber";
    EXPECT_TRUE(sameColour(texts.find("55%")->colour, kShort));
    // A return of exactly zero is a known figure and keeps the plain colour; the loss colour
    // starts below zero, as -0.01 shows.
    EXPECT_TRUE(sameColour(texts.find("0.00")->colour, kTextPrimary));
    EXPECT_TRUE(sameColour(texts.find("-0.01")->colour, kShort));
    EXPECT_FALSE(texts.contains("$0.00T")) << "no assets are unknown, not a bank of nothing";
    ASSERT_TRUE(texts.contains("\u2014"));
    EXPECT_TRUE(sameColour(texts.find("\u2014")->colour, kTextPrimary)) << "no system share: the headline's dash";
    EXPECT_EQ(texts.all().count(QStringLiteral("\u2014")), 1 + 3 + 2)
        << "the headline, the three banks' assets, the third's share and return";
    EXPECT_TRUE(texts.contains("UNINSURED DEPOSITS"));
}

// A row whose figures the month's table or the operation's results lack (null, or a text) reads
// dashes with no bar: never "$0B" and "0.0%" of the debt in Treasury bills, nor a buyback of
// "0.0" offered and "0.0" redeemed, which a trader takes for an operation nobody came to. The
// same holds for the totals over the rows (marketable and non-marketable debt, par redeemed).
TEST_F(FreshnessPanels, ARowWithoutItsFiguresReadsDashesNotZero) {
    // One panel with the figures to take out of its good reply and the texts that would show if a
    // missing figure were read as zero.
    struct Case {
        const char* key;
        std::function<FreshnessPanel*()> make;
        const char* path;
        standin::DocumentGenerator good;
        // The key of the reply's array of rows, which differs from panel to panel.
        const char* rows;
        QStringList lacked;     // of the first row
        QStringList rootLacked; // of the reply's own figures over the rows
        // What each missing figure would look like if it were formatted as 0.
        QStringList zeros;
        // The fewest dashes accepted, not an exact number.
        int dashes;
        QString kept; // a figure of another row, still there
    };
    // The debt panel needs 4 dashes, two for the row's figures and two for the totals. The banks
    // need 4 as well, three for the row and one for the system share. Each kept figure has to come
    // from a row other than the first, since the first loses its own.
    const Case cases[] = {
        {"debtComposition", [] { return new DebtCompositionWindow(nullptr); }, DebtCompositionWindow::kPath,
         &standin::debtCompositionJson, "classes", {"total_b", "share_pct"}, {"marketable_b", "nonmarketable_b"},
         {"$0B", "0.0%"}, 4, "$14.84T"},
        {"treasuryBuybacks", [] { return new TreasuryBuybacksWindow(nullptr); }, TreasuryBuybacksWindow::kPath,
         &standin::treasuryBuybacksJson, "operations", {"offered_b", "redeemed_b", "ratio"},
         {"total_offered_b", "total_redeemed_b"}, {"0.0", "0.0\u00d7", "$0.0B"}, 4, "5.0"},
        {"bankFinancials", [] { return new BankFinancialsWindow(nullptr); }, BankFinancialsWindow::kPath,
         &standin::bankFinancialsJson, "banks", {"asset_t", "uninsured_pct", "roa"}, {"system_uninsured_pct"},
         {"$0.00T", "0%", "0.00"}, 4, "$2.55T"},
    };
    for (const Case& c : cases) {
        // A null and a text run through the same steps, because both must count as missing and
        // neither as zero.
        for (const QJsonValue& gap : {QJsonValue(QJsonValue::Null), QJsonValue(QStringLiteral("n/a"))}) {
            SCOPED_TRACE(std::string(c.key) + (gap.isNull() ? " null" : " text"));
            // The test starts from a reply that is good as a whole and takes single figures out,
            // so the gaps are all that can cause a difference.
            QJsonObject root = QJsonDocument::fromJson(c.good({2, kNowMs})).object();
            QJsonArray rows = root.value(QLatin1String(c.rows)).toArray();
            // This is a copy, as Qt's JSON values are. The changed row has to be put back into the
            // array, and the array back into the root, or the reply would go out unchanged.
            QJsonObject first = rows.at(0).toObject();
            for (const QString& field : c.lacked)
                first.insert(field, gap);
            rows.replace(0, first);
            root.insert(QLatin1String(c.rows), rows);
            for (const QString& field : c.rootLacked)
                root.insert(field, gap);
            // A new service for each pass, declared before the panel so that the panel is
            // destroyed first.
            BackendOnLoopback backend;
            ASSERT_TRUE(backend.started);
            backend.service.setReply(QString::fromLatin1(c.path), testkit::HttpReply::json(doc(root)));
            std::unique_ptr<FreshnessPanel> panel(c.make());
            panel->resize(480, 420);
            ASSERT_TRUE(answered(panel.get()));
            // Missing figures are no reason to call the reply empty or stale; the panel has to
            // stay LIVE and show the gaps in place.
            ASSERT_EQ(panel->statusText(), "LIVE");
            const RecordedTexts texts = recordedTexts(panel.get());
            for (const QString& zero : c.zeros)
                EXPECT_FALSE(texts.contains(zero)) << zero.toStdString() << ": " << texts.all().join('|').toStdString();
            // At least this many, since the good document may lead to dashes of its own.
            EXPECT_GE(texts.all().count(QStringLiteral("\u2014")), c.dashes) << texts.all().join('|').toStdString();
            EXPECT_TRUE(texts.contains(c.kept)) << "the other rows keep their figures";
        }
    }
}
