// A large reply, under the fetcher's cap, to a real panel over a real loopback service: the body
// is read as JSON on the build pool, the panel takes the document read there, shows the data,
// and the window keeps its beat while megabytes are parsed.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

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

    GuiGaps gaps;
    news.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return news.statusText() == QLatin1String("LIVE") && news.entries().size() == NewsFeedWindow::kMaxEntries;
        },
        30000))
        << news.statusText().toStdString();
    QTest::qWait(0);
    gaps.beat.stop();

    EXPECT_EQ(delivered, body.size());
    EXPECT_TRUE(readOnThePool) << "the panel parsed the reply on the window's thread";
    EXPECT_EQ(news.entries().front().title,
              QStringLiteral("Headline 0: the desk reads a long wire of market news, one line after another"));
    EXPECT_TRUE(paints(&news, QStringLiteral("Headline 0: the desk reads")));
    // Generous: only a parse on the window's thread shows; the figure is printed for the record.
    EXPECT_LT(gaps.longestMs, 250);
    std::printf("%lld-byte newswire: longest GUI gap %lld ms\n", static_cast<long long>(body.size()),
                static_cast<long long>(gaps.longestMs));
}
