// A large reply, under the fetcher's cap, to a real panel over a real loopback service: the body
// is read as JSON on the build pool, the panel takes the document read there and shows the data.
// How long the window's thread goes without a frame meanwhile is bench_panels' figure
// (BM_LargeNewswire_LongestGuiGap).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BuildPoolThreads.h"
#include "Deadlines.h"
#include "DataPanelTestKit.h"
#include "data/PanelDataFetcher.h"
#include "panels/xasset/NewsFeedWindow.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

// A newswire of about the given size: headlines newest first, each with an id, a time and a
// title long enough to look like one.
QByteArray newswireOf(qsizetype bytes) {
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-08-12T14:30:00Z"), Qt::ISODate);
    QJsonArray headlines;
    qsizetype size = 0;
    for (int i = 0; size < bytes; ++i) {
        const QJsonObject headline{
            {"id", QStringLiteral("n%1").arg(i)},
            {"time", start.addSecs(-i).toString(Qt::ISODate)},
            {"title",
             QStringLiteral("Headline %1: the desk reads a long wire of market news, one line after another").arg(i)},
            {"source", QStringLiteral("Wire")},
            {"symbols", QJsonArray{QStringLiteral("SPY"), QStringLiteral("QQQ")}}};
        size += 190;
        headlines.append(headline);
    }
    return QJsonDocument(QJsonObject{{"headlines", headlines}}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(LargeReplies, ASevenMegabyteNewswireIsReadOffTheWindowsThreadAndShown) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QByteArray body = newswireOf(qsizetype(7) << 20);
    ASSERT_GT(body.size(), qsizetype(6) << 20);
    ASSERT_LT(body.size(), PanelDataFetcher::kDefaultMaxBodyBytes) << "under the cap, so it is delivered";
    backend.service.setReply(QString::fromLatin1(NewsFeedWindow::kPath), testkit::HttpReply::json(body));
    testkit::BuildPoolThreads pool;

    NewsFeedWindow news(nullptr);
    news.resize(720, 480);
    PanelDataFetcher* fetcher = news.findChild<PanelDataFetcher*>();
    ASSERT_NE(fetcher, nullptr);
    // Heard after the panel's own slot, within the same delivery.
    bool readOnThePool = false;
    qsizetype delivered = 0;
    QObject::connect(fetcher, &PanelDataFetcher::fetched, [&](const QByteArray& bytes) {
        readOnThePool = PanelDataFetcher::deliveredDocument(bytes).has_value();
        delivered = bytes.size();
    });

    news.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return news.statusText() == QLatin1String("LIVE") && news.entries().size() == NewsFeedWindow::kMaxEntries;
        },
        testkit::kMustHappenMs))
        << news.statusText().toStdString();

    EXPECT_EQ(delivered, body.size());
    EXPECT_TRUE(readOnThePool) << "the panel parsed the reply on the window's thread";
    EXPECT_EQ(news.entries().front().title,
              QStringLiteral("Headline 0: the desk reads a long wire of market news, one line after another"));
    EXPECT_TRUE(paints(&news, QStringLiteral("Headline 0: the desk reads")));
}
