// The filing screener against a loopback service answering from the stand-in's universe: the
// chip ring and the sort captions send the screen, sort and direction they should (read from
// the request log), the service's order is kept, cells format by column, and a row click
// publishes its ticker on a real symbol bus.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include <memory>

#include "LocaleScope.h"
#include "FilingsTestKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/StockScreenerWindow.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::filingstest;
using namespace quorvane::paneltest;

namespace {

class StockScreener : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kFilingsNowMs;
        applyTheme(Theme::Dark);
        ASSERT_TRUE(backend.started);
        serveCompanies(backend.service);
        screener = std::make_unique<StockScreenerWindow>(nullptr, &bus);
        shortRetries(screener.get());
        screener->resize(1100, 640);
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    // The query of the latest request.
    QUrlQuery lastQuery() const {
        const auto requests = backend.service.requestsFor(QStringLiteral("/api/panels/stock-screener"));
        return requests.isEmpty() ? QUrlQuery() : QUrlQuery(QUrl(requests.last().target));
    }
    BackendOnLoopback backend;
    SymbolBus bus;
    std::unique_ptr<StockScreenerWindow> screener;
};

void repaint(StockScreenerWindow* w) {
    QImage img(w->size(), QImage::Format_RGB32);
    QPainter p(&img);
    w->paintContentOnto(p);
}

TEST_F(StockScreener, ChipRingAndSortCaptionsSendTheirQuery) {
    ASSERT_TRUE(answerAfter(screener.get(), [&] { screener->show(); }));
    repaint(screener.get());
    QUrlQuery q = lastQuery();
    EXPECT_EQ(q.queryItemValue("screen"), QString());
    EXPECT_EQ(q.queryItemValue("sort"), QStringLiteral("revenue"));
    EXPECT_EQ(q.queryItemValue("dir"), QStringLiteral("desc"));
    EXPECT_EQ(q.queryItemValue("limit"), QStringLiteral("120"));
    ASSERT_EQ(screener->screens().size(), 4);
    EXPECT_EQ(screener->screenLabel(), QStringLiteral("All filers"));
    EXPECT_EQ(screener->rows().size(), 120);

    const auto chipRight = [&] { return QPoint(screener->chipRect().right() - 2, screener->chipRect().center().y()); };
    const auto chipLeft = [&] { return QPoint(screener->chipRect().left() + 2, screener->chipRect().center().y()); };
    // No screen -> right half: the first; left half from the first: back to none; left from
    // none: the last.
    const struct {
        bool right;
        const char* screen;
    } ring[] = {{true, "quality"}, {true, "growth"}, {false, "quality"}, {false, ""}, {false, "distress"}, {true, ""}};
    for (const auto& step : ring) {
        SCOPED_TRACE(step.screen);
        ASSERT_TRUE(answerAfter(screener.get(), [&] { press(screener.get(), step.right ? chipRight() : chipLeft()); }));
        repaint(screener.get());
        EXPECT_EQ(lastQuery().queryItemValue("screen"), QString::fromUtf8(step.screen));
        EXPECT_EQ(screener->screenKey(), QString::fromUtf8(step.screen));
    }

    // Sorting: the sort column flips its direction; another column sorts descending.
    ASSERT_GE(screener->columnRects().size(), 12);
    const struct {
        int column;
        const char* sort;
        const char* dir;
    } sorts[] = {{0, "revenue", "asc"},
                 {0, "revenue", "desc"},
                 {2, "grossMargin", "desc"},
                 {2, "grossMargin", "asc"},
                 {9, "currentRatio", "desc"}};
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.sort);
        ASSERT_TRUE(
            answerAfter(screener.get(), [&] { press(screener.get(), screener->columnRects().at(s.column).center()); }));
        repaint(screener.get());
        EXPECT_EQ(lastQuery().queryItemValue("sort"), QString::fromUtf8(s.sort));
        EXPECT_EQ(lastQuery().queryItemValue("dir"), QString::fromUtf8(s.dir));
    }
    // The service's order is the display order: current ratio descending.
    for (int i = 1; i < screener->rows().size(); ++i) {
        const double a = screener->rows().at(i - 1).currentRatio;
        const double b = screener->rows().at(i).currentRatio;
        if (!std::isnan(a) && !std::isnan(b)) {
            EXPECT_GE(a, b);
        }
    }
    // F and Z are not sortable: nothing is asked.
    const int before = int(backend.service.requestsFor(QStringLiteral("/api/panels/stock-screener")).size());
    press(screener.get(), screener->columnRects().at(10).center());
    press(screener.get(), screener->columnRects().at(11).center());
    EXPECT_FALSE(requestOnTheWire(screener.get()));
    EXPECT_EQ(int(backend.service.requestsFor(QStringLiteral("/api/panels/stock-screener")).size()), before);
}

// On an Arabic desk the columns read from the right, and a click on a head sorts the column
// drawn there, not the one that stands there on an English desk.
TEST_F(StockScreener, OnAnArabicDeskAClickOnAHeadSortsTheColumnDrawnThere) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    ASSERT_TRUE(answerAfter(screener.get(), [&] { screener->show(); }));
    const auto texts = recordedTexts(screener.get());
    const auto* sym = texts.find(tr_("SYM"));
    const auto* growth = texts.find(trShown(QStringLiteral("GROWTH")));
    ASSERT_TRUE(sym && growth) << texts.all().join('|').toStdString();
    EXPECT_GT(sym->pos.x(), screener->width() / 2.0) << "the first column at the right";
    const QPoint at(int(growth->pos.x() + growth->width / 2), int(growth->pos.y()) - 4);
    ASSERT_TRUE(answerAfter(screener.get(), [&] { press(screener.get(), at); }));
    EXPECT_EQ(lastQuery().queryItemValue("sort"), QStringLiteral("revenueGrowth"));
}

TEST_F(StockScreener, ARowClickWalksTheDeskToItsTicker) {
    ASSERT_TRUE(answerAfter(screener.get(), [&] { screener->show(); }));
    repaint(screener.get());
    ASSERT_FALSE(screener->rowRects().isEmpty());
    const int row = 2;
    move(screener.get(), screener->rowRects().at(row).center());
    EXPECT_EQ(screener->hoveredRow(), row);
    EXPECT_EQ(screener->cursor().shape(), Qt::PointingHandCursor);
    press(screener.get(), screener->rowRects().at(row).center());
    EXPECT_EQ(bus.symbol(), screener->rows().at(row).ticker);
    // Rows past the panel's height are neither painted nor clickable.
    EXPECT_LT(screener->rowRects().size(), screener->rows().size());
    EXPECT_LE(screener->rowRects().last().bottom(), screener->height() - 17);
}

TEST_F(StockScreener, CellsFormatByColumn) {
    screener->onRows(R"({"rows":[
        {"ticker":"BANK","name":"A Bancorp","revenue":null,"grossMargin":"n/a","fcf":-2500000000,"debtToEquity":-0.5},
        {"ticker":"GRW","name":"Grower","revenue":1000000000,"revenueGrowth":12.34,"fScore":8}]})");
    const auto texts = recordedTexts(screener.get());
    const auto* fcf = texts.find(QStringLiteral("\u2212") + dense::fmtCompactDollars(2.5e9));
    ASSERT_NE(fcf, nullptr) << texts.all().join('|').toStdString();
    EXPECT_EQ(fcf->colour, kShort);
    const auto* de = texts.find(QStringLiteral("\u22120.50"));
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->colour, kTextMuted);
    const auto* growth = texts.find(QStringLiteral("12.3"));
    ASSERT_NE(growth, nullptr);
    EXPECT_EQ(growth->colour, kLong);
    const auto* dash = texts.find(QStringLiteral("\u2014"));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->colour, kTextDimmed);
    EXPECT_TRUE(texts.says(QStringLiteral("REVENUE \u2193")));
    EXPECT_TRUE(texts.says(QStringLiteral("All filers")));

    // At the minimum width the company column is 92 wide and the columns start at 160.
    screener->resize(820, 400);
    repaint(screener.get());
    EXPECT_EQ(screener->columnRects().first().left(), 160);

    screener->onRows("[]");
    EXPECT_TRUE(paints(screener.get(), QStringLiteral("GRW"))) << "rows stay through bad json";
    EXPECT_TRUE(paints(screener.get(), QStringLiteral("STALE")));
    screener->onRows("{}");
    EXPECT_TRUE(paints(screener.get(), QStringLiteral("Building the universe from SEC filings")));
}

// A figure that writes as zero is painted as zero: a growth of -0.04 % showed "\u22120.0" in the
// decline's red, a loss where the table shows none.
TEST_F(StockScreener, AFigureThatWritesAsZeroCarriesNoSign) {
    screener->onRows(R"({"rows":[{"ticker":"FLAT","name":"Flat Co","revenueGrowth":-0.04,"roe":0.04}]})");
    const auto texts = recordedTexts(screener.get());
    EXPECT_FALSE(texts.contains(QStringLiteral("\u22120.0"))) << texts.all().join('|').toStdString();
    int zeros = 0;
    for (const auto& t : texts.texts())
        if (t.text == QLatin1String("0.0")) {
            ++zeros;
            EXPECT_EQ(t.colour, kLong);
        }
    EXPECT_EQ(zeros, 2) << texts.all().join('|').toStdString();
}

// Counts the reply lacks (left out, null, a text, below zero) read as the missing mark: "0 of 0
// filers match" over a table of matches said the screen matched nothing in an empty universe.
TEST_F(StockScreener, CountsTheReplyLacksReadAsMissingNotNone) {
    const char* const lacking[] = {"", R"(,"matched":null,"universe":null)", R"(,"matched":"n/a","universe":"n/a")",
                                   R"(,"matched":-1,"universe":-5)"};
    for (const char* counts : lacking) {
        SCOPED_TRACE(counts);
        screener->onRows(QByteArray(R"({"rows":[{"ticker":"GRW","name":"Grower","revenue":1000000000}])") + counts + "}");
        const QString all = recordedTexts(screener.get()).all().join('|');
        EXPECT_TRUE(all.contains(QStringLiteral("\u2014 of \u2014 filers match"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("0 of 0"))) << all.toStdString();
    }
    screener->onRows(R"({"rows":[{"ticker":"GRW","name":"Grower","revenue":1000000000}],"matched":12,"universe":320})");
    const QString all = recordedTexts(screener.get()).all().join('|');
    EXPECT_TRUE(all.contains(QStringLiteral("12 of 320 filers match"))) << all.toStdString();
}

} // namespace

// The period line keeps the filers' period codes and reads its own words in the trader's
// language, and it follows a switch of language without a new reply.
TEST_F(StockScreener, ThePeriodLineReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    screener->onRows(R"({"rows":[{"ticker":"GRW","name":"Grower","revenue":1000000000}],"matched":1,"universe":320,
        "period":{"durations":"CY2025 TTM","prior":"CY2024 TTM","instants":"CY2025Q4I"}})");
    const struct {
        const char* code;
        const char* line;
    } cases[] = {
        {"ja", "CY2025 TTM \u5bfe CY2024 TTM \u00b7 \u8cb8\u501f\u5bfe\u7167\u8868 CY2025Q4I"},
        {"de", "CY2025 TTM gg\u00fc. CY2024 TTM \u00b7 Bilanz CY2025Q4I"},
        {"en", "CY2025 TTM vs CY2024 TTM \u00b7 balance sheet CY2025Q4I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        const auto texts = recordedTexts(screener.get());
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.line))) << texts.all().join('|').toStdString();
        if (QLatin1String(c.code) != QLatin1String("en")) {
            EXPECT_FALSE(texts.says(QStringLiteral("balance sheet"))) << texts.all().join('|').toStdString();
        }
    }
}
