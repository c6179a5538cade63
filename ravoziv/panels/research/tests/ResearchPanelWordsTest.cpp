// The research panels' own words in the trader's language, painted on the stand-in's documents or
// a small reply: the firms' rating words, the fiscal quarters, the not-reporting note, the
// dark-pool week and block size, the loading status and the attention panel's title. What the
// service names as data (a firm, a filer, a symbol) stays as sent, and so does every English text
// kept for logic.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>
#include <memory>

#include "ResearchTestKit.h"
#include "core/Translation.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/WikiBuzzWindow.h"
#include "panels/research/research.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::researchtest;
using namespace quorvane::paneltest;

namespace {

class ResearchPanelWords : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kNowMs; }
    void TearDown() override {
        fixedNowMsRef() = 0;
        setCurrentLocale(QStringLiteral("en"));
        i18n_testing::resetProcessState();
    }
};

std::string shown(const testing_support::RecordedTexts& texts) { return texts.all().join('|').toStdString(); }

// One change of rating by one firm, the consensus around it enough for the table to show.
QByteArray ratingsReply(const QString& from, const QString& to) {
    return bytes(QJsonObject{{"consensus", QJsonObject{{"n_buy", 3}, {"n_hold", 1}, {"target_mean", 200.0}}},
                             {"changes", QJsonArray{QJsonObject{{"firm", "Barclays"},
                                                                {"action", "UPGRADE"},
                                                                {"from_rating", from},
                                                                {"to_rating", to},
                                                                {"date", "2026-08-01"}}}}});
}

} // namespace

// A firm's own rating word ("OUTPERFORM", "OVERWEIGHT") reads as the trader's desk says it, beside
// the short forms, and a change of rating points the way its language reads; a word written
// another way is the firm's and shows as it came.
TEST_F(ResearchPanelWords, TheFirmsRatingWordsReadInTheTradersLanguage) {
    const struct {
        const char* code;
        const char* from;
        const char* to;
        const char* reads;
        const char* english; // must not be painted, or nullptr
    } cases[] = {
        {"ja", "", "OUTPERFORM", "アウトパフォーム", "OUTPERFORM"},
        {"ar", "", "OUTPERFORM", "أداء متفوق", "OUTPERFORM"},
        {"de", "", "OVERWEIGHT", "Übergewichten", "OVERWEIGHT"},
        {"ja", "HOLD", "NEUTRAL", "保有→中立", "NEUTRAL"},
        {"de", "NEUTRAL", "BUY", "Neutral→Kaufen", "NEUTRAL"},
        {"ar", "UNDERPERFORM", "", "أداء متدنٍ←", "UNDERPERFORM"},
        // Read right to left, the arrow points from the old rating to the new one.
        {"ar", "HOLD", "BUY", "احتفاظ←شراء", "→"},
        {"ja", "", "outperform", "outperform", nullptr},
        {"en", "", "OUTPERFORM", "OUTPERFORM", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.from + "→" + c.to);
        setCurrentLocale(QString::fromLatin1(c.code));
        AnalystRatingsWindow panel(nullptr);
        panel.resize(900, 400);
        panel.onFetched(ratingsReply(QString::fromLatin1(c.from), QString::fromLatin1(c.to)));
        ASSERT_EQ(panel.changes().size(), 1);
        EXPECT_EQ(panel.changes().first().toRating, QString::fromLatin1(c.to)) << "kept as sent";
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.reads))) << shown(texts);
        if (c.english)
            EXPECT_FALSE(texts.says(QString::fromLatin1(c.english))) << shown(texts);
    }
}

// Painted: the capital-returns rows of the stand-in's quarters carry no English quarter.
TEST_F(ResearchPanelWords, TheCapitalReturnsQuartersArePaintedInTheTradersLanguage) {
    const struct {
        const char* code;
        const char* reads;
    } cases[] = {{"ja", "2026年第2四半期"}, {"ar", "الربع"}, {"fr", "T2 2026"}};
    const QByteArray standin = standin::capitalReturnsJson({1, kNowMs});
    ASSERT_TRUE(standin.contains("\"Q2 2026\""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        CapitalReturnsWindow panel(nullptr);
        panel.resize(900, 500);
        panel.onFetched(standin);
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.reads))) << shown(texts);
        EXPECT_FALSE(texts.says(QStringLiteral("Q2 2026"))) << shown(texts);
    }
}

// The company's sector under its name reads in the trader's language; the industry stays as filed.
TEST_F(ResearchPanelWords, TheFundamentalsSectorReadsInTheTradersLanguage) {
    const struct {
        const char* code;
        const char* reads;
    } cases[] = {{"ja", "テクノロジー"}, {"ar", "التكنولوجيا"}};
    const QByteArray standin = standin::fundamentalsJson({1, kNowMs});
    ASSERT_TRUE(standin.contains("\"Technology\""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        FundamentalsWindow panel(nullptr);
        panel.setSymbol(QStringLiteral("AAPL"));
        panel.resize(900, 600);
        panel.onFetched(standin);
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.reads))) << shown(texts);
        EXPECT_FALSE(texts.says(QStringLiteral("Technology"))) << shown(texts);
    }
}

// The not-reporting strip reads in the trader's language: the reasons the service words the usual
// way and "last book"; the manager's name and the 13F period stay as filed.
TEST_F(ResearchPanelWords, TheNotReportingNoteReadsInTheTradersLanguage) {
    const struct {
        const char* code;
        const char* reads;
    } cases[] = {
        {"ja", "Berkshire Hathaway Inc — 当四半期の13F未提出（最終保有報告 2026-Q1）"},
        {"ja", "秘密扱いを申請中"},
        {"de", "Berkshire Hathaway Inc — 13F für das Quartal noch nicht eingereicht (letzter Bestand 2026-Q1)"},
        // In right-to-left text the figures are runs of their own: the words around them tell.
        {"ar", "لم يُقدَّم نموذج"},
        {"ar", "للربع بعد (آخر محفظة"},
        {"ar", "طُلبت معاملة سرية"},
    };
    QJsonObject standin = QJsonDocument::fromJson(standin::institutionalHoldingsJson({1, kNowMs})).object();
    ASSERT_EQ(standin.value("excluded").toArray().first().toObject().value("as_of").toString(), "2026-Q1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        InstitutionalOwnershipWindow panel(nullptr);
        panel.resize(1900, 900);
        panel.onFetched(bytes(standin));
        ASSERT_EQ(panel.excluded().first().reason, QStringLiteral("13F not yet filed for the quarter"))
            << "kept as sent";
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.reads))) << shown(texts);
        for (const char* english : {"not yet filed", "last book", "confidential"})
            EXPECT_FALSE(texts.says(QString::fromLatin1(english))) << english << ": " << shown(texts);
    }
}

// In Arabic the strip is laid out right to left: the filer's name reads first, at the right, and
// the form's code "13F" stays whole in its reason, never split by the runs of the line around it.
TEST_F(ResearchPanelWords, TheArabicNotReportingStripKeepsItsCodesWhole) {
    setCurrentLocale(QStringLiteral("ar"));
    InstitutionalOwnershipWindow panel(nullptr);
    panel.resize(1900, 900);
    panel.onFetched(standin::institutionalHoldingsJson({1, kNowMs}));
    const auto texts = recordedTexts(&panel);
    const testing_support::RecordedText* name = nullptr;
    for (const testing_support::RecordedText& t : texts.texts())
        if (!name && t.text.startsWith(QStringLiteral("Berkshire Hathaway Inc")))
            name = &t;
    ASSERT_NE(name, nullptr) << shown(texts);
    const auto onTheStrip = [&](const QString& text) -> const testing_support::RecordedText* {
        for (const testing_support::RecordedText& t : texts.texts())
            if (t.text == text && std::abs(t.pos.y() - name->pos.y()) < 1)
                return &t;
        return nullptr;
    };
    const auto* figure = onTheStrip(QStringLiteral("13"));
    const auto* letter = onTheStrip(QStringLiteral("F"));
    const auto* reason = onTheStrip(QString::fromUtf8("لم يُقدَّم نموذج "));
    ASSERT_TRUE(figure && letter && reason) << shown(texts);
    EXPECT_NEAR(letter->pos.x(), figure->pos.x() + figure->width, 1.0) << "13F is written as one code";
    EXPECT_GT(name->pos.x(), reason->pos.x()) << "the name is read first, at the right";
}

// The week of the dark-pool report is a date in the trader's language, the block venue's size is
// "per print" and the change column's points are in its words; the venue's name stays as sent.
TEST_F(ResearchPanelWords, TheDarkPoolWeekAndBlockSizeReadInTheTradersLanguage) {
    const struct {
        const char* code;
        const char* week;    // the header's week
        const char* painted; // in right-to-left text a run without the figures
        const char* block;
        const char* points; // the change column's unit
    } cases[] = {
        {"ja", "6月14日の週", "6月14日の週", "PURESTREAM 1約定4201株", "Δpt"},
        {"de", "Wo. 14. Juni", "Wo. 14. Juni", "PURESTREAM 4201/Print", "ΔPP"},
        {"ar", "أسبوع 14 يونيو", "يونيو", "سهم/صفقة", "نقاط"},
        {"en", "wk 14 Jun", "wk 14 Jun", "PURESTREAM 4201/print", "Δpp"},
    };
    const QByteArray reply =
        bytes(QJsonObject{{"week", "2024-06-14"},
                          {"total_trades", 2000},
                          {"total_shares", 5000000},
                          {"total_notional_usd", 5e8},
                          {"block_venue", QJsonObject{{"firm", "PURESTREAM"}, {"avg_trade_size", 4201}}},
                          {"venues", QJsonArray{QJsonObject{{"mpid", "PURE"},
                                                            {"firm", "PURESTREAM"},
                                                            {"trades", 1000},
                                                            {"shares", 4201000},
                                                            {"pct_of_ats", 84.0},
                                                            {"avg_trade_size", 4201}},
                                                QJsonObject{{"mpid", "UBSA"},
                                                            {"firm", "UBS ATS"},
                                                            {"trades", 1000},
                                                            {"shares", 799000},
                                                            {"pct_of_ats", 16.0},
                                                            {"avg_trade_size", 799}}}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(DarkPoolWindow::fmtWeek(QStringLiteral("2024-06-14")), QString::fromUtf8(c.week));
        DarkPoolWindow panel(nullptr, nullptr);
        panel.resize(1400, 400);
        panel.onFetched(reply);
        const auto texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.painted))) << shown(texts);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.block))) << shown(texts);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.points))) << shown(texts);
        if (QLatin1String(c.code) != QLatin1String("en"))
            for (const char* english : {"wk 14 Jun", "/print"})
                EXPECT_FALSE(texts.says(QString::fromLatin1(english))) << english << ": " << shown(texts);
    }
}

// While a symbol's document is on its way the header says so in the trader's language, the
// symbol in its place.
TEST_F(ResearchPanelWords, TheLoadingStatusReadsInTheTradersLanguage) {
    const struct {
        const char* key;
        std::function<QWidget*()> make;
        const char* path;
        const char* code;
        const char* reads;
    } cases[] = {
        {"insider", [] { return new InsiderActivityWindow(nullptr); }, InsiderActivityWindow::kPath, "de",
         "AAPL wird geladen…"},
        {"fundamentals", [] { return new FundamentalsWindow(nullptr); }, FundamentalsWindow::kPath, "ja",
         "AAPL を読み込み中…"},
        {"ownership", [] { return new InstitutionalOwnershipWindow(nullptr); }, InstitutionalOwnershipWindow::kPath,
         "ar", "جارٍ تحميل"},
        {"capitalReturns", [] { return new CapitalReturnsWindow(nullptr); }, CapitalReturnsWindow::kPath, "fr",
         "Chargement de AAPL…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.code);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        // The answer is held back past the test: the panel stays loading while it is painted.
        backend.service.setHandler(QString::fromLatin1(c.path), [](const testkit::HttpRequestRecord&) {
            testkit::HttpReply reply = testkit::HttpReply::json("{}");
            reply.delayMs = 30000;
            return reply;
        });
        setCurrentLocale(QString::fromLatin1(c.code));
        std::unique_ptr<QWidget> panel(c.make());
        panel->resize(1000, 500);
        setSymbol(panel.get(), QStringLiteral("AAPL"));
        const auto texts = recordedTexts(panel.get());
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.reads))) << shown(texts);
        EXPECT_FALSE(texts.says(QStringLiteral("Loading"))) << shown(texts);
    }
}

// The attention panel's title is looked up once: it reads in the trader's language with the
// symbol filled in, and the lookup names no miss for it (a translation in a Latin script looked up
// again would be named as an English text without a row).
TEST_F(ResearchPanelWords, TheAttentionTitleIsLookedUpOnce) {
    for (const char* code : {"ja", "ar", "de", "fr"}) {
        SCOPED_TRACE(code);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        serve(backend.service, QString::fromLatin1(WikiBuzzWindow::kPath), &standin::wikiBuzzJson);
        const QString misses = backend.sandbox.root() + QStringLiteral("/misses.txt");
        backend.sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(code));
        const QString title = tr_("ATTENTION BUZZ - %1");
        ASSERT_NE(title, QStringLiteral("ATTENTION BUZZ - %1")) << "the title has its row";
        WikiBuzzWindow panel(nullptr);
        panel.resize(900, 500);
        setSymbol(&panel, QStringLiteral("AAPL"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.live(); }, 60000)) << painted(&panel).toStdString();
        const auto texts = recordedTexts(&panel);
        const QString head = title.section(QStringLiteral("%1"), 0, 0).trimmed();
        EXPECT_TRUE(texts.says(head)) << shown(texts);
        EXPECT_TRUE(texts.says(QStringLiteral("AAPL"))) << shown(texts);
        QFile file(misses);
        const QString missed = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        EXPECT_FALSE(missed.contains(head)) << "looked up again:\n" << missed.toStdString();
        EXPECT_FALSE(missed.contains(QStringLiteral("AAPL"))) << "looked up with the symbol in:\n"
                                                              << missed.toStdString();
    }
}
