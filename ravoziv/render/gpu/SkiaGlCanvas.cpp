/*
 * Draws an owner's scene through Skia into the framebuffer of a Qt OpenGL widget. Qt calls
 * initializeGL() once a context is current, which builds the Skia context or tells the owner to
 * fall back, and paintGL() then wraps the framebuffer anew for each frame. The Skia context must
 * not outlive the GL context beneath it, so it is dropped at teardown and in the destructor, and a
 * later initializeGL() builds another.
 */
#include "render/gpu/SkiaGlCanvas.h"

#include <QOpenGLContext>

#include <cmath>

#include "core/Logging.h"
#include "render/canvas/SkCanvas.h"
#include "render/gpu/SkiaGlCanvasOwner.h"

namespace quorvane {

namespace {
// Shared by the whole process and read in initializeGL(), so a test has to set it before the
// widget is first initialised.
std::atomic<bool> g_admitSoftware{false};

QString glRendererName() {
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(gl->getProcAddress("glGetString"));
    if (!getString)
        return {};
    const unsigned char* name = getString(0x1F01);
    return name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
}
} // namespace

GrGLFuncPtr qtGlGetProc(void*, const char name[]) {
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !name)
        return nullptr;
    return reinterpret_cast<GrGLFuncPtr>(gl->getProcAddress(name));
}

SkiaGlCanvas::SkiaGlCanvas(SkiaGlCanvasOwner* owner, QWidget* parent) : QOpenGLWidget(parent), m_owner(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::NoFocus);
}

SkiaGlCanvas::~SkiaGlCanvas() {
    // The base class destroys the context after this body has run; its teardown signal must
    // not reach a slot of the part of this object that is already gone.
    if (QOpenGLContext* gl = context())
        disconnect(gl, nullptr, this, nullptr);
    if (m_grContext) {
        // Freeing Skia's GPU objects issues GL calls, which need this widget's context to be
        // current.
        makeCurrent();
        m_grContext->releaseResourcesAndAbandonContext();
        m_grContext.reset();
        doneCurrent();
    }
}

void SkiaGlCanvas::setGrResourceCacheLimitBytes(quint64 bytes) {
    m_cacheLimitBytes = bytes;
    // With 0, a live context keeps the limit it has; the stored value matters when the next one is
    // made.
    if (bytes != 0 && m_grContext)
        m_grContext->setResourceCacheLimit(size_t(bytes));
}

// The caller must keep the same GL context current while using the result. Null means no current
// context, no usable interface or a refusal by Skia.
sk_sp<GrDirectContext> SkiaGlCanvas::makeGaneshGlForCurrentContext() {
    if (!QOpenGLContext::currentContext())
        return nullptr;
    sk_sp<const GrGLInterface> gl = GrGLMakeAssembledInterface(nullptr, &qtGlGetProc);
    if (!gl)
        return nullptr;
    return GrDirectContexts::MakeGL(std::move(gl));
}

bool SkiaGlCanvas::isSoftwareGlRenderer(const QString& renderer) {
    // Compared in lower case, so "Microsoft Basic Render Driver" matches "basic render". An empty
    // name matches nothing and counts as hardware.
    const QString name = renderer.toLower();
    for (const char* word : {"llvmpipe", "software", "gdi generic", "basic render", "microsoft basic"})
        if (name.contains(QLatin1String(word)))
            return true;
    return name.contains(QLatin1String("mesa")) && !name.contains(QLatin1String("apple"));
}

void SkiaGlCanvas::setAdmitSoftwareRendererForTest(bool admit) { g_admitSoftware = admit; }

void SkiaGlCanvas::initializeGL() {
    if (m_grContext) {
        // Abandoning makes no GL calls, which matters as the context behind the old object may be
        // gone.
        m_grContext->abandonContext();
        m_grContext.reset();
    }
    m_gpuReady = false;
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl) {
        logFormatted(LogLevel::Warn, "{}", "skia gl canvas: no current QOpenGLContext -> raster fallback");
        if (m_owner)
            m_owner->onGpuUnavailable();
        return;
    }
    // A direct connection runs the slot inside the teardown, before the GL context is gone; the
    // unique flag prevents a second connection if this runs again on the same context.
    connect(gl, &QOpenGLContext::aboutToBeDestroyed, this, &SkiaGlCanvas::releaseGrOnContextTeardown,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    if (const QString name = glRendererName(); !name.isEmpty())
        m_renderer = name;
    if (isSoftwareGlRenderer(m_renderer) && !g_admitSoftware) {
        logFormatted(LogLevel::Warn, "skia gl canvas: software renderer '{}' -> raster fallback",
                     m_renderer.toStdString());
        if (m_owner)
            m_owner->onGpuUnavailable();
        return;
    }
    m_grContext = makeGaneshGlForCurrentContext();
    if (!m_grContext) {
        logFormatted(LogLevel::Warn, "{}",
                     "skia gl canvas: GrGLInterface/GrDirectContexts::MakeGL failed -> raster fallback");
        if (m_owner)
            m_owner->onGpuUnavailable();
        return;
    }
    if (m_cacheLimitBytes != 0)
        m_grContext->setResourceCacheLimit(size_t(m_cacheLimitBytes));
    m_gpuReady = true;
    logFormatted(LogLevel::Info, "skia gl canvas: GPU render path ACTIVE on '{}'", m_renderer.toStdString());
}

void SkiaGlCanvas::paintGL() {
    if (!m_gpuReady || !m_grContext)
        return;
    // Qt changes GL state between frames, so Skia has to forget what it believed was bound.
    m_grContext->resetContext(kAll_GrBackendState);
    const qreal dpr = devicePixelRatioF();
    // Device pixels, rounded: 101 logical at a ratio of 1.5 is 151.5 and becomes 152.
    const int w = int(std::lround(width() * dpr));
    const int h = int(std::lround(height() * dpr));
    if (w < 1 || h < 1)
        return;
    GrGLFramebufferInfo info;
    // Asked for each frame, because the widget draws into its own framebuffer, which Qt replaces
    // on resize.
    info.fFBOID = defaultFramebufferObject();
    info.fFormat = 0x8058; // RGBA8
    const GrBackendRenderTarget target = GrBackendRenderTargets::MakeGL(w, h, 0, 8, info);
    sk_sp<SkSurface> surface = SkSurfaces::WrapBackendRenderTarget(
        m_grContext.get(), target, kBottomLeft_GrSurfaceOrigin, kRGBA_8888_SkColorType, nullptr, nullptr);
    if (!surface) {
        m_grContext->resetContext(kAll_GrBackendState);
        return;
    }
    SkCanvas* canvas = surface->getCanvas();
    canvas->save();
    // Lets the owner draw in logical pixels: at a ratio of 2, the point (100, 50) lands on (200,
    // 100).
    canvas->scale(SkScalar(dpr), SkScalar(dpr));
    if (m_owner)
        m_owner->renderScene(canvas);
    canvas->restore();
    // kNo submits without waiting, so the GUI thread is not held until the GPU finishes.
    m_grContext->flushAndSubmit(surface.get(), GrSyncCpu::kNo);
    m_presented = true;
}

// Does nothing when the Skia context is already gone, so a repeated call is harmless. Clearing
// m_gpuReady keeps paintGL() idle until initializeGL() succeeds again.
void SkiaGlCanvas::releaseGrOnContextTeardown() {
    if (!m_grContext)
        return;
    m_grContext->releaseResourcesAndAbandonContext();
    m_grContext.reset();
    m_gpuReady = false;
    logFormatted(LogLevel::Info, "{}",
                 "skia gl canvas: GL context teardown (reparent/close) -> GrDirectContext abandoned");
}

} // namespace quorvane
