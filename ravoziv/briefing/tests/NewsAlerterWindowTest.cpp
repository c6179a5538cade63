// The news keyword alerter: the keywords kept in the settings, the first batch filling the
// table silently and later matching headlines toasting once each, and the remembered ids that
// forget the oldest first, so headlines the service still lists never come back as news.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTableWidget>
#include <QTimeZone>

#include "LocalZone.h"
#include "briefing/NewsAlerterWindow.h"
#include "core/DisplayClock.h"
#include "core/MessageLog.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

QByteArray headlines(int first, int count, const QString& matchingTitle = QString(), int matchingEvery = 0) {
    QJsonArray list;
    for (int i = first + count - 1; i >= first; --i) {
        const bool match = matchingEvery > 0 && i % matchingEvery == 0;
        list.append(QJsonObject{{"id", QStringLiteral("h%1").arg(i)},
                                {"title", match ? matchingTitle.arg(i) : QStringLiteral("Quiet tape %1").arg(i)}});
    }
    return QJsonDocument(QJsonObject{{"headlines", list}}).toJson(QJsonDocument::Compact);
}

int newsToasts() {
    int n = 0;
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        n += e.text.startsWith(QLatin1String("News")) ? 1 : 0;
    return n;
}

} // namespace

TEST(NewsAlerter, KeywordsAreKeptOnlyOnceTheTraderEditsThem) {
    testkit::Sandbox sandbox;
    {
        NewsAlerterWindow w;
        EXPECT_EQ(w.keywords(), (QStringList{"FOMC", "rate cut", "NVDA", "earnings"}));
        EXPECT_FALSE(QSettings().contains(NewsAlerterWindow::kKeywordsKey)) << "the seeds are not written";
        w.keywordEdit()->setText(QStringLiteral("fomc"));
        w.onAddKeyword();
        EXPECT_TRUE(w.keywordEdit()->text().isEmpty());
        EXPECT_EQ(w.keywords().size(), 4) << "a keyword already listed in another case";
        w.keywordEdit()->setText(QStringLiteral("   "));
        w.onAddKeyword();
        EXPECT_EQ(w.keywords().size(), 4);
        w.keywordEdit()->setText(QStringLiteral("  cut "));
        w.onAddKeyword();
        w.keywordList()->setCurrentRow(0);
        w.onRemoveKeyword();
        EXPECT_TRUE(w.matches(QStringLiteral("Executive order on tariffs"))) << "a substring match";
    }
    NewsAlerterWindow again;
    EXPECT_EQ(again.keywords(), (QStringList{"rate cut", "NVDA", "earnings", "cut"}));
    EXPECT_EQ(QSettings().value(NewsAlerterWindow::kKeywordsKey).toStringList(), again.keywords());
}

TEST(NewsAlerter, TheFirstBatchIsSilentAndLaterMatchesToast) {
    testkit::Sandbox sandbox;
    NewsAlerterWindow w;
    const int before = newsToasts();
    w.onNewsFetched(headlines(0, 20, QStringLiteral("NVDA guides higher %1"), 7));
    EXPECT_EQ(w.totalCount(), 20);
    EXPECT_EQ(w.matchCount(), 3);
    EXPECT_EQ(newsToasts(), before) << "the first batch fills the table silently";
    EXPECT_EQ(w.table()->item(0, 1)->text(), QStringLiteral("Quiet tape 19")) << "the document's first entry on top";
    EXPECT_TRUE(paneltest::paints(&w, QStringLiteral("Matches: 3 / 20")));
    w.onNewsFetched(headlines(0, 20, QStringLiteral("NVDA guides higher %1"), 7));
    EXPECT_EQ(w.totalCount(), 20) << "the same document adds nothing";
    w.onNewsFetched(headlines(0, 21, QStringLiteral("Fed signals a rate cut %1"), 20));
    EXPECT_EQ(w.totalCount(), 21);
    EXPECT_EQ(newsToasts(), before + 1);
    EXPECT_TRUE(MessageLog::instance().entries().last().text.contains(QLatin1String("Fed signals a rate cut 20")));
    for (int i = 0; i < 4; ++i)
        w.onNewsFetched(headlines(100 + 10 * i, 10));
    EXPECT_EQ(w.table()->rowCount(), NewsAlerterWindow::kMaxRows);
    w.resize(900, 520);
    paneltest::picture(&w).save(paneltest::shotPath(QStringLiteral("news-alerter.png")));
}

// Past 4000 remembered ids the oldest are forgotten first: the headlines the service still
// lists stay known and never come back as rows or toasts.
TEST(NewsAlerter, ForgettingTheOldestIdsNeverReplaysTheCurrentFeed) {
    testkit::Sandbox sandbox;
    NewsAlerterWindow w;
    w.onNewsFetched(headlines(0, 4000));
    const int rows = w.totalCount();
    const QByteArray current = headlines(3850, 160, QStringLiteral("NVDA halted %1"), 1);
    w.onNewsFetched(current);
    EXPECT_EQ(w.totalCount(), rows + 10);
    EXPECT_EQ(w.seenCount(), NewsAlerterWindow::kMaxSeenIds);
    EXPECT_FALSE(w.remembers(QStringLiteral("h0"))) << "the oldest id goes first";
    EXPECT_TRUE(w.remembers(QStringLiteral("h4009")));
    const int toasts = newsToasts();
    w.onNewsFetched(current);
    EXPECT_EQ(w.totalCount(), rows + 10) << "the listed headlines are still known";
    EXPECT_EQ(newsToasts(), toasts);
}

// A headline carries a line break: the trader reads its row on one line.
TEST(NewsAlerter, AHeadlineWithALineBreakReadsOnOneLine) {
    testkit::Sandbox sandbox;
    NewsAlerterWindow w;
    w.onNewsFetched(headlines(0, 3));
    const int toasts = newsToasts();
    const QJsonObject broken{{"id", "h9"}, {"title", "NVDA halted\nnews pending"}};
    w.onNewsFetched(QJsonDocument(QJsonObject{{"headlines", QJsonArray{broken}}}).toJson());
    EXPECT_EQ(w.totalCount(), 4);
    EXPECT_EQ(w.matchCount(), 1);
    EXPECT_EQ(newsToasts(), toasts + 1);
    ASSERT_GE(w.table()->rowCount(), 2);
    EXPECT_EQ(w.table()->item(0, 1)->text(), QStringLiteral("NVDA halted news pending"));
    EXPECT_EQ(w.table()->item(1, 1)->text(), QStringLiteral("Quiet tape 2"));
}

// The time beside a headline is on the desk's clock, as the news feed's: a New York desk on a
// machine in Tokyo or Auckland reads 08:15:03 for a headline that came at 13:15:03 UTC, never
// the machine's 22:15:03 or 02:15:03; a desk on its own zone reads its own.
TEST(NewsAlerter, TheTimeOfAHeadlineIsTheDesksClock) {
    testkit::Sandbox sandbox;
    struct ClockBack {
        ~ClockBack() {
            fixedNowMsRef() = 0;
            setDisplayClock(DisplayTzMode::Exchange, {});
        }
    } clockBack;
    fixedNowMsRef() = QDateTime(QDate(2027, 1, 12), QTime(13, 15, 3), QTimeZone::utc()).toMSecsSinceEpoch();
    const struct {
        const char* machine;
        DisplayTzMode desk;
        const char* shown;
    } cases[] = {{"Asia/Tokyo", DisplayTzMode::Exchange, "08:15:03"},
                 {"Pacific/Auckland", DisplayTzMode::Exchange, "08:15:03"},
                 {"Asia/Tokyo", DisplayTzMode::Local, "22:15:03"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        const testkit::LocalZone machine(c.machine);
        setDisplayClock(c.desk, {});
        NewsAlerterWindow w;
        w.onNewsFetched(headlines(0, 1));
        ASSERT_GE(w.table()->rowCount(), 1);
        EXPECT_EQ(w.table()->item(0, 0)->text(), QLatin1String(c.shown));
    }
}
