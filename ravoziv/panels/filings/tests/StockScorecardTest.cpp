// The quality scorecard: what a reply gives (a null pass, a missing Z), the entry animation on
// the pinned clock and pinned in screenshot runs, the messages, and the chips' colours.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "LocaleScope.h"
#include "TraderLook.h"
#include "FilingsTestKit.h"
#include "PaintedPlaces.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/FilingRows.h"
#include "panels/filings/StockScorecardWindow.h"

using namespace quorvane;
using namespace quorvane::filingstest;
using namespace quorvane::paneltest;

namespace {

class StockScorecard : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kFilingsNowMs;
        applyTheme(Theme::Dark);
        sandbox.setEnv("QUORVANE_PANELSHOT", {});
        sandbox.setEnv("QUORVANE_PRESETWS", {});
        card = std::make_unique<StockScorecardWindow>(nullptr, nullptr);
        card->resize(900, 640);
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    testkit::Sandbox sandbox;
    std::unique_ptr<StockScorecardWindow> card;
};

QByteArray nvdaCard() { return QJsonDocument(documentFor(&standin::stockScorecardJson, "NVDA")).toJson(); }

TEST_F(StockScorecard, ReadsTheReplyWithANullPass) {
    card->onCard(nvdaCard());
    ASSERT_EQ(card->tests().size(), 9);
    int unscored = 0;
    for (const auto& t : card->tests())
        unscored += t.pass == -1 ? 1 : 0;
    EXPECT_EQ(unscored, 1);
    EXPECT_EQ(card->testsScored(), 8);
    EXPECT_EQ(card->companyName(), QStringLiteral("NVIDIA Corporation"));
    EXPECT_FALSE(std::isnan(card->altmanZ()));
    EXPECT_EQ(card->years().size(), 5);

    card->onCard(R"({"piotroski":{"tests":[{"label":"t","pass":"yes"}]},"altman":"none"})");
    EXPECT_EQ(card->tests().first().pass, -1);
    EXPECT_TRUE(std::isnan(card->altmanZ()));
    EXPECT_TRUE(card->altmanZone().isEmpty());
}

TEST_F(StockScorecard, EntryAnimationRunsOnTheClockAndStopsAtTheEnd) {
    card->onCard(nvdaCard());
    EXPECT_DOUBLE_EQ(card->progress(), 0.0);
    EXPECT_TRUE(card->transitionRunning());
    // Early on, the score counts up from zero and no test row is in yet.
    EXPECT_TRUE(paints(card.get(), QStringLiteral("0/8")));
    EXPECT_FALSE(paints(card.get(), QStringLiteral("Positive net income")));

    fixedNowMsRef() = kFilingsNowMs + 625;
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->progress() > 0; }, 5000));
    EXPECT_DOUBLE_EQ(card->progress(), 0.5);
    EXPECT_TRUE(paints(card.get(), QStringLiteral("Positive net income")));

    fixedNowMsRef() = kFilingsNowMs + 1250;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->transitionRunning(); }, 5000));
    EXPECT_DOUBLE_EQ(card->progress(), 1.0);
    EXPECT_TRUE(paints(card.get(), QStringLiteral("%1/8").arg(card->fScore().value_or(-1))));
}

TEST_F(StockScorecard, ScreenshotRunsShowTheFinalStateAtOnce) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    card->onCard(nvdaCard());
    EXPECT_DOUBLE_EQ(card->progress(), 1.0);
    EXPECT_FALSE(card->transitionRunning());
    EXPECT_TRUE(paints(card.get(), QStringLiteral("%1/8").arg(card->fScore().value_or(-1))));
}

TEST_F(StockScorecard, MessagesAndChips) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const struct {
        const char* reply;
        const char* text;
    } notes[] = {
        {R"({"data_state":"no_filer","piotroski":{"tests":[{"label":"x","pass":true}]}})",
         "NVDA has no SEC filings \u2014 pick a US-listed stock"},
        {R"({"data_state":"insufficient_history"})", "Not enough annual filings yet to score NVDA"},
        {R"({})", "Reading the filings"},
    };
    for (const auto& n : notes) {
        card->onCard(n.reply);
        EXPECT_TRUE(paints(card.get(), QString::fromUtf8(n.text))) << n.text;
    }
    card->onCard(
        R"({"data_state":"insufficient_history","piotroski":{"tests":[{"label":"Shown anyway","pass":false}]}})");
    EXPECT_TRUE(paints(card.get(), QStringLiteral("Shown anyway")));

    card->onCard(R"({"piotroski":{"score":3,"scored":9,"tests":[{"label":"a","pass":true}]},
                    "altman":{"z":1.2,"zone":""},"quality":{"dilutionPct":-1.5,"cashConversion":0.5,"accrualsRatio":0}})");
    const auto texts = recordedTexts(card.get());
    const auto* z = texts.find(QStringLiteral("1.20 "));
    ASSERT_NE(z, nullptr) << texts.all().join('|').toStdString();
    EXPECT_EQ(z->colour, kShort) << "an empty zone is not safe";
    const auto* dilution = texts.find(QStringLiteral("\u22121.50%"));
    ASSERT_NE(dilution, nullptr);
    EXPECT_EQ(dilution->colour, kLong);
    const auto* accruals = texts.find(QStringLiteral("0.000"));
    ASSERT_NE(accruals, nullptr);
    EXPECT_EQ(accruals->colour, kLong);
    const auto* score = texts.find(QStringLiteral("3/9"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->colour, kShort);

    card->onFailed(QStringLiteral("timeout"));
    EXPECT_TRUE(paints(card.get(), QStringLiteral("STALE"))) << "grades stay under a failure";
    card->onSymbolChanged(QStringLiteral("MSFT"));
    EXPECT_TRUE(card->tests().isEmpty());
    EXPECT_TRUE(paints(card.get(), QStringLiteral("Scorecard unavailable \u2014 timeout")));
}

// An F-score the reply lacks (left out, null, a text, a fraction, below zero) is unknown: read as
// 0 it painted "0/0" in the weak score's red, a company that failed every test. A count of tests
// scored it lacks reads as the missing mark after the score.
TEST_F(StockScorecard, AScoreTheReplyLacksIsADashNotAWeakZero) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const char* const lacking[] = {R"("score_left_out":1)", R"("score":null,"scored":null)",
                                   R"("score":"n/a","scored":"n/a")", R"("score":2.5,"scored":9)",
                                   R"("score":-1,"scored":9)"};
    for (const char* figures : lacking) {
        SCOPED_TRACE(figures);
        card->onCard(QByteArray(R"({"piotroski":{)") + figures + R"(,"tests":[{"label":"a","pass":true}]}})");
        const auto texts = recordedTexts(card.get());
        EXPECT_FALSE(texts.contains(QStringLiteral("0/0"))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("0/9"))) << texts.all().join('|').toStdString();
        const auto* score = texts.find(QStringLiteral("\u2014"));
        ASSERT_NE(score, nullptr) << texts.all().join('|').toStdString();
        EXPECT_EQ(score->colour, kTextMuted) << "not the weak score's red";
    }
    card->onCard(R"({"piotroski":{"score":3,"tests":[{"label":"a","pass":true}]}})");
    EXPECT_TRUE(paints(card.get(), QStringLiteral("3/\u2014")));
    card->onCard(R"({"piotroski":{"score":0,"scored":9,"tests":[{"label":"a","pass":false}]}})");
    const auto texts = recordedTexts(card.get());
    const auto* zero = texts.find(QStringLiteral("0/9"));
    ASSERT_NE(zero, nullptr) << "a score of 0 the filings give is a score";
    EXPECT_EQ(zero->colour, kShort);
}

// On an Arabic desk the card reads from the right: the score strip starts at the right edge with
// its caption before the score, each test's name stands at the right and its figures at the
// left, and a signed figure keeps its sign before it.
TEST_F(StockScorecard, AnArabicDeskReadsTheCardFromTheRight) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    card->onCard(R"({"piotroski":{"score":3,"scored":9,"tests":[
            {"label":"Positive net income","detail":"NI 1.97 vs 0.61","pass":true}]},
        "quality":{"dilutionPct":1.5}})");
    const auto texts = recordedTexts(card.get());
    const auto* caption = texts.find(tr_("F-SCORE"));
    const auto* score = texts.find(QStringLiteral("3/9"));
    const auto* dilution = texts.find(QStringLiteral("+1.50%"));
    const auto* test = texts.find(trServiceSentence(QStringLiteral("Positive net income")));
    ASSERT_TRUE(caption && score && dilution && test) << texts.all().join('|').toStdString();
    const double W = card->width();
    EXPECT_NEAR(caption->pos.x() + caption->width, W - 10, 2.0) << "the strip starts at the right edge";
    EXPECT_LT(score->pos.x() + score->width, caption->pos.x()) << "the score after its caption, to its left";
    EXPECT_LT(dilution->pos.x(), score->pos.x()) << "the chips after the score";
    EXPECT_GT(test->pos.x(), W / 2) << "the test's name at the right";
    const auto detail = std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                     [](const auto& t) { return t.text.contains(QStringLiteral("1.97")); });
    ASSERT_NE(detail, texts.texts().cend());
    EXPECT_LT(detail->pos.x() + detail->width, W / 2) << "its figures at the left";
}

// The Altman chip's figure and zone read in the order the English one does on an Arabic desk:
// the figure first from the right, its zone's word after it, to its left.
TEST_F(StockScorecard, AnArabicAltmanChipReadsItsFigureBeforeItsZone) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    card->onCard(R"({"piotroski":{"score":3,"scored":9,"tests":[{"label":"a","pass":true}]},
                    "altman":{"z":2.25,"zone":"grey"}})");
    const auto texts = recordedTexts(card.get());
    const auto* figure = texts.find(QStringLiteral("2.25"));
    const QString zone = tr_(QStringLiteral("GREY"));
    ASSERT_NE(zone, QStringLiteral("GREY")) << "the fixture needs the zone's Arabic row";
    const auto word = std::find_if(texts.texts().cbegin(), texts.texts().cend(), [&](const auto& t) {
        return t.text.trimmed().size() >= 2 && zone.contains(t.text.trimmed());
    });
    ASSERT_TRUE(figure && word != texts.texts().cend()) << texts.all().join('|').toStdString();
    EXPECT_GT(figure->pos.x(), word->pos.x() + word->width - 0.5)
        << "the figure at " << figure->pos.x() << ", the zone ending at " << word->pos.x() + word->width;
}

// The tests and the figures behind them come from the service in English: the nine it scores,
// and their ratio wordings, read in the trader's language (a test it words otherwise stays as
// sent), the fiscal years read as the language writes them, and the no-filer note is looked up
// before the symbol goes in.
TEST_F(StockScorecard, TestsFiguresAndYearsReadInTheTradersLanguage) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QByteArray reply = R"({"name":"Acme Corp","fiscal":{"current":"FY2025","prior":"FY2024"},
        "piotroski":{"score":1,"scored":2,"tests":[
            {"label":"Positive net income","detail":"NI 1.97 vs 0.61","pass":true},
            {"label":"Current ratio rising","detail":"CR n/a vs n/a","pass":null},
            {"label":"Own custom check","detail":"XYZ 4 of 7","pass":false}]},
        "history":[{"label":"FY2024","revenue":1e9,"fcf":1e8},{"label":"FY2025","revenue":2e9,"fcf":2e8}]})";
    const struct {
        const char* code;
        const char* test;
        const char* figures;
        const char* unscored;
        const char* unscoredFigures;
        const char* year;
        const char* noFiler;
    } cases[] = {
        {"ja", "純利益がプラス", "純利益 1.97 対 0.61", "流動比率が上昇", "流動比率 n/a 対 n/a", "2024年度",
         "には SEC 提出書類がありません"},
        {"de", "Positives Nettoergebnis", "Nettoerg. 1.97 ggü. 0.61", "Liquiditätsgrad steigt",
         "Liquidität k. A. ggü. k. A.", "GJ 2024", "hat keine SEC-Meldungen"},
        // In right-to-left text the figures are runs of their own: the words tell.
        {"ar", "صافي دخل موجب", "صافي الدخل", "نسبة التداول في ارتفاع", "غ/م", "السنة المالية", "لا إفصاحات"},
        {"en", "Positive net income", "NI 1.97 vs 0.61", "Current ratio rising", "CR n/a vs n/a", "FY2024",
         "NVDA has no SEC filings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        card->onCard(reply);
        const auto texts = recordedTexts(card.get());
        const std::string all = texts.all().join('|').toStdString();
        for (const char* shown : {c.test, c.figures, c.unscored, c.unscoredFigures, c.year})
            EXPECT_TRUE(texts.says(QString::fromUtf8(shown))) << shown << ": " << all;
        EXPECT_TRUE(texts.says(QStringLiteral("Own custom check"))) << "a test the service words otherwise";
        EXPECT_TRUE(texts.says(QStringLiteral("XYZ 4 of 7"))) << all;
        if (QLatin1String(c.code) != QLatin1String("en")) {
            for (const char* english : {"Positive net income", " vs ", "Current ratio rising", "FY2024", "FY2025"})
                EXPECT_FALSE(texts.says(QString::fromUtf8(english))) << english << ": " << all;
        }
        card->onCard(R"({"data_state":"no_filer"})");
        EXPECT_TRUE(paints(card.get(), QString::fromUtf8(c.noFiler)))
            << paintedTexts(card.get()).join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(card->tests().size(), 0);
}

// The figures behind each test are read whole in every desk language where the row has the
// room: the French "Flux expl.\u2212RN 1.09 contre \u2026" lost the prior year's figure in a fixed
// box beside a label that left half the row empty.
TEST_F(StockScorecard, EachTestsFiguresShowWholeInEveryLanguage) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const testkit::TraderLook look; // the terminal's own face, wider than the test process's
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const LocaleInfo& locale : kLocales) {
        SCOPED_TRACE(locale.code);
        setCurrentLocale(QString::fromLatin1(locale.code));
        card->onCard(nvdaCard());
        const auto texts = recordedTexts(card.get());
        int rows = 0;
        for (const auto& t : texts.texts()) {
            if (t.pos.y() < 60 || t.pos.y() > 220)
                continue;
            ++rows;
            EXPECT_FALSE(t.text.endsWith(QChar(0x2026))) << t.text.toStdString();
        }
        EXPECT_GE(rows, 18) << texts.all().join('|').toStdString();
    }
}

// The revenue and free-cash-flow bars share the chart's height between the largest gain and the
// deepest loss, so a year that burnt most of its revenue ends its bar above the years' names and
// the footer, on either desk; the years stand under their bars by the chart's time (marked so for
// the mirror scan), and the banner's latest figures keep their sign and currency in front on an
// Arabic desk.
TEST_F(StockScorecard, ALossYearsBarEndsAboveTheYearsOnEitherDesk) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QByteArray reply = R"({"name":"Acme Corp","fiscal":{"current":"FY2025","prior":"FY2024"},
        "piotroski":{"score":1,"scored":2,"tests":[
            {"label":"Positive net income","detail":"NI 1.97 vs 0.61","pass":true}]},
        "history":[{"label":"FY2023","revenue":1e9,"fcf":-8e8},{"label":"FY2024","revenue":1.2e9,"fcf":1e8},
                   {"label":"FY2025","revenue":1.5e9,"fcf":-3.1e8}]})";
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        card->onCard(reply);
        card->show();
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(card.get());
        // The years' names: the runs of the chart's foot, under every bar (the lowest that name
        // a year; the header names the current one too).
        const QString year = filings::fiscalYearShown(QStringLiteral("FY2023"));
        auto named = runs.cend();
        for (auto it = runs.cbegin(); it != runs.cend(); ++it)
            if (it->text.trimmed().size() >= 2 && year.contains(it->text.trimmed()) &&
                (named == runs.cend() || it->box.top() > named->box.top()))
                named = it;
        ASSERT_NE(named, runs.cend());
        int years = 0;
        for (const testkit::PlacedRun& r : runs)
            if (std::abs(r.box.top() - named->box.top()) <= 2 && !r.text.trimmed().isEmpty()) {
                ++years;
                EXPECT_EQ(r.place.toStdString(), "axis") << r.text.toStdString();
            }
        EXPECT_GE(years, 3);
        // No loss bar's red from the years' line down to the footer.
        const QImage img = picture(card.get());
        int red = 0;
        for (int y = named->box.top(); y < card->height() - 18; ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                red += c.red() > c.green() + 60 && c.red() > c.blue() + 40 ? 1 : 0;
            }
        EXPECT_EQ(red, 0) << "a loss bar runs over the years' names";
        if (arabic) {
            // "$1.5B revenue · -$310.0M free cash flow": each figure reads left to right.
            const QRegularExpression figure(QStringLiteral("^-?\\$\\d"));
            int figures = 0;
            for (const testkit::PlacedRun& r : runs)
                figures += figure.match(r.text.trimmed()).hasMatch() ? 1 : 0;
            EXPECT_GE(figures, 2);
        }
    }
}

} // namespace
