// The guards that keep the GPU path shut, and the capability report's exact lines.
#include <gtest/gtest.h>

#include "render/gpu/GpuPolicy.h"

using namespace quorvane;

// Both rows that set QUORVANE_FORCE_RASTER to an empty value or to 0 expect a refusal: being
// present in the list is enough, whatever the summary's "=1" suggests.
TEST(GpuPolicy, GuardTable) {
    const QString candidate =
        QStringLiteral("gl candidate (non-Windows: assumed hardware GPU; confirmed at GL context creation)");
    struct Case {
        const char* label;
        // Order matters among shot names: QUORVANE_ZSHOT, listed before QUORVANE_ASHOT, is the one
        // reported. Between guards it does not: in the last row QT_QPA_PLATFORM comes first, yet
        // the force-raster guard gives the summary.
        QList<GpuEnvEntry> env;
        QString platform;
        bool allowed;
        QString summary;
    } cases[] = {
        {"nothing set", {{"HOME", "/h"}}, "xcb", true, candidate},
        {"force raster empty",
         {{"QUORVANE_FORCE_RASTER", ""}},
         "xcb",
         false,
         "raster (guard: QUORVANE_FORCE_RASTER=1 kill-switch)"},
        {"force raster 0",
         {{"QUORVANE_FORCE_RASTER", "0"}},
         "xcb",
         false,
         "raster (guard: QUORVANE_FORCE_RASTER=1 kill-switch)"},
        {"platform variable in any case",
         {{"QT_QPA_PLATFORM", "Offscreen"}},
         "xcb",
         false,
         "raster (guard: offscreen Qt platform (render harness))"},
        {"application platform", {}, "offscreen", false, "raster (guard: offscreen Qt platform (render harness))"},
        {"shot switch",
         {{"PATH", "/bin"}, {"QUORVANE_DOMSHOT", "1"}},
         "xcb",
         false,
         "raster (guard: QUORVANE_DOMSHOT harness env set)"},
        {"first shot name listed wins",
         {{"QUORVANE_ZSHOT", "1"}, {"QUORVANE_ASHOT", "1"}},
         "xcb",
         false,
         "raster (guard: QUORVANE_ZSHOT harness env set)"},
        {"lower-case name is not a shot switch", {{"quorvane_domshot", "1"}}, "xcb", true, candidate},
        {"force raster before offscreen",
         {{"QT_QPA_PLATFORM", "offscreen"}, {"QUORVANE_FORCE_RASTER", "1"}},
         "offscreen",
         false,
         "raster (guard: QUORVANE_FORCE_RASTER=1 kill-switch)"},
    };
    // The expectations do not stop the loop, so one run reports every failing row, told apart by
    // its label.
    for (const Case& c : cases) {
        const GpuPolicy p = GpuPolicy::evaluate(c.env, c.platform);
        EXPECT_EQ(p.gpuAllowed, c.allowed) << c.label;
        EXPECT_EQ(p.summary, c.summary) << c.label;
        // A refusal must reach the capabilities too: with allowed false, hardwareGpu is false and
        // the backend is raster, so code reading only caps gets the same answer as gpuAllowed.
        EXPECT_EQ(p.caps.hardwareGpu, c.allowed) << c.label;
        EXPECT_EQ(p.caps.backend, c.allowed ? QStringLiteral("gl") : QStringLiteral("raster")) << c.label;
    }
}

TEST(GpuPolicy, HeadlessProcessStaysOnRaster) {
    // Tests run on the offscreen platform: the process-wide policy never allows the GPU.
    EXPECT_FALSE(GpuPolicy::instance().gpuAllowed);
    // Only the prefix is checked, since the guard named after it depends on the environment the
    // tests run in.
    EXPECT_TRUE(GpuPolicy::instance().summary.startsWith(QLatin1String("raster (guard: ")));
}

// The expected report says YES and gl although this process's own policy refuses the GPU, so it
// does not reflect the guards. The comparison is exact, down to the column padding and the final
// newline.
TEST(GpuPolicy, CapabilityReportLines) {
    QString report;
    EXPECT_TRUE(runGpuCapsSelfTest(&report));
    EXPECT_EQ(report,
              QStringLiteral("=== Quorvane GPU capability probe ===\n"
                             "hardwareGpu : YES\n"
                             "backend     : gl\n"
                             "adapter     : platform GPU (non-Windows)\n"
                             "vram        : 0 MB\n"
                             "reason      : non-Windows: assumed hardware GPU; confirmed at GL context creation\n"
                             "verdict     : world map should render via GPU (Skia Ganesh GL) with raster fallback\n"));
    // The report is optional: with a null pointer the self-test must still run and return true.
    EXPECT_TRUE(runGpuCapsSelfTest(nullptr));
}
