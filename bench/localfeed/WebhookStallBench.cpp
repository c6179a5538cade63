// What a fired alert's webhook post costs the GUI thread: three posts to a receiver that answers
// 200 and then streams a body without end, which the webhook must cut off unread, against three
// posts to a receiver that answers 200 with a short body. The figure is the longest stretch between
// two turns of a 1 ms beat from the first post to the last ended, against one frame (16.7 ms).
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Deadlines.h"
#include "EndlessHttpReceiver.h"
#include "GuiGaps.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "levels/alerts/AlertEntry.h"
#include "localfeed/AlertWebhook.h"

using namespace quorvane;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

void BM_WebhookToAReceiver_LongestGuiGap(benchmark::State& state) {
    const bool endlessBody = state.range(0) != 0;
    testkit::Sandbox sandbox;
    testkit::EndlessHttpReceiver endless;
    testkit::HttpService plain;
    if (!(endlessBody ? endless.listen() : plain.start())) {
        state.SkipWithError("no loopback receiver");
        return;
    }
    plain.setReply(QStringLiteral("/hook"), testkit::HttpReply::json(QByteArray(16 * 1024, 'x')));
    AlertWebhook& hook = AlertWebhook::instance();
    AlertWebhook::setPrefEnabled(true);
    AlertWebhook::setPrefUrl(endlessBody ? endless.url(QStringLiteral("/hook"))
                                         : plain.baseUrl() + QStringLiteral("/hook"));
    hook.applyPreferences();
    AlertEntry alert;
    alert.id = QStringLiteral("bench");
    alert.symbol = QStringLiteral("ES");
    alert.threshold = 5000;
    std::vector<double> gaps;
    for (auto _ : state) {
        const uint64_t ended = hook.sentCount() + hook.failedCount() + 3;
        testkit::GuiGaps gui;
        for (int i = 0; i < 3; ++i)
            hook.postAlertFired(alert, 5000);
        const bool done =
            gui.turnUntil([&] { return hook.sentCount() + hook.failedCount() >= ended && hook.inFlightCount() == 0; },
                          testkit::kMustHappenMs);
        gui.stop();
        if (!done) {
            state.SkipWithError("the posts never ended");
            break;
        }
        gaps.push_back(double(gui.longestMs));
        state.SetIterationTime(double(gui.longestMs) / 1000.0);
    }
    hook.shutdown();
    AlertWebhook::setPrefEnabled(false);
    hook.applyPreferences();
    state.counters["longest_gap_ms"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
    state.counters["frame_ms"] = kFrameMs;
}
BENCHMARK(BM_WebhookToAReceiver_LongestGuiGap)
    ->ArgName("endless")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
