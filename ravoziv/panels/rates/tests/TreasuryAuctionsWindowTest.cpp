// The auctions table: demand at its boundaries (colour and weight), the bar's scale and what
// widens it, the indirect share past 100, short dates, the reply's order, and empty and failed
// states.
#include <QJsonArray>

#include <optional>

#include "LocaleScope.h"
#include "RatesTestKit.h"
#include "core/Translation.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/dense.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;
using Auction = TreasuryAuctionsWindow::Auction;

namespace {

// Checks how the auctions table turns a reply into rows, colours, bars and header figures, above
// all where a figure is at a boundary or absent. Small builders make the JSON, and tests that need
// a broken field overwrite it in the built object. Some tests hand the reply straight to
// onFetched; others serve it from a loopback backend and wait for the panel to be answered. The
// painted texts are then recorded and compared by wording, colour and weight, while the bar scale,
// the demand colour and the security names are also asked of the class directly.
QJsonObject auction(const QString& date, const QString& term, double btc, double indirect = 60) {
    return QJsonObject{{"auction_date", date},  {"type", "Note"},      {"term", term},
                       {"high_yield_pct", 3.9}, {"bid_to_cover", btc}, {"indirect_pct", indirect}};
}

// Only the type and the term vary here, for the language test; the other fields are fixed and
// complete so that the row is kept.
QJsonObject security(const char* type, const char* term) {
    return QJsonObject{{"auction_date", "2026-12-29"}, {"type", type},        {"term", term},
                       {"high_yield_pct", 4.1},        {"bid_to_cover", 2.5}, {"indirect_pct", 70}};
}

// The header figures are constants, not sums over the rows: one row still comes with 74 auctions,
// an average of 2.61 and 1850 billion issued. A test can thereby tell a figure read from the
// header from one counted off the table.
QByteArray auctions(const QList<QJsonObject>& rows) {
    QJsonArray a;
    for (const QJsonObject& r : rows)
        a.append(r);
    return doc(
        QJsonObject{{"auctions", a}, {"avg_bid_to_cover", 2.61}, {"total_issued_b", 1850}, {"auction_count", 74}});
}

// Leaves the other fields at their defaults; the bar scale tests vary nothing but the ratio.
Auction withBtc(double b) {
    Auction a;
    a.bidToCover = b;
    return a;
}

} // namespace

class TreasuryAuctions : public RatesPanel {};

TEST_F(TreasuryAuctions, DemandAtItsBoundaries) {
    TreasuryAuctionsWindow panel(nullptr);
    panel.resize(600, 320);
    panel.onFetched(auctions({auction("2026-08-11", "2-Year", 2.60), auction("2026-08-10", "5-Year", 2.59),
                              auction("2026-08-07", "7-Year", 2.19)}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    struct Case {
        const char* text;
        QColor colour;
        bool bold;
    };
    // 2.60 is already strong demand, while 2.59, a hundredth lower, is plain; 2.19 is soft. Strong
    // and soft are both bold, so the weight marks a ratio out and the colour tells which way.
    for (const Case c : {Case{"2.60", kLong, true}, Case{"2.59", kTextPrimary, false}, Case{"2.19", kShort, true}}) {
        const RecordedText* t = texts.find(QString::fromLatin1(c.text));
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_TRUE(sameColour(t->colour, c.colour)) << c.text;
        EXPECT_EQ(t->font.weight() == QFont::Bold, c.bold) << c.text;
    }
    EXPECT_TRUE(texts.contains("08-11")) << "the date without its year";
    EXPECT_TRUE(texts.says("Note 2-Year"));
    EXPECT_TRUE(texts.says(QStringLiteral("74 auctions/90d")));
    EXPECT_TRUE(texts.says("2.61"));
    // 1850 billion is 1.85 trillion; either one or two decimals will do here.
    EXPECT_TRUE(texts.says("$1.9T") || texts.says("$1.85T")) << texts.all().join('|').toStdString();
    // The reply's order, never sorted.
    ASSERT_EQ(panel.auctions().size(), 3);
    // The row sent last stays last; an ascending sort by date or by ratio would have put the
    // 2-Year there.
    EXPECT_EQ(panel.auctions().at(2).term, "7-Year");
}

TEST_F(TreasuryAuctions, TheBarScaleWidensOnlyForPositiveRatios) {
    const QList<Auction> inside = {withBtc(1.8), withBtc(2.5), withBtc(2.15)};
    // (2.15 - 1.5) / (2.8 - 1.5) = 0.65 / 1.3 = 0.5.
    EXPECT_DOUBLE_EQ(TreasuryAuctionsWindow::barFraction(inside, 2.15), 0.5) << "1.5 to 2.8 holds them all";
    // 3.4 lifts the top of the scale from 2.8 to 3.4, but 0 and -1 must not pull the bottom below
    // 1.5.
    const QList<Auction> wide = {withBtc(3.4), withBtc(2.0), withBtc(0), withBtc(-1)};
    EXPECT_DOUBLE_EQ(TreasuryAuctionsWindow::barFraction(wide, 3.4), 1.0);
    // (2.45 - 1.5) / (3.4 - 1.5) = 0.95 / 1.9 = 0.5. Had the -1 widened the scale, the same ratio
    // would come out near 0.78.
    EXPECT_NEAR(TreasuryAuctionsWindow::barFraction(wide, 2.45), 0.5, 1e-12) << "1.5 to 3.4";
    // The bare formula would give (0 - 1.5) / 1.9, about -0.79; a ratio of zero or less has an
    // empty bar instead.
    EXPECT_DOUBLE_EQ(TreasuryAuctionsWindow::barFraction(wide, 0), 0.0);
    EXPECT_DOUBLE_EQ(TreasuryAuctionsWindow::barFraction(wide, -1), 0.0);
}

// An auction announced but not yet held comes with null results (or a text): its high yield,
// bid-to-cover and indirect share read dashes with no demand bar, never 0.00% and a bid-to-cover of
// 0.00 drawn bold in the soft-demand colour; the auctions held keep theirs.
TEST_F(TreasuryAuctions, AnAuctionWithoutResultsReadsDashesNotASoftZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    // The zero is only a placeholder: insert replaces the value of a key already there, so the
    // three results below end up as two nulls and a text.
    QJsonObject pending = auction("2026-12-30", "7-Year", 0);
    pending.insert("high_yield_pct", QJsonValue::Null);
    pending.insert("bid_to_cover", QJsonValue::Null);
    pending.insert("indirect_pct", QStringLiteral("TBD"));
    // The reply must be in place before the panel is built, because the panel asks at
    // construction.
    backend.service.setReply(QString::fromLatin1(TreasuryAuctionsWindow::kPath),
                             testkit::HttpReply::json(auctions({pending, auction("2026-12-29", "5-Year", 2.41)})));
    TreasuryAuctionsWindow panel(nullptr);
    panel.resize(640, 320);
    ASSERT_TRUE(answered(&panel));
    // The auction without results still has a date, which is enough to keep its row.
    ASSERT_EQ(panel.auctions().size(), 2);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (const char* zero : {"0.00%", "0.00", "0%"})
        EXPECT_FALSE(texts.contains(zero)) << zero << ": " << texts.all().join('|').toStdString();
    // Yield, ratio and indirect share of the pending row. The other row and the header are
    // complete and add no dash, so a fourth would mean a known figure was lost.
    EXPECT_EQ(texts.all().count(QStringLiteral("\u2014")), 3);
    for (const RecordedText& t : texts.texts())
        if (t.text == QStringLiteral("\u2014"))
            EXPECT_FALSE(sameColour(t.colour, kShort)) << "a result not yet known read as soft demand";
    EXPECT_TRUE(texts.contains("2.41"));
    EXPECT_TRUE(texts.contains("3.90%"));
}

// The header's summary figures the reply lacks read as dimmed dashes: a null average
// bid-to-cover painted "0.00" in soft demand's red, an "n/a" issuance "$0" over the auctions
// listed. A reply carrying them paints them, the average coloured by its demand.
TEST_F(TreasuryAuctions, AHeaderFigureTheReplyLacksIsADashNotAZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(TreasuryAuctionsWindow::kPath);
    // Parsed back into an object so that single header fields can be replaced while the rest of
    // the reply stays valid.
    QJsonObject reply = QJsonDocument::fromJson(auctions({auction("2026-12-29", "5-Year", 2.41)})).object();
    reply["avg_bid_to_cover"] = QJsonValue(QJsonValue::Null);
    reply["total_issued_b"] = QStringLiteral("n/a");
    backend.service.setReply(path, testkit::HttpReply::json(doc(reply)));
    TreasuryAuctionsWindow panel(nullptr);
    panel.resize(640, 320);
    ASSERT_TRUE(answered(&panel));
    ASSERT_EQ(panel.auctions().size(), 1);
    {
        const testing_support::RecordedTexts texts = recordedTexts(&panel);
        EXPECT_FALSE(texts.contains("0.00")) << texts.all().join('|').toStdString();
        // The zero is written by the formatter itself, so the check follows its style and not a
        // fixed spelling.
        EXPECT_FALSE(texts.contains(dense::fmtCompactDollars(0))) << texts.all().join('|').toStdString();
        int dashes = 0;
        for (const RecordedText& t : texts.texts())
            if (t.text == QStringLiteral("\u2014")) {
                ++dashes;
                EXPECT_TRUE(sameColour(t.colour, kTextDimmed)) << "not soft demand's red";
            }
        // The average and the issuance; the auction count and the row are complete.
        EXPECT_EQ(dashes, 2) << texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.contains("2.41")) << "the auction's own ratio";
    }
    // Replaced before the refresh, so that the same panel gets the full header on its second
    // request.
    backend.service.setReply(path, testkit::HttpReply::json(auctions({auction("2026-12-29", "5-Year", 2.41)})));
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.refresh(); }));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const RecordedText* average = texts.find("2.61");
    ASSERT_NE(average, nullptr) << texts.all().join('|').toStdString();
    EXPECT_TRUE(sameColour(average->colour, TreasuryAuctionsWindow::demandColour(2.61)));
    // The reply counts in billions and the formatter takes dollars, hence 1850e9.
    EXPECT_TRUE(texts.contains(dense::fmtCompactDollars(1850e9))) << texts.all().join('|').toStdString();
    // The dashes of the first reply must not outlast it.
    EXPECT_FALSE(texts.contains(QStringLiteral("\u2014")));
}

// An auction count the reply lacks (left out, null, a text, a fraction, below zero) is unknown:
// "0 auctions/90d" under a table of auctions said there were none.
TEST_F(TreasuryAuctions, AnAuctionCountTheReplyLacksIsADashNotNone) {
    const struct {
        const char* name;
        // An empty optional means the key is absent, which JSON keeps apart from a key that holds
        // null; both must read as unknown.
        std::optional<QJsonValue> count; // none: no "auction_count" at all
    } cases[] = {{"left out", std::nullopt},
                 {"null", QJsonValue(QJsonValue::Null)},
                 {"text", QJsonValue(QStringLiteral("n/a"))},
                 {"fraction", QJsonValue(2.5)},
                 {"below zero", QJsonValue(-3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject reply =
            QJsonDocument::fromJson(auctions({auction("2026-12-29", "5-Year", 2.41), auction("2026-12-28", "2-Year", 2.7)}))
                .object();
        // The builder puts in 74 every time, so the key is removed first and put back only where
        // the case has a value.
        reply.remove("auction_count");
        if (c.count)
            reply.insert("auction_count", *c.count);
        // A new panel for each case, so no count from an earlier reply can show through.
        TreasuryAuctionsWindow panel(nullptr);
        panel.resize(640, 320);
        panel.onFetched(doc(reply));
        // A bad count costs only its own caption; both auctions remain in the table.
        ASSERT_EQ(panel.auctions().size(), 2);
        const testing_support::RecordedTexts texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QStringLiteral("\u2014 auctions/90d"))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.says(QStringLiteral("0 auctions/90d"))) << texts.all().join('|').toStdString();
    }
    // A count the service sends is painted, none included.
    QJsonObject zero = QJsonDocument::fromJson(auctions({auction("2026-12-29", "5-Year", 2.41)})).object();
    // Zero is a valid count, so the check for unknown must not treat it like a missing one.
    zero["auction_count"] = 0;
    TreasuryAuctionsWindow panel(nullptr);
    panel.resize(640, 320);
    panel.onFetched(doc(zero));
    EXPECT_TRUE(recordedTexts(&panel).says(QStringLiteral("0 auctions/90d")));
}

TEST_F(TreasuryAuctions, ShortDatesFullCellsAndStates) {
    TreasuryAuctionsWindow panel(nullptr);
    panel.resize(600, 320);
    EXPECT_TRUE(paints(&panel, QStringLiteral("Awaiting Treasury auction data\u2026")));
    panel.onFetchFailed("timeout");
    EXPECT_EQ(panel.statusText(), QStringLiteral("OFFLINE \u2014 timeout"));
    // With no rows to show, the failure is painted in two places.
    EXPECT_EQ(recordedTexts(&panel).all().count(QStringLiteral("OFFLINE \u2014 timeout")), 2);
    QJsonObject noDate = auction("", "3-Year", 2.5);
    panel.onFetched(auctions({noDate}));
    // A row with an empty date is dropped, and a reply left with no rows counts as no data.
    EXPECT_EQ(panel.statusText(), "NO DATA");

    // Two edges in one row: "08-11" has five characters, too few to cut a year from, and an
    // indirect share of 120 is shown as sent, not capped at 100.
    panel.onFetched(auctions({auction("08-11", "2-Year", 2.6, 120)}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.contains("120%"));
    EXPECT_TRUE(texts.contains("Note 2-Year"));
    for (const RecordedText& t : texts.texts())
        EXPECT_NE(t.text, "08-11") << "a date shorter than six characters shows nothing";
    panel.onFetched("nope");
    // An unreadable reply after a good one reads STALE and keeps the rows, whereas the failure
    // before any data read OFFLINE.
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 bad json"));
    EXPECT_TRUE(paints(&panel, "Note 2-Year"));
}

// The Treasury's security types and terms read as the trader's words, the term's count in the
// form the language gives it (Arabic: two, few and many); a type or term outside the Treasury's
// names is shown as sent.
TEST_F(TreasuryAuctions, SecuritiesReadInTheTradersLanguage) {
    // Declared ahead of the panel, so it is destroyed after it, and on an early exit from the test
    // too.
    const i18n_testing::EnglishAfterScope backToEnglish;
    // In Arabic a count of 2 is a word of its own with no digit, 5 takes the plural and 26 another
    // form, so a single plural would fail. The last row is not translated even under Japanese:
    // neither CMB nor 6-Day is among the known names.
    const struct {
        const char* locale;
        const char* type;
        const char* term;
        const char* shown;
    } cases[] = {
        {"ja", "Bill", "13-Week", "短期債 13週"},    {"ja", "Note", "10-Year", "中期債 10年"},
        {"ja", "TIPS", "10-Year", "物価連動債 10年"}, {"ja", "Bond", "30-Year", "長期債 30年"},
        {"de", "Note", "2-Year", "T-Note 2 Jahre"},   {"de", "Bill", "4-Week", "T-Bill 4 Wochen"},
        {"ar", "Note", "2-Year", "سندات متوسطة سنتان"}, {"ar", "Note", "5-Year", "سندات متوسطة 5 سنوات"},
        {"ar", "Bill", "26-Week", "أذون 26 أسبوعًا"},  {"ja", "CMB", "6-Day", "CMB 6-Day"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(TreasuryAuctionsWindow::shownSecurity(QString::fromLatin1(c.type), QString::fromLatin1(c.term)),
                  QString::fromUtf8(c.shown))
            << c.locale << " " << c.type << " " << c.term;
    }
    // And as painted: the row reads the Japanese, not the Treasury's English.
    setCurrentLocale(QStringLiteral("ja"));
    // Built after the language is set, to show that the painted row uses the same wording as the
    // direct calls above.
    TreasuryAuctionsWindow panel(nullptr);
    panel.resize(600, 320);
    panel.onFetched(auctions({security("Note", "10-Year")}));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.says(QStringLiteral("中期債 10年"))) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says(QStringLiteral("Note 10-Year")));
}
