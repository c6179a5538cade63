// The real probe child under a virtual X display: its only GL is a software renderer, so it
// walks its stages up to the renderer check and refuses the GPU path.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "Sandbox.h"

using quorvane::testkit::Sandbox;

TEST(GpuProbeChild, SoftwareRendererUnderVirtualDisplayExitsTwo) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    Sandbox sandbox;
    const QString dir = sandbox.path(QStringLiteral("probe"));
    QDir().mkpath(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUORVANE_GPU_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVANE_GPU_PROBE_DIR"), dir);
    env.insert(QStringLiteral("TEMP"), dir);
    QProcess child;
    child.setProcessEnvironment(env);
    // xvfb-run hands its authority file to the server unquoted: named relative to the probe's
    // folder, it holds no blank whatever the sandbox's path holds.
    child.setWorkingDirectory(dir);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-f"), QStringLiteral("Xauthority"),
                          QStringLiteral(QUORVANE_EXE_PATH)});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "probe child did not end";
    }
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray stages = Sandbox::readFile(QDir(dir).filePath(QStringLiteral("quorvane_gpu_probe_stage.txt")));
    if (stages.contains("gl-context-create-failed") || out.contains("no-offscreen-surface") ||
        out.contains("gl-context-create-failed"))
        GTEST_SKIP() << "the virtual display offers no GL: " << out.constData();
    EXPECT_EQ(child.exitCode(), 2) << out.constData();
    EXPECT_TRUE(out.startsWith("GPUPROBE_FAIL software-renderer:")) << out.constData();
    EXPECT_TRUE(stages.startsWith("child-alive-pre-qapp\nchild-qapp-ok\nprobe-enter\noffscreen-surface-ok\n"
                                  "gl-context-created\nmake-current-ok\n"))
        << stages.constData();
    EXPECT_FALSE(stages.contains("stencil-render-ok"));
}
