// The shared volume-profile fetcher is one object, owned by the application.
#include "data/LiveChartFetcher.h"
#include "data/TpoSharedPoller.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

TEST(TpoSharedPoller, OneFetcherOwnedByTheApplication) {
    quorvane::LiveChartFetcher* poller = quorvane::tpoSharedPoller();
    ASSERT_NE(poller, nullptr);
    EXPECT_EQ(poller, quorvane::tpoSharedPoller());
    EXPECT_EQ(poller->parent(), QCoreApplication::instance());
    EXPECT_EQ(poller->ingestThread()->objectName(), "chart-ingest");
    EXPECT_TRUE(poller->ingestThread()->isRunning());
}
