// The analytics page on a sandboxed journal, offscreen: board switching and the lazy recompute
// from one copy of the book, sort clicks, series chips and month arrows through their hit areas,
// every board by pixels in both themes (pictures saved when QUORVANE_ANALYTICS_SHOT_DIR is set), and
// the tag column's name order as German and Japanese read it.
#include "LocaleScope.h"
#include "journal/window/JournalPeriod.h"
#include "AnalyticsTestKit.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/JournalTagPalette.h"
#include "journal/LevelsBoardSource.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "render/tests/TextRecorder.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::analyticstest;
using quorvane::journaltest::StoreWorld;

namespace {

// The store as the view reads it, counting every copy of the book taken out of it.
class AvCountingStore : public TradeStore {
public:
    using TradeStore::TradeStore;
    QList<RoundTripTrade> trades(const TradeFilter& filter) const override {
        ++copies;
        return TradeStore::trades(filter);
    }
    mutable int copies = 0;
};

TradeFilter avAll() { return TradeFilter{}; }

const JournalAnalyticsView::Hit* avHit(const JournalAnalyticsView& v, int kind, int value) {
    for (const auto& h : v.hits())
        if (h.kind == kind && h.value == value)
            return &h;
    return nullptr;
}

void avClick(JournalAnalyticsView& v, const QPoint& at) {
    QTest::mouseClick(&v, Qt::LeftButton, {}, at);
    v.grab(); // the next paint records the new hit areas
}

// A fill board fed with the self-test's recorded books: bids at 5000 on even jobs and 5008.25
// on odd ones, a quarter wide, one every second across the window.
QByteArray avWindow(qint64 fillMs, double bid) {
    QJsonArray snaps;
    for (qint64 t = fillMs - 3000; t <= fillMs + 60000; t += 1000)
        snaps.append(QJsonObject{{"t", double(t)},
                                 {"bids", QJsonArray{QJsonObject{{"p", bid}, {"s", 5}}}},
                                 {"asks", QJsonArray{QJsonObject{{"p", bid + 0.25}, {"s", 5}}}}});
    return QJsonDocument(QJsonObject{{"snapshots", snaps}}).toJson(QJsonDocument::Compact);
}

// The minutes after an entry: a quiet entry minute, then the target a tick through (every third
// trade), the stop (the next) or neither (the rest).
QByteArray avBars(const RoundTripTrade& t, int i) {
    const double entry = t.avgEntryPx();
    const double tick = t.symbol == QLatin1String("AAPL") ? 0.01 : 0.25;
    const bool isLong = t.entryFills.first().qty > 0;
    const double d = isLong ? 1 : -1;
    const double level = i % 3 == 0 ? t.plannedTarget + d * tick : i % 3 == 1 ? t.plannedStop - d * tick : entry;
    QJsonArray bars;
    for (int k = 0; k < 4; ++k) {
        const double reach = k == 2 ? level : entry + d * tick;
        bars.append(QJsonObject{{"time", double(t.openMs / 60000 * 60 + 60 * k)},
                                {"open", entry},
                                {"high", std::max(entry, reach) + tick * 0.1},
                                {"low", std::min(entry, reach) - tick * 0.1},
                                {"close", entry}});
    }
    return QJsonDocument(QJsonObject{{"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

LevelsBoardData avLevels() {
    LevelsBoardData d;
    d.available = true;
    const auto card = [](int kind, const char* symbol, int levels, int touches, int held, int broke, double react) {
        LevelScorecard c;
        c.kind = kind;
        c.symbol = QString::fromLatin1(symbol);
        c.levelCount = levels;
        c.totalTouches = touches;
        c.respectedCount = held;
        c.brokenCount = broke;
        const int decided = held + broke;
        c.respectRate = decided ? held * 100.0 / decided : std::nan("");
        c.breakRate = decided ? broke * 100.0 / decided : std::nan("");
        c.avgReactionTicks = react;
        c.scoredSinceMs = QDateTime(QDate(2024, 5, 2), QTime(12, 0)).toMSecsSinceEpoch();
        return c;
    };
    d.byKind = {card(0, "", 2, 12, 7, 3, 5.2), card(1, "", 1, 6, 3, 3, 3.0), card(2, "", 1, 1, 1, 0, 4.0)};
    d.bySymbol = {card(-1, "ES", 3, 15, 8, 4, 4.8), card(-1, "NQ", 1, 4, 2, 2, 4.0)};
    d.reactions.buckets = {1, 1, 3, 2, 0, 1};
    d.reactions.zeroReaction = 7;
    DecayBucket a, b, c, e;
    a.label = QStringLiteral("<1d");
    a.touchCount = 7;
    a.respectedCount = 4;
    a.brokenCount = 2;
    a.respectRate = 66.7;
    b.label = QStringLiteral("1-7d");
    b.touchCount = 3;
    b.respectedCount = 3;
    c.label = QStringLiteral("7-30d");
    c.touchCount = 3;
    c.respectedCount = 3;
    c.brokenCount = 0;
    e.label = QStringLiteral(">30d");
    e.touchCount = 6;
    e.respectedCount = 3;
    e.brokenCount = 3;
    e.respectRate = 50;
    d.decay = {a, b, c, e};
    d.best.kind = 0;
    d.best.respectRate = 70;
    d.best.decided = 10;
    d.levelPrices = {{QStringLiteral("ES"), {5300.0, 5290.0}}};
    return d;
}

// The seeded journal's analytics view at the desk's size, read on an English desk and then on an
// Arabic one (which reads from the right); the desk is English again after it.
constexpr int kAvDeskWidth = 1400;
void avSeededViewOnEachDesk(const std::function<void(JournalAnalyticsView& view, bool arabic)>& read) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    akSeed(w);
    akOnEnglishThenArabic([&](bool arabic) {
        JournalAnalyticsView view(*w.store);
        view.resize(kAvDeskWidth, 760);
        read(view, arabic);
    });
}

} // namespace

TEST(AnalyticsView, BoardsSwitchAndRecomputeLazilyFromOneCopyOfTheBook) {
    StoreWorld w;
    akSeed(w);
    JournalDb db(w.path);
    AvCountingStore store(db);
    JournalAnalyticsView view(store);
    EXPECT_EQ(view.minimumSize(), QSize(860, 540));
    view.resize(860, 540);
    EXPECT_EQ(view.recomputeCount(), 0) << "nothing is computed before the first paint";
    store.copies = 0;
    view.grab();
    EXPECT_EQ(view.recomputeCount(), 1);
    EXPECT_EQ(store.copies, 1) << "every overview figure from one filtered copy";
    view.grab();
    EXPECT_EQ(view.recomputeCount(), 1) << "a second paint reads the cache";
    const struct {
        int board;
        int shown;
        bool recomputes;
    } switches[] = {{7, 0, false}, {-1, 0, false}, {0, 0, false}, {3, 3, false}, {2, 2, true},
                    {2, 2, false}, {4, 4, false},  {1, 1, false}, {2, 2, true}};
    for (const auto& s : switches) {
        const int before = view.recomputeCount();
        view.setBoardMode(s.board);
        EXPECT_EQ(view.boardMode(), s.shown) << s.board;
        view.grab();
        EXPECT_EQ(view.recomputeCount() - before, s.recomputes ? 1 : 0) << "board " << s.board;
    }
    store.copies = 0;
    view.setFilter(avAll(), QStringLiteral("ALL"));
    view.setBoardMode(0);
    view.grab();
    EXPECT_EQ(store.copies, 1);
    // After a filter change while board 3 shows, entering the fill board builds once.
    view.setBoardMode(3);
    view.setFilter(avAll(), QStringLiteral("ALL"));
    view.setFetchesSuppressed(true);
    const int generation = view.fillGeneration();
    view.setBoardMode(5);
    EXPECT_EQ(view.fillGeneration(), generation + 1);
    view.setBoardMode(3);
    view.setBoardMode(5);
    EXPECT_EQ(view.fillGeneration(), generation + 1) << "no new filter, no new build";
    EXPECT_EQ(view.scopeLabel(), QStringLiteral("ALL"));
}

TEST(AnalyticsView, SortChipsAndMonthArrowsThroughTheirHitAreas) {
    StoreWorld w;
    akSeed(w);
    JournalAnalyticsView view(*w.store);
    view.resize(1100, 620);
    view.grab();
    // Sorting by tag: the NET header flips; the name column starts A to Z.
    ASSERT_NE(avHit(view, JournalAnalyticsView::TagSort, 3), nullptr);
    EXPECT_TRUE(view.sortState(JournalAnalyticsView::TagSort).descending);
    avClick(view, avHit(view, JournalAnalyticsView::TagSort, 3)->rect.center());
    EXPECT_EQ(view.sortState(JournalAnalyticsView::TagSort).column, 3);
    EXPECT_FALSE(view.sortState(JournalAnalyticsView::TagSort).descending);
    avClick(view, avHit(view, JournalAnalyticsView::TagSort, 0)->rect.center());
    EXPECT_EQ(view.sortState(JournalAnalyticsView::TagSort).column, 0);
    EXPECT_FALSE(view.sortState(JournalAnalyticsView::TagSort).descending) << "names start ascending";
    avClick(view, avHit(view, JournalAnalyticsView::TagSort, 0)->rect.center());
    EXPECT_TRUE(view.sortState(JournalAnalyticsView::TagSort).descending);
    avClick(view, avHit(view, JournalAnalyticsView::SymbolSort, 1)->rect.center());
    EXPECT_EQ(view.sortState(JournalAnalyticsView::SymbolSort).column, 1);
    EXPECT_TRUE(view.sortState(JournalAnalyticsView::SymbolSort).descending) << "a figure starts largest first";

    // Series chips: ALL off and on, a tag removed and appended again.
    ASSERT_GE(view.equityTagCandidates().size(), 3);
    EXPECT_EQ(view.equitySelection(), view.equityTagCandidates().mid(0, 3)) << "seeded with the three most traded";
    avClick(view, avHit(view, JournalAnalyticsView::SeriesChip, -1)->rect.center());
    EXPECT_FALSE(view.showAllCurve());
    ASSERT_NE(avHit(view, JournalAnalyticsView::SeriesChip, -2), nullptr) << "mistakes were tagged";
    avClick(view, avHit(view, JournalAnalyticsView::SeriesChip, -2)->rect.center());
    EXPECT_FALSE(view.showExMistakesCurve());
    const int first = view.equityTagCandidates().first();
    avClick(view, avHit(view, JournalAnalyticsView::SeriesChip, first)->rect.center());
    EXPECT_FALSE(view.equitySelection().contains(first));
    avClick(view, avHit(view, JournalAnalyticsView::SeriesChip, first)->rect.center());
    EXPECT_EQ(view.equitySelection().last(), first) << "appended again";
    EXPECT_GT(view.mistakesCost().count, 0);
    EXPECT_LT(view.mistakesCost().cost, 0);

    // Month arrows: the calendar follows the last trading day until an arrow pins it.
    EXPECT_EQ(view.calendarMonth(), QDate(2024, 6, 1));
    avClick(view, avHit(view, JournalAnalyticsView::PrevMonth, 0)->rect.center());
    EXPECT_EQ(view.calendarMonth(), QDate(2024, 5, 1));
    EXPECT_TRUE(view.calendarPinned());
    view.setFilter(avAll(), QStringLiteral("ALL"));
    view.grab();
    EXPECT_EQ(view.calendarMonth(), QDate(2024, 5, 1)) << "pinned across filter changes";
    for (int i = 0; i < 5; ++i)
        avClick(view, avHit(view, JournalAnalyticsView::PrevMonth, 0)->rect.center());
    EXPECT_EQ(view.calendarMonth(), QDate(2023, 12, 1)) << "January steps back into the previous year";
    avClick(view, avHit(view, JournalAnalyticsView::NextMonth, 0)->rect.center());
    EXPECT_EQ(view.calendarMonth(), QDate(2024, 1, 1));

    // An empty area reaches the base class and changes nothing.
    const int hits = int(view.hits().size());
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() - 6, view.height() - 3));
    EXPECT_EQ(int(view.hits().size()), hits);
    EXPECT_EQ(view.calendarMonth(), QDate(2024, 1, 1));

    // Board 2's tables sort by their own hit kinds.
    setLevelsBoardSource(avLevels);
    view.setBoardMode(2);
    view.grab();
    ASSERT_NE(avHit(view, JournalAnalyticsView::LevelKindSort, 3), nullptr);
    avClick(view, avHit(view, JournalAnalyticsView::LevelKindSort, 3)->rect.center());
    EXPECT_EQ(view.sortState(JournalAnalyticsView::LevelKindSort).column, 3);
    avClick(view, avHit(view, JournalAnalyticsView::LevelSymbolSort, 2)->rect.center());
    EXPECT_FALSE(view.sortState(JournalAnalyticsView::LevelSymbolSort).descending);
    setLevelsBoardSource({});
}

TEST(AnalyticsView, FormattersAndSorting) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fmtSignedWhole(1234.4), QStringLiteral("+$1,234"));
    EXPECT_EQ(fmtSignedWhole(-56.5), QStringLiteral("-$57"));
    EXPECT_EQ(fmtSignedWhole(0), QStringLiteral("$0"));
    EXPECT_EQ(fmtSignedWhole(-0.4), QStringLiteral("$0")) << "a loss that does not show";
    EXPECT_EQ(fmtSignedWhole(0.4), QStringLiteral("$0"));
    EXPECT_EQ(fmtR(0.004), QStringLiteral("0.00R")) << "a gain that does not show";
    EXPECT_EQ(fmtSignedWhole(150000), QStringLiteral("+$150K"));
    EXPECT_EQ(fmtR(1.25), QStringLiteral("+1.25R"));
    EXPECT_EQ(fmtR(-0.5), QStringLiteral("-0.50R"));
    EXPECT_EQ(fmtR(0), QStringLiteral("0.00R"));
    EXPECT_EQ(fmtR(std::nan("")), QStringLiteral("—"));
    EXPECT_TRUE(fmtSignedCompact(1200).startsWith(QLatin1Char('+')));
    EXPECT_TRUE(fmtSignedCompact(-1200).startsWith(QLatin1Char('-')));

    QList<EdgeRow> rows;
    const struct {
        const char* name;
        int trades;
        double net, avgR;
    } seed[] = {{"b", 5, 100, 1.0}, {"a", 9, 100, std::nan("")}, {"c", 2, -40, -0.5}, {"d", 3, 250, std::nan("")}};
    for (const auto& s : seed) {
        EdgeRow r;
        r.label = QString::fromLatin1(s.name);
        r.trades = s.trades;
        r.net = s.net;
        r.avgR = s.avgR;
        rows << r;
    }
    const auto order = [](const QList<EdgeRow>& list) {
        QString s;
        for (const EdgeRow& r : list)
            s += r.label;
        return s.toStdString();
    };
    QList<EdgeRow> byNet = rows;
    JournalAnalyticsView::sortRows(&byNet, 3, true);
    EXPECT_EQ(order(byNet), "dbac") << "equal nets keep the store's order";
    JournalAnalyticsView::sortRows(&byNet, 3, false);
    EXPECT_EQ(order(byNet), "cbad");
    QList<EdgeRow> byR = rows;
    JournalAnalyticsView::sortRows(&byR, 4, false);
    EXPECT_EQ(order(byR), "cbad") << "rows without R come last ascending";
    JournalAnalyticsView::sortRows(&byR, 4, true);
    EXPECT_EQ(order(byR), "bcad") << "and descending";
    QList<EdgeRow> byName = rows;
    JournalAnalyticsView::sortRows(&byName, 0, false);
    EXPECT_EQ(order(byName), "abcd");
    JournalAnalyticsView::sortRows(&byName, 1, true);
    EXPECT_EQ(order(byName), "abdc");

    QList<LevelScorecard> cards;
    for (const auto& [symbol, touches, rate] :
         {std::tuple{"ES", 15, 60.0}, std::tuple{"NQ", 4, std::nan("")}, std::tuple{"CL", 9, 60.0}}) {
        LevelScorecard c;
        c.symbol = QString::fromLatin1(symbol);
        c.totalTouches = touches;
        c.respectRate = rate;
        cards << c;
    }
    JournalAnalyticsView::sortLevelScorecards(&cards, 3, true, false);
    EXPECT_EQ(cards[0].symbol, QStringLiteral("ES")) << "equal rates: more touches first";
    EXPECT_EQ(cards[2].symbol, QStringLiteral("NQ")) << "an unknown rate sorts last descending";
    JournalAnalyticsView::sortLevelScorecards(&cards, 3, false, false);
    EXPECT_EQ(cards[0].symbol, QStringLiteral("NQ"));
    EXPECT_EQ(cards[1].symbol, QStringLiteral("ES")) << "more touches first also ascending";
    JournalAnalyticsView::sortLevelScorecards(&cards, 0, false, false);
    EXPECT_EQ(cards[0].symbol, QStringLiteral("CL"));
}

// Every board, painted over the seeded journal, in the dark and the light theme.
TEST(AnalyticsView, EveryBoardByPixelsInBothThemes) {
    ThemeRestorer restore;
    StoreWorld w;
    akSeed(w);
    setLevelsBoardSource(avLevels);
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        const char* themeName = theme == Theme::Dark ? "dark" : "light";
        JournalAnalyticsView view(*w.store);
        view.resize(1100, 620);
        view.setFetchesSuppressed(true);
        view.setPlanFetchSuppressed(true);
        view.setFilter(avAll(), QStringLiteral("ALL"));
        const int W = 1100, H = 620;
        const int L = int((W - 12) * 0.58), T = int((H - 12) * 0.47);

        QImage img = view.grab().toImage();
        akSave(img, QStringLiteral("analytics-overview-%1.png").arg(QLatin1String(themeName)));
        EXPECT_EQ(img.pixelColor(2, 2), kBg) << themeName;
        EXPECT_GT(akCount(img, QRect(6, 45, L - 4, T - 45), kTextSecondary, 40), 20) << "the ALL curve: " << themeName;
        // The best day of the month at the full tint; green and red days both drawn.
        const QRect calendar(L + 8, 4, W - L - 12, T);
        EXPECT_GT(akCount(img, calendar, akOver(kBgCard, kLong, 125), 10), 30) << themeName;
        EXPECT_GT(akCount(img, calendar, akOver(kBgCard, kShort, 40), 40) +
                      akCount(img, calendar, akOver(kBgCard, kShort, 80), 40),
                  30)
            << "a red day: " << themeName;
        const QRect rBoard(L + 8, T + 8, W - L - 12, H - T - 12);
        EXPECT_GT(akCount(img, rBoard, akOver(kBg, kLong, 130), 10), 20) << "winning R bars: " << themeName;
        EXPECT_GT(akCount(img, rBoard, akOver(kBg, kShort, 130), 10), 20) << "losing R bars: " << themeName;
        const QRect tagTable(4, T + 8, (L - 4) / 2, H - T - 12);
        EXPECT_GT(akCount(img, tagTable, QColor::fromRgb(kJournalTagPalette[4]), 60), 10) << "Breakout's colour";

        const struct {
            int board;
            const char* name;
            QColor mark; // a colour the board must show
            int tolerance;
        } boards[] = {
            {1, "setups", QColor::fromRgb(kJournalTagPalette[8]), 60},
            {2, "levels", akOver(kBg, kAccent, 130), 14},
            {3, "exits", akOver(kBg, kAccent, 130), 14},
            {4, "regime", kLong, 60},
        };
        for (const auto& b : boards) {
            view.setBoardMode(b.board);
            img = view.grab().toImage();
            akSave(img, QStringLiteral("analytics-%1-%2.png").arg(QLatin1String(b.name), QLatin1String(themeName)));
            EXPECT_EQ(img.pixelColor(1, H - 1), kBg) << b.name;
            EXPECT_GT(akCount(img, QRect(4, 20, W - 8, H - 40), b.mark, b.tolerance), 15) << b.name << " " << themeName;
        }

        // The fill board, fed the recorded books it would fetch.
        view.setBoardMode(5);
        img = view.grab().toImage();
        akSave(img, QStringLiteral("analytics-fills-pending-%1.png").arg(QLatin1String(themeName)));
        for (int i = 0; i < view.fillJobs().size(); ++i) {
            const auto& job = view.fillJobs()[i];
            if (!job.bookRoot.isEmpty())
                view.onFillWindowFetched(view.fillGeneration(), i,
                                         avWindow(job.fill.unixMs, job.fill.price - (i % 2 ? 0.25 : 0.5)));
        }
        EXPECT_GT(view.fillQuality().graded, 10);
        img = view.grab().toImage();
        akSave(img, QStringLiteral("analytics-fills-%1.png").arg(QLatin1String(themeName)));
        EXPECT_GT(akCount(img, QRect(4, 120, W - 8, H - 150), kShort, 60), 20) << "what the fills paid";

        view.setBoardMode(6);
        for (int i = 0; i < view.planJobs().size(); ++i)
            view.onPlanBarsFetched(view.planGeneration(), i, avBars(view.planJobs()[i].trade, i));
        EXPECT_GT(view.planSummary().considered, 5);
        img = view.grab().toImage();
        akSave(img, QStringLiteral("analytics-plan-%1.png").arg(QLatin1String(themeName)));
        EXPECT_GT(akCount(img, QRect(4, 120, W - 8, H - 150), kLong, 60) +
                      akCount(img, QRect(4, 120, W - 8, H - 150), kShort, 60),
                  20);
    }
    setLevelsBoardSource({});
}

TEST(AnalyticsView, EmptyStatesSayWhatIsMissing) {
    ThemeRestorer restore;
    applyTheme(Theme::Dark);
    StoreWorld w;
    setLevelsBoardSource({});
    JournalAnalyticsView view(*w.store);
    view.resize(900, 560);
    view.setFetchesSuppressed(true);
    view.setPlanFetchSuppressed(true);
    for (int board = 0; board <= 6; ++board) {
        view.setBoardMode(board);
        const QImage img = view.grab().toImage();
        akSave(img, QStringLiteral("analytics-empty-%1.png").arg(board));
        // Only the chips, banners and muted notes: no gain or loss colour anywhere.
        const QRect aboveFooter = img.rect().adjusted(0, 0, 0, -20); // the legend's swatches stand below
        EXPECT_EQ(akCount(img, aboveFooter, kLong, 20), 0) << board;
        EXPECT_EQ(akCount(img, aboveFooter, kShort, 20), 0) << board;
        EXPECT_GT(akCount(img, img.rect(), kTextMuted, 60), 20) << "the note of board " << board;
    }
    EXPECT_EQ(view.hits().size(), 0) << "the plan board records no hits";
    view.setBoardMode(0);
    view.grab();
    EXPECT_NE(avHit(view, JournalAnalyticsView::SeriesChip, -1), nullptr) << "the ALL chip without trades";
    EXPECT_EQ(avHit(view, JournalAnalyticsView::SeriesChip, -2), nullptr);
    EXPECT_EQ(avHit(view, JournalAnalyticsView::TagSort, 3), nullptr) << "an empty table has no header hits";
    EXPECT_EQ(view.calendarMonth(), QDate(journalToday().year(), journalToday().month(), 1));
}

// A range whose closed trades carry no tag: the tag table says so beside the symbol table that
// lists them, where it said "no closed trades in range"; a range with no trade says that.
TEST(AnalyticsView, TheTagTableSaysTheRangesTradesCarryNoTag) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    const qint64 at = QDateTime(akDay(0), QTime(10, 0)).toMSecsSinceEpoch();
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, at) && w.fill("ES", "SELL", 1, 5004, at + 60000));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 20000, at + 120000) && w.fill("NQ", "BUY", 1, 20010, at + 180000));
    StoreWorld none;
    const struct {
        StoreWorld* book;
        const char* locale;
        const char* says;
        const char* never;
    } cases[] = {
        {&w, "en", "no tagged trades in range", "no closed trades in range"},
        {&w, "de", "keine getaggten Trades im Zeitraum", "keine geschlossenen Trades im Zeitraum"},
        {&none, "en", "no closed trades in range", "no tagged trades in range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        JournalAnalyticsView view(*c.book->store);
        view.resize(1100, 700);
        view.setBoardMode(0);
        view.grab();
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.says))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.says(QString::fromUtf8(c.never)));
        EXPECT_EQ(view.edgeBySymbol().size(), c.book == &w ? 2 : 0);
    }
}

// The overview's tag table and curves name the journal's own tags in the trader's language;
// the table's sort and the book keep the English names.
TEST(AnalyticsView, TheOverviewNamesSeededTagsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    akSeed(w);
    const struct {
        const char* locale;
        QStringList shown;
        QStringList english;
    } cases[] = {
        {"ja", {"ブレイクアウト", "押し目", "反転"}, {"Breakout", "Pullback", "Reversal"}},
        {"ar", {"اختراق", "ارتداد تصحيحي"}, {"Breakout", "Pullback"}},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        JournalAnalyticsView view(*w.store);
        view.resize(1100, 700);
        view.setBoardMode(0);
        view.grab();
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.says(s)) << c.locale << " " << s.toStdString() << ": "
                                       << texts.all().join('|').toStdString();
        for (const QString& s : c.english)
            EXPECT_FALSE(texts.says(s)) << c.locale << " painted " << s.toStdString();
        QStringList labels;
        for (const auto& row : view.edgeByTag())
            labels << row.label;
        EXPECT_TRUE(labels.contains(QStringLiteral("Breakout"))) << "the rows keep the stored name";
    }
}

// The tag table and the playbook setup table, sorted by their name column, read in the order of
// the names they paint, as the trader's language orders them: a German "Ä" among the "A"s,
// Japanese by reading; the rows keep the stored English names.
TEST(AnalyticsView, TheNameColumnsSortByTheShownNamesInTheTradersCollation) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    akSeed(w);
    // One trade also felt fearful, another carries a tag the trader named himself.
    const QList<RoundTripTrade> closed = w.closed();
    ASSERT_GE(closed.size(), 2);
    w.store->applyTagsToTrades({closed[0].id}, {akTag(w, "Fearful", JournalTag::Emotion, 2)}, {});
    w.store->applyTagsToTrades({closed[1].id}, {akTag(w, "Gap Fill", JournalTag::Setup, 6)}, {});
    // Four trades follow outcomes of the example playbook, beside the trader's own setups.
    ASSERT_GE(closed.size(), 6);
    const struct {
        int trade;
        const char* label;
    } links[] = {{1, "Enter Long"}, {2, "Half Size"}, {4, "Skip"}, {5, "Volume Surge"}};
    int node = 11;
    for (const auto& l : links)
        ASSERT_TRUE(w.store->setPlaybookLink(closed[l.trade].id, 1, node++, QString::fromLatin1(l.label), 3));
    const struct {
        const char* locale;
        QStringList tags;
        QStringList setups;
    } cases[] = {
        {"de",
         {"Ängstlich", "Ausbruch", "Gap Fill", "Hinterhergelaufen", "Rücksetzer", "Umkehr", "Zu spät raus"},
         {"Auslassen", "Failed Fade", "Halbe Größe", "Long einsteigen", "Opening Drive", "Volumenschub",
          "VWAP Reclaim"}},
        {"ja",
         {"Gap Fill", "ブレイクアウト", "押し目", "恐怖", "手仕舞い遅れ", "反転", "飛び乗り"},
         {"Failed Fade", "Opening Drive", "VWAP Reclaim", "見送り", "出来高急増", "買いで入る", "半分のサイズ"}},
    };
    // The names in the order the table paints them, top to bottom: the text that starts at the
    // name column's left edge (one run per script, the runs abutting), whole or cut short with
    // an ellipsis where the column is narrow.
    const auto paintedOrder = [](JournalAnalyticsView& view, const QStringList& names) {
        const testing_support::RecordedTexts rendered = testing_support::renderedTexts(view);
        QMap<int, QList<testing_support::RecordedText>> lines;
        for (const auto& t : rendered.texts())
            lines[qRound(t.pos.y())] << t;
        QStringList order;
        for (auto& line : lines) {
            std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.pos.x() < b.pos.x(); });
            if (line.first().pos.x() >= 12)
                continue;
            QString cell = line.first().text;
            double end = line.first().pos.x() + line.first().width;
            for (qsizetype i = 1; i < line.size() && std::abs(line[i].pos.x() - end) < 1; ++i) {
                cell += line[i].text;
                end = line[i].pos.x() + line[i].width;
            }
            for (const QString& name : names)
                if (cell == name || (cell.endsWith(QStringLiteral("…")) && name.startsWith(cell.chopped(1))))
                    order << name;
        }
        return order.join(QLatin1Char('|')).toStdString();
    };
    // Sorts the table by its name column with a click on the header, as the trader does, and
    // reads the painted order A to Z, then Z to A after a second click.
    const auto sortedByName = [&](JournalAnalyticsView& view, int hitKind, const QStringList& ascending) {
        ASSERT_NE(avHit(view, hitKind, 0), nullptr);
        avClick(view, avHit(view, hitKind, 0)->rect.center());
        ASSERT_EQ(view.sortState(hitKind).column, 0);
        ASSERT_FALSE(view.sortState(hitKind).descending);
        EXPECT_EQ(paintedOrder(view, ascending), ascending.join(QLatin1Char('|')).toStdString());
        akSave(view.grab().toImage(), QStringLiteral("analytics-by-name-%1-%2.png").arg(currentLocale()).arg(hitKind));
        avClick(view, avHit(view, hitKind, 0)->rect.center());
        ASSERT_TRUE(view.sortState(hitKind).descending);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(paintedOrder(view, ascending), descending.join(QLatin1Char('|')).toStdString());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        JournalAnalyticsView view(*w.store);
        view.resize(1400, 760);
        view.setBoardMode(0);
        view.grab();
        ASSERT_EQ(view.edgeByTag().size(), c.tags.size());
        sortedByName(view, JournalAnalyticsView::TagSort, c.tags);
        QStringList stored;
        for (const auto& row : view.edgeByTag())
            stored << row.label;
        EXPECT_TRUE(stored.contains(QStringLiteral("Fearful"))) << "the rows keep the stored name";
        view.setBoardMode(1);
        view.grab();
        sortedByName(view, JournalAnalyticsView::PlaybookSort, c.setups);
    }
}

// An Arabic desk reads the edge tables (by tag, by symbol, by playbook setup) from the right:
// the name column at the table's right edge with its names read from there, the counts to its
// left, and a click on a head sorts the column painted under it. The painter alone turned each
// cell's text, so the names stood at the right end of their column, run into the counts. The
// levels board's two scorecards read the same way.
TEST(AnalyticsView, AnArabicDeskReadsTheEdgeTablesFromTheRight) {
    setLevelsBoardSource(avLevels);
    struct LevelsBack {
        ~LevelsBack() { setLevelsBoardSource({}); }
    } levelsBack;
    avSeededViewOnEachDesk([&](JournalAnalyticsView& view, bool arabic) {
        const struct {
            int board;
            int hitKind;
            const char* nameHead;
        } tables[] = {{0, JournalAnalyticsView::TagSort, "TAG"},
                      {0, JournalAnalyticsView::SymbolSort, "SYMBOL"},
                      {1, JournalAnalyticsView::PlaybookSort, "SETUP"},
                      {2, JournalAnalyticsView::LevelKindSort, "TYPE"},
                      {2, JournalAnalyticsView::LevelSymbolSort, "SYMBOL"}};
        for (const auto& t : tables) {
            SCOPED_TRACE(t.nameHead);
            view.setBoardMode(t.board);
            view.grab();
            const JournalAnalyticsView::Hit* name = avHit(view, t.hitKind, 0);
            const JournalAnalyticsView::Hit* count = avHit(view, t.hitKind, 1);
            ASSERT_TRUE(name && count);
            EXPECT_EQ(name->rect.center().x() > count->rect.center().x(), arabic) << "the name column leads";
            const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
            const testing_support::RecordedText* head = nullptr;
            for (const testing_support::RecordedText& r : texts.texts())
                if (!head && r.text.startsWith(tr_(t.nameHead)) && name->rect.contains(QPoint(int(akCentre(r)), name->rect.center().y())))
                    head = &r;
            ASSERT_NE(head, nullptr) << texts.all().join('|').toStdString();
            // Read from the column's leading edge: its right one on an Arabic desk.
            if (arabic)
                EXPECT_LT(name->rect.right() - (head->pos.x() + head->width), 6);
            else
                EXPECT_LT(head->pos.x() - name->rect.left(), 6);
            avClick(view, count->rect.center());
            EXPECT_EQ(view.sortState(t.hitKind).column, 1) << "the click sorts the column under it";
        }
    });
}

// An Arabic desk reads the P&L calendar from the right: Monday's column at the right and the
// week's at the left, the month arrows at the right edge (back pointing right) and the month's
// sum at the left, clear of them. Turned by the painter alone, the sum was drawn over the arrows.
TEST(AnalyticsView, AnArabicDeskReadsTheCalendarFromTheRight) {
    const int W = kAvDeskWidth;
    avSeededViewOnEachDesk([&](JournalAnalyticsView& view, bool arabic) {
        view.setBoardMode(0);
        view.grab();
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
        const auto* monday = texts.find(uiDayName(1));
        const auto* friday = texts.find(uiDayName(5));
        ASSERT_TRUE(monday && friday) << texts.all().join('|').toStdString();
        EXPECT_EQ(akCentre(*monday) > akCentre(*friday), arabic);
        const JournalAnalyticsView::Hit* back = avHit(view, JournalAnalyticsView::PrevMonth, 0);
        const JournalAnalyticsView::Hit* on = avHit(view, JournalAnalyticsView::NextMonth, 0);
        ASSERT_TRUE(back && on);
        EXPECT_EQ(back->rect.center().x() > on->rect.center().x(), arabic) << "back lies to the right";
        const auto* backGlyph = texts.find(arabic ? QStringLiteral(">") : QStringLiteral("<"));
        ASSERT_NE(backGlyph, nullptr);
        EXPECT_TRUE(back->rect.contains(QPoint(int(akCentre(*backGlyph)), back->rect.center().y())));
        // No other run of the month's line under the arrows.
        EXPECT_EQ(akRunsInto(texts, back->rect.united(on->rect), {QStringLiteral("<"), QStringLiteral(">")}),
                  QStringList());
        const QDate month = view.calendarMonth();
        avClick(view, back->rect.center());
        EXPECT_EQ(view.calendarMonth(), month.addMonths(-1));
    });
}

// The regime board's table reads from the right on an Arabic desk as the edge tables do: the
// regime's name column at the right, its count to the left, where the names ran into the counts.
TEST(AnalyticsView, AnArabicDeskReadsTheRegimeTableFromTheRight) {
    avSeededViewOnEachDesk([&](JournalAnalyticsView& view, bool arabic) {
        view.setBoardMode(4); // REGIME
        view.grab();
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
        const auto* name = texts.find(tr_("REGIME"));
        const auto* count = texts.find(tr_("TRD"));
        const auto* last = texts.find(tr_("WALL DIST"));
        ASSERT_TRUE(name && count && last) << texts.all().join('|').toStdString();
        EXPECT_EQ(akCentre(*name) > akCentre(*count), arabic);
        EXPECT_EQ(akCentre(*count) > akCentre(*last), arabic);
        EXPECT_GT(std::abs(akCentre(*name) - akCentre(*count)), 100) << "the name column's width between them";
    });
}

// The exit board's scatter runs left to right on every desk: on an Arabic desk its axis labels
// keep the two ends, PEAK $0 at the left and the largest peak at the right, where both once ran
// into each other at the axis' middle.
TEST(AnalyticsView, TheExitScattersAxisLabelsKeepTheirEndsOnAnArabicDesk) {
    avSeededViewOnEachDesk([&](JournalAnalyticsView& view, bool arabic) {
        view.setBoardMode(3); // EXITS
        ASSERT_EQ(QGuiApplication::isRightToLeft(), arabic);
        const QImage shot = view.grab().toImage();
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
        // Where the two labels' boxes lie: the recorder paints them as placed, unturned. The
        // PEAK label (one run, or a right-to-left run and its figure) sets the axis' line.
        const QString peakText = tr_("PEAK $0");
        const testing_support::RecordedText* peak = nullptr;
        for (const testing_support::RecordedText& t : texts.texts())
            if (!peak && t.text.trimmed().size() >= 2 && peakText.contains(t.text.trimmed()))
                peak = &t;
        ASSERT_NE(peak, nullptr) << texts.all().join('|').toStdString();
        double from = peak->pos.x(), to = peak->pos.x() + peak->width;
        for (const testing_support::RecordedText& t : texts.texts())
            if (std::abs(t.pos.y() - peak->pos.y()) < 1 && t.pos.x() > shot.width() / 3) {
                from = std::min(from, t.pos.x());
                to = std::max(to, t.pos.x() + t.width);
            }
        ASSERT_GT(to - from, 200) << "both ends of the axis on its line";
        const int middle = int((from + to) / 2);
        const int y = int(peak->pos.y());
        const int inMiddle = akCount(shot, QRect(middle - 30, y - 9, 60, 11), kTextDimmed, 40);
        EXPECT_EQ(inMiddle, 0) << "a label at the middle of the axis";
        EXPECT_GT(akCount(shot, QRect(int(from), y - 9, 40, 11), kTextDimmed, 40), 5) << "PEAK $0 at the axis' left end";
    });
}

// An Arabic desk reads the fill board's two tables and the plan board's table from the right:
// the hours at the right and the costliest fills at the left, each table's first column at its
// right edge; an English desk keeps them left to right.
TEST(AnalyticsView, AnArabicDeskReadsTheFillAndPlanTablesFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    akSeed(w);
    const int W = 1100;
    const auto centre = [](const testing_support::RecordedText& t) { return t.pos.x() + t.width / 2; };
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        JournalAnalyticsView view(*w.store);
        view.resize(W, 620);
        view.setFetchesSuppressed(true);
        view.setPlanFetchSuppressed(true);
        view.setFilter(avAll(), QStringLiteral("ALL"));
        view.setBoardMode(5);
        for (int i = 0; i < view.fillJobs().size(); ++i) {
            const auto& job = view.fillJobs()[i];
            if (!job.bookRoot.isEmpty())
                view.onFillWindowFetched(view.fillGeneration(), i,
                                         avWindow(job.fill.unixMs, job.fill.price - (i % 2 ? 0.25 : 0.5)));
        }
        ASSERT_GT(view.fillQuality().graded, 0);
        view.grab();
        const testing_support::RecordedTexts fills = testing_support::renderedTexts(view);
        view.setBoardMode(6);
        for (int i = 0; i < view.planJobs().size(); ++i)
            view.onPlanBarsFetched(view.planGeneration(), i, avBars(view.planJobs()[i].trade, i));
        view.grab();
        const testing_support::RecordedTexts plans = testing_support::renderedTexts(view);
        const struct {
            const testing_support::RecordedTexts* texts;
            const char* first;
            const char* last;
            int rightHalf; // whether the first head stands in the right half on an Arabic desk (-1: by the middle)
        } tables[] = {
            {&fills, "HOUR", "AVG TICKS", 1},
            {&fills, "WHEN", "TICKS", -1},
            {&plans, "WHEN", "DIFFERENCE", 1},
        };
        for (const auto& t : tables) {
            const auto* first = t.texts->find(tr_(t.first));
            const auto* last = t.texts->find(tr_(t.last));
            ASSERT_TRUE(first && last) << t.first << ": " << t.texts->all().join('|').toStdString();
            if (t.rightHalf >= 0)
                EXPECT_EQ(centre(*first) > W / 2, arabic == (t.rightHalf == 1)) << t.first;
            EXPECT_EQ(centre(*first) > centre(*last), arabic) << t.first << " and " << t.last;
        }
        // The hours stand under their head, the costliest fills' times under theirs.
        const auto* hourHead = fills.find(tr_("HOUR"));
        const auto* avgHead = fills.find(tr_("AVG TICKS"));
        int hours = 0;
        for (const auto& text : fills.texts())
            if (text.text.size() == 5 && text.text.endsWith(QLatin1String(":00")) && text.pos.y() > hourHead->pos.y()) {
                ++hours;
                EXPECT_LT(std::abs(centre(text) - centre(*hourHead)), std::abs(centre(text) - centre(*avgHead)))
                    << text.text.toStdString() << " at " << centre(text);
            }
        EXPECT_GT(hours, 0) << fills.all().join('|').toStdString();
    }
}
