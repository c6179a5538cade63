// A service that asks for fewer requests (HTTP 429 with its Retry-After): the panel keeps its
// rows under STALE with the pause in its words, and a refresh or a tick of its timer during the
// pause waits for its end instead of asking at once, where each was refused again and kept the
// limit on. Real panels over a real loopback service.
#include <gtest/gtest.h>

#include <QMetaObject>

#include <memory>

#include "DataPanelTestKit.h"
#include "ServedPanelRows.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

void refreshLimited(QWidget* panel) { QMetaObject::invokeMethod(panel, "refresh", Qt::DirectConnection); }

class RateLimitedService : public ::testing::TestWithParam<ServedPanelRow> {};

TEST_P(RateLimitedService, ARefreshDuringTheAskedPauseWaitsForItsEnd) {
    const ServedPanelRow& row = GetParam();
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(row.path);
    const QByteArray good = row.good({3, fixedOrWallNowMs()});
    backend.service.setReply(path, testkit::HttpReply::json(good));
    std::unique_ptr<QWidget> panel(row.make());
    panel->resize(900, 520);
    ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
    ASSERT_TRUE(paints(panel.get(), row.dataText));

    testkit::HttpReply limited = testkit::HttpReply::json(R"({"error":"rate limited"})", 429);
    // Long enough that a loaded machine's paints between the 429 and the second refresh stay
    // inside the pause; the last wait below waits for its end.
    limited.headers = {{"Retry-After", "6"}};
    backend.service.setReply(path, limited);
    ASSERT_TRUE(answerAfter(panel.get(), [&] { refreshLimited(panel.get()); }));
    EXPECT_TRUE(paints(panel.get(), row.dataText)) << "the rows stay";
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("STALE"))) << paintedTexts(panel.get()).join('|').toStdString();
    const PanelDataFetcher* fetcher = panel->findChild<PanelDataFetcher*>();
    ASSERT_NE(fetcher, nullptr);
    EXPECT_TRUE(fetcher->holdingForRateLimit());

    backend.service.setReply(path, testkit::HttpReply::json(good));
    const qsizetype asked = backend.service.requestsFor(path).size();
    refreshLimited(panel.get());
    EXPECT_FALSE(requestOnTheWire(panel.get())) << "nothing is asked during the pause";
    EXPECT_EQ(backend.service.requestsFor(path).size(), asked);
    // The pause over, the refresh goes out once and its answer makes the panel current again.
    ASSERT_TRUE(answerAfter(panel.get(), [] {}));
    EXPECT_EQ(backend.service.requestsFor(path).size(), asked + 1);
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("LIVE"))) << paintedTexts(panel.get()).join('|').toStdString();
    EXPECT_FALSE(paints(panel.get(), QStringLiteral("STALE")));
}

INSTANTIATE_TEST_SUITE_P(Panels, RateLimitedService, ::testing::ValuesIn(kServedPanelRows),
                         [](const ::testing::TestParamInfo<ServedPanelRow>& info) { return std::string(info.param.key); });

} // namespace
