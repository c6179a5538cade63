// The bearer-token holder: readers on other threads always see a whole token.
#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <thread>

#include "services/AuthToken.h"

using namespace quorvane;

TEST(AuthToken, ReadersSeeWholeTokensWhileItRotates) {
    const QString a(200, QLatin1Char('a')), b(300, QLatin1Char('b'));
    setCurrentAuthToken(a);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const QString t = currentAuthToken();
            if (t != a && t != b)
                ++torn;
        }
    });
    for (int i = 0; i < 20000; ++i)
        setCurrentAuthToken(i % 2 ? a : b);
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    setCurrentAuthToken(QString());
    EXPECT_TRUE(currentAuthToken().isEmpty());
}
