// The trade ideas: the feeds' ideas and their scores, the pair signal against a spread worked by
// hand, the volatility regime, the ranking cut at ten, and a click that publishes the row's
// symbol (a pair's first leg) on the symbol bus.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "LocaleScope.h"
#include "briefing/TradeIdeaWindow.h"
#include "core/Translation.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/tests/TextRecorder.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using Idea = TradeIdeaWindow::Idea;

namespace {

QJsonObject doc(const char* key, const QJsonArray& rows) { return QJsonObject{{QLatin1String(key), rows}}; }

// Daily bars of closes, one a day from a fixed Monday.
std::vector<QuorvaneBar> dailyCloses(const std::vector<double>& closes, bool millis = false) {
    std::vector<QuorvaneBar> bars;
    const int64_t start = 1767225600; // 2026-01-01 00:00 UTC
    for (std::size_t i = 0; i < closes.size(); ++i) {
        QuorvaneBar b{};
        b.time = (start + int64_t(i) * 86400 + 72000) * (millis ? 1000 : 1);
        b.open = b.high = b.low = b.close = closes[i];
        bars.push_back(b);
    }
    return bars;
}

// The spread of the hand-worked case: ten days at -1, nine at +1, the last at +3. Mean 0.1,
// population variance (10 * 1.21 + 9 * 0.81 + 8.41) / 20 = 1.39, so z = 2.9 / sqrt(1.39) =
// 2.4597, scored 2.4597 * 20 + 40 = 89.19.
std::vector<double> handSpread() {
    std::vector<double> s(10, -1.0);
    s.insert(s.end(), 9, 1.0);
    s.push_back(3.0);
    return s;
}

// ES and NQ with the hand-worked spread (NQ stamped in milliseconds when asked), VIX moving from
// 20 to `vixLast` over twenty bars.
void ingestIdeas(EngineHandle& engine, double vixLast, bool nqInMillis = false) {
    std::vector<double> a;
    std::vector<double> b;
    for (double s : handSpread()) {
        b.push_back(5000);
        a.push_back(5000 + s);
    }
    engine.ingestBars(EngineHandle::seedForKey("ES"), dailyCloses(a));
    engine.ingestBars(EngineHandle::seedForKey("NQ"), dailyCloses(b, nqInMillis));
    std::vector<double> vix(20, 20.0);
    vix.back() = vixLast;
    engine.ingestBars(EngineHandle::seedForKey("VIX"), dailyCloses(vix));
}

void clearIdeas(EngineHandle& engine) {
    for (const char* s : {"ES", "NQ", "VIX"})
        engine.ingestBars(EngineHandle::seedForKey(s), {});
}

} // namespace

TEST(TradeIdeas, GapperAndEarningsIdeasAreScoredFromTheFeeds) {
    const QList<Idea> gappers = TradeIdeaWindow::gapperIdeas(doc(
        "rows", {QJsonObject{{"symbol", "AAA"}, {"gap_pct", 0.029}}, QJsonObject{{"symbol", "BBB"}, {"gap_pct", 0.03}},
                 QJsonObject{{"symbol", "CCC"}, {"gap_pct", -0.10}}, QJsonObject{{"symbol", ""}, {"gap_pct", 0.2}}}));
    ASSERT_EQ(gappers.size(), 2);
    EXPECT_EQ(gappers[0].symbol, QStringLiteral("BBB"));
    EXPECT_DOUBLE_EQ(gappers[0].score, 54);
    EXPECT_EQ(gappers[0].action, QStringLiteral("LONG break"));
    EXPECT_EQ(gappers[0].trigger, QStringLiteral("gap +3.00%"));
    EXPECT_EQ(gappers[1].action, QStringLiteral("SHORT failure"));
    EXPECT_DOUBLE_EQ(gappers[1].score, 100);

    QJsonArray entries{
        QJsonObject{{"symbol", "ONE"}, {"days_to_report", 1}},
        QJsonObject{
            {"symbol", "FIVEPCT"}, {"days_to_report", 0}, {"implied_move", 0.05}, {"time_of_day", "BEFOREOPEN"}},
        QJsonObject{{"symbol", "CAPPED"}, {"days_to_report", 0}, {"implied_move", 0.2}},
        QJsonObject{{"symbol", "NULLDAYS"}, {"days_to_report", QJsonValue::Null}},
        // Without a day count a row is not known to report today.
        QJsonObject{{"symbol", "NODAYS"}, {"implied_move", 0.1}},
        QJsonObject{{"symbol", "TEXTDAYS"}, {"days_to_report", "0"}},
        QJsonObject{{"symbol", "NOMOVE"}, {"days_to_report", 0}, {"implied_move", QJsonValue::Null}},
        QJsonObject{{"symbol", "D"}, {"days_to_report", 0}},
        QJsonObject{{"symbol", "E"}, {"days_to_report", 0}},
        QJsonObject{{"symbol", "SIXTH"}, {"days_to_report", 0}},
    };
    const QList<Idea> earnings = TradeIdeaWindow::earningsIdeas(doc("entries", entries));
    ASSERT_EQ(earnings.size(), 5);
    EXPECT_EQ(earnings[0].symbol, QStringLiteral("FIVEPCT"));
    EXPECT_DOUBLE_EQ(earnings[0].score, 70);
    EXPECT_EQ(earnings[0].trigger, QStringLiteral("reports today BMO"));
    EXPECT_DOUBLE_EQ(earnings[1].score, 95);
    EXPECT_EQ(earnings[2].symbol, QStringLiteral("NOMOVE"));
    EXPECT_DOUBLE_EQ(earnings[2].score, 60);
    EXPECT_EQ(earnings[2].trigger, QStringLiteral("reports today TBD"));
    for (const Idea& i : earnings)
        EXPECT_NE(i.symbol, QStringLiteral("SIXTH"));
    for (const char* never : {"NODAYS", "TEXTDAYS", "NULLDAYS", "ONE"})
        for (const Idea& i : earnings)
            EXPECT_NE(i.symbol, QLatin1String(never));
}

TEST(TradeIdeas, ThePairSignalIsTheSpreadsZScore) {
    const std::vector<double> spread = handSpread();
    std::vector<double> a;
    std::vector<double> b;
    for (double s : spread) {
        b.push_back(100);
        a.push_back(100 + s);
    }
    Idea idea;
    ASSERT_TRUE(TradeIdeaWindow::pairIdea("ES", "NQ", a, b, &idea));
    EXPECT_EQ(idea.symbol, QStringLiteral("ES/NQ"));
    EXPECT_EQ(idea.trigger, QString::fromUtf8("z = +2.46\u03c3"));
    EXPECT_EQ(idea.action, QStringLiteral("SHORT spread"));
    EXPECT_NEAR(idea.score, 2.9 / std::sqrt(1.39) * 20 + 40, 1e-9);
    // Mirrored, the spread is long.
    ASSERT_TRUE(TradeIdeaWindow::pairIdea("ES", "NQ", b, a, &idea));
    EXPECT_EQ(idea.action, QStringLiteral("LONG spread"));
    // Nineteen points, a flat spread, or |z| below 2 give nothing.
    EXPECT_FALSE(TradeIdeaWindow::pairIdea("ES", "NQ", std::vector<double>(a.begin() + 1, a.end()),
                                           std::vector<double>(b.begin() + 1, b.end()), &idea));
    EXPECT_FALSE(TradeIdeaWindow::pairIdea("ES", "NQ", b, b, &idea));
    std::vector<double> ramp;
    for (int i = 0; i < 20; ++i)
        ramp.push_back(100 + i);
    EXPECT_FALSE(TradeIdeaWindow::pairIdea("ES", "NQ", ramp, b, &idea)) << "z = 1.65 for a straight ramp";
}

// The engine's daily closes of both legs through the shared two-leg start, the VIX regime, and
// the best ten by score.
TEST(TradeIdeas, RankingReadsTheEngineAndKeepsTheBestTen) {
    EngineHandle engine;
    // +5 % of VIX; the second leg stamped in milliseconds still pairs day by day.
    ingestIdeas(engine, 21.0, true);
    QList<Idea> gappers;
    for (int i = 0; i < 10; ++i)
        gappers.append({QStringLiteral("G%1").arg(i), 1, {}, QStringLiteral("LONG break"), {}, 50.0 + i});
    const QList<Idea> ranked = TradeIdeaWindow::rankIdeas(&engine, gappers, {});
    ASSERT_EQ(ranked.size(), 10);
    EXPECT_EQ(ranked[0].symbol, QStringLiteral("ES/NQ"));
    EXPECT_EQ(ranked[1].symbol, QStringLiteral("VIX"));
    EXPECT_EQ(ranked[1].action, QStringLiteral("HEDGE / SHORT-EQ"));
    EXPECT_DOUBLE_EQ(ranked[1].score, 65);
    EXPECT_EQ(ranked.last().symbol, QStringLiteral("G2")) << "the two lowest of twelve drop out";
    for (int i = 1; i < ranked.size(); ++i)
        EXPECT_GE(ranked[i - 1].score, ranked[i].score);

    std::vector<double> vix(20, 20.0);
    vix.back() = 20.0 * 0.951; // -4.9 %: no regime idea
    engine.ingestBars(EngineHandle::seedForKey("VIX"), dailyCloses(vix));
    for (const Idea& i : TradeIdeaWindow::rankIdeas(&engine, {}, {}))
        EXPECT_NE(i.symbol, QStringLiteral("VIX"));
    engine.ingestBars(EngineHandle::seedForKey("VIX"), dailyCloses({30.0}));
    for (const Idea& i : TradeIdeaWindow::rankIdeas(&engine, {}, {}))
        EXPECT_NE(i.symbol, QStringLiteral("VIX")) << "a single bar";
    EXPECT_TRUE(TradeIdeaWindow::rankIdeas(nullptr, gappers, {}).isEmpty()) << "no engine, no list";
    clearIdeas(engine);
}

TEST(TradeIdeas, AClickPublishesTheRowsSymbol) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    EngineHandle engine;
    ingestIdeas(engine, 21.2); // VIX +6 %: scored 70, under the pair's 89
    SymbolBus bus;
    TradeIdeaWindow window(&engine, &bus);
    window.resize(900, 420);
    window.show();
    window.ensureContentCache(1.0);
    ASSERT_EQ(window.listTop(), 66);
    ASSERT_GE(window.ranked().size(), 2);
    QSignalSpy published(&bus, &SymbolBus::symbolChanged);
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(200, 66 + 10));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(published.count(), 0) << "a right click and a click on the header do nothing";
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 66 + 10));
    EXPECT_EQ(bus.symbol(), QStringLiteral("ES")) << "a pair publishes its first leg";
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 66 + 28 + 10));
    EXPECT_EQ(bus.symbol(), QStringLiteral("VIX"));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("TOP IDEAS TODAY")));
    paneltest::picture(&window).save(paneltest::shotPath(QStringLiteral("trade-ideas.png")));
    clearIdeas(engine);
}

// The ideas keep their words in English (the side in the action picks its colour); the list reads
// them in the trader's language: the trigger with its value, the action and the lapse, and the
// report time that is not set yet.
TEST(TradeIdeas, TheListReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    EngineHandle engine;
    ingestIdeas(engine, 21.2); // the pair (SHORT spread) and the volatility regime (HEDGE)
    SymbolBus bus;
    TradeIdeaWindow window(&engine, &bus);
    window.resize(900, 420);
    window.onGappersFetched(QJsonDocument(doc("rows", {QJsonObject{{"symbol", "UP"}, {"gap_pct", 0.0741}},
                                                       QJsonObject{{"symbol", "DN"}, {"gap_pct", -0.0563}}}))
                                .toJson());
    window.onEarningsFetched(
        QJsonDocument(doc("entries", {QJsonObject{{"symbol", "ERN"}, {"days_to_report", 0}}})).toJson());
    window.onTick();
    ASSERT_GE(window.ranked().size(), 5);
    const struct {
        const char* locale;
        QStringList shown;
    } cases[] = {
        {"ja",
         {"ギャップ +7.41%", "ブレイク買い", "失速売り", "日中", "本日決算 時刻未定", "ストラドル / 監視", "決算後",
          "スプレッド売り", "平均回帰", "ボラ局面 +6.0%", "ヘッジ / 株売り", "レジーム転換"}},
        {"ar", {"نظام التقلب", "شراء عند الاختراق", "بيع عند الفشل", "يعلن اليوم الموعد غير محدد", "بعد النتائج"}},
        {"de", {"Gap +7.41%", "LONG Ausbruch", "meldet heute Zeit offen", "Spread SHORT", "Regimewechsel"}},
    };
    const QStringList english = {"LONG break", "SHORT failure", "intraday", "reports today", "TBD",
                                 "post-earnings", "STRADDLE / WATCH", "mean-reversion", "regime shift"};
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        testing_support::TextRecorder recorder(window.width(), window.height());
        {
            QPainter p(&recorder);
            window.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.says(s)) << c.locale << " " << s.toStdString() << ": "
                                       << texts.all().join('|').toStdString();
        for (const QString& e : english)
            EXPECT_FALSE(texts.says(e)) << c.locale << " painted " << e.toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    QStringList actions;
    for (const Idea& idea : window.ranked())
        actions << idea.action;
    EXPECT_TRUE(actions.contains(QStringLiteral("SHORT spread")) && actions.contains(QStringLiteral("LONG break")))
        << "the ideas themselves stay English: " << actions.join('|').toStdString();
    clearIdeas(engine);
}

// On an Arabic desk the list reads from the right: the rank at the right edge, the lapse at the
// left, each idea's ticker right of its trigger; an English desk has them the other way.
TEST(TradeIdeas, AnArabicDeskReadsTheListFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    EngineHandle engine;
    ingestIdeas(engine, 21.2);
    SymbolBus bus;
    TradeIdeaWindow window(&engine, &bus);
    window.resize(900, 420);
    window.onTick();
    ASSERT_GE(window.ranked().size(), 2);
    const QString ticker = window.ranked().first().symbol;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testing_support::RecordedTexts texts = paneltest::recordedTexts(&window);
        const auto centre = [](const testing_support::RecordedText& t) { return t.pos.x() + t.width / 2; };
        const testing_support::RecordedText* rank = nullptr;
        const testing_support::RecordedText* symbol = nullptr;
        for (const testing_support::RecordedText& t : texts.texts()) {
            if (t.pos.y() < 66 || t.pos.y() > 66 + 28)
                continue;
            if (t.text.trimmed() == QLatin1String("1"))
                rank = &t;
            else if (t.text.trimmed() == ticker)
                symbol = &t;
        }
        ASSERT_NE(rank, nullptr) << texts.all().join('|').toStdString();
        ASSERT_NE(symbol, nullptr) << ticker.toStdString();
        EXPECT_EQ(centre(*rank) > window.width() / 2.0, arabic) << "the rank at " << centre(*rank);
        EXPECT_EQ(centre(*rank) > centre(*symbol), arabic) << "the rank before the ticker";
    }
    clearIdeas(engine);
}

// A cell longer in the trader's language than its column takes a smaller size and, if still too
// long, is cut at its end: every text of a row stays inside its own column.
TEST(TradeIdeas, LongerWordsStayInsideTheirColumns) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    EngineHandle engine;
    ingestIdeas(engine, 21.2); // the regime idea: "HEDGE / AKTIEN SHORT" in German
    SymbolBus bus;
    TradeIdeaWindow window(&engine, &bus);
    window.resize(900, 420);
    window.onEarningsFetched(
        QJsonDocument(doc("entries", {QJsonObject{{"symbol", "ERN"}, {"days_to_report", 0}}})).toJson());
    window.onTick();
    // The columns' extents: #, score, ticker, kind, trigger, action, expiry from x 10, mirrored
    // about the panel's middle on an Arabic desk.
    const int widths[] = {30, 70, 110, 100, 180, 160, 130};
    for (const char* code : {"de", "ar"}) {
        setCurrentLocale(QString::fromLatin1(code));
        testing_support::TextRecorder recorder(window.width(), window.height());
        {
            QPainter p(&recorder);
            window.paintContentOnto(p);
        }
        int checked = 0;
        for (const testing_support::RecordedText& t : recorder.snapshot().texts()) {
            if (t.pos.y() < 66 || t.pos.y() > 66 + 28 * 10)
                continue;
            const bool mirrored = qstrcmp(code, "ar") == 0;
            int from = 10;
            for (const int w : widths) {
                const int left = mirrored ? window.width() - from - w : from;
                if (t.pos.x() + 0.5 >= left && t.pos.x() < left + w) {
                    EXPECT_LE(t.pos.x() + t.width, left + w + 0.5) << code << " " << t.text.toStdString();
                    ++checked;
                    break;
                }
                from += w;
            }
        }
        EXPECT_GT(checked, 10) << code;
    }
}
