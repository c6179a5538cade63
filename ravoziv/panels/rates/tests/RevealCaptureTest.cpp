// Run with QUORVANE_CAPTURE set (its own CTest case): the yield curve and the inflation monitor
// paint their settled picture right after a trace starts, while the clock still runs.
#include <functional>
#include <memory>

#include "RatesTestKit.h"
#include "StandinDocuments.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/trace.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;

// Checks that in capture mode a panel's picture doesn't depend on how far its trace has run. Each
// panel gets its document, which starts the trace, and is painted at progress 0, 0.3 and 1; the
// three images must be identical. Without capture mode the test skips itself.
class RevealPanels : public RatesPanel {};

TEST_F(RevealPanels, CaptureModePaintsTheSettledPicture) {
    if (!trace::captureMode())
        GTEST_SKIP() << "only with QUORVANE_CAPTURE";
    struct Panel {
        std::function<PerfPanel*()> make;
        std::function<void(PerfPanel*, double)> pin;
        // The lambdas below spell out the reference return type; a deduced one would drop the
        // reference and return a copy.
        const trace::TraceRun& (*run)(PerfPanel*);
    };
    const Panel panels[] = {
        {[] {
             auto* p = new YieldCurveWindow(nullptr);
             p->onFetched(standin::yieldCurveJson({4, kNowMs}));
             return p;
         },
         [](PerfPanel* p, double t) { static_cast<YieldCurveWindow*>(p)->pinTraceForTest(t); },
         [](PerfPanel* p) -> const trace::TraceRun& { return static_cast<YieldCurveWindow*>(p)->traceRun(); }},
        {[] {
             auto* p = new InflationMonitorWindow(nullptr);
             p->onFetched(standin::inflationMonitorJson({4, kNowMs}));
             return p;
         },
         [](PerfPanel* p, double t) { static_cast<InflationMonitorWindow*>(p)->pinTraceForTest(t); },
         [](PerfPanel* p) -> const trace::TraceRun& { return static_cast<InflationMonitorWindow*>(p)->traceRun(); }},
    };
    for (const Panel& entry : panels) {
        std::unique_ptr<PerfPanel> panel(entry.make());
        panel->resize(900, 520);
        EXPECT_TRUE(entry.run(panel.get()).timerActive()) << "the clock still runs";
        // Stays at exactly 0 because the fixture pins the clock, so no time passes between the
        // document and this line.
        EXPECT_DOUBLE_EQ(entry.run(panel.get()).progress(), 0);
        const QImage atStart = picture(panel.get());
        entry.pin(panel.get(), 0.3);
        // Were the trace drawn as it runs, the pictures at 0 and at 0.3 would differ.
        EXPECT_EQ(atStart, picture(panel.get()));
        entry.pin(panel.get(), 1.0);
        EXPECT_EQ(atStart, picture(panel.get())) << "every paint is the settled one";
    }
}
