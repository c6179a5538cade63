// Shell integration: one instance from every thread and the fixed answers callers rely on.
#include <QString>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/WinShellIntegration.h"

using namespace quorvane;

// Checks that the shell integration has one address for the starting thread and four workers, then
// drives its calls in sequence. The second test expects the window pointer it passed in, true from
// every notification, and no report of being away from the terminal before or after progress and
// badge calls.
TEST(WinShellIntegration, OneInstanceFromEveryThread) {
    WinShellIntegration* first = &WinShellIntegration::instance();
    std::vector<WinShellIntegration*> seen(4, nullptr);
    std::vector<std::thread> threads;
    // Each worker writes only its own slot, so the vector needs no lock as long as the joins
    // finish before the reads.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &WinShellIntegration::instance(); });
    for (auto& t : threads)
        t.join();
    for (WinShellIntegration* p : seen)
        EXPECT_EQ(p, first);
}

TEST(WinShellIntegration, FixedAnswers) {
    WinShellIntegration& shell = WinShellIntegration::instance();
    shell.installAppId();
    int window = 0;
    shell.init(&window);
    EXPECT_EQ(shell.nativeWindow(), &window);
    EXPECT_FALSE(shell.awayFromTerminal());
    for (int u = 0; u <= 2; ++u)
        EXPECT_TRUE(shell.notify(QString(), QString(), static_cast<WinShellIntegration::Urgency>(u)));
    EXPECT_TRUE(
        shell.notify(QStringLiteral("Fill"), QStringLiteral("ES 1 @ 5000"), WinShellIntegration::Urgency::Fill));
    shell.setProgress(0.5);
    shell.setProgress(-1);
    shell.setBadge(3);
    shell.setBadge(0);
    EXPECT_FALSE(shell.awayFromTerminal());
}
