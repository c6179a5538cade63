// The journal's cards over a real journal: the report card's text lines and its image by
// pixels, the edge rows behind it, the period keys and playbook scope codes, the black-box card
// from a captured context, the day card rendered but never copied offscreen, the day ritual
// card's saves, the debrief record and the tag editor.
#include "LocaleScope.h"
#include "journal/playbook/tests/PlaybookTestKit.h"
#include "journal/tests/JournalTestKit.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/JournalDb.h"
#include "journal/JournalTagNames.h"
#include "journal/JournalTagPalette.h"
#include "journal/ReportCardRenderer.h"
#include "journal/window/DayRitualCard.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalWindow.h"
#include "journal/window/SessionDebrief.h"
#include "journal/window/TagChipDelegate.h"
#include "journal/window/TagEditorDialog.h"
#include "render/tests/TextRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;

namespace {

// Books known trips into a temporary journal and checks what the cards make of them: text lines,
// image pixels, grouped figures, saved day records and painted tags. Expected results are worked
// out from the points of each trip, at 50 dollars a point for one ES contract. Widgets are driven
// through the methods and fields they expose, or by real clicks where focus and selection matter,
// and then checked against the store. Modal dialogs block their caller, so their answer is set up
// before the call that opens them. The fixed time below is local time, and most trips are offset
// from it by whole hours.
const qint64 kMonday = QDateTime(QDate(2024, 6, 3), QTime(14, 30)).toMSecsSinceEpoch();

// A closed ES round trip of one contract; with a stop a point below the entry its R is net/50.
void esTrip(StoreWorld& w, int i, double points, const char* account = "PAPER", bool stop = true,
            const QString& source = QString(), int feeSource = 1) {
    // Trips start an hour apart and last a minute, so two with different i never overlap.
    const qint64 at = kMonday + qint64(i) * 3600000;
    // The stop at 4999 is recorded before the entry at 5000. The planned risk is then one point,
    // or 50 dollars, and a trip of 2 points has an R of 2.
    if (stop)
        w.store->recordBracket(QStringLiteral("ES"), 4999, 5010, QString::fromLatin1(account));
    // The order ids carry i, so the fills of different trips stay distinct. A failed assertion
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, at, account, 0, QStringLiteral("in%1").arg(i), source, feeSource));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5000 + points, at + 60000, account, 0, QStringLiteral("out%1").arg(i), source,
                       feeSource));
}

// Returns the line that follows a caption, which is where the card puts its value. A caption that
// is absent or last gives "<missing>", so the test fails with readable text and doesn't read past
// the end.
QString after(const QStringList& lines, const char* caption) {
    const qsizetype at = lines.indexOf(QString::fromUtf8(caption));
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QStringLiteral("<missing>");
}

// The tag editor opened the trader's way (shown, active) and its "Delete Selected" button.
QPushButton* shownTagEditorsDelete(TagEditorDialog& dialog) {
    dialog.show();
    // The tests that use this depend on the state a focused list starts in, so the dialog has to
    // be the active window before anything is clicked.
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Delete Selected"))
            return b;
    ADD_FAILURE() << "no Delete Selected button";
    return nullptr;
}

// A click on the tag's row, as the trader picks it.
void clickTagRow(TagEditorDialog& dialog, int tagId) {
    // Rows are matched by the tag id kept in the user role, not by their text, which is translated
    // and carries the kind and score.
    for (int i = 0; i < dialog.list()->count(); ++i)
        if (dialog.list()->item(i)->data(Qt::UserRole).toInt() == tagId) {
            QListWidgetItem* item = dialog.list()->item(i);
            // Scrolled into view first: the click goes to the middle of the row's rectangle in the
            // viewport, and a row out of sight would have its rectangle outside it.
            dialog.list()->scrollToItem(item);
            QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, dialog.list()->visualItemRect(item).center());
            return;
        }
    ADD_FAILURE() << "no row for tag " << tagId;
}

// The sum of the differences of the three channels, from 0 for equal colours to 765 for black
// against white.
double distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(ReportCard, TheTextLinesSayWhatTheCardShows) {
    StoreWorld w;
    ReportCardRequest all;
    all.filter.includeOpen = true;
    const QStringList empty = ReportCardRenderer::cardTextLines(all, w.store.get());
    // An empty journal still gives the full set of lines in a fixed order, with an empty title in
    // third place since the request names none.
    EXPECT_EQ(empty, (QStringList{QStringLiteral("QUORVANE"), QStringLiteral("REPORT CARD"), QString(),
                                  QStringLiteral("no journaled fills"),
                                  QStringLiteral("No journaled trades in this scope."),
                                  QStringLiteral("Import a CSV or trade to issue a card."),
                                  QStringLiteral("Computed from 0 journaled fills · Verified by your Quorvane journal")}));
    // With no trades the picture keeps its usual size.
    const QImage blank = ReportCardRenderer::render(all, w.store.get());
    EXPECT_EQ(blank.size(), QSize(880, 660));

    struct Case {
        const char* name;
        std::function<void(StoreWorld&)> seed;
        const char* source;
        const char* trades;
        const char* win;
        const char* pf;
        const char* smallSample; // empty: none
        const char* fees;        // the footer's disclosure, empty: none
    };
    // Each case seeds its own store and states what the card must then say. A null trades entry
    // means the card has no figures at all; an empty profit factor means that figure isn't
    // checked.
    const Case cases[] = {
        {"simulated trades stay out of every figure",
         [](StoreWorld& s) {
             // Three winners, but on the SIM account, so the card must behave as if no trade had
             // been journaled.
             for (int i = 0; i < 3; ++i)
                 esTrip(s, i, 2, "SIM");
         },
         "simulated only", nullptr, nullptr, nullptr, "", ""},
        {"four decided trades are a small sample",
         [](StoreWorld& s) {
             // Two winners and two losers: four decided trades are too few, so the win rate and
             // profit factor read as dashes and the sample size is disclosed.
             for (int i = 0; i < 4; ++i)
                 esTrip(s, i, i % 2 ? -1 : 2);
         },
         "paper only", "4", "—", "—", "SMALL SAMPLE · n=4", ""},
        {"five winners and no loser",
         [](StoreWorld& s) {
             // With no loss there is nothing to divide by, so the profit factor reads as infinite.
             for (int i = 0; i < 5; ++i)
                 esTrip(s, i, 2);
         },
         "paper only", "5", "100%", "∞", "", ""},
        {"a theoretical fill is simulated, never imported, never counted",
         [](StoreWorld& s) {
             for (int i = 0; i < 5; ++i)
                 esTrip(s, i, 2);
             // The sixth trip changes the source line to "simulated only" while the count stays at
             // 5 and the win rate at 100%.
             esTrip(s, 9, 4, "PAPER", true, QStringLiteral("SIM_THEO"));
         },
         "simulated only", "5", "100%", "∞", "", ""},
        {"fees: estimated and unverified disclosed",
         [](StoreWorld& s) {
             // The fee sources are 2, 2, 0, 1, 1, which gives the two estimated fees and the one
             // without data that the footer names. The last trip loses, so four wins of five make
             // 80%.
             for (int i = 0; i < 5; ++i)
                 esTrip(s, i, i == 4 ? -1 : 2, "LIVE", true, QString(), i < 2 ? 2 : i == 2 ? 0 : 1);
         },
         "live fills", "5", "80%", "", "",
         "Commissions: 2 estimated, 1 with no fee data (those nets are gross)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so trips from one don't count in the next.
        StoreWorld s;
        c.seed(s);
        ReportCardRequest r;
        r.title = QStringLiteral("June 2024");
        const QStringList lines = ReportCardRenderer::cardTextLines(r, s.store.get());
        // The card writes the title in capitals, whatever case the request uses.
        EXPECT_EQ(lines.at(2), QStringLiteral("JUNE 2024"));
        EXPECT_EQ(lines.at(3), QString::fromUtf8(c.source));
        if (!c.trades) {
            EXPECT_EQ(lines.at(4), QStringLiteral("No journaled trades in this scope."));
            // The card without figures has no captions to look up, so the remaining checks don't
            // apply.
            continue;
        }
        EXPECT_EQ(after(lines, "TRADES"), QString::fromUtf8(c.trades));
        EXPECT_EQ(after(lines, "WIN %"), QString::fromUtf8(c.win));
        if (*c.pf)
            EXPECT_EQ(after(lines, "PROFIT FACTOR"), QString::fromUtf8(c.pf));
        EXPECT_EQ(lines.contains(QString::fromUtf8(c.smallSample)), *c.smallSample != 0);
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QLatin1Char('$'))) << "index mode shows no dollars";
        EXPECT_EQ(lines.last().contains(QString::fromUtf8(c.fees)), true) << lines.last().toStdString();
        EXPECT_EQ(lines.last().contains(QStringLiteral("Commissions")), *c.fees != 0);
        // The same trips, asked for again with dollars on: the equity caption then names the
        // currency that the check above found nowhere.
        r.showDollars = true;
        EXPECT_TRUE(ReportCardRenderer::cardTextLines(r, s.store.get()).contains(QStringLiteral("EQUITY ($)")));
    }
}

TEST(ReportCard, TheImageByPixels) {
    StoreWorld w;
    // Half a point against a one-point risk is half an R. The trades land in two neighbouring
    // buckets only, five in one and one in the other.
    for (int i = 0; i < 6; ++i)
        esTrip(w, i, i == 5 ? -0.5 : 0.5); // R +0.5 five times, -0.5 once
    esTrip(w, 7, 1, "PAPER", false);       // no stop: "1 no-stop"
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        // Changes the shared colours such as kBg, so the card is rendered afterwards and compared
        // with the colours of the theme in force.
        applyTheme(theme);
        ReportCardRequest r;
        r.title = QStringLiteral("test");
        const QStringList lines = ReportCardRenderer::cardTextLines(r, w.store.get());
        EXPECT_TRUE(lines.contains(QStringLiteral("1 no-stop")));
        const QImage card = ReportCardRenderer::render(r, w.store.get());
        ASSERT_EQ(card.size(), QSize(880, 660));
        EXPECT_EQ(card.pixelColor(0, 330), kBorderStrong) << "the card's frame";
        EXPECT_EQ(card.pixelColor(440, 96), kBg) << "between the rule and the tiles";
        // Bucket "0" (0 <= R < 1) holds five trades, the tallest bar: long-coloured at its foot.
        const int B = (880 - 52) / 8;
        const QColor bar = card.pixelColor(28 + 4 * B + B / 2, 248);
        // Asks only that the pixel be nearer to the winners' colour than to the background, so a
        // bar that is shaded or blended still passes.
        EXPECT_LT(distance(bar, kLong), distance(bar, kBg)) << "the winners' bar";
        const QColor loss = card.pixelColor(28 + 3 * B + B / 2, 248);
        EXPECT_LT(distance(loss, kShort), distance(loss, kBg)) << "the loser's bar";
        EXPECT_EQ(card.pixelColor(28 + 1 * B + B / 2, 240), kBg) << "an empty bucket draws no bar";
        // Width is raised to the least card, four tiles of 89 pixels.
        r.width = 300;
        EXPECT_EQ(ReportCardRenderer::render(r, w.store.get()).width(), 420);
    }
    // The theme is global to the process, so it is set back for the tests that follow.
    applyTheme(Theme::Dark);
}

TEST(EdgeRows, GroupsSortsAndFigures) {
    StoreWorld w;
    TradeStore& s = *w.store;
    const int a = s.createTag(QStringLiteral("a"), JournalTag::Setup, 0, 0);
    const int b = s.createTag(QStringLiteral("b"), JournalTag::Setup, 1, 0);
    const int c = s.createTag(QStringLiteral("c"), JournalTag::Setup, 2, 0);
    // In dollars these are +100, -50, -70, +30, +100, 0, +50, -150 and -5. The later expectations
    // all come from this list, in this order.
    const double nets[] = {2, -1, -1.4, 0.6, 2, 0, 1, -3, -0.1};
    for (int i = 0; i < 9; ++i)
        esTrip(w, i, nets[i]);
    QList<qint64> ids;
    for (const RoundTripTrade& t : w.closed())
        ids << t.id;
    // The two ranges overlap at the fifth trade, which carries both a and b and counts in full for
    // each. Tag c goes on all nine.
    ASSERT_EQ(s.applyTagsToTrades(ids.mid(0, 5), {a}, {}), 5);
    ASSERT_EQ(s.applyTagsToTrades(ids.mid(4, 5), {b}, {}), 5);
    ASSERT_EQ(s.applyTagsToTrades(ids, {c}, {}), 9);
    TradeFilter all;
    const QList<EdgeRow> byTag = s.edgeRowsByTag(all);
    ASSERT_GE(byTag.size(), 3);
    // c comes first with nine trades although its net of 5 is far below a's 110, so the count
    // decides before the result. a and b have five trades each, with nets of 110 and -5.
    EXPECT_EQ(byTag[0].label, QStringLiteral("c"));
    EXPECT_EQ(byTag[1].label, QStringLiteral("a"));
    EXPECT_EQ(byTag[2].label, QStringLiteral("b"));
    // Playbook nets +100, -50, -70, +30 in close order: the deepest fall from a peak is 120.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(s.setPlaybookLink(ids[i], 7, 3, i == 0 ? QString() : QStringLiteral("later"), 1));
    const QList<EdgeRow> setups = s.edgeRowsByPlaybook(all);
    // The four trades point to the same setup and differ only in the label saved with them, so
    // they form one group.
    ASSERT_EQ(setups.size(), 1);
    EXPECT_EQ(setups[0].label, QStringLiteral("(setup #3)")) << "the first trade's label names the group";
    // The running sum goes 100, 50, -20, 10: from the peak of 100 down to -20 is 120.
    EXPECT_NEAR(setups[0].maxDrawdown, 120, 1e-6);
    const AnalyticsStats stats = s.analyticsStats(all);
    // The trades -1 and -1.4 follow each other, as do -3 and -0.1 at the end, so two is the
    // longest run of losses.
    EXPECT_EQ(stats.longestLossStreak, 2);
    // The run is 0.6, 2 and 1, with the zero result between the last two neither counted nor
    // ending it.
    EXPECT_EQ(stats.longestWinStreak, 3) << "a scratch breaks no streak";
    const RHistogram h = s.rHistogram(all);
    // A value on a bucket's lower edge belongs to that bucket, so -3.0 is counted here and a
    // scratch of 0 goes with 0.6 into the bucket that starts at zero.
    EXPECT_EQ(h.bins[1], 1) << "R -3.0 falls in bucket -3";
    EXPECT_EQ(h.bins[4], 2) << "0.6 and the scratch";
    const QList<RegimeEdgeRow> regimes = s.edgeRowsByRegime(all);
    // All three regimes are listed even when only the last has trades. An empty one has no win
    // rate to compute, and reports NaN instead of a misleading 0.
    ASSERT_EQ(regimes.size(), 3);
    EXPECT_EQ(regimes[2].row.trades, 9);
    EXPECT_TRUE(std::isnan(regimes[0].row.winRate));
    const ExitEfficiency exits = s.exitEfficiency(all);
    EXPECT_EQ(exits.graded + exits.noPeak + exits.noCapture, 9) << "every closed trade is graded or counted apart";
    EXPECT_EQ(exits.noCapture, 0) << "the terminal's own fills carry their excursion";
}

TEST(JournalPeriods, KeysAndPlaybookScopeCodes) {
    testkit::Sandbox box;
    // A Sunday tells where the week starts: the week's key must go back six days to Monday 3 June,
    // not begin a new week on the 9th.
    const QDate sunday(2024, 6, 9);
    TradeFilter f;
    f.from = QDateTime(QDate(2024, 5, 10), QTime(9, 0));
    // The keys from 1 to 5 stand for week, month, quarter, year and day. Each period starts at its
    // first day, so June falls in the quarter that begins on 1 April.
    const struct {
        int key;
        QDate from;
        const char* label;
    } periods[] = {{1, QDate(2024, 6, 3), "WEEK OF Jun 3, 2024"}, {2, QDate(2024, 6, 1), "JUNE 2024"},
                   {3, QDate(2024, 4, 1), "Q2 2024"},             {4, QDate(2024, 1, 1), "2024 YTD"},
                   {5, sunday, "SUN JUN 9, 2024"}};
    for (const auto& p : periods) {
        const PeriodPreset got = periodForKey(p.key, f, 2, sunday);
        // The desk's midnight: New York's on the exchange clock a new trader starts with.
        EXPECT_EQ(got.from.toMSecsSinceEpoch(), newYorkMs(p.from, QTime(0, 0))) << p.key;
        // No end is set, so these periods run on from their start without an upper limit.
        EXPECT_FALSE(got.to.isValid()) << p.key;
        EXPECT_EQ(got.label, QString::fromUtf8(p.label)) << p.key;
    }
    const PeriodPreset range = periodForKey(0, f, 2, sunday);
    // Key 0 keeps the start that the filter already has and doesn't compute one from the given
    // day.
    EXPECT_EQ(range.from, f.from);
    EXPECT_EQ(range.label, QStringLiteral("LAST 30 DAYS"));

    // A code is "pb:" with a node, or with a snapshot and a node; without a snapshot it reads as
    // -1. Wrong case, empty or extra parts and letters are refused, and so is 4294967296, which is
    // 2 to the power of 32 and doesn't fit an int.
    const struct {
        const char* text;
        bool ok;
        qint64 snapshot;
        int node;
    } codes[] = {{"pb:12:3", true, 12, 3},   {"pb:3", true, -1, 3},     {"pb:-1:3", true, -1, 3},
                 {"PB:12:3", false, 0, 0},   {"pb:", false, 0, 0},      {"pb:12:", false, 0, 0},
                 {"pb::3", false, 0, 0},     {"pb:x:3", false, 0, 0},   {"pb:12:3:4", false, 0, 0},
                 {"tag:5", false, 0, 0},     {"all", false, 0, 0},      {"pb:1:4294967296", false, 0, 0}};
    for (const auto& c : codes) {
        // Both start at 99, a value no valid code in the table yields, to show that a refused code
        // leaves the caller's variables untouched.
        qint64 snapshot = 99;
        int node = 99;
        EXPECT_EQ(JournalWindow::parsePlaybookScope(QString::fromLatin1(c.text), &snapshot, &node), c.ok) << c.text;
        EXPECT_EQ(snapshot, c.ok ? c.snapshot : 99) << c.text;
        EXPECT_EQ(node, c.ok ? c.node : 99) << c.text;
    }
    // What is encoded must parse back to the same pair, including the negative snapshot, one too
    // large for 32 bits, the greatest int and a negative node.
    for (const auto& [snapshot, node] : {std::pair<qint64, int>{-1, 7}, {9000000000LL, 2147483647}, {0, -5}}) {
        qint64 s2 = 0;
        int n2 = 0;
        ASSERT_TRUE(JournalWindow::parsePlaybookScope(JournalWindow::encodePlaybookScope(snapshot, node), &s2, &n2));
        EXPECT_EQ(s2, snapshot);
        EXPECT_EQ(n2, node);
    }
}

// The window at the size it opens, over every date, with this trade's editor loaded.
static bool openOnTrade(JournalWindow& window, qint64 id) {
    window.resize(1200, 800);
    window.selectAllRange();
    window.show();
    const bool selected = window.selectTradeForTest(id);
    // Lets pending layout and paint events run, since the tests read widget positions and pixels
    // straight afterwards.
    QCoreApplication::processEvents();
    return selected;
}

TEST(JournalWindowCards, TheBlackBoxShowsTheCaptureAndItsContextInOrder) {
    StoreWorld w;
    esTrip(w, 0, 1, "LIVE");
    const qint64 id = w.closed().first().id;
    QImage chart(300, 200, QImage::Format_RGB32);
    // One strong colour over the whole picture, so a single pixel of the card is enough to
    // recognise it.
    chart.fill(QColor(255, 0, 255));
    const QString shot = w.box.path(QStringLiteral("trade_shot.png"));
    ASSERT_TRUE(chart.save(shot));
    // The levels array has three entries, two of them empty objects, and the card counts all
    // three. The second wall has no price, the second vital is blank, and the eurex object holds
    // only a laggard.
    const QString context = QStringLiteral(
        R"({"chart":{"symbol":"ES","timeframe":"VOL"},"levels":[{"kind":0,"price1":7440},{},{}],)"
        R"("eurex":{"laggard":"FGBL"},"mag7":{"leader":"NVDA"},)"
        R"("gex":{"symbol":"ES","walls":[{"label":"CALL <WALL> & co","price":7450},{"label":"PUT WALL"}]},)"
        R"("entry":{"vitals":["ES +0.4%",""]}})");
    // The first path names a file that was never written, so the card must pass over it and show
    // the second picture.
    ASSERT_TRUE(w.store->setBlackBox(id, {w.box.path(QStringLiteral("gone.png")), shot}, context));
    JournalWindow window(*w.store, nullptr);
    ASSERT_TRUE(openOnTrade(window, id));
    ASSERT_FALSE(window.blackBoxCard()->isHidden());
    const QString text = window.blackBoxText()->text();
    const QStringList lines = text.split(QStringLiteral("<br>"));
    // The eurex object gives no line of its own, so five are left: entry, walls, leader, levels
    // and chart.
    ASSERT_EQ(lines.size(), 5) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("<b>At entry</b> ES +0.4%"));
    // Markup characters in the label are escaped, because the text is shown as HTML and "<WALL>"
    // would otherwise be taken for a tag. The wall without a price is written as 0.00.
    EXPECT_EQ(lines[1], QStringLiteral("<b>GEX</b> CALL &lt;WALL&gt; &amp; co 7450.00 · PUT WALL 0.00"));
    EXPECT_EQ(lines[2], QStringLiteral("<b>MAG-7</b> leader NVDA"));
    EXPECT_EQ(lines[3], QStringLiteral("<b>Levels</b> 3 drawn"));
    EXPECT_EQ(lines[4], QStringLiteral("<span style='color:#70777f'>chart ES · VOL</span>"));
    ASSERT_FALSE(window.blackBoxPicture()->isHidden());
    const QImage card = window.blackBoxCard()->grab().toImage();
    // The picture's position within the card serves directly as a position in the grabbed image of
    // the card.
    const QPoint centre = window.blackBoxPicture()->geometry().center();
    EXPECT_EQ(card.pixelColor(centre), QColor(255, 0, 255)) << "the chart picture at the fill";

    // A context that is not an object says only that it was captured; no trade hides the card.
    ASSERT_TRUE(w.store->setBlackBox(id, {}, QStringLiteral("[1,2]")));
    RoundTripTrade t;
    // The trade is read from the store again, so that the card loads the context just written and
    // not the earlier one.
    ASSERT_TRUE(w.store->trade(id, &t));
    window.loadBlackBox(&t);
    EXPECT_EQ(window.blackBoxText()->text(), QStringLiteral("<span style='color:#70777f'>context captured</span>"));
    EXPECT_TRUE(window.blackBoxPicture()->isHidden());
    // A null trade is a valid argument: it means that none is selected.
    window.loadBlackBox(nullptr);
    EXPECT_TRUE(window.blackBoxCard()->isHidden());
}

// A capture of the whole desk of six 4K screens (11520 × 4320, more than the image reader takes
// whole) shows its picture on the card, as its gallery tile does: magenta left, teal right.
TEST(JournalWindowCards, TheBlackBoxShowsACaptureOfSixScreens) {
    StoreWorld w;
    esTrip(w, 0, 1, "LIVE");
    const qint64 id = w.closed().first().id;
    const QColor left(230, 0, 230), right(0, 200, 200);
    // At four bytes a pixel this image takes about 199 million bytes once decoded.
    QImage desk(11520, 4320, QImage::Format_RGB32);
    desk.fill(left);
    // Overwrites the right half of each row, 5760 pixels, writing straight into the scan line; the
    // format stores one QRgb for each pixel.
    for (int y = 0; y < desk.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(desk.scanLine(y)) + 5760, 5760, right.rgb());
    const QString shot = w.box.path(QStringLiteral("desk.png"));
    ASSERT_TRUE(desk.save(shot, "PNG"));
    // Frees the large buffer before the window reads the file back, so the two aren't in memory
    // together.
    desk = QImage();
    ASSERT_TRUE(w.store->setBlackBox(id, {shot}, QStringLiteral("{}")));
    JournalWindow window(*w.store, nullptr);
    ASSERT_TRUE(openOnTrade(window, id));
    ASSERT_FALSE(window.blackBoxCard()->isHidden());
    ASSERT_FALSE(window.blackBoxPicture()->isHidden()) << "the picture, not an empty card";
    const QPixmap shown = window.blackBoxPicture()->pixmap();
    ASSERT_FALSE(shown.isNull());
    // 11520 / 4320 is 8 / 3. The margin allows for the rounding of the reduced picture to whole
    // pixels.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 8.0 / 3.0, 0.05);
    const QImage card = window.blackBoxCard()->grab().toImage();
    const QPoint centre = window.blackBoxPicture()->geometry().center();
    // A quarter of the shown width to either side of the centre is the middle of each half, well
    // away from the seam where scaling mixes the two colours.
    const int quarter = shown.width() / 4;
    // Allows a small difference, summed over the three channels, for what scaling may change.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
    };
    EXPECT_TRUE(near(card.pixelColor(centre - QPoint(quarter, 0)), left)) << "the left screens";
    EXPECT_TRUE(near(card.pixelColor(centre + QPoint(quarter, 0)), right)) << "the right screens";
}

// Without a screen the card goes to the clipboard as on one; only a silent run leaves the
// clipboard alone.
TEST(JournalWindowCards, TheDayCardIsCopiedUnlessTheRunIsSilent) {
    StoreWorld w;
    // A known text to start with, so that each later step can tell whether the clipboard was
    // touched.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    JournalWindow window(*w.store, nullptr);
    // No trade today: the alert, and the clipboard keeps what it held.
    QString alerted;
    // Queued before the call because the alert is modal: the call doesn't return until it is
    // closed, and this timer fires inside the alert's own event loop.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            alerted = modal->findChild<QLabel*>() ? modal->windowTitle() : QString();
            modal->close();
        }
    });
    window.onDayCardToClipboard();
    EXPECT_EQ(alerted, QStringLiteral("Day Card"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A purchase without a sale, one second ago: the trip is still open, and it is the only trade
    // of the day.
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, now - 1000, "PAPER", 0, QStringLiteral("t1")));
    qputenv("QUORVANE_SILENT", "1");
    EXPECT_TRUE(clipboardSilenced());
    window.onDayCardToClipboard();
    // Removed before the next step, because the variable belongs to the whole process and would
    // silence the copy tested below as well.
    qunsetenv("QUORVANE_SILENT");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "rendered, not copied";
    ASSERT_FALSE(clipboardSilenced()) << "offscreen alone is no silent run";
    window.onDayCardToClipboard();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull()) << "the card on the clipboard";
    // What the card says for today, open trip included in its selection.
    ReportCardRequest r;
    r.filter = window.currentFilter();
    // Key 5 is the single day. Only its start is taken over, and the rest of the filter stays as
    // the window has it.
    const PeriodPreset p = periodForKey(5, r.filter, 0, QDate::currentDate());
    r.filter.from = p.from;
    r.title = p.label;
    EXPECT_EQ(ReportCardRenderer::cardTextLines(r, w.store.get()).at(2), p.label.toUpper());
}

TEST(DayRitual, SavesAtOnceOrAfterTypingAndFlushesOnADayChange) {
    StoreWorld w;
    DayRitualCard card(nullptr, w.store.get());
    const QDate monday(2024, 6, 3), tuesday(2024, 6, 4);
    card.setDate(monday);
    // Attached after the first setDate, so loading a day isn't counted as an edit.
    QSignalSpy edited(&card, &DayRitualCard::edited);
    card.matchedPlan()->setChecked(true);
    EXPECT_EQ(edited.count(), 1) << "the check box saves at once";
    EXPECT_TRUE(w.store->day(monday).matchedPlan);
    card.field(0)->setText(QStringLiteral("trend up"));
    // QLineEdit sends textEdited only when a user types, not on setText, so the test sends the
    // signal itself.
    emit card.field(0)->textEdited(QStringLiteral("trend up"));
    EXPECT_TRUE(card.savePending());
    // The change of day must first save the waiting text under Monday and only then load Tuesday.
    // The other way round, Monday's plan would be lost or written to Tuesday.
    card.setDate(tuesday); // before the 600 ms
    EXPECT_EQ(w.store->day(monday).planBias, QStringLiteral("trend up")) << "typing lands on its own day";
    EXPECT_EQ(w.store->day(tuesday).planBias, QString());
    EXPECT_EQ(card.field(0)->text(), QString());
    EXPECT_TRUE(card.titleLabel()->text().startsWith(QStringLiteral("DAY CARD — TUE 04 JUN 2024")));
    TradingDay stored;
    stored.date = tuesday;
    stored.rating = 5;
    stored.note = QStringLiteral("the window's day note");
    ASSERT_TRUE(w.store->setDay(stored));
    // The store was changed behind the card's back, so the card has to read the day again before
    // its next save.
    card.reload();
    // The day's rating of 5 shows as 3, the most the card's rater displays.
    EXPECT_EQ(card.rater()->rating, 3);
    card.field(6)->setText(QStringLiteral("wait"));
    emit card.field(6)->textEdited(QStringLiteral("wait"));
    QSignalSpy saved(&card, &DayRitualCard::edited);
    // Nothing more is done to the card, so the signal has to come from its own delayed save; the
    // wait ends as soon as it arrives.
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(w.store->day(tuesday).reviewLesson, QStringLiteral("wait"));
    EXPECT_EQ(w.store->day(tuesday).note, QStringLiteral("the window's day note")) << "never lost by the card";
}

TEST(DayRitual, TheDebriefRecordAndTheFactsLine) {
    StoreWorld w;
    TradeStore& s = *w.store;
    const int tag = s.createTag(QStringLiteral("zeta"), JournalTag::Setup, 0, 0);
    const int other = s.createTag(QStringLiteral("alpha"), JournalTag::Setup, 0, 0);
    // The results are +100, 0, 0 and +100 dollars: two winners that tie for best, and two
    // scratches that count neither as wins nor as losses.
    esTrip(w, 0, 2);
    esTrip(w, 1, 0);
    esTrip(w, 2, 0);
    esTrip(w, 3, 2);
    QList<RoundTripTrade> trades = w.closed();
    // The tags are set on copies of the trades, not in the store, and the debrief works from the
    // list it is given. No tag has the id 999.
    trades[0].tagIds = {tag, 999};
    trades[1].tagIds = {other};
    trades[2].tagIds = {tag, other};
    RoundTripTrade open;
    open.netPnl = 1000;
    // This record has no close time. Its 1000 dollars must stay out of the count and the net.
    trades << open;
    const SessionDebrief d = computeSessionDebrief(trades, s.tags(), QDate(2024, 6, 3));
    EXPECT_EQ(d.trades, 4);
    EXPECT_EQ(d.wins, 2);
    EXPECT_EQ(d.scratches, 2);
    // Only the fourth trade has no ids at all.
    EXPECT_EQ(d.untagged, 1) << "a deleted tag still counts as a tag";
    EXPECT_EQ(d.bestCloseMs, trades[0].closeMs) << "of equal nets the earlier stays best";
    // The unknown id adds no tally of its own. Both real tags are on two trades, so their order is
    // decided by name.
    ASSERT_EQ(d.tagCounts.size(), 2);
    EXPECT_EQ(d.tagCounts[0].name, QStringLiteral("alpha")) << "equal tallies by name";
    EXPECT_DOUBLE_EQ(d.net, 200);

    DayRitualCard card(nullptr, w.store.get());
    card.setDate(QDateTime::fromMSecsSinceEpoch(kMonday).date());
    card.updateFacts();
    // The facts come from the store and not from the list changed above, and give the same
    // figures: 100 + 0 + 0 + 100 is the +$200.
    EXPECT_EQ(card.factsLabel()->text(), QStringLiteral("4 trades · +$200 net · 2-0 · 2 scratches · from your fills"));
    // The trips are all in ES, so this filter leaves the day without a trade.
    card.filter.symbol = QStringLiteral("NQ");
    card.updateFacts();
    EXPECT_EQ(card.factsLabel()->text(), QStringLiteral("no closed trades this session"));
}

TEST(TagEditor, AddsKeepsChoicesAndDeletes) {
    StoreWorld w;
    TagEditorDialog dialog(nullptr, w.store.get());
    // Counted first because a new journal may already list tags; the checks use only the
    // difference.
    const int before = dialog.list()->count();
    // A name of spaces adds nothing, and the field keeps it for the user to correct.
    dialog.nameField()->setText(QStringLiteral("   "));
    dialog.addTag();
    EXPECT_EQ(dialog.list()->count(), before);
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("   "));
    dialog.kindCombo()->setCurrentIndex(3);
    dialog.colourCombo()->setCurrentIndex(5);
    dialog.scoreSpin()->setValue(-2);
    // Kind, colour and score are set once, before the loop. The second tag gets them too, which
    // shows that adding a tag doesn't reset the choices.
    for (const char* name : {"Fade", "Fomo"}) {
        dialog.nameField()->setText(QString::fromLatin1(name));
        dialog.addTag();
    }
    EXPECT_EQ(dialog.list()->count(), before + 2);
    EXPECT_EQ(dialog.list()->item(dialog.list()->count() - 1)->text(), QStringLiteral("Fomo  ·  CONTEXT  (-2)"));
    EXPECT_EQ(dialog.list()->item(dialog.list()->count() - 1)->foreground().color(),
              QColor::fromRgb(0xff818cf8));
    dialog.list()->setCurrentRow(dialog.list()->count() - 1);
    dialog.deleteSelected();
    EXPECT_EQ(dialog.list()->count(), before + 1);
    // With no current row the deletion does nothing, and the count stays where it was.
    dialog.list()->setCurrentItem(nullptr);
    dialog.deleteSelected();
    EXPECT_EQ(dialog.list()->count(), before + 1);
}

// Opened the trader's way the list has the focus and its first tag is current, shown as chosen
// by nothing: "Delete Selected" then deletes nothing. A tag the trader picks that trades carry
// is deleted only once he says so, told how many trades lose it; one on no trade goes at once.
TEST(TagEditor, DeletesOnlyThePickedTagAndAsksWhenTradesCarryIt) {
    StoreWorld w;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() - 3600000;
    // Each pass books a purchase and its sale a minute later, with two minutes between passes, so
    // there are two separate closed trips.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, now + i * 120000) && w.fill("ES", "SELL", 1, 5002, now + i * 120000 + 60000));
    const QList<RoundTripTrade> trades = w.closed();
    ASSERT_EQ(trades.size(), 2);
    const int used = w.store->createTag(QStringLiteral("Opening Drive"), JournalTag::Setup, 2, 1);
    const int unused = w.store->createTag(QStringLiteral("Spare"), JournalTag::Context, 4, 0);
    for (const RoundTripTrade& t : trades)
        w.store->toggleTag(t.id, used);
    // Fetches the closed trades on each call, so the count shows what the store holds at that
    // moment.
    const auto tagged = [&w, used] {
        int n = 0;
        for (const RoundTripTrade& t : w.closed())
            n += t.tagIds.contains(used) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(tagged(), 2);

    TagEditorDialog dialog(nullptr, w.store.get());
    QPushButton* remove = shownTagEditorsDelete(dialog);
    ASSERT_NE(remove, nullptr);
    const int before = int(w.store->tags().size());
    // Current and selected are different states in a Qt list. Focus alone makes the first row
    // current, which must not be enough for a deletion.
    ASSERT_NE(dialog.list()->currentItem(), nullptr) << "the focused list's first tag is current";
    ASSERT_TRUE(dialog.list()->selectedItems().isEmpty());
    remove->click();
    EXPECT_EQ(int(w.store->tags().size()), before) << "nothing picked, nothing deleted";

    const auto pick = [&dialog](int tagId) { clickTagRow(dialog, tagId); };
    // Cancel comes first, because the tag has to survive that pass to be picked again for the
    // second.
    const struct {
        const char* answer;
        bool gone;
    } answers[] = {{"Cancel", false}, {"DELETE", true}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        pick(used);
        // Must be set before the click, which doesn't return while the question is open.
        auto seen = playbooktest::answerNextModal(
            [&a](QDialog* d) { playbooktest::pressButton(d, QString::fromLatin1(a.answer)); });
        remove->click();
        EXPECT_EQ(seen->count, 1);
        EXPECT_TRUE(seen->text.contains(QStringLiteral("loses it (2 in all)"))) << seen->text.toStdString();
        EXPECT_TRUE(seen->text.contains(QStringLiteral("Opening Drive")));
        EXPECT_EQ(w.store->tagById(used) == nullptr, a.gone);
        // Deleting the tag also takes it off both trades; cancelling leaves it on both.
        EXPECT_EQ(tagged(), a.gone ? 0 : 2);
    }
    pick(unused);
    // Set up although no question is expected, so that one that did appear would be counted and
    // closed.
    auto seen = playbooktest::answerNextModal([](QDialog* d) { d->reject(); }, 0);
    remove->click();
    QApplication::processEvents();
    EXPECT_EQ(seen->count, 0) << "a tag on no trade is deleted without a question";
    EXPECT_EQ(w.store->tagById(unused), nullptr);
}

// The question before a deletion names the tag as the trader typed it and says how many trades
// lose it, even when the name holds a percent sign before a digit or another script.
TEST(TagEditor, TheDeleteQuestionNamesTheTagAsTyped) {
    StoreWorld w;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() - 3600000;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, now + i * 120000) && w.fill("ES", "SELL", 1, 5002, now + i * 120000 + 60000));
    QList<qint64> ids;
    for (const RoundTripTrade& t : w.closed())
        ids << t.id;
    // Both names contain text that QString::arg would treat as a placeholder. If the name were
    // filled in first and the count of 3 in a second call, "Took 50%1R" would come out as "Took
    // 503R".
    const QString names[] = {QStringLiteral("Took 50%1R"), QStringLiteral("押し目買い %1%2")};
    QList<int> tagIds;
    for (const QString& name : names) {
        tagIds << w.store->createTag(name, JournalTag::Mistake, 2, 0);
        ASSERT_EQ(w.store->applyTagsToTrades(ids, {tagIds.last()}, {}), 3);
    }
    TagEditorDialog dialog(nullptr, w.store.get());
    QPushButton* remove = shownTagEditorsDelete(dialog);
    ASSERT_NE(remove, nullptr);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k].toStdString());
        clickTagRow(dialog, tagIds[k]);
        auto seen = playbooktest::answerNextModal([](QDialog* d) { d->reject(); });
        remove->click();
        ASSERT_EQ(seen->count, 1);
        // The expected text has the count written out and a single placeholder, so the name goes
        // in unchanged.
        EXPECT_EQ(seen->text.toStdString(),
                  QStringLiteral("Delete the tag \"%1\"? Every trade that carries it loses it (3 in all). "
                                 "This cannot be undone.")
                      .arg(names[k])
                      .toStdString());
        EXPECT_NE(w.store->tagById(tagIds[k]), nullptr) << "declined, kept";
    }
}

// The journal's own tags read in the trader's language on the tag wall, while the book keeps
// their English names (an export, a filter and a restore read the same tag in every language);
// a tag the trader named himself is painted as he wrote it, even when it is a seeded word in
// another case.
TEST(TagChips, SeededTagsReadInTheTradersLanguageAndTheTradersOwnStayAsWritten) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    // The lower-case name differs from the seeded word only in case, so an exact comparison is
    // needed to keep it from being translated.
    const int own = w.store->createTag(QStringLiteral("breakout"), JournalTag::Setup, 3, 0);
    const int mine = w.store->createTag(QStringLiteral("Opening Drive"), JournalTag::Setup, 3, 0);
    ASSERT_GT(w.store->createTag(QStringLiteral("Into the wall"), JournalTag::Context, 7, 0), 0); // the gallery's
    ASSERT_GT(own, 0);
    ASSERT_GT(mine, 0);
    // Each case lists texts that must be painted and English names that must not be. The trader's
    // own tags are among the first, in the same form for Japanese and Arabic.
    const struct {
        const char* locale;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {"ja",
         {"ブレイクアウト", "押し目", "飛び乗り", "リベンジトレード", "平常心", "トレンドデー", "もみ合い", "壁に突っ込み",
          "breakout", "Opening Drive"},
         {"Revenge Trade", "Trend Day", "Chop", "Neutral", "Pullback", "Chased", "Into the wall"}},
        {"ar", {"اختراق", "صفقة انتقامية", "هادئ", "تذبذب", "breakout", "Opening Drive"}, {"Revenge Trade", "Chop"}},
        {"de", {"Ausbruch", "Rücksetzer", "Revanche-Trade", "Seitwärts"}, {"Revenge Trade", "Pullback"}},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        // Built after the change of language, so each wall starts out in the one under test.
        TagChipWall wall(false, nullptr, w.store.get());
        wall.resize(1400, 200);
        // The wall is never shown, so its chips are laid out explicitly before it is painted.
        wall.relayout();
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(wall);
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.says(s)) << c.locale << " " << s.toStdString() << ": "
                                       << texts.all().join('|').toStdString();
        for (const QString& s : c.notShown)
            EXPECT_FALSE(texts.contains(s)) << c.locale << " painted " << s.toStdString();
    }
    // The tag editor lists them the same way; what it stores and deletes is the tag's id.
    setCurrentLocale(QStringLiteral("ja"));
    // Also created while Japanese is current, so its rows are composed in that language.
    TagEditorDialog editor(nullptr, w.store.get());
    QStringList listed;
    for (int i = 0; i < editor.list()->count(); ++i)
        listed << editor.list()->item(i)->text();
    // The separator after the name ties the match to a whole row title, since each row continues
    // with the kind.
    EXPECT_TRUE(listed.join('|').contains(QStringLiteral("リベンジトレード  ·  "))) << listed.join('|').toStdString();
    EXPECT_FALSE(listed.join('|').contains(QStringLiteral("Revenge Trade")));
    EXPECT_TRUE(listed.join('|').contains(QStringLiteral("Opening Drive  ·  ")));
    setCurrentLocale(QStringLiteral("en"));
    // The book still holds the English names.
    QStringList stored;
    // Reads the names as stored, without the translation that the wall and the editor apply.
    for (const JournalTag& t : w.store->tags())
        stored << t.name;
    EXPECT_TRUE(stored.contains(QStringLiteral("Revenge Trade")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Trend Day")));
    EXPECT_TRUE(stored.contains(QStringLiteral("breakout")));
}

// Every tag the journal seeds has its own row: a seeded tag added without one would be painted
// in English beside translated ones. The languages written in another script tell a row from
// none (German and Italian traders say "Tilt" too).
TEST(TagChips, EverySeededTagHasItsWordInEachLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QList<TagGroup> groups;
    QList<JournalTag> tags;
    // Takes the seeded tags from their source, so a tag added there later is checked here without
    // a change to the test.
    JournalDb::defaultTaxonomy(&groups, &tags);
    // Without tags the loops below would pass and prove nothing.
    ASSERT_FALSE(tags.isEmpty());
    for (const char* code : {"zh", "ko", "ja", "ar"}) {
        setCurrentLocale(QString::fromLatin1(code));
        for (const JournalTag& t : tags) {
            // Checked for FOMO too: it counts as seeded even though its shown name may be the same
            // as the stored one.
            EXPECT_TRUE(isSeededTagName(t.name)) << t.name.toStdString();
            // FOMO is the desk's word everywhere.
            if (t.name != QLatin1String("FOMO"))
                EXPECT_NE(shownTagName(t.name), t.name) << code << " " << t.name.toStdString();
        }
    }
}

// An Arabic desk reads the tag wall from the right: the first tag at the right edge, each line
// flowing leftwards; a click on a chip still toggles the tag under it.
TEST(TagChips, AnArabicDeskReadsTheWallFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        TagChipWall wall(false, nullptr, w.store.get());
        wall.resize(600, 200);
        wall.relayout();
        // The checks compare the first two chips, so both must exist.
        ASSERT_GE(wall.hits.size(), 2);
        const QRect first = wall.hits.at(0).rect, second = wall.hits.at(1).rect;
        // The same margin of 4 pixels, measured from the side where reading starts. QRect's
        // right() is the last column inside the rectangle, so on a wall 600 wide the Arabic chip
        // ends at column 595.
        EXPECT_EQ(arabic ? wall.width() - 1 - first.right() : first.left(), 4);
        EXPECT_EQ(second.center().x() < first.center().x(), arabic);
        const JournalTag* tag = w.store->tagById(wall.hits.at(0).tagId);
        ASSERT_NE(tag, nullptr);
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(wall);
        // Looks for the name as displayed, which on the Arabic pass is the translation and not the
        // stored name.
        const auto* name = texts.find(shownTagName(tag->name));
        ASSERT_NE(name, nullptr) << texts.all().join('|').toStdString();
        // Tests the horizontal middle of the painted name. Mirroring the chips but not their text
        // would put it outside the first chip.
        EXPECT_TRUE(first.contains(QPoint(int(name->pos.x() + name->width / 2), first.center().y())))
            << "the first tag's name is painted in its chip";
        QList<int> toggled;
        QObject::connect(&wall, &TagChipWall::tagToggled, [&](int id) { toggled << id; });
        // Clicks where the chip is drawn, so the areas that react must be mirrored together with
        // the painting.
        QTest::mouseClick(&wall, Qt::LeftButton, Qt::NoModifier, first.center());
        EXPECT_EQ(toggled, QList<int>{wall.hits.at(0).tagId});
    }
}

// The blotter's tags cell reads from the cell's right edge on a right-to-left desk, from its left
// on a left-to-right one: the first tag's chip fills the cell's start.
TEST(TagChips, TheBlotterCellStartsItsChipsWhereTheDeskReads) {
    StoreWorld w;
    const JournalTag tag = w.store->tags().first();
    // A model of one cell is enough, because the delegate is given the tag ids through a role.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QVariant::fromValue(QList<int>{tag.id}), JournalBlotterModel::TagIdsRole);
    TagChipDelegate delegate(w.store.get());
    const QColor chip = QColor::fromRgb(journalTagColor(tag.colorIndex));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // A new black image for each direction, so the chip of the first pass can't be mistaken
        // for one of the second.
        QImage image(300, 24, QImage::Format_RGB32);
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.direction = direction;
        QPainter p(&image);
        delegate.paint(&p, option, model.index(0, 0));
        // The painter is ended before the pixels are read.
        p.end();
        // Columns 5 and 294 lie equally far in from the two ends of a cell 300 pixels wide, so the
        // roles of start and end simply swap with the direction.
        const int start = direction == Qt::RightToLeft ? 300 - 6 : 5;
        const int end = direction == Qt::RightToLeft ? 5 : 300 - 6;
        EXPECT_EQ(image.pixelColor(start, 4), chip) << "the chip at the cell's start";
        EXPECT_NE(image.pixelColor(end, 4), chip) << "nothing at its end";
    }
}

// The summary strip's average R reads as the figure it writes: an average under half a hundredth
// of an R is "0.00R" in the colour an even average has, never "+0.00R" or "-0.00R" in a loss's red.
TEST(JournalWindowCards, TheSummaryStripsAverageRTakesTheSignOfTheFigureItShows) {
    // The average is the sum divided by the two counted trades: 0.008 / 2 = 0.004 rounds to 0.00,
    // and 2.5 / 2 gives +1.25. The sign and the colour must follow the rounded figure.
    const struct {
        double sumR;
        const char* text;
        bool gain;
    } cases[] = {
        {0.008, "0.00R", true},
        {-0.008, "0.00R", true},
        {0.0, "0.00R", true},
        {2.5, "+1.25R", true},
        {-1.0, "-0.50R", false},
    };
    for (const auto& c : cases) {
        JournalSummaryStrip strip;
        strip.resize(900, 40);
        // The figures are put into the strip directly, so this test needs no journal.
        strip.stats.trades = 2;
        strip.stats.countR = 2;
        strip.stats.sumR = c.sumR;
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(strip);
        const testing_support::RecordedText* avg = texts.find(QString::fromLatin1(c.text));
        // The search is for the exact text, so a zero written with a sign wouldn't be found, and
        // the message then lists what was painted.
        ASSERT_NE(avg, nullptr) << c.sumR << " wrote " << texts.all().join(QLatin1Char('|')).toStdString();
        // Zero takes the gain colour, even where the sum itself is slightly negative.
        EXPECT_EQ(avg->colour, c.gain ? kLong : kShort) << c.sumR;
    }
}
