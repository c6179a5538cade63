// The filings tapes, the awards tapes and the activist stakes read their documents and paint
// their rows: which rows are kept, what an empty detail or ticker shows, how dates are cut, the
// hero figure's colour and place, the failure words before and after data, and where the award
// columns end. Replies are handed to the panels as their fetcher would.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "LocaleScope.h"
#include "FilingsTestKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/ActivistStakesWindow.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/EdgarTapeWindow.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int kW = 600;
constexpr int kH = 420;

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

class FilingTapes : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = filingstest::kFilingsNowMs;
        backend = std::make_unique<BackendOnLoopback>();
        ASSERT_TRUE(backend->started);
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    template <typename Panel, typename... Args>
    std::unique_ptr<Panel> make(Args&&... args) {
        auto panel = std::make_unique<Panel>(nullptr, std::forward<Args>(args)...);
        panel->resize(kW, kH);
        return panel;
    }

    std::unique_ptr<BackendOnLoopback> backend;
};

const testing_support::RecordedText* textOf(const testing_support::RecordedTexts& texts, const QString& text) {
    return texts.find(text);
}

TEST_F(FilingTapes, TheFilingsTapeKeepsNamedRowsAndShowsTheCompanyForAnEmptyDetail) {
    auto tape = make<EdgarTapeWindow>(QStringLiteral("/api/panels/buyback-filings"), QStringLiteral("BUYBACKS"));
    EXPECT_EQ(tape->statusText(), QStringLiteral("Loading\u2026"));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("Awaiting filings\u2026")));
    EXPECT_EQ(tape->refreshIntervalMs(), 600000);
    EXPECT_EQ(tape->minimumSize(), QSize(360, 290));

    const QJsonArray rows{
        QJsonObject{{"date", "2026-09-21"}, {"ticker", "AAPL"}, {"company", "Apple"}, {"detail", ""}, {"is_new", true}},
        QJsonObject{{"date", "2026-09-20"}, {"ticker", ""}, {"company", ""}, {"detail", ""}, {"is_new", true}},
        QJsonObject{{"date", "2026-09-19"}, {"ticker", "MSFT"}},
        QJsonObject{{"date", "2026-9-1"}, {"company", "Holdco Inc"}, {"detail", " spin "}},
        QJsonObject{{"date", "2026-09-18T10:31"}, {"ticker", "XYZ"}, {"detail", "notes"}},
    };
    tape->onFetched(json({{"rows", rows},
                          {"new_count", 3},
                          {"hero_label", "NEW BUYBACKS"},
                          {"sub", "last 30 days"},
                          {"footer", "12 filers this week"}}));
    ASSERT_EQ(tape->filings().size(), 4) << "the row naming nothing is dropped";
    EXPECT_EQ(tape->filings().at(0).detail, QStringLiteral("Apple"));
    EXPECT_EQ(tape->filings().at(1).detail, QString()) << "a ticker alone is a filing with no text";
    EXPECT_EQ(tape->filings().at(2).detail, QStringLiteral(" spin ")) << "the tape shows what it was sent";
    EXPECT_FALSE(tape->filings().at(1).isNew) << "no flag: an amendment";
    EXPECT_EQ(tape->statusText(), QStringLiteral("LIVE"));

    const auto texts = recordedTexts(tape.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Apple")));
    EXPECT_TRUE(texts.contains(QStringLiteral("09-21")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2026-9-1"))) << "a short date whole";
    EXPECT_TRUE(texts.contains(QStringLiteral("10:31"))) << "a long date's last five characters";
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << "the missing ticker";
    EXPECT_TRUE(texts.contains(QStringLiteral("AMD")));
    EXPECT_TRUE(texts.contains(QStringLiteral("NEW BUYBACKS")));
    EXPECT_TRUE(texts.says(QStringLiteral("12 filers this week")));
    const auto* count = textOf(texts, QStringLiteral("3"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->colour, kLong) << "new filings count in the long colour";
    // The label starts 18 pixels after the count's own width.
    const auto* label = textOf(texts, QStringLiteral("NEW BUYBACKS"));
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->pos.x(), count->pos.x() + count->width + 8, 2.0);
    EXPECT_NEAR(count->pos.x(), 10, 1.0);

    // A count of nought in the primary colour.
    tape->onFetched(json({{"rows", rows}, {"new_count", 0}}));
    const auto* zero = textOf(recordedTexts(tape.get()), QStringLiteral("0"));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->colour, kTextPrimary);
}

TEST_F(FilingTapes, AnArabicDeskReadsTheHeroFromTheRightItsLabelBeforeTheFigure) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    auto tape = make<AwardTapeWindow>(QStringLiteral("/api/panels/nasa-contracts"), QStringLiteral("NASA"));
    tape->onFetched(
        json({{"rows", QJsonArray{QJsonObject{{"recipient", "SpaceX"}, {"agency", "NASA"}, {"amount_str", "$1.2B"}}}},
              {"hero_str", "$3.1B"},
              {"hero_label", "SPACE AWARDS"},
              {"sub", "launch contracts"}}));
    const auto texts = recordedTexts(tape.get());
    const auto* figure = textOf(texts, QStringLiteral("$3.1B"));
    const auto* label = textOf(texts, tr_("SPACE AWARDS"));
    const auto* recipient = textOf(texts, QStringLiteral("SpaceX"));
    const auto* amount = textOf(texts, QStringLiteral("$1.2B"));
    ASSERT_TRUE(figure && label && recipient && amount) << texts.all().join(QLatin1Char('|')).toStdString();
    EXPECT_NEAR(figure->pos.x() + figure->width, kW - 10, 2.0) << "the figure at the right margin";
    EXPECT_LT(label->pos.x() + label->width, figure->pos.x()) << "its label before it, to its left";
    EXPECT_GT(recipient->pos.x(), kW / 2.0) << "the recipient's column at the right";
    EXPECT_LT(amount->pos.x() + amount->width, kW / 2.0) << "the amount's at the left";
}

TEST_F(FilingTapes, AnEmptyOrMissingRowListIsNoDataAndABadBodyAFailure) {
    auto tape = make<EdgarTapeWindow>(QStringLiteral("/api/panels/late-filers"), QStringLiteral("LATE FILERS"));
    // Before any data a failure says the feed cannot be reached.
    tape->onFetched("not json");
    EXPECT_EQ(tape->statusText(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(tape->lastError(), QStringLiteral("bad json"));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("Couldn't reach the filings feed")));
    tape->onFetched("{}");
    EXPECT_EQ(tape->statusText(), QStringLiteral("OFFLINE")) << "an empty object is no answer";

    for (const QJsonObject& doc :
         {QJsonObject{{"sub", "quiet week"}}, QJsonObject{{"rows", 5}, {"sub", "quiet week"}}}) {
        tape->onFetched(json(doc));
        EXPECT_EQ(tape->statusText(), QStringLiteral("NO DATA"));
        EXPECT_TRUE(tape->lastError().isEmpty());
        EXPECT_TRUE(paints(tape.get(), QStringLiteral("quiet week"))) << "the sub line stands for the rows";
    }
    tape->onFetched(json({{"rows", QJsonArray()}, {"new_count", 0}}));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("Awaiting filings\u2026")));

    // Data, then a failure: the rows stay under STALE; the next good reply is live again.
    const QJsonObject good{{"rows", QJsonArray{QJsonObject{{"date", "2026-09-21"}, {"ticker", "NKLA"}}}}};
    tape->onFetched(json(good));
    tape->onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(tape->statusText(), QStringLiteral("STALE"));
    const auto stale = recordedTexts(tape.get());
    EXPECT_TRUE(stale.contains(QStringLiteral("NKLA")));
    ASSERT_NE(stale.find(QStringLiteral("STALE")), nullptr);
    EXPECT_EQ(stale.find(QStringLiteral("STALE"))->colour, kLedReconnecting);
    tape->onFetched("[1]");
    EXPECT_EQ(tape->lastError(), QStringLiteral("bad json"));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("NKLA")));
    tape->onFetched(json(good));
    EXPECT_TRUE(tape->lastError().isEmpty());
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("LIVE")));
}

TEST_F(FilingTapes, TheAwardsTapeDropsUnnamedRecipientsAndKeepsItsColumns) {
    auto tape = make<AwardTapeWindow>(QStringLiteral("/api/panels/nasa-contracts"), QStringLiteral("NASA"));
    EXPECT_EQ(tape->refreshIntervalMs(), 3600000);
    EXPECT_EQ(tape->minimumSize(), QSize(380, 290));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("Awaiting awards\u2026")));
    const QString longName =
        QStringLiteral("Consolidated Orbital Launch and Deep Space Exploration Systems Incorporated "
                       "of the Greater Pacific Northwest");
    tape->onFetched(json({{"rows", QJsonArray{QJsonObject{{"recipient", ""}, {"agency", "NASA"}, {"amount_str", "$9B"}},
                                              QJsonObject{{"recipient", longName},
                                                          {"agency", "NASA Goddard Space Flight Center"},
                                                          {"amount_str", "$1.2B"}}}},
                          {"hero_str", ""},
                          {"hero_label", "SPACE AWARDS"}}));
    ASSERT_EQ(tape->awards().size(), 1) << "an award without a recipient is dropped";
    const auto texts = recordedTexts(tape.get());
    const auto* label = texts.find(QStringLiteral("SPACE AWARDS"));
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->pos.x(), 18, 1.0) << "no hero figure: the label starts at 18";
    const auto* amount = texts.find(QStringLiteral("$1.2B"));
    ASSERT_NE(amount, nullptr);
    EXPECT_NEAR(amount->pos.x() + amount->width, kW - 11, 2.0) << "the amount ends at the right margin";
    EXPECT_EQ(amount->colour, kLong);
    for (const testing_support::RecordedText& t : texts.texts()) {
        if (t.text.startsWith(QStringLiteral("Consolidated"))) {
            EXPECT_TRUE(t.text.endsWith(QStringLiteral("\u2026"))) << "a long recipient is elided";
            EXPECT_LT(t.pos.x() + t.width, kW - 144) << "and never reaches the agency column";
        }
        if (t.text.startsWith(QStringLiteral("NASA Goddard")))
            FAIL() << "a long agency is elided";
    }

    tape->onFetched(json({{"rows", "none"}, {"sub", "no awards over $25M yet"}}));
    EXPECT_EQ(tape->statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("no awards over $25M yet")));
    tape->onFetchFailed(QStringLiteral("refused"));
    EXPECT_EQ(tape->statusText(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(paints(tape.get(), QStringLiteral("Couldn't reach the awards feed")));
}

// The trader's language for the test's length, with the tables the terminal ships.
class ShippedLocale {
public:
    ShippedLocale(testkit::Sandbox& sandbox, const char* code) {
        sandbox.setEnv("QUORVANE_LOCALE", {});
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(code));
    }
    ~ShippedLocale() {
        setCurrentLocale(QStringLiteral("en"));
        i18n_testing::resetProcessState();
    }
};

// The texts the service sends whole read in the trader's language, part by part, against the
// stand-in's replies: the going-private footer's count is the 10 of "10 sponsors tracked", not
// the 13 of "13E-3", and takes its form (Arabic's 3-10 plural); "$100M" is no count; an awards
// tape's hero label, sub line and footer go the same way. Data (the scan time) stays as sent.
TEST_F(FilingTapes, TheServicesSentencesReadInTheTradersLanguage) {
    const standin::DocumentClock clock{3, filingstest::kFilingsNowMs};
    for (const char* path : {"/api/panels/going-private", "/api/panels/buyback-filings"})
        backend->service.setHandler(QLatin1String(path), [path, clock](const testkit::HttpRequestRecord&) {
            return testkit::HttpReply::json(standin::filingTapeJson(path, clock));
        });
    backend->service.setHandler(
        QStringLiteral("/api/panels/federal-contracts"), [clock](const testkit::HttpRequestRecord&) {
            return testkit::HttpReply::json(standin::awardTapeJson("/api/panels/federal-contracts", clock));
        });
    const auto live = [](const HeroTapePanel* tape) {
        return QTest::qWaitFor([&] { return tape->statusText() == QLatin1String("LIVE"); }, 60000);
    };
    struct Case {
        const char* code;
        const char* path;
        bool awards;
        QStringList said; // runs of what the tape paints, in the order painted
    };
    const Case cases[] = {
        {"ja",
         "/api/panels/going-private",
         false,
         {QStringLiteral("新規の非公開化案件"),
          QStringLiteral("SC 13E-3 と合併委任状 · 直近 30 日 · スキャン 00:00 UTC"),
          QStringLiteral("13E-3 = 非公開化取引届出書 · 追跡中のスポンサー 10 社"),
          // An amendment in the legends' word, not as the ticker AMD.
          QStringLiteral("訂正")}},
        {"ja",
         "/api/panels/buyback-filings",
         false,
         {QStringLiteral("新規の自社株買い承認"), QStringLiteral("1億ドル超の承認 · 今週の提出企業 12 社")}},
        {"ja",
         "/api/panels/federal-contracts",
         true,
         {QStringLiteral("契約義務額 · 30 日間"),
          QStringLiteral("2,500万ドル超の元請契約 · USAspending · 00:00 UTC 時点"),
          QStringLiteral("全機関の大型元請契約債務")}},
        // Ten sponsors in Arabic's plural of 3 to 10 ("جهات"), not the form of 11-99 or 100.
        {"ar", "/api/panels/going-private", false, {QStringLiteral("جهات راعية قيد المتابعة")}},
        {"ar", "/api/panels/buyback-filings", false, {QStringLiteral("شركةً مُفصِحةً هذا الأسبوع")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.path);
        ShippedLocale locale(backend->sandbox, c.code);
        std::unique_ptr<HeroTapePanel> tape;
        if (c.awards)
            tape = make<AwardTapeWindow>(QString::fromLatin1(c.path), QStringLiteral("FEDERAL CONTRACTS"));
        else
            tape = make<EdgarTapeWindow>(QString::fromLatin1(c.path), QStringLiteral("GOING-PRIVATE WATCH"));
        ASSERT_TRUE(live(tape.get())) << tape->statusText().toStdString();
        const auto texts = recordedTexts(tape.get());
        for (const QString& said : c.said)
            EXPECT_TRUE(texts.says(said)) << said.toStdString() << "\n"
                                          << texts.all().join(QLatin1Char('|')).toStdString();
    }
}

// Every sentence the stand-in's tapes send (hero label, sub line, footer) reads in each of the
// nine languages part by part: no part is left in English but a name kept as it is on purpose
// (USAspending). A tape added to the service's list without its rows fails here.
TEST_F(FilingTapes, EveryTapesSentencesHaveTheirRowsInEveryLanguage) {
    const standin::DocumentClock clock{3, filingstest::kFilingsNowMs};
    QList<QJsonObject> documents;
    for (const char* path : standin::kFilingTapePaths)
        documents << QJsonDocument::fromJson(standin::filingTapeJson(path, clock)).object();
    for (const char* path : standin::kAwardTapePaths)
        documents << QJsonDocument::fromJson(standin::awardTapeJson(path, clock)).object();
    const QString dot = QStringLiteral(" \u00b7 ");
    for (const char* code : {"ar", "de", "es", "fr", "it", "ja", "ko", "pt", "zh"}) {
        ShippedLocale locale(backend->sandbox, code);
        for (const QJsonObject& document : documents) {
            for (const char* key : {"hero_label", "sub", "footer"}) {
                const QString sent = document.value(QLatin1String(key)).toString();
                ASSERT_FALSE(sent.isEmpty()) << key;
                // A translation keeps the sentence's separators, so its parts stand beside the sent ones.
                const QString shown = trServiceSentence(sent);
                const QStringList parts = sent.split(dot);
                const QStringList shownParts = shown.split(dot);
                ASSERT_EQ(parts.size(), shownParts.size()) << code << " " << sent.toStdString();
                for (qsizetype i = 0; i < parts.size(); ++i)
                    EXPECT_TRUE(shownParts.at(i) != parts.at(i) || isKeptEnglish(parts.at(i)))
                        << code << ": \"" << parts.at(i).toStdString() << "\" of \"" << sent.toStdString() << "\"";
            }
        }
    }
}

// A translation runs longer than the English: at the tape's narrowest, the hero label and the
// sub line are set smaller (and elided past that) rather than cut at the panel's right margin,
// and a filing's kind is the short word that fits its column ("NOUV.", not "NOUVEAU").
TEST_F(FilingTapes, AtItsNarrowestATranslatedHeroLabelAndSubLineStayInTheirBoxes) {
    const standin::DocumentClock clock{3, filingstest::kFilingsNowMs};
    const char* const paths[] = {"/api/panels/going-private", "/api/panels/spinoff-filings",
                                 "/api/panels/material-weakness", "/api/panels/going-concern"};
    for (const char* path : paths)
        backend->service.setHandler(QLatin1String(path), [path, clock](const testkit::HttpRequestRecord&) {
            return testkit::HttpReply::json(standin::filingTapeJson(path, clock));
        });
    for (const char* code : {"fr", "de", "es", "it"}) {
        ShippedLocale locale(backend->sandbox, code);
        for (const char* path : paths) {
            SCOPED_TRACE(std::string(code) + " " + path);
            auto tape = std::make_unique<EdgarTapeWindow>(nullptr, QString::fromLatin1(path), QStringLiteral("TAPE"));
            tape->resize(tape->minimumSize());
            ASSERT_TRUE(QTest::qWaitFor([&] { return tape->statusText() == QLatin1String("LIVE"); }, 60000));
            const int right = tape->width() - 11;
            const int kindLeft = tape->width() - 86;
            for (const testing_support::RecordedText& t : recordedTexts(tape.get()).texts()) {
                // The hero row and the sub line stay inside the margin; a filing's kind (the
                // legend's short word) inside its column.
                if (t.pos.y() >= 30 && t.pos.y() <= 74)
                    EXPECT_LE(t.pos.x() + t.width, right + 1.0) << t.text.toStdString();
                else if (t.pos.y() > HeroTapePanel::kRowsTop && std::abs(t.pos.x() - kindLeft) < 1.0)
                    EXPECT_LE(t.pos.x() + t.width, tape->width() - 53 + 1.0) << t.text.toStdString();
            }
        }
    }
}

TEST_F(FilingTapes, ActivistStakesKeepACompanyWithoutTickerAndTakeTheTotalAsSent) {
    auto panel = make<ActivistStakesWindow>();
    EXPECT_EQ(panel->path(), QString::fromLatin1(ActivistStakesWindow::kPath));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("Awaiting activist 13D filings\u2026")));
    panel->onFetched(json({{"rows", QJsonArray{QJsonObject{{"date", "2026-09-21"},
                                                           {"company", "Holdco"},
                                                           {"activist", "Starboard Value"},
                                                           {"is_new", true}},
                                               QJsonObject{{"date", "2026-09-20"}, {"activist", "Elliott"}}}},
                           {"new_count", 0}}));
    ASSERT_EQ(panel->filings().size(), 1) << "an activist alone names no company";
    EXPECT_EQ(panel->totalCount(), std::nullopt) << "the total is the service's, never the rows'";
    const auto texts = recordedTexts(panel.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Starboard Value")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Holdco"))) << "the company only decides whether the row is kept";
    EXPECT_TRUE(texts.says(QStringLiteral("last 21 days \u00b7 \u2014 total"))) << "a total not sent is not known";
    ASSERT_NE(texts.find(QStringLiteral("0")), nullptr);
    EXPECT_EQ(texts.find(QStringLiteral("0"))->colour, kTextPrimary);
    EXPECT_TRUE(texts.contains(QStringLiteral("NEW 5%+ STAKES")));

    panel->onFetched(json({{"total_count", 9}}));
    EXPECT_EQ(panel->statusText(), QStringLiteral("NO DATA"));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("Awaiting activist 13D filings\u2026")));
    panel->onFetchFailed(QStringLiteral("refused"));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("Couldn't reach the 13D-filings feed")));
}

// A count the service did not send (absent, null, a number written as text) is not known: read
// as 0 it headed a tape of new filings with "0" and an activist list with "0 total".
TEST_F(FilingTapes, AHeroCountTheReplyLacksIsMissingNotZero) {
    const std::pair<const char*, QJsonValue> lacks[] = {
        {"absent", QJsonValue(QJsonValue::Undefined)}, {"null", QJsonValue()}, {"text", QJsonValue("4")}};
    const QJsonArray rows{QJsonObject{
        {"date", "2026-12-31"}, {"ticker", "AAPL"}, {"company", "Apple"}, {"activist", "Elliott"}, {"is_new", true}}};
    const auto with = [&rows](const QStringList& keys, const QJsonValue& lack) {
        QJsonObject o{{"rows", rows}, {"hero_label", "NEW 13D"}};
        if (!lack.isUndefined())
            for (const QString& key : keys)
                o.insert(key, lack);
        return json(o);
    };
    for (const auto& [form, lack] : lacks) {
        SCOPED_TRACE(form);
        auto tape = make<EdgarTapeWindow>(QStringLiteral("/api/panels/activist-filings"), QStringLiteral("13D"));
        tape->onFetched(with({"new_count"}, lack));
        auto texts = recordedTexts(tape.get());
        EXPECT_FALSE(texts.contains(QStringLiteral("0")));
        const auto* figure = textOf(texts, QStringLiteral("\u2014"));
        ASSERT_NE(figure, nullptr) << texts.all().join('|').toStdString();
        EXPECT_EQ(figure->colour, kTextPrimary) << "not the colour of new filings";

        auto stakes = make<ActivistStakesWindow>();
        stakes->onFetched(with({"new_count", "total_count"}, lack));
        texts = recordedTexts(stakes.get());
        EXPECT_FALSE(texts.contains(QStringLiteral("0")));
        EXPECT_TRUE(texts.says(QStringLiteral("last 21 days \u00b7 \u2014 total")))
            << texts.all().join('|').toStdString();
        ASSERT_NE(textOf(texts, QStringLiteral("\u2014")), nullptr);
    }
}

// The hero's sub line counts the filings in the trader's language: the German singular, the
// French zero, the Arabic dual said in words and the Arabic "many" of eleven.
TEST_F(FilingTapes, ActivistStakesCountTheTotalInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        int total;
        const char* sub;
    } cases[] = {
        {"de", 1, "1 Meldung insgesamt"},
        {"fr", 0, "0 dépôt au total"},
        {"ar", 2, "إفصاحان إجمالًا"},
        {"ar", 11, "إفصاحًا إجمالًا"}, // the figure is a run of its own in right-to-left text
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        auto panel = make<ActivistStakesWindow>();
        panel->onFetched(json({{"rows", QJsonArray{QJsonObject{{"date", "2026-09-21"},
                                                               {"ticker", "HOLD"},
                                                               {"activist", "Starboard Value"},
                                                               {"is_new", true}}}},
                               {"new_count", 1},
                               {"total_count", c.total}}));
        const auto texts = recordedTexts(panel.get());
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.sub))) << c.code << ": " << texts.all().join('|').toStdString();
    }
}

} // namespace
