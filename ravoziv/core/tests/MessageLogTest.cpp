// Message log: trimming, de-duplication against the newest entry, cap and tags.
#include <gtest/gtest.h>

#include "core/MessageLog.h"

using namespace quorvane;
using Kind = MessageLog::Kind;

namespace {
class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override { MessageLog::instance().clear(); }
    void TearDown() override { MessageLog::instance().clear(); }
    MessageLog& log = MessageLog::instance();
};
} // namespace

TEST_F(MessageLogTest, TrimsAndDropsEmptyAndRepeatedMessages) {
    log.append(Kind::Status, QStringLiteral(" \t\n "));
    EXPECT_TRUE(log.entries().isEmpty());
    log.append(Kind::Warn, QStringLiteral(" Feed slow "));
    log.append(Kind::Warn, QStringLiteral("Feed slow"));
    log.append(Kind::Info, QStringLiteral("Feed slow"));
    log.append(Kind::Status, QStringLiteral("Other"));
    log.append(Kind::Info, QStringLiteral("Feed slow"));
    const QList<MessageLog::Entry> e = log.entries();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].text, QStringLiteral("Feed slow"));
    EXPECT_EQ(e[0].kind, Kind::Warn);
    EXPECT_EQ(e[1].kind, Kind::Info);
    EXPECT_EQ(e[2].text, QStringLiteral("Other"));
    EXPECT_EQ(e[3].kind, Kind::Info);
    EXPECT_GT(e[0].timeMs, 0);
    EXPECT_LE(e[0].timeMs, e[3].timeMs);
}

TEST_F(MessageLogTest, KeepsTheNewest500InOrder) {
    for (int i = 1; i <= 750; ++i)
        log.append(Kind::Status, QStringLiteral("line %1").arg(i));
    const QList<MessageLog::Entry> e = log.entries();
    ASSERT_EQ(e.size(), MessageLog::kCap);
    for (int i = 0; i < e.size(); ++i)
        ASSERT_EQ(e[i].text, QStringLiteral("line %1").arg(251 + i));
    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST(MessageLogTags, FourCharactersPerKind) {
    const std::pair<int, const char*> cases[] = {{0, "    "}, {1, "INFO"}, {2, "FILL"},
                                                 {3, "WARN"}, {4, "ERR "}, {5, "    "}};
    for (const auto& [value, tag] : cases)
        EXPECT_EQ(MessageLog::kindTag(static_cast<Kind>(value)), QLatin1String(tag)) << value;
}
