// Books reach the ladder many times a second: taking one reads nothing from the process's
// environment (the ladder's switches are read once), and each book still lands on the rows.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include <unistd.h>

#include "OwnedLadder.h"
#include "Sandbox.h"
#include "orderflow/LadderWidget.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

// Not declared by every C library's headers (macOS leaves it out).
extern "C" char** environ;

namespace {

std::atomic<int> g_environmentReads{0};

} // namespace

// Every read of the environment in this test program passes here and is counted; it answers as
// the C library does, from the same table.
extern "C" char* getenv(const char* name) noexcept {
    g_environmentReads.fetch_add(1, std::memory_order_relaxed);
    if (!name)
        return nullptr;
    const std::size_t length = std::strlen(name);
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

namespace {

QJsonObject envBook(double bidTop, int sizeBase) {
    QJsonArray bids, asks;
    for (int i = 0; i < 10; ++i) {
        bids.append(QJsonObject{{"price", bidTop - 0.25 * i}, {"size", sizeBase + i}});
        asks.append(QJsonObject{{"price", bidTop + 0.25 * (i + 1)}, {"size", sizeBase + 2 * i}});
    }
    return QJsonObject{{"bids", bids}, {"asks", asks}, {"tick", 0.25}};
}

uint32_t bidSizeAt(const LadderWidget& ladder, double price) {
    for (const auto& row : ladder.rows())
        if (std::abs(row.price - price) < 1e-9)
            return row.bidSize;
    return 0;
}

} // namespace

TEST(LadderBookEnvironment, BooksReadNothingFromTheEnvironmentAndStillLand) {
#if !defined(__linux__)
    // The count rests on this program's getenv taking the libraries' calls too, which only an
    // ELF loader's one namespace of symbols gives; elsewhere it would read nothing and pass.
    GTEST_SKIP() << "the environment's reads are counted only where this program's getenv stands in for the C library's";
#endif
    testkit::Sandbox sandbox;
    fixedNowMsRef() = 1765000000000;
    const std::unique_ptr<LadderWidget> ladder = testkit::ownedLadder();
    ladder->setSymbol(QStringLiteral("ES"));
    // The first book may read the ladder's switches, once for the process.
    ladder->ingestDepthSnapshot(QStringLiteral("ES"), envBook(4990.0, 10));
    ASSERT_EQ(bidSizeAt(*ladder, 4990.0), 10u);
    const int before = g_environmentReads.load();
    for (int book = 1; book <= 40; ++book) {
        fixedNowMsRef() += 100;
        ladder->ingestDepthSnapshot(QStringLiteral("ES"), envBook(4990.0, 10 + book));
    }
    EXPECT_EQ(g_environmentReads.load() - before, 0);
    EXPECT_EQ(bidSizeAt(*ladder, 4990.0), 50u);
    fixedNowMsRef() = 0;
}
