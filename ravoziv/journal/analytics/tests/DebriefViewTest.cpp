// The debrief page on a sandboxed journal: the day arrows, the spoken line's button and what a
// click says when the voice cannot be heard, and the page by pixels in both themes.
#include "AnalyticsTestKit.h"
#include "journal/window/JournalPeriod.h"
#include "LocaleScope.h"

#include "core/Theme.h"
#include "Deadlines.h"
#include "core/Translation.h"
#include "journal/JournalTagNames.h"
#include "journal/analytics/JournalDebriefView.h"
#include "render/tests/TextRecorder.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::analyticstest;
using quorvane::journaltest::StoreWorld;

namespace {

const JournalDebriefView::Hit* dvHit(const JournalDebriefView& v, int kind) {
    for (const auto& h : v.hits())
        if (h.kind == kind)
            return &h;
    return nullptr;
}

} // namespace

TEST(DebriefView, DayArrowsStepAndTodayHasNoNextDay) {
    StoreWorld w;
    JournalDebriefView view(*w.store);
    view.resize(640, 520);
    QSignalSpy changed(&view, &JournalDebriefView::dayChanged);
    view.setDay(QDate());
    view.setDay(journalToday());
    EXPECT_EQ(changed.count(), 0) << "an invalid or unchanged day emits nothing";
    view.grab();
    ASSERT_NE(dvHit(view, 0), nullptr);
    EXPECT_EQ(dvHit(view, 1), nullptr) << "no day after today";
    QTest::mouseClick(&view, Qt::LeftButton, {}, dvHit(view, 0)->rect.center());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(view.day(), journalToday().addDays(-1));
    view.grab();
    ASSERT_NE(dvHit(view, 1), nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, dvHit(view, 1)->rect.center());
    EXPECT_EQ(view.day(), journalToday());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(dvHit(view, 2), nullptr) << "a day without trades has no line to speak";
}

TEST(DebriefView, ReadsTheDayBackAndSaysWhenSpeechIsNotAvailable) {
    ThemeRestorer restore;
    StoreWorld w;
    akSeed(w);
    JournalDebriefView view(*w.store);
    view.resize(760, 560);
    QStringList spoken;
    QString why = QStringLiteral("sound is muted");
    view.setSpeakerForTest([&](const QString& line) {
        spoken << line;
        return why;
    });
    view.setDay(akDay(12)); // Tuesday the 11th: two trades
    view.grab();
    EXPECT_EQ(view.debrief().trades, 2);
    EXPECT_EQ(view.mirror().closedTrades, 30);
    EXPECT_EQ(view.mirror().sessions, 15);
    const int recomputes = view.recomputeCount();
    view.grab();
    EXPECT_EQ(view.recomputeCount(), recomputes) << "computed once per change";
    ASSERT_NE(dvHit(view, 2), nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, dvHit(view, 2)->rect.center());
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_EQ(spoken.first(), view.spokenLine().text);
    EXPECT_EQ(view.voiceNote(), QStringLiteral("Speech is not available: sound is muted.")) << "never a silent click";
    why.clear();
    QTest::mouseClick(&view, Qt::LeftButton, {}, dvHit(view, 2)->rect.center());
    EXPECT_TRUE(view.voiceNote().isEmpty());
    EXPECT_EQ(spoken.size(), 2);

    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        view.refresh();
        const QImage img = view.grab().toImage();
        akSave(img, QStringLiteral("debrief-%1.png")
                        .arg(theme == Theme::Dark ? QLatin1String("dark") : QLatin1String("light")));
        EXPECT_EQ(img.pixelColor(1, 1), kBg);
        const QColor net = view.debrief().net > 0 ? kLong : kShort;
        EXPECT_GT(akCount(img, QRect(4, 20, img.width() - 8, 40), net, 60), 10) << "the NET tile";
        EXPECT_GT(akCount(img, QRect(4, img.height() - 45, 140, 30), kAccent, 60), 10) << "the speak button";
        EXPECT_GT(akCount(img, QRect(4, 200, img.width() - 8, img.height() - 260), kTextSecondary, 60), 30)
            << "the mirror's sentences";
    }
}

// A journal left open overnight on its day board: at midnight on the desk's clock the board moves
// to the new day, so the card beside it takes the new day's plan. A day the trader stepped back
// to stays through the night, and stepping forward to today follows today again.
TEST(DebriefView, FollowsTodayAcrossMidnightUntilAnotherDayIsChosen) {
    StoreWorld w;
    const QDate monday(2027, 1, 4);
    // The desk's clock is New York's on the exchange clock, whatever the machine's zone.
    qint64 now = newYorkMs(monday, QTime(23, 59, 58, 500));
    JournalDebriefView view(*w.store);
    view.resize(640, 520);
    view.setClock([&now] { return now; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.day(), monday) << "a view follows the desk's clock's day";

    QSignalSpy changed(&view, &JournalDebriefView::dayChanged);
    now = newYorkMs(monday.addDays(1), QTime(0, 0, 1));
    ASSERT_TRUE(changed.wait(testkit::kMustHappenMs)) << "the midnight turn moves the board";
    EXPECT_EQ(view.day(), monday.addDays(1));
    EXPECT_EQ(changed.takeFirst().at(0).toDate(), monday.addDays(1));

    view.grab();
    ASSERT_NE(dvHit(view, 0), nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, dvHit(view, 0)->rect.center());
    ASSERT_EQ(view.day(), monday);
    changed.clear();
    now = newYorkMs(monday.addDays(2), QTime(9, 0));
    view.refresh();
    view.hide();
    view.show();
    EXPECT_EQ(view.day(), monday) << "the day the trader went back to stays";
    EXPECT_EQ(changed.count(), 0);

    view.setDay(monday.addDays(2));
    now = newYorkMs(monday.addDays(3), QTime(8, 0));
    view.refresh();
    EXPECT_EQ(view.day(), monday.addDays(3)) << "choosing today follows today again";
}

// An Arabic desk reads the debrief from the right: the TAGS row's caption at the right with the
// day's tags to its left, as every other row's key, and the day arrows at the board's left, clear
// of the banner's text, each pointing the way its day lies (back to the right). They stood where
// an English desk has them, over the end of the right-aligned banner, and the TAGS row read left
// to right with its caption in the middle of the board.
TEST(DebriefView, AnArabicDeskReadsTheTagsRowAndTheDayArrowsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    StoreWorld w;
    akSeed(w);
    const int W = 760;
    akOnEnglishThenArabic([&](bool arabic) {
        JournalDebriefView view(*w.store);
        view.resize(W, 560);
        view.setDay(akDay(12));
        view.grab();
        ASSERT_FALSE(view.debrief().tagCounts.isEmpty());
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(view);
        const auto* caption = texts.find(tr_("TAGS"));
        ASSERT_NE(caption, nullptr) << texts.all().join('|').toStdString();
        // The first tag's name (a right-to-left run apart from its "x1").
        const QString tagName = shownTagName(view.debrief().tagCounts.first().name);
        const testing_support::RecordedText* tag = nullptr;
        for (const testing_support::RecordedText& t : texts.texts())
            if (!tag && t.text.contains(tagName))
                tag = &t;
        ASSERT_NE(tag, nullptr) << texts.all().join('|').toStdString();
        EXPECT_EQ(akCentre(*caption) > akCentre(*tag), arabic) << "the caption leads the row";
        EXPECT_EQ(akCentre(*caption) > W / 2, arabic);

        const JournalDebriefView::Hit* back = dvHit(view, 0);
        const JournalDebriefView::Hit* on = dvHit(view, 1);
        ASSERT_TRUE(back && on);
        EXPECT_EQ(back->rect.center().x() < W / 2, arabic);
        EXPECT_EQ(back->rect.center().x() > on->rect.center().x(), arabic) << "back lies to the right";
        const auto* backGlyph = texts.find(arabic ? QStringLiteral("▶") : QStringLiteral("◀"));
        ASSERT_NE(backGlyph, nullptr);
        EXPECT_TRUE(back->rect.adjusted(-2, 0, 2, 0).contains(QPoint(int(akCentre(*backGlyph)), back->rect.center().y())));
        // Every run of the banner's line stands clear of the arrows.
        int bannerRuns = 0;
        EXPECT_EQ(akRunsInto(texts, back->rect.united(on->rect), {QStringLiteral("▶"), QStringLiteral("◀")}, &bannerRuns),
                  QStringList());
        EXPECT_GT(bannerRuns, 0);
        QTest::mouseClick(&view, Qt::LeftButton, {}, back->rect.center());
        EXPECT_EQ(view.day(), akDay(12).addDays(-1));
    });
}

// A tag's name is the trader's own text: on the debrief's tags row it reads as typed beside its
// count, even where it holds a percent sign before a digit, markup or another script.
TEST(DebriefView, TheTagsRowShowsEachNameAsTyped) {
    StoreWorld w;
    const QDate day(2024, 6, 4);
    const qint64 at = QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch();
    const struct {
        const char* name;
        int trades;
    } tags[] = {{"Took 50%1R", 2}, {"<b>%2</b> & fade", 1}, {"押し目買い %1%2", 1}};
    int n = 0;
    for (const auto& t : tags) {
        const int id = w.store->createTag(QString::fromUtf8(t.name), JournalTag::Setup, 3, 0);
        for (int i = 0; i < t.trades; ++i, ++n) {
            ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, at + n * 600000, "LIVE", 0, QStringLiteral("b%1").arg(n)));
            ASSERT_TRUE(w.fill("ES", "SELL", 1, 5001, at + n * 600000 + 60000, "LIVE", 0, QStringLiteral("s%1").arg(n)));
            ASSERT_EQ(w.store->applyTagsToTrades({w.closed().last().id}, {id}, {}), 1);
        }
    }
    JournalDebriefView view(*w.store);
    view.resize(1100, 560);
    view.setDay(day);
    view.grab();
    ASSERT_EQ(view.debrief().trades, 4);
    // Another script is drawn in runs of its own fonts: the row is read as the runs join.
    const QString drawn = testing_support::renderedTexts(view).all().join(QString());
    for (const auto& t : tags) {
        const QString want = QStringLiteral("%1 x%2").arg(QString::fromUtf8(t.name), QString::number(t.trades));
        EXPECT_TRUE(drawn.contains(want)) << want.toStdString() << " in " << drawn.toStdString();
    }
}
