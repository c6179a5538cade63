// The GL canvas: which renderers count as software, the fall-back to raster they cause, and
// (with software GL admitted, the only GL of a virtual display) frames, zero sizes,
// re-parenting and the cache limit. The GL cases skip where no GL context can be made.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/Logging.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/SkiaGlCanvas.h"
#include "render/gpu/SkiaGlCanvasOwner.h"
#include "Sandbox.h"

using namespace quorvane;

namespace {

// A throwaway context is created and made current on an offscreen surface, and failure of either
// step counts as no GL. Both are locals, the context declared last, so it is destroyed before its
// surface and is no longer current once the caller goes on.
bool haveGl() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext gl;
    return gl.create() && gl.makeCurrent(&surface);
}

// The condition is tested before each round, so one that already holds returns at once; with no
// condition the loop runs the full time. Running out of time is not reported, so callers must
// check afterwards what they waited for.
void pump(int ms, const std::function<bool()>& done = {}) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
}

// A view that hosts the GL canvas and falls back to painting itself on the CPU.
class OwnerView : public QWidget, public SkiaGlCanvasOwner {
public:
    // The geometry is set just once, here: the canvas does not follow a later resize of the view.
    OwnerView() {
        resize(64, 48);
        gl = new SkiaGlCanvas(this, this);
        gl->setGeometry(rect());
    }
    // Counts each call, whether from the canvas or from rasterFrame. The red square covers x and y
    // from 0 to 16, so (4, 4) must be red and (40, 30) blue.
    void renderScene(SkCanvas* canvas) override {
        ++scenes;
        canvas->clear(SK_ColorBLUE);
        canvas->drawRect(SkRect::MakeXYWH(0, 0, 16, 16), SkPaint(SK_ColorRED));
    }
    // The count rises even when the canvas is already gone, so a repeated call shows up as 2. The
    // pointer is cleared at once while deletion waits for the event loop, which lets the call come
    // from inside the canvas itself.
    void onGpuUnavailable() override {
        ++fallbacks;
        if (gl) {
            gl->deleteLater();
            gl = nullptr;
        }
        update();
    }
    // The CPU path: the same scene into a raster surface.
    QImage rasterFrame() {
        sk_sp<SkSurface> s = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(width(), height()));
        renderScene(s->getCanvas());
        // The deep copy gives the caller pixels that do not depend on the surface, which is
        // released on return.
        return s->makeImageSnapshot()->qimage().copy();
    }
    SkiaGlCanvas* gl = nullptr;
    int scenes = 0;
    int fallbacks = 0;
};

// The switch is static, so it holds for every canvas in the process. Declare this before the view,
// so that the view is destroyed while the switch is still on. The destructor sets false, not the
// earlier value, so these must not be nested.
struct AdmitSoftware {
    AdmitSoftware() { SkiaGlCanvas::setAdmitSoftwareRendererForTest(true); }
    ~AdmitSoftware() { SkiaGlCanvas::setAdmitSoftwareRendererForTest(false); }
};

} // namespace

TEST(SkiaGlCanvas, SoftwareRendererTable) {
    // The rows fix that case does not matter, that a part of the name is enough, that Mesa alone
    // means software but not beside Apple, and that an empty name counts as hardware.
    struct Case {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"Microsoft Basic Render Driver", true},
        {"basic render", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620", true},
        {"Apple M1 (Mesa)", false},
        {"Apple Software Renderer", true},
        {"Apple M2 Pro", false},
        {"NVIDIA GeForce RTX 3070/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkiaGlCanvas::isSoftwareGlRenderer(QString::fromLatin1(c.name)), c.software) << c.name;
}

TEST(SkiaGlCanvas, NoCurrentContextMeansNoGpuContext) {
    // A context left current by earlier code would defeat the test's premise, so it is released
    // first.
    if (QOpenGLContext::currentContext())
        QOpenGLContext::currentContext()->doneCurrent();
    EXPECT_FALSE(SkiaGlCanvas::makeGaneshGlForCurrentContext());
    EXPECT_EQ(qtGlGetProc(nullptr, "glGetString"), nullptr);
}

TEST(SkiaGlCanvasGl, SoftwareGlSendsTheOwnerToRaster) {
    if (!haveGl())
        GTEST_SKIP() << "no OpenGL on this display";
    OwnerView view;
    view.show();
    // Waits for either outcome, since which one comes depends on the machine's renderer.
    pump(3000, [&view] { return view.fallbacks > 0 || (view.gl && view.gl->gpuReady()); });
    if (view.gl && view.gl->gpuReady())
        GTEST_SKIP() << "hardware GL renderer: " << view.gl->renderer().toStdString();
    EXPECT_EQ(view.fallbacks, 1);
    const QImage frame = view.rasterFrame();
    EXPECT_EQ(frame.pixel(4, 4), QColor(Qt::red).rgb());
    EXPECT_EQ(frame.pixel(40, 30), QColor(Qt::blue).rgb());
}

TEST(SkiaGlCanvasGl, AdmittedSoftwareGlPresentsFramesAndSurvivesReparenting) {
    if (!haveGl())
        GTEST_SKIP() << "no OpenGL on this display";
    testkit::Sandbox sandbox;
    initLogging();
    AdmitSoftware admit;
    OwnerView view;
    // 48 * 1024 * 1024 bytes; the same figure is read back from the context below.
    view.gl->setGrResourceCacheLimitBytes(50331648); // before the first initialisation
    view.show();
    pump(3000, [&view] { return view.gl && view.gl->presented(); });
    ASSERT_TRUE(view.gl);
    ASSERT_TRUE(view.gl->gpuReady());
    EXPECT_TRUE(view.gl->presented());
    ASSERT_TRUE(view.gl->grContext());
    EXPECT_EQ(view.gl->grContext()->getResourceCacheLimit(), 50331648u);
    const QImage frame = view.gl->grabFramebuffer();
    EXPECT_EQ(frame.pixelColor(4, 4).red(), 255);
    EXPECT_EQ(frame.pixelColor(40, 30).blue(), 255);

    // Re-parented into another window (a dock moving): the old GL context goes, a new one comes.
    const GrDirectContext* before = view.gl->grContext();
    QWidget other;
    other.resize(64, 48);
    view.gl->setParent(&other);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    view.gl->show();
    other.show();
    pump(3000,
         [&view, before] { return view.gl->grContext() && view.gl->grContext() != before && view.gl->gpuReady(); });
    EXPECT_TRUE(view.gl->gpuReady());
    EXPECT_NE(view.gl->grContext(), before);
    const QByteArray log = testkit::Sandbox::readFile(QString::fromStdString(logFilePath()));
    // The wording is matched as it stands, so rewording these two log messages in the canvas
    // breaks the test.
    EXPECT_TRUE(log.contains("skia gl canvas: GL context teardown (reparent/close) -> GrDirectContext abandoned"))
        << log.constData();
    EXPECT_TRUE(log.contains("skia gl canvas: GPU render path ACTIVE on '"));
    // The other window is declared after the view and so is destroyed first, with its children;
    // the canvas has to leave it before that.
    view.gl->setParent(&view);
    shutdownLogging();
}

TEST(SkiaGlCanvasGl, ZeroSizeDrawsNothing) {
    if (!haveGl())
        GTEST_SKIP() << "no OpenGL on this display";
    AdmitSoftware admit;
    OwnerView view;
    view.gl->resize(0, 0);
    view.show();
    // No condition is given: that nothing is drawn can only be seen by waiting out the whole time.
    pump(800);
    EXPECT_FALSE(view.gl && view.gl->presented());
    EXPECT_EQ(view.scenes, 0);
}
